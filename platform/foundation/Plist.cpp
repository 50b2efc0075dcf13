#include "foundation/Plist.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Utf8.h"

namespace ns {
namespace {

using namespace std::string_view_literals;

// The deepest value (the top one at 0) either form reads or writes: libxml2 refuses an
// element nested deeper than 257 (with the plist element, a value at 255), and a binary
// list read deeper would be written as XML nothing can read back.
constexpr int kMaxDepth = 255;

// --- texts ------------------------------------------------------------------------------

// Well-formed UTF-8: no overlong form, no encoded surrogate, nothing past U+10FFFF. Calls
// each(code point) for every character decoded.
template <class F>
bool eachUtf8(std::string_view s, F&& each) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      each(uint32_t{c});
      ++i;
      continue;
    }
    size_t need;
    uint32_t v;
    if (c >= 0xC2 && c <= 0xDF) need = 2, v = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) need = 3, v = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) need = 4, v = c & 0x07;
    else return false;
    if (i + need > s.size()) return false;
    for (size_t k = 1; k < need; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      v = v << 6 | (d & 0x3F);
    }
    const uint32_t least = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
    if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    each(v);
    i += need;
  }
  return true;
}
// How many leading bytes are plain ASCII XML can carry (a tab, line ends, printable): the
// usual text, checked without decoding.
size_t plainAsciiPrefix(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c < 0x20 || c >= 0x80) && c != 0x9 && c != 0xA && c != 0xD) break;
    ++i;
  }
  return i;
}
bool validUtf8(std::string_view s) {
  const size_t plain = plainAsciiPrefix(s);
  return plain == s.size() || eachUtf8(s.substr(plain), [](uint32_t) {});
}

// A character XML 1.0 text can carry (a carriage return only as a character reference).
bool xmlChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         c >= 0x10000;
}
// Moves at past the run of non-ASCII bytes there; false unless they are UTF-8 of XML
// characters (a run ends at ASCII, which no UTF-8 sequence holds, so runs check alone).
bool xmlCharRun(std::string_view s, size_t& at) {
  const size_t run = at;
  while (at < s.size() && static_cast<unsigned char>(s[at]) >= 0x80) ++at;
  bool ok = true;
  return eachUtf8(s.substr(run, at - run), [&](uint32_t u) { ok = ok && xmlChar(u); }) && ok;
}
// ASCII that XML text carries as it is, unescaped: printable but '<', '&' and '>', a tab, a
// line feed.
constexpr auto kPlainTextByte = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<size_t>(c)] = c != '<' && c != '&' && c != '>';
  plain['\t'] = plain['\n'] = true;
  return plain;
}();
// Where the run of such plain bytes from at ends.
size_t plainRunEnd(std::string_view s, size_t at) {
  const char* p = s.data() + at;
  const char* const end = s.data() + s.size();
#if defined(__SSE2__)
  // Sixteen bytes at a time (the texts of a large list are most of its bytes). Compared as
  // signed bytes, those below 0x20 are the control characters and every non-ASCII byte.
  const __m128i space = _mm_set1_epi8(0x20), tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n');
  const __m128i lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&'), gt = _mm_set1_epi8('>');
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i stop = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)), _mm_cmplt_epi8(v, space));
    stop = _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, gt))));
    if (const int m = _mm_movemask_epi8(stop)) return static_cast<size_t>(p - s.data()) + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(m)));
  }
#endif
  while (p != end && kPlainTextByte[static_cast<unsigned char>(*p)]) ++p;
  return static_cast<size_t>(p - s.data());
}
bool xmlWritableText(std::string_view s) {
  const size_t plain = plainAsciiPrefix(s);
  if (plain == s.size()) return true;
  bool ok = true;
  return eachUtf8(s.substr(plain), [&](uint32_t c) { ok = ok && xmlChar(c); }) && ok;
}

// --- dates ------------------------------------------------------------------------------
// Proleptic Gregorian calendar over 64-bit day numbers (days since 1970-01-01).

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = floorDiv(y, 400);
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = floorDiv(z, 146097);
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

unsigned daysInMonth(int64_t y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// The years an XML date writes: the four digits of ISO 8601.
constexpr int64_t kXmlFirstYear = 0, kXmlLastYear = 9999;

// "YYYY-MM-DDTHH:MM:SS[.fraction]Z" of a 1970-based moment; false outside the four-digit
// years and for a moment that is no number. The fraction is the shortest that reads back as
// the same number, so a date keeps its exact value.
bool xmlDateText(double t, std::string& out) {
  if (!std::isfinite(t) || t < -62167219200.0 || t >= 253402300800.0) return false;  // 0000 .. 9999
  double whole = std::floor(t);
  // Exact but in the half second before 1970, where a tiny moment could round up to a whole.
  double fraction = t - whole;
  if (fraction >= 1) whole += 1, fraction = 0;
  const int64_t secs = static_cast<int64_t>(whole);
  const int64_t days = floorDiv(secs, 86400);
  const int64_t inDay = secs - days * 86400;
  int64_t y;
  unsigned m, d;
  civilFromDays(days, y, m, d);
  if (y < kXmlFirstYear || y > kXmlLastYear) return false;
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                        static_cast<long long>(inDay / 3600), static_cast<long long>(inDay / 60 % 60),
                        static_cast<long long>(inDay % 60));
  out.append(buf, static_cast<size_t>(n));
  if (fraction > 0) {
    char f[400];
    auto r = std::to_chars(f, f + sizeof f, fraction, std::chars_format::fixed);
    // "0.25" -> ".25"
    if (r.ec == std::errc() && r.ptr - f > 1) out.append(f + 1, static_cast<size_t>(r.ptr - f - 1));
  }
  out += 'Z';
  return true;
}

bool digitsAt(std::string_view s, size_t& at, size_t count, unsigned& v) {
  if (at + count > s.size()) return false;
  v = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = s[at + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  at += count;
  return true;
}

// ISO 8601 as property lists write it: "YYYY[-MM[-DD[THH[:MM[:SS[.fraction]]]]]]Z".
bool parseXmlDate(std::string_view s, double& t) {
  size_t at = 0;
  unsigned year, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  double fraction = 0;
  if (!digitsAt(s, at, 4, year)) return false;
  auto part = [&](char sep, unsigned& field) {
    if (at < s.size() && s[at] == sep) {
      ++at;
      return digitsAt(s, at, 2, field) ? 1 : -1;
    }
    return 0;
  };
  int r = part('-', month);
  if (r > 0) r = part('-', day);
  if (r > 0) r = part('T', hour);
  if (r > 0) r = part(':', minute);
  if (r > 0) r = part(':', second);
  if (r < 0) return false;
  if (r > 0 && at < s.size() && s[at] == '.') {
    size_t end = at + 1;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
    if (end == at + 1) return false;
    std::string f = "0" + std::string(s.substr(at, end - at));
    auto res = std::from_chars(f.data(), f.data() + f.size(), fraction);
    if (res.ec != std::errc() || res.ptr != f.data() + f.size()) return false;
    at = end;
  }
  if (at + 1 != s.size() || s[at] != 'Z') return false;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59)
    return false;
  const int64_t secs = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  t = static_cast<double>(secs) + fraction;
  return true;
}

// --- numbers in XML ---------------------------------------------------------------------

std::string_view trimmed(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The number's text without the blanks around it and its sign; true for a minus.
bool trimmedNumber(std::string_view& s) {
  s = trimmed(s);
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  return negative;
}

// Decimal or 0x-hexadecimal, from -2^63 to 2^64-1.
bool parseXmlInteger(std::string_view s, Value& out) {
  const bool negative = trimmedNumber(s);
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  uint64_t mag = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), mag, base);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  if (negative) {
    if (mag > uint64_t{1} << 63) return false;
    out = Value(mag == uint64_t{1} << 63 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(mag));
  } else {
    out = Value::unsignedInteger(mag);
  }
  return true;
}

bool parseXmlReal(std::string_view s, double& d) {
  const bool negative = trimmedNumber(s);
  if (s.empty() || s[0] == '+' || s[0] == '-') return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), d);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the range of doubles: the nearest of them, as the other readers give.
    d = std::strtod(std::string(s).c_str(), nullptr);
  } else if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    return false;
  }
  if (negative) d = -d;
  return true;
}

