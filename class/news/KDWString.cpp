/*
 * Tests, transforms and measures texts. The tests and transformations work on UTF-8 bytes or code
 * points, whereas substringFrom and the cut index of the row-limited GetTextHeight_Width count
 * UTF-16 units. All measuring functions end in kdwBounding, either directly with a default
 * paragraph style or through kdwMeasured with line spacing and tail truncation. The row-limited
 * function builds on both: heights decide whether the text must be cut, and widths of growing
 * pieces decide where. The one thing this code keeps between calls is a small table of line
 * heights for each thread.
 */
#include "KDWString.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <system_error>
#include <tuple>
#include <vector>

#include "foundation/Text.h"
#include "graphics/Color.h"
#include "graphics/Text.h"

namespace {

// Calls fn for each code point; malformed bytes come as a negative value.
template <class Fn>
bool kdwEveryCodePoint(std::string_view s, Fn fn) {
  // U8_NEXT wants unsigned bytes and 32-bit indexes. It moves i on by itself, past malformed bytes
  // as well, so the loop ends for any content.
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const int32_t n = static_cast<int32_t>(s.size());
  int32_t i = 0;
  while (i < n) {
    UChar32 c;
    U8_NEXT(p, i, n, c);
    // The first refusal by fn stops the walk and becomes the result. An empty text never calls fn
    // and gives true.
    if (!fn(c)) return false;
  }
  return true;
}

bool kdwIsWhiteOrNewline(UChar32 c) {
  if (c == '\t' || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) return true;
  // The space separators include the no-break space and the ideographic space U+3000. The sign
  // test keeps malformed bytes, which arrive negative, from counting as white.
  return c >= 0 && u_charType(c) == U_SPACE_SEPARATOR;
}

bool kdwFullMatch(std::string_view pattern, std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  auto p = icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
  // The matcher refers to this string without copying it, so t must outlive m; being declared
  // first, it is destroyed last.
  auto t = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::unique_ptr<icu::RegexMatcher> m(new icu::RegexMatcher(p, t, 0, status));
  if (U_FAILURE(status)) return false;
  // matches() needs the pattern to cover the whole text, so the patterns carry no anchors. An
  // error while matching counts as no match.
  UBool ok = m->matches(status);
  return U_SUCCESS(status) && ok;
}

// The format must consume exactly one double, since v is the only argument passed.
std::string kdwFormat(const char* fmt, double v) {
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, fmt, v);
  if (n < 0) return {};
  // snprintf returns the full length without the terminator even when it had to cut, so a length
  // equal to the buffer size is already too long.
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  // "%f" of a huge single-precision product runs to 39 digits and more.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  // The string was made one byte longer for the terminator, which the resize then removes.
  std::snprintf(out.data(), out.size(), fmt, v);
  out.resize(static_cast<size_t>(n));
  return out;
}

// "%f" of the value, without printf's format parsing: the same digits (to_chars with a
// precision prints as printf does).
std::string kdwFixed6(double v) {
  // The largest double in this form takes a sign, 309 digits, a point and 6 decimals, 317
  // characters in all, so it fits.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) return kdwFormat("%f", v);
  return std::string(buf, r.ptr);
}

// The toolkit takes a side of 0 as unlimited; the platform's callers pass the largest float.
double kdwSide(double v) { return (!std::isfinite(v) || v <= 0 || v >= 1e9) ? 0 : v; }

cg::Size kdwBounding(std::string_view text, const cg::Font& font, double width, double height,
                     const cg::ParagraphStyle* paragraph) {
  // Empty text measures zero by zero without a layout, so the height functions do not return one
  // line's height for it.
  if (text.empty()) return {0, 0};
  cg::TextAttributes a;
  a.font = font;
  // A null paragraph means plain measuring: no colour is set and the default paragraph style is
  // used.
  if (paragraph) a.foregroundColor = cg::Color::black();
  cg::AttributedString s(std::string(text), a, paragraph ? *paragraph : cg::ParagraphStyle{});
  return cg::boundingSize(s, font, {kdwSide(width), kdwSide(height)});
}

