/*
 * Turns the bytes of a strings table into a dictionary in two stages: decodeTextFile brings them
 * to UTF-8, then parseStringsTable passes the text either to the property-list reader or to
 * Parser, a scanner that moves one cursor forward through it. Failure travels in the result:
 * entries stays unset and error holds the reason. Parser collects into a local dictionary and
 * moves it into the result only at the end of the text, so a table that breaks half-way yields no
 * entries at all.
 */
#include "foundation/StringsTable.h"

#include <cstdint>

#include "foundation/FileManager.h"
#include "foundation/Plist.h"
#include "foundation/Utf8.h"

namespace ns {
namespace {

// Strict, unlike the \U escapes in Parser::quoted: an odd byte count or a surrogate without its
// partner rejects the whole text. The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 =
// U+1F600.
std::optional<std::string> utf16ToUtf8(std::string_view b, bool bigEndian) {
  if (b.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(b.size());
  auto unit = [&](size_t i) -> uint32_t {
    auto hi = static_cast<uint8_t>(b[bigEndian ? i : i + 1]);
    auto lo = static_cast<uint8_t>(b[bigEndian ? i + 1 : i]);
    return (uint32_t{hi} << 8) | lo;
  };
  for (size_t i = 0; i < b.size(); i += 2) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 2 >= b.size()) return std::nullopt;
      uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
      i += 2;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return std::nullopt;
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

class Parser {
 public:
  // Keeps only a view, so the text must outlive the parser.
  explicit Parser(std::string_view s) : s_(s) {}

  StringsTable run() {
    StringsTable t;
    Dictionary d;
    for (;;) {
      // Blanks go before the end check, so that spaces and comments behind the last semicolon end
      // the table normally instead of being read as a missing key.
      if (!skipBlanks()) return fail(t);
      if (pos_ >= s_.size()) break;
      std::string key, value;
      if (!token(key)) return fail(t);
      if (!skipBlanks()) return fail(t);
      if (peek() == ';') {  // "key"; stands for "key" = "key";
        ++pos_;
        d.set(key, Value(key));
        continue;
      }
      if (peek() != '=') return fail(t, "expected '=' or ';'");
      ++pos_;
      if (!skipBlanks()) return fail(t);
      if (!token(value)) return fail(t);
      if (!skipBlanks()) return fail(t);
      if (peek() != ';') return fail(t, "expected ';'");
      ++pos_;
      // A repeated key is set again, and the later value wins.
      d.set(key, Value(std::move(value)));
    }
    t.entries = std::move(d);
    return t;
  }

 private:
  // The '\0' returned at the end matches none of the characters that callers test for, so they
  // need no end check of their own.
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

  // Counts the newlines before pos_, so the line is where the scan stopped: the opening of a
  // comment that never ends, but the end of the text for a string that never closes. A reason
  // already in error_ wins over what.
  StringsTable& fail(StringsTable& t, const char* what = nullptr) {
    if (what && error_.empty()) error_ = what;
    size_t line = 1;
    for (size_t i = 0; i < pos_ && i < s_.size(); ++i)
      if (s_[i] == '\n') ++line;
    t.error = "line " + std::to_string(line) + ": " + (error_.empty() ? "syntax error" : error_);
    return t;
  }

  // Blanks and comments; false for a comment that never ends.
  bool skipBlanks() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
        size_t end = s_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) {
          error_ = "unterminated comment";
          return false;
        }
        pos_ = end + 2;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        size_t end = s_.find('\n', pos_);
        pos_ = end == std::string_view::npos ? s_.size() : end + 1;
      } else if (static_cast<unsigned char>(c) == 0xC2 && pos_ + 1 < s_.size() &&
                 static_cast<unsigned char>(s_[pos_ + 1]) == 0xA0) {
        pos_ += 2;  // no-break space, common in hand-edited tables
      } else {
        break;
      }
    }
    return true;
  }

  static bool unquotedChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
  }

  bool token(std::string& out) {
    if (peek() == '"') return quoted(out);
    size_t start = pos_;
    while (pos_ < s_.size() && unquotedChar(s_[pos_])) {
      // A slash may be part of a plain word, so one character of look-ahead tells it from a
      // comment: a/b is one word, a//b is the word a and a comment.
      if (s_[pos_] == '/' && pos_ + 1 < s_.size() && (s_[pos_ + 1] == '/' || s_[pos_ + 1] == '*')) break;
      ++pos_;
    }
    // A plain word has at least one character; an empty text must be written as "".
    if (pos_ == start) {
      error_ = pos_ >= s_.size() ? "unexpected end of file" : "expected a quoted or plain word";
      return false;
    }
    out.assign(s_.substr(start, pos_ - start));
    return true;
  }

  static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Expects pos_ on the opening quote and leaves it behind the closing one. Unescaped bytes are
  // copied as they are, so UTF-8 characters pass through whole.
  bool quoted(std::string& out) {
    ++pos_;  // opening quote
    uint32_t pendingHigh = 0;  // a high surrogate waiting for its partner
    // Called before anything but a low surrogate is added, so that an unpaired high half becomes
    // U+FFFD at its own place in the text.
    auto flushHigh = [&] {
      if (pendingHigh) appendUtf8(out, 0xFFFD);
      pendingHigh = 0;
    };
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '"') {
        flushHigh();
        return true;
      }
      if (c != '\\') {
        flushHigh();
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) break;
      char e = s_[pos_++];
      if (e == 'U' || e == 'u') {
        uint32_t cp = 0;
        int digits = 0;
        // Fewer than four digits are accepted: \U41z gives "A" followed by z.
        while (digits < 4 && pos_ < s_.size() && hexValue(s_[pos_]) >= 0) {
          cp = cp * 16 + static_cast<uint32_t>(hexValue(s_[pos_++]));
          ++digits;
        }
        if (digits == 0) {
          flushHigh();
          out += e;
          continue;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          flushHigh();
          pendingHigh = cp;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          if (pendingHigh) {
            appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (cp - 0xDC00));
            pendingHigh = 0;
          } else {
            appendUtf8(out, 0xFFFD);
          }
        } else {
          flushHigh();
          appendUtf8(out, cp);
        }
        continue;
      }
      flushHigh();
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        default:
          if (e >= '0' && e <= '7') {  // up to three octal digits
            uint32_t v = static_cast<uint32_t>(e - '0');
            for (int i = 0; i < 2 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++i)
              v = v * 8 + static_cast<uint32_t>(s_[pos_++] - '0');
            // The octal number is a code point, not a raw byte: \351 is 0xE9, which becomes the
            // two UTF-8 bytes of é.
            appendUtf8(out, v);
          } else {
            out += e;  // \" \\ \' and any other character stand for themselves
          }
      }
    }
    error_ = "unterminated quoted string";
    return false;
  }

  std::string_view s_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

