#pragma once
// Regular expressions in ICU syntax over UTF-8 texts; positions count UTF-16 units.
// Nothing throws; a pattern that does not compile is reported as such.
// Any thread: the compiled patterns are cached under a lock.
// Example:
//   auto codes = JQRegex::findAll("600000,000001", "\\d{6}", false);  // two matches
//   auto text = JQRegex::replaceAll("a-b-c", "-", "+", false);        // "a+b+c"
//   std::string why = JQRegex::compileError("(", false);
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace JQRegex {

struct Match {
  size_t start = 0;  // UTF-16 units
  size_t end = 0;
  std::string text;
};

// nullopt when the pattern does not compile.
std::optional<std::vector<Match>> findAll(std::string_view text, std::string_view pattern, bool caseInsensitive);
// Every match replaced by the template ("$n" a group, "\" escapes); nullopt when the
// pattern or the template is invalid.
std::optional<std::string> replaceAll(std::string_view text, std::string_view pattern, std::string_view replacement,
                                      bool caseInsensitive);
bool compiles(std::string_view pattern, bool caseInsensitive);
// Why the pattern does not compile ("U_REGEX_RULE_SYNTAX at offset 3"); empty when it does.
std::string compileError(std::string_view pattern, bool caseInsensitive);

}  // namespace JQRegex
