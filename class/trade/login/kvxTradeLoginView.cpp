/*
 * Draws the trade login form and carries a login from the tap to the screen the user wanted. Saved
 * accounts are sorted by login type into pick lists that feed the account box; OnLogin checks the
 * fields and sends the request through sendLogin, and OnCommNotify takes the answer. A success
 * records the login and, after a short delay, runs a follow-up that leads to OnOK, which closes
 * the form and replays the message stored by setMsgID. nLoginType (1 credit, 8 options, otherwise
 * ordinary) steers the lists, texts and request, so it must be set before the first real setFrame.
 * The current request number decides which answer still counts.
 */
#include "kvxTradeLoginView.h"
#include "kvxTradeFunctions.h"

#include <algorithm>
#include <chrono>

#include "BDIUtilities.h"
#include "JQIMSDKManager.h"
#include "KVXCSystermConfig.h"
#include "KVXInitReportMarketMenu.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "dispatch/Queue.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxAppRoutes.h"
#include "kvxIdentifyCodeView.h"
#include "kvxJYLoginInfo.h"
#include "kvxLinkWatch.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxPushDataObj.h"
#include "kvxRouterSupport.h"
#include "kvxUICheckButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUIImagePrivate.h"
#include "kvxUITextField.h"
#include "kvxUIVCBaseView.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUserData.h"
#include "kvxUserStock.h"
#include "kvxZJAccountInfo.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/ViewController.h"

namespace {

constexpr const char* kLoginPushUserKey = "PushUserCode";
constexpr const char* kLoginPushAppKeyDefault = "kvxmobile";

// The cast to unsigned char matters: toupper is undefined for negative values, which the bytes of
// non-ASCII text can be where char is signed.
std::string loginUpper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// A string shorter than the prefix simply compares unequal, so "GG" does not match "GGQQ" and an
// empty type matches no prefix.
bool loginStartsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// Takes the getter as a member pointer so that callers need no null check of their own: with no
// current configuration the result is an empty string.
std::string loginSetting(const std::string& (KVXCSystermConfig::*get)() const) {
  auto config = KVXCSystermConfig::currentShareClass();
  return config ? ((*config).*get)() : std::string();
}

std::string loginPushAppKey() {
  KVXCSystermConfig::getShareClass();
  std::string v = KVXCSystermConfig::getStringWithKey("kvxPushAppKey").value_or("");
  // A missing key and one set to an empty string both end in the default.
  return v.empty() ? kLoginPushAppKeyDefault : v;
}

// The branch code kept in the account record, by login type.
std::string loginRecordBranch(int64_t loginType) {
  // Each login type reads a branch setting of its own here; this value goes into the account
  // record, while OnLogin works out the request's branch separately.
  if (loginType == 1) return loginSetting(&KVXCSystermConfig::sRZRQYYBCode);
  if (loginType == 8) return loginSetting(&KVXCSystermConfig::sGGQQYYBCode);
  return loginSetting(&KVXCSystermConfig::sYYBCode);
}

// Binds the customer; on the platform's unknown-user answer once more (as the caller asks).
void loginBind(const std::string& code, bool retryWithoutCustomer) {
  // The key is read once and captured, so the second attempt uses the same one even if the setting
  // changes in between.
  std::string key = loginPushAppKey();
  JQIMSDKManager::bindingUser(key, code, [key, code, retryWithoutCustomer](int64_t result, const std::string&) {
    if (result != kJQIMUnknownPushUser) return;
    // The second attempt passes no callback, so there are at most two. With retryWithoutCustomer
    // it sends no customer code at all, otherwise the same code again.
    JQIMSDKManager::bindingUser(key, retryWithoutCustomer ? std::nullopt : std::optional<std::string>(code), nullptr);
  });
}

}  // namespace

// Ties together the three values that must agree for a login type: the account type stored in
// records, the function number and the prompt. The function number returns as the answer's action,
// and the prefix of the account type is what setAccountWithType sorts by. Type 1, for example,
// sends 104 and is filed under "RZRQ". A new type needs matching cases in both places.
kvxTradeLoginKind kvxTradeLoginKindOf(int64_t loginType) {
  if (loginType == 1) return {"RZRQZJACCOUNT", 104, "请输入信用资金账号"};
  if (loginType == 8) return {"GGQQZJAccount", 105, "请输入股票期权资金账号"};
  return {"ZJACCOUNT", 100, "请输入交易资金账号"};
}

