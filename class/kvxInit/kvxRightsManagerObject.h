#pragma once
// The rights and unique-login requester on the information channel: asks for the user's
// rights (41094), logs the device's unique id in (42020) and out (44801) and reports it
// online (42004). It only sends; answers that name it are taken and dropped. The unique id
// is the one the push object stored in the keychain; without one nothing is sent. One
// shared instance, registered on the information channel while it lives; main queue only.
//
//   kvxRightsManagerObject::kvxLoginUniqueID();        // the class operations forward
//   kvxRightsManagerObject::kvxRequestRights({{"Level2", "1"}});
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"

class kvxRightsManagerObject : public ns::Object, public kvxSocketDataDelegate {
 public:
  std::string className() const override { return "kvxRightsManagerObject"; }
  static std::shared_ptr<kvxRightsManagerObject> getShareInstance();
  static void freeShareInstance();

  // Every key and value of the dictionary is sent; a "Reqno" among them replaces the
  // manager's own.
  static void kvxRequestRights(const ns::Dictionary& params) { getShareInstance()->requestRights(params); }
  static void kvxLoginUniqueID() { getShareInstance()->sendWithUniqueId("42020"); }
  static void kvxLoginOutUniqueID() { getShareInstance()->sendWithUniqueId("44801"); }
  static void kvxRequestOnLine() { getShareInstance()->sendWithUniqueId("42004"); }
  static void setRightsValue(const ns::Value&) {}
  void willEnterForeground() {}

  int32_t nSessionType() const { return nSessionType_; }

  void requestRights(const ns::Dictionary& params);
  // False when no unique id is stored (nothing sent).
  bool sendWithUniqueId(const char* action);

  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

 private:
  int32_t nSessionType_ = 4;
};