// The attribute set of the GetTextHeight family: the line spacing, the system font and the
// dark text colour, the last visible line truncated.
cg::Size kdwMeasured(std::string_view text, double width, double fontSize, double lineSpace) {
  cg::ParagraphStyle p;
  // NaN, infinite and negative spacings all count as none.
  p.lineSpacing = std::isfinite(lineSpace) && lineSpace > 0 ? lineSpace : 0;
  p.lineBreakMode = cg::LineBreakMode::TruncateTail;
  return kdwBounding(text, cg::Font::systemFont(fontSize), width, kKDWUnlimited, &p);
}

// The height of one line ("我们") of the GetTextHeight family: the same for every text of a
// width, size and spacing, so it is measured once a thread.
double kdwLineHeight(double width, double fontSize, double lineSpace) {
  // One table for each thread, so no lock is needed.
  thread_local std::map<std::tuple<double, double, double>, double> measured;
  const auto key = std::make_tuple(width, fontSize, lineSpace);
  if (auto it = measured.find(key); it != measured.end()) return it->second;
  const double h = kdwMeasured("我们", width, fontSize, lineSpace).height;
  // The table stops growing at 64 entries. Further combinations are still answered, but measured
  // on every call.
  if (measured.size() < 64) measured.emplace(key, h);
  return h;
}

// Characters whose pieces measure alone as far apart as their ends lie on one line of the
// whole text: no controls, breaks, tabs, joiners, marks, right-to-left or complex scripts.
bool kdwPlainCharacter(char32_t c) {
  // The gaps between the ranges matter as much as the ranges. Combining marks at U+0300, the
  // zero-width characters at U+200B and the line separators at U+2028 fall into them, and so do
  // surrogates, so a character outside the basic plane is refused by its first half.
  return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x24F) || (c >= 0x370 && c <= 0x52F) ||
         (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0x20A0 && c <= 0x20CF) ||
         (c >= 0x2100 && c <= 0x23FF) || (c >= 0x2460 && c <= 0x27BF) || (c >= 0x2E80 && c <= 0x2FDF) ||
         (c >= 0x3000 && c <= 0x312F) || (c >= 0x3190 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

// Pairs a font may kern (the distance of two ends then differs from the piece alone by the
// kerning of the last character with the next): the non-CJK ones.
bool kdwMayKern(char16_t c) { return c < 0x2E80; }

// Where each UTF-16 boundary of the text lies on one line of it in the system font of the
// size, from one layout; empty when the text has a character outside the plain set, so
// that each piece is measured alone.
std::vector<double> kdwPieceOffsets(const std::u16string& units, std::string_view text, double fontSize) {
  for (char16_t c : units)
    if (!kdwPlainCharacter(c)) return {};
  const cg::Font font = cg::Font::systemFont(fontSize);
  // From the measuring cache where the text allows it; the layout answers the same.
  if (auto quick = cg::caretOffsetsOnOneLine(std::string(text), font); quick && quick->size() == units.size() + 1)
    return *quick;
  // The slower way: lay out the whole text with no side limited and read the boundaries from its
  // single line.
  cg::TextAttributes a;
  a.font = font;
  cg::TextLayout layout(cg::AttributedString(std::string(text), a, cg::ParagraphStyle{}), *a.font);
  // With more than one line, offsets of the first would not cover the text.
  if (layout.lineCount() != 1) return {};
  std::vector<double> x = layout.caretOffsets(0);
  // n units have n + 1 boundaries: "我们" needs three. The caller indexes up to the text's length,
  // so a result of another size must not get through.
  if (x.size() != units.size() + 1) return {};
  return x;
}

}  // namespace

// --- tests -----------------------------------------------------------------------------

bool isEffective(std::string_view text) { return !text.empty() && text != "(null)" && text != "<null>"; }

bool isEffective(const std::optional<std::string>& text) { return text && isEffective(std::string_view(*text)); }

// Elements of an array are not looked at, so an array holding just a null is effective.
bool isEffective(const ns::Value& value) {
  if (const auto* t = value.ifText()) return isEffective(std::string_view(*t));
  if (const auto* a = value.ifArray()) return !a->empty();
  return false;
}

// The exact opposite of isEffective for the same text; a change to the placeholder forms has to be
// made in both.
bool isInvalid(std::string_view text) { return text.empty() || text == "(null)" || text == "<null>"; }

bool isBlank(std::string_view text) { return ns::trimWhitespaceAndNewlines(text).empty(); }

// Unlike isEffective, this refuses a text of blanks alone but accepts "<null>".
bool isValid(std::string_view text) { return !ns::trimWhitespaceAndNewlines(text).empty() && text != "(null)"; }

