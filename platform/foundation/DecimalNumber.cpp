/*
 * Keeps a decimal number as a signed 128-bit integer and a count of decimals, so 12.340 is 12340
 * with scale 3. Text and doubles both enter through the same digit reader, which bounds the
 * digits. Sums, differences and comparisons first bring both operands to the larger scale, and
 * then work on the integers. Cutting toward zero comes from integer division, and output puts the
 * point back into the digits.
 */
#include "DecimalNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace ns {
namespace {

// A signed 128-bit integer reaches about 1.7e38, so 30 digits leave room for roughly eight more
// when a value is scaled up.
constexpr int kMaxDigits = 30;
constexpr int kMaxScale = 30;

// Gives 1 for zero or a negative n, so callers work out the sign of a shift themselves.
__int128 pow10(int n) {
  __int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

std::string wholeText(__int128 v) {
  if (v == 0) return "0";
  std::string out;
  bool neg = v < 0;
  // Adding 1 before negating keeps the smallest value in range, since its positive counterpart
  // does not fit the signed type.
  unsigned __int128 u = neg ? static_cast<unsigned __int128>(-(v + 1)) + 1 : static_cast<unsigned __int128>(v);
  while (u) {
    out.push_back(static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  }
  if (neg) out.push_back('-');
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

std::optional<DecimalNumber> DecimalNumber::fromText(std::string_view t) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  // The percent sign is dropped without dividing: "-0.50%" reads as -0.5. A blank before the sign
  // is refused by the digit loop.
  if (!t.empty() && t.back() == '%') t.remove_suffix(1);
  bool neg = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    neg = t.front() == '-';
    t.remove_prefix(1);
  }
  __int128 digits = 0;
  int scale = 0, count = 0;
  bool dot = false, any = false;
  for (char c : t) {
    // A second point fails this test, reaches the digit check and is refused.
    if (c == '.' && !dot) {
      dot = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    any = true;
    // These zeros do not use up the digit limit. Zeros after the point must count because they set
    // the scale: ".05" is 5 with scale 2.
    if (digits == 0 && c == '0' && !dot) continue;  // leading zeros
    if (++count > kMaxDigits) return std::nullopt;
    digits = digits * 10 + (c - '0');
    if (dot) ++scale;
  }
  // Refuses "", "-" and "." while letting "0" through, whose digit was skipped above as a leading
  // zero.
  if (!any) return std::nullopt;
  return DecimalNumber(neg ? -digits : digits, scale);
}

std::optional<DecimalNumber> DecimalNumber::fromDouble(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  char buf[64];
  // Fixed notation is needed because the text reader refuses exponents. A value too long for the
  // buffer, such as 1e300, gives nullopt.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) return std::nullopt;
  return fromText(std::string_view(buf, static_cast<size_t>(end - buf)));
}

DecimalNumber DecimalNumber::atScale(int scale) const {
  if (scale >= scale_) return DecimalNumber(digits_ * pow10(scale - scale_), scale);
  return DecimalNumber(digits_ / pow10(scale_ - scale), scale);  // division cuts toward zero
}

DecimalNumber DecimalNumber::add(const DecimalNumber& o) const {
  int s = std::max(scale_, o.scale_);
  return DecimalNumber(atScale(s).digits_ + o.atScale(s).digits_, s);
}

DecimalNumber DecimalNumber::subtract(const DecimalNumber& o) const {
  int s = std::max(scale_, o.scale_);
  return DecimalNumber(atScale(s).digits_ - o.atScale(s).digits_, s);
}

DecimalNumber DecimalNumber::multiply(int64_t factor) const { return DecimalNumber(digits_ * factor, scale_); }

std::optional<DecimalNumber> DecimalNumber::divide(const DecimalNumber& by, int decimals) const {
  if (by.digits_ == 0) return std::nullopt;
  decimals = std::clamp(decimals, 0, kMaxScale);
  // (a / 10^sa) / (b / 10^sb) at 10^-d: a * 10^(sb + d - sa) / b, cut toward zero.
  int shift = by.scale_ + decimals - scale_;
  __int128 num = digits_, den = by.digits_;
  if (shift >= 0) num *= pow10(shift);
  else den *= pow10(-shift);
  return DecimalNumber(num / den, decimals);
}

DecimalNumber DecimalNumber::truncated(int decimals) const {
  decimals = std::clamp(decimals, 0, kMaxScale);
  // A number with fewer decimals than asked is returned as it is, without padding.
  return decimals >= scale_ ? *this : atScale(decimals);
}

double DecimalNumber::doubleValue() const {
  return std::strtod(textWithDecimals(scale_).c_str(), nullptr);
}

std::string DecimalNumber::textWithDecimals(int decimals) const {
  decimals = std::clamp(decimals, 0, kMaxScale);
  DecimalNumber d = atScale(decimals);
  __int128 v = d.digits_;
  // The sign is taken after the cut, so -0.001 at two decimals gives "0.00" without a minus.
  bool neg = v < 0;
  std::string body = wholeText(neg ? -v : v);
  if (decimals > 0) {
    // Pads so that a digit stands before the point: 5 with three decimals becomes "0005", then
    // "0.005".
    if (static_cast<int>(body.size()) <= decimals) body.insert(0, static_cast<size_t>(decimals + 1) - body.size(), '0');
    body.insert(body.size() - static_cast<size_t>(decimals), ".");
  }
  return (neg ? "-" : "") + body;
}

std::string DecimalNumber::text() const {
  std::string t = textWithDecimals(scale_);
  // Zeros are stripped only behind a point; otherwise "100" would shrink to "1".
  if (t.find('.') != std::string::npos) {
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
  }
  if (t == "-0") t = "0";
  return t;
}

// Subtracting aligns the scales, so 1.10 and 1.1 are equal although their stored digits differ.
bool operator==(const DecimalNumber& a, const DecimalNumber& b) { return a.subtract(b).digits_ == 0; }
bool operator<(const DecimalNumber& a, const DecimalNumber& b) { return a.subtract(b).digits_ < 0; }

}  // namespace ns
