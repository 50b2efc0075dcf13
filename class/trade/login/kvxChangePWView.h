#pragma once
// The password change of a trade account: the kinds the settings offer ("交易密码" always,
// "资金密码" with "SupportChangeFundPW", "通讯密码" with "SupportChangeTXPW"), the old password
// and the new one twice, "确认修改密码?" (tag 39321), then function 112 with "PASSWORDTYPE"
// 2/1/0. A changed fund password keeps the login; any other change says "密码修改成功，请重新
// 登录!" and its button logs the current login out (the next of its kind becomes current) and
// opens the trade login. The credit form (margin) replaces the kinds, the request and the
// logout.
//
// Promises: main queue only; registered on the trade channel from make() until it goes. One
// change at a time: submitting does nothing while one is outstanding; a lost answer is shown
// as unknown and nothing is sent again. The passwords are read from the fields only to build
// the request, and are never logged.
//
//   auto form = kvxChangePWView::make();
//   form->nMsgType = 3807;
//   host->addSubview(form);
//   form->setFrame(cg::Rect(0, 64, 375, 603));
//   form->SetDefaultData();
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXUIMessageBox.h"
#include "KVXUIBaseViewController.h"
#include "kvxBaseTradeView.h"
#include "kvxUIBaseViewDelegate.h"

class kvxUIVCBaseView;

class kvxChangePWView : public kvxBaseTradeView,
                        public kvxUIDroplistViewDelegate,
                        public kvxUIButtonDelegate,
                        public KVXUIMessageBoxDelegate {
 public:
  static constexpr int64_t kConfirmTag = 39321, kDoneTag = 30583;
  std::string className() const override { return "kvxChangePWView"; }
  static std::shared_ptr<kvxChangePWView> make();

  void setFrame(const cg::Rect& f) override;
  void OnRequestData() override { OnSetPicker(0); }
  void SetDefaultData() override { OnSetPicker(0); }
  virtual void OnSetPicker(int64_t unused);
  void ClearData() override;
  bool CheckInputPW();
  void Check();
  virtual void OnChangePW();
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) override;
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) override;
  void OnButtonClick(kvxUIButton& button) override;
  bool OnToolbarMenuClick(int64_t tag) override;
  using kvxBaseTradeView::OnNeedLoginOut;
  virtual void OnNeedLoginOut(int64_t unused);
  // Logs the current login of the type out; the next of the type (or of the other kind)
  // becomes current.
  static void SetOutCurLoginAccount(int64_t loginType);

  bool ChangeOutstanding() const { return changeReqNo_ != 0; }

  std::shared_ptr<kvxUIVCBaseView> kvxTableView;
  std::vector<std::string> ayPWData, ayPWType;
  int64_t nPWType = 1;

 protected:
  kvxChangePWView() = default;
  static void Register(const std::shared_ptr<kvxChangePWView>& form);
  // Whether the selected kind is the fund password (its success keeps the login).
  virtual bool IsFundKind() const { return nPWType == 2; }
  // Sends the change: "PASSWORDTYPE", the old and the new password, more fields as given.
  void SendChange(const std::string& function, const std::string& type, ns::Dictionary extra);
  void showBox(const std::string& text);

 private:
  int32_t changeReqNo_ = 0;
};

// The screen of the ordinary account's password change (3807, 12312).
class kvxUIChangePWViewController : public KVXUIBaseViewController {
 public:
  std::string className() const override { return "kvxUIChangePWViewController"; }
  ~kvxUIChangePWViewController() override;
  void viewWillAppear(bool animated) override;
  void LoadLayoutView() override;
  void OnToolbarMenuClick(ui::Button& button) override;
  std::shared_ptr<kvxChangePWView> pChangeView;

 protected:
  virtual std::shared_ptr<kvxChangePWView> MakeView() { return kvxChangePWView::make(); }
};

void kvxRegisterChangePWScreens();
// Tablet: the main tab bar shows its first page.
void kvxChangePWFirstTab();
