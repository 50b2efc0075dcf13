/*
 * Cuts addresses, lists, query strings and marked text into parts and wraps the foundation's
 * percent coding, keeping no state between calls. The address helpers answer a missing part with
 * the whole text or 0, while decoding and the substring search answer nullopt. The query parser
 * builds on the decoder but keeps the raw text where decoding fails.
 */
#include "kvxHttpStringExt.h"

#include "foundation/FileManager.h"
#include "foundation/Text.h"

std::string kvxHostAdd(std::string_view s) {
  size_t p = s.rfind(':');
  return std::string(p == std::string_view::npos ? s : s.substr(0, p));
}

int32_t kvxHostPort(std::string_view s) {
  size_t p = s.rfind(':');
  if (p == std::string_view::npos || p + 1 >= s.size()) return 0;
  return ns::textIntValue(s.substr(p + 1));
}

std::vector<std::string> kvxSeparatedByString(std::string_view s, std::string_view separator) {
  std::vector<std::string> out;
  for (std::string& piece : ns::componentsSeparatedByString(s, separator))
    if (!piece.empty()) out.push_back(std::move(piece));
  return out;
}

std::string kvxencodeURLString(std::string_view s) { return ns::percentEncodeQuery(s); }

std::string kvxencodeURLStringEx(std::string_view s) {
  // Letters, digits and "-._~" stay; so does every other character outside the reserved
  // set that the query form keeps.
  return ns::percentEncode(s, "-._~");
}

std::optional<std::string> kvxdecodeURLString(std::string_view s) { return ns::percentDecode(s, true); }

std::optional<std::string> getSubStringFrom(std::string_view s, std::string_view from, std::string_view toEnd) {
  if (from.empty() || toEnd.empty()) return std::nullopt;
  size_t a = s.find(from);
  size_t b = s.find(toEnd);
  // Both searches start at the beginning of s, so a closing text ahead of the opening one gives
  // nullopt even if another follows later.
  if (a == std::string_view::npos || b == std::string_view::npos) return std::nullopt;
  size_t start = a + from.size();
  // Keeps the unsigned b - start from wrapping round. In "x<K>val</K>y" a is 1, start 4 and b 7,
  // giving three characters; b equal to start gives an empty string, not nullopt.
  if (b < start) return std::nullopt;
  return std::string(s.substr(start, b - start));
}

bool FileExists(const std::string& path) { return ns::FileManager::fileExists(path); }

ns::Dictionary kvxNSMutableDictionarySeparatedByString(std::string_view s, std::string_view separator,
                                                       bool decodeurl) {
  ns::Dictionary out;
  for (const std::string& pair : ns::componentsSeparatedByString(s, separator)) {
    if (pair.empty()) continue;
    // A piece without "=" is a key with the empty value.
    size_t eq = pair.find('=');
    // With eq at npos, substr takes the whole piece as the key.
    std::string key = pair.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
    if (decodeurl) {
      // Decoding comes after both splits, so an escaped separator or "=" stays part of its key or
      // value.
      key = kvxdecodeURLString(key).value_or(key);
      value = kvxdecodeURLString(value).value_or(value);
    }
    out.set(key, value);
  }
  return out;
}
