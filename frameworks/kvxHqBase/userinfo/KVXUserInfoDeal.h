#pragma once
// The logged-in mask (which trade logins and the mobile-number login are active, with the
// notifications that announce a change) and the device user record on the device.
//
// The mask is one atomic value: any thread may read it. Set it, and read or write the
// files, on the main thread, where the notifications are heard.
//
//   KVXUserInfoDeal::SetTradeLogState(1, 1);  // ordinary trade logged in: "1|1" is posted
//   if (KVXUserInfoDeal::IsHaveTradeLogin(KVXUserInfoDeal::kTradeBits)) ...
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "foundation/Value.h"

inline constexpr const char* KVXNotifi_ChangeLoginState = "KVXNotifi_ChangeLoginState";
inline constexpr const char* KVXNotifi_CheckTradeGrid = "KVXNotifi_CheckTradeGrid";
inline constexpr const char* KVXNotifi_ChangeShortCut = "KVXNotifi_ChangeShortCut";

class KVXUserInfoDeal {
 public:
  static constexpr uint64_t kTradeBits = 111;    // every trade bit
  static constexpr uint64_t kAllBits = 589935;   // trade bits, mobile login and two start-up bits
  static constexpr uint64_t kMobileLoginBit = 0x10000;

  static uint64_t loginMask();
  // Every given bit is set (0: YES).
  static bool IsTradeLogin(uint64_t bits);
  // At least one given bit is set.
  static bool IsHaveTradeLogin(uint64_t bits);
  // State 1 sets the bits, anything else clears them; see the notifications in the source.
  static void SetTradeLogState(int64_t state, uint64_t bits, bool withNotifi);
  static void SetTradeLogState(int64_t state, uint64_t bits) { SetTradeLogState(state, bits, true); }

  // YES reads, NO writes the device user; the second argument is not used.
  static bool SaveAndLoadLogin(bool read, int64_t unused = 0);
  static bool readKvxUserData();
  static bool writeKvxUserData();
  // YES saves, NO loads the saved account list as "kvxLoginUserList".
  static bool SaveAndLoadJYAccountList(bool save);

  // Loads "kvxTradeAccountInfo" (written back unchanged when save is set) and answers its
  // entry count; nullopt for an empty list. The given list is left as it is.
  static std::optional<int64_t> SaveAddLoadJYAccountList(bool save, const ns::Array& list);

  // "key=value" lines of the oldest settings file (empty when missing).
  static std::map<std::string, std::string> ReadOldConfigFile();
  // The error of the last failed write of the device user ("" after success).
  static const std::string& lastError();

  static void resetForTests();
};
