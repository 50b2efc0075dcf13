#pragma once
// Text helpers of the platform's string class. Texts are UTF-8; lengths, indexes and ranges
// count UTF-16 code units, as the platform does ("😀" has length 2).
//
// No shared state: any thread.
//
//   size_t n = ns::utf16Length("股票😀");                 // 4
//   std::string head = ns::substringToIndex("600000.SH", 6);  // "600000"
//   auto parts = ns::componentsSeparatedByString("a|b|c", "|");
//   auto utf8 = ns::gb18030ToUtf8(serverBytes);            // nullopt for bad bytes
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

inline constexpr size_t kNotFound = static_cast<size_t>(INT64_MAX);

struct Range {
  size_t location = kNotFound;
  size_t length = 0;
  bool found() const { return location != kNotFound; }
  friend bool operator==(const Range&, const Range&) = default;
};

enum CompareOptions : unsigned {
  kCaseInsensitiveSearch = 1,
  kLiteralSearch = 2,
  kBackwardsSearch = 4,
  kAnchoredSearch = 8,
};

// Malformed UTF-8 reads as U+FFFD; lone surrogates write as U+FFFD.
std::u16string utf8ToUtf16(std::string_view s);
std::string utf16ToUtf8(std::u16string_view s);
bool isValidUtf8(std::string_view s);

size_t utf16Length(std::string_view s);
// Clamped to the text (the platform would raise for a range past the end). A cut through a
// surrogate pair yields U+FFFD for the broken half.
std::string utf16Substring(std::string_view s, size_t location, size_t length);
inline std::string utf16Substring(std::string_view s, Range r) { return utf16Substring(s, r.location, r.length); }
std::string substringFromIndex(std::string_view s, size_t from);
std::string substringToIndex(std::string_view s, size_t to);
// The first (or with kBackwardsSearch the last) occurrence, in UTF-16 units; not found for
// an empty needle.
Range rangeOfString(std::string_view s, std::string_view needle, unsigned options = 0);
bool containsString(std::string_view s, std::string_view needle);

// Unicode case mapping (locale-independent, "ß" upper-cases to "SS").
std::string uppercaseString(std::string_view s);
std::string lowercaseString(std::string_view s);
// -1, 0, 1 by UTF-16 unit order, after full case folding.
int caseInsensitiveCompare(std::string_view a, std::string_view b);
inline bool equalsIgnoreCase(std::string_view a, std::string_view b) { return caseInsensitiveCompare(a, b) == 0; }
// -1, 0, 1 by UTF-16 unit order (the platform's compare:).
int compareText(std::string_view a, std::string_view b);

// Blanks: tabs and the space separators (Zs). Newlines: U+000A..U+000D, U+0085, U+2028/9.
std::string trimWhitespace(std::string_view s);
std::string trimWhitespaceAndNewlines(std::string_view s);
// componentsSeparatedByString: every piece, empty ones included; [s] for an empty separator.
std::vector<std::string> componentsSeparatedByString(std::string_view s, std::string_view separator);
std::string replaceOccurrences(std::string_view s, std::string_view target, std::string_view replacement);

// GB18030 bytes to UTF-8 and back; nullopt when the input does not convert cleanly.
std::optional<std::string> gb18030ToUtf8(std::string_view bytes);
std::optional<std::string> utf8ToGb18030(std::string_view text);

// Percent-encoding of UTF-8 bytes. percentEncodeQuery keeps the URL-query allowed set
// (letters, digits, "-._~!$&'()*+,;=:@/?"); percentEncodeReserved keeps only letters, digits
// and "-._~", so reserved characters ("&", "=", "+", "/", ...) are escaped too.
std::string percentEncodeQuery(std::string_view s);
std::string percentEncodeReserved(std::string_view s);
// Keeps letters, digits and the given ASCII characters.
std::string percentEncode(std::string_view s, std::string_view allowedPunctuation);
// nullopt for a broken escape or a result that is no UTF-8 text. With plusAsSpace, "+" reads
// as a blank (form encoding).
std::optional<std::string> percentDecode(std::string_view s, bool plusAsSpace = false);

}  // namespace ns
