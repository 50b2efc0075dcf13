#include "Pinyin.h"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

#include "Log.h"
#include "PinyinSource.h"

namespace ns {
namespace {
#include "PinyinTable.inc"

namespace src = pinyinsource;

// Building the transliterator takes a long time and one instance is not safe for
// concurrent use: one shared instance, used under a lock.
std::mutex gPinyinLatinMutex;

icu::Transliterator* pinyinLatinLocked() {
  static std::unique_ptr<icu::Transliterator> t = [] {
    auto tr = src::makeTransliterator();
    if (!tr) logLine("pinyin transliterator unavailable");
    return tr;
  }();
  return t.get();
}
// The Chinese characters named by the contextual rules of the Han transliterator: a name
// holding one is spelled whole. From the build's table, else read once from the rules.
bool contextualHan(UChar32 c) {
  if (kPinyinTableMade) return std::binary_search(std::begin(kPinyinContextual), std::end(kPinyinContextual), c);
  static const std::set<UChar32> chars = src::contextualHanCharacters();
  return chars.count(c) != 0;
}
// A character's spelling alone from the build's table: nullopt outside the table; an empty
// text for one that does not spell as a plain syllable alone.
std::optional<std::string_view> tableSyllable(UChar32 c) {
  if (c < static_cast<UChar32>(kPinyinTableFirst) || c > static_cast<UChar32>(kPinyinTableLast)) return std::nullopt;
  return std::string_view(kPinyinSyllables[kPinyinOfCharacter[1 + (c - kPinyinTableFirst)]]);
}
// Each Chinese character's own spelling outside the table, kept for the process once asked
// (the transliterator never changes): a list spelled again costs no transliteration.
std::mutex gSyllableMutex;
std::unordered_map<UChar32, std::string>& syllableMemo() {
  static std::unordered_map<UChar32, std::string> memo;
  return memo;
}

std::string syllableOf(UChar32 c) {
  if (auto known = tableSyllable(c)) return std::string(*known);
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
  std::lock_guard lock(gPinyinLatinMutex);
  pinyinLatinLocked();
}

std::vector<std::string> latinSpellings(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  std::unordered_map<UChar32, std::string> syllables;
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
      if (uscript_getScript(c, &status) != USCRIPT_HAN || contextualHan(c)) {
        pieced = false;
        break;
      }
      std::string_view syl;
      if (auto known = tableSyllable(c)) {
        syl = *known;
      } else {
        auto it = syllables.find(c);
        if (it == syllables.end()) it = syllables.emplace(c, syllableOf(c)).first;
        syl = it->second;
      }
      // Only a plain Latin syllable can be joined as the transliterator would join it.
      if (!src::plainSyllable(syl)) {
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
  std::lock_guard lock(gPinyinLatinMutex);
  if (auto* t = pinyinLatinLocked()) return src::spelledBy(*t, text);
  std::string out(text);
  std::erase(out, '\'');
  return out;
}

std::string pinyinInitials(std::string_view text) {
  std::string out;
  bool atWordStart = true;
  // Put together from the characters' table where it can be: a demo market's thousands of
  // names spelled at its start then need no transliterator (a fifth of a second to make).
  const std::string spelled = std::move(latinSpellings({std::string(text)}).front());
  for (char c : spelled) {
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

namespace {
struct Reading {
  std::string_view han, latin;
};
// Words of companies' names whose usual reading is not the one the transliterator gives.
constexpr Reading kNameWords[] = {
    {"银行", "yin hang"},   {"商行", "shang hang"},  {"行业", "hang ye"},     {"投行", "tou hang"},
    {"重庆", "chong qing"}, {"长城", "chang cheng"}, {"长江", "chang jiang"}, {"长安", "chang an"},
    {"长春", "chang chun"}, {"长沙", "chang sha"},   {"成长", "cheng zhang"}, {"增长", "zeng zhang"},
    {"厦门", "xia men"},    {"大厦", "da sha"},      {"西藏", "xi zang"},     {"音乐", "yin yue"},
    {"乐山", "le shan"},    {"传媒", "chuan mei"},   {"朝阳", "chao yang"},   {"单县", "shan xian"},
    {"重工", "zhong gong"}, {"调味", "tiao wei"},    {"会计", "kuai ji"},     {"都市", "du shi"},
};
// The readings of characters that read several ways, the usual one first.
constexpr Reading kCharReadings[] = {
    {"行", "xing hang"}, {"长", "chang zhang"}, {"重", "zhong chong"}, {"乐", "le yue"},      {"藏", "cang zang"},
    {"厦", "sha xia"},   {"传", "chuan zhuan"}, {"调", "tiao diao"},   {"朝", "chao zhao"},   {"单", "dan shan"},
    {"曾", "zeng ceng"}, {"会", "hui kuai"},    {"降", "jiang xiang"}, {"解", "jie xie"},     {"系", "xi ji"},
    {"都", "du dou"},    {"奇", "qi ji"},       {"种", "zhong chong"}, {"参", "can shen"},    {"盛", "sheng cheng"},
    {"区", "qu ou"},     {"查", "cha zha"},     {"校", "xiao jiao"},   {"强", "qiang jiang"},
};
constexpr size_t kMostReadings = 16;

std::vector<std::string> wordsOf(std::string_view latin) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < latin.size()) {
    size_t end = latin.find(' ', start);
    if (end == std::string_view::npos) end = latin.size();
    if (end > start) out.emplace_back(latin.substr(start, end - start));
    start = end + 1;
  }
  return out;
}
}  // namespace

std::vector<std::string> pinyinInitialsReadings(std::string_view text) {
  // The name in pieces, each with its spellings (the usual first): a known word or a character
  // of several readings spelled by the tables, blank-separated so that no spelling runs into
  // its neighbours; everything else as it is, for the transliterator.
  struct Piece {
    std::vector<std::string> ways;
    bool plain = false;
  };
  auto readingsOf = [](std::string_view ch) -> std::vector<std::string> {
    for (const auto& c : kCharReadings)
      if (c.han == ch) return wordsOf(c.latin);
    return {};
  };
  std::vector<Piece> pieces;
  size_t i = 0;
  while (i < text.size()) {
    const Reading* word = nullptr;
    for (const auto& w : kNameWords)
      if (text.substr(i, w.han.size()) == w.han) word = &w;
    if (word) {
      // The usual reading, then the word's characters read each of their ways.
      Piece p{{" " + std::string(word->latin) + " "}};
      std::vector<std::string> combos{""};
      for (size_t k = 0; k < word->han.size(); k += 3) {  // the tables' characters take 3 bytes
        const std::string_view ch = word->han.substr(k, 3);
        std::vector<std::string> options = readingsOf(ch);
        // The table's spelling, the transliterator's only for a character it lacks.
        if (options.empty()) options.push_back(std::move(latinSpellings({std::string(ch)}).front()));
        std::vector<std::string> next;
        for (const auto& c : combos)
          for (const auto& o : options) next.push_back(c + " " + o);
        combos = std::move(next);
      }
      for (auto& c : combos) p.ways.push_back(c + " ");
      pieces.push_back(std::move(p));
      i += word->han.size();
      continue;
    }
    if (i + 3 <= text.size()) {
      if (auto ways = readingsOf(text.substr(i, 3)); !ways.empty()) {
        Piece p;
        for (const auto& syl : ways) p.ways.push_back(" " + syl + " ");
        pieces.push_back(std::move(p));
        i += 3;
        continue;
      }
    }
    if (pieces.empty() || !pieces.back().plain) pieces.push_back(Piece{{""}, true});
    pieces.back().ways[0] += text[i];
    ++i;
  }
  // The spellings put together: every piece's usual one first, then the others.
  std::vector<std::string> texts{""};
  for (const auto& p : pieces) {
    std::vector<std::string> next;
    for (const auto& w : p.ways)
      for (const auto& t : texts)
        if (next.size() < kMostReadings * 4) next.push_back(t + w);
    texts = std::move(next);
  }
  std::vector<std::string> out;
  for (const auto& t : texts) {
    std::string initials = pinyinInitials(t);
    if (std::find(out.begin(), out.end(), initials) == out.end()) out.push_back(std::move(initials));
    if (out.size() == kMostReadings) break;
  }
  return out;
}

}  // namespace ns
