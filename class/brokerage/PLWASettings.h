#pragma once
// The brokerage layer's settings and its diagnostics. The settings come from the shipped
// file "PLWASettings.plist" of the main bundle (the banner service's app id and token,
// the analytics app key and host), so no id, token or key is written in the code.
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
  // Tests: the file is read again on the next lookup.
  static void resetForTests();
};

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