// Forms are created here and not by a bare constructor because the timer and the trade channel are
// handed a shared pointer, which does not exist until construction is over.
std::shared_ptr<kvxTradeLoginView> kvxTradeLoginView::make() {
  auto form = std::shared_ptr<kvxTradeLoginView>(new kvxTradeLoginView());
  auto timer = PLWATimer::shareInstance();
  timer->setDelegate(form);
  // A form opened while the timer is running starts at 3, the count from which OnLogin demands the
  // picture code, so the code is asked for on the first try. Otherwise counting starts at 0.
  form->nLoginCount = timer->isTimer() ? 3 : 0;
  if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->addObj(form);
  form->pCurZJAccount = std::make_shared<kvxZJAccountInfo>();
  return form;
}

kvxTradeLoginView::~kvxTradeLoginView() = default;

// Valid only while a shared_ptr owns the form; shared_from_this throws otherwise, for instance in
// a constructor.
std::shared_ptr<kvxTradeLoginView> kvxTradeLoginView::self() {
  return std::static_pointer_cast<kvxTradeLoginView>(shared_from_this());
}

// Just stores the message. OnOK replays it once the login is through, so it has to be set before
// then.
void kvxTradeLoginView::setMsgID(int64_t msg, ns::Value info, ns::Value lParam) {
  pendingMsg_ = msg;
  pendingInfo_ = std::move(info);
  pendingLParam_ = std::move(lParam);
}

// Below two failures the panel is short. The controls keep their places either way, since the
// panel clips its children and its height alone decides what shows.
double kvxTradeLoginView::panelHeight() const { return nLoginCount < 2 ? kPanelShort : kPanelTall; }

// --- layout ---------------------------------------------------------------------------

void kvxTradeLoginView::build() {
  auto me = self();
  setBackgroundColor(cg::Color::rgb255(240, 240, 240));
  pBackground_ = std::make_shared<ui::ImageView>(imageKvxNamed("kvxLoginbackground"));
  addSubview(pBackground_);
  pPanel = std::make_shared<ui::View>();
  pPanel->setBackgroundColor(cg::Color::white());
  pPanel->setClipsToBounds(true);
  addSubview(pPanel);

  // The type is read once, when the controls are built. Changing nLoginType later does not change
  // the prompt in the account box.
  auto kind = kvxTradeLoginKindOf(nLoginType);
  pAccount = kvxUIDroplistView::initWithProperty(
      "tag=1000|placeholder=" + kind.placeholder +
      "|rect=,,100%,|backgroundcolor=255,255,255|borderwidth=0|textcolor=0,0,0|dropimage=kvxDrop.png|dropdelete=1|"
      "type=listedit|keyboardtype=number|textalignment=left|textlen=20|placechange=1|transform=1|cornerradius=0|");
  pAccount->setKvxdelegate(me);
  if (pAccount->textfield) pAccount->textfield->setLeftView(std::make_shared<ui::ImageView>(imageKvxNamed("kvx_login_account")));
  pPanel->addSubview(pAccount);

  pPassword = kvxUITextField::initWithProperty(
      "tag=2000|checkdata=1|backgroundcolor=255,255,255|textalignment=left|textcolor=0,0,0|maxaction=1|"
      "placeholder=请输入交易密码|placechange=1|password=1|borderwidth=0|");
  pPassword->setLeftView(std::make_shared<ui::ImageView>(imageKvxNamed("kvx_login_password")));
  pPanel->addSubview(pPassword);

  pCode = kvxUITextField::initWithProperty(
      "tag=3000|checkdata=1|backgroundcolor=255,255,255|textalignment=left|textcolor=0,0,0|maxaction=1|"
      "placeholder=请输入验证码|placechange=1|maxlen=4|borderwidth=0|");
  pCode->setLeftView(std::make_shared<ui::ImageView>(imageKvxNamed("kvx_login_code")));
  pCodeView = kvxIdentifyCodeView::initWithFrame(cg::Rect(0, 0, 60, 39), 4, true);
  pCodeView->clBackground = cg::Color::rgb255(207, 207, 207);
  pCodeView->setUserInteractionEnabled(true);
  // The recognizer belongs to the code view, so a strong capture would make the view keep itself
  // alive.
  std::weak_ptr<kvxIdentifyCodeView> codeView = pCodeView;
  auto redraw = std::make_shared<ui::TapGestureRecognizer>([codeView](ui::GestureRecognizer&) {
    if (auto v = codeView.lock()) v->kvxRefresh();
  });
  pCodeView->addGestureRecognizer(redraw);
  pPanel->addSubview(pCode);
  // At the right end of the code row (the field's own right view is not drawn by every host).
  pPanel->addSubview(pCodeView);

  for (int i = 0; i < 3; ++i) {
    auto line = std::make_shared<ui::View>();
    line->setBackgroundColor(cg::Color::rgb255(240, 240, 240));
    if (i == 1) line->setTag(39303);
    if (i == 2) line->setTag(39047);
    lines_.push_back(line);
    pPanel->addSubview(line);
  }

  pRemember = kvxUICheckButton::initWithProperty("tag=7000|notitle= 记住账号|yestitle= 记住账号|textcolor=100,100,100|");
  pRemember->setCheckButtonState(true);
  pRemember->setKvxdelegate(me);
  addSubview(pRemember);

  pLoginBtn = std::make_shared<ui::Button>();
  pLoginBtn->setTag(kTagLogin);
  pLoginBtn->setTitle(std::string("登 录"), ui::ControlStateNormal);
  pLoginBtn->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  // The brokerage's button colour (its theme colour of type 12).
  pLoginBtn->setBackgroundColor(cg::Color::rgb255(228, 57, 60));
  // The form owns the button and the button owns this handler; a strong reference here would be a
  // cycle and the form would never be freed.
  std::weak_ptr<kvxTradeLoginView> weak = me;
  pLoginBtn->addTarget(this, [weak](ui::Control&, const ui::Event*) {
    if (auto s = weak.lock()) s->OnLogin();
  }, ui::ControlEventTouchUpInside);
  addSubview(pLoginBtn);
}

