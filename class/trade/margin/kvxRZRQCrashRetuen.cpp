#include "kvxRZRQCrashRetuen.h"
#include "kvxTradeFunctions.h"

#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUserInfoDeal.h"
#include "NSString_kvxExtern.h"
#include "foundation/Text.h"
#include "kvxJYLoginInfo.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxUIBarButtonItem.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "kvxUIVCBaseView.h"
#include "kvxZJAccountInfo.h"
#include "ui/Controls.h"
#include "ui/Window.h"

namespace {

int crashIndex(kvxNewMSParse& a, const char* name) {
  std::string v = a.GetByName(name).value_or("");
  return v.empty() ? -1 : ns::textIntValue(v);
}

std::string crashCell(const std::vector<std::string>& row, int i) {
  return i >= 0 && i < static_cast<int>(row.size()) ? row[static_cast<size_t>(i)] : std::string();
}

// The tag of a control, or of the drop list whose inner field it is.
int64_t crashTagOf(ui::View& control) {
  for (ui::View* v = &control; v; v = v->superview().get()) {
    if (auto* b = dynamic_cast<kvxUIBaseViewDelegate*>(v))
      if (auto code = b->kvxtagcode(); code && !code->empty()) return ns::textIntegerValue(*code);
    if (v->tag() != 0) return v->tag();
  }
  return 0;
}

bool crashSame(const std::string& a, const std::string& b) { return ns::lowercaseString(a) == ns::lowercaseString(b); }

}  // namespace

// --- direct return ---------------------------------------------------------------------------

std::shared_ptr<kvxRZRQCrashRetuen> kvxRZRQCrashRetuen::make() {
  auto form = std::shared_ptr<kvxRZRQCrashRetuen>(new kvxRZRQCrashRetuen());
  if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->addObj(form);
  return form;
}

kvxRZRQCrashRetuen::~kvxRZRQCrashRetuen() = default;

void kvxRZRQCrashRetuen::setFrame(const cg::Rect& f) {
  if (f.size.width <= 0 || f.size.height <= 0) return;
  kvxBaseTradeView::setFrame(f);
  if (!pCrashReturn) {
    pCrashReturn = kvxUIVCBaseView::initWithFrame(cg::Rect(0, 0, f.size.width, f.size.height));
    pCrashReturn->setKvxDelegate(weak_from_this());
    pCrashReturn->setTableConfig("kvxRZRQTradeCrashReturn");
    addSubview(pCrashReturn);
  }
  pCrashReturn->setFrame(cg::Rect(0, 0, f.size.width, f.size.height));
}

std::string kvxRZRQCrashRetuen::title() const {
  std::string t = kvxFunctionTitle(nMsgType).value_or("");
  return t.empty() ? "直接还券" : t;
}

void kvxRZRQCrashRetuen::send(const std::string& function, ns::Dictionary d, int32_t reqno) {
  d.set("Reqno", kvxMakeReqno(*this, reqno));
  d.set("tokentype", "1");
  if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->onSendDataAction(function, d, false);
}

void kvxRZRQCrashRetuen::setStockCode(const std::string& code) {
  if (ns::utf16Length(code) < 6) return;
  CurStockCode = code;
  if (pCrashReturn) pCrashReturn->setEditorText(code, std::nullopt, 1001);
}

void kvxRZRQCrashRetuen::kvxUIBaseView_textchange(ui::View& control, const std::string& text) {
  int64_t tag = crashTagOf(control);
  if (tag == 999 && text.empty() && !CurStockCode.empty()) {
    CurStockCode.clear();
    ClearData();
    return;
  }
  if (tag != 1001 && tag != 999) return;
  CurStockCode = text;
  if (ns::utf16Length(CurStockCode) == 6) OnRefresh();
}

void kvxRZRQCrashRetuen::kvxDroplistViewGetData(kvxUIDroplistView& list) {
  if (crashTagOf(list) == 999) OnRequestSendData();
}

void kvxRZRQCrashRetuen::OnRequestSendData() {
  debtsReqNo_ = nextReqNo();
  send(kvxTradeFn(kvxFnMarginDebts), {{"StartPos", "0"}, {"MaxCount", "1000"}, {"Stockcode", ""}}, debtsReqNo_);
}