int base64Digit(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Base64 with any white space between the digits.
bool parseBase64(std::string_view s, Data& out) {
  uint32_t acc = 0;
  int bits = 0, pad = 0;
  for (unsigned char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (c == '=') {
      ++pad;
      continue;
    }
    const int v = base64Digit(c);
    if (v < 0 || pad) return false;
    acc = acc << 6 | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return pad <= 2 && bits < 6;
}

// --- XML reading (libxml2) --------------------------------------------------------------

// The library's globals are set up once, before any two threads parse.
void libxmlReady() {
  static const bool initialised = (xmlInitParser(), true);
  (void)initialised;
}

class XmlReader {
 public:
  bool read(std::string_view bytes, Value& out, std::string& error) {
    libxmlReady();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return fail(error, "out of memory");
    // No network, no external entities, no recovery from errors, nothing printed.
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
      const xmlError* e = xmlCtxtGetLastError(ctxt);
      std::string what(e && e->message ? trimmed(e->message) : std::string_view("malformed XML"));
      if (e && what.find("line") == std::string::npos) what += " (line " + std::to_string(e->line) + ")";
      xmlFreeParserCtxt(ctxt);
      return fail(error, "XML: " + what);
    }
    xmlFreeParserCtxt(ctxt);
    bool ok = false;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (!root) {
      error_ = "no root element";
    } else if (name(root) == "plist") {
      xmlNodePtr only = nullptr;
      ok = true;
      for (xmlNodePtr c = root->children; c && ok; c = c->next) {
        if (!skippable(c)) {
          if (c->type != XML_ELEMENT_NODE || only) ok = failed("the plist element holds more than one value");
          only = c;
        }
      }
      if (ok && !only) ok = failed("the plist element is empty");
      if (ok) ok = node(only, out, 0);
    } else {
      ok = node(root, out, 0);
    }
    xmlFreeDoc(doc);
    if (!ok) error = error_;
    return ok;
  }

 private:
  static bool fail(std::string& error, std::string what) {
    error = std::move(what);
    return false;
  }
  bool failed(std::string what) {
    if (error_.empty()) error_ = std::move(what);
    return false;
  }
  static std::string_view name(xmlNodePtr n) { return reinterpret_cast<const char*>(n->name); }
  // White space, comments and processing instructions between the elements.
  static bool skippable(xmlNodePtr n) {
    if (n->type == XML_COMMENT_NODE || n->type == XML_PI_NODE) return true;
    if (n->type != XML_TEXT_NODE) return false;
    const char* t = reinterpret_cast<const char*>(n->content);
    return trimmed(t ? t : "").empty();
  }

  // The element's text (text and CDATA parts); false for an element or entity inside.
  bool text(xmlNodePtr n, std::string& out) {
    out.clear();
    for (xmlNodePtr c = n->children; c; c = c->next) {
      if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
        if (c->content) out += reinterpret_cast<const char*>(c->content);
      } else if (c->type != XML_COMMENT_NODE && c->type != XML_PI_NODE) {
        return failed("<" + std::string(name(n)) + "> holds markup where text belongs");
      }
    }
    return true;
  }
  // A string or key: well-formed UTF-8 without NUL (what the format can carry).
  bool textValue(xmlNodePtr n, std::string& out) {
    if (!text(n, out)) return false;
    if (!validUtf8(out) || out.find('\0') != std::string::npos)
      return failed("<" + std::string(name(n)) + "> holds bytes that are no UTF-8 text (line " +
                    std::to_string(xmlGetLineNo(n)) + ")");
    return true;
  }

  bool node(xmlNodePtr n, Value& out, int depth) {
    if (depth > kMaxDepth) return failed("nested too deeply");
    const std::string_view tag = name(n);
    const std::string where = " (line " + std::to_string(xmlGetLineNo(n)) + ")";
    std::string t;
    if (tag == "string") {
      if (!textValue(n, t)) return false;
      out = Value(std::move(t));
      return true;
    }
    if (tag == "integer") {
      if (!text(n, t)) return false;
      if (!parseXmlInteger(t, out)) return failed("an integer that is no 64-bit number: \"" + t.substr(0, 40) + "\"" + where);
      return true;
    }
    if (tag == "real") {
      double d;
      if (!text(n, t)) return false;
      if (!parseXmlReal(t, d)) return failed("a real that is no number: \"" + t.substr(0, 40) + "\"" + where);
      out = Value(d);
      return true;
    }
    if (tag == "true" || tag == "false") {
      if (!text(n, t)) return false;
      if (!trimmed(t).empty()) return failed("<" + std::string(tag) + "> is not empty" + where);
      out = Value(tag == "true");
      return true;
    }
    if (tag == "date") {
      double secs;
      if (!text(n, t)) return false;
      if (!parseXmlDate(trimmed(t), secs)) return failed("a date that is no ISO 8601 time: \"" + t.substr(0, 40) + "\"" + where);
      out = Value(Date{secs});
      return true;
    }
    if (tag == "data") {
      Data d;
      if (!text(n, t)) return false;
      if (!parseBase64(t, d)) return failed("data that is no base64" + where);
      out = Value(std::move(d));
      return true;
    }
    if (tag == "array") {
      Array a;
      for (xmlNodePtr c = n->children; c; c = c->next) {
        if (skippable(c)) continue;
        if (c->type != XML_ELEMENT_NODE) return failed("text inside <array>" + where);
        Value item;
        if (!node(c, item, depth + 1)) return false;
        a.push_back(std::move(item));
      }
      out = Value(std::move(a));
      return true;
    }
    if (tag == "dict") {
      Dictionary d;
      std::string key;
      bool haveKey = false;
      for (xmlNodePtr c = n->children; c; c = c->next) {
        if (skippable(c)) continue;
        if (c->type != XML_ELEMENT_NODE) return failed("text inside <dict>" + where);
        if (!haveKey) {
          if (name(c) != "key") return failed("a value without its <key> in <dict>" + where);
          if (!textValue(c, key)) return false;
          haveKey = true;
          continue;
        }
        Value item;
        if (!node(c, item, depth + 1)) return false;
        d.set(key, std::move(item));
        haveKey = false;
      }
      if (haveKey) return failed("a <key> without its value" + where);
      // A keyed archive's reference, as the format writes UIDs in XML.
      if (d.size() == 1) {
        const Value* u = d.find("CF$UID");
        if (u && u->isInteger() && (u->isLargeUnsigned() || u->integerValue() >= 0)) {
          out = Value::uid(u->unsignedIntegerValue());
          return true;
        }
      }
      out = Value(std::move(d));
      return true;
    }
    return failed("unknown element <" + std::string(tag) + ">" + where);
  }

  std::string error_;
};

// The one-pass readers keep the values of the open containers on shared lists, innermost
// last: each container is made of its own tail of the list, which leaves it.
Value takeArray(Array& items, size_t from) {
  const auto first = items.begin() + static_cast<std::ptrdiff_t>(from);
  Value out(Array(std::make_move_iterator(first), std::make_move_iterator(items.end())));
  items.erase(first, items.end());
  return out;
}
// A dictionary of one integer "CF$UID" of 0 or more is the UID it stands for.
Value takeDictionary(std::vector<Dictionary::Entry>& entries, size_t from) {
  const auto first = entries.begin() + static_cast<std::ptrdiff_t>(from);
  Dictionary dict(
      std::vector<Dictionary::Entry>(std::make_move_iterator(first), std::make_move_iterator(entries.end())));
  entries.erase(first, entries.end());
  if (dict.size() == 1) {
    const Value* u = dict.find("CF$UID");
    if (u && u->isInteger() && (u->isLargeUnsigned() || u->integerValue() >= 0))
      return Value::uid(u->unsignedIntegerValue());
  }
  return Value(std::move(dict));
}

// Builds the value from the events of one pass over the document (elements opened and
// closed, text), as the tree reader would read it. Each call answers false where the tree
// reader would refuse the document or where the pass cannot be sure it reads the same: the
// caller then leaves the document to the tree reader, whose answer (the value or the reason)
// stays the one given.
class PlistXmlBuilder {
 public:
  PlistXmlBuilder() {
    stack_.reserve(32);
    items_.reserve(64);
    entries_.reserve(64);
  }

  bool open(std::string_view tag) {
    const bool first = !started_;
    started_ = true;
    if (first && tag == "plist") {
      stack_.emplace_back(Kind::Plist);
      return true;
    }
    if (!stack_.empty()) {
      Frame& up = stack_.back();
      if (leaf(up.kind)) return false;
      if (up.kind == Kind::Plist) {
        if (up.holds) return false;
        up.holds = true;
      } else if (up.kind == Kind::Dict && !up.haveKey) {
        if (tag != "key") return false;
        stack_.emplace_back(Kind::Key);
        return true;
      }
    }
    // The value's depth: the plist element does not count.
    const size_t depth = stack_.size() - (!stack_.empty() && stack_.front().kind == Kind::Plist ? 1 : 0);
    if (depth > static_cast<size_t>(kMaxDepth)) return false;
    Kind k;
    if (tag == "string") k = Kind::String;
    else if (tag == "integer") k = Kind::Integer;
    else if (tag == "real") k = Kind::Real;
    else if (tag == "true") k = Kind::True;
    else if (tag == "false") k = Kind::False;
    else if (tag == "date") k = Kind::Date;
    else if (tag == "data") k = Kind::Data;
    else if (tag == "array") k = Kind::Array;
    else if (tag == "dict") k = Kind::Dict;
    else return false;
    stack_.emplace_back(k);
    stack_.back().from = k == Kind::Array ? items_.size() : entries_.size();
    return true;
  }

  bool close() {
    if (stack_.empty()) return false;
    Frame& f = stack_.back();  // taken from in place: a frame is too big to move each time
    if (f.kind == Kind::Plist) {
      if (!f.holds) return false;
      stack_.pop_back();
      ended_ = true;
      return true;
    }
    if (f.kind == Kind::Key) {
      if (!plainText(f.text)) return false;
      Frame& up = stack_[stack_.size() - 2];
      up.key = std::move(f.text);
      up.haveKey = true;
      stack_.pop_back();
      return true;
    }
    Value v;
    if (!valueOf(f, v)) return false;
    stack_.pop_back();
    if (stack_.empty()) {
      result_ = std::move(v);
      ended_ = true;
      return true;
    }
    Frame& up = stack_.back();
    if (up.kind == Kind::Plist) {
      result_ = std::move(v);
    } else if (up.kind == Kind::Array) {
      items_.push_back(std::move(v));
    } else {
      entries_.emplace_back(std::move(up.key), std::move(v));
      up.haveKey = false;
    }
    return true;
  }

