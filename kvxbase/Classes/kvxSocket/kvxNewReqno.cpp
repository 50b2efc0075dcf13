#include "kvxNewReqno.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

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

// The head of every request number: caller key, number, token kind, slot and caller-defined
// number, each followed by "=", then the stamp with three decimals. Written with to_chars,
// which gives the very digits of printf's "%d" and "%.3f" (both round the exact binary value
// to nearest, ties to even) without its format parsing, once or more for every request.
void appendNumber(std::string& out, int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

std::string reqnoHead(int64_t k, int32_t reqno, int32_t tokenkind, int32_t tokenindex, int64_t reqdefone) {
  std::string out;
  out.reserve(64);
  for (int64_t v : {k, int64_t{reqno}, int64_t{tokenkind}, int64_t{tokenindex}, reqdefone}) {
    appendNumber(out, v);
    out += '=';
  }
  char buf[400];  // a stamp is below 86400; any double fits in fixed notation here
  auto r = std::to_chars(buf, buf + sizeof buf, kvxReqnoTimeStamp(), std::chars_format::fixed, 3);
  out.append(buf, r.ptr);
  return out;
}

// The value at position `at` of a request number as componentsSeparatedByString would cut it
// ("=" between values), without cutting the rest; nullopt when the text has fewer values.
std::optional<std::string_view> reqnoPart(std::string_view text, size_t at) {
  for (size_t i = 0; i < at; ++i) {
    size_t eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    text.remove_prefix(eq + 1);
  }
  return text.substr(0, text.find('='));
}

// A caller key as initwithString reads it: a number read as a double, truncated. Keys are
// written as whole numbers, which read exactly without the floating-point parse.
int64_t reqnoKeyValue(std::string_view v) {
  std::string_view digits = v;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (!digits.empty() && digits.size() <= 15 &&
      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int64_t whole = 0;
    std::from_chars(v.data(), v.data() + v.size(), whole);
    return whole;
  }
  return truncToInt64(ns::textDoubleValue(v));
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
  return reqnoHead(k, reqno, tokenkind, tokenindex, reqdefone);
}

std::string kvxNewReqno::key(int64_t k, int32_t reqno, int32_t tokenkind, int32_t tokenindex, int64_t reqdefone,
                             const std::optional<std::string>& pagedata) {
  std::string out = reqnoHead(k, reqno, tokenkind, tokenindex, reqdefone);
  out += '=';
  if (pagedata) out += *pagedata;
  return out;
}

std::string kvxNewReqno::key(int64_t k, int32_t reqno, int32_t tokenkind, int32_t tokenindex, int64_t reqdefone,
                             const std::optional<std::string>& pagedata, const std::optional<std::string>& urlpath,
                             int32_t httpstring, int32_t session) {
  std::string out = key(k, reqno, tokenkind, tokenindex, reqdefone, pagedata);
  out += '=';
  if (urlpath) out += *urlpath;
  for (int64_t v : {int64_t{httpstring}, int64_t{session}}) {
    out += '=';
    appendNumber(out, v);
  }
  return out;
}

void kvxNewReqno::initwithString(const std::optional<std::string>& text) {
  *this = kvxNewReqno();
  if (!text || text->empty()) return;
  std::vector<std::string> parts = ns::componentsSeparatedByString(*text, "=");
  size_t n = parts.size();
  if (n > 0) _iphonekey = reqnoKeyValue(parts[0]);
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

// These two read their value alone: the answer's routing and every request's head ask for
// the caller key, and cutting the whole text for it was a shared object and a list of copies.
int32_t kvxReqnoNumber(const std::optional<std::string>& reqno) {
  if (!reqno || reqno->empty()) return -1;
  auto part = reqnoPart(*reqno, 1);
  return part ? ns::textIntValue(*part) : kvxNewReqno().getReqno();
}

int64_t kvxReqnoCallerKey(const std::optional<std::string>& reqno) {
  if (!reqno || reqno->empty()) return 0;
  return reqnoKeyValue(*reqnoPart(*reqno, 0));
}
