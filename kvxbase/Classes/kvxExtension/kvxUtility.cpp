/*
 * Stateless helpers: two turn a date or a path into text, others work on plain numbers and
 * rectangles, and the status-bar one reads the device facts again on each call. None of them calls
 * another.
 */
#include "kvxUtility.h"

#include <cmath>
#include <cstring>

#include "foundation/Date.h"

std::string kvxFormatDate(std::string_view format, double seconds) {
  ns::Date when = seconds == 0 ? ns::dateNow() : ns::Date{seconds};
  return ns::formatDate(when, format.empty() ? std::string_view("yMdHms") : format);
}

std::string kvxSourceFileName(const char* path, bool /*bCopy*/) {
  if (!path) return {};
  const char* lastSlash = nullptr;
  const char* lastDot = nullptr;
  const char* p = path;
  for (; *p; ++p) {
    if (*p == '/') lastSlash = p;
    else if (*p == '.') lastDot = p;
  }
  const char* start = lastSlash ? lastSlash + 1 : path;
  // A dot inside a directory name or at the start of the file name is no extension: "a.b/c" gives
  // "c" and "dir/.hidden" gives ".hidden".
  const char* end = (lastDot && lastDot > start) ? lastDot : p;
  return std::string(start, end);
}

int64_t kvxRoundToLong(double x) {
  double r = x > 0 ? x + 0.5 : x - 0.5;
  // The negated range test also catches NaN, which ends as INT64_MIN; casting such values would be
  // undefined.
  if (!(r > -9.2233720368547758e18 && r < 9.2233720368547758e18)) return r > 0 ? INT64_MAX : INT64_MIN;
  return static_cast<int64_t>(r);
}

dev::Rect kvxCGRectInset(const dev::Rect& rect, double dx, double dy) {
  // The platform's inset works on the standardised rectangle (non-negative size).
  dev::Rect r = rect;
  if (r.width < 0) {
    r.x += r.width;
    r.width = -r.width;
  }
  if (r.height < 0) {
    r.y += r.height;
    r.height = -r.height;
  }
  dev::Rect out{r.x + dx, r.y + dy, r.width - 2 * dx, r.height - 2 * dy};
  // Insetting 10 by 10 by 6 gives width -2, so the caller's rectangle returns with its original
  // signs.
  if (out.width < 0 || out.height < 0 || std::isnan(out.width) || std::isnan(out.height)) return rect;
  return out;
}

int kvxHexDigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

double kvxStatusBarHeight() {
  dev::DeviceFacts f = dev::facts();
  if (f.statusBarHidden) return 0;
  dev::Rect frame = dev::statusBarFrame();
  return dev::isLandscape(f.interfaceOrientation) ? frame.width : frame.height;
}