  // Character data; between the elements of a container only white space belongs.
  bool text(std::string_view t) {
    if (stack_.empty()) return true;
    Frame& f = stack_.back();
    if (leaf(f.kind)) {
      f.text.append(t);
      return true;
    }
    return trimmed(t).empty();
  }
  // A CDATA section: text in a leaf, and never a blank between elements.
  bool cdata(std::string_view t) {
    if (stack_.empty()) return true;
    Frame& f = stack_.back();
    if (!leaf(f.kind)) return false;
    f.text.append(t);
    return true;
  }

  bool finished() const { return ended_ && stack_.empty(); }
  Value take() { return std::move(result_); }

 private:
  enum class Kind { Plist, String, Key, Integer, Real, True, False, Date, Data, Array, Dict };
  // A container's values wait on the builder's shared lists (items_, entries_) from the
  // frame's place there: the container is made once, at its close, of its exact size.
  struct Frame {
    explicit Frame(Kind k) : kind(k) {}
    Kind kind;
    std::string text;    // a leaf's text
    size_t from = 0;     // Array, Dict: where its values start in items_ or entries_
    std::string key;     // Dict: the key waiting for its value
    bool haveKey = false;
    bool holds = false;  // Plist: its one value was read
  };
  static bool leaf(Kind k) { return k != Kind::Plist && k != Kind::Array && k != Kind::Dict; }
  // A key or string the tree reader takes as it is.
  bool plainText(const std::string& t) const {
    return validUtf8(t) && t.find('\0') == std::string::npos;
  }

  // The value a closed element gives, or false when the tree reader would refuse it.
  bool valueOf(Frame& f, Value& out) {
    switch (f.kind) {
      case Kind::String:
        if (!plainText(f.text)) return false;
        out = Value(std::move(f.text));
        return true;
      case Kind::Integer: return parseXmlInteger(f.text, out);
      case Kind::Real: {
        double d;
        if (!parseXmlReal(f.text, d)) return false;
        out = Value(d);
        return true;
      }
      case Kind::True:
      case Kind::False:
        if (!trimmed(f.text).empty()) return false;
        out = Value(f.kind == Kind::True);
        return true;
      case Kind::Date: {
        double secs;
        if (!parseXmlDate(trimmed(f.text), secs)) return false;
        out = Value(Date{secs});
        return true;
      }
      case Kind::Data: {
        Data d;
        if (!parseBase64(f.text, d)) return false;
        out = Value(std::move(d));
        return true;
      }
      case Kind::Array:
        out = takeArray(items_, f.from);
        return true;
      case Kind::Dict:
        if (f.haveKey) return false;
        out = takeDictionary(entries_, f.from);
        return true;
      default: return false;
    }
  }

  std::vector<Frame> stack_;
  Array items_;                           // the values of the open arrays, innermost last
  std::vector<Dictionary::Entry> entries_;  // the entries of the open dictionaries, the same
  Value result_;
  bool started_ = false;  // the root element was seen
  bool ended_ = false;    // the root's value was taken
};

// The lists this program writes, read without libxml2: only the plain form (the header and
// document type as written here, elements without attributes but the plist version, text of
// XML characters with the three escapes written here) is taken; anything else, well formed
// or not, is left to libxml2. Read by descent, each value made where its element closes: no
// frame is kept for an element, and a tag is matched once.
class PlainXmlScanner {
 public:
  PlainXmlScanner() {
    items_.reserve(64);
    entries_.reserve(64);
  }

  bool read(std::string_view doc, Value& out) {
    s_ = doc;
    at_ = 0;
    skip("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    blanks();
    skip("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">");
    blanks();
    Kind kind;
    bool empty;
    if (!openTag(kind, empty, true)) return false;
    if (kind == Kind::Plist) {
      // Exactly one value, white space around it.
      if (empty || !between() || !element(out, 1) || !between() || !literal("</plist>")) return false;
    } else if (!value(kind, empty, out, 0)) {
      return false;
    }
    blanks();
    return at_ == s_.size();
  }

 private:
  enum class Kind { Other, Plist, Key, String, Integer, Real, True, False, Date, Data, Array, Dict };
  // libxml2 stops far deeper nesting; well short of its limit both read alike.
  static constexpr int kOpenLimit = 200;
  // libxml2 refuses very long texts without its huge option; those are left to it.
  static constexpr size_t kLongText = 1000000;

  // n.size() == N - 1 already: a compare of fixed length, made inline.
  template <size_t N>
  static bool is(std::string_view n, const char (&name)[N]) {
    return std::memcmp(n.data(), name, N - 1) == 0;
  }
  static Kind kindOf(std::string_view n) {
    switch (n.size()) {
      case 3: return is(n, "key") ? Kind::Key : Kind::Other;
      case 4:
        if (is(n, "dict")) return Kind::Dict;
        if (is(n, "true")) return Kind::True;
        if (is(n, "real")) return Kind::Real;
        if (is(n, "date")) return Kind::Date;
        if (is(n, "data")) return Kind::Data;
        return Kind::Other;
      case 5:
        if (is(n, "array")) return Kind::Array;
        if (is(n, "false")) return Kind::False;
        if (is(n, "plist")) return Kind::Plist;
        return Kind::Other;
      case 6: return is(n, "string") ? Kind::String : Kind::Other;
      case 7: return is(n, "integer") ? Kind::Integer : Kind::Other;
      default: return Kind::Other;
    }
  }
  static std::string_view nameOf(Kind k) {
    switch (k) {
      case Kind::Key: return "key";
      case Kind::String: return "string";
      case Kind::Integer: return "integer";
      case Kind::Real: return "real";
      case Kind::True: return "true";
      case Kind::False: return "false";
      case Kind::Date: return "date";
      case Kind::Data: return "data";
      default: return {};
    }
  }

  bool skip(std::string_view what) {
    if (s_.substr(at_, what.size()) != what) return false;
    at_ += what.size();
    return true;
  }
  // The same for a short literal, compared inline.
  template <size_t N>
  bool literal(const char (&what)[N]) {
    if (s_.size() - at_ < N - 1 || std::memcmp(s_.data() + at_, what, N - 1) != 0) return false;
    at_ += N - 1;
    return true;
  }
  // White space between elements. A carriage return is left to libxml2, which turns line
  // ends into line feeds.
  void blanks() {
    const char* p = s_.data() + at_;
    const char* const end = s_.data() + s_.size();
#if defined(__SSE2__)
    // A line feed and the next line's tabs, mostly: sixteen bytes at a time.
    const __m128i tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n'), space = _mm_set1_epi8(' ');
    for (; end - p >= 16; p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, space)));
      if (const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFF) {
        at_ = static_cast<size_t>(p - s_.data()) + static_cast<size_t>(__builtin_ctz(other));
        return;
      }
    }
#endif
    while (p != end && (*p == '\t' || *p == '\n' || *p == ' ')) ++p;
    at_ = static_cast<size_t>(p - s_.data());
  }
  // The same inside a container, where libxml2 would keep the run as a text.
  bool between() {
    const size_t from = at_;
    blanks();
    return at_ - from < kLongText;
  }
  std::string_view tagName() {
    const char* const from = s_.data() + at_;
    const char* const end = s_.data() + s_.size();
    const char* p = from;
    while (p != end && static_cast<unsigned char>(*p - 'a') <= 'z' - 'a') ++p;
    at_ += static_cast<size_t>(p - from);
    return {from, static_cast<size_t>(p - from)};
  }
  bool atClose() const { return at_ + 1 < s_.size() && s_[at_] == '<' && s_[at_ + 1] == '/'; }
  // "<name>" or "<name/>"; the root plist element may carry its version.
  bool openTag(Kind& kind, bool& empty, bool root) {
    if (at_ >= s_.size() || s_[at_] != '<' || atClose()) return false;
    ++at_;
    const std::string_view name = tagName();
    if (name.empty()) return false;
    kind = kindOf(name);
    if (root && kind == Kind::Plist) skip(" version=\"1.0\"");
    empty = at_ < s_.size() && s_[at_] == '/';
    at_ += empty;
    if (at_ >= s_.size() || s_[at_] != '>') return false;
    ++at_;
    return true;
  }
  // "</name>" (a name of lower-case letters, which '>' cannot continue).
  bool closeTag(std::string_view name) {
    const size_t n = name.size();
    if (s_.size() - at_ < n + 3) return false;
    const char* p = s_.data() + at_;
    if (p[0] != '<' || p[1] != '/' || p[n + 2] != '>') return false;
    for (size_t i = 0; i < n; ++i)
      if (p[i + 2] != name[i]) return false;
    at_ += n + 3;
    return true;
  }

  // The element at at_, whose parents (the plist element counted) are `open` many.
  bool element(Value& out, int open) {
    Kind kind;
    bool empty;
    return openTag(kind, empty, false) && value(kind, empty, out, open);
  }

  // A leaf's text up to its closing tag.
  bool leafText(Kind kind, bool empty, std::string_view& text) {
    text = {};
    return empty || (characters(text) && closeTag(nameOf(kind)));
  }

  bool value(Kind kind, bool empty, Value& out, int open) {
    if (!empty && open >= kOpenLimit) return false;
    switch (kind) {
      case Kind::Array: {
        const size_t from = items_.size();
        if (!empty) {
          const bool leaves = open + 1 < kOpenLimit;
          for (;;) {
            if (!between()) return false;
            if (atClose()) break;
            if (leaves && literal("<string>")) {  // made in place
              std::string_view t;
              if (!characters(t) || !literal("</string>")) return false;
              items_.emplace_back(std::string(t));
              continue;
            }
            Value item;
            if (!element(item, open + 1)) return false;
            items_.push_back(std::move(item));
          }
          if (!literal("</array>")) return false;
        }
        out = takeArray(items_, from);
        return true;
      }
      case Kind::Dict: {
        const size_t from = entries_.size();
        if (!empty) {
          const bool leaves = open + 1 < kOpenLimit;
          for (;;) {
            if (!between()) return false;
            if (atClose()) break;
            std::string_view key;
            if (leaves && literal("<key>")) {  // the usual key, matched whole
              if (!characters(key) || !literal("</key>")) return false;
            } else {
              Kind k;
              bool keyEmpty;
              if (!openTag(k, keyEmpty, false) || k != Kind::Key) return false;
              if (!keyEmpty && !leaves) return false;
              if (!leafText(k, keyEmpty, key)) return false;
            }
            std::string name(key);
            if (!between()) return false;
            if (leaves && literal("<string>")) {  // and the usual value, made in place
              std::string_view t;
              if (!characters(t) || !literal("</string>")) return false;
              entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(name)),
                                    std::forward_as_tuple(std::string(t)));
              continue;
            }
            Value item;
            if (!element(item, open + 1)) return false;
            entries_.emplace_back(std::move(name), std::move(item));
          }
          if (!literal("</dict>")) return false;
        }
        out = takeDictionary(entries_, from);
        return true;
      }
      case Kind::String: {
        std::string_view t;
        if (!leafText(kind, empty, t)) return false;
        out = Value(std::string(t));
        return true;
      }
      case Kind::Integer: {
        std::string_view t;
        return leafText(kind, empty, t) && parseXmlInteger(t, out);
      }
      case Kind::Real: {
        std::string_view t;
        double d;
        if (!leafText(kind, empty, t) || !parseXmlReal(t, d)) return false;
        out = Value(d);
        return true;
      }
      case Kind::True:
      case Kind::False: {
        std::string_view t;
        if (!leafText(kind, empty, t) || !trimmed(t).empty()) return false;
        out = Value(kind == Kind::True);
        return true;
      }
      case Kind::Date: {
        std::string_view t;
        double secs;
        if (!leafText(kind, empty, t) || !parseXmlDate(trimmed(t), secs)) return false;
        out = Value(Date{secs});
        return true;
      }
      case Kind::Data: {
        std::string_view t;
        Data d;
        if (!leafText(kind, empty, t) || !parseBase64(t, d)) return false;
        out = Value(std::move(d));
        return true;
      }
      default: return false;  // a key out of place, a plist inside, an unknown element
    }
  }

  // The text up to the next '<', unescaped (kept in scratch_ when it held an escape, else a
  // view of the document); false for what the plain form does not hold.
  bool characters(std::string_view& out) {
    const size_t start = at_;
    size_t from = at_;
    bool escaped = false;
    while (at_ < s_.size()) {
      at_ = plainRunEnd(s_, at_);
      if (at_ == s_.size()) break;
      const unsigned char c = static_cast<unsigned char>(s_[at_]);
      if (c == '<') break;
      if (c == '&') {
        if (!escaped) scratch_.clear();
        escaped = true;
        scratch_.append(s_.data() + from, at_ - from);
        if (skip("&amp;")) scratch_ += '&';
        else if (skip("&lt;")) scratch_ += '<';
        else if (skip("&gt;")) scratch_ += '>';
        else return false;
        from = at_;
        continue;
      }
      if (c == '>') {
        if (at_ >= 2 && s_[at_ - 1] == ']' && s_[at_ - 2] == ']') return false;  // "]]>" is refused
        ++at_;
        continue;
      }
      if (c < 0x80 || !xmlCharRun(s_, at_)) return false;  // a control character, or not UTF-8 of XML
    }
    if (escaped) {
      scratch_.append(s_.data() + from, at_ - from);
      out = scratch_;
    } else {
      out = s_.substr(start, at_ - start);
    }
    return out.size() < kLongText;
  }

  std::string_view s_;
  size_t at_ = 0;
  std::string scratch_;
  Array items_;                             // the values of the open arrays, innermost last
  std::vector<Dictionary::Entry> entries_;  // the entries of the open dictionaries, the same
};

