#pragma once
// The bank-securities transfer form: one operation by message number (bank to securities,
// securities to bank, bank balance, or an internal transfer between two fund accounts of a
// multi-bank customer), for the ordinary, the credit or the multi-bank account. It lays itself
// out from the operation's form file, fills the currency, bank and account lists from the
// login's transfer model, shows the bank and fund password rows the selected bank asks for,
// checks the amount, asks "确认操作？" (tag 4369) and sends the model's request on the trade
// channel; a fund query (194, credit 406) feeds the amount available.
//
// Promises: main queue only; registered on the trade channel from make() until it goes. One
// transfer at a time: submitting does nothing while one is outstanding, until its answer or
// its loss (then "unknown" is shown, nothing is re-sent, and the funds are asked again once
// the channel is back). The typed passwords leave the model as soon as the request is built
// and are never logged.
//
//   auto form = kvxBankDealerView::make();
//   form->nMsgType = 12331;                  // securities to bank
//   host->addSubview(form);
//   form->setFrame(cg::Rect(0, 64, 375, 603));   // lays out, asks the funds (194)
//   ... the user fills the form, taps 4000, then OK ...
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIMessageBox.h"
#include "kvxBaseTradeView.h"
#include "kvxUIBaseViewDelegate.h"

class kvxCardBankTransform;
class kvxUIVCBaseView;

// What a host may do with a transfer's result; a number of 1 or more means the host showed it.
class kvxBankCardDelegate {
 public:
  virtual ~kvxBankCardDelegate() = default;
  virtual std::optional<int64_t> kvxBankCardDidSucc(const std::string& /*answerno*/) { return std::nullopt; }
};

class kvxBankDealerView : public kvxBaseTradeView,
                          public kvxUIDroplistViewDelegate,
                          public kvxUIButtonDelegate,
                          public KVXUIMessageBoxDelegate {
 public:
  static constexpr int64_t kConfirmTag = 4369;
  static constexpr int kRequeryMs = 100;
  std::string className() const override { return "kvxBankDealerView"; }
  static std::shared_ptr<kvxBankDealerView> make();
  ~kvxBankDealerView() override;

  // The form file of a message number; empty outside the served ones.
  static std::string LayoutFileOf(int64_t msg);
  // The text after the first ")" of an account entry "(account)bank", else the whole text.
  static std::string GetBankName(const std::string& entry);
  // The text between the first "(" and ")" when not empty, else the whole text.
  static std::string GetFundAccount(const std::string& entry);

  void setFrame(const cg::Rect& f) override;
  void SetDefaultData() override;
  void LoadListDataMoneyType();
  void LoadListDataBank();
  void LoadListData(int64_t which);
  void updateAvailableVolume();
  // An account entry as the lists show it, "(88**01)海岳银行" (the app's one mask), and the
  // whole entry "(account)bank" of what the 转入/转出 list (tag) shows.
  std::string ShownEntry(const std::string& account, const std::string& bank);
  std::string EntryOf(int64_t tag) const;
  void ShowOrHiddenPassControl(bool reload);
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) override;
  void OnButtonClick(kvxUIButton& button) override;
  bool OnToolbarMenuClick(int64_t tag) override;
  void Check();
  void doOK();
  void doQueryBalance();
  void ClearData() override;
  void closeKeyBoard();
  void KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  std::optional<uint64_t> OnRecvMessage(int64_t event, const ns::Data& data) override;

  bool TransferOutstanding() const { return transferReqNo_ != 0; }
  const std::shared_ptr<kvxCardBankTransform>& model() const { return model_; }

  std::shared_ptr<kvxUIVCBaseView> kvxTableView;
  std::vector<std::string> ayBank, ayMoney, ayAccount;  // the account entries whole
  int64_t bNeedBankPW = -1, bNeedFundPW = -1;
  int64_t nMoneyTypeIndex = -1, nBankTypeIndex = -1;
  std::string nsKYMoney;
  std::weak_ptr<kvxBankCardDelegate> bankDelegate;

 protected:
  kvxBankDealerView() { nMsgType = 3808; }
  std::map<std::string, std::string> wholeEntries_;  // shown entry -> whole entry
  static void Register(const std::shared_ptr<kvxBankDealerView>& form);

 private:
  void chooseModel();
  void recomputeFlags();
  void showMessage(const std::string& text);
  void requeryLater();
  bool registered_ = false;
  std::shared_ptr<kvxCardBankTransform> model_;
  int32_t transferReqNo_ = 0;
  bool resultUnknown_ = false;
};

// The multi-bank depository host's form: the same form.
class kvxDFCGBankDealerView : public kvxBankDealerView {
 public:
  std::string className() const override { return "kvxDFCGBankDealerView"; }
  static std::shared_ptr<kvxDFCGBankDealerView> make();

 protected:
  kvxDFCGBankDealerView() = default;
};

// The form's "tokentype" and credit messages.
bool kvxIsCreditTransferMsg(int64_t msg);