// Can be run again at any time after build; it is how the form grows or shrinks when the failure
// count changes.
void kvxTradeLoginView::layoutControls() {
  cg::Rect b = bounds();
  if (pBackground_) pBackground_->setFrame(b);
  double panelH = panelHeight();
  pPanel->setFrame(cg::Rect(0, 15, b.size.width, panelH));
  // The max calls keep widths from going negative on a narrow form. At a width of 375, w is 335:
  // the code field spans 20 to 291 and the picture 295 to 355, level with the right edge of the
  // account field.
  double w = std::max(0.0, b.size.width - 40);
  pAccount->setFrame(cg::Rect(20, 2, w, 45));
  pPassword->setFrame(cg::Rect(20, 48, w, 45));
  pCode->setFrame(cg::Rect(20, 94, std::max(0.0, w - 64), 45));
  pCodeView->setFrame(cg::Rect(20 + std::max(0.0, w - 60), 97, 60, 39));
  // Each line sits right below its row: 2+45, 48+45 and 94+45.
  const double lineY[] = {47, 93, 139};
  for (size_t i = 0; i < lines_.size(); ++i) lines_[i]->setFrame(cg::Rect(0, lineY[i], b.size.width, 1));
  double y = 15 + panelH;
  pRemember->setFrame(cg::Rect(30, y, 150, 45));
  pLoginBtn->setFrame(cg::Rect(25, y + 45, std::max(0.0, b.size.width - 50), 40));
}

void kvxTradeLoginView::setFrame(const cg::Rect& f) {
  // An empty frame is ignored entirely, so the controls are not built until the form has a real
  // size. Methods that can run earlier therefore check for a null pAccount, pCode or pPassword.
  if (f.size.width <= 0 || f.size.height <= 0) return;
  kvxBaseTradeView::setFrame(f);
  setBackgroundColor(cg::Color::rgb255(240, 240, 240));
  if (!pPanel) build();
  layoutControls();
}

// --- saved accounts -------------------------------------------------------------------

const std::vector<std::shared_ptr<kvxZJAccountInfo>>& kvxTradeLoginView::kindList() const {
  if (nLoginType == 8) return pickGGQQData;
  if (nLoginType == 1) return pickRZRQData;
  return pickPtData;
}

void kvxTradeLoginView::refreshWhenAppear() {
  // bWithoutCode is set by a successful login. Coming back after one clears the password and the
  // code and draws a new picture; before that, what was typed is left alone at this step.
  if (bWithoutCode && pPassword) {
    pCode->setText("");
    pPassword->setText("");
    pCodeView->kvxRefresh();
  }
  // The order matters. OnSetPicker narrows the shared saved list to one kind, so the full list has
  // to be read again before sorting, or the other kinds would come out empty.
  kvxZJAccountInfo::ReadAccountInfo();
  setAccountWithType();
  OnSetPicker();
}

// Splits the shared list by the prefix of the account type, ignoring case. Anything that is
// neither "RZRQ" nor "GGQQ", an empty type included, counts as ordinary.
void kvxTradeLoginView::setAccountWithType() {
  pickPtData.clear();
  pickRZRQData.clear();
  pickGGQQData.clear();
  for (const auto& r : kvxZJAccountInfo::savedAccountList()) {
    if (!r) continue;
    std::string type = loginUpper(r->nsAccountType());
    if (loginStartsWith(type, "RZRQ")) pickRZRQData.push_back(r);
    else if (loginStartsWith(type, "GGQQ")) pickGGQQData.push_back(r);
    else pickPtData.push_back(r);
  }
}

