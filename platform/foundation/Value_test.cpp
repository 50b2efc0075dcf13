#include "foundation/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

struct NumberCase {
  const char* text;
  int32_t intValue;
  int64_t integerValue;
  double doubleValue;
  bool boolValue;
};

// The platform's lenient rules: leading blanks and one sign, digits up to the first other
// character, nothing parsed gives 0, clamping at the type's limits.
const NumberCase kNumberCases[] = {
    {"", 0, 0, 0, false},
    {"0", 0, 0, 0, false},
    {"42", 42, 42, 42, true},
    {"  \t\n 17abc", 17, 17, 17, true},
    {"-12", -12, -12, -12, true},
    {"+7", 7, 7, 7, true},
    {"--5", 0, 0, 0, false},
    {"+-5", 0, 0, 0, false},
    {"- 5", 0, 0, 0, false},
    {"abc", 0, 0, 0, false},
    {"3.99", 3, 3, 3.99, true},
    {".5", 0, 0, 0.5, false},
    {"-0.25x", 0, 0, -0.25, false},
    {"1e3", 1, 1, 1000, true},
    {"1e", 1, 1, 1, true},
    {"2E-2", 2, 2, 0.02, true},
    {"2147483647", INT32_MAX, 2147483647LL, 2147483647.0, true},
    {"2147483648", INT32_MAX, 2147483648LL, 2147483648.0, true},
    {"-2147483649", INT32_MIN, -2147483649LL, -2147483649.0, true},
    {"9223372036854775807", INT32_MAX, INT64_MAX, 9223372036854775807.0, true},
    {"99999999999999999999", INT32_MAX, INT64_MAX, 1e20, true},
    {"-99999999999999999999", INT32_MIN, INT64_MIN, -1e20, true},
    {"Y", 0, 0, 0, true},
    {"yes", 0, 0, 0, true},
    {"True", 0, 0, 0, true},
    {"t", 0, 0, 0, true},
    {"NO", 0, 0, 0, false},
    {"false", 0, 0, 0, false},
    {"  -000", 0, 0, 0, false},
    {"  +0009", 9, 9, 9, true},
    {"00y", 0, 0, 0, true},
    {"0x1A", 0, 0, 0, false},
};

TEST(ValueTextToNumber, FollowsThePlatformRules) {
  for (const auto& c : kNumberCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(ns::textIntValue(c.text), c.intValue);
    EXPECT_EQ(ns::textIntegerValue(c.text), c.integerValue);
    EXPECT_DOUBLE_EQ(ns::textDoubleValue(c.text), c.doubleValue);
    EXPECT_EQ(ns::textBoolValue(c.text), c.boolValue);
    ns::Value v(c.text);
    EXPECT_EQ(v.intValue(), c.intValue);
    EXPECT_EQ(v.integerValue(), c.integerValue);
    EXPECT_EQ(v.boolValue(), c.boolValue);
  }
}

