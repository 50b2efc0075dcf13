#pragma once
// An exact decimal number (the platform's decimal number): a signed integer of digits and a
// count of decimals, read from text, so that prices and ratios are reckoned on the digits
// the server wrote instead of on binary floating point (11.999 stays 11.999; 4.35 cut to two
// decimals stays 4.35). Up to 30 significant digits; results that would not fit fail.
//
// Plain values: any thread.
//
//   auto p = ns::DecimalNumber::fromText("11.999"), b = ns::DecimalNumber::fromText("10.00");
//   auto r = p->subtract(*b).multiply(100).divide(*b, 2);   // 19.99 (cut toward zero)
//   r->text();                                             // "19.99"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

class DecimalNumber {
 public:
  DecimalNumber() = default;
  explicit DecimalNumber(int64_t whole) : digits_(whole) {}
  // Text like "-12.340", "+5", ".5", "3." with optional blanks around; a trailing "%" is
  // allowed. nullopt for anything else (empty, "--", "1e5", too many digits).
  static std::optional<DecimalNumber> fromText(std::string_view text);
  // The shortest text that reads back as the same double (4.35 → 4.35); nullopt when
  // not finite.
  static std::optional<DecimalNumber> fromDouble(double v);

  DecimalNumber add(const DecimalNumber& o) const;
  DecimalNumber subtract(const DecimalNumber& o) const;
  DecimalNumber multiply(int64_t factor) const;
  // The quotient cut toward zero at that many decimals; nullopt when dividing by zero.
  std::optional<DecimalNumber> divide(const DecimalNumber& by, int decimals) const;
  // Cut toward zero at that many decimals (4.567 → 4.56, -4.567 → -4.56).
  DecimalNumber truncated(int decimals) const;

  int sign() const { return digits_ > 0 ? 1 : digits_ < 0 ? -1 : 0; }
  bool isZero() const { return digits_ == 0; }
  double doubleValue() const;
  // Without trailing zeros: 2.50 → "2.5", 3.00 → "3", -0.0 → "0".
  std::string text() const;
  // Exactly that many decimals (padding with zeros or cutting toward zero).
  std::string textWithDecimals(int decimals) const;

  friend bool operator==(const DecimalNumber& a, const DecimalNumber& b);
  friend bool operator<(const DecimalNumber& a, const DecimalNumber& b);

 private:
  DecimalNumber(__int128 digits, int scale) : digits_(digits), scale_(scale) {}
  DecimalNumber atScale(int scale) const;  // scale ≥ scale_ pads; below cuts toward zero
  __int128 digits_ = 0;
  int scale_ = 0;
};

}  // namespace ns