bool containsString(std::string_view text, std::string_view needle) { return ns::containsString(text, needle); }

bool isBeginsWith(std::string_view text, std::string_view prefix) {
  // substr shortens its count to what is there, so a text shorter than the prefix compares
  // unequal.
  return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

bool isEndssWith(std::string_view text, std::string_view suffix) {
  // The size test must come before the subtraction, which would otherwise wrap around and make
  // substr throw.
  return !suffix.empty() && text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isInThisarray(std::string_view text, const ns::Array& array) {
  // Elements that are not text are passed over, so the number 5 does not match "5".
  for (const auto& v : array)
    if (const auto* t = v.ifText(); t && *t == text) return true;
  return false;
}

bool containsOnlyLetters(std::string_view text) {
  // Marks count as letters, so an accent stored as a separate code point passes. An empty text
  // passes as well.
  return kdwEveryCodePoint(text, [](UChar32 c) { return c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)); });
}

bool containsOnlyNumbers(std::string_view text) {
  // Only ASCII digits pass, so full-width digits fail here although containsOnlyNumbersAndLetters
  // accepts them. An empty text gives true.
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool containsOnlyNumbersAndLetters(std::string_view text) {
  return kdwEveryCodePoint(
      text, [](UChar32 c) { return c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)); });
}

bool IsPureInt(std::string_view text) {
  // Returns the index of the first character at or after i that is not white, or the text's size.
  auto skip = [&](size_t i) {
    while (i < text.size()) {
      const auto* p = reinterpret_cast<const uint8_t*>(text.data());
      int32_t j = static_cast<int32_t>(i);
      UChar32 c;
      U8_NEXT(p, j, static_cast<int32_t>(text.size()), c);
      if (!kdwIsWhiteOrNewline(c)) break;
      i = static_cast<size_t>(j);
    }
    return i;
  };
  size_t i = skip(0);
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Digits are counted but not converted, so the size of the number does not matter. " +42 "
  // passes; "+" has no digit and "4.2" stops at the point, so both fail.
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (digits == 0) return false;
  return skip(i) == text.size();
}

bool isValidEmail(std::string_view text) {
  return kdwFullMatch("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}", text);
}

// Matches exactly 7 or 10 digits, the first of them one of 2, 3, 5, 6, 8 and 9.
bool isVAlidPhoneNumber(std::string_view text) { return kdwFullMatch("[235689][0-9]{6}([0-9]{3})?", text); }

bool isValidUrl(std::string_view text) {
  std::string_view rest;
  if (text.substr(0, 7) == "http://")
    rest = text.substr(7);
  else if (text.substr(0, 8) == "https://")
    rest = text.substr(8);
  else
    return false;
  bool separator = false;
  bool ok = kdwEveryCodePoint(rest, [&](UChar32 c) {
    if (c == '.' || c == '/' || c == '|') {
      separator = true;
      return true;
    }
    if (c == '-' || c == '_') return true;
    if (c < 0) return false;
    // The word characters of the platform's patterns.
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(c) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) ||
           c == 0x200C || c == 0x200D;
  });
  return ok && separator;
}

// --- transformations -------------------------------------------------------------------

std::string removeWhiteSpacesFromString(std::string_view text) { return ns::trimWhitespaceAndNewlines(text); }

std::string removeSpacesAndNewline(std::string_view text) {
  std::string out;
  // Working on bytes cannot split a character, because these three are ASCII and never occur
  // inside a longer UTF-8 sequence. Tabs between words stay.
  for (char c : ns::trimWhitespaceAndNewlines(text))
    if (c != '\r' && c != '\n' && c != ' ') out += c;
  return out;
}

int64_t countNumberOfWords(std::string_view text) {
  int64_t words = 0;
  bool inWord = false;
  kdwEveryCodePoint(text, [&](UChar32 c) {
    bool white = kdwIsWhiteOrNewline(c);
    // A word is counted where it begins, so runs of blanks add nothing: "  a  b " gives 2.
    if (!white && !inWord) ++words;
    inWord = !white;
    return true;
  });
  return words;
}

std::string replaceCharcter(std::string_view text, std::string_view target, std::string_view replacement) {
  return ns::replaceOccurrences(text, target, replacement);
}

