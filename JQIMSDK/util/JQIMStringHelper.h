#pragma once
// Text helpers of the messaging library: its one emptiness test, identifiers, pinyin of
// Chinese names and a regular-expression split. Stateless; safe on any thread.
// Example:
//   std::string id = JQIMStringHelper::generateMsgId();          // "A1B2C-07-x9y8z"
//   std::string initials = JQIMStringHelper::pinyinInitials("张三");  // "ZS"
//   bool empty = JQIMStringHelper::isEmpty(ns::Value("null"));   // true
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "foundation/Value.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"
#include "graphics/Text.h"

class JQIMStringHelper {
 public:
  // Absent, null, "" or "null"; a text of blanks is not empty, nor is any non-text value.
  static bool isEmpty(const ns::Value* v);
  static bool isEmpty(const ns::Value& v) { return isEmpty(&v); }

  // A random UUID, lower case with hyphens; absent when no random source is available.
  static std::optional<std::string> generateUUID();
  // n characters drawn uniformly (and independently) from the alphabet's UTF-16 units.
  static std::string generateRandomStr(int64_t n, std::string_view alphabet);
  // XXXXX-DD-xxxxx: A-Z0-9, digits, a-z0-9.
  static std::string generateMsgId();
  // Lower-case hexadecimal without padding; "" for 0 and negative numbers.
  static std::string toHex(int64_t n);
  static std::string hexStringFromString(std::string_view text);
  // {"matchResults": [matched texts], "replaceString": text with every match replaced}.
  // A pattern that does not compile matches nothing.
  static ns::Dictionary replaceString(std::string_view text, std::string_view pattern, std::string_view replacement);
  // Latin letters without tone marks and apostrophes; syllables of Chinese separated by
  // blanks. Empty input gives three blanks.
  static std::string parseCnToEn(const ns::Value& text);
  // parseCnToEn of each text, in one batch (far cheaper for a long list of names).
  static std::vector<std::string> parseCnToEn(const std::vector<std::string>& texts);
  // The first letter of each word of parseCnToEn, upper case ("张三" gives "ZS"); the
  // friend list and the group search index and match names by it.
  static std::string pinyinInitials(const ns::Value& text);
  // The size the text takes laid out within the bounding size (no rounding); the system
  // font of size 12 when no font is given; line-break mode 0 wraps at words.
  static cg::Size sizeForFont(const std::optional<cg::Font>& font, cg::Size size, int64_t mode, const std::string& text);
  static cg::Size sizeForFont(const std::optional<cg::Font>& font, cg::Size size, int64_t mode,
                              const cg::AttributedString& text);
  // The text in the colour, underlined over its whole length.
  static cg::AttributedString getAttributedString(const std::string& text, const cg::Color& color);
  static bool IsChinese(std::string_view text);
  static bool containsUpper(std::string_view text);
};
