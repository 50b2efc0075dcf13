#pragma once
// Text placed into a script as a string literal. Every caller that builds a script call from
// outside text (a page's answer, a user's id, a key's name, a picture's base64) goes through
// this one function, so no text can end the literal, end the line or end the script element
// around it. No state; any thread.
//
//   view->evaluateJavaScript("onKey(" + ns::scriptStringLiteral(name) + ")");
//   ns::scriptStringLiteral("a'b")        // 'a\'b'
//   ns::scriptStringLiteral("x", '"')     // "x"
#include <string>
#include <string_view>

namespace ns {

// The text between two `quote` characters (' or "). Escaped: the backslash, both quotes,
// newline, return and tab (\n \r \t), every other control character and DEL (\xhh), "<" as
// \x3c (so "</script>" cannot close the element), and U+2028 / U+2029 (\u2028, \u2029: they
// end a line in a script). Other bytes, malformed UTF-8 included, are kept as they are.
std::string scriptStringLiteral(std::string_view text, char quote = '\'');

}  // namespace ns
