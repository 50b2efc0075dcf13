#include "kvxBankDealerView.h"
#include "kvxTradeFunctions.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <initializer_list>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseView.h"
#include "NSString_kvxExtern.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "kvxCardBankTransform.h"
#include "kvxJYLoginInfo.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxAppRoutes.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUIVCBaseView.h"

namespace {

bool dealerOneOf(int64_t t, std::initializer_list<int64_t> list) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

bool dealerIsInner(int64_t t) { return t == 3845 || t == 12513; }

// As the platform reads a number from text: the leading number, 0 when there is none.
double dealerAmount(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

bool dealerEqualsIgnoringCase(const std::string& a, const std::string& b) {
  return kvxCardBankTransform::Upper(a) == kvxCardBankTransform::Upper(b);
}

std::string dealerBalanceUnknownText() {
  return "转账结果未知：网络中断前请求可能已经提交，请勿重复操作，连接恢复后将重新查询资金。";
}

}  // namespace

bool kvxIsCreditTransferMsg(int64_t msg) { return dealerOneOf(msg, {3950, 3951, 3953, 15100, 15101, 15102}); }

std::shared_ptr<kvxBankDealerView> kvxBankDealerView::make() {
  auto form = std::shared_ptr<kvxBankDealerView>(new kvxBankDealerView());
  Register(form);
  return form;
}

std::shared_ptr<kvxDFCGBankDealerView> kvxDFCGBankDealerView::make() {
  auto form = std::shared_ptr<kvxDFCGBankDealerView>(new kvxDFCGBankDealerView());
  Register(form);
  return form;
}

void kvxBankDealerView::Register(const std::shared_ptr<kvxBankDealerView>& form) {
  if (auto trade = kvxMoblieStockComm::getShareInstance()) {
    trade->addObj(form);
    form->registered_ = true;
  }
}

kvxBankDealerView::~kvxBankDealerView() {
  // The model belongs to the login; only what was typed here is taken back out of it.
  if (model_) {
    model_->SetBankPassword("");
    model_->SetDealerPassword("");
  }
}

std::string kvxBankDealerView::LayoutFileOf(int64_t msg) {
  if (dealerOneOf(msg, {3808, 12330, 3950, 15100, 3847, 12510})) return "kvxUITradeBankDealer_NewVersion";
  if (dealerOneOf(msg, {3809, 12331, 3951, 15101, 3848, 12511})) return "kvxUITradeDealerBank_NewVersion";
  if (dealerOneOf(msg, {3811, 12332, 3953, 15102, 3850, 12512})) return "kvxUITradeBankMoney_NewVersion";
  if (dealerIsInner(msg)) return "kvxUITradeBankNeiZhuan_NewVersion";
  return "";
}

std::string kvxBankDealerView::GetBankName(const std::string& entry) {
  size_t close = entry.find(')');
  return close == std::string::npos ? entry : entry.substr(close + 1);
}

std::string kvxBankDealerView::GetFundAccount(const std::string& entry) {
  size_t open = entry.find('('), close = entry.find(')');
  if (open != std::string::npos && close != std::string::npos && close > open + 1)
    return entry.substr(open + 1, close - open - 1);
  return entry;
}

void kvxBankDealerView::chooseModel() {
  std::shared_ptr<kvxJYLoginInfo> login;
  int64_t t = nMsgType;
  if (dealerOneOf(t, {3808, 3809, 3811, 12330, 12331, 12332})) {
    login = kvxJYLoginInfo::GetCurJYLoginInfo(0);
    model_ = login ? login->pBDTranseInfo() : nullptr;
  } else if (kvxIsCreditTransferMsg(t)) {
    login = kvxJYLoginInfo::GetCurJYLoginInfo(1);
    model_ = login ? login->pBDTranseInfo() : nullptr;
  } else if (dealerOneOf(t, {3845, 3847, 3848, 3850, 12510, 12511, 12512, 12513})) {
    login = kvxJYLoginInfo::GetCurJYLoginInfo(0);
    if (!login) model_ = nullptr;
    else if (login->pMoreAccountTranseInfo() && login->pMoreAccountTranseInfo()->HaveBankInfo())
      model_ = login->pMoreAccountTranseInfo();
    else model_ = login->pBDTranseInfo();
  }
  if (model_)
    if (auto config = KVXCSystermConfig::currentShareClass()) model_->bOldDFCGPWShow = config->bOldDFCGPWShow();
}

void kvxBankDealerView::setFrame(const cg::Rect& f) {
  if (f.size.width <= 0 || f.size.height <= 0) return;
  kvxBaseTradeView::setFrame(f);
  double height = f.size.height;
  chooseModel();
  if (kvxTableView) {
    kvxTableView->setFrame(cg::Rect(0, 0, f.size.width, height));
    return;
  }
  if (model_) {
    model_->SetBank("");
    model_->SetMoneyType("");
    model_->setFundAccount("");
    model_->SetOutFundAccount("");
    model_->SetInFundAccount("");
  }
  kvxTableView = kvxUIVCBaseView::initWithFrame(cg::Rect());
  kvxTableView->setKvxDelegate(weak_from_this());
  std::string file = LayoutFileOf(nMsgType);
  if (!file.empty()) kvxTableView->setTableConfig(file);
  kvxTableView->setFrame(cg::Rect(0, 0, f.size.width, height));
  addSubview(kvxTableView);
  SetDefaultData();
  if (dealerOneOf(nMsgType, {3809, 3845, 3847, 3848, 3951, 12331, 12510, 12511, 12513, 15101})) doQueryBalance();
  if (model_) {
    int64_t bank = model_->IsShowBankPW(model_->GetBankName(), nMsgType) ? 1 : 0;
    int64_t fund = model_->IsShowFundPW(model_->GetBankName(), nMsgType) ? 1 : 0;
    if (bank != bNeedBankPW || fund != bNeedFundPW) {
      bNeedBankPW = bank;
      bNeedFundPW = fund;
      ShowOrHiddenPassControl(true);
    }
  }
}

void kvxBankDealerView::recomputeFlags() {
  if (!model_) return;
  bNeedBankPW = model_->IsShowBankPW(model_->GetBankName(), nMsgType) ? 1 : 0;
  bNeedFundPW = model_->IsShowFundPW(model_->GetBankName(), nMsgType) ? 1 : 0;
}

void kvxBankDealerView::SetDefaultData() {
  if (!model_ || !kvxTableView) return;
  LoadListDataMoneyType();
  std::string money = kvxTableView->getComBoxText(1000);
  if (!money.empty()) model_->SetMoneyType(money);
  LoadListDataBank();
  std::string bank = kvxTableView->getComBoxText(1001);
  if (!bank.empty()) {
    model_->SetBank(bank);
    recomputeFlags();
    ShowOrHiddenPassControl(false);
    LoadListDataBank();
  }
  if (dealerIsInner(nMsgType)) {
    LoadListData(5);
    LoadListData(6);
  }
  auto account = model_->getAccountByBank(kvxTableView->getComBoxText(1001), kvxTableView->getComBoxText(1000));
  if (account) model_->setSFundAccount(*account);
  // Shown as every screen shows the account; the model keeps it whole for the request.
  kvxTableView->setLabelText(kvxSecuretextEx(account), 3001);
}

void kvxBankDealerView::LoadListDataMoneyType() {
  if (!model_ || !kvxTableView || !model_->HaveBankInfo()) return;
  ayMoney.clear();
  for (size_t i = 0; i < model_->saMoneyType.size(); ++i) {
    const std::string& name = model_->saMoneyType[i];
    if (name.empty()) continue;
    ayMoney.push_back(name);
    if (static_cast<int64_t>(i) == nMoneyTypeIndex) {
      kvxTableView->setComBoxText(name, 1000);
      model_->SetMoneyType(name);
    }
  }
  if (ayMoney.empty()) {
    kvxTableView->setComBoxText("", 1000);
    return;
  }
  int64_t index = nMoneyTypeIndex >= 0 && nMoneyTypeIndex < static_cast<int64_t>(ayMoney.size()) ? nMoneyTypeIndex : 0;
  kvxTableView->setComBoxData(ayMoney, ayMoney, index, 1000);
}

void kvxBankDealerView::LoadListDataBank() {
  if (!model_ || !kvxTableView || !model_->HaveBankInfo()) return;
  std::string money = model_->GetMoneyTypeName();
  auto byMoney = model_->GetBankListByMoney(money);
  std::vector<std::string> source = byMoney && !byMoney->empty() ? *byMoney : model_->saBankList;
  ayBank.clear();
  for (const auto& b : source)
    if (!b.empty()) ayBank.push_back(b);
  if (ayBank.empty()) {
    kvxTableView->setComBoxText("", 1001);
    return;
  }
  int64_t chosen = -1;
  for (size_t i = 0; i < ayBank.size(); ++i)
    if (dealerEqualsIgnoringCase(ayBank[i], model_->GetBankName())) {
      chosen = static_cast<int64_t>(i);
      break;
    }
  if (chosen < 0) {
    chosen = 0;
    nBankTypeIndex = 0;
  }
  const std::string bank = ayBank[static_cast<size_t>(chosen)];
  model_->SetBank(bank);
  std::string available = "0";
  if (auto account = model_->getAccountByBank(bank, money)) {
    model_->setSFundAccount(*account);
    kvxTableView->setLabelText(kvxSecuretextEx(*account), 3001);
    available = model_->getAvailableVolumeByAccount(*account + "+" + bank, money).value_or("0");
  }
  if (nMsgType == 3951 || nMsgType == 15101) available = nsKYMoney;
  kvxTableView->setLabelText(available, 3000);
  // The list shows the bank the model now holds (the index of an earlier currency's list
  // would point at another bank).
  kvxTableView->setComBoxData(ayBank, ayBank, chosen, 1001);
  kvxTableView->setComBoxText(bank, 1001);
}

void kvxBankDealerView::LoadListData(int64_t which) {
  if (!model_ || !kvxTableView || !model_->HaveBankInfo()) return;
  std::string money = model_->GetMoneyTypeName();
  auto banks = model_->GetBankListByMoney(money);
  std::vector<std::string> candidates;
  if (banks && !banks->empty()) {
    for (const auto& b : *banks)
      if (auto a = model_->getAccountByBank(b, money)) candidates.push_back(*a);
  } else {
    candidates = model_->saAccountList;
  }
  ayAccount.clear();
  std::vector<std::string> shown;
  for (const auto& account : candidates) {
    if (account.empty() || !banks) continue;
    for (const auto& b : *banks) {
      if (model_->getAccountByBank(b, money).value_or("") != account) continue;
      std::string entry = "(" + account + ")" + b;
      if (auto seen = std::find(ayAccount.begin(), ayAccount.end(), entry); seen != ayAccount.end()) {
        shown.erase(shown.begin() + (seen - ayAccount.begin()));
        ayAccount.erase(seen);
      }
      ayAccount.push_back(entry);
      shown.push_back(ShownEntry(account, b));
    }
  }
  if (model_->GetBankName().empty() && !candidates.empty()) {
    if (which == 6) {
      kvxTableView->setComBoxText(kvxSecuretextEx(candidates[0]), 1003);
      wholeEntries_[kvxSecuretextEx(candidates[0])] = candidates[0];
      model_->SetOutFundAccount(candidates[0]);
    } else if (which == 5) {
      kvxTableView->setComBoxText(kvxSecuretextEx(candidates[0]), 1002);
      wholeEntries_[kvxSecuretextEx(candidates[0])] = candidates[0];
      nMoneyTypeIndex = 0;
      nBankTypeIndex = 0;
    }
  }
  for (int64_t tag : {1002, 1003}) {
    if (ayAccount.empty()) kvxTableView->setComBoxText("", tag);
    else kvxTableView->setComBoxData(shown, ayAccount, 0, tag);
  }
}

std::string kvxBankDealerView::ShownEntry(const std::string& account, const std::string& bank) {
  std::string shown = "(" + kvxSecuretextEx(account) + ")" + bank;
  wholeEntries_[shown] = "(" + account + ")" + bank;
  return shown;
}

std::string kvxBankDealerView::EntryOf(int64_t tag) const {
  if (!kvxTableView) return "";
  std::string text = kvxTableView->getComBoxText(tag);
  auto whole = wholeEntries_.find(text);
  return whole == wholeEntries_.end() ? text : whole->second;
}

void kvxBankDealerView::updateAvailableVolume() {
  if (!model_ || !kvxTableView) return;
  if (model_->GetOutFundAccount().empty()) model_->SetOutFundAccount(model_->GetFundAccount());
  const std::string& out = model_->GetOutFundAccount();
  const std::string& bank = model_->GetBankName();
  if (dealerIsInner(nMsgType)) kvxTableView->setComBoxText(ShownEntry(out, bank), 1003);
  kvxTableView->setLabelText(
      model_->getAvailableVolumeByAccount(out + "+" + bank, model_->GetMoneyTypeName()).value_or("0"), 3000);
}

void kvxBankDealerView::ShowOrHiddenPassControl(bool reload) {
  if (!kvxTableView) return;
  int64_t t = nMsgType;
  if (dealerIsInner(t)) return;
  if (dealerOneOf(t, {3808, 3950, 12330, 15100, 3951, 15101})) {
    kvxTableView->SetImageHidenFlag("KVXZJZH", false);
    kvxTableView->SetImageHidenFlag("KVXKYJE", false);
  } else if (dealerOneOf(t, {3809, 12331, 3811, 3953, 12332, 15102})) {
    kvxTableView->SetImageHidenFlag("KVXZJZH", false);
  }
  kvxTableView->SetImageHidenFlag("KVXYHMM", bNeedBankPW != 0);
  kvxTableView->SetImageHidenFlag("KVXZJMM", bNeedFundPW != 0);
  kvxTableView->OnRefreshTableView();
  if (reload) SetDefaultData();
}

void kvxBankDealerView::kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) {
  if (!model_ || !kvxTableView) return;
  std::string tag = list.kvxtagcode().value_or("");
  if (tag == "1000") {
    nMoneyTypeIndex = index;
    model_->SetMoneyType(kvxTableView->getComBoxText(1000));
    SetDefaultData();
  } else if (tag == "1001") {
    nBankTypeIndex = index;
    model_->SetBank(kvxTableView->getComBoxText(1001));
    recomputeFlags();
    ShowOrHiddenPassControl(true);
  } else if (tag == "1002") {
    model_->SetInFundAccount(GetFundAccount(EntryOf(1002)));
  } else if (tag == "1003") {
    std::string text = EntryOf(1003);
    model_->SetOutFundAccount(GetFundAccount(text));
    model_->SetBank(GetBankName(text));
    updateAvailableVolume();
  }
}