void kvxRZRQCrashRetuen::kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) {
  if (crashTagOf(list) != 999 || !pCrashReturn) return;
  std::string text = list.text();
  if (text.empty()) return;
  const auto& data = list.ayData();
  CurContactID = data && index >= 0 && index < static_cast<int64_t>(data->size()) ? (*data)[static_cast<size_t>(index)]
                                                                                   : std::string();
  size_t open = text.find('(');
  if (open != std::string::npos && open > 0) {
    pCrashReturn->setComBoxText(text, 999);
    CurStockCode = text.substr(0, open);
    pCrashReturn->setEditorText(CurStockCode, std::nullopt, 1001, false);  // shown, not typed again
    OnRefresh();
  }
}

void kvxRZRQCrashRetuen::OnRefresh() {
  if (!pCrashReturn || ns::utf16Length(CurStockCode) < 6) return;
  send(kvxTradeFn(kvxFnMarginMaxSell),
       {{"StockCode", CurStockCode},
        {"StartPos", "1"},
        {"Maxcount", "100"},
        {"Direction", "0w"},
        {"CREDITTYPE", "0"},
        {"accountindex", "1"}},
       nextReqNo(true));
}

void kvxRZRQCrashRetuen::OnrequestMaxReturn() {
  if (ns::utf16Length(CurStockCode) < 6) return;
  owedReqNo_ = nextReqNo(true);
  send(kvxTradeFn(kvxFnMarginDebts),
       {{"StockCode", CurStockCode}, {"StartPos", "0"}, {"Maxcount", kvxTradeFn(kvxFnTradeLogin)}}, owedReqNo_);
}

std::string kvxRZRQCrashRetuen::codeText() const {
  // A debt chosen from the list sets the code but not the code field: the field counts only
  // when it holds a code.
  std::string typed = pCrashReturn && pCrashReturn->getViewWithTag(1001) ? pCrashReturn->GetEidtorText(1001).value_or("") : "";
  return typed.empty() ? CurStockCode : typed;
}

void kvxRZRQCrashRetuen::CheckInput() {
  if (!pCrashReturn || confirming_) return;
  if (!pCrashReturn->CheckInput()) return;
  int64_t acc = pCrashReturn->getComBoxSelctedIndex(1000);
  if (acc < 0 || acc >= static_cast<int64_t>(ayAccount.size()) || acc >= static_cast<int64_t>(ayType.size())) {
    showMessageBox(*this, "您好,请输入相关信息!", 0, 0);
    return;
  }
  std::string volume = pCrashReturn->GetEidtorText(1003).value_or("");
  if (volume.empty() || ns::textIntegerValue(volume) <= 0) {
    showMessageBox(*this, "还券数量输入有误!", 0, 0);
    return;
  }
  // The box's values are the order's: answers meanwhile change nothing it sends.
  pendingAccount_ = ayAccount[static_cast<size_t>(acc)];
  pendingType_ = ayType[static_cast<size_t>(acc)];
  pendingCode_ = codeText();
  pendingVolume_ = volume;
  confirming_ = true;
  std::string text = "委托账号:" + pendingAccount_ + "\r\n股票代码:" + pendingCode_ + "\r\n委托数量:" + volume +
                     "\r\n\r\n确认" + title() + "该股票？";
  showMessageBox(*this, text, 3, static_cast<int32_t>(kTagConfirm), std::static_pointer_cast<kvxRZRQCrashRetuen>(shared_from_this()),
                 "", "确定", "取消", true);
}

void kvxRZRQCrashRetuen::KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) {
  if (box.tag() != kTagConfirm || !confirming_) return;
  confirming_ = false;
  if (index == 0) OnSend();
}

void kvxRZRQCrashRetuen::OnSend() {
  if (!pCrashReturn) return;
  if (pendingVolume_.empty() || ns::textIntegerValue(pendingVolume_) < 1) {
    showMessageBox(*this, "委托数量输入有误！", 0, 0);
    return;
  }
  send(kvxTradeFn(kvxFnMarginRepayOrder),
       {{"WTAccount", pendingAccount_},
        {"WTAccountType", pendingType_},
        {"Volume", pendingVolume_},
        {"StockCode", pendingCode_},
        {"Direction", "B"}},
       nextReqNo());
  pendingVolume_.clear();
}