void kvxTradeLoginView::OnSetPicker() {
  pickerData.clear();
  auto copy = kindList();
  // With no saved account of this kind the drop-down is emptied, but the text in the account box
  // stays as it is.
  if (copy.empty()) {
    if (pAccount) {
      pAccount->setAyValue({});
      pAccount->setAyData({});
    }
    return;
  }
  // The shared list is replaced by this kind's records so that a row number in the drop-down is
  // also an index into savedAccountList, which the select and delete handlers rely on.
  kvxZJAccountInfo::savedAccountList() = copy;
  kvxZJAccountInfo::setCurrentAccountIndex(-1);
  auto def = kvxJYLoginInfo::GetDefaultAccount(false, nLoginType);
  for (const auto& r : copy)
    if (def && !r->nsAccount().empty() && ns::equalsIgnoreCase(r->nsAccount(), *def)) {
      setDataWithType(r->nsAccountType(), std::nullopt);
      return;
    }
  for (const auto& r : copy) pickerData.push_back(r->nsAccount());
  // No default account matched, so the first record is preselected.
  kvxZJAccountInfo::setCurrentAccountIndex(0);
  OnDealData();
}

void kvxTradeLoginView::setDataWithType(std::string accountType, const std::optional<std::string>& account) {
  pickerData.clear();
  auto copy = kindList();
  if (copy.empty()) return;
  kvxZJAccountInfo::savedAccountList() = copy;
  std::string upper = loginUpper(accountType);
  // Callers may pass the bare type: for an options login "ZJACCOUNT" becomes "GGQQZJACCOUNT",
  // which matches the stored "GGQQZJAccount" because case is ignored.
  if (nLoginType == 8 && !loginStartsWith(upper, "GGQQ")) accountType = "GGQQ" + accountType;
  if (nLoginType == 1 && !loginStartsWith(upper, "RZRQ")) accountType = "RZRQ" + accountType;
  int64_t selected = -1;
  for (size_t i = 0; i < copy.size(); ++i) {
    if (!ns::equalsIgnoreCase(copy[i]->nsAccountType(), accountType)) continue;
    pickerData.push_back(copy[i]->nsAccount());
    if (!account || ns::equalsIgnoreCase(copy[i]->nsAccount(), *account)) selected = static_cast<int64_t>(i);
  }
  if (selected < 0 || selected >= static_cast<int64_t>(pickerData.size())) selected = 0;
  kvxZJAccountInfo::setCurrentAccountIndex(selected);
  OnDealData();
}

// Puts pickerData and the current index into the account box. The password and code are cleared
// first, as they belonged to the account shown before. An index outside the list, such as -1,
// leaves the box empty with nothing selected.
void kvxTradeLoginView::OnDealData() {
  if (!pAccount) return;
  pPassword->setText("");
  pCode->setText("");
  int64_t index = kvxZJAccountInfo::currentAccountIndex();
  pAccount->setAyValue(pickerData);
  pAccount->setAyData(pickerData);
  if (index >= 0 && index < static_cast<int64_t>(pickerData.size())) {
    pAccount->setSelectindex(index);
    pAccount->setText(pickerData[static_cast<size_t>(index)]);
  } else {
    kvxZJAccountInfo::setCurrentAccountIndex(-1);
    pAccount->setText("");
    pAccount->setSelectindex(-1);
  }
}

void kvxTradeLoginView::kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) {
  if (&list != pAccount.get()) return;
  auto& saved = kvxZJAccountInfo::savedAccountList();
  if (index < 0 || index >= static_cast<int64_t>(saved.size()) || !saved[static_cast<size_t>(index)]) return;
  // Copies the pointer, not a reference: setDataWithType assigns a new list to savedAccountList,
  // which would change or destroy the element while its record is still needed below.
  auto record = saved[static_cast<size_t>(index)];
  setDataWithType(record->nsAccountType(), record->nsAccount());
  bool need = record->nNeedComPwd() != 0;
  if (need != bNeedComPwd) bNeedComPwd = need;  // this form has no communication password row
  pPassword->setText("");
}

std::optional<bool> kvxTradeLoginView::kvxDroplistView_didDeleteIndex(kvxUIDroplistView& list, int64_t index) {
  if (&list != pAccount.get()) return std::nullopt;
  // OnDelAccount works on the current index, because the toolbar uses it too, so the row to delete
  // has to be made current first.
  kvxZJAccountInfo::setCurrentAccountIndex(index);
  OnDelAccount();
  return true;
}

