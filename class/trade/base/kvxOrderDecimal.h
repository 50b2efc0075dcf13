#pragma once
// Exact decimal numbers of order texts (prices, quantities, steps, amounts): read from the
// texts the user and the server write, compared, stepped and multiplied without binary
// doubles, and written back with a fixed number of decimals (half away from zero).
//
//   auto p = kvxOrderDecimal::parse("10.25");   // nullopt for "--", "", "1e3", "市价委托"
//   p->times(*kvxOrderDecimal::parse("300")).text(2);  // "3075.00"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class kvxOrderDecimal {
 public:
  static constexpr int kMaxScale = 12;
  kvxOrderDecimal() = default;
  // Plain decimal texts only: optional sign, digits, at most one point (blanks around are
  // ignored). Too many digits or decimals: nullopt.
  static std::optional<kvxOrderDecimal> parse(std::string_view text);
  static kvxOrderDecimal ofInteger(int64_t v);
  // 10 to the power n (n may be negative: 0.01 for -2).
  static kvxOrderDecimal pow10(int n);

  kvxOrderDecimal plus(const kvxOrderDecimal& o) const;
  kvxOrderDecimal minus(const kvxOrderDecimal& o) const;
  kvxOrderDecimal times(const kvxOrderDecimal& o) const;
  // Rounded to n decimals (n below 0: to whole tens, hundreds ...), half away from zero.
  kvxOrderDecimal rounded(int n) const;
  // Cut toward zero to whole units.
  int64_t integerPart() const;
  int compare(const kvxOrderDecimal& o) const;
  bool operator<(const kvxOrderDecimal& o) const { return compare(o) < 0; }
  bool operator>(const kvxOrderDecimal& o) const { return compare(o) > 0; }
  bool operator<=(const kvxOrderDecimal& o) const { return compare(o) <= 0; }
  bool operator>=(const kvxOrderDecimal& o) const { return compare(o) >= 0; }
  bool operator==(const kvxOrderDecimal& o) const { return compare(o) == 0; }
  bool isZero() const { return units_ == 0; }
  bool isNegative() const { return units_ < 0; }
  // With n decimals (0 or less: a whole number), rounded.
  std::string text(int n) const;
  // The number of decimals of a text as written, trailing zeros kept ("0.0010" → 4).
  static int decimalsOf(std::string_view text);

 private:
  kvxOrderDecimal(__int128 units, int scale) : units_(units), scale_(scale) {}
  static void align(kvxOrderDecimal& a, kvxOrderDecimal& b);
  __int128 units_ = 0;
  int scale_ = 0;
};

// A text read as an exact number; 0 for text that is not a number.
kvxOrderDecimal kvxOrderNumber(std::string_view text);