bool kvxRZRQCrashRetuen::OnToolbarMenuClick(int64_t tag) {
  switch (tag) {
    case 6801:
      // The tool bar's confirm asks first, as the form's own button does.
      if (!pCrashReturn || !pCrashReturn->CheckInput()) return false;
      CheckInput();
      return true;
    case 6802: OnRefresh(); return true;
    case 6803: ClearData(); return true;
    default: return false;
  }
}

void kvxRZRQCrashRetuen::OnButtonClick(kvxUIButton& button) {
  int64_t tag = ns::textIntegerValue(button.kvxtagcode().value_or(std::to_string(button.tag())));
  if (tag == 10000 || tag == 4000) CheckInput();
  else if (tag == 10001) OnRefresh();
  else if (tag == 10002) ClearData();
}

void kvxRZRQCrashRetuen::ClearData() {
  if (!pCrashReturn) return;
  pCrashReturn->setComBoxData(std::nullopt, std::nullopt, -1, 999);
  pCrashReturn->setComBoxData(std::nullopt, std::nullopt, -1, 1000);
  for (int64_t t : {1001, 1003, 2011}) pCrashReturn->setEditorText("", std::nullopt, t, false);
  pCrashReturn->setLabelText("", 1002);
  pCrashReturn->setLabelText("", 1004);
}

std::optional<uint64_t> kvxRZRQCrashRetuen::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  kvxNewMSParse& a = *answer;
  int32_t reqno = kvxNewReqno::reqnoWithString(a.GetByName("Reqno"))->getReqno();
  bool mine = a.IsIphoneKey(kvxReceiverKey(), nkvxReqNo);
  // The debts list may be answered after a newer request went out: its own number says so.
  bool debts = a.GetAction() == 408 && reqno == debtsReqNo_ && a.IsIphoneKey(kvxReceiverKey(), debtsReqNo_);
  if (!mine && !debts) return 0;
  if (a.GetErrorNo() < 0) {
    if (IsExitError(a.GetErrorNo())) OnNeedLoginOut();
    else showMessageBox(*this, a.GetErrorMessage(), 0, 0);
    return 0;
  }
  switch (a.GetAction()) {
    case 422: {
      std::string m = a.GetErrorMessage();
      if (!m.empty()) showMessageBox(*this, m, 0, 0);
      ClearData();
      return 1;
    }
    case 429: dealAccounts(a); return 1;
    case 408:
      if (reqno == owedReqNo_ && !debts) dealOwed(a);
      else dealDebts(a);
      return 1;
    default: return 0;
  }
}

void kvxRZRQCrashRetuen::dealDebts(kvxNewMSParse& a) {
  int nameI = crashIndex(a, "StockName");
  if (nameI < 0) nameI = crashIndex(a, "StockNameIndex");
  int codeI = crashIndex(a, "StockCodeIndex"), contactI = crashIndex(a, "contactidindex");
  std::vector<std::string> shown, data;
  auto rows = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  for (size_t r = 1; r < rows.size(); ++r) {
    std::string code = crashCell(rows[r], codeI);
    if (code.empty()) continue;
    shown.push_back(code + "(" + crashCell(rows[r], nameI) + ")");
    data.push_back(crashCell(rows[r], contactI));
  }
  if (shown.empty()) {
    showMessageBox(*this, "查无相关数据!", 0, 0);
    return;
  }
  pCrashReturn->setComBoxData(shown, data, -1, 999, true);
}

void kvxRZRQCrashRetuen::dealOwed(kvxNewMSParse& a) {
  int codeI = crashIndex(a, "StockCodeIndex"), contactI = crashIndex(a, "contactidindex"),
      owedI = crashIndex(a, "debitamountindex");
  auto rows = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  for (size_t r = 1; r < rows.size(); ++r) {
    if (!crashSame(crashCell(rows[r], codeI), CurStockCode)) continue;
    std::string contact = crashCell(rows[r], contactI);
    if (CurContactID && !CurContactID->empty() && !(!contact.empty() && crashSame(contact, *CurContactID))) continue;
    owedReqNo_ = -1;
    std::string owed = crashCell(rows[r], owedI);
    // A matching debt without its quantity shows nothing; it is not read as a debts list.
    if (!owed.empty()) pCrashReturn->setEditorText(owed, std::string(), 2011, false);
    return;
  }
  showMessageBox(*this, "查无相关数据!", 0, 0);
}