void kvxTradeLoginView::OnDelAccount() {
  auto& saved = kvxZJAccountInfo::savedAccountList();
  int64_t index = kvxZJAccountInfo::currentAccountIndex();
  if (index < 0 || index >= static_cast<int64_t>(saved.size()) || !saved[static_cast<size_t>(index)]) {
    showMessageBox(*this, "没有账号可以操作!", 0, 0);
    return;
  }
  auto record = saved[static_cast<size_t>(index)];
  // For such a record the method returns once the request is handed over and leaves the local list
  // and the box untouched. If one of the three values the request needs is empty, nothing is sent.
  if (!record->nsCellName().empty()) {
    // An account the server keeps: it is removed there, not on the device.
    if (record->nsCellIndex().empty() || record->nsAccount().empty() || record->nsAccountType().empty()) return;
    ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nextReqNo())},
                     {"YybCode", record->nsCellIndex()},
                     {"account", record->nsAccount()},
                     {"accounttype", record->nsAccountType()}};
    if (auto trade = kvxMoblieStockComm::getShareInstance())
      trade->onSendDataAction(kvxTradeFn(kvxFnDeleteAccount), d, false);
    return;
  }
  // The name is copied before the record is taken out, as the comparisons below still need it.
  std::string account = record->nsAccount();
  saved.erase(saved.begin() + index);
  record->DeLAccount(account);
  pAccount->setAyValue({});
  pAccount->setAyData({});
  pAccount->setSelectindex(-1);
  if (ns::equalsIgnoreCase(pAccount->text(), account)) pAccount->setText("");
  // Drops the working record if it was for the deleted account; a blank one replaces it, so the
  // account text taken from it below is empty.
  if (pCurZJAccount && ns::equalsIgnoreCase(pCurZJAccount->nsAccount(), account)) pCurZJAccount.reset();
  if (!pCurZJAccount) pCurZJAccount = std::make_shared<kvxZJAccountInfo>();
  // This text lasts only if no account of this kind is left. Otherwise OnSetPicker at the end goes
  // through OnDealData, which sets the box anew.
  pAccount->setText(pCurZJAccount->nsAccount());
  kvxZJAccountInfo::ReadAccountInfo();
  setAccountWithType();
  OnSetPicker();
}

void kvxTradeLoginView::kvxUIBaseView_checked(ui::View&, bool) {}

// --- the request ----------------------------------------------------------------------

void kvxTradeLoginView::OnLogin() {
  if (!pAccount) return;
  kvxUIVCBaseView::OnCloseKeybord(*this);
  // The message boxes can outlive the form, so their callbacks hold it weakly and do nothing once
  // it is gone.
  std::weak_ptr<kvxTradeLoginView> weak = self();
  std::string account = pAccount->text();
  if (account.empty()) {
    kvxShowMessageBox("输入的账号不能为空!", "", {}, 1, [weak](int64_t) {
      if (auto s = weak.lock(); s && s->pAccount) s->pAccount->becomeFirstResponder();
    });
    return;
  }
  std::string password = pPassword->text();
  if (password.empty()) {
    kvxShowMessageBox("请输入交易密码!", "", {}, 1, [weak](int64_t) {
      if (auto s = weak.lock()) s->pPassword->becomeFirstResponder();
    });
    return;
  }
  // The code is checked on the device before anything is sent. An empty code only returns the
  // focus to the field; a wrong one is also cleared, and a new picture is drawn when the box
  // closes.
  if (nLoginCount >= 3) {
    std::string code = pCode->text();
    if (code.empty()) {
      kvxShowMessageBox("请输入正确的验证码!", "", {}, 1, [weak](int64_t) {
        if (auto s = weak.lock()) s->pCode->becomeFirstResponder();
      });
      return;
    }
    if (!pCodeView->isValid(code)) {
      kvxShowMessageBox("请输入正确的验证码!", "", {}, 1, [weak](int64_t) {
        if (auto s = weak.lock()) {
          s->pCode->setText("");
          s->pCode->becomeFirstResponder();
          s->pCodeView->kvxRefresh();
        }
      });
      return;
    }
  }
  auto kind = kvxTradeLoginKindOf(nLoginType);
  if (!pCurZJAccount) pCurZJAccount = std::make_shared<kvxZJAccountInfo>();
  // The answer handler does not take the account from the box again when it records and saves the
  // login; it uses this record, so it must be filled before sending.
  pCurZJAccount->setNsAccount(account);
  pCurZJAccount->setNsPassword(password);
  pCurZJAccount->setNsCellIndex(loginRecordBranch(nLoginType));
  pCurZJAccount->setNsAccountType(kind.accountType);
  std::string branch = kind.accountType == "RZRQZJACCOUNT" ? loginSetting(&KVXCSystermConfig::sRZRQYYBCode)
                                                            : loginSetting(&KVXCSystermConfig::sYYBCode);
  // No "kvxIphoneReSend": a channel that reconnects must not send a password again.
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nextReqNo())},
                   {"accounttype", kind.accountType},
                   {"YybCode", branch},
                   {"account", account},
                   {"password", password},
                   {"Maxcount", "10"},
                   {"needToken", "0"}};
  sendLogin(std::to_string(kind.function), d, false);
  // Blocks a double tap. If there is no trade channel, sendLogin returns silently, and the
  // two-second release in setButtonEnabled gives the button back.
  setButtonEnabled(false);
}

