/*
 * Implements the UTF-8 text helpers on top of ICU. Work that counts or orders UTF-16 units goes
 * through icu::UnicodeString and back, while splitting, replacing and percent-coding stay on the
 * bytes. Byte search suits valid UTF-8 because the encoding of one character never starts inside
 * that of another. Nothing is kept between calls; each GB18030 conversion opens its own converter.
 */
#include "foundation/Text.h"

#include <cstring>

#include <unicode/ucnv.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace ns {
namespace {

icu::UnicodeString toUnicode(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string toUtf8(const icu::UnicodeString& u) {
  std::string out;
  u.toUTF8String(out);
  return out;
}

// ICU promises only the sign of a comparison result, while callers are promised exactly -1, 0 or
// 1.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Unicode classes the tab as a control character, not as a space separator, so it needs its own
// test.
bool isBlank(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }
bool isNewline(UChar32 c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// Moves inward from both ends by whole characters, so that a multi-byte blank such as U+3000 goes
// completely. Malformed bytes give a negative c, which stops the trimming and keeps them. The
// second loop stops at begin, so an all-blank text ends up empty.
template <class Pred>
std::string trimIf(std::string_view s, Pred pred) {
  size_t begin = 0, end = s.size();
  while (begin < end) {
    int32_t i = static_cast<int32_t>(begin);
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, static_cast<int32_t>(end), c);
    if (c < 0 || !pred(c)) break;
    begin = static_cast<size_t>(i);
  }
  while (end > begin) {
    int32_t i = static_cast<int32_t>(end);
    UChar32 c;
    U8_PREV(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(begin), i, c);
    if (c < 0 || !pred(c)) break;
    end = static_cast<size_t>(i);
  }
  return std::string(s.substr(begin, end - begin));
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter gbConverter() {
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open("GB18030", &status));
  if (U_FAILURE(status)) return nullptr;
  // Stop at the first byte sequence that does not convert, rather than substituting.
  ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  // ICU calls return at once when status already holds a failure, so the single check below covers
  // both callbacks.
  ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  return U_SUCCESS(status) ? std::move(c) : nullptr;
}

bool isUnreservedAlnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view s) {
  icu::UnicodeString u = toUnicode(s);
  // The length is passed along because getBuffer does not promise a terminating zero.
  return std::u16string(u.getBuffer(), static_cast<size_t>(u.length()));
}

std::string utf16ToUtf8(std::u16string_view s) {
  icu::UnicodeString u(s.data(), static_cast<int32_t>(s.size()));
  return toUtf8(u);
}

bool isValidUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const int32_t n = static_cast<int32_t>(s.size());
  int32_t i = 0;
  while (i < n) {
    // Runs of ASCII (most of what servers send) eight bytes at a time; the decoder checks
    // only the other sequences.
    while (n - i >= 8) {
      // memcpy permits the read at any alignment. The mask keeps the top bit of each byte, so a
      // single byte of 0x80 or more ends the fast run, and the byte loop below finds its exact
      // place.
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    while (i < n && p[i] < 0x80) ++i;
    if (i >= n) break;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0) return false;
  }
  return true;
}

size_t utf16Length(std::string_view s) { return static_cast<size_t>(toUnicode(s).length()); }

std::string utf16Substring(std::string_view s, size_t location, size_t length) {
  icu::UnicodeString u = toUnicode(s);
  const size_t n = static_cast<size_t>(u.length());
  if (location >= n) return {};
  // Subtracting cannot wrap, since location < n here, whereas location + length might for a huge
  // length such as the kNotFound that substringFromIndex passes for "the rest". With n = 5,
  // location = 3 and length = 10, length becomes 2.
  if (length > n - location) length = n - location;
  return toUtf8(icu::UnicodeString(u, static_cast<int32_t>(location), static_cast<int32_t>(length)));
}

std::string substringFromIndex(std::string_view s, size_t from) { return utf16Substring(s, from, kNotFound); }
std::string substringToIndex(std::string_view s, size_t to) { return utf16Substring(s, 0, to); }

Range rangeOfString(std::string_view s, std::string_view needle, unsigned options) {
  if (needle.empty() || s.empty()) return {};
  icu::UnicodeString hay = toUnicode(s), pin = toUnicode(needle);
  if (options & kCaseInsensitiveSearch) {
    // Simple (one-to-one) folding of each unit keeps lengths, so indexes stay those of the text.
    for (auto* u : {&hay, &pin})
      for (int32_t i = 0; i < u->length(); ++i)
        u->setCharAt(i, static_cast<UChar>(u_foldCase(u->charAt(i), U_FOLD_CASE_DEFAULT)));
  }
  const int32_t n = pin.length();
  int32_t at;
  // An anchored search tests one end only: the start, or the end with kBackwardsSearch, where "lo"
  // in "Hello" gives 5 - 2 = 3. Units are compared without normalisation, so kLiteralSearch
  // changes nothing.
  if (options & kAnchoredSearch) {
    if (options & kBackwardsSearch)
      at = hay.endsWith(pin) ? hay.length() - n : -1;
    else
      at = hay.startsWith(pin) ? 0 : -1;
  } else {
    at = (options & kBackwardsSearch) ? hay.lastIndexOf(pin) : hay.indexOf(pin);
  }
  if (at < 0) return {};
  return Range{static_cast<size_t>(at), static_cast<size_t>(n)};
}