// The same reading from libxml2's callbacks, with no tree built. Whatever it does not take as
// plain (a declaration, an entity of the document's own, a namespace, any error) makes
// read() answer "not read", and the caller asks the tree reader.
class XmlStreamReader {
 public:
  bool read(std::string_view bytes, Value& out) {
    libxmlReady();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return false;
    xmlSAXHandler h;
    std::memset(&h, 0, sizeof h);
    h.initialized = XML_SAX2_MAGIC;
    h.startElementNs = &XmlStreamReader::onStart;
    h.endElementNs = &XmlStreamReader::onEnd;
    h.characters = &XmlStreamReader::onText;
    h.ignorableWhitespace = &XmlStreamReader::onText;
    h.cdataBlock = &XmlStreamReader::onCdata;
    h.getEntity = &XmlStreamReader::onEntity;
    h.getParameterEntity = &XmlStreamReader::onEntity;
    h.reference = &XmlStreamReader::onReference;
    h.entityDecl = &XmlStreamReader::onEntityDecl;
    h.elementDecl = &XmlStreamReader::onElementDecl;
    h.attributeDecl = &XmlStreamReader::onAttributeDecl;
    h.notationDecl = &XmlStreamReader::onNotationDecl;
    h.unparsedEntityDecl = &XmlStreamReader::onUnparsedEntityDecl;
    std::memcpy(ctxt->sax, &h, sizeof h);
    ctxt->_private = this;  // the callbacks are handed the context
    ctxt_ = ctxt;
    // No tree is built, but an entity declared in the document makes libxml2 keep one
    // of its own for the entities, handed back here.
    if (xmlDocPtr kept = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING))
      xmlFreeDoc(kept);
    const bool ok = !off_ && ctxt->wellFormed && b_.finished();
    xmlFreeParserCtxt(ctxt);
    if (ok) out = b_.take();
    return ok;
  }

 private:
  static XmlStreamReader& self(void* ctx) {
    return *static_cast<XmlStreamReader*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
  }
  // Leaves the document to the tree reader.
  void giveUp() {
    if (!off_) {
      off_ = true;
      xmlStopParser(ctxt_);
    }
  }
  void check(bool ok) {
    if (!ok) giveUp();
  }
  static std::string_view chars(const ::xmlChar* ch, int len) {
    return {reinterpret_cast<const char*>(ch), static_cast<size_t>(len)};
  }

  static void onStart(void* ctx, const ::xmlChar* localname, const ::xmlChar* prefix, const ::xmlChar*, int nbNamespaces,
                      const ::xmlChar**, int nbAttributes, int, const ::xmlChar** attributes) {
    XmlStreamReader& r = self(ctx);
    if (r.off_) return;
    if (prefix || nbNamespaces > 0) return r.giveUp();
    for (int i = 0; i < nbAttributes; ++i) {
      const ::xmlChar* const* a = attributes + 5 * i;  // localname, prefix, URI, value, end
      if (a[1] || std::memchr(a[3], '&', static_cast<size_t>(a[4] - a[3]))) return r.giveUp();
    }
    r.check(r.b_.open(reinterpret_cast<const char*>(localname)));
  }
  static void onEnd(void* ctx, const ::xmlChar*, const ::xmlChar*, const ::xmlChar*) {
    XmlStreamReader& r = self(ctx);
    if (!r.off_) r.check(r.b_.close());
  }
  static void onText(void* ctx, const ::xmlChar* ch, int len) {
    XmlStreamReader& r = self(ctx);
    if (!r.off_) r.check(r.b_.text(chars(ch, len)));
  }
  static void onCdata(void* ctx, const ::xmlChar* ch, int len) {
    XmlStreamReader& r = self(ctx);
    if (!r.off_) r.check(r.b_.cdata(chars(ch, len)));
  }
  static xmlEntityPtr onEntity(void* ctx, const ::xmlChar*) {
    self(ctx).giveUp();
    return nullptr;
  }
  static void onReference(void* ctx, const ::xmlChar*) { self(ctx).giveUp(); }
  static void onEntityDecl(void* ctx, const ::xmlChar*, int, const ::xmlChar*, const ::xmlChar*, ::xmlChar*) {
    self(ctx).giveUp();
  }
  static void onElementDecl(void* ctx, const ::xmlChar*, int, xmlElementContentPtr) { self(ctx).giveUp(); }
  static void onAttributeDecl(void* ctx, const ::xmlChar*, const ::xmlChar*, int, int, const ::xmlChar*,
                              xmlEnumerationPtr tree) {
    xmlFreeEnumeration(tree);  // the callback owns it
    self(ctx).giveUp();
  }
  static void onNotationDecl(void* ctx, const ::xmlChar*, const ::xmlChar*, const ::xmlChar*) { self(ctx).giveUp(); }
  static void onUnparsedEntityDecl(void* ctx, const ::xmlChar*, const ::xmlChar*, const ::xmlChar*, const ::xmlChar*) {
    self(ctx).giveUp();
  }

  xmlParserCtxtPtr ctxt_ = nullptr;
  PlistXmlBuilder b_;
  bool off_ = false;  // left to the tree reader
};