TEST(ValueNumberToText, PrintsAsThePlatformDoes) {
  const std::pair<ns::Value, const char*> cases[] = {
      {ns::Value(1), "1"},           {ns::Value(1.5), "1.5"},        {ns::Value(0.1), "0.1"},
      {ns::Value(-3.0), "-3"},       {ns::Value(100.0), "100"},      {ns::Value(true), "1"},
      {ns::Value(int64_t(-9)), "-9"}, {ns::Value(1234.5678), "1234.5678"},
      {ns::Value(INT64_MAX), "9223372036854775807"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(v.description(), text);
  EXPECT_EQ(ns::Value("abc").stringValue(), "abc");
  EXPECT_EQ(ns::Value().stringValue(), "");
}

TEST(ValueNumbers, ConvertBetweenKinds) {
  EXPECT_EQ(ns::Value(3.9).intValue(), 3);
  EXPECT_EQ(ns::Value(-3.9).integerValue(), -3);
  EXPECT_EQ(ns::Value(1e300).integerValue(), INT64_MAX);
  EXPECT_TRUE(ns::Value(0.5).boolValue());
  EXPECT_EQ(ns::Value(1), ns::Value(1.0));
  EXPECT_EQ(ns::Value(true), ns::Value(1));
  EXPECT_FALSE(ns::Value("1") == ns::Value(1));
}

// Integers above the signed range keep their value and equal only themselves; a UID equals
// another UID of its number and nothing else.
TEST(ValueNumbers, LargeUnsignedIntegersAndUids) {
  const ns::Value big = ns::Value::unsignedInteger(UINT64_MAX);
  EXPECT_TRUE(big.isInteger());
  EXPECT_TRUE(big.isLargeUnsigned());
  EXPECT_EQ(big.unsignedIntegerValue(), UINT64_MAX);
  EXPECT_EQ(big.integerValue(), -1);  // the 64-bit pattern, as a C cast gives
  EXPECT_EQ(big.description(), "18446744073709551615");
  EXPECT_DOUBLE_EQ(big.doubleValue(), 18446744073709551615.0);
  EXPECT_TRUE(big.boolValue());
  EXPECT_FALSE(big == ns::Value(-1));
  EXPECT_EQ(big, ns::Value::unsignedInteger(UINT64_MAX));
  EXPECT_FALSE(ns::Value::unsignedInteger(42).isLargeUnsigned());
  EXPECT_EQ(ns::Value::unsignedInteger(42), ns::Value(42));
  EXPECT_EQ(ns::Value::uid(3), ns::Value::uid(3));
  EXPECT_FALSE(ns::Value::uid(3) == ns::Value::uid(4));
  EXPECT_FALSE(ns::Value::uid(3) == ns::Value(3));
  EXPECT_EQ(ns::Value::uid(3).uidValue(), 3u);
  EXPECT_FALSE(ns::Value(3).uidValue());
}

TEST(Dictionary, KeepsInsertionOrderAndExactKeys) {
  ns::Dictionary d;
  d.set("b", 1);
  d.set("a", 2);
  d.set("B", 3);
  d.set("b", 4);  // keeps its place
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"b", "a", "B"}));
  EXPECT_EQ(d.get("b").intValue(), 4);
  EXPECT_EQ(d.find("A"), nullptr);
  EXPECT_TRUE(d.remove("a"));
  EXPECT_FALSE(d.remove("a"));
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"b", "B"}));
  EXPECT_EQ(d.get("B").intValue(), 3);  // index stays right after a removal
}

TEST(Dictionary, AbsentKeyIsDistinctFromStoredNull) {
  ns::Dictionary d{{"n", ns::Value()}};
  ASSERT_NE(d.find("n"), nullptr);
  EXPECT_TRUE(d.find("n")->isNull());
  EXPECT_EQ(d.find("m"), nullptr);
  EXPECT_TRUE(d.get("m").isNull());
}

TEST(Value, NestedContainersAreValues) {
  ns::Value root;
  root.mutableDictionary()["list"].mutableArray().push_back("x");
  ns::Value copy = root;
  root.mutableDictionary()["list"].mutableArray().push_back("y");
  EXPECT_EQ(copy["list"].count(), 1u);
  EXPECT_EQ(root["list"].count(), 2u);
  EXPECT_EQ(root["list"].at(1).text(), "y");
  EXPECT_TRUE(root["missing"].at(3).isNull());
  EXPECT_EQ(copy.description(), "{\n    list = (\n        x\n    );\n}");
}

TEST(Value, ObjectReferencesShareIdentity) {
  struct Thing : ns::Object {
    std::string className() const override { return "Thing"; }
  };
  auto t = std::make_shared<Thing>();
  ns::Value v(t);
  EXPECT_EQ(v.objectAs<Thing>(), t);
  EXPECT_EQ(v.description(), "<Thing>");
  EXPECT_EQ(ns::Value(t), v);
}

}  // namespace

namespace {

// Lookups stay right as a dictionary grows past and shrinks below the size where it
// switches from a linear search to its hash index.
TEST(Dictionary, LookupAcrossTheIndexThreshold) {
  ns::Dictionary d;
  for (int i = 0; i < 40; ++i) {
    d.set("k" + std::to_string(i), i);
    for (int j = 0; j <= i; ++j) ASSERT_EQ(d.get("k" + std::to_string(j)).intValue(), j) << i << " " << j;
    ASSERT_FALSE(d.contains("k" + std::to_string(i + 1)));
  }
  d.set("k5", 500);  // replacing keeps the position
  EXPECT_EQ(d.keys()[5], "k5");
  for (int i = 39; i >= 1; i -= 2) ASSERT_TRUE(d.remove("k" + std::to_string(i)));
  EXPECT_EQ(d.size(), 20u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(d.contains("k" + std::to_string(i)), i % 2 == 0) << i;
  EXPECT_EQ(d.get("k4").intValue(), 4);
  while (d.size() > 3) d.remove(d.keys().back());
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"k0", "k2", "k4"}));
  d["k99"] = 99;
  EXPECT_EQ(d.get("k99").intValue(), 99);
  ns::Dictionary copy = d;
  EXPECT_EQ(copy, d);
  EXPECT_EQ(copy.get("k2").intValue(), 2);
}

