#pragma once
// What the Latin spellings of Chinese names are made from, shared by the library and the
// build's table of characters (gen/PinyinTableGen.cpp), so that both spell alike: the
// transliterator, a text spelled by it, and the characters its Han rules read by their
// neighbours ("{重}' '?庆 > chóng;"), which are spelled with their text whole.
#include <unicode/translit.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace ns::pinyinsource {

inline constexpr const char* kTransliterator = "Any-Latin; Latin-ASCII";

// nullptr when ICU lacks it.
inline std::unique_ptr<icu::Transliterator> makeTransliterator() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(kTransliterator, UTRANS_FORWARD, status));
  if (U_FAILURE(status)) t.reset();
  return t;
}

// The text spelled by the transliterator, apostrophes removed.
inline std::string spelledBy(icu::Transliterator& t, std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  t.transliterate(u);
  std::string out;
  u.toUTF8String(out);
  std::erase(out, '\'');
  return out;
}

// Read from the rules themselves: plain rules open with a set ("[...] > ..."), the others
// carry context.
inline std::set<UChar32> contextualHanCharacters() {
  std::set<UChar32> out;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> han(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
  if (U_FAILURE(status) || !han) return out;
  icu::UnicodeString rules;
  han->toRules(rules, false);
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
}

// A spelling that joins with its neighbours' as the transliterator joins them: letters only.
inline bool plainSyllable(std::string_view s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); });
}

}  // namespace ns::pinyinsource
