#pragma once
// The login user's messaging settings, kept in "<user folder>/JQIMSDKUserSet.plist" (first
// copied from the bundle's default "JQIMSDKUserSet.plist"), and the ids of new messages:
// five random characters, "2", the time in lower-case hex milliseconds and a counter from
// 0001 to 9999. Reloaded by initConfig at each login. Any thread: the counter, loading and
// saving run under the instance's lock.
//
//   auto set = JQIMSDKUserSet::shareInstance();
//   set->setIsOpenSound(true);           // saved at once
//   bool sound = set->isOpenSound;       // or set->isOpenSound()
//   std::string id = set->generateMsgId();
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

class JQIMSDKUserSet : public ns::Object {
 public:
  // One boolean setting: reads as a bool (set->isOpenSound) or by call (set->isOpenSound()).
  class Flag {
   public:
    Flag(JQIMSDKUserSet* owner, const char* key) : owner_(owner), key_(key) {}
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;
    operator bool() const { return owner_->getSetting(key_).boolValue(); }
    bool operator()() const { return *this; }

   private:
    JQIMSDKUserSet* owner_;
    const char* key_;
  };

  std::string className() const override { return "JQIMSDKUserSet"; }
  static std::shared_ptr<JQIMSDKUserSet> shareInstance();
  static void resetForTests();
  JQIMSDKUserSet();

  // (Re)loads the login user's file and restarts the id generator.
  void initConfig();
  // The value under the key; "a.b" looks b up in the dictionary under a.
  ns::Value getSetting(std::string_view key) const;
  // Stores and saves; nothing happens without a login user.
  void modifyConfig(const std::string& key, const ns::Value& value);
  std::string generateMsgId();
  // Where the settings live now; nothing without a login user.
  std::optional<std::string> settingsPath() const;
  bool hasConfigs() const;

  Flag isAutoLogin{this, "isAutoLogin"};
  Flag isShowNotifyContent{this, "isShowNotifyContent"};
  Flag IsOpenHarassMode{this, "isOpenHarassMode"};
  Flag isOpenSound{this, "isOpenSound"};
  Flag isRegisterDeviceToken{this, "isRegisterDeviceToken"};
  Flag isPlayVoiceByEarpiece{this, "isPlayVoiceByEarpiece"};
  void setIsAutoLogin(bool v) { modifyConfig("isAutoLogin", ns::Value(v)); }
  void setIsShowNotifyContent(bool v) { modifyConfig("isShowNotifyContent", ns::Value(v)); }
  void setIsOpenHarassMode(bool v) { modifyConfig("isOpenHarassMode", ns::Value(v)); }
  void setIsOpenSound(bool v) { modifyConfig("isOpenSound", ns::Value(v)); }
  void setIsRegisterDeviceToken(bool v) { modifyConfig("isRegisterDeviceToken", ns::Value(v)); }
  void setIsPlayVoiceByEarpiece(bool v) { modifyConfig("isPlayVoiceByEarpiece", ns::Value(v)); }

  uint32_t msgIdCount() const;
  std::string msgIdRandom() const;

 private:
  mutable std::mutex mu_;
  std::optional<ns::Dictionary> configs_;
  std::optional<std::string> path_;
  uint32_t msgIdCount_ = 0;
  std::string msgIdRandom_;
};
