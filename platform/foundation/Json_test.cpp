/*
 * Checks parsing, refusal and writing of JSON through parseJson and toJson alone. Refusals are
 * expected as empty results, and the write tests compare exact output, so a change of spacing, key
 * order or number format shows up here.
 */
#include "foundation/Json.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Json, ParsesKindsAndKeepsKeyOrder) {
  auto r = ns::parseJson(R"({"z":1,"a":2.0,"m":[true,false,null,"t\u00e9\ud83d\ude00"],"big":5000000000,
                             "neg":-9223372036854775808,"huge":18446744073709551615,"o":{}})");
  ASSERT_TRUE(r) << r.error;
  const ns::Value& v = *r.value;
  EXPECT_EQ(v.dictionary().keys(), (std::vector<std::string>{"z", "a", "m", "big", "neg", "huge", "o"}));
  EXPECT_TRUE(v["z"].isInteger());
  EXPECT_TRUE(v["a"].isDouble());
  EXPECT_TRUE(v["m"].at(0).isBool());
  EXPECT_TRUE(v["m"].at(2).isNull());
  EXPECT_EQ(v["m"].at(3).text(), "té😀");
  EXPECT_EQ(v["big"].integerValue(), 5000000000);
  EXPECT_EQ(v["neg"].integerValue(), INT64_MIN);
  // This number is above INT64_MAX, so it arrives as a double, whereas neg just fits.
  EXPECT_TRUE(v["huge"].isDouble());
  EXPECT_TRUE(v["o"].isDictionary());
}

TEST(Json, MalformedInputIsAnErrorResult) {
  // Among the cases are an unpaired surrogate and a raw byte that is not UTF-8; both are refused
  // even inside quotes.
  const char* cases[] = {"", "{", "[1,]", "{\"a\":}", "{'a':1}", "[1] x", "\"\\ud800\"", "nul",
                         "{\"a\":1,}", "[\"\xff\"]"};
  for (const char* c : cases) {
    auto r = ns::parseJson(c);
    EXPECT_FALSE(r) << c;
    EXPECT_FALSE(r.error.empty()) << c;
  }
}

TEST(Json, FragmentsOnlyWhenAllowed) {
  EXPECT_FALSE(ns::parseJson("12"));
  ns::JsonReadOptions o;
  o.allowFragments = true;
  auto r = ns::parseJson("12", o);
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value->integerValue(), 12);
}

TEST(Json, DeepNestingIsRefused) {
  // Far beyond the default limit of 512; the brackets balance, so depth is the sole reason for the
  // refusal.
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  auto r = ns::parseJson(deep);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("deep"), std::string::npos);
}

TEST(Json, WritesAndRoundTrips) {
  ns::Value v = ns::Dictionary{{"b", 1}, {"a", 1.5}, {"t", "x\"y\n中"}, {"l", ns::Array{true, nullptr, 2.0}}};
  auto w = ns::toJson(v);
  ASSERT_TRUE(w) << w.error;
  // The 2.0 keeps its fraction, which is what lets it come back as a double below.
  EXPECT_EQ(*w.text, R"({"b":1,"a":1.5,"t":"x\"y\n中","l":[true,null,2.0]})");
  auto back = ns::parseJson(*w.text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back.value, v);
  EXPECT_TRUE((*back.value)["l"].at(2).isDouble());
  EXPECT_EQ(*ns::toJson(ns::Array{ns::Value::unsignedInteger(UINT64_MAX)}).text, "[18446744073709551615]");
  auto pretty = ns::toJson(ns::Dictionary{{"a", 1}}, true);
  EXPECT_EQ(*pretty.text, "{\n  \"a\": 1\n}");
}

TEST(Json, ValuesWithoutJsonFormFailTheWrite) {
  EXPECT_FALSE(ns::toJson(ns::Array{ns::Data{1, 2}}));
  EXPECT_FALSE(ns::toJson(ns::Array{ns::Date{1}}));
  // Dividing by zero gives infinity here, one of the non-finite numbers the write refuses.
  EXPECT_FALSE(ns::toJson(ns::Array{1.0 / 0.0}));
  auto r = ns::toJson(ns::Dictionary{{"o", std::make_shared<ns::Object>()}});
  EXPECT_FALSE(r);
  EXPECT_FALSE(r.error.empty());
}

}  // namespace