std::optional<std::string> decodeTextFile(std::string_view b) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(b[i]); };
  if (b.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) return utf16ToUtf8(b.substr(2), false);
  if (b.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) return utf16ToUtf8(b.substr(2), true);
  if (b.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return std::string(b.substr(3));
  // Without a mark, ASCII in UTF-16 shows zero bytes on one side.
  if (b.size() >= 2 && b.size() % 2 == 0) {
    // A table that opens with a quote starts with 00 22 in big-endian order and with 22 00 in
    // little-endian order.
    if (byte(0) == 0 && byte(1) != 0) return utf16ToUtf8(b, true);
    if (byte(0) != 0 && byte(1) == 0) return utf16ToUtf8(b, false);
  }
  return std::string(b);
}

StringsTable parseStringsTable(std::string_view bytes) {
  StringsTable t;
  auto text = decodeTextFile(bytes);
  if (!text) {
    t.error = "malformed UTF-16 text";
    return t;
  }
  // Tables can also be property-list dictionaries.
  std::string_view head(*text);
  while (!head.empty() && (head.front() == ' ' || head.front() == '\n' || head.front() == '\r' || head.front() == '\t'))
    head.remove_prefix(1);
  if (head.starts_with("<?xml") || head.starts_with("<plist") || bytes.starts_with("bplist")) {
    // The binary form is read from the raw bytes, the XML form from the decoded text, so an XML
    // list stored in UTF-16 is recognised as well.
    auto v = plistFromBytes(bytes.starts_with("bplist") ? bytes : std::string_view(*text));
    if (!v || !v->isDictionary()) {
      t.error = "property list is no dictionary";
      return t;
    }
    Dictionary d;
    // Entries whose value is not text are left out; they do not fail the table.
    for (const auto& [k, val] : v->dictionary())
      if (val.isText()) d.set(k, val);
    t.entries = std::move(d);
    return t;
  }
  return Parser(*text).run();
}

// An unreadable file is reported through the same result as a malformed one, with the path in
// place of a line number.
StringsTable readStringsFile(const std::string& path) {
  auto bytes = readFileText(path);
  if (!bytes) {
    StringsTable t;
    t.error = "cannot read " + path;
    return t;
  }
  return parseStringsTable(*bytes);
}

}  // namespace ns
