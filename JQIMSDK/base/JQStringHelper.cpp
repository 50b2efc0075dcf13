/*
 * Implements the text helpers on top of JQRegex and the foundation text functions. Most methods
 * that take a pattern hand it to JQRegex with case folding on, then cut the text at the match
 * positions, which are UTF-16 units and so go to the utf16 substring functions rather than to byte
 * offsets. stringWithReplace with a template and string_splitWith fall back to literal text when a
 * pattern does not compile; the other pattern methods report no result. getUrlParam is built from
 * string_splitWith, and unicodeToUTF rewrites its input so that readQuotedPlistString can parse
 * it.
 */
#include "JQStringHelper.h"

#include <cctype>
#include <cstdio>

#include "JQDataRow.h"
#include "JQRegex.h"
#include "foundation/Text.h"
#include "security/SecRandom.h"

std::string JQStringHelper::stringWithTrim(const ns::Value* v) {
  if (!v || v->isNull()) return {};
  // Trimming comes before the NULs are removed, so white space behind a leading NUL stays: NUL,
  // space, "ab" gives " ab".
  std::string t = ns::trimWhitespaceAndNewlines(jqTextForm(*v));
  std::string out;
  out.reserve(t.size());
  for (char c : t)
    if (c != '\0') out += c;
  return out;
}

// Digits come from random bytes fetched 64 at a time. Zero or a negative n gives "", and if the
// random source fails the result holds just the digits made so far, so a caller that needs exactly
// n must check the length.
std::string JQStringHelper::stringWithRandom(int64_t n) {
  std::string out;
  if (n <= 0) return out;
  out.reserve(static_cast<size_t>(n));
  uint8_t buf[64];
  size_t have = 0, pos = 0;
  while (static_cast<int64_t>(out.size()) < n) {
    // Both counters start at 0, so the first pass fills the buffer.
    if (pos == have) {
      if (!sec::randomBytes(buf, sizeof buf)) return out;
      have = sizeof buf;
      pos = 0;
    }
    uint8_t b = buf[pos++];
    // 250 is 25 times 10, so bytes 0 to 249 hit each digit 25 times; 137 gives '7', while 250 to
    // 255 are skipped and another byte is drawn.
    if (b >= 250) continue;  // rejection keeps the ten digits equally likely
    out += static_cast<char>('0' + b % 10);
  }
  return out;
}

// A pattern that compiles is applied as a regular expression with $n groups in the replacement;
// one that does not is replaced as plain text, so "A(b" with "(" and "[" gives "A[b". An absent
// replacement deletes the matches.
std::string JQStringHelper::stringWithReplace(OptText text, OptText pattern, OptText replacement) {
  if (!text) return {};
  if (!pattern) return std::string(*text);
  std::string_view rep = replacement.value_or("");
  if (JQRegex::compiles(*pattern, true)) {
    // A template that cannot be applied (a group the pattern lacks) leaves the text as it is.
    return JQRegex::replaceAll(*text, *pattern, rep, true).value_or(std::string(*text));
  }
  if (pattern->empty()) return std::string(*text);
  return ns::replaceOccurrences(*text, *pattern, rep);
}

// Builds the result from the gaps between matches and what fn returns for each, with the match
// index counted from 0: "xaxa" with "A" and an fn that appends the index gives "xa0xa1". Unlike
// the template overload, a pattern that does not compile gives "".
std::string JQStringHelper::stringWithReplace(OptText text, OptText pattern, const MatchFunction& fn) {
  if (!text) return {};
  if (text->empty() || !pattern || pattern->empty() || !fn) return std::string(*text);
  auto matches = JQRegex::findAll(*text, *pattern, true);
  if (!matches) return {};
  if (matches->empty()) return std::string(*text);
  std::string out;
  size_t prev = 0;
  for (size_t i = 0; i < matches->size(); ++i) {
    const auto& m = (*matches)[i];
    out += ns::utf16Substring(*text, prev, m.start - prev);
    out += fn(m.text, i);
    prev = m.end;
  }
  out += ns::substringFromIndex(*text, prev);
  return out;
}

bool JQStringHelper::string_beginWith(OptText text, OptText prefix) {
  return text && prefix && !prefix->empty() && text->starts_with(*prefix);
}

bool JQStringHelper::string_endWith(OptText text, OptText suffix) {
  return text && suffix && !suffix->empty() && text->ends_with(*suffix);
}

