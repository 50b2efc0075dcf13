/*
 * Checks the amount formatter against literal results: a table for sizes, places and units, then
 * separate cases for signs and for texts that hold no usable number.
 */
#include "kvxFormatAmountUnit.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  std::optional<std::string> amount;
  int64_t places;
  std::string expected;
};

TEST(kvxFormatAmountUnit, CutsToPlacesWithTheUnit) {
  // Places of zero or less drop the point, and missing places are filled with zeros. 20000000.75
  // shifts to 2000.000075, so one place shows 2000.0.
  const Case cases[] = {
      {"234567", 2, "23.45万"},          // cut, not rounded up
      {"100000", 2, "100000"},           // the threshold itself stays
      {"100001", 2, "10.00万"},
      {"100000.5", 2, "10.00万"},        // just above the threshold
      {"250000000", 2, "2.50亿"},
      {"100000000", 0, "1亿"},
      {"99999999", 2, "9999.99万"},
      {"150000", 0, "15万"},
      {"150000", -1, "15万"},
      {"150000", 3, "15.000万"},
      {"20000000.75", 1, "2000.0万"},
      {"123456789012345678901234567890", 2, "1234567890123456789012.34亿"},
      {"1.5e6", 1, "150.0万"},
      {"  00300000", 1, "30.0万"},
      {std::nullopt, 2, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(kvxFormatAmountUnit(c.amount, c.places), c.expected) << c.amount.value_or("nil");
}

TEST(kvxFormatAmountUnit, NegativeAmountsKeepTheirSign) {
  EXPECT_EQ(kvxFormatAmountUnit("-300000", 2), "-30.00万");
  EXPECT_EQ(kvxFormatAmountUnit("-250000000", 1), "-2.5亿");
  EXPECT_EQ(kvxFormatAmountUnit("-234567", 2), "-23.45万");
  // The threshold compares digits without the sign, so -100000 counts as exactly 100000 and stays.
  EXPECT_EQ(kvxFormatAmountUnit("-100000", 2), "-100000");
  EXPECT_EQ(kvxFormatAmountUnit("-5", 2), "-5");
}

TEST(kvxFormatAmountUnit, TextsWithoutAValueComeBackUnchanged) {
  // "e5" has an exponent but no digits before it, so it is no number; "-0" parses but is zero, and
  // keeps its sign.
  for (const char* s : {"", "0", "0.000", "abc", "-", "--", ".", "e5", "-0"})
    EXPECT_EQ(kvxFormatAmountUnit(std::string(s), 2), s);
  // The leading number counts; the rest of the text is ignored.
  EXPECT_EQ(kvxFormatAmountUnit(std::string("300000元"), 1), "30.0万");
}

}  // namespace
