/*
 * Checks reading, cutting and ratio arithmetic of decimal numbers by comparing their texts. Tables
 * cover accepted and refused input and cuts on both sides of zero, and a small helper computes a
 * percentage change the way a price display would need it.
 */
#include "DecimalNumber.h"

#include <gtest/gtest.h>

namespace {

using ns::DecimalNumber;

TEST(DecimalNumber, ReadsDecimalTextsAndRefusesTheRest) {
  struct Case {
    const char* in;
    // Accepted numbers come back without trailing zeros. The last refused text has 31 digits, one
    // over the limit.
    const char* out;  // nullptr: refused
  } cases[] = {{"12.340", "12.34"}, {"-0.50%", "-0.5"}, {" +5 ", "5"}, {".5", "0.5"}, {"3.", "3"}, {"-0.0", "0"},
               {"007.10", "7.1"},   {"", nullptr},     {"--", nullptr}, {"1e5", nullptr}, {"1.2.3", nullptr},
               {"-", nullptr},      {"1234567890123456789012345678901", nullptr}};
  for (const auto& c : cases) {
    auto d = DecimalNumber::fromText(c.in);
    if (!c.out) {
      EXPECT_FALSE(d) << c.in;
      continue;
    }
    ASSERT_TRUE(d) << c.in;
    EXPECT_EQ(d->text(), c.out) << c.in;
  }
}

TEST(DecimalNumber, CutsTowardZeroOnTheDigitsWritten) {
  struct Case {
    const char* in;
    int decimals;
    const char* out;
  } cases[] = {{"4.35", 2, "4.35"}, {"4.567", 2, "4.56"}, {"-4.567", 2, "-4.56"}, {"12.999", 2, "12.99"},
               {"2.50", 2, "2.5"},  {"3.00", 2, "3"},     {"-0.001", 2, "0"},     {"7", 0, "7"}};
  // The text drops trailing zeros after the cut, hence "2.5" for 2.50 at two decimals.
  for (const auto& c : cases) EXPECT_EQ(DecimalNumber::fromText(c.in)->truncated(c.decimals).text(), c.out) << c.in;
  // From a double: the shortest text that reads back, not its binary expansion.
  EXPECT_EQ(DecimalNumber::fromDouble(4.35)->truncated(2).text(), "4.35");
  EXPECT_EQ(DecimalNumber::fromDouble(-4.567)->truncated(2).text(), "-4.56");
  EXPECT_FALSE(DecimalNumber::fromDouble(1.0 / 0.0));
}

TEST(DecimalNumber, RatioOfTwoPricesIsExact) {
  auto ratio = [](const char* now, const char* base) {
    auto n = DecimalNumber::fromText(now), b = DecimalNumber::fromText(base);
    // Multiplying before dividing keeps the digits that the cut would lose: for 11.999 against
    // 10.00 it is 1.999, then 199.9, then 19.99.
    auto r = n->subtract(*b).multiply(100).divide(*b, 2);
    return r ? r->textWithDecimals(2) : std::string("none");
  };
  EXPECT_EQ(ratio("11.999", "10.00"), "19.99");
  EXPECT_EQ(ratio("8.77", "10"), "-12.30");
  EXPECT_EQ(ratio("10", "3"), "233.33");
  // -100 / 3 is cut to -33.33; rounding down would give -33.34.
  EXPECT_EQ(ratio("2", "3"), "-33.33");
  // A zero base makes the division answer nullopt, which the helper turns into "none".
  EXPECT_EQ(ratio("5", "0"), "none");
  EXPECT_TRUE(*DecimalNumber::fromText("1.10") == *DecimalNumber::fromText("1.1"));
  EXPECT_TRUE(*DecimalNumber::fromText("-1") < *DecimalNumber::fromText("0.5"));
  EXPECT_DOUBLE_EQ(DecimalNumber::fromText("-12.5")->doubleValue(), -12.5);
}

}  // namespace