std::string substringFrom(std::string_view text, int64_t from, int64_t to) {
  // The start is raised to 0 before the length is computed, so (-2, 2) yields the first two units.
  // The check after it keeps the subtraction from giving a negative length.
  if (from < 0) from = 0;
  if (to <= from) return {};
  return ns::utf16Substring(text, static_cast<size_t>(from), static_cast<size_t>(to - from));
}

std::string addString(std::string_view text, const std::optional<std::string>& tail) {
  std::string out(text);
  if (tail) out += *tail;
  return out;
}

std::string removeSubString(std::string_view text, std::string_view part) {
  if (part.empty()) return std::string(text);
  // Only the first occurrence is removed: "abab" without "ab" is "ab".
  size_t at = text.find(part);
  if (at == std::string_view::npos) return std::string(text);
  std::string out(text.substr(0, at));
  out.append(text.substr(at + part.size()));
  return out;
}

std::string StringFromArray(const ns::Array& array) {
  std::string out;
  for (size_t i = 0; i < array.size(); ++i) {
    if (i) out += ' ';
    out += array[i].description();
  }
  return out;
}

std::vector<std::string> GetArray(std::string_view text) { return ns::componentsSeparatedByString(text, " "); }

ns::Data convertToData(std::string_view text) { return ns::Data(text.begin(), text.end()); }

std::optional<std::string> StringFromData(const ns::Data& data) {
  std::string s(data.begin(), data.end());
  if (!ns::isValidUtf8(s)) return std::nullopt;
  return s;
}

ns::Array separateToDictArray(std::string_view text) {
  ns::Array out;
  if (!isEffective(text)) return out;
  // For "p?a=1&b&c=x=y" the last piece is "a=1&b&c=x=y", which gives {a: 1} and {c: x}. Each pair
  // gets a dictionary of its own, so a repeated key does not overwrite the earlier one.
  auto pieces = ns::componentsSeparatedByString(text, "?");
  for (const auto& part : ns::componentsSeparatedByString(pieces.back(), "&")) {
    auto kv = ns::componentsSeparatedByString(part, "=");
    if (kv.size() < 2) continue;
    ns::Dictionary d;
    d.set(kv[0], kv[1]);
    out.push_back(std::move(d));
  }
  return out;
}

std::string Multiply(std::string_view text, float factor) {
  float product = static_cast<float>(ns::textDoubleValue(text)) * factor;
  return kdwFormat("%.2f", product);
}

std::string Multiply_Percent(std::string_view text, float factor) {
  float product = static_cast<float>(ns::textDoubleValue(text)) * factor;
  // The factor does the scaling to percent: "0.256" times 100 gives "25.60%". The doubled sign
  // prints one "%".
  return kdwFormat("%.2f%%", product);
}