void kvxBankDealerView::OnButtonClick(kvxUIButton& button) {
  std::string tag = button.kvxtagcode().value_or("");
  if (tag == "4000" || tag == "6801") {
    Check();
  } else if (tag == "6802") {
    if (auto nav = kvxCurrentNavController()) nav->popViewControllerAnimated(true);
  }
}

bool kvxBankDealerView::OnToolbarMenuClick(int64_t tag) {
  if (tag != 6801) return false;
  Check();
  return true;
}

void kvxBankDealerView::showMessage(const std::string& text) { showMessageBox(*this, text, 0, 0); }

void kvxBankDealerView::Check() {
  if (!model_ || !kvxTableView) return;
  // One transfer at a time: its answer (or its loss) comes first.
  if (TransferOutstanding()) return;
  int64_t t = nMsgType;
  std::string title = kvxFunctionTitle(t).value_or("");
  if (title.empty()) {
    if (dealerOneOf(t, {3808, 3847, 3950, 12330, 12510, 15100})) title = "银行转证券";
    else if (dealerOneOf(t, {3809, 3848, 3951, 12331, 12511, 15101})) title = "证券转银行";
    else if (t == 3810 || t == 12363) title = "转账流水";
    else if (t == 3845) title = "资金内转";
  }
  std::string bank = dealerIsInner(t) ? std::string() : kvxTableView->getComBoxText(1001);
  std::string money = kvxTableView->getComBoxText(1000);
  std::string amount = kvxTableView->GetEidtorText(2000).value_or("");
  if (dealerOneOf(t, {3808, 3809, 3845, 3847, 3848, 3950, 3951, 12330, 12331, 12510, 12511, 12513, 15100, 15101}) &&
      !(dealerAmount(amount) > 0.001))
    return showMessage("输入金额无效，请重新输入!");
  std::string text;
  if (kvxCardBankTransform::KindOf(t) == kvxCardBankTransform::Kind::Balance) {
    text = "查询币种: " + money + "\r\n查询银行: " + bank + "\r\n\r\n确认操作？";
  } else if (dealerIsInner(t)) {
    text = "转账币种: " + money + "\r\n转出账号: " + kvxTableView->getComBoxText(1003) +
           "\r\n转入账号: " + kvxTableView->getComBoxText(1002) + "\r\n转账金额: " + amount + "\r\n\r\n确认操作？";
  } else {
    if (amount.empty() || !(dealerAmount(amount) > 0.000001)) return showMessage("输入金额不正确，请重新输入");
    text = "转账币种: " + money + "\r\n转账银行: " + bank + "\r\n转账金额: " + amount + "\r\n\r\n确认操作？";
  }
  auto self = std::dynamic_pointer_cast<kvxBankDealerView>(shared_from_this());
  showMessageBox(*this, text, 3, static_cast<int32_t>(kConfirmTag), self, title, "", "", true);
}