void kvxRZRQCrashRetuen::dealAccounts(kvxNewMSParse& a) {
  std::string code = a.GetByName("StockCode").value_or("");
  if (code.empty() || code != CurStockCode || !pCrashReturn) return;
  CurStockName = a.GetByName("Title").value_or("");
  pCrashReturn->setLabelText(CurStockName, 1004);
  ayAccount.clear();
  ayType.clear();
  ayStockNum.clear();
  for (const auto& row : a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{})) {
    if (row.size() <= 2 || row[0].empty()) continue;
    ayAccount.push_back(row[0]);
    ayType.push_back(row[1]);
    ayStockNum.push_back(row[2]);
  }
  pCrashReturn->setComBoxData(ayAccount, ayAccount, ayAccount.empty() ? -1 : 0, 1000);
  pCrashReturn->setLabelText(ayStockNum.empty() ? "" : ayStockNum[0], 1002);
  OnrequestMaxReturn();
}

// --- its screen ------------------------------------------------------------------------------

void kvxUIRZRQCrashRetuenViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  cg::Rect bounds = kvxBounds();
  if (!base || bounds.size.width <= 0 || bounds.size.height <= 0) return;
  std::string t = kvxFunctionTitle(nMsgType()).value_or("");
  if (t.empty()) t = "直接还券";
  onSetKvxTitleView(t, 257);
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  auto config = KVXCSystermConfig::currentShareClass();
  bool tool = config && config->bShowbottomTool();
  cg::Rect frame(0, titleH, bounds.size.width, std::max(0.0, bounds.size.height - titleH - (tool ? 44 : 0)));
  if (!pCrashReturn) {
    pCrashReturn = kvxRZRQCrashRetuen::make();
    pCrashReturn->delegate = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(shared_from_this());
    pCrashReturn->nMsgType = nMsgType();
    pCrashReturn->setFrame(frame);
    base->addSubview(pCrashReturn);
  } else {
    pCrashReturn->setFrame(frame);
  }
  if (auto tv = kvxTitleView()) {
    if (config && config->bNSearchFuncJY())
      if (auto& b = tv->fourthBtn()) b->setHidden(true);
    base->bringSubviewToFront(tv.get());
  }
  if (tool && !toolMade_) {
    toolMade_ = true;
    std::weak_ptr<kvxUIRZRQCrashRetuenViewController> weak =
        std::static_pointer_cast<kvxUIRZRQCrashRetuenViewController>(shared_from_this());
    kvxUIBarButtonItem::getTradeBottomItemByArray({"确定|6801", "刷新|6802", "返回|3599"},
                                                  [weak](ui::Button& b) {
                                                    if (auto s = weak.lock()) s->OnToolbarMenuClick(b);
                                                  },
                                                  base.get());
  }
}

