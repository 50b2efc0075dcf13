/*
 * Stores a decimal as a 128-bit whole number of units plus a count of decimals, so 10.25 is 1025
 * with scale 2. Texts enter through parse, sums and comparisons first bring copies of both
 * operands to one scale, and text writes the result. Products above the scale limit, and text
 * itself, go through rounded, which rests on a single half-away-from-zero division. The public
 * operations return new values and leave their operands alone.
 */
#include "kvxOrderDecimal.h"

#include <algorithm>

namespace {

__int128 orderPow10(int n) {
  __int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// Divides with the remainder rounded half away from zero.
__int128 orderDivRound(__int128 v, __int128 d) {
  // d must be positive. Division cuts toward zero and the remainder takes the sign of v, so -25 by
  // 10 gives -2 and -5, then 10 >= 10 moves the result to -3. The sign is read from v because q
  // can be 0, as for -6 by 10.
  __int128 q = v / d, r = v % d;
  if (r < 0) r = -r;
  if (2 * r >= d) q += v < 0 ? -1 : 1;
  return q;
}

}  // namespace

std::optional<kvxOrderDecimal> kvxOrderDecimal::parse(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  __int128 units = 0;
  int scale = 0, digits = 0;
  bool point = false;
  for (char c : text) {
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    // Thirty digits, leading zeros included, stay below the signed 128-bit limit of about 1.7e38.
    if (++digits > 30) return std::nullopt;
    if (point && ++scale > kMaxScale) return std::nullopt;
    units = units * 10 + (c - '0');
  }
  // Catches a lone ".", while "5." and ".5" pass.
  if (digits == 0) return std::nullopt;
  return kvxOrderDecimal(negative ? -units : units, scale);
}

kvxOrderDecimal kvxOrderDecimal::ofInteger(int64_t v) { return kvxOrderDecimal(v, 0); }

kvxOrderDecimal kvxOrderDecimal::pow10(int n) {
  if (n >= 0) return kvxOrderDecimal(orderPow10(std::min(n, 30)), 0);
  return kvxOrderDecimal(1, std::min(-n, kMaxScale));
}

void kvxOrderDecimal::align(kvxOrderDecimal& a, kvxOrderDecimal& b) {
  if (a.scale_ < b.scale_) {
    a.units_ *= orderPow10(b.scale_ - a.scale_);
    a.scale_ = b.scale_;
  } else if (b.scale_ < a.scale_) {
    b.units_ *= orderPow10(a.scale_ - b.scale_);
    b.scale_ = a.scale_;
  }
}

kvxOrderDecimal kvxOrderDecimal::plus(const kvxOrderDecimal& o) const {
  kvxOrderDecimal a = *this, b = o;
  align(a, b);
  return kvxOrderDecimal(a.units_ + b.units_, a.scale_);
}

kvxOrderDecimal kvxOrderDecimal::minus(const kvxOrderDecimal& o) const {
  kvxOrderDecimal a = *this, b = o;
  align(a, b);
  return kvxOrderDecimal(a.units_ - b.units_, a.scale_);
}

kvxOrderDecimal kvxOrderDecimal::times(const kvxOrderDecimal& o) const {
  kvxOrderDecimal r(units_ * o.units_, scale_ + o.scale_);
  // Keep the scale bounded: amounts never need more than the maximum decimals.
  if (r.scale_ > kMaxScale) return r.rounded(kMaxScale);
  return r;
}

// 1250 with n = -2 drops two places: 12 remainder 50 rounds to 13, and the power put back gives
// 1300. A value whose scale is already small enough is returned as it is, without padding.
kvxOrderDecimal kvxOrderDecimal::rounded(int n) const {
  if (n >= scale_) return *this;
  int drop = scale_ - n;
  __int128 q = orderDivRound(units_, orderPow10(drop));
  if (n >= 0) return kvxOrderDecimal(q, n);
  return kvxOrderDecimal(q * orderPow10(-n), 0);
}

int64_t kvxOrderDecimal::integerPart() const { return static_cast<int64_t>(units_ / orderPow10(scale_)); }

int kvxOrderDecimal::compare(const kvxOrderDecimal& o) const {
  kvxOrderDecimal a = *this, b = o;
  align(a, b);
  return a.units_ < b.units_ ? -1 : a.units_ > b.units_ ? 1 : 0;
}

std::string kvxOrderDecimal::text(int n) const {
  int places = std::max(n, 0);
  kvxOrderDecimal r = rounded(n);
  // rounded does not pad, so 1.5 with two decimals is widened here from 15 to 150.
  __int128 u = r.units_ * orderPow10(places - std::min(places, r.scale_));
  // The sign is taken after rounding, so -0.004 with two decimals is written "0.00".
  bool negative = u < 0;
  if (negative) u = -u;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  } while (u > 0);
  while (static_cast<int>(digits.size()) <= places) digits.insert(digits.begin(), '0');
  if (places > 0) digits.insert(digits.end() - places, '.');
  return negative ? "-" + digits : digits;
}

int kvxOrderDecimal::decimalsOf(std::string_view text) {
  auto dot = text.find('.');
  return dot == std::string_view::npos ? 0 : static_cast<int>(text.size() - dot - 1);
}

kvxOrderDecimal kvxOrderNumber(std::string_view text) {
  return kvxOrderDecimal::parse(text).value_or(kvxOrderDecimal());
}
