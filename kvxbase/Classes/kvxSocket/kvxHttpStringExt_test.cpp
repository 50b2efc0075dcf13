/*
 * Pins down the edge cases of the text helpers: missing and trailing colons, empty pieces,
 * reversed markers and escapes that do not decode. The cases are plain calls with literal text,
 * apart from the file check, which writes to the documents directory.
 */
#include "kvxHttpStringExt.h"

#include <gtest/gtest.h>

#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "kvx_testing.h"

namespace {

TEST(kvxHttpStringExt, HostAndPort) {
  struct Case {
    const char* text;
    const char* host;
    int32_t port;
  } cases[] = {{"10.0.0.1:8080", "10.0.0.1", 8080}, {"host", "host", 0}, {"host:", "host", 0},
               {"a:b:99", "a:b", 99}, {"", "", 0}};
  for (const Case& c : cases) {
    // The streamed text names the failing row, since all rows share these two lines.
    EXPECT_EQ(kvxHostAdd(c.text), c.host) << c.text;
    EXPECT_EQ(kvxHostPort(c.text), c.port) << c.text;
  }
}

TEST(kvxHttpStringExt, SplittingAndSubstrings) {
  EXPECT_EQ(kvxSeparatedByString("a,,b,", ","), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(kvxSeparatedByString("", ",").empty());
  EXPECT_EQ(getSubStringFrom("x<K>val</K>y", "<K>", "</K>"), "val");
  // Adjacent markers give an empty string that is present, unlike the nullopt cases below.
  EXPECT_EQ(getSubStringFrom("<K></K>", "<K>", "</K>"), "");
  EXPECT_EQ(getSubStringFrom("</K><K>", "<K>", "</K>"), std::nullopt);
  EXPECT_EQ(getSubStringFrom("abc", "", "c"), std::nullopt);
  EXPECT_EQ(getSubStringFrom("abc", "x", "c"), std::nullopt);
}

TEST(kvxHttpStringExt, UrlEncoding) {
  EXPECT_EQ(kvxencodeURLString("a b/c?d=e"), "a%20b/c?d=e");
  EXPECT_EQ(kvxencodeURLStringEx("a b/c?d=e&!*'();:@+$,%#[]"),
            "a%20b%2Fc%3Fd%3De%26%21%2A%27%28%29%3B%3A%40%2B%24%2C%25%23%5B%5D");
  EXPECT_EQ(kvxdecodeURLString("a+b%E4%B8%AD"), "a b中");
  EXPECT_EQ(kvxdecodeURLString("%zz"), std::nullopt);
  // Splits into a=1, b=x%20y, c, an empty piece, k%2By=v=w and a=2. The second a replaces the
  // first, leaving four keys. %2B ends as a plus because blanks are made from "+" before escapes
  // are decoded, and the value v=w keeps its "=" because the cut is at the first one.
  ns::Dictionary d = kvxNSMutableDictionarySeparatedByString("a=1&&b=x%20y&&c&&&&k%2By=v=w&&a=2", "&&", true);
  EXPECT_EQ(d.get("a"), ns::Value("2"));
  EXPECT_EQ(d.get("b"), ns::Value("x y"));
  EXPECT_EQ(d.get("c"), ns::Value(""));
  EXPECT_EQ(d.get("k+y"), ns::Value("v=w"));
  EXPECT_EQ(d.size(), 4u);
  EXPECT_EQ(kvxNSMutableDictionarySeparatedByString("a%20b=1", "&", false).get("a%20b"), ns::Value("1"));
}

TEST(kvxHttpStringExt, FileExists) {
  std::string p = ns::documentsDirectory() + "/f.txt";
  EXPECT_FALSE(FileExists(p));
  ns::writeFile(p, std::string_view("x"));
  EXPECT_TRUE(FileExists(p));
}

}  // namespace
