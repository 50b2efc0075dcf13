#pragma once
// The framework's push object, as far as the trade logout needs it so far: the trade
// sign-out (function 44801) on the information channel. One shared instance, registered as
// a receiver of that channel while it lives; main queue only. Registration, the device
// report and received pushes come with their own handlers.
//
//   kvxPushDataObj::getShareInstance()->kvxRequestSignOutTrade(login->nsAccount());
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"

class kvxPushDataObj : public ns::Object, public kvxSocketDataDelegate {
 public:
  std::string className() const override { return "kvxPushDataObj"; }
  static std::shared_ptr<kvxPushDataObj> getShareInstance();
  static void freeShareInstance();
  ~kvxPushDataObj() override;

  // Tells the information server that the account left trading; nothing for an empty one.
  void kvxRequestSignOutTrade(const std::string& account);

  // The request number of every request (0, never changed).
  uint16_t nkvxReqNo() const { return nkvxReqNo_; }

  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

 private:
  uint16_t nkvxReqNo_ = 0;
};
