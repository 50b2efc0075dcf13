#pragma once
// The credit account's password change: "信用交易密码" (type 2) and, with the setting
// "SupportChangeFundPW", "信用资金密码" (type 1), sent as function 432 with "tokentype" "1".
// A changed trade password ends the credit and the collateral-transfer logins and opens the
// credit trading menu (3921); a changed fund password keeps them. Main queue only.
//
//   auto vc = std::make_shared<kvxUIRZRQChangePWViewController>();
//   vc->setNMsgType(15018);
//   nav->pushViewController(vc, true);
#include <memory>
#include <string>

#include "kvxChangePWView.h"

class kvxRZRQChangePWView : public kvxChangePWView {
 public:
  std::string className() const override { return "kvxRZRQChangePWView"; }
  static std::shared_ptr<kvxRZRQChangePWView> make();
  void OnSetPicker(int64_t unused) override;
  void OnChangePW() override;
  using kvxChangePWView::OnNeedLoginOut;
  void OnNeedLoginOut(int64_t unused) override;

 protected:
  kvxRZRQChangePWView() = default;
  bool IsFundKind() const override { return nPWType == 1; }
};

class kvxUIRZRQChangePWViewController : public kvxUIChangePWViewController {
 public:
  std::string className() const override { return "kvxUIRZRQChangePWViewController"; }

 protected:
  std::shared_ptr<kvxChangePWView> MakeView() override { return kvxRZRQChangePWView::make(); }
};