void kvxUIRZRQCrashRetuenViewController::OnToolbarMenuClick(ui::Button& button) {
  auto keep = button.weak_from_this().lock();
  if (pCrashReturn && pCrashReturn->OnToolbarMenuClick(button.tag())) return;
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

// --- collateral-transfer login ---------------------------------------------------------------

std::shared_ptr<kvxDBPPTLoginView> kvxDBPPTLoginView::make() {
  auto v = std::shared_ptr<kvxDBPPTLoginView>(new kvxDBPPTLoginView());
  if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->addObj(v);
  v->setBackgroundColor(cg::Color::black().withAlpha(0.4));
  return v;
}

kvxDBPPTLoginView::~kvxDBPPTLoginView() = default;

void kvxDBPPTLoginView::setMsgID(int64_t msg, const ns::Value& w, const ns::Value& l) {
  nMsgID = msg;
  pMsgInfo = w;
  lParamInfo = l;
}

void kvxDBPPTLoginView::setFrame(const cg::Rect& f) {
  if (f.size.width <= 0 || f.size.height <= 0) return;
  KVXUIBaseView::setFrame(f);
  layer()->setCornerRadius(3.5);
  double W = f.size.width, H = f.size.height, w = W - 40;
  auto label = [](double size, cg::TextAlignment align) {
    auto l = std::make_shared<ui::Label>();
    l->setFont(cg::Font::named("HelveticaNeue", size));
    l->setTextColor(cg::Color::black());
    l->setTextAlignment(align);
    l->setAdjustsFontSizeToFitWidth(true);
    return l;
  };
  if (!pBackView) {
    std::weak_ptr<kvxDBPPTLoginView> weak = std::static_pointer_cast<kvxDBPPTLoginView>(shared_from_this());
    pBackView = std::make_shared<ui::View>();
    pBackView->setBackgroundColor(cg::Color::rgb255(232, 232, 232));
    pBackView->layer()->setCornerRadius(3.5);
    addSubview(pBackView);
    labelTitle = label(16, cg::TextAlignment::Center);
    labelTitle->setText("请输入普通账户密码");
    labelTitle->setBackgroundColor(cg::Color::rgb255(240, 240, 240));
    sepLineView = std::make_shared<ui::View>();
    sepLineView->setBackgroundColor(cg::Color::rgb255(222, 222, 222));
    lbAccountTitle = label(15, cg::TextAlignment::Left);
    lbAccountTitle->setText("交易账号:");
    lbAccountValue = label(15, cg::TextAlignment::Left);
    lbPasswordTitle = label(15, cg::TextAlignment::Left);
    lbPasswordTitle->setText("交易密码:");
    txtPassWord = kvxUITextField::initWithProperty(
        "keyboardtype=number|textcolor=0,0,0|textalignment=center|password=1|maxlen=15|borderwidth=1|placeholder=请输入密码");
    txtPassWord->setTag(kTagPassword);
    txtPassWord->secureTextEntry = true;
    txtPassWord->textAlignment = cg::TextAlignment::Left;
    txtPassWord->setBackgroundColor(cg::Color::white());
    txtPassWord->layer()->setBorderColor(cg::Color::white());
    txtPassWord->layer()->setBorderWidth(0.5);
    txtPassWord->setKvxdelegate(weak);
    btnOK = std::make_shared<ui::Button>();
    btnOK->setTitle(std::string("确定"), ui::ControlStateNormal);
    btnOK->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    btnOK->setBackgroundColor(cg::Color::rgb255(228, 57, 60));
    btnOK->addTarget(btnOK.get(), [weak](ui::Control&, const ui::Event*) {
      if (auto s = weak.lock()) s->OnBtnOK();
    }, ui::ControlEventTouchUpInside);
    btnCancel = std::make_shared<ui::Button>();
    btnCancel->setTitle(std::string("取消"), ui::ControlStateNormal);
    btnCancel->setTitleColor(cg::Color::black(), ui::ControlStateNormal);
    btnCancel->setBackgroundColor(cg::Color::rgb255(250, 250, 250));
    btnCancel->addTarget(btnCancel.get(), [weak](ui::Control&, const ui::Event*) {
      if (auto s = weak.lock()) s->OnClose();
    }, ui::ControlEventTouchUpInside);
    for (ui::ViewPtr v : std::vector<ui::ViewPtr>{labelTitle, sepLineView, lbAccountTitle, lbAccountValue, lbPasswordTitle,
                                                  txtPassWord, btnOK, btnCancel})
      pBackView->addSubview(v);
  }
  if (auto login = kvxJYLoginInfo::GetCurJYLoginInfo(1); login && !login->nsUserCode().empty()) {
    nsAccount = login->nsUserCode();
    // Shown as every screen shows an account; the login sends nsAccount whole.
    lbAccountValue->setText(kvxSecuretextEx(nsAccount));
  }
  pBackView->setFrame(cg::Rect(20, (H - 170) / 2 - 20, w, 170));
  labelTitle->setFrame(cg::Rect(0, 0, w, 40));
  sepLineView->setFrame(cg::Rect(0, 39, w, 1));
  lbAccountTitle->setFrame(cg::Rect(25, 40, w / 3 - 25, 33));
  lbAccountValue->setFrame(cg::Rect(w / 3 + 5, 40, w - (w / 3 + 10), 33));
  lbPasswordTitle->setFrame(cg::Rect(25, 78, w / 3 - 25, 33));
  txtPassWord->setFrame(cg::Rect(w / 3 + 5, 78, w - (w / 3 + 20), 33));
  btnOK->setFrame(cg::Rect(25, 124, (w - 60) / 2, 41));
  btnCancel->setFrame(cg::Rect((w - 60) / 2 + 35, 124, (w - 60) / 2, 41));
}

void kvxDBPPTLoginView::OnBtnOK() {
  nsPassword = txtPassWord ? txtPassWord->text() : "";
  if (ns::utf16Length(nsPassword) < 6) {
    nsPassword.clear();
    kvxShowMessage("请输入正确的密码!");
    return;
  }
  auto login = kvxJYLoginInfo::GetCurJYLoginInfo(1);
  if (!login || login->nsUserCode().empty()) {
    nsPassword.clear();
    return;
  }
  nsAccount = login->nsUserCode();
  nkvxReqNo = nkvxReqNo >= 65534 ? 1 : nkvxReqNo + 1;
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nkvxReqNo)},
                   {"accounttype", "KHBH"},
                   {"account", nsAccount},
                   {"password", nsPassword},
                   {"Maxcount", "100"}};
  auto config = KVXCSystermConfig::currentShareClass();
  if (config && !config->sYYBCode().empty()) d.set("YybCode", config->sYYBCode());
  if (auto trade = kvxMoblieStockComm::getShareInstance())
    trade->onSendDataAction(kvxTradeFn(kvxFnTradeLogin), d, false);
  // The request holds the password now; the view keeps none of it.
  nsPassword.clear();
}

