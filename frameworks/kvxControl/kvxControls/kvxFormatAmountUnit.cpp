#include "kvxFormatAmountUnit.h"

#include <cctype>
#include <string_view>

namespace {

// A decimal read from the text's leading number: sign, digits and the position of the
// decimal point counted from the left (digits.size() when there is none).
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading zeros in the integer part
  int64_t point = 0;   // digits[0..point) is the integer part
  bool valid = false;
};

Decimal parse(std::string_view s) {
  Decimal d;
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) d.negative = s[i++] == '-';
  std::string intPart, fracPart;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) intPart += s[i++];
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) fracPart += s[i++];
  }
  if (intPart.empty() && fracPart.empty()) return d;
  int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    bool expNeg = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNeg = s[j++] == '-';
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
        if (exponent < 1000) exponent = exponent * 10 + (s[j] - '0');
        ++j;
      }
      if (expNeg) exponent = -exponent;
    }
  }
  d.digits = intPart + fracPart;
  d.point = static_cast<int64_t>(intPart.size()) + exponent;
  // Leading zeros of the integer part go; a point left of every digit pads with zeros.
  while (d.point > 0 && !d.digits.empty() && d.digits[0] == '0') {
    d.digits.erase(0, 1);
    --d.point;
  }
  if (d.point < 0) {
    d.digits.insert(0, static_cast<size_t>(-d.point), '0');
    d.point = 0;
  }
  if (d.point > static_cast<int64_t>(d.digits.size()))
    d.digits.append(static_cast<size_t>(d.point) - d.digits.size(), '0');
  d.valid = true;
  return d;
}

bool isZero(const Decimal& d) { return d.digits.find_first_not_of('0') == std::string::npos; }

// Compares the size of d with 10^power (power >= 1): -1, 0 or 1.
int compareWithPowerOfTen(const Decimal& d, int64_t power) {
  int64_t intDigits = d.point;
  if (intDigits != power + 1) return intDigits > power + 1 ? 1 : -1;
  if (d.digits.find_first_not_of('0', 1) != std::string::npos) return 1;
  return d.digits[0] == '1' ? 0 : 1;
}

// The plain text of d / 10^power: no exponent, no trailing fraction zeros, "0" before a
// point that would lead.
std::string dividedText(const Decimal& d, int64_t power) {
  std::string digits = d.digits;
  int64_t point = d.point - power;
  if (point <= 0) {
    digits.insert(0, static_cast<size_t>(1 - point), '0');
    point = 1;
  }
  std::string intPart = digits.substr(0, static_cast<size_t>(point));
  std::string frac = digits.substr(static_cast<size_t>(point));
  size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  return frac.empty() ? intPart : intPart + "." + frac;
}

}  // namespace

std::string kvxFormatAmountUnit(const std::optional<std::string>& amount, int64_t nDecimal) {
  if (!amount) return "";
  Decimal d = parse(*amount);
  if (!d.valid || isZero(d)) return *amount;

  const char* unit;
  int64_t power;
  if (compareWithPowerOfTen(d, 8) >= 0) {
    unit = "亿";
    power = 8;
  } else if (compareWithPowerOfTen(d, 5) > 0) {
    unit = "万";
    power = 4;
  } else {
    return *amount;
  }

  std::string quotient = dividedText(d, power);
  const size_t places = nDecimal > 0 ? static_cast<size_t>(nDecimal) : 0;
  std::string out = d.negative ? "-" : "";
  size_t dot = quotient.find('.');
  if (dot != std::string::npos && dot > 0) {
    std::string frac = quotient.substr(dot + 1);
    if (frac.size() < places) frac.append(places - frac.size(), '0');
    frac.resize(places);
    out += quotient.substr(0, dot);
    if (places >= 1) out += "." + frac;
  } else {
    out += quotient;
    if (places >= 1) out += "." + std::string(places, '0');
  }
  return out + unit;
}
