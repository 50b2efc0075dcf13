#pragma once
// Text helpers of the channels and the page bridge: address parts, splitting, URL encoding,
// substrings.
// No state; any thread.
//
//   std::string host = kvxHostAdd("10.0.0.8:8080");   // "10.0.0.8"
//   int32_t port = kvxHostPort("10.0.0.8:8080");      // 8080
//   ns::Dictionary q = kvxNSMutableDictionarySeparatedByString("a=1&b=%E4%B8%AD", "&", true);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

// The part before the last colon; the whole text without a colon.
std::string kvxHostAdd(std::string_view s);
// The number after the last colon; 0 without a colon or with nothing after it.
int32_t kvxHostPort(std::string_view s);
// Split at every occurrence of the separator, empty pieces removed.
std::vector<std::string> kvxSeparatedByString(std::string_view s, std::string_view separator);
// Percent-encoding (UTF-8) keeping the URL-query characters.
std::string kvxencodeURLString(std::string_view s);
// Percent-encoding with the reserved characters "!*'();:@&=+$,/?%#[]" encoded too.
std::string kvxencodeURLStringEx(std::string_view s);
// "+" as a blank, then escapes decoded; nullopt when they do not decode.
std::optional<std::string> kvxdecodeURLString(std::string_view s);
// The text between the end of the first opening text and the start of the first closing
// text; nullopt for an empty argument, a missing text, or a closing text before the end of
// the opening one.
std::optional<std::string> getSubStringFrom(std::string_view s, std::string_view from, std::string_view toEnd);
bool FileExists(const std::string& path);
// name=value pairs split at the separator, empty pieces skipped, a piece without "=" a key
// with the empty value; keys and values URL-decoded when asked; a later key replaces an
// earlier one.
ns::Dictionary kvxNSMutableDictionarySeparatedByString(std::string_view s, std::string_view separator,
                                                       bool decodeurl);