// Sends the login and watches the connection. The first call has again false; a resend after a
// reconnect has it true, and a further Connected outcome then sends nothing, so a password goes
// out at most twice per tap.
void kvxTradeLoginView::sendLogin(const std::string& function, const ns::Dictionary& request, bool again) {
  auto trade = kvxMoblieStockComm::getShareInstance();
  if (!trade) return;
  unsentWatch_.reset();
  ns::Dictionary d = request;
  // A resend needs a fresh request number, and it has to be taken before reqno is read below, or
  // the watch would compare against the old one.
  if (again) d.set("Reqno", kvxMakeReqno(*this, nextReqNo()));
  // Not written, the connection is down and the channel drops the request. Once the connect
  // is made it goes once more; when the connect fails no answer comes, and the user is told
  // now in the channel's words instead of by the time-out half a minute later.
  std::weak_ptr<kvxTradeLoginView> weak = self();
  const int32_t reqno = nkvxReqNo;
  auto send = [&] { return trade->onSendDataAction(function, d, false); };
  unsentWatch_ = kvxLinkWatch::sendWatched(trade->getSession(), send, [weak, function, request, again, reqno](kvxLinkWatch::Outcome o) {
    auto s = weak.lock();
    if (!s || s->nkvxReqNo != reqno) return;  // a newer request or an answer came meanwhile
    if (o == kvxLinkWatch::Outcome::Connected) {
      if (!again) s->sendLogin(function, request, true);
      return;
    }
    s->nextReqNo();  // the time-out answer of the lost request is no longer taken
    s->setButtonEnabled(true);
    showMessageBox(*s, "网络连接断开!", 0, 0);
  });
}

// Switching off is temporary: the button comes back after two seconds even without an answer. Each
// call raises the generation, which cancels an older release. Off at 0 s (generation 1), on by an
// answer at 0.5 s (2), off again at 1 s (3): the release due at 2 s still holds 1 and does
// nothing, and the button returns at 3 s.
void kvxTradeLoginView::setButtonEnabled(bool enabled) {
  buttonEnabled_ = enabled;
  ++buttonGeneration_;
  if (pLoginBtn) {
    pLoginBtn->setEnabled(enabled);
    pLoginBtn->setAlpha(enabled ? 1.0 : 0.7);
  }
  if (enabled) return;
  std::weak_ptr<kvxTradeLoginView> weak = self();
  uint64_t generation = buttonGeneration_;
  gcd::after(std::chrono::seconds(2), gcd::mainQueue(), [weak, generation] {
    if (auto s = weak.lock(); s && s->buttonGeneration_ == generation) s->setButtonEnabled(true);
  });
}

// Starting from 0, the first two failures just raise the count to 1 and 2. The third makes it 3,
// lays the form out again and starts the timer; from then on OnLogin wants the code. The password
// is cleared each time.
void kvxTradeLoginView::countFailure() {
  pPassword->setText("");
  if (nLoginCount >= 2) {
    ++nLoginCount;
    layoutControls();
    PLWATimer::shareInstance()->beginTimer();
    return;
  }
  ++nLoginCount;
}

void kvxTradeLoginView::plwaTimerBegin() {
  // Text in the code field means the user is already answering the picture, so the count and the
  // row are left alone. Otherwise the count returns to 0 and the short panel comes back.
  if (!pCode || !pCode->text().empty()) return;
  nLoginCount = 0;
  layoutControls();
}

bool kvxTradeLoginView::OnToolbarMenuClick(int64_t tag) {
  switch (tag) {
    case 6801: OnLogin(); return true;
    case 6802: OnRefreshData(); return true;
    case 6806: OnDelAccount(); return true;
    // Reported as handled without doing anything, so that the base class does not act on these two
    // tags.
    case 6803:
    case 6805: return true;
    default: return kvxBaseTradeView::OnToolbarMenuClick(tag);
  }
}

// --- the answers ----------------------------------------------------------------------

