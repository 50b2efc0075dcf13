#pragma once
// Direct return of borrowed securities with shares already in the credit account, and the
// overlay that logs the ordinary account in for collateral transfers.
//
// kvxRZRQCrashRetuen: a form from the form file "kvxRZRQTradeCrashReturn" addressed by tag
// (999 debts list, 1000 accounts, 1001 code, 1002 usable, 1003 quantity, 1004 name, 2011
// owed; buttons 10000 confirm, 10001 refresh, 10002 clear). Debts 408 → a debt's code → the
// accounts 429 ("Direction" "0w") → the owed quantity 408 of the chosen contract → the
// return 422 after a confirmation (from the form's button and from the tool bar's "确定"
// alike). The two 408 queries are told apart by their request numbers.
//
// kvxDBPPTLoginView: the password overlay the router's login-type-9 gate adds to the window.
// It logs the credit customer's code in as the ordinary account ("accounttype" "KHBH",
// function 100), registers the session as login type 9 (bit 32), then runs the waiting
// router message and leaves (on a tablet it stays). The typed password is not kept once
// the request is built.
//
// Promises: main queue only; each view takes only answers to its own latest request.
//
//   auto overlay = std::make_shared<kvxDBPPTLoginView>();   // or by name, as the router does
//   overlay->setMsgID(3230, ns::Value("http://..."), ns::Value());
//   window->addSubview(overlay);
//   overlay->setFrame(window->bounds());
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIBaseView.h"
#include "KVXUIBaseViewController.h"
#include "KVXUIMessageBox.h"
#include "kvxBaseTradeView.h"
#include "kvxUIBaseViewDelegate.h"

class kvxUIVCBaseView;
class kvxUITextField;
namespace ui {
class Button;
class Label;
}

class kvxRZRQCrashRetuen : public kvxBaseTradeView,
                           public kvxUIBaseViewTextDelegate,
                           public kvxUIButtonDelegate,
                           public kvxUIDroplistViewDelegate,
                           public KVXUIMessageBoxDelegate {
 public:
  static constexpr int64_t kTagConfirm = 4369;
  static std::shared_ptr<kvxRZRQCrashRetuen> make();
  ~kvxRZRQCrashRetuen() override;
  std::string className() const override { return "kvxRZRQCrashRetuen"; }

  void setFrame(const cg::Rect& f) override;
  void setStockCode(const std::string& code) override;
  void OnRefresh() override;
  void ClearData() override;
  void OnrequestMaxReturn();
  void OnRequestSendData();
  void CheckInput();
  void OnSend();
  bool OnToolbarMenuClick(int64_t tag) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  void kvxUIBaseView_textchange(ui::View& control, const std::string& text) override;
  void OnButtonClick(kvxUIButton& button) override;
  void kvxDroplistViewGetData(kvxUIDroplistView& list) override;
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) override;
  void KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) override;

  std::shared_ptr<kvxUIVCBaseView> pCrashReturn;
  std::string CurStockCode, CurStockName;
  std::optional<std::string> CurContactID;
  std::vector<std::string> ayAccount, ayType, ayStockNum;

 private:
  kvxRZRQCrashRetuen() = default;
  void send(const std::string& function, ns::Dictionary d, int32_t reqno);
  void dealDebts(kvxNewMSParse& a);
  void dealOwed(kvxNewMSParse& a);
  void dealAccounts(kvxNewMSParse& a);
  std::string codeText() const;
  std::string title() const;
  int32_t debtsReqNo_ = -1, owedReqNo_ = -1;
  // What the open confirmation shows; the order sends these.
  std::string pendingAccount_, pendingType_, pendingCode_, pendingVolume_;
  bool confirming_ = false;
};

class kvxUIRZRQCrashRetuenViewController : public KVXUIBaseViewController {
 public:
  std::string className() const override { return "kvxUIRZRQCrashRetuenViewController"; }
  void LoadLayoutView() override;
  void OnToolbarMenuClick(ui::Button& button) override;
  std::shared_ptr<kvxRZRQCrashRetuen> pCrashReturn;

 private:
  bool toolMade_ = false;
};

class kvxDBPPTLoginView : public KVXUIBaseView, public kvxUIBaseViewTextDelegate {
 public:
  static constexpr int64_t kTagPassword = 4660;
  static std::shared_ptr<kvxDBPPTLoginView> make();
  ~kvxDBPPTLoginView() override;
  std::string className() const override { return "kvxDBPPTLoginView"; }

  void setMsgID(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  void setFrame(const cg::Rect& f) override;
  void OnBtnOK();
  void OnOK();
  void OnClose();
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  int64_t nMsgID = 0;
  ns::Value pMsgInfo, lParamInfo;
  std::shared_ptr<ui::View> pBackView, sepLineView;
  std::shared_ptr<ui::Label> labelTitle, lbAccountTitle, lbAccountValue, lbPasswordTitle;
  std::shared_ptr<kvxUITextField> txtPassWord;
  std::shared_ptr<ui::Button> btnOK, btnCancel;
  std::string nsAccount, nsPassword;
  int32_t nkvxReqNo = 0;

 private:
  kvxDBPPTLoginView() = default;
};

void kvxRegisterCreditSideScreens();