// A literal search, where string_lastIndexOf uses a regular expression: for "a.b" and "." this
// returns 1 and the other returns 2, since "." matches every character there.
int64_t JQStringHelper::string_indexOf(OptText text, OptText search) {
  if (!text || !search || search->empty()) return -1;
  ns::Range r = ns::rangeOfString(*text, *search, ns::kLiteralSearch);
  return r.found() ? static_cast<int64_t>(r.location) : -1;
}

int64_t JQStringHelper::string_lastIndexOf(OptText text, OptText pattern) {
  if (!text || !pattern) return -1;
  auto matches = JQRegex::findAll(*text, *pattern, true);
  if (!matches || matches->empty()) return -1;
  return static_cast<int64_t>(matches->back().start);
}

// Takes the half-open range [from, to). A range that is empty or reaches past the end gives "" and
// is not clamped.
std::string JQStringHelper::subStringWith_toIndex(OptText text, int64_t from, int64_t to) {
  if (!text || text->empty()) return {};
  int64_t len = static_cast<int64_t>(ns::utf16Length(*text));
  if (from < 0 || from >= to || to > len) return {};
  return ns::utf16Substring(*text, static_cast<size_t>(from), static_cast<size_t>(to - from));
}

std::string JQStringHelper::subStringWith_count(OptText text, int64_t from, int64_t count) {
  if (!text || text->empty() || from < 0 || count < 0) return {};
  int64_t len = static_cast<int64_t>(ns::utf16Length(*text));
  // Written as a subtraction because from + count could overflow for huge arguments, while len -
  // count cannot, both being non-negative. For "hello", 4 and 2 it compares 4 with 3 and returns
  // "".
  if (from > len - count) return {};
  return ns::utf16Substring(*text, static_cast<size_t>(from), static_cast<size_t>(count));
}

// Separators at either end leave empty pieces, so "a|b|" split at \| gives "a", "b" and "". For
// present text the result has at least one piece when matches are found, and empty text gives a
// single empty piece.
std::optional<std::vector<std::string>> JQStringHelper::string_splitWith(OptText text, OptText pattern) {
  if (!text) return std::nullopt;
  if (text->empty() || !pattern || pattern->empty()) return std::vector<std::string>{std::string(*text)};
  auto matches = JQRegex::findAll(*text, *pattern, true);
  if (matches && !matches->empty()) {
    std::vector<std::string> out;
    size_t prev = 0;
    for (const auto& m : *matches) {
      out.push_back(ns::utf16Substring(*text, prev, m.start - prev));
      prev = m.end;
    }
    out.push_back(ns::substringFromIndex(*text, prev));
    return out;
  }
  // Reached both when the pattern does not compile and when it matches nothing; the pattern is
  // then tried as a literal separator.
  return ns::componentsSeparatedByString(*text, *pattern);
}

std::string JQStringHelper::stringWithArray(const std::vector<std::string>* parts) {
  std::string out;
  if (parts)
    for (const auto& p : *parts) out += p;
  return out;
}

ns::Dictionary JQStringHelper::getUrlParam(std::string_view url) {
  ns::Dictionary out;
  // The greedy match drops everything up to the last question mark of a line: "page?x=1&y&z=2"
  // leaves "x=1&y&z=2". Without a question mark the whole input is read as parameters.
  std::string rest = JQRegex::replaceAll(url, ".*\\?", "", true).value_or(std::string(url));
  if (rest.find('=') == std::string::npos) return out;
  auto pairs = string_splitWith(rest, "&").value_or(std::vector<std::string>{});
  for (const auto& piece : pairs) {
    auto kv = string_splitWith(piece, "=").value_or(std::vector<std::string>{});
    // Pieces after the second are ignored, so "a=b=c" stores "b" under "a"; a name without "="
    // gets an empty value. Values are stored without percent decoding.
    if (kv.size() >= 2)
      out.set(kv[0], kv[1]);
    else if (kv.size() == 1)
      out.set(kv[0], std::string());
  }
  return out;
}

// No match and a pattern that does not compile both give "", so callers cannot tell them apart.
std::string JQStringHelper::firstSubStringWith(OptText text, OptText pattern) {
  if (!text || !pattern) return {};
  auto m = JQRegex::findAll(*text, *pattern, true);
  return m && !m->empty() ? m->front().text : std::string();
}

