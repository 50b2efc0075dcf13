#pragma once
// Masking of account numbers before they are shown (NSString(NSString_kvxExtern)). Lengths
// count UTF-16 units, as the platform's strings do.
//
// Main thread only (reads the system settings' shared object).
//
//   kvxSecuretext(std::string("1234567890"));  // "1234567**0" without a SecLength setting
//   kvxSecuretextEx(std::string("1234567"));  // "123*567"
#include <optional>
#include <string>
#include <string_view>

// The middle hidden by "SecLength" stars (system settings); with no such length, all but
// the last three characters, "**" and the last one. Empty for nil; under 7 characters as is.
std::string kvxSecuretext(const std::optional<std::string>& text);
// The first three characters, one star (7 characters) or two (more), the last three.
std::string kvxSecuretextEx(const std::optional<std::string>& text);