std::optional<uint64_t> kvxDBPPTLoginView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), nkvxReqNo)) return 0;
  if (answer->GetErrorNo() < 0) {
    std::string m = answer->GetErrorMessage();
    if (!m.empty()) showMessageBox(*this, m, 0, 0);
    return 0;
  }
  if (answer->GetAction() != 100) return 0;
  kvxZJAccountInfo info;
  info.setNsAccount(nsAccount);
  info.setNsAccountType("ZJAccountType");
  // The password the login needs is the field's: it was not kept in the view.
  kvxJYLoginInfo::SetLoginInAccount(*answer, txtPassWord ? txtPassWord->text() : "", &info, 9);
  OnOK();
  return 0;
}

void kvxDBPPTLoginView::OnOK() {
  if (kvxIsPadIdiom()) return;
  auto keep = std::static_pointer_cast<kvxDBPPTLoginView>(shared_from_this());
  if (nMsgID > 0) KVXUIBaseVCMsg::OnMsg(nMsgID, pMsgInfo, lParamInfo);
  OnClose();
}

void kvxDBPPTLoginView::OnClose() {
  if (auto trade = kvxMoblieStockComm::getShareInstance())
    trade->removeObj(std::static_pointer_cast<kvxDBPPTLoginView>(shared_from_this()));
  removeFromSuperview();
}

// --- registration ----------------------------------------------------------------------------

void kvxRegisterCreditSideScreens() {
  kvxRegisterClass("kvxRZRQCrashRetuen", "kvxBaseTradeView", [] { return kvxRZRQCrashRetuen::make(); });
  kvxRegisterClass("kvxUIRZRQCrashRetuenViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUIRZRQCrashRetuenViewController>(); });
  const char* cls = "kvxDBPPTLoginView";
  kvxRegisterClass(cls, "KVXUIBaseView", [] { return kvxDBPPTLoginView::make(); });
  kvxRegisterSelector(cls, "setMsgID:wParam:lParam:", [](ns::Object& o, const ns::Array& a) {
    static_cast<kvxDBPPTLoginView&>(o).setMsgID(a.empty() ? 0 : a[0].integerValue(), a.size() > 1 ? a[1] : ns::Value(),
                                                 a.size() > 2 ? a[2] : ns::Value());
    return ns::Value();
  });
}