std::string JQStringHelper::lastSubStringWith(OptText text, OptText pattern) {
  if (!text || !pattern) return {};
  auto m = JQRegex::findAll(*text, *pattern, true);
  return m && !m->empty() ? m->back().text : std::string();
}

// A returned list is never empty: no match gives nullopt, like an absent argument or a bad
// pattern.
std::optional<std::vector<std::string>> JQStringHelper::subStringsWith(OptText text, OptText pattern) {
  if (!text || !pattern) return std::nullopt;
  auto m = JQRegex::findAll(*text, *pattern, true);
  if (!m || m->empty()) return std::nullopt;
  std::vector<std::string> out;
  for (auto& x : *m) out.push_back(std::move(x.text));
  return out;
}

std::string JQStringHelper::encodeURL(OptText text) {
  if (!text) return {};
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : *text) {
    // The range test keeps isalnum, which depends on the locale, away from the bytes of multi-byte
    // characters. "%" is not in the kept set, so text that is already encoded gets encoded again:
    // "%20" becomes "%2520".
    bool keep = (c < 0x80 && std::isalnum(c)) || std::string_view("-_.!;/?:&=#").find(static_cast<char>(c)) !=
                                                      std::string_view::npos;
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return JQRegex::replaceAll(out, "%23", "#", true).value_or(out);
}

std::optional<std::string> JQStringHelper::decodeURL(OptText text) {
  if (!text) return std::string();
  return ns::percentDecode(*text, false);
}

// Works on UTF-16 units, so a character outside the basic plane is written as two escapes, one for
// each surrogate. ASCII letters and digits stay as they are.
std::string JQStringHelper::utfToUnicode(std::string_view text) {
  std::string out;
  for (char16_t u : ns::utf8ToUtf16(text)) {
    if (u < 0x80 && std::isalnum(static_cast<unsigned char>(u))) {
      out += static_cast<char>(u);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u%x", static_cast<unsigned>(u));
      out += buf;
    }
  }
  return out;
}

namespace {
int hexDigit(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A quoted string of the old-style property-list text format, quotes already removed.
std::optional<std::u16string> readQuotedPlistString(const std::u16string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == '"') return std::nullopt;  // an unescaped quote ends the string early
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash with nothing after it makes the whole string invalid.
    if (++i >= s.size()) return std::nullopt;
    char16_t e = s[i];
    switch (e) {
      case 'U': {
        unsigned v = 0;
        int n = 0;
        while (n < 4 && i + 1 < s.size() && hexDigit(s[i + 1]) >= 0) {
          v = v * 16 + static_cast<unsigned>(hexDigit(s[++i]));
          ++n;
        }
        // Appended as one UTF-16 unit, so a surrogate pair written as two escapes ends up side by
        // side in out.
        out += static_cast<char16_t>(v);
        break;
      }
      case 'a': out += u'\a'; break;
      case 'b': out += u'\b'; break;
      case 'f': out += u'\f'; break;
      case 'n': out += u'\n'; break;
      case 'r': out += u'\r'; break;
      case 't': out += u'\t'; break;
      case 'v': out += u'\v'; break;
      default:
        if (e >= '0' && e <= '7') {
          unsigned v = static_cast<unsigned>(e - '0');
          int n = 1;
          // Up to three octal digits, the first already in v: \101 runs through 1, 8 and 65.
          while (n < 3 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7') {
            v = v * 8 + static_cast<unsigned>(s[++i] - '0');
            ++n;
          }
          out += static_cast<char16_t>(v);
        } else {
          out += e;
        }
    }
  }
  return out;
}
}  // namespace

std::optional<std::string> JQStringHelper::unicodeToUTF(std::string_view text) {
  // The reader knows the escape only with a capital U; a small one would fall to its default case
  // and yield a plain "u".
  std::string s = ns::replaceOccurrences(text, "\\u", "\\U");
  // Quotes are escaped because the reader rejects a bare one.
  s = ns::replaceOccurrences(s, "\"", "\\\"");
  auto parsed = readQuotedPlistString(ns::utf8ToUtf16(s));
  if (!parsed) return std::nullopt;
  // The reader has already turned real \r and \n escapes into control characters. What is replaced
  // here is the four-character text \r\n that doubled backslashes leave behind.
  return ns::replaceOccurrences(ns::utf16ToUtf8(*parsed), "\\r\\n", "\n");
}
