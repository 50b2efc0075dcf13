/*
 * Classifies, generates, converts and measures text. The emptiness test also guards the pinyin
 * functions, which replace unusable input by three blanks before handing it on. Random texts are
 * built unit by unit from a rejection-sampled index, and message ids are three such texts joined
 * by hyphens. Character checks and random alphabets work on UTF-16 units, while the hexadecimal
 * form works on UTF-8 bytes.
 */
#include "JQIMStringHelper.h"

#include <cctype>
#include <memory>
#include <mutex>

#include "JQRegex.h"
#include "foundation/Log.h"
#include "foundation/Pinyin.h"
#include "foundation/Text.h"
#include "security/SecRandom.h"

bool JQIMStringHelper::isEmpty(const ns::Value* v) {
  if (!v || v->isNull()) return true;
  if (!v->isText()) return false;
  return v->text().empty() || v->text() == "null";
}

std::optional<std::string> JQIMStringHelper::generateUUID() {
  auto u = sec::uuidString();
  if (!u) return std::nullopt;
  return ns::lowercaseString(*u);
}

namespace {
// An unbiased index below bound from the secure random source.
std::optional<uint32_t> uniform(uint32_t bound) {
  // With a single candidate the index is 0 and no random word is spent.
  if (bound < 2) return 0;
  // Words at or above the largest usable multiple of bound are drawn again, since a plain
  // remainder would favour small indexes. For bound 10, UINT32_MAX % 10 is 5, so limit is
  // 4294967290 and each digit has equally many words.
  uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
  for (;;) {
    auto w = sec::randomWord();
    if (!w) return std::nullopt;
    if (*w < limit) return *w % bound;
  }
}
}  // namespace

std::string JQIMStringHelper::generateRandomStr(int64_t n, std::string_view alphabet) {
  if (n <= 0 || alphabet.empty()) return {};
  std::u16string a = ns::utf8ToUtf16(alphabet);
  std::u16string out;
  out.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    auto idx = uniform(static_cast<uint32_t>(a.size()));
    // A failed draw ends the loop, so the result can be shorter than n.
    if (!idx) break;
    out += a[*idx];
  }
  return ns::utf16ToUtf8(out);
}

std::string JQIMStringHelper::generateMsgId() {
  return generateRandomStr(5, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") + "-" + generateRandomStr(2, "0123456789") +
         "-" + generateRandomStr(5, "abcdefghijklmnopqrstuvwxyz0123456789");
}

// Digits come out lowest first and are therefore inserted at the front. For 255 the remainder 15
// gives 'f', n becomes 15, and a second 'f' makes "ff". The loop never runs for 0 or a negative n.
std::string JQIMStringHelper::toHex(int64_t n) {
  std::string out;
  while (n > 0) {
    int r = static_cast<int>(n % 16);
    n /= 16;
    out.insert(out.begin(), static_cast<char>(r < 10 ? '0' + r : 'a' + r - 10));
  }
  return out;
}

std::string JQIMStringHelper::hexStringFromString(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 2);
  // The bytes are read as unsigned because a negative char would shift to a negative table index.
  // Byte 0xe4 gives 'e' and then '4'.
  for (unsigned char c : text) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

ns::Dictionary JQIMStringHelper::replaceString(std::string_view text, std::string_view pattern,
                                               std::string_view replacement) {
  ns::Array results;
  std::string replaced(text);
  // Both passes run over the original text, so the replacement is never searched itself. When the
  // pattern fails to compile, the list stays empty and the text is returned as it came.
  if (auto matches = JQRegex::findAll(text, pattern, false)) {
    for (auto& m : *matches) results.push_back(ns::Value(std::move(m.text)));
    if (auto r = JQRegex::replaceAll(text, pattern, replacement, false)) replaced = std::move(*r);
  }
  return ns::Dictionary{{"matchResults", std::move(results)}, {"replaceString", std::move(replaced)}};
}

namespace {
// What an absent name is spelled as.
std::string spellableText(const ns::Value& text) {
  return JQIMStringHelper::isEmpty(text) || !text.isText() ? std::string("   ") : text.text();
}
}  // namespace

std::string JQIMStringHelper::parseCnToEn(const ns::Value& text) { return ns::latinSpelling(spellableText(text)); }

std::vector<std::string> JQIMStringHelper::parseCnToEn(const std::vector<std::string>& texts) {
  std::vector<std::string> spellable;
  spellable.reserve(texts.size());
  for (const auto& t : texts) spellable.push_back(spellableText(ns::Value(t)));
  return ns::latinSpellings(spellable);
}

std::string JQIMStringHelper::pinyinInitials(const ns::Value& text) {
  return ns::pinyinInitials(isEmpty(text) || !text.isText() ? std::string("   ") : text.text());
}

// One unit from U+4E00 to U+9FFF is enough; ideographs outside that block do not count.
bool JQIMStringHelper::IsChinese(std::string_view text) {
  for (char16_t c : ns::utf8ToUtf16(text))
    if (c >= 0x4E00 && c <= 0x9FFF) return true;
  return false;
}

// True at once for an ASCII capital, and after the full scan if some unit was neither a lower-case
// letter, a digit, nor a non-surrogate from U+0800 up. So "abC" and "ab-c" give true, "abc123" and
// "中文" false.
bool JQIMStringHelper::containsUpper(std::string_view text) {
  bool answer = false;
  for (char16_t c : ns::utf8ToUtf16(text)) {
    bool threeBytes = c >= 0x800 && !(c >= 0xD800 && c <= 0xDFFF);
    if (threeBytes) {
      ns::logLine("字符串中含有中文");
    } else if (c >= 'A' && c <= 'Z') {
      ns::logLine("字符串中含有大写英文字母");
      return true;
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      continue;
    } else {
      // Punctuation, blanks, two-byte characters and halves of surrogate pairs.
      answer = true;
    }
  }
  return answer;
}

cg::Size JQIMStringHelper::sizeForFont(const std::optional<cg::Font>& font, cg::Size size, int64_t mode,
                                       const std::string& text) {
  cg::Font f = font ? *font : cg::Font::systemFont(12);
  // The range check precedes the cast, so a mode outside 0 to 5 falls back to word wrapping.
  cg::LineBreakMode m = (mode >= 0 && mode <= 5) ? static_cast<cg::LineBreakMode>(mode) : cg::LineBreakMode::WordWrap;
  cg::ParagraphStyle p;
  p.lineBreakMode = m;
  cg::AttributedString a(text, {}, p);
  return cg::boundingSize(a, f, size);
}

// The mode is not used here; the attributed text is measured as it was passed in.
cg::Size JQIMStringHelper::sizeForFont(const std::optional<cg::Font>& font, cg::Size size, int64_t,
                                       const cg::AttributedString& text) {
  return cg::boundingSize(text, font ? *font : cg::Font::systemFont(12), size);
}

cg::AttributedString JQIMStringHelper::getAttributedString(const std::string& text, const cg::Color& color) {
  cg::AttributedString a(text);
  cg::TextAttributes attrs;
  attrs.foregroundColor = color;
  attrs.underline = true;
  // The range uses the attributed string's own length, not the byte count of text: three Chinese
  // characters are 3 here but 9 bytes in UTF-8.
  a.addAttributes(attrs, 0, a.length());
  return a;
}