// --- what can be written ---------------------------------------------------------------

// A dictionary that XML would read back as a UID.
bool looksLikeUid(const Dictionary& d) {
  if (d.size() != 1) return false;
  const Value* u = d.find("CF$UID");
  return u && u->isInteger() && (u->isLargeUnsigned() || u->integerValue() >= 0);
}

// Why this value itself (not what it holds) has no form in the format; nullptr when it has.
const char* unwritable(const Value& v, PlistFormat format) {
  switch (v.type()) {
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Double:
    case Value::Type::Data:
    case Value::Type::Array: return nullptr;
    case Value::Type::Text:
      if (format == PlistFormat::Xml) return xmlWritableText(v.text()) ? nullptr : "text XML cannot carry";
      return validUtf8(v.text()) ? nullptr : "text that is no UTF-8";
    case Value::Type::Date: {
      if (format == PlistFormat::Binary) return nullptr;
      std::string t;
      return xmlDateText(v.date().secondsSince1970, t) ? nullptr : "a date outside the years 0000-9999";
    }
    case Value::Type::Dictionary:
      return format == PlistFormat::Xml && looksLikeUid(v.dictionary()) ? "a dictionary XML would read as a UID"
                                                                         : nullptr;
    case Value::Type::Null: return "null";
    case Value::Type::Object: return v.uidValue() ? nullptr : "an object";
  }
  return "unknown value";
}
const char* unwritableKey(std::string_view key, PlistFormat format) {
  if (format == PlistFormat::Xml) return xmlWritableText(key) ? nullptr : "a key XML cannot carry";
  return validUtf8(key) ? nullptr : "a key that is no UTF-8";
}

bool plistWritable(const Value& v, PlistFormat format, int depth) {
  if (depth > kMaxDepth || unwritable(v, format)) return false;
  if (const Array* a = v.ifArray()) {
    for (const Value& item : *a)
      if (!plistWritable(item, format, depth + 1)) return false;
  } else if (const Dictionary* d = v.ifDictionary()) {
    for (const auto& [key, item] : *d)
      if (unwritableKey(key, format) || !plistWritable(item, format, depth + 1)) return false;
  }
  return true;
}

// The value without what the format cannot carry; each thing left out is named with its
// place ("key/3/other") and the reason. False when the value itself cannot be written.
bool plistPruned(const Value& v, PlistFormat format, int depth, const std::string& place, Value& out,
                 std::vector<std::string>& leftOut) {
  if (depth > kMaxDepth) {
    leftOut.push_back((place.empty() ? std::string("the top value") : place) + ": nested more than " +
                      std::to_string(kMaxDepth) + " levels deep");
    return false;
  }
  if (const char* why = unwritable(v, format)) {
    leftOut.push_back((place.empty() ? std::string("the top value") : place) + ": " + why);
    return false;
  }
  const std::string prefix = place.empty() ? place : place + "/";
  if (const Array* a = v.ifArray()) {
    Array kept;
    for (size_t i = 0; i < a->size(); ++i) {
      Value item;
      if (plistPruned((*a)[i], format, depth + 1, prefix + std::to_string(i), item, leftOut))
        kept.push_back(std::move(item));
    }
    out = Value(std::move(kept));
  } else if (const Dictionary* d = v.ifDictionary()) {
    Dictionary kept;
    for (const auto& [key, item] : *d) {
      if (const char* why = unwritableKey(key, format)) {
        leftOut.push_back(prefix + "(a key): " + why);
        continue;
      }
      Value value;
      if (plistPruned(item, format, depth + 1, prefix + key, value, leftOut)) kept.set(key, std::move(value));
    }
    if (format == PlistFormat::Xml && looksLikeUid(kept)) {
      leftOut.push_back(place + ": a dictionary XML would read as a UID");
      return false;
    }
    out = Value(std::move(kept));
  } else {
    out = v;
  }
  return true;
}

// --- XML writing ------------------------------------------------------------------------
// The layout libplist writes: tabs by depth, reals to 17 digits, data in base64 lines of 76
// columns less the indentation (tabs counted 8, at most 8). Dates carry their fraction of a
// second when they have one.

// Writes the text escaped, checking as it goes what xmlWritableText checks: false (and part
// of it written) when XML cannot carry it.
bool xmlEscaped(std::string& out, std::string_view s) {
  size_t from = 0, i = 0;
  while (i < s.size()) {
    i = plainRunEnd(s, i);
    if (i == s.size()) break;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      if (!xmlCharRun(s, i)) return false;
      continue;
    }
    const char* repl;
    switch (c) {
      case '&': repl = "&amp;"; break;
      case '<': repl = "&lt;"; break;
      case '>': repl = "&gt;"; break;
      case '\r': repl = "&#13;"; break;  // a reader turns a bare one into a line feed
      default: return false;              // a control character
    }
    out.append(s.data() + from, i - from);
    out += repl;
    from = ++i;
  }
  out.append(s.data() + from, s.size() - from);
  return true;
}