bool containsString(std::string_view s, std::string_view needle) {
  return !needle.empty() && s.find(needle) != std::string_view::npos;
}

std::string uppercaseString(std::string_view s) {
  // ASCII has no special casing in the root locale: only a-z change (lists upper-case
  // thousands of spelled names).
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
  }
  icu::UnicodeString u = toUnicode(s);
  // The root locale keeps the result independent of the user's language; Turkish rules, for
  // instance, would turn i into İ.
  u.toUpper(icu::Locale::getRoot());
  return toUtf8(u);
}

std::string lowercaseString(std::string_view s) {
  icu::UnicodeString u = toUnicode(s);
  u.toLower(icu::Locale::getRoot());
  return toUtf8(u);
}

int caseInsensitiveCompare(std::string_view a, std::string_view b) {
  // Full folding may change lengths, so "straße" equals "STRASSE" here, though the one-to-one
  // folding in rangeOfString does not match them.
  return sign(toUnicode(a).caseCompare(toUnicode(b), U_FOLD_CASE_DEFAULT));
}

// Unit order is not code point order: U+1F600 starts with the unit D83D and so sorts before
// U+FF01.
int compareText(std::string_view a, std::string_view b) { return sign(toUnicode(a).compare(toUnicode(b))); }

std::string trimWhitespace(std::string_view s) { return trimIf(s, isBlank); }
std::string trimWhitespaceAndNewlines(std::string_view s) {
  return trimIf(s, [](UChar32 c) { return isBlank(c) || isNewline(c); });
}

std::vector<std::string> componentsSeparatedByString(std::string_view s, std::string_view separator) {
  std::vector<std::string> out;
  // An empty separator would match at start again and again without moving on, and the loop would
  // never end.
  if (separator.empty()) {
    out.emplace_back(s);
    return out;
  }
  size_t start = 0;
  for (;;) {
    size_t at = s.find(separator, start);
    if (at == std::string_view::npos) {
      // The rest is added even when empty, so "a||b|" gives "a", "", "b", "".
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, at - start));
    start = at + separator.size();
  }
}

std::string replaceOccurrences(std::string_view s, std::string_view target, std::string_view replacement) {
  if (target.empty()) return std::string(s);
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(target, start);
    if (at == std::string_view::npos) break;
    out.append(s.substr(start, at - start));
    out.append(replacement);
    // Goes on behind the match in the source, so inserted text is not searched again: replacing
    // "-" by "+-" in "a-b-c" ends with "a+-b+-c".
    start = at + target.size();
  }
  out.append(s.substr(start));
  return out;
}

std::optional<std::string> gb18030ToUtf8(std::string_view bytes) {
  Converter c = gbConverter();
  if (!c) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // A GB18030 character takes one, two or four bytes and at most two units, so this has room to
  // spare; the extra units leave space for the terminating zero, which n does not count.
  std::u16string buf(bytes.size() * 2 + 2, u'\0');
  int32_t n = ucnv_toUChars(c.get(), buf.data(), static_cast<int32_t>(buf.size()), bytes.data(),
                            static_cast<int32_t>(bytes.size()), &status);
  // The whole input is converted in one call, so a character cut off at the end is a failure too.
  if (U_FAILURE(status)) return std::nullopt;
  buf.resize(static_cast<size_t>(n));
  return utf16ToUtf8(buf);
}

std::optional<std::string> utf8ToGb18030(std::string_view text) {
  // Must come first: utf8ToUtf16 would replace malformed bytes by U+FFFD, and the conversion would
  // then succeed with a changed text.
  if (!isValidUtf8(text)) return std::nullopt;
  Converter c = gbConverter();
  if (!c) return std::nullopt;
  std::u16string u = utf8ToUtf16(text);
  UErrorCode status = U_ZERO_ERROR;
  // One unit needs at most four GB18030 bytes.
  std::string out(u.size() * 4 + 4, '\0');
  int32_t n = ucnv_fromUChars(c.get(), out.data(), static_cast<int32_t>(out.size()), u.data(),
                              static_cast<int32_t>(u.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string percentEncode(std::string_view s, std::string_view allowedPunctuation) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    // The zero byte and bytes from 0x80 up are escaped whatever allowedPunctuation contains.
    if (isUnreservedAlnum(c) || (c < 0x80 && c != 0 && allowedPunctuation.find(ch) != std::string_view::npos)) {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The percent sign is in neither set, so text that is already encoded is encoded again: "%20"
// becomes "%2520".
std::string percentEncodeQuery(std::string_view s) { return percentEncode(s, "-._~!$&'()*+,;=:@/?"); }
std::string percentEncodeReserved(std::string_view s) { return percentEncode(s, "-._~"); }

std::optional<std::string> percentDecode(std::string_view s, bool plusAsSpace) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%4" has i + 2 = 2 = size and fails, while "%41"
      // passes.
      if (i + 2 >= s.size()) return std::nullopt;
      int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '+' && plusAsSpace) {
      // Only a literal plus gets here; "%2B" was decoded above and stays a plus.
      out += ' ';
    } else {
      out += c;
    }
  }
  // Checked on the whole result, since one character may be spread over several escapes: %E4 alone
  // is incomplete, %E4%B8%AD is 中.
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

}  // namespace ns
