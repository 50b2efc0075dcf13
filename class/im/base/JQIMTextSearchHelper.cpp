/*
 * Filters records by substring, first scanning the query's UTF-8 bytes to decide which of a
 * record's two names is searched. The same decision settles whether the query is upper-cased.
 */
#include "JQIMTextSearchHelper.h"

#include <algorithm>
#include <cstdint>

#include "foundation/Text.h"

bool JQIMTextSearchHelper::containsChinese(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A lead byte 0xE_ opens a three-byte character carrying 4 + 6 + 6 bits: E4 B8 AD gives
    // 0x4E2D, which is in the range.
    if ((c >> 4) == 0xE && i + 2 < text.size()) {
      uint32_t cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                    (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      if (cp >= 0x4E00 && cp <= 0x9FA5) return true;
      i += 3;
    } else if (c < 0x80) {
      i += 1;
    } else if ((c >> 5) == 6) {
      i += 2;
    } else if ((c >> 3) == 0x1E) {
      i += 4;
    } else {
      // A stray continuation byte or a cut-off three-byte character advances by one, so the scan
      // still reaches the end.
      i += 1;
    }
  }
  return false;
}

std::optional<std::vector<JQIMTextSearchHelper::Record>> JQIMTextSearchHelper::searchText(
    const std::string& text, const std::vector<Record>& source) {
  if (text.empty() || source.empty()) return std::nullopt;
  std::vector<Record> out;
  const bool chinese = containsChinese(text);
  const std::string needle = chinese ? text : ns::uppercaseString(text);
  for (const auto& r : source) {
    if (!r) continue;
    const std::string hay = chinese ? r->searchName() : r->searchPinYinName();
    if (hay.find(needle) == std::string::npos) continue;
    // Duplicates are found by pointer, so two separate records with equal names both stay.
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  }
  return out;
}
