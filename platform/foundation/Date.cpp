#include "foundation/Date.h"

#include "dispatch/Clock.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace ns {
namespace {

constexpr const char* kDefaultZone = "Asia/Shanghai";

std::mutex& clockMutex() {
  static std::mutex m;
  return m;
}
std::string& zoneSlot() {
  static std::string z = kDefaultZone;
  return z;
}

std::string zoneOrDevice(std::string_view tz) { return tz.empty() ? deviceTimeZone() : std::string(tz); }

std::unique_ptr<icu::TimeZone> makeZone(const std::string& id) {
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
}

bool knownZone(const std::string& id) {
  auto z = makeZone(id);
  icu::UnicodeString got;
  z->getID(got);
  return got != icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID);
}

// SimpleDateFormat is not safe to share between threads: each thread keeps its own few.
icu::SimpleDateFormat* formatter(std::string_view pattern, const std::string& zone) {
  thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> cache;
  std::string key = zone + '\x1f' + std::string(pattern);
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  if (cache.size() >= 32) cache.clear();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale posix("en_US_POSIX");
  auto fmt = std::make_unique<icu::SimpleDateFormat>(
      icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))), posix,
      status);
  if (U_FAILURE(status)) return nullptr;
  auto cal = std::make_unique<icu::GregorianCalendar>(makeZone(zone).release(), posix, status);
  if (U_FAILURE(status)) return nullptr;
  fmt->adoptCalendar(cal.release());
  fmt->setLenient(false);
  return cache.emplace(key, std::move(fmt)).first->second.get();
}

std::unique_ptr<icu::GregorianCalendar> calendar(const std::string& zone) {
  UErrorCode status = U_ZERO_ERROR;
  auto cal = std::make_unique<icu::GregorianCalendar>(makeZone(zone).release(), icu::Locale("en_US_POSIX"), status);
  if (U_FAILURE(status)) return nullptr;
  return cal;
}

}  // namespace

Date dateNow() { return Date{gcd::now()}; }

bool setDeviceTimeZone(std::string_view id) {
  std::string s(id);
  if (s.empty() || !knownZone(s)) return false;
  std::lock_guard lock(clockMutex());
  zoneSlot() = s;
  return true;
}

std::string deviceTimeZone() {
  std::lock_guard lock(clockMutex());
  return zoneSlot();
}

void resetDatesForTests() {
  std::lock_guard lock(clockMutex());
  zoneSlot() = kDefaultZone;
}

std::string DateFormatter::stringFromDate(Date d) const { return formatDate(d, pattern_, timeZone_); }

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const {
  return parseDate(text, pattern_, timeZone_);
}

std::string formatDate(Date d, std::string_view pattern, std::string_view timeZone) {
  if (!std::isfinite(d.secondsSince1970)) return {};
  icu::SimpleDateFormat* fmt = formatter(pattern, zoneOrDevice(timeZone));
  if (!fmt) return {};
  icu::UnicodeString out;
  fmt->format(static_cast<UDate>(d.secondsSince1970 * 1000.0), out);
  std::string s;
  out.toUTF8String(s);
  return s;
}

namespace {
// ICU's field arithmetic overflows on long runs of digits: a fraction of seconds of 35 digits
// or more divides by zero inside the parser (SIGFPE). Its number reader takes more than plain
// ASCII runs into one field (an exponent, "678…e444…"; any script's digits, "４４…"), so text
// from outside is refused when it holds more than 32 digits of any script in all: no real
// date comes near (a long written date with milliseconds and an offset has 20).
bool digitsFit(const icu::UnicodeString& text) {
  int digits = 0;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
    if (u_isdigit(text.char32At(i)) && ++digits > 32) return false;
  return true;
}
}  // namespace

std::optional<Date> parseDate(std::string_view text, std::string_view pattern, std::string_view timeZone) {
  if (text.empty()) return std::nullopt;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (!digitsFit(u)) return std::nullopt;
  icu::SimpleDateFormat* fmt = formatter(pattern, zoneOrDevice(timeZone));
  if (!fmt) return std::nullopt;
  icu::ParsePosition pos(0);
  UDate ms = fmt->parse(u, pos);
  if (pos.getErrorIndex() >= 0 || pos.getIndex() != u.length()) return std::nullopt;
  return Date{ms / 1000.0};
}

double secondsOfDay(Date d, std::string_view timeZone) {
  auto c = dateComponents(d, timeZone);
  double whole = std::floor(d.secondsSince1970);
  return c.hour * 3600.0 + c.minute * 60.0 + c.second + (d.secondsSince1970 - whole);
}

double secondsOfDayUTC(Date d) {
  double t = timeIntervalSinceReferenceDate(d);
  double r = t - 86400.0 * std::floor(t / 86400.0);
  return r >= 86400.0 ? 0.0 : r;
}

DateComponents dateComponents(Date d, std::string_view timeZone) {
  DateComponents c;
  auto cal = calendar(zoneOrDevice(timeZone));
  if (!cal) return c;
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(static_cast<UDate>(d.secondsSince1970 * 1000.0), status);
  c.year = cal->get(UCAL_EXTENDED_YEAR, status);
  c.month = cal->get(UCAL_MONTH, status) + 1;
  c.day = cal->get(UCAL_DATE, status);
  c.hour = cal->get(UCAL_HOUR_OF_DAY, status);
  c.minute = cal->get(UCAL_MINUTE, status);
  c.second = cal->get(UCAL_SECOND, status);
  c.millisecond = cal->get(UCAL_MILLISECOND, status);
  c.weekday = cal->get(UCAL_DAY_OF_WEEK, status);
  return c;
}

std::optional<Date> dateFromComponents(const DateComponents& c, std::string_view timeZone) {
  auto cal = calendar(zoneOrDevice(timeZone));
  if (!cal) return std::nullopt;
  cal->setLenient(false);
  cal->clear();
  cal->set(UCAL_EXTENDED_YEAR, c.year);
  cal->set(UCAL_MONTH, c.month - 1);
  cal->set(UCAL_DATE, c.day);
  cal->set(UCAL_HOUR_OF_DAY, c.hour);
  cal->set(UCAL_MINUTE, c.minute);
  cal->set(UCAL_SECOND, c.second);
  cal->set(UCAL_MILLISECOND, c.millisecond);
  UErrorCode status = U_ZERO_ERROR;
  UDate ms = cal->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return Date{ms / 1000.0};
}

}  // namespace ns
