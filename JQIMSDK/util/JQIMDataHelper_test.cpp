/*
 * Checks the conversions of JQIMDataHelper between JSON text, value trees, raw bytes and
 * hexadecimal text, mostly by literal input and expected output, and then the fetch of
 * photo-library bytes, which answers later through a callback. The conversions are compared in
 * place, while the photo test has to run the main loop until its callback has counted a call.
 * Refused input shows as an absent optional, which several cases tell apart from an empty result.
 */
#include "JQIMDataHelper.h"

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "kits/Photos.h"

#include <gtest/gtest.h>

namespace {

// Runs every queue dry: the test clock's advance returns once no block of any queue is
// pending or running and the main queue is empty, so a callback that has not come by then
// was never queued.
void drainQueues() {
  gcd::TestClockScope clock;
  clock.advance(std::chrono::seconds(0));
}

TEST(JQIMDataHelper, StringToJson) {
  auto v = JQIMDataHelper::stringToJson(ns::Value("{\r\n\"a\":\n1}"));
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, ns::Value(ns::Dictionary{{"a", 1}}));
  // A raw line feed inside a JSON string does not make the parse fail here; the break is gone from
  // the result, so x and y join up.
  EXPECT_EQ(JQIMDataHelper::stringToJson(ns::Value("{\"s\":\"x\ny\"}"))->dictionary().get("s"), ns::Value("xy"));
  EXPECT_EQ(JQIMDataHelper::stringToJson(ns::Value("[1,2]"))->count(), 2u);
  // The top level has to be an object or an array: a lone number or string is refused.
  EXPECT_FALSE(JQIMDataHelper::stringToJson(ns::Value("5")));
  EXPECT_FALSE(JQIMDataHelper::stringToJson(ns::Value("\"x\"")));
  EXPECT_FALSE(JQIMDataHelper::stringToJson(ns::Value("")));
  EXPECT_FALSE(JQIMDataHelper::stringToJson(ns::Value("{broken")));
  EXPECT_FALSE(JQIMDataHelper::stringToJson(nullptr));
  ns::Value dict(ns::Dictionary{{"k", "v"}});
  EXPECT_EQ(JQIMDataHelper::stringToJson(dict), dict);
}

TEST(JQIMDataHelper, JsonToString) {
  EXPECT_EQ(JQIMDataHelper::jsonToString(ns::Value(ns::Dictionary{{"a", 1}})), "{\"a\":1}");
  EXPECT_EQ(JQIMDataHelper::jsonToString(nullptr), "");
  // A top level that is plain text, or a container holding raw bytes, has no JSON form and is
  // absent, whereas null above gives the empty text.
  EXPECT_EQ(JQIMDataHelper::jsonToString(ns::Value("text")), std::nullopt);
  EXPECT_EQ(JQIMDataHelper::jsonToString(ns::Value(ns::Array{ns::Value(ns::Data{1})})), std::nullopt);
}

TEST(JQIMDataHelper, ObjectsAndBytes) {
  EXPECT_EQ(JQIMDataHelper::objectToData(ns::Value("hi")), (ns::Data{'h', 'i'}));
  ns::Value d(ns::Dictionary{{"a", ns::Array{1, "x"}}});
  auto bytes = JQIMDataHelper::objectToData(d);
  ASSERT_TRUE(bytes);
  // The line feed tells that containers are written in a multi-line form here, unlike the compact
  // text of jsonToString.
  EXPECT_NE(std::find(bytes->begin(), bytes->end(), '\n'), bytes->end());
  EXPECT_EQ(JQIMDataHelper::dataToObject(*bytes), d);
  // Bytes that are not JSON fall back to plain text, while a lone 5 is read as a number; ff fe is
  // neither JSON nor UTF-8.
  EXPECT_EQ(JQIMDataHelper::dataToObject(ns::Data{'h', 'e', 'l', 'l', 'o'}), ns::Value("hello"));
  EXPECT_EQ(JQIMDataHelper::dataToObject(ns::Data{'5'}), ns::Value(5));
  EXPECT_EQ(JQIMDataHelper::dataToObject(ns::Data{0xff, 0xfe}), std::nullopt);
  EXPECT_EQ(JQIMDataHelper::objectToData(nullptr), std::nullopt);
}

TEST(JQIMDataHelper, HexBuffers) {
  // Two digits make one byte and a zero byte closes the buffer, so the odd last digit of "0a1" is
  // dropped. The pair "zz" becomes 00 but keeps its place.
  EXPECT_EQ(JQIMDataHelper::charFromHexString("0a1"), (std::vector<uint8_t>{0x0a, 0x00}));
  EXPECT_EQ(JQIMDataHelper::charFromHexString("zz41"), (std::vector<uint8_t>{0x00, 0x41, 0x00}));
  EXPECT_EQ(JQIMDataHelper::stringFromHexString("e4b8ad"), "中");
  // The bytes are 41 00 42 42; the text ends at the zero byte.
  EXPECT_EQ(JQIMDataHelper::stringFromHexString("41004242"), "A");
  EXPECT_EQ(JQIMDataHelper::stringFromHexString("ff"), std::nullopt);
  EXPECT_EQ(JQIMDataHelper::stringToChars("abc"), "abc");
  EXPECT_EQ(JQIMDataHelper::stringToChars("中"), std::nullopt);
  EXPECT_EQ(JQIMDataHelper::charsToString(nullptr), std::nullopt);
  EXPECT_EQ(JQIMDataHelper::charsToString("x"), "x");
}

}  // namespace

TEST(JQIMDataHelper, PhotoLibraryBytesComeOnTheMainQueue) {
  kits::PhotoLibrary::addAssetForTesting("assets-library://x", {9, 8});
  int calls = 0;
  std::optional<ns::Data> bytes;
  std::optional<std::string> error;
  // The results are captured by reference, so no callback may still be pending when the test
  // returns.
  auto done = [&](std::optional<ns::Data> b, std::optional<std::string> e) {
    EXPECT_TRUE(gcd::isMainThread());
    ++calls;
    bytes = b;
    error = e;
  };
  JQIMDataHelper::assetUrlToData("assets-library://x", done);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return calls == 1; }, std::chrono::seconds(5)));
  EXPECT_EQ(bytes, (ns::Data{9, 8}));
  EXPECT_FALSE(error);
  JQIMDataHelper::assetUrlToData("assets-library://y", done);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return calls == 2; }, std::chrono::seconds(5)));
  EXPECT_FALSE(bytes);
  EXPECT_TRUE(error);
  // Without a URL no callback comes at all: the count stays at 2 once the queues are dry.
  JQIMDataHelper::assetUrlToData(std::nullopt, done);
  drainQueues();
  EXPECT_EQ(calls, 2);
}