std::string Multiply(std::string_view text, float factor, int64_t reserve) {
  static const char* const kFormats[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.5f", "%.6f"};
  float product = static_cast<float>(ns::textDoubleValue(text)) * factor;
  // The number of decimals is the index into the formats, so the range is tested before the table
  // is read.
  return kdwFormat(reserve >= 0 && reserve <= 6 ? kFormats[reserve] : "%f", product);
}

std::string HundredToOne(std::string_view text) {
  float v = static_cast<float>(ns::textDoubleValue(text));
  // Only exactly 100 or -100 is converted: "100" becomes "1.000000", while "50" comes back
  // unchanged.
  if (v == 100.0f || v == -100.0f) return kdwFormat("%f", v / 100.0f);
  return std::string(text);
}

// --- measurement -----------------------------------------------------------------------

double getHeightWithFont(std::string_view text, const cg::Font& font, double width) {
  return kdwBounding(text, font, width, kKDWUnlimited, nullptr).height;
}

double getWidthtWithFont(std::string_view text, const cg::Font& font, double height) {
  return kdwBounding(text, font, kKDWUnlimited, height, nullptr).width;
}

double GetWidth_FontSize(std::string_view text, double fontSize) {
  return kdwBounding(text, cg::Font::systemFont(fontSize), kKDWUnlimited, 23, nullptr).width;
}

float GetWidth_WithHeight(std::string_view text, float height, float fontSize) {
  return static_cast<float>(kdwBounding(text, cg::Font::systemFont(fontSize), kKDWUnlimited, height, nullptr).width);
}

float GetTextHeight_Width(std::string_view text, double width, double fontSize) {
  // A spacing of 0 still uses the paragraph style of the family, with tail truncation, unlike
  // getHeightWithFont.
  return static_cast<float>(kdwMeasured(text, width, fontSize, 0).height);
}

float GetTextHeight_Width(std::string_view text, double width, double fontSize, double lineSpace) {
  return static_cast<float>(kdwMeasured(text, width, fontSize, lineSpace).height);
}

float GetHeight_WithWidth(std::string_view text, float width, float fontSize, float lineSpacing) {
  cg::Font font = cg::Font::systemFont(fontSize);
  float h = static_cast<float>(kdwBounding(text, font, width, kKDWUnlimited, nullptr).height);
  // The line height is cut to a whole number before it divides the text's height.
  float line = std::trunc(static_cast<float>(kdwBounding("我", font, width, kKDWUnlimited, nullptr).height));
  // Written as a negation so that NaN is caught along with 0. Without a usable line height there
  // is no row count, and the plain height is returned.
  if (!(line > 0)) return h;
  // The spacing is added by arithmetic, not by the layout: a height of 60 with lines of 20 and a
  // spacing of 4 gives 60 + 3 * 4 = 72.
  return h + std::trunc(h / line) * lineSpacing;
}

std::vector<std::string> GetTextHeight_Width(std::string_view text, double width, double fontSize, double lineSpace,
                                             int32_t maxRow) {
  // A limit below 1 would never be reached by the row count below.
  const int32_t rows = maxRow < 1 ? 1 : maxRow;
  const double whole = kdwMeasured(text, width, fontSize, lineSpace).height;
  const double line = kdwLineHeight(width, fontSize, lineSpace);
  const std::u16string units = ns::utf8ToUtf16(text);
  const int64_t length = static_cast<int64_t>(units.size());
  // With a line height of 20 and a limit of 2, a full height of 39 returns here uncut and one of
  // 40 goes on to the search. An unusable line height also returns here, before any division by
  // it.
  if (!(line > 0) || static_cast<float>(whole) / static_cast<float>(line) < static_cast<float>(rows)) {
    char count[32];
    std::snprintf(count, sizeof count, "%lld", static_cast<long long>(length));
    return {kdwFixed6(whole), kdwFixed6(whole), count};
  }
  int64_t cut = 0;
  if (length >= 2) {
    // The piece under test is [start, end) in UTF-16 units, and full counts the rows filled so
    // far.
    int64_t start = 0, end = 1;
    int32_t full = 0;
    const float rowHeight = static_cast<float>(fontSize + lineSpace);
    // The pieces' widths from one layout of the whole text where its characters allow it;
    // a piece whose end could kern with the next character, near the limit, is measured.
    const std::vector<double> x = kdwPieceOffsets(units, text, fontSize);
    auto pieceWidth = [&](int64_t from, int64_t to) {
      const auto f = static_cast<size_t>(from), t = static_cast<size_t>(to);
      if (!x.empty()) {
        const auto w = static_cast<float>(x[t] - x[f]);
        // The next character is read only after t is known to lie inside the text.
        const bool kerns = t < units.size() && kdwMayKern(units[t - 1]) && kdwMayKern(units[t]);
        // With a width of 100, a kerning pair ending at 97 is decided from the offsets, and one at
        // 99 is measured.
        if (!kerns || std::fabs(w - width) >= 2) return w;
      }
      const std::string piece = ns::utf16ToUtf8(std::u16string_view(units).substr(f, t - f));
      return GetWidth_WithHeight(piece, rowHeight, static_cast<float>(fontSize));
    };
    for (;;) {
      // Each round raises either full or end, so the loop finishes. With characters 10 wide, a
      // width of 30 and a limit of 2, [0, 3) fills the first row and its last character moves to
      // the next, which starts at 2; [2, 5) fills the second, and the cut is 4.
      if (pieceWidth(start, end) >= width) {
        ++full;
        --end;
        start = end;
        if (full == rows) {
          cut = start;
          break;
        }
      }
      ++end;
      // The text ran out before the limit was filled, so rows counted so far are dropped and the
      // cut stays 0.
      if (end >= length) {
        cut = 0;
        break;
      }
    }
  }
  char index[32];
  std::snprintf(index, sizeof index, "%lld", static_cast<long long>(cut));
  // The shown height is computed from the height of one line, not measured on the cut text.
  return {kdwFixed6(rows * line), kdwFixed6(whole), index};
}