void kvxBankDealerView::KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) {
  if (box.tag() == kConfirmTag && index == 0) doOK();
}

void kvxBankDealerView::doOK() {
  if (!model_ || !kvxTableView || TransferOutstanding()) return;
  int64_t t = nMsgType;
  bool inner = dealerIsInner(t);
  if (!inner) {
    std::string bank = kvxTableView->getComBoxText(1001);
    if (bank.empty()) return;
    model_->SetBank(bank);
  }
  std::string money = kvxTableView->getComBoxText(1000);
  if (money.empty()) return;
  model_->SetMoneyType(money);
  model_->SetTransferType(t);
  std::string amount = kvxTableView->GetEidtorText(2000).value_or("");
  if (dealerOneOf(t, {3808, 3809, 3845, 3847, 3848, 3950, 3951, 12330, 12331, 12510, 12511, 12513, 15100, 15101}) &&
      !(dealerAmount(amount) > 0.001))
    return showMessage("输入金额无效，请重新输入!");
  model_->SetTransferVolume(amount);
  model_->SetBankPassword(kvxTableView->GetEidtorText(2001).value_or(""));
  model_->SetDealerPassword(kvxTableView->GetEidtorText(2002).value_or(""));
  ns::Dictionary d;
  std::optional<std::string> function;
  switch (kvxCardBankTransform::KindOf(t)) {
    case kvxCardBankTransform::Kind::BankToDealer:
      if (!model_->IsShowBankPW(model_->GetBankName())) model_->SetBankPassword("");
      function = model_->MakeStrBankToDealer(&d);
      break;
    case kvxCardBankTransform::Kind::DealerToBank: function = model_->MakeStrDealerToBank(&d); break;
    case kvxCardBankTransform::Kind::Balance: function = model_->MakeStrQueryBalance(&d); break;
    case kvxCardBankTransform::Kind::Other: {
      std::string out = EntryOf(1003);
      std::string in = EntryOf(1002);
      if (out.empty() || in.empty()) {
        model_->SetBankPassword("");
        model_->SetDealerPassword("");
        return showMessage(out.empty() ? "转出账号不能为空！" : "转入账号不能为空！");
      }
      model_->SetOutFundAccount(GetFundAccount(out));
      model_->SetInFundAccount(GetFundAccount(in));
      function = model_->MakeStrZiJinNeiZhuan(&d);
      break;
    }
  }
  // The typed passwords live on only in the request.
  model_->SetBankPassword("");
  model_->SetDealerPassword("");
  if (!function) return;
  if (kvxIsCreditTransferMsg(t)) d.set("tokentype", "1");
  int32_t reqno = nextReqNo();
  d.set("Reqno", kvxMakeReqno(*this, reqno));
  auto trade = kvxMoblieStockComm::getShareInstance();
  if (!trade) return;
  transferReqNo_ = reqno;
  resultUnknown_ = false;
  trade->onSendDataAction(*function, d, false);
}