std::optional<uint64_t> kvxTradeLoginView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  // Several requests share this entry. One that is not for this form, or carries an older request
  // number, is refused with 0; everything past this point returns 1.
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), nkvxReqNo)) return 0;
  // The answer is here, so the watch must go, or a later loss of the connection could still be
  // reported for this login.
  unsentWatch_.reset();
  setButtonEnabled(true);
  int32_t action = answer->GetAction();
  if (answer->GetErrorNo() < 0) {
    if (pCode) {
      pCode->setText("");
      pCodeView->kvxRefresh();
    }
    showMessageBox(*this, answer->GetErrorMessage(), 0, 0);
    // The login itself already succeeded when action 340 is asked for, so its failure is shown but
    // the flow carries on to OnOK instead of counting as a failed login.
    if (action == 340) {
      getChaogenInfo();
    } else if ((action == 100 || action == 104) && pPassword) {
      countFailure();
    }
    return 1;
  }
  if (action == 100 || action == 104 || action == 105) {
    BDIUtilities::shareInstance().sendBDIEvent(
        "MAddUser", ns::Dictionary{{"uid", pAccount ? pAccount->text() : std::string()},
                                   {"phone", kvxUserData::getShareClass()->nsMobileCode()}});
    // Taken from the answer's action, not from the form: 104 gives 1, 105 gives 8 and 100 gives 0.
    int64_t loginType = action == 104 ? 1 : action == 105 ? 8 : 0;
    if (!pCurZJAccount) pCurZJAccount = std::make_shared<kvxZJAccountInfo>();
    if (auto stock = kvxUserStock::getShareClass()) {
      if (loginType == 8) stock->setNsAccountGGQQ(pCurZJAccount->nsAccount());
      else stock->setNsAccount(pCurZJAccount->nsAccount());
    }
    // Has to come before the follow-up work below, which reads the login back through
    // GetCurJYLoginInfo and, in OnOK, IsTradeLogin.
    kvxJYLoginInfo::SetLoginInAccount(*answer, pPassword ? pPassword->text() : std::string(), pCurZJAccount.get(),
                                      loginType);
    // Unticked, nothing is saved and the default account stays as it was; the login itself is not
    // affected.
    if (pRemember && pRemember->isSelected()) {
      // The record holds the password in memory only; the saved files never carry it.
      pCurZJAccount->SaveAccountInfo();
      pCurZJAccount->SaveCurrentData(loginType);
      kvxJYLoginInfo::SetDefaultAccount(pCurZJAccount->nsAccount(), nLoginType);
      if (pCurZJAccount->nsAccount().empty() && pAccount) pAccount->setText("");
    }
    bWithoutCode = true;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    void (kvxTradeLoginView::*followUp)() = nullptr;
    // An ordinary login for which getcreditfund gives 1 takes this path too: it binds the credit
    // user code and goes straight to OnOK, without asking for further accounts.
    if (loginType == 1 || kvxJYLoginInfo::getcreditfund() == 1) {
      auto credit = kvxJYLoginInfo::GetCurJYLoginInfo(1);
      userCode = credit ? credit->nsUserCode() : std::string();
      loginBind(userCode, false);
      action48130(userCode);
      defaults->setObject(ns::Value(userCode), kLoginPushUserKey);
      followUp = &kvxTradeLoginView::OnOK;
    } else if (loginType == 8) {
      followUp = &kvxTradeLoginView::InquireCustomInfo;
    } else {
      std::string account = pCurZJAccount->nsAccount();
      auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0);
      userCode = login ? login->nsUserCode() : std::string();
      loginBind(userCode, true);
      defaults->setObject(ns::Value(userCode), kLoginPushUserKey);
      // Raises the request number, yet does not disturb the account query: that runs 100 ms later
      // and takes a newer number. Run the other way round, the query's answer would be refused by
      // OnCommNotify.
      action48130(userCode);
      if (account.empty() && login) account = login->nsAccount();
      if (auto push = kvxPushDataObj::getShareInstance())
        push->kvxSendUniqueIdWithAccount(
            ns::Dictionary{{"account", account}, {"khbranch", login ? login->nsKHBranch() : std::string()}});
      followUp = &kvxTradeLoginView::doInquireMoreAccount;
    }
    // Each of the three branches sets followUp, so it is not null here; a new branch must set it
    // as well.
    finishLater(followUp);
    return 1;
  }
  if (action == 340) {
    if (auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0)) login->saveMoreAccountToDealerInfo(*answer);
    getChaogenInfo();
  }
  return 1;
}

