#pragma once
// Masking of account numbers before they are shown (NSString(NSString_kvxExtern)). Lengths
// count UTF-16 units, as the platform's strings do.
#include <optional>
#include <string>
#include <string_view>

// The middle hidden by "SecLength" stars (system settings); with no such length, all but
// the last three characters, "**" and the last one. Empty for nil; under 7 characters as is.
std::string kvxSecuretext(const std::optional<std::string>& text);
// The first three characters, one star (7 characters) or two (more), the last three.
std::string kvxSecuretextEx(const std::optional<std::string>& text);
