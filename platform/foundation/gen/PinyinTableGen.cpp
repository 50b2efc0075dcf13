// Writes the build's table of Chinese characters' spellings (PinyinTable.inc, read by
// Pinyin.cpp): each character of the range spelled alone by the same transliterator the
// library uses, so that spelling a list of names needs no transliterator (whose making
// takes a fifth of a second) unless a name holds something the table does not answer.
//
//   kvx_pinyin_table_gen <output file>
#include <unicode/uscript.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../PinyinSource.h"

namespace {
constexpr UChar32 kFirst = 0x3400, kLast = 0x9FFF;  // ext. A and the unified ideographs
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
    return 2;
  }
  namespace src = ns::pinyinsource;
  auto t = src::makeTransliterator();
  std::vector<std::string> syllables;  // index 0: none
  std::map<std::string, uint16_t> indexOf;
  std::vector<uint16_t> of;
  std::set<UChar32> contextual;
  if (t) {
    syllables.emplace_back();
    contextual = src::contextualHanCharacters();
    for (UChar32 c = kFirst; c <= kLast; ++c) {
      UErrorCode status = U_ZERO_ERROR;
      uint16_t code = 0;
      if (uscript_getScript(c, &status) == USCRIPT_HAN && !contextual.count(c)) {
        std::string one;
        icu::UnicodeString(c).toUTF8String(one);
        const std::string s = src::spelledBy(*t, one);
        if (src::plainSyllable(s)) {
          auto [it, made] = indexOf.emplace(s, static_cast<uint16_t>(syllables.size()));
          if (made) syllables.push_back(s);
          code = it->second;
        }
      }
      of.push_back(code);
    }
  }
  const std::string out = argv[1], tmp = out + ".tmp";
  {
    std::ofstream f(tmp, std::ios::trunc);
    f << "// Made by kvx_pinyin_table_gen at build time from the transliterator " << src::kTransliterator
      << ": do not edit.\n";
    f << "// Each character of the range: 0 when it does not spell as a plain syllable alone (its text is\n"
         "// spelled whole), else the place of its spelling in the syllables.\n";
    f << "constexpr bool kPinyinTableMade = " << (t ? "true" : "false") << ";\n";
    f << "constexpr char32_t kPinyinTableFirst = 0x" << std::hex << kFirst << ", kPinyinTableLast = 0x"
      << (t ? kLast : kFirst - 1) << std::dec << ";\n";
    f << "constexpr const char* kPinyinSyllables[] = {\"\"";
    for (size_t i = 1; i < syllables.size(); ++i) f << (i % 12 == 1 ? ",\n  \"" : ", \"") << syllables[i] << '"';
    f << "};\n";
    f << "constexpr unsigned short kPinyinOfCharacter[] = {0";
    for (size_t i = 0; i < of.size(); ++i) f << (i % 24 == 0 ? ",\n  " : ", ") << of[i];
    f << "};\n";
    f << "constexpr char32_t kPinyinContextual[] = {0";
    for (UChar32 c : contextual) f << ", 0x" << std::hex << c << std::dec;
    f << "};\n";
    if (!f) return 1;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, out, ec);
  return ec ? 1 : 0;
}