void xmlReal(std::string& out, double d) {
  if (std::isnan(d)) {
    out += "nan";
  } else if (std::isinf(d)) {
    out += d > 0 ? "+infinity" : "-infinity";
  } else if (d == 0) {
    out += std::signbit(d) ? "-0.0" : "0.0";
  } else {
    char buf[40];
    int n = std::snprintf(buf, sizeof buf, "%.17g", d);
    for (int i = 0; i < n; ++i) {
      if (buf[i] == ',') buf[i] = '.';  // a locale's decimal comma
      if (buf[i] == '.') break;
    }
    out.append(buf, static_cast<size_t>(n));
  }
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void xmlData(std::string& out, const Data& d, int depth) {
  const int indent = depth > 8 ? 8 : depth;
  const size_t perLine = static_cast<size_t>(76 - 8 * indent) / 4 * 3;  // bytes per line
  out += "<data>\n";
  for (size_t at = 0; at < d.size(); at += perLine) {
    out.append(static_cast<size_t>(indent), '\t');
    const size_t end = std::min(d.size(), at + perLine);
    size_t i = at;
    for (; i + 3 <= end; i += 3) {
      const uint32_t w = static_cast<uint32_t>(d[i]) << 16 | static_cast<uint32_t>(d[i + 1]) << 8 | d[i + 2];
      const char q[4] = {kBase64[w >> 18], kBase64[(w >> 12) & 63], kBase64[(w >> 6) & 63], kBase64[w & 63]};
      out.append(q, 4);
    }
    if (i < end) {
      const uint32_t w = static_cast<uint32_t>(d[i]) << 16 | (i + 1 < end ? static_cast<uint32_t>(d[i + 1]) << 8 : 0);
      const char q[4] = {kBase64[w >> 18], kBase64[(w >> 12) & 63], i + 1 < end ? kBase64[(w >> 6) & 63] : '=', '='};
      out.append(q, 4);
    }
    out += '\n';
  }
  out.append(static_cast<size_t>(depth), '\t');
  out += "</data>";
}

void xmlInteger(std::string& out, const Value& v) {
  out += "<integer>";
  out += v.isLargeUnsigned() ? std::to_string(v.unsignedIntegerValue()) : std::to_string(v.integerValue());
  out += "</integer>";
}

// The indentation of a line: tabs by depth.
void tabs(std::string& out, int depth) {
  static constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
  const size_t n = static_cast<size_t>(depth);
  if (n <= kTabs.size()) out.append(kTabs.data(), n);
  else out.append(n, '\t');
}

// Writes the value, checking as it goes what plistWritable checks: false (and part of a
// document written) when the value or one it holds has no XML form.
bool xmlNode(std::string& out, const Value& v, int depth) {
  // A text is checked as it is escaped.
  if (depth > kMaxDepth || (!v.isText() && unwritable(v, PlistFormat::Xml))) return false;
  switch (v.type()) {
    case Value::Type::Bool: out += v.boolValue() ? "<true/>"sv : "<false/>"sv; return true;
    case Value::Type::Integer: xmlInteger(out, v); return true;
    case Value::Type::Double:
      out += "<real>"sv;
      xmlReal(out, v.doubleValue());
      out += "</real>"sv;
      return true;
    case Value::Type::Text:
      out += "<string>"sv;
      if (!xmlEscaped(out, v.text())) return false;
      out += "</string>"sv;
      return true;
    case Value::Type::Data: xmlData(out, v.data(), depth); return true;
    case Value::Type::Date:
      out += "<date>"sv;
      xmlDateText(v.date().secondsSince1970, out);
      out += "</date>"sv;
      return true;
    case Value::Type::Object: {  // a UID
      out += "<dict>\n"sv;
      tabs(out, depth + 1);
      out += "<key>CF$UID</key>\n"sv;
      tabs(out, depth + 1);
      xmlInteger(out, Value::unsignedInteger(v.uidValue().value_or(0)));
      out += '\n';
      tabs(out, depth);
      out += "</dict>"sv;
      return true;
    }
    case Value::Type::Array: {
      const Array& a = v.array();
      if (a.empty()) {
        out += "<array/>"sv;
        return true;
      }
      out += "<array>\n"sv;
      for (const Value& item : a) {
        tabs(out, depth + 1);
        if (!xmlNode(out, item, depth + 1)) return false;
        out += '\n';
      }
      tabs(out, depth);
      out += "</array>"sv;
      return true;
    }
    case Value::Type::Dictionary: {
      const Dictionary& d = v.dictionary();
      if (d.empty()) {
        out += "<dict/>"sv;
        return true;
      }
      out += "<dict>\n"sv;
      // The pieces around a key, made once for the dictionary's lines; a text value is
      // written here, the usual value of a large list.
      std::string keyOpen, keyClose = "</key>\n";
      tabs(keyOpen, depth + 1);
      keyOpen += "<key>"sv;
      tabs(keyClose, depth + 1);
      const bool textHere = depth + 1 <= kMaxDepth;
      for (const auto& [key, item] : d) {
        out += keyOpen;
        if (!xmlEscaped(out, key)) return false;
        out += keyClose;
        if (const std::string* t = item.ifText(); t && textHere) {
          out += "<string>"sv;
          if (!xmlEscaped(out, *t)) return false;
          out += "</string>\n"sv;
          continue;
        }
        if (!xmlNode(out, item, depth + 1)) return false;
        out += '\n';
      }
      tabs(out, depth);
      out += "</dict>"sv;
      return true;
    }
    case Value::Type::Null: return false;
  }
  return false;
}

// --- binary -------------------------------------------------------------------------------
// bplist00: the objects, then the table of their offsets, then a 32-byte trailer (sizes of an
// offset and of an object reference, the number of objects, the top object, where the table
// starts), all numbers big-endian.

constexpr size_t kBinHeader = 8, kBinTrailer = 32;

uint64_t binUnsigned(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

class BinaryReader {
 public:
  explicit BinaryReader(std::string_view bytes)
      : b_(reinterpret_cast<const uint8_t*>(bytes.data())), n_(bytes.size()) {}

  bool read(Value& out, std::string& error) {
    const bool ok = readAll(out);
    if (!ok) error = error_.empty() ? "binary: malformed object table" : "binary: " + error_;
    return ok;
  }

 private:
  bool failed(std::string what) {
    if (error_.empty()) error_ = std::move(what);
    return false;
  }
  bool readAll(Value& out) {
    if (n_ < kBinHeader + kBinTrailer || std::memcmp(b_, "bplist00", 8) != 0) return failed("no bplist00 header");
    const uint8_t* t = b_ + n_ - kBinTrailer;
    offsetSize_ = t[6], refSize_ = t[7];
    count_ = binUnsigned(t + 8, 8);
    const uint64_t top = binUnsigned(t + 16, 8), table = binUnsigned(t + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
    if (count_ == 0 || top >= count_ || table < kBinHeader || table >= n_ - kBinTrailer) return false;
    if (count_ > (n_ - kBinTrailer - table) / offsetSize_) return false;  // the table fits
    table_ = b_ + table;
    objectsEnd_ = table;
    // Shared containers may be read more than once; a list whose sharing multiplies it
    // beyond any real file's size is refused.
    budget_ = count_ * 32 + 65536;
    active_.assign(static_cast<size_t>(count_), 0);
    return object(top, out, 0);
  }

  bool offsetOf(uint64_t ref, uint64_t& off) const {
    if (ref >= count_) return false;
    off = binUnsigned(table_ + ref * offsetSize_, offsetSize_);
    return off >= kBinHeader && off < objectsEnd_;
  }
  // The length after a marker: its low nibble, or the integer object that follows.
  bool length(uint64_t& at, uint8_t nibble, uint64_t& len) const {
    if (nibble != 0xF) {
      len = nibble;
      return true;
    }
    if (at >= objectsEnd_ || (b_[at] & 0xF0) != 0x10) return false;
    const size_t size = size_t{1} << (b_[at] & 0x0F);
    if (size > 8 || at + 1 + size > objectsEnd_) return false;
    len = binUnsigned(b_ + at + 1, size);
    at += 1 + size;
    return true;
  }
  bool span(uint64_t at, uint64_t count, uint64_t unit) const {
    return unit != 0 && count <= (objectsEnd_ - at) / unit;
  }
  bool ref(uint64_t at, uint64_t i, uint64_t& r) const {
    r = binUnsigned(b_ + at + i * refSize_, refSize_);
    return r < count_;
  }

  bool object(uint64_t index, Value& out, int depth) {
    uint64_t at;
    if (depth > kMaxDepth) return failed("nested too deeply");
    if (budget_ == 0 || !offsetOf(index, at)) return false;
    --budget_;
    const uint8_t marker = b_[at++];
    const uint8_t nibble = marker & 0x0F;
    switch (marker >> 4) {
      case 0x0:
        if (marker == 0x08 || marker == 0x09) {
          out = Value(marker == 0x09);
          return true;
        }
        return false;
      case 0x1: {
        if (nibble > 4) return failed("an integer of more than 16 bytes");
        const size_t size = size_t{1} << nibble;
        if (at + size > objectsEnd_) return false;
        if (size < 8) {
          out = Value(static_cast<int64_t>(binUnsigned(b_ + at, size)));
        } else if (size == 8) {  // eight bytes are signed
          out = Value(static_cast<int64_t>(binUnsigned(b_ + at, 8)));
        } else {
          // Sixteen bytes, signed: what fits from -2^63 to 2^64-1 (the high half all zero, or
          // all ones over a negative low half).
          const uint64_t high = binUnsigned(b_ + at, 8), low = binUnsigned(b_ + at + 8, 8);
          if (high == 0) out = Value::unsignedInteger(low);
          else if (high == ~uint64_t{0} && (low >> 63)) out = Value(static_cast<int64_t>(low));
          else return failed("an integer beyond 64 bits");
        }
        return true;
      }
      case 0x2: {
        if (nibble == 2 && at + 4 <= objectsEnd_) {
          const uint32_t w = static_cast<uint32_t>(binUnsigned(b_ + at, 4));
          float f;
          std::memcpy(&f, &w, 4);
          out = Value(static_cast<double>(f));
          return true;
        }
        if (nibble == 3 && at + 8 <= objectsEnd_) {
          out = Value(realAt(at));
          return true;
        }
        return false;
      }
      case 0x3:
        if (marker != 0x33 || at + 8 > objectsEnd_) return false;
        out = Value(Date{kReferenceDateOffset + realAt(at)});
        return true;
      case 0x4: {
        uint64_t len;
        if (!length(at, nibble, len) || !span(at, len, 1)) return false;
        out = Value(Data(b_ + at, b_ + at + len));
        return true;
      }
      case 0x5:
      case 0x6: {
        std::string s;
        if (!textAt(marker, at, s)) return false;
        out = Value(std::move(s));
        return true;
      }
      case 0x8: {  // a UID: the references of a keyed archive
        const size_t size = static_cast<size_t>(nibble) + 1;
        if (size > 8) return failed("a UID of more than 8 bytes");
        if (at + size > objectsEnd_) return false;
        out = Value::uid(binUnsigned(b_ + at, size));
        return true;
      }
      case 0xA:
      case 0xC: {  // arrays and sets
        uint64_t len;
        if (!length(at, nibble, len) || !span(at, len, refSize_) || !enter(index)) return false;
        Array a;
        a.reserve(static_cast<size_t>(len));
        bool ok = true;
        for (uint64_t i = 0; i < len && ok; ++i) {
          uint64_t r;
          Value item;
          ok = ref(at, i, r) && object(r, item, depth + 1);
          if (ok) a.push_back(std::move(item));
        }
        leave(index);
        if (!ok) return false;
        out = Value(std::move(a));
        return true;
      }
      case 0xD: {
        uint64_t len;
        if (!length(at, nibble, len) || len > std::numeric_limits<uint64_t>::max() / 2 ||
            !span(at, len * 2, refSize_) || !enter(index))
          return false;
        Dictionary d;
        d.reserve(static_cast<size_t>(len));
        bool ok = true;
        std::string key;
        for (uint64_t i = 0; i < len && ok; ++i) {
          uint64_t kr, vr;
          Value item;
          ok = ref(at, i, kr) && ref(at, len + i, vr) && keyAt(kr, key) && object(vr, item, depth + 1);
          if (ok) d.set(key, std::move(item));
        }
        leave(index);
        if (!ok) return false;
        out = Value(std::move(d));
        return true;
      }
      default: return failed("an object of unknown kind");
    }
  }

  // A container inside itself would never end.
  bool enter(uint64_t index) {
    if (active_[static_cast<size_t>(index)]) return false;
    active_[static_cast<size_t>(index)] = 1;
    return true;
  }
  void leave(uint64_t index) { active_[static_cast<size_t>(index)] = 0; }

  double realAt(uint64_t at) const {
    const uint64_t w = binUnsigned(b_ + at, 8);
    double d;
    std::memcpy(&d, &w, 8);
    return d;
  }
  // UTF-16 to UTF-8; a surrogate without its partner has no UTF-8 form and is refused.
  bool utf16At(uint64_t at, uint64_t units, std::string& s) {
    s.clear();
    s.reserve(static_cast<size_t>(units) * 3);
    for (uint64_t i = 0; i < units; ++i) {
      uint32_t u = static_cast<uint32_t>(b_[at + 2 * i]) << 8 | b_[at + 2 * i + 1];
      if (u >= 0xD800 && u <= 0xDFFF) {
        const uint32_t lo = i + 1 < units ? static_cast<uint32_t>(b_[at + 2 * i + 2]) << 8 | b_[at + 2 * i + 3] : 0;
        if (u > 0xDBFF || lo < 0xDC00 || lo > 0xDFFF) return failed("a UTF-16 string with an unpaired surrogate");
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
      appendUtf8(s, u);
    }
    return true;
  }
  // A string object (0x5 one byte a character, 0x6 UTF-16) after its marker; NULs stay.
  // One-byte strings are ASCII as written; other bytes are taken when they are UTF-8.
  bool textAt(uint8_t marker, uint64_t at, std::string& s) {
    uint64_t len;
    if ((marker >> 4) == 0x5) {
      if (!length(at, marker & 0x0F, len) || !span(at, len, 1)) return false;
      s.assign(reinterpret_cast<const char*>(b_ + at), static_cast<size_t>(len));
      return validUtf8(s) || failed("a one-byte string that is no UTF-8");
    }
    if (!length(at, marker & 0x0F, len) || !span(at, len, 2)) return false;
    return utf16At(at, len, s);
  }
  // Keys are strings.
  bool keyAt(uint64_t index, std::string& key) {
    uint64_t at;
    if (!offsetOf(index, at)) return false;
    const uint8_t marker = b_[at++];
    if ((marker >> 4) != 0x5 && (marker >> 4) != 0x6) return failed("a dictionary key that is no string");
    return textAt(marker, at, key);
  }

  const uint8_t* b_;
  size_t n_;
  const uint8_t* table_ = nullptr;
  uint64_t objectsEnd_ = 0, count_ = 0, budget_ = 0;
  size_t offsetSize_ = 0, refSize_ = 0;
  std::vector<uint8_t> active_;
  std::string error_;
};

// The seconds after the reference date a binary date carries.
double binaryDate(const Date& d) { return d.secondsSince1970 - kReferenceDateOffset; }

class BinaryWriter {
 public:
  bool write(const Value& root, std::string& out) {
    if (!flatten(root, 0)) return false;
    const uint64_t count = objects_.size();
    refSize_ = bytesFor(count - 1);
    out.reserve(out.size() + estimate_ + count * (refSize_ + 4) + kBinTrailer);
    out.assign("bplist00");
    std::vector<uint64_t> offsets(static_cast<size_t>(count));
    for (size_t i = 0; i < objects_.size(); ++i) {
      offsets[i] = out.size();
      emit(objects_[i], out);
    }
    const uint64_t table = out.size();
    const size_t offsetSize = bytesFor(table);
    for (uint64_t off : offsets) put(out, off, offsetSize);
    out.append(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(refSize_);
    put(out, count, 8);
    put(out, 0, 8);  // the top object comes first
    put(out, table, 8);
    return true;
  }

 private:
  // One object of the list: a value (a container, or a scalar written as it stands), or a
  // text of its own (keys and texts, each written once however often they occur).
  struct Object {
    const Value* value = nullptr;
    std::string_view text;
    size_t children = 0;  // where the container's references start in refs_
    size_t count = 0;     // a dictionary's entries as written
  };

  static size_t bytesFor(uint64_t v) {
    if (v <= 0xFF) return 1;
    if (v <= 0xFFFF) return 2;
    if (v <= 0xFFFFFFFFull) return 4;
    return 8;
  }
  static void put(std::string& out, uint64_t v, size_t size) {
    for (size_t i = size; i-- > 0;) out += static_cast<char>(v >> (8 * i));
  }

  uint64_t textObject(std::string_view s) {
    auto [it, added] = texts_.try_emplace(s, objects_.size());
    if (added) {
      Object o;
      o.text = s;
      objects_.push_back(o);
      estimate_ += s.size() * 2 + 9;
    }
    return it->second;
  }

  // A number, date or data block equal to one already listed is that object again.
  bool scalarSeen(const Value& v) {
    std::unordered_map<uint64_t, uint64_t>* seen = nullptr;
    uint64_t bits = 0;
    switch (v.type()) {
      case Value::Type::Bool: seen = &bools_, bits = v.boolValue() ? 1 : 0; break;
      case Value::Type::Integer:
        seen = v.isLargeUnsigned() ? &unsigned_ : &integers_, bits = v.unsignedIntegerValue();
        break;
      case Value::Type::Double: {
        const double d = v.doubleValue();
        std::memcpy(&bits, &d, 8);
        seen = &reals_;
        break;
      }
      case Value::Type::Date: {
        const double d = binaryDate(v.date());
        std::memcpy(&bits, &d, 8);
        seen = &dates_;
        break;
      }
      case Value::Type::Object: {
        const auto u = v.uidValue();
        if (!u) return false;
        seen = &uids_, bits = *u;
        break;
      }
      case Value::Type::Data: {
        const Data& d = v.data();
        auto [it, added] = data_.try_emplace(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()),
                                             objects_.size());
        last_ = it->second;
        return !added;
      }
      default: return false;
    }
    auto [it, added] = seen->try_emplace(bits, objects_.size());
    last_ = it->second;
    return !added;
  }

  // Numbers the objects, containers before their contents, and notes each container's
  // references. last_ is the number the value got.
  bool flatten(const Value& v, int depth) {
    if (depth > kMaxDepth) return false;
    if (v.isText()) {
      last_ = textObject(v.text());
      return true;
    }
    if (scalarSeen(v)) return true;
    const size_t index = objects_.size();
    last_ = index;
    Object o;
    o.value = &v;
    objects_.push_back(o);
    switch (v.type()) {
      case Value::Type::Bool:
      case Value::Type::Integer:
      case Value::Type::Double:
      case Value::Type::Date:
      case Value::Type::Object:
        estimate_ += 17;
        return true;
      case Value::Type::Data:
        estimate_ += v.data().size() + 9;
        return true;
      case Value::Type::Array: {
        const Array& a = v.array();
        const size_t first = refs_.size();
        objects_[index].children = first;
        refs_.resize(first + a.size());
        for (size_t i = 0; i < a.size(); ++i) {
          if (!flatten(a[i], depth + 1)) return false;
          refs_[first + i] = last_;
        }
        estimate_ += 9;
        last_ = index;
        return true;
      }
      case Value::Type::Dictionary: {
        const Dictionary& d = v.dictionary();
        const size_t n = d.size();
        const size_t first = refs_.size();
        objects_[index].children = first;
        objects_[index].count = n;
        refs_.resize(first + 2 * n);
        size_t i = 0;
        auto entry = [&](std::string_view key, const Value& item) {
          refs_[first + i] = textObject(key);
          if (!flatten(item, depth + 1)) return false;
          refs_[first + n + i] = last_;
          ++i;
          return true;
        };
        for (const auto& [key, item] : d)
          if (!entry(key, item)) return false;
        estimate_ += 9;
        last_ = index;
        return true;
      }
      case Value::Type::Text:
      case Value::Type::Null: return false;
    }
    return false;
  }

  static void marker(std::string& out, uint8_t kind, uint64_t len) {
    if (len < 15) {
      out += static_cast<char>(kind << 4 | len);
      return;
    }
    out += static_cast<char>(kind << 4 | 0x0F);
    const size_t size = bytesFor(len);
    out += static_cast<char>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3));
    put(out, len, size);
  }
  static void real(std::string& out, uint8_t markerByte, double d) {
    uint64_t w;
    std::memcpy(&w, &d, 8);
    out += static_cast<char>(markerByte);
    put(out, w, 8);
  }

  void emit(const Object& o, std::string& out) const {
    if (!o.value) {
      textBytes(o.text, out);
      return;
    }
    const Value& v = *o.value;
    switch (v.type()) {
      case Value::Type::Bool: out += static_cast<char>(v.boolValue() ? 0x09 : 0x08); return;
      case Value::Type::Integer: {
        const uint64_t u = v.unsignedIntegerValue();
        if (v.isLargeUnsigned()) {  // sixteen signed bytes, the high half zero
          out += static_cast<char>(0x14);
          put(out, 0, 8);
          put(out, u, 8);
          return;
        }
        // Negative numbers take all eight bytes (the readers take eight as signed).
        const size_t size = v.integerValue() < 0 ? 8 : bytesFor(u);
        out += static_cast<char>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3));
        put(out, u, size);
        return;
      }
      case Value::Type::Object: {  // a UID
        const uint64_t u = v.uidValue().value_or(0);
        const size_t size = bytesFor(u);
        out += static_cast<char>(0x80 | (size - 1));
        put(out, u, size);
        return;
      }
      case Value::Type::Double: real(out, 0x23, v.doubleValue()); return;
      case Value::Type::Date: real(out, 0x33, binaryDate(v.date())); return;
      case Value::Type::Data: {
        const Data& d = v.data();
        marker(out, 0x4, d.size());
        out.append(reinterpret_cast<const char*>(d.data()), d.size());
        return;
      }
      case Value::Type::Array: {
        const size_t n = v.array().size();
        marker(out, 0xA, n);
        for (size_t i = 0; i < n; ++i) put(out, refs_[o.children + i], refSize_);
        return;
      }
      case Value::Type::Dictionary: {
        const size_t n = o.count;
        marker(out, 0xD, n);
        for (size_t i = 0; i < 2 * n; ++i) put(out, refs_[o.children + i], refSize_);
        return;
      }
      default: return;
    }
  }

  // ASCII as it is (NULs too: the length is written), anything else as UTF-16. The text is
  // UTF-8 (plistWritable).
  static void textBytes(std::string_view s, std::string& out) {
    bool ascii = true;
    for (unsigned char c : s)
      if (c >= 0x80) {
        ascii = false;
        break;
      }
    if (ascii) {
      marker(out, 0x5, s.size());
      out.append(s.data(), s.size());
      return;
    }
    std::u16string units;
    units.reserve(s.size());
    eachUtf8(s, [&](uint32_t cp) {
      if (cp >= 0x10000) {
        units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        units += static_cast<char16_t>(cp);
      }
    });
    marker(out, 0x6, units.size());
    for (char16_t u : units) {
      out += static_cast<char>(u >> 8);
      out += static_cast<char>(u & 0xFF);
    }
  }

  std::vector<Object> objects_;
  std::vector<uint64_t> refs_;
  std::unordered_map<std::string_view, uint64_t> texts_, data_;
  std::unordered_map<uint64_t, uint64_t> bools_, integers_, unsigned_, reals_, dates_, uids_;
  uint64_t last_ = 0;
  size_t refSize_ = 1;
  size_t estimate_ = 0;
};

