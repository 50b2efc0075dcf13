#include "NSString_kvxExtern.h"

#include <algorithm>

#include "KVXCSystermConfig.h"
#include "foundation/Text.h"

std::string kvxSecuretext(const std::optional<std::string>& text) {
  if (!text) return {};
  const std::string& t = *text;
  const int64_t len = static_cast<int64_t>(ns::utf16Length(t));
  if (len < 7) return t;
  auto config = KVXCSystermConfig::currentShareClass();
  const int64_t n = config ? config->nSecLength() : 0;
  if (n >= 1 && len > n + 1) {
    const int64_t k = (len - n) / 2;
    return ns::utf16Substring(t, 0, static_cast<size_t>(k)) + std::string(static_cast<size_t>(n), '*') +
           ns::utf16Substring(t, static_cast<size_t>(len - k), static_cast<size_t>(k));
  }
  return ns::utf16Substring(t, 0, static_cast<size_t>(len - 3)) + "**" +
         ns::utf16Substring(t, static_cast<size_t>(len - 1), 1);
}

std::string kvxSecuretextEx(const std::optional<std::string>& text) {
  if (!text) return {};
  const std::string& t = *text;
  const size_t len = ns::utf16Length(t);
  if (len < 5) return t;
  // Up to three characters at each end, never all of them: a six-character account hides
  // its middle two as an eight-character one hides its middle.
  const size_t keep = std::min<size_t>(3, (len - 1) / 2);
  return ns::utf16Substring(t, 0, keep) + (len - 2 * keep == 1 ? "*" : "**") + ns::utf16Substring(t, len - keep, keep);
}
