#include "Pinyin.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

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
}  // namespace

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
