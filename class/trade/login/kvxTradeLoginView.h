#pragma once
// The trade login form of the ordinary, credit and options accounts: the accounts saved on
// the device for the login type in a drop list, the trade password, a verification code
// drawn on the device after repeated failures (the shared 300 s lock window), the login
// request on the trade channel, and what its answers do: the login registered, the account
// remembered, the push and device bindings, the further fund accounts of an ordinary login,
// then the screen closed and the waiting router message replayed.
//
// Promises: main queue only; timers on the dispatch clock. The password lives in the field,
// the account record in memory and the request; it is never logged or stored. Logins carry
// no resend flag: a request holding a password is never sent twice by the channel.
//
//   auto form = kvxTradeLoginView::make();
//   form->nLoginType = 1;                                   // credit
//   form->setMsgID(15001, ns::Value(), ns::Value());        // replayed after the login
//   screen->addSubview(form);
//   form->setFrame(bounds);
//   form->refreshWhenAppear();
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PLWATimer.h"
#include "foundation/Value.h"
#include "kvxBaseTradeView.h"
#include "kvxUIBaseViewDelegate.h"

class kvxZJAccountInfo;
class kvxUIDroplistView;
class kvxUITextField;
class kvxUICheckButton;
class kvxIdentifyCodeView;

namespace ui {
class Button;
class ImageView;
}

// What a login type sends and shows.
struct kvxTradeLoginKind {
  std::string accountType;   // "ZJACCOUNT", "RZRQZJACCOUNT", "GGQQZJAccount"
  int function = 100;        // 100, 104, 105
  std::string placeholder;   // the account field's placeholder
};
kvxTradeLoginKind kvxTradeLoginKindOf(int64_t loginType);

class kvxLinkWatch;

class kvxTradeLoginView : public kvxBaseTradeView,
                          public kvxUIDroplistViewDelegate,
                          public kvxUIBaseViewCheckDelegate,
                          public PLWATimerDelegate {
 public:
  static constexpr int64_t kTagAccount = 1000, kTagPassword = 2000, kTagCode = 3000, kTagLogin = 4000,
                           kTagRemember = 7000;
  static constexpr double kPanelShort = 92, kPanelTall = 137;

  // Sets itself as the lock timer's delegate, registers on the trade channel.
  static std::shared_ptr<kvxTradeLoginView> make();
  ~kvxTradeLoginView() override;
  std::string className() const override { return "kvxTradeLoginView"; }

  void setMsgID(int64_t msg, ns::Value info, ns::Value lParam);
  int64_t pendingMsg() const { return pendingMsg_; }

  void setFrame(const cg::Rect& f) override;
  void refreshWhenAppear();
  void OnLogin();
  void OnDelAccount();
  bool OnToolbarMenuClick(int64_t tag) override;
  void OnRefreshData() {}

  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) override;
  std::optional<bool> kvxDroplistView_didDeleteIndex(kvxUIDroplistView& list, int64_t index) override;
  void kvxUIBaseView_checked(ui::View& control, bool checked) override;
  void plwaTimerBegin() override;

  // The answer's follow-ups.
  void doInquireMoreAccount();
  void action48130(const std::string& customerCode);
  void getChaogenInfo();
  void InquireCustomInfo();
  void OnOK();

  // State.
  int64_t nLoginType = 0;
  int32_t nLoginCount = 0;
  std::shared_ptr<kvxZJAccountInfo> pCurZJAccount;
  std::vector<std::shared_ptr<kvxZJAccountInfo>> pickPtData, pickRZRQData, pickGGQQData;
  std::vector<std::string> pickerData;
  bool bWithoutCode = false, bHasConfirmed = false;
  bool bNeedComPwd = false;
  std::string userCode;

  // Controls (made on the first layout).
  std::shared_ptr<ui::View> pPanel;
  std::shared_ptr<kvxUIDroplistView> pAccount;
  std::shared_ptr<kvxUITextField> pPassword, pCode;
  std::shared_ptr<kvxIdentifyCodeView> pCodeView;
  std::shared_ptr<kvxUICheckButton> pRemember;
  std::shared_ptr<ui::Button> pLoginBtn;
  bool loginButtonEnabled() const { return buttonEnabled_; }
  double panelHeight() const;

 private:
  kvxTradeLoginView() = default;
  void build();
  void layoutControls();
  void setAccountWithType();
  void OnSetPicker();
  void setDataWithType(std::string accountType, const std::optional<std::string>& account);
  void OnDealData();
  const std::vector<std::shared_ptr<kvxZJAccountInfo>>& kindList() const;
  void setButtonEnabled(bool enabled);
  void countFailure();
  void sendLogin(const std::string& function, const ns::Dictionary& request, bool again);
  void finishLater(void (kvxTradeLoginView::*step)());
  std::shared_ptr<kvxTradeLoginView> self();

  int64_t pendingMsg_ = -1;
  ns::Value pendingInfo_, pendingLParam_;
  bool buttonEnabled_ = true;
  uint64_t buttonGeneration_ = 0;
  std::shared_ptr<ui::ImageView> pBackground_;
  std::vector<std::shared_ptr<ui::View>> lines_;
  // A login the channel could not write: what became of its connection (kvxLinkWatch).
  std::shared_ptr<kvxLinkWatch> unsentWatch_;
};
