#include "kvxNewReqno.h"

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "foundation/Date.h"
#include "foundation/Text.h"
#include "kvxSocketDataDelegate.h"

namespace {

// Truncation toward zero, saturating at the 64-bit limits (NaN gives 0).
int64_t truncToInt64(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) return INT64_MAX;
  if (d <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(d);
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  char small[256];
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  std::string out;
  if (n < 0) {
    va_end(ap2);
    return out;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    out.assign(small, static_cast<size_t>(n));
  } else {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, ap2);
    out.resize(static_cast<size_t>(n));
  }
  va_end(ap2);
  return out;
}

}  // namespace

double kvxReqnoTimeStamp() {
  double s = ns::secondsOfDayUTC(ns::dateNow());
  if (!(s >= 0)) s = 0;
  if (s >= 86400) s = 0;
  return s;
}

std::shared_ptr<kvxNewReqno> kvxNewReqno::reqnoWithString(const std::optional<std::string>& text) {
  auto r = std::make_shared<kvxNewReqno>();
  r->initwithString(text);
  return r;
}

std::string kvxNewReqno::key(int64_t k, int32_t reqno) { return key(k, reqno, 0, 0, 0); }

std::string kvxNewReqno::key(int64_t k, int32_t reqno, int32_t tokenkind, int32_t tokenindex, int32_t reqdefone) {
  return format("%" PRId64 "=%d=%d=%d=%d=%.3f", k, reqno, tokenkind, tokenindex, reqdefone, kvxReqnoTimeStamp());
}

std::string kvxNewReqno::key(int64_t k, int32_t reqno, int32_t tokenkind, int32_t tokenindex, int64_t reqdefone,
                             const std::optional<std::string>& pagedata) {
  double stamp = kvxReqnoTimeStamp();
  return format("%" PRId64 "=%d=%d=%d=%" PRId64 "=%.3f=", k, reqno, tokenkind, tokenindex, reqdefone, stamp) +
         pagedata.value_or("");
}

std::string kvxNewReqno::key(int64_t k, int32_t reqno, int32_t tokenkind, int32_t tokenindex, int64_t reqdefone,
                             const std::optional<std::string>& pagedata, const std::optional<std::string>& urlpath,
                             int32_t httpstring, int32_t session) {
  double stamp = kvxReqnoTimeStamp();
  return format("%" PRId64 "=%d=%d=%d=%" PRId64 "=%.3f=", k, reqno, tokenkind, tokenindex, reqdefone, stamp) +
         pagedata.value_or("") + "=" + urlpath.value_or("") + format("=%d=%d", httpstring, session);
}

void kvxNewReqno::initwithString(const std::optional<std::string>& text) {
  *this = kvxNewReqno();
  if (!text || text->empty()) return;
  std::vector<std::string> parts = ns::componentsSeparatedByString(*text, "=");
  size_t n = parts.size();
  if (n > 0) _iphonekey = truncToInt64(ns::textDoubleValue(parts[0]));
  if (n > 1) _reqno = ns::textIntValue(parts[1]);
  if (n > 2) _tokenkind = ns::textIntValue(parts[2]);
  if (n > 3) _tokenindex = ns::textIntValue(parts[3]);
  if (n > 4) _reqdefone = ns::textIntValue(parts[4]);
  if (n > 6) _nsPageData = parts[6];
  if (n > 7) _nsURLPath = parts[7];
  if (n > 8) _nHTTPString = ns::textIntValue(parts[8]);
  if (n > 9) _nSessionType = ns::textIntValue(parts[9]);
}

std::string kvxNewReqno::getReqnoValue() const {
  return key(_iphonekey, _reqno, _tokenkind, _tokenindex, _reqdefone, _nsPageData, _nsURLPath, _nHTTPString,
             _nSessionType);
}

std::string kvxMakeReqno(int64_t callerKey, int32_t reqno) { return kvxNewReqno::key(callerKey, reqno); }

std::string kvxMakeReqno(const kvxSocketDataDelegate& caller, int32_t reqno) {
  return kvxNewReqno::key(caller.kvxReceiverKey(), reqno);
}

std::string kvxMakeReqnoWithToken(int64_t callerKey, int32_t reqno, int32_t tokenkind, int32_t tokenindex,
                                  int32_t reqdefone) {
  return kvxNewReqno::key(callerKey, reqno, tokenkind, tokenindex, reqdefone);
}

std::string kvxMakeReqnoFull(int64_t callerKey, int32_t reqno, int32_t tokenkind, int32_t tokenindex,
                             int64_t reqdefone, const std::optional<std::string>& pagedata,
                             const std::optional<std::string>& urlpath, int32_t httpstring, int32_t session) {
  return kvxNewReqno::key(callerKey, reqno, tokenkind, tokenindex, reqdefone, pagedata, urlpath, httpstring,
                          session);
}

int32_t kvxReqnoNumber(const std::optional<std::string>& reqno) {
  if (!reqno || reqno->empty()) return -1;
  return kvxNewReqno::reqnoWithString(reqno)->getReqno();
}

int64_t kvxReqnoCallerKey(const std::optional<std::string>& reqno) {
  if (!reqno || reqno->empty()) return 0;
  return kvxNewReqno::reqnoWithString(reqno)->getIphoneKey();
}
