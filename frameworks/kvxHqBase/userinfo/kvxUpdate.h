#pragma once
// The software update notice learnt from the load-balancing answer, handed to the
// application object on request. The answer is unauthenticated, so only an https address on
// one of the configured update hosts is taken; any other notice is ignored.
//
// The shared instance is made and reset under a lock; everything else runs on the main
// thread, where the load-balancing answer is announced.
//
//   kvxUpdate::setAllowedHosts({"update.example.com"});
//   kvxUpdate::isAllowedUpdateURL("http://update.example.com/app");  // false: not https
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KVXServerListDeal.h"  // kvxUpdate_notification
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"

inline constexpr const char* KVXNotifi_UpdateInfo = "KVXNotifi_UpdateInfo";

class kvxUpdate : public ns::Object {
 public:
  kvxUpdate();
  ~kvxUpdate() override;
  std::string className() const override { return "kvxUpdate"; }
  static std::shared_ptr<kvxUpdate> getShareInstance();
  static void resetForTests();

  void OnReceiveUpDateInfo(const ns::Notification& n);
  void CheckUpdate();

  // Hosts an update address may name: the system setting "kvxUpdateHosts" ("|" or ","
  // separated) unless set here.
  static void setAllowedHosts(std::vector<std::string> hosts);
  static bool isAllowedUpdateURL(const std::string& url);
  // Where the server hint comes from (the last load-balancing answer by default).
  static void setServerDictSource(std::function<ns::Dictionary()> source);

  int32_t nUpdateSin() const { return nUpdateSin_; }
  void setNUpdateSin(int32_t v) { nUpdateSin_ = v; }
  const std::string& nsUpdateURL() const { return nsUpdateURL_; }
  void setNsUpdateURL(std::string v) { nsUpdateURL_ = std::move(v); }
  const std::string& nsTips() const { return nsTips_; }
  void setNsTips(std::string v) { nsTips_ = std::move(v); }

 private:
  int32_t nUpdateSin_ = 0;
  std::string nsUpdateURL_, nsTips_;
};