bool looksBinary(std::string_view b) { return b.size() >= 8 && b.substr(0, 6) == "bplist"; }

std::optional<std::string> binaryText(const Value& v) {
  if (!plistWritable(v, PlistFormat::Binary, 0)) return std::nullopt;
  std::string out;
  if (!BinaryWriter().write(v, out)) return std::nullopt;
  return out;
}

// The value, or what of it the format can carry (the rest named in leftOut).
const Value* writableForm(const Value& v, PlistFormat format, Value& store, std::vector<std::string>& leftOut) {
  if (plistWritable(v, format, 0)) return &v;
  if (!plistPruned(v, format, 0, "", store, leftOut)) return nullptr;
  return &store;
}

std::string utcStamp() {
  const auto now = std::chrono::system_clock::now();
  const int64_t secs = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  int64_t y;
  unsigned m, d;
  const int64_t days = floorDiv(secs, 86400), inDay = secs - days * 86400;
  civilFromDays(days, y, m, d);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld%02u%02uT%02lld%02lld%02lldZ", static_cast<long long>(y), m, d,
                static_cast<long long>(inDay / 3600), static_cast<long long>(inDay / 60 % 60),
                static_cast<long long>(inDay % 60));
  return buf;
}

}  // namespace

bool isPlistValue(const Value& v) { return plistWritable(v, PlistFormat::Binary, 0); }

