#include "foundation/ScriptLiteral.h"

#include <gtest/gtest.h>

namespace {

// Each tricky text and the literal it must become: nothing in the text may end the literal,
// the line or a surrounding script element.
TEST(ScriptStringLiteral, TrickyTextsStayOneLiteral) {
  const struct {
    std::string text;
    char quote;
    std::string literal;
  } cases[] = {
      {"", '\'', "''"},
      {"", '"', "\"\""},
      {"资讯 u1", '\'', "'资讯 u1'"},
      {"a'b", '\'', "'a\\'b'"},
      {"a'b", '"', "\"a\\'b\""},
      {"say \"hi\"", '"', "\"say \\\"hi\\\"\""},
      {"say \"hi\"", '\'', "'say \\\"hi\\\"'"},
      {"a\\b", '\'', "'a\\\\b'"},
      {"\\'", '\'', "'\\\\\\''"},  // an escaped quote in the text stays escaped
      {"x');alert(1);('", '\'', "'x\\');alert(1);(\\''"},
      {"line\nnext\r\tend", '\'', "'line\\nnext\\r\\tend'"},
      {std::string("a\x01" "b\x1f\x7f", 5), '\'', "'a\\x01b\\x1f\\x7f'"},
      {std::string("nul\0end", 7), '\'', "'nul\\x00end'"},
      {"</script><script>alert(1)</script>", '\'', "'\\x3c/script>\\x3cscript>alert(1)\\x3c/script>'"},
      {"甲\u2028乙\u2029丙", '"', "\"甲\\u2028乙\\u2029丙\""},
      {"\u2027\u202a", '\'', "'\u2027\u202a'"},           // the neighbours are plain characters
      {std::string("\xe2\x80", 2), '\'', "'\xe2\x80'"},   // a cut-off sequence is kept as it is
  };
  for (const auto& c : cases) EXPECT_EQ(ns::scriptStringLiteral(c.text, c.quote), c.literal) << c.text;
}

}  // namespace
