#pragma once
// Text utilities of the base library. Patterns are ICU regular expressions compiled
// case-insensitively ("\|" for a literal bar); positions count UTF-16 units. Absent
// arguments are nullptr / std::nullopt; nothing throws.
// Keeps no state: any thread.
// Example:
//   auto parts = JQStringHelper::string_splitWith("600000|000001", "\\|");
//   bool blank = JQStringHelper::isEmpty(ns::Value(" \n"));       // true
//   ns::Dictionary q = JQStringHelper::getUrlParam("kvx://open?code=600000");
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

using OptText = std::optional<std::string_view>;

class JQStringHelper {
 public:
  // The text form, trimmed of white space and line breaks at both ends, with every NUL
  // removed; "" for absent and null.
  static std::string stringWithTrim(const ns::Value* v);
  static std::string stringWithTrim(const ns::Value& v) { return stringWithTrim(&v); }
  static bool isEmpty(const ns::Value* v) { return stringWithTrim(v).empty(); }
  static bool isEmpty(const ns::Value& v) { return isEmpty(&v); }
  static bool isNotEmpty(const ns::Value* v) { return !isEmpty(v); }
  static bool isNotEmpty(const ns::Value& v) { return !isEmpty(&v); }

  // n decimal digits from the secure random source.
  static std::string stringWithRandom(int64_t n);

  static std::string stringWithReplace(OptText text, OptText pattern, OptText replacement);
  using MatchFunction = std::function<std::string(const std::string& match, size_t index)>;
  static std::string stringWithReplace(OptText text, OptText pattern, const MatchFunction& fn);

  static bool string_beginWith(OptText text, OptText prefix);
  static bool string_endWith(OptText text, OptText suffix);
  static int64_t string_indexOf(OptText text, OptText search);
  static int64_t string_lastIndexOf(OptText text, OptText pattern);
  static std::string subStringWith_toIndex(OptText text, int64_t from, int64_t to);
  static std::string subStringWith_count(OptText text, int64_t from, int64_t count);
  static std::optional<std::vector<std::string>> string_splitWith(OptText text, OptText pattern);
  static std::string stringWithArray(const std::vector<std::string>* parts);
  static ns::Dictionary getUrlParam(std::string_view url);
  static std::string firstSubStringWith(OptText text, OptText pattern);
  static std::string lastSubStringWith(OptText text, OptText pattern);
  static std::optional<std::vector<std::string>> subStringsWith(OptText text, OptText pattern);

  static std::string encodeURL(OptText text);
  // "" for absent; nullopt for escapes that do not decode to UTF-8.
  static std::optional<std::string> decodeURL(OptText text);
  static std::string utfToUnicode(std::string_view text);
  static std::optional<std::string> unicodeToUTF(std::string_view text);
};