void kvxBankDealerView::doQueryBalance() {
  int64_t t = nMsgType;
  bool kyCredit = t == 3951 || t == 15101;
  if (!kyCredit && kvxCardBankTransform::AccountClassOf(t) == kvxCardBankTransform::AccountClass::Credit) return;
  auto trade = kvxMoblieStockComm::getShareInstance();
  if (!trade) return;
  ns::Dictionary d{{"StartPos", "0"}, {"MaxCount", "10"}, {"Volume", "10"}};
  d.set("Reqno", kvxMakeReqno(*this, nextReqNo()));
  if (kyCredit) d.set("tokentype", "1");
  trade->onSendDataAction(kyCredit ? kvxTradeFn(kvxFnCreditBankBalance) : kvxTradeFn(kvxFnBankBalance), d, false);
}

void kvxBankDealerView::requeryLater() {
  std::weak_ptr<kvxBankDealerView> weak = std::dynamic_pointer_cast<kvxBankDealerView>(shared_from_this());
  gcd::after(std::chrono::milliseconds(kRequeryMs), gcd::mainQueue(), [weak] {
    if (auto s = weak.lock()) s->doQueryBalance();
  });
}

void kvxBankDealerView::ClearData() {
  if (!kvxTableView) return;
  for (int64_t tag : {2000, 2001, 2002}) kvxTableView->setEditorText("", std::nullopt, tag, false);
}

