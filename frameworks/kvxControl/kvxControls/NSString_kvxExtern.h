#pragma once
// Masking of account numbers before they are shown (NSString(NSString_kvxExtern)). Lengths
// count UTF-16 units, as the platform's strings do.
//
// Main thread only (reads the system settings' shared object).
//
//   kvxSecuretext(std::string("1234567890"));  // "1234567**0" without a SecLength setting
//   kvxSecuretextEx(std::string("1234567"));  // "123*567"
//   kvxSecuretextEx(std::string("880001"));   // "88**01"
#include <optional>
#include <string>
#include <string_view>

// The middle hidden by "SecLength" stars (system settings); with no such length, all but
// the last three characters, "**" and the last one. Empty for nil; under 7 characters as is.
std::string kvxSecuretext(const std::optional<std::string>& text);
// The one mask of an account shown on any screen (the fund account, the customer code, the
// credit account): up to three characters at each end with one star for one hidden
// character, two for more ("C88*001", "88**01", "880**123"). Under 5 characters as is.
std::string kvxSecuretextEx(const std::optional<std::string>& text);