// A dictionary made of its entries at once is the one set() builds entry by entry: the same
// keys in the same order, a key given again in its first place with its last value, on both
// sides of the index threshold; it then grows, shrinks and copies as any other, and it keeps
// the entries' own texts rather than copies.
TEST(Dictionary, MadeOfItsEntriesAsSetOneByOne) {
  std::vector<std::string> twelve, thirteen, thirty, thirtyRepeated;
  for (int i = 0; i < 30; ++i) {
    const std::string k = "k" + std::to_string(i);
    if (i < 12) twelve.push_back(k);
    if (i < 13) thirteen.push_back(k);
    thirty.push_back(k);
  }
  thirtyRepeated = thirty;
  thirtyRepeated.insert(thirtyRepeated.begin() + 5, "k0");
  thirtyRepeated.push_back("k29");
  thirtyRepeated.push_back("k3");
  std::vector<std::string> twelveRepeated = twelve;
  twelveRepeated.push_back("k11");  // thirteen given, twelve kept: under the threshold again
  const std::vector<std::vector<std::string>> cases = {
      {}, {"a"}, {"a", "b", "c"}, {"a", "b", "a"}, {"x", "x", "x"}, {"", "a", ""},
      twelve, thirteen, twelveRepeated, thirty, thirtyRepeated};
  for (const auto& keys : cases) {
    const std::string what = std::to_string(keys.size()) + " keys from " + (keys.empty() ? "" : keys[0]);
    std::vector<ns::Dictionary::Entry> entries;
    ns::Dictionary bySet;
    for (size_t i = 0; i < keys.size(); ++i) {
      entries.emplace_back(keys[i], ns::Value(static_cast<int>(i)));
      bySet.set(keys[i], static_cast<int>(i));
    }
    ns::Dictionary whole(std::move(entries));
    ASSERT_EQ(whole.keys(), bySet.keys()) << what;
    for (const auto& k : keys) EXPECT_EQ(whole.get(k).intValue(), bySet.get(k).intValue()) << what << " " << k;
    EXPECT_FALSE(whole.contains("absent")) << what;
    const ns::Dictionary copy = whole;
    for (int i = 0; i < 20; ++i) {
      whole.set("n" + std::to_string(i), i);
      bySet.set("n" + std::to_string(i), i);
    }
    for (const auto& k : keys) {
      whole.remove(k);
      bySet.remove(k);
    }
    ASSERT_EQ(whole.keys(), bySet.keys()) << what;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(whole.get("n" + std::to_string(i)).intValue(), i) << what;
    // The copy made before is untouched by all of it.
    for (const auto& k : keys) EXPECT_TRUE(copy.contains(k)) << what << " " << k;
    EXPECT_FALSE(copy.contains("n0")) << what;
  }
  std::vector<ns::Dictionary::Entry> texts;
  texts.emplace_back("t", ns::Value(std::string(100, 'x')));
  const void* held = texts[0].second.text().data();
  const ns::Dictionary taken(std::move(texts));
  EXPECT_EQ(static_cast<const void*>(taken.get("t").text().data()), held);
}

}  // namespace

namespace {

std::vector<std::pair<size_t, size_t>> gValueGuardHeard;
void valueTestGuard(size_t index, size_t count) {
  gValueGuardHeard.emplace_back(index, count);
  // A read inside the guard is not reported again.
  (void)ns::Value(ns::Array{}).at(0);
}

// Only reads of an array at or past its end reach the guard; other values and reads in
// range do not, and the read still gives a null.
TEST(ArrayReadGuard, HearsOutOfRangeReadsOfArraysOnly) {
  gValueGuardHeard.clear();
  ns::setArrayReadGuard(&valueTestGuard);
  ns::Value three(ns::Array{1, 2, 3});
  EXPECT_EQ(three.at(2).intValue(), 3);
  EXPECT_TRUE(three.at(3).isNull());
  EXPECT_TRUE(ns::Value(ns::Array{}).at(0).isNull());
  EXPECT_TRUE(ns::Value("text").at(5).isNull());
  EXPECT_TRUE(ns::Value().at(0).isNull());
  ns::setArrayReadGuard(nullptr);
  EXPECT_TRUE(three.at(9).isNull());
  EXPECT_EQ(gValueGuardHeard, (std::vector<std::pair<size_t, size_t>>{{3, 3}, {0, 0}}));
}

}  // namespace