void kvxBankDealerView::closeKeyBoard() {
  if (kvxTableView) kvxUIVCBaseView::OnCloseKeybord(*kvxTableView);
}

std::optional<uint64_t> kvxBankDealerView::OnRecvMessage(int64_t event, const ns::Data&) {
  // Connected again after a transfer's answer was lost: the funds tell what happened.
  if (event == 2 && resultUnknown_) {
    resultUnknown_ = false;
    doQueryBalance();
  }
  return 0;
}

std::optional<uint64_t> kvxBankDealerView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  kvxNewMSParse& a = *answer;
  bool transfer = transferReqNo_ != 0 && a.IsIphoneKey(kvxReceiverKey(), transferReqNo_);
  if (!transfer && !a.IsIphoneKey(kvxReceiverKey(), nkvxReqNo)) return 0;
  int32_t error = a.GetErrorNo();
  int32_t action = a.GetAction();
  if (transfer) {
    transferReqNo_ = 0;
    if (error == kvxErrorNetDown || error == kvxErrorTimeOut) {
      // It may have reached the counter: never reported as done, never sent again.
      showMessage(dealerBalanceUnknownText());
      // Asking the funds brings the channel back; their answer tells what happened.
      resultUnknown_ = true;
      doQueryBalance();
      return 1;
    }
  }
  if (error < 0) {
    if (IsExitError(error)) OnNeedLoginOut();
    std::string message = a.GetErrorMessage();
    if (!message.empty()) showMessage(message);
    return 1;
  }
  if (!transfer && (action == 406 || action == 194)) resultUnknown_ = false;
  if (!transfer && action == 406) {
    auto index = a.GetByName("ZJKYINDEX");
    int64_t column = index && !index->empty() ? ns::textIntegerValue(*index) : -1;
    if (column < 0) {
      if (kvxTableView) kvxTableView->setLabelText("0.0", 3000);
      return 1;
    }
    auto rows = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
    // Row 0 is the header: its caption is no amount.
    for (size_t r = 1; r < rows.size(); ++r) {
      if (column >= static_cast<int64_t>(rows[r].size())) continue;
      nsKYMoney = rows[r][static_cast<size_t>(column)];
      if (kvxTableView) kvxTableView->setLabelText(nsKYMoney, 3000);
    }
    return 1;
  }
  if (!transfer && action == 194) {
    if (!model_) return 1;
    model_->ClearAvailableVolumeData();
    auto indexOf = [&](const char* name) -> int64_t {
      auto v = a.GetByName(name);
      return v && !v->empty() ? ns::textIntegerValue(*v) : -1;
    };
    int64_t amount = dealerIsInner(nMsgType) ? -1 : indexOf("AVAILABLEINDEX");
    if (amount < 0) amount = indexOf("USABLEINDEX");
    int64_t fund = indexOf("FUNDACCOUNTINDEX"), currency = indexOf("CURRENCYINDEX"), bank = indexOf("BANKNAMEINDEX");
    if (amount < 0 || fund < 0 || currency < 0 || bank < 0) return 1;
    auto rows = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
    int64_t need = std::max({amount, fund, currency, bank});
    for (size_t r = 1; r < rows.size(); ++r) {
      const auto& row = rows[r];
      if (need >= static_cast<int64_t>(row.size())) continue;
      const std::string &f = row[size_t(fund)], &b = row[size_t(bank)], &c = row[size_t(currency)],
                        &v = row[size_t(amount)];
      if (f.empty() || b.empty() || c.empty() || v.empty()) continue;
      model_->AddAvailableVolume(f + "+" + b, c, v);
    }
    updateAvailableVolume();
    return 1;
  }
  // The result of a transfer or a balance query.
  std::optional<int64_t> shown;
  if (auto d = bankDelegate.lock()) shown = d->kvxBankCardDidSucc(a.GetByName("answerno").value_or(""));
  if (!shown || *shown < 1) {
    std::string message = a.GetErrorMessage();
    if (!message.empty()) showMessage(message);
  }
  ClearData();
  if (dealerOneOf(nMsgType, {3809, 3845, 3847, 3848, 12331, 12510, 12511, 12513})) requeryLater();
  return 1;
}