// Runs the step from the main queue after this answer has been dealt with, since a step can close
// the screen that holds the form. If the form is gone within the 100 ms, the step is dropped.
void kvxTradeLoginView::finishLater(void (kvxTradeLoginView::*step)()) {
  std::weak_ptr<kvxTradeLoginView> weak = self();
  gcd::after(std::chrono::milliseconds(100), gcd::mainQueue(), [weak, step] {
    if (auto s = weak.lock()) ((*s).*step)();
  });
}

// The new request number makes this the query whose answer OnCommNotify accepts. OnOK is not
// called here, so without an answer the form stays open.
void kvxTradeLoginView::doInquireMoreAccount() {
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nextReqNo())}};
  if (auto cur = kvxZJAccountInfo::GetCurAccount()) d.set("account", cur->nsAccount());
  if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->onSendDataAction(kvxTradeFn(kvxFnBankList), d, false);
}

void kvxTradeLoginView::action48130(const std::string& customerCode) {
  nextReqNo();
  // No request number: nothing waits for the answer.
  ns::Dictionary d{{"cust_code", customerCode}, {"device_id", JQIMSDKManager::imUDID()}, {"device_type", "ios"}};
  if (auto trade = kvxMoblieStockComm::getShareInstance())
    trade->onSendDataAction(kvxTradeFn(kvxFnLoginNotice), d, false);
}

// OnOK does not wait for the menu data; the request is merely started first.
void kvxTradeLoginView::getChaogenInfo() {
  if (auto menu = KVXInitReportMarketMenu::getShareInstance()) menu->RequestChaoGenInfo();
  OnOK();
}

void kvxTradeLoginView::InquireCustomInfo() {
  // Nothing tells that the customer confirmed the risks: the risk page comes first (marking
  // it confirmed here skipped the page on every options login).
  OnOK();
}

void kvxTradeLoginView::OnOK() {
  auto nav = kvxCurrentNavController();
  // Without any of these logins the screen is closed and the stored message is dropped.
  if (!KVXUserInfoDeal::IsTradeLogin(1) && !KVXUserInfoDeal::IsTradeLogin(8) && !KVXUserInfoDeal::IsTradeLogin(64)) {
    if (nav) nav->popViewControllerAnimated(true);
    return;
  }
  if (kvxJYLoginInfo::IsTradeCCShow())
    if (auto menu = KVXInitReportMarketMenu::getShareInstance()) menu->RequestTradeCCData();
  // The form may go with its screen below: keep what the replay needs.
  auto keep = self();
  int64_t msg = pendingMsg_;
  ns::Value info = pendingInfo_, lParam = pendingLParam_;
  if (kvxIsPadIdiom()) {
    if (nav) nav->popViewControllerAnimated(true);
    if (msg != -1) KVXUIBaseVCMsg::OnMsg(msg, info, lParam);
    return;
  }
  // Outside the pad there is nothing to replay below 1, so closing the login is all that is left.
  // The pad branch above treats -1 alone as no message.
  if (msg < 1) {
    if (nav) nav->popViewControllerAnimated(false);
    return;
  }
  // Close what covers the screen: the open side panel's screen, else the login itself.
  int32_t side = kvxSidePanel().open;
  if (side == 4 || side == 2) {
    // A side panel has its own navigation stack, so its top screen is asked to go back and nav is
    // not popped. With a side value other than 0, 2 or 4 nothing is closed.
    auto panel = kvxSidePanelNavController(side);
    if (auto* top = panel ? dynamic_cast<KVXUIBaseViewController*>(panel->topViewController().get()) : nullptr)
      top->OnReturnBack();
  } else if (side == 0 && nav) {
    nav->popViewControllerAnimated(false);
  }
  // Only an options login without a confirmation goes on to the risk page; the others replay the
  // message now that the covering screen has been told to close.
  if (nLoginType != 8 || bHasConfirmed) {
    KVXUIBaseVCMsg::OnMsg(msg, info, lParam);
    return;
  }
  // The options risk page replays the message when it closes.
  auto page = kvxMakeScreen("kvxOptionJSDViewController");
  // If the page cannot be made, the message is replayed directly, so the user still gets where
  // they were going.
  if (!page) {
    KVXUIBaseVCMsg::OnMsg(msg, info, lParam);
    return;
  }
  // The page takes over the message, so it is not replayed here as well. The page is fully set up
  // before it is pushed.
  kvxTell(page, "setMsgID:wParam:lParam:", {ns::Value(msg), info, lParam});
  kvxTell(page, "setNHasToolbar:", {ns::Value(false)});
  kvxTell(page, "setWebURL:", {ns::Value(kvxLocalHttpUrl("/jy/ggqq/jsd.html"))});
  SetHidesBottomBarWhenPushed(*page, true);
  if (nav) nav->pushViewController(page, true);
}