std::optional<Value> plistFromBytes(std::string_view bytes, PlistFormat* format, std::string* error) {
  std::string why;
  std::optional<Value> out;
  if (bytes.empty()) {
    why = "empty";
  } else if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    why = "too large";
  } else if (looksBinary(bytes)) {
    Value v;
    if (BinaryReader(bytes).read(v, why)) {
      out = std::move(v);
      if (format) *format = PlistFormat::Binary;
    }
  } else {
    Value v;
    if (PlainXmlScanner().read(bytes, v) || XmlStreamReader().read(bytes, v) || XmlReader().read(bytes, v, why)) {
      out = std::move(v);
      if (format) *format = PlistFormat::Xml;
    }
  }
  if (!out && error) *error = why;
  return out;
}

std::optional<Value> plistFromXmlTree(std::string_view bytes, std::string* error) {
  std::string why = "empty";
  Value v;
  if (!bytes.empty() && bytes.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max()) &&
      XmlReader().read(bytes, v, why))
    return v;
  if (error) *error = why;
  return std::nullopt;
}

std::optional<Value> readPlistFile(const std::string& path, PlistFormat* format, std::string* error) {
  auto bytes = readFileText(path);
  if (!bytes) {
    if (error) *error = "cannot be read";
    return std::nullopt;
  }
  return plistFromBytes(*bytes, format, error);
}

PlistFileRead readKeptPlistFile(const std::string& path, std::optional<Value::Type> root, bool setAside,
                                bool emptyIsDamage) {
  PlistFileRead r;
  auto attrs = FileManager::attributesOfItem(path);
  if (!attrs || attrs->isDirectory) return r;  // missing
  // A file made empty to be written later holds nothing yet; one only ever replaced whole
  // was emptied by something else.
  if (attrs->size == 0 && !emptyIsDamage) return r;
  std::string error = "an empty file";
  std::optional<Value> v;
  if (attrs->size != 0) v = readPlistFile(path, nullptr, &error);
  if (v && root && v->type() != *root) {
    error = "the top value is no " + std::string(*root == Value::Type::Array ? "array" : "dictionary");
    v.reset();
  }
  if (v) {
    r.state = PlistFileState::Read;
    r.value = std::move(v);
    return r;
  }
  r.state = PlistFileState::Damaged;
  r.error = error;
  std::string line = "property list damaged: " + path + " (" + error + ")";
  if (setAside) {
    // Kept beside, so the next write of this file cannot replace what it held.
    std::string aside = path + ".corrupt-" + utcStamp();
    for (int i = 1; FileManager::fileExists(aside); ++i) aside = path + ".corrupt-" + utcStamp() + "-" + std::to_string(i);
    if (std::rename(path.c_str(), aside.c_str()) == 0) {
      r.keptAs = aside;
      line += ", kept as " + aside;
    } else {
      line += ", could not be set aside";
    }
  }
  logLine(line);
  return r;
}

namespace {
// The XML document of a value; false when the value has no XML form whole.
bool xmlDocument(const Value& v, std::string& out) {
  out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";
  if (!xmlNode(out, v, 0)) return false;
  out += "\n</plist>\n";
  return true;
}
}  // namespace

namespace {
// Why a value has no form in the format: the first thing left out, with its place.
void whyUnwritable(const Value& v, PlistFormat format, std::string* error) {
  if (!error) return;
  Value store;
  std::vector<std::string> leftOut;
  plistPruned(v, format, 0, "", store, leftOut);
  *error = leftOut.empty() ? std::string("no property-list form") : leftOut.front();
}
}  // namespace

std::optional<std::string> plistToXml(const Value& v, std::string* error) {
  std::string out;
  if (!xmlDocument(v, out)) {
    whyUnwritable(v, PlistFormat::Xml, error);
    return std::nullopt;
  }
  return out;
}

std::optional<Data> plistToBinary(const Value& v, std::string* error) {
  auto bin = binaryText(v);
  if (!bin) {
    whyUnwritable(v, PlistFormat::Binary, error);
    return std::nullopt;
  }
  return Data(reinterpret_cast<const uint8_t*>(bin->data()), reinterpret_cast<const uint8_t*>(bin->data()) + bin->size());
}

bool writePlistFile(const std::string& path, const Value& v, PlistFormat format, bool atomically,
                    std::vector<std::string>* leftOut) {
  // The thread's document buffer stays between writes (up to a few megabytes): a large list
  // written again, as the market menu is, then takes no new memory, and no large block is
  // freed, which would make the allocator sweep every small free block.
  thread_local std::string kept;
  std::string doc = std::move(kept);
  struct Keep {
    std::string& doc;
    ~Keep() {
      if (doc.capacity() <= (8u << 20)) kept = std::move(doc);
    }
  } keep{doc};
  // The usual value has an XML form whole: checked as it is written, in one walk.
  if (format == PlistFormat::Xml && xmlDocument(v, doc)) {
    if (leftOut) leftOut->clear();
    return writeFile(path, doc, atomically);
  }
  Value store;
  std::vector<std::string> dropped;
  const Value* writable = writableForm(v, format, store, dropped);
  for (const auto& d : dropped) logLine("property list " + path + ": left out " + d);
  if (leftOut) *leftOut = dropped;
  if (!writable) return false;
  if (format == PlistFormat::Binary) {
    auto bin = binaryText(*writable);
    return bin && writeFile(path, *bin, atomically);
  }
  return xmlDocument(*writable, doc) && writeFile(path, doc, atomically);
}

namespace {
bool identical(const Value& a, const Value& b, int depth) {
  if (a.type() != b.type() || depth > kMaxDepth) return false;
  auto sameReal = [](double x, double y) {
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
    return std::memcmp(&x, &y, sizeof x) == 0;
  };
  switch (a.type()) {
    case Value::Type::Null: return true;
    case Value::Type::Bool: return a.boolValue() == b.boolValue();
    case Value::Type::Integer:
      return a.isLargeUnsigned() == b.isLargeUnsigned() && a.unsignedIntegerValue() == b.unsignedIntegerValue();
    case Value::Type::Double: return sameReal(a.doubleValue(), b.doubleValue());
    case Value::Type::Date: return sameReal(a.date().secondsSince1970, b.date().secondsSince1970);
    case Value::Type::Text: return a.text() == b.text();
    case Value::Type::Data: return a.data() == b.data();
    case Value::Type::Object: return a.uidValue() ? a.uidValue() == b.uidValue() : a.object() == b.object();
    case Value::Type::Array:
      if (a.count() != b.count()) return false;
      for (size_t i = 0; i < a.count(); ++i)
        if (!identical(a.array()[i], b.array()[i], depth + 1)) return false;
      return true;
    case Value::Type::Dictionary: {
      const Dictionary &x = a.dictionary(), &y = b.dictionary();
      if (x.size() != y.size()) return false;
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
        if (i->first != j->first || !identical(i->second, j->second, depth + 1)) return false;
      return true;
    }
  }
  return false;
}
}  // namespace

bool plistIdentical(const Value& a, const Value& b) { return identical(a, b, 0); }

}  // namespace ns
