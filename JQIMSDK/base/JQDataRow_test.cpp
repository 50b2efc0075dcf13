/*
 * Pins down how values read back through their text form, which is where numbers, booleans and
 * nulls get their less obvious results. The cases cover leading-number parsing, the difference
 * between a stored null and a missing key, blank keys, and the limits of the integer types. Rows
 * are local to each test, so no entries carry over.
 */
#include "JQDataRow.h"

#include <gtest/gtest.h>

#include "foundation/TestSupport.h"
#include "kvx_testing.h"

namespace {
// The variable exists only so that the registration runs during static initialization; nothing
// reads it, hence the attribute.
[[maybe_unused]] const bool kDataRowReset = kvx::testing::registerReset("foundation", ns::resetFoundationForTests);

TEST(JQDataRow, TextFormsOfValues) {
  EXPECT_EQ(jqTextForm(ns::Value("abc")), "abc");
  EXPECT_EQ(jqTextForm(ns::Value(-42)), "-42");
  EXPECT_EQ(jqTextForm(ns::Value(2.75)), "2.75");
  EXPECT_EQ(jqTextForm(ns::Value(1e20)), "1e+20");
  EXPECT_EQ(jqTextForm(ns::Value(true)), "1");
  EXPECT_EQ(jqTextForm(ns::Value()), "<null>");
  // Only the opening character is checked for containers, which leaves the rest of the description
  // free.
  EXPECT_EQ(jqTextForm(ns::Value(ns::Array{1})).front(), '(');
  EXPECT_EQ(jqTextForm(ns::Value(ns::Dictionary{{"a", 1}})).front(), '{');
}

TEST(JQDataRow, LeadingRulesThroughTextForms) {
  struct Case {
    const char* text;
    int32_t i;
    double d;
    // The boolean column does not follow from the numeric ones: "YES" and "true" are true with the
    // number 0, while "0.5" is false although its double is not zero. The integer column stops at
    // the first character that does not fit, so "0x1A" gives 0, and "99999999999" is held at
    // INT32_MAX.
    bool b;
  } cases[] = {
      {"12abc", 12, 12, true}, {"3.9", 3, 3.9, true},   {"-3.9", -3, -3.9, true}, {"1e+20", 1, 1e20, true},
      {"0x1A", 0, 0, false},   {"  7", 7, 7, true},     {"YES", 0, 0, true},      {"true", 0, 0, true},
      {"NO", 0, 0, false},     {"0.5", 0, 0.5, false},  {"", 0, 0, false},        {"<null>", 0, 0, false},
      {"-1", -1, -1, true},    {"99999999999", INT32_MAX, 99999999999.0, true},
  };
  for (const auto& c : cases) {
    ns::Dictionary row;
    setObjectWithKey(row, ns::Value(c.text), "k");
    EXPECT_EQ(getIntWithKey(row, "k"), c.i) << c.text;
    EXPECT_DOUBLE_EQ(getDoubleWithKey(row, "k"), c.d) << c.text;
    EXPECT_EQ(getBoolWithKey(row, "k"), c.b) << c.text;
  }
  ns::Dictionary row;
  setStringWithKey(row, "15 apples", "n");
  EXPECT_EQ(getLongWithKey(row, "n"), 15);
}

TEST(JQDataRow, NullMarkerAndMissingKeys) {
  ns::Dictionary row;
  setObjectWithKey(row, ns::Value(), "k");
  // The assertion ends the test if nothing was stored, before the next line dereferences the
  // pointer.
  ASSERT_NE(getObjectWithKey(row, "k"), nullptr);
  EXPECT_TRUE(getObjectWithKey(row, "k")->isNull());
  EXPECT_EQ(getStringWithKey(row, "k"), "<null>");
  EXPECT_EQ(getIntWithKey(row, "k"), 0);
  EXPECT_FALSE(getBoolWithKey(row, "k"));
  EXPECT_EQ(getNumberWithKey(row, "k"), 0.0);
  EXPECT_EQ(getNumberWithKey(row, "missing"), std::nullopt);
  EXPECT_EQ(getStringWithKey(row, "missing"), "");
}

TEST(JQDataRow, BlankKeysStoreUnderEmptyTextButReadNothing) {
  ns::Dictionary row;
  setStringWithKey(row, "v", "   ");
  // The key of spaces was stored as the empty key, yet the getter refuses both spellings below.
  EXPECT_TRUE(row.contains(""));
  EXPECT_EQ(getObjectWithKey(row, ""), nullptr);
  EXPECT_EQ(getObjectWithKey(row, "   "), nullptr);
}

TEST(JQDataRow, StringSetterStoresBlankAsEmpty) {
  ns::Dictionary row;
  setStringWithKey(row, "   ", "a");
  EXPECT_EQ(row.get("a").text(), "");
  setStringWithKey(row, " a ", "b");
  // Text that is not blank keeps its surrounding spaces; trimming serves only the test for
  // emptiness.
  EXPECT_EQ(row.get("b").text(), " a ");
  setStringWithKey(row, ns::Value(), "c");
  EXPECT_EQ(row.get("c").text(), "");
}

TEST(JQDataRow, NumbersReadBack) {
  ns::Dictionary row;
  setDoubleWithKey(row, 2.75, "d");
  EXPECT_EQ(getIntWithKey(row, "d"), 2);
  EXPECT_FLOAT_EQ(getFloatWithKey(row, "d"), 2.75f);
  EXPECT_TRUE(getBoolWithKey(row, "d"));
  setDoubleWithKey(row, 0.5, "h");
  // The text is "0.5", whose whole part is 0, so it reads as false, unlike 2.75 above.
  EXPECT_FALSE(getBoolWithKey(row, "h"));
  setStringWithKey(row, "42", "t");
  EXPECT_EQ(getNumberWithKey(row, "t"), 42.0);
  setStringWithKey(row, "abc", "x");
  EXPECT_EQ(getNumberWithKey(row, "x"), 0.0);
  setObjectWithKey(row, ns::Value(ns::Array{1, 2}), "l");
  // The description of a list starts with a bracket, so no leading number is found.
  EXPECT_EQ(getIntWithKey(row, "l"), 0);
  EXPECT_FALSE(getBoolWithKey(row, "l"));
  setBoolWithKey(row, true, "b");
  EXPECT_EQ(getStringWithKey(row, "b"), "1");
  setLongWithKey(row, INT64_MIN, "m");
  // The lowest 64-bit value must survive the way through decimal text without being clamped.
  EXPECT_EQ(getLongLongWithKey(row, "m"), INT64_MIN);
}

TEST(JQDataRow, Emptiness) {
  EXPECT_TRUE(JQDataRow::isEmpty(nullptr));
  EXPECT_TRUE(JQDataRow::isEmpty(ns::Value()));
  EXPECT_TRUE(JQDataRow::isEmpty(ns::Value("")));
  EXPECT_TRUE(JQDataRow::isEmpty(ns::Value(" ")));
  EXPECT_TRUE(JQDataRow::isEmpty(ns::Value("\n\n")));
  // Zero has the text form "0", which is not blank, so a stored number never counts as empty here.
  EXPECT_FALSE(JQDataRow::isEmpty(ns::Value(0)));
}

}  // namespace
