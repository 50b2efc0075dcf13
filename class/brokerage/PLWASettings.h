#pragma once
// The brokerage layer's settings and its diagnostics. The settings come from the shipped
// file "PLWASettings.plist" of the main bundle (the banner service's app id and token,
// the analytics app key and host, the home page's service addresses), so no id, token,
// key or address is written in the code; a host (the demo run, a test) may set a value
// over the file's for the rest of the process (setValue).
// Diagnostics go to the system log without the framework's flag word; whole addresses and
// answers are written only while the debug setting "PLWADebugLog" is on (a user default of
// that name, else the file's entry), with tokens, ids, keys, codes, passwords and the
// configured secrets masked. Main thread.
//
//   std::string appId = PLWASettings::stringValue("PLWABannerAppId");
//   PLWADebugLog("请求串 = " + PLWAMaskedURL(url));   // nothing unless debugging
#include <string>
#include <string_view>

#include "foundation/Value.h"

class PLWASettings {
 public:
  // The file's value for the key ("" when missing).
  static std::string stringValue(std::string_view key);
  static ns::Value value(std::string_view key);
  static bool debugLog();
  // A value over the file's (null: the file's again); tests' resets drop them.
  static void setValue(std::string_view key, const ns::Value& value);
  // Tests: the file is read again on the next lookup.
  static void resetForTests();
};

// The keys of the home page's services: base addresses without a trailing "/".
inline constexpr const char* kPLWAConfigServiceURL = "PLWAConfigServiceURL";        // banners, pictures, token
inline constexpr const char* kPLWAInfoServiceURL = "PLWAInfoServiceURL";            // "/servlet/json"
inline constexpr const char* kPLWAStockInfoServiceURL = "PLWAStockInfoServiceURL";  // the stock radar
inline constexpr const char* kPLWAWealthSiteURL = "PLWAWealthSiteURL";              // fund detail pages
// The security the radar quotes ask for when no row stock is in the watch list ("code|kind").
inline constexpr const char* kPLWARadarDefaultGrid = "PLWARadarDefaultGrid";

// Whether a field or query name holds something not to be logged: tokens, ids, keys,
// codes (but not an answer's own "code"), user names, phone numbers, passwords.
bool PLWAIsSecretName(std::string_view name);
// The address with the values of secret query fields and every configured secret masked.
std::string PLWAMaskedURL(std::string_view url);
// A copy of an answer with the values of secret fields (at any depth) masked.
ns::Value PLWAMaskedAnswer(const ns::Value& answer);
// Writes the line to the system log while the debug setting is on.
void PLWADebugLog(std::string_view line);
// Writes the line to the system log.
void PLWALog(std::string_view line);
