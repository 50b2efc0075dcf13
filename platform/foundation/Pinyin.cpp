#include "Pinyin.h"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "Log.h"

namespace ns {
namespace {
// Building the transliterator takes a long time and one instance is not safe for
// concurrent use: one shared instance, used under a lock.
std::mutex gPinyinLatinMutex;

icu::Transliterator* pinyinLatinLocked() {
  static std::unique_ptr<icu::Transliterator> t = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> tr(
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) {
      logLine("pinyin transliterator unavailable");
      tr.reset();
    }
    return tr;
  }();
  return t.get();
}
// The Chinese characters named by the contextual rules of the Han transliterator ("{重}' '?庆
// > chóng;"): a name holding one is spelled whole. Read once from the rules themselves.
const std::set<UChar32>& contextualHan() {
  static const std::set<UChar32> chars = [] {
    std::set<UChar32> out;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> han(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !han) return out;
    icu::UnicodeString rules;
    han->toRules(rules, false);
    // Plain rules open with a set ("[...] > ..."); the others carry context.
    int32_t start = 0;
    while (start < rules.length()) {
      int32_t end = rules.indexOf(u'\n', start);
      if (end < 0) end = rules.length();
      if (rules.charAt(start) != u'[' && rules.charAt(start) != u':') {
        for (int32_t i = start; i < end;) {
          const UChar32 c = rules.char32At(i);
          if (uscript_getScript(c, &status) == USCRIPT_HAN) out.insert(c);
          i += U16_LENGTH(c);
        }
      }
      start = end + 1;
    }
    return out;
  }();
  return chars;
}
// Each Chinese character's own spelling, kept for the process once asked (the
// transliterator never changes): a list spelled again costs no transliteration.
std::mutex gSyllableMutex;
std::unordered_map<UChar32, std::string>& syllableMemo() {
  static std::unordered_map<UChar32, std::string> memo;
  return memo;
}

std::string syllableOf(UChar32 c) {
  {
    std::lock_guard lock(gSyllableMutex);
    auto& memo = syllableMemo();
    if (auto it = memo.find(c); it != memo.end()) return it->second;
  }
  std::string one;
  icu::UnicodeString(c).toUTF8String(one);
  std::string spelled = latinSpelling(one);
  std::lock_guard lock(gSyllableMutex);
  return syllableMemo().emplace(c, std::move(spelled)).first->second;
}
}  // namespace

void prepareLatinSpelling() {
  {
    std::lock_guard lock(gPinyinLatinMutex);
    pinyinLatinLocked();
  }
  contextualHan();
}

std::vector<std::string> latinSpellings(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  std::unordered_map<UChar32, std::string> syllables;
  const auto& contextual = contextualHan();
  auto asciiWordChar = [](UChar32 c) { return c == ' ' || (c < 0x80 && std::isalnum(static_cast<int>(c))); };
  for (const auto& text : texts) {
    // Printable ASCII is Latin already: the transliterator leaves it as it is.
    if (std::all_of(text.begin(), text.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; })) {
      std::string plain = text;
      std::erase(plain, '\'');
      out.push_back(std::move(plain));
      continue;
    }
    const icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string spelled;
    bool pieced = u.length() > 0;
    for (int32_t i = 0; pieced && i < u.length();) {
      const UChar32 c = u.char32At(i);
      i += U16_LENGTH(c);
      // ASCII letters, digits and blanks stay as they are; punctuation changes the
      // transliterator's spacing, so a text holding any is spelled whole.
      if (asciiWordChar(c)) {
        spelled += static_cast<char>(c);
        continue;
      }
      UErrorCode status = U_ZERO_ERROR;
      if (uscript_getScript(c, &status) != USCRIPT_HAN || contextual.count(c)) {
        pieced = false;
        break;
      }
      auto it = syllables.find(c);
      if (it == syllables.end()) it = syllables.emplace(c, syllableOf(c)).first;
      // Only a plain Latin syllable can be joined as the transliterator would join it.
      const std::string& syl = it->second;
      if (syl.empty() ||
          !std::all_of(syl.begin(), syl.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); })) {
        pieced = false;
        break;
      }
      // The transliterator puts a blank between a letter (a Latin one, or the end of the
      // syllable before) and the syllable; after a digit or a blank it puts none.
      if (!spelled.empty() && std::isalpha(static_cast<unsigned char>(spelled.back()))) spelled += ' ';
      spelled += syl;
    }
    out.push_back(pieced ? std::move(spelled) : latinSpelling(text));
  }
  return out;
}

std::string latinSpelling(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  {
    std::lock_guard lock(gPinyinLatinMutex);
    if (auto* t = pinyinLatinLocked()) t->transliterate(u);
  }
  std::string out;
  u.toUTF8String(out);
  std::erase(out, '\'');
  return out;
}

std::string pinyinInitials(std::string_view text) {
  std::string out;
  bool atWordStart = true;
  for (char c : latinSpelling(text)) {
    if (c == ' ') {
      atWordStart = true;
      continue;
    }
    if (atWordStart && std::isalnum(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    atWordStart = false;
  }
  return out;
}

}  // namespace ns
