/*
 * Checks the strings-table reader through parseStringsTable, on tables written in place, so no
 * files are needed. The cases cover the syntax, the encodings, the line given in errors and the
 * property-list form.
 */
#include "foundation/StringsTable.h"

#include <gtest/gtest.h>

namespace {

// Right for ASCII only, as each char becomes one unit with a zero high byte: 'k' is 00 6B in
// big-endian and 6B 00 in little-endian order.
std::string utf16(std::string_view ascii, bool bigEndian, bool bom) {
  std::string out;
  if (bom) out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    if (bigEndian) {
      out += '\0';
      out += c;
    } else {
      out += c;
      out += '\0';
    }
  }
  return out;
}

TEST(StringsTable, EscapesCommentsAndPlainWords) {
  auto t = ns::parseStringsTable(R"(/* head
  comment */ "a" = "line\nnext";   // trailing
"q" = "\"quoted\" \\ back\tslash";
"u" = "\U4E2D\u6587 \UD83D\UDE00";
"oct" = "\101\102";
plain.key-1 = value_2;
"solo";
"empty" = "";
"dup" = "first"; "dup" = "second";
)");
  // An ASSERT, because the next line dereferences entries, which is undefined when it is unset.
  ASSERT_TRUE(t) << t.error;
  const ns::Dictionary& d = *t.entries;
  EXPECT_EQ(d.get("a").text(), "line\nnext");
  EXPECT_EQ(d.get("q").text(), "\"quoted\" \\ back\tslash");
  EXPECT_EQ(d.get("u").text(), "中文 😀");
  EXPECT_EQ(d.get("oct").text(), "AB");
  EXPECT_EQ(d.get("plain.key-1").text(), "value_2");
  EXPECT_EQ(d.get("solo").text(), "solo");
  EXPECT_TRUE(d.contains("empty"));
  EXPECT_EQ(d.get("empty").text(), "");
  EXPECT_EQ(d.get("dup").text(), "second");
  EXPECT_EQ(d.keys().front(), "a");
}

TEST(StringsTable, Utf16BothByteOrdersWithAndWithoutMark) {
  // The é is written as an escape to keep the source ASCII, as utf16 needs.
  const std::string src = "\"k\" = \"v\\U00e9\";\n";
  for (bool be : {false, true})
    for (bool bom : {true, false}) {
      auto t = ns::parseStringsTable(utf16(src, be, bom));
      ASSERT_TRUE(t) << be << bom << t.error;
      EXPECT_EQ(t.entries->get("k").text(), "vé") << be << bom;
    }
  // UTF-8 with a mark.
  auto t = ns::parseStringsTable("\xEF\xBB\xBF\"k\"=\"中\";");
  ASSERT_TRUE(t);
  EXPECT_EQ(t.entries->get("k").text(), "中");
}

TEST(StringsTable, MalformedTablesReportTheLine) {
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {"\"a\" = \"b\"", "line 1"},              // no semicolon
      {"\"a\" = \"b\";\n\"c\" = ;", "line 2"},  // no value
      {"\"a\" = \"unterminated;\n", "line 2"},
      {"\"a\" = \"b\"; /* open", "line 1"},
      {"\n\n= \"x\";", "line 3"},
  };
  for (const auto& c : cases) {
    auto t = ns::parseStringsTable(c.text);
    EXPECT_FALSE(t) << c.text;
    EXPECT_NE(t.error.find(c.line), std::string::npos) << c.text << " -> " << t.error;
  }
  // The explicit length keeps the zero byte: after the mark FF FE, the bytes 00 D8 are the unit
  // D800.
  EXPECT_FALSE(ns::parseStringsTable(std::string("\xFF\xFE\x00\xD8", 4)));  // lone surrogate
}

TEST(StringsTable, EmptyFileAndPlistForm) {
  // A table without entries is a success: entries holds an empty dictionary.
  auto empty = ns::parseStringsTable("  /* nothing */ \n");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty.entries->empty());
  auto plist = ns::parseStringsTable(
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>v</string></dict></plist>");
  ASSERT_TRUE(plist) << plist.error;
  EXPECT_EQ(plist.entries->get("k").text(), "v");
}

}  // namespace
