/*
 * Takes a password change from the typed fields through one request to its answer. A tap on the
 * button or the toolbar checks the fields and asks for confirmation; confirming checks them again
 * and sends, and the stored request number marks the change as outstanding. The answer clears that
 * number and shows an error, an unknown result or a success, and a success box for a kind other
 * than the fund password leads on to the logout. The screen makes the form once, fits it at each
 * layout and takes it off the trade channel when it goes.
 */
#include "kvxChangePWView.h"

#include <algorithm>

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseView.h"
#include "KVXUserInfoDeal.h"
#include "kvxAppRoutes.h"
#include "kvxJYLoginInfo.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxUIBarButtonItem.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUIVCBaseView.h"

namespace {

const char* kChangePWTitle = "修改密码";

// A function without a title may come back as a placeholder such as "Fuction:3807". It is compared
// in exactly that spelling and replaced by the fixed title, as are a missing and an empty one.
std::string changePWScreenTitle(int64_t msg) {
  if (auto t = kvxFunctionTitle(msg); t && !t->empty() && *t != "Fuction:" + std::to_string(msg)) return *t;
  return kChangePWTitle;
}

}  // namespace

void kvxChangePWFirstTab() {
  if (auto tabs = KVXAppObj::getShareInstance()->rootTabBarController())
    kvxTell(tabs, "OnDealToolBarAtIndex:options_:", {ns::Value(0), ns::Value(int64_t{0})});
}

// The constructor is protected, so make_shared cannot reach it. Registering needs a shared pointer
// and therefore follows construction.
std::shared_ptr<kvxChangePWView> kvxChangePWView::make() {
  auto form = std::shared_ptr<kvxChangePWView>(new kvxChangePWView());
  Register(form);
  return form;
}

void kvxChangePWView::Register(const std::shared_ptr<kvxChangePWView>& form) {
  if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->addObj(form);
}

void kvxChangePWView::setFrame(const cg::Rect& f) {
  // An empty frame is ignored altogether, so the table is not created until the form has a real
  // size. Until then the checks and the sending do nothing.
  if (f.size.width <= 0 || f.size.height <= 0) return;
  kvxBaseTradeView::setFrame(f);
  if (!kvxTableView) {
    kvxTableView = kvxUIVCBaseView::initWithFrame(cg::Rect());
    kvxTableView->setKvxDelegate(weak_from_this());
    kvxTableView->setTableConfig("kvxUITradeChangePW");
    addSubview(kvxTableView);
  }
  kvxTableView->setFrame(cg::Rect(0, 0, f.size.width, f.size.height));
}

// The two lists run in parallel: ayPWType[i] is the type of the label ayPWData[i]. A list position
// is not a type: with the fund password off and "通讯密码" on, position 1 has type "3".
void kvxChangePWView::OnSetPicker(int64_t) {
  ayPWData = {"交易密码"};
  ayPWType = {"1"};
  // Without a configuration the fund password is offered and "通讯密码" is not.
  auto config = KVXCSystermConfig::currentShareClass();
  if (!config || config->bSupportChangeFundPW()) {
    ayPWData.push_back("资金密码");
    ayPWType.push_back("2");
  }
  if (config && config->bSupportChangeTXPW()) {
    ayPWData.push_back("通讯密码");
    ayPWType.push_back("3");
  }
  // The list is refilled with position 0 selected, so the type must return to 1 with it.
  nPWType = 1;
  if (kvxTableView) kvxTableView->setComBoxData(ayPWData, ayPWData, 0, 1000);
}

void kvxChangePWView::ClearData() {
  if (!kvxTableView) return;
  // Tag 2000 is the old password, 2001 the new one and 2002 its repetition.
  for (int64_t tag : {2000, 2001, 2002}) kvxTableView->setEditorText("", std::nullopt, tag, false);
}

void kvxChangePWView::showBox(const std::string& text) { showMessageBox(*this, text, 0, 0, {}, kChangePWTitle, "", "", true); }

// Stops at the first problem and shows one box for it. The comma expression shows the box and then
// yields false.
bool kvxChangePWView::CheckInputPW() {
  if (!kvxTableView) return false;
  std::string old = kvxTableView->GetEidtorText(2000).value_or("");
  std::string fresh = kvxTableView->GetEidtorText(2001).value_or("");
  std::string again = kvxTableView->GetEidtorText(2002).value_or("");
  if (old.empty()) return showBox("请输入旧密码!"), false;
  if (fresh.empty()) return showBox("请输入新密码!"), false;
  if (again.empty()) return showBox("请再次输入新密码!"), false;
  if (fresh != again) return showBox("确认密码和新密码必须一致!"), false;
  return true;
}

void kvxChangePWView::Check() {
  if (!kvxTableView) return;
  kvxUIVCBaseView::OnCloseKeybord(*kvxTableView);
  // The form is passed as the box's delegate, so the answer comes back to it with kConfirmTag.
  auto self = std::dynamic_pointer_cast<kvxChangePWView>(shared_from_this());
  showMessageBox(*this, "确认修改密码?", 3, static_cast<int32_t>(kConfirmTag), self, kChangePWTitle, "", "", true);
}

void kvxChangePWView::SendChange(const std::string& function, const std::string& type, ns::Dictionary extra) {
  auto trade = kvxMoblieStockComm::getShareInstance();
  if (!trade || !kvxTableView) return;
  int32_t reqno = nextReqNo();
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, reqno)},
                   {"PASSWORDTYPE", type},
                   {"password", kvxTableView->GetEidtorText(2000).value_or("")},
                   {"NewPassword", kvxTableView->GetEidtorText(2001).value_or("")}};
  // Extra fields go in last, so one with the same name replaces the value set above.
  for (auto& [k, v] : extra) d.set(k, v);
  // The number is stored before sending, so an answer delivered during the call would already be
  // recognised.
  changeReqNo_ = reqno;
  trade->onSendDataAction(function, d, false);
}

// The fields are checked again here because their contents may have changed since the confirmation
// was asked for.
void kvxChangePWView::OnChangePW() {
  // One change at a time: a second confirmation waits for the first answer.
  if (ChangeOutstanding() || !CheckInputPW()) return;
  // The form's types and the request's run in opposite directions: 1 is sent as "2", 2 as "1" and
  // 3 as "0".
  const char* type = nPWType == 2 ? "1" : nPWType == 3 ? "0" : "2";
  SendChange("112", type, {});
}

// Returns 0 for an answer that is not this form's and 1 for one it has dealt with. A stored number
// of 0 means nothing is outstanding, so no answer can match it.
std::optional<uint64_t> kvxChangePWView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  bool mine = changeReqNo_ != 0 && answer->IsIphoneKey(kvxReceiverKey(), changeReqNo_);
  if (!mine) return 0;
  // Cleared before the outcome is looked at, so a new change is possible after a failure as well.
  changeReqNo_ = 0;
  int32_t error = answer->GetErrorNo();
  // These two are tested ahead of the general error branch, because a lost answer does not tell
  // whether the password was changed. The fields stay filled.
  if (error == kvxErrorNetDown || error == kvxErrorTimeOut) {
    showMessageBox(*this, "修改结果未知：网络中断前请求可能已经提交，请用新密码或原密码重新登录确认，请勿重复修改。", 0, 0);
    return 1;
  }
  if (error < 0) {
    showMessageBox(*this, answer->GetErrorMessage(), 0, 0);
    return 1;
  }
  // Reached on success alone; the error branches return earlier and leave the typed text for
  // another try.
  ClearData();
  if (IsFundKind()) {
    showMessageBox(*this, "资金密码修改成功!", 0, 0, {}, "提示", "", "", true);
    return 1;
  }
  auto self = std::dynamic_pointer_cast<kvxChangePWView>(shared_from_this());
  showMessageBox(*this, "密码修改成功，请重新登录!", 1, static_cast<int32_t>(kDoneTag), self, "提示", "", "", true);
  return 1;
}

// Both boxes report here and are told apart by their tag. An index other than 0 leaves everything
// as it was.
void kvxChangePWView::KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) {
  if (index != 0) return;
  if (box.tag() == kConfirmTag) OnChangePW();
  else if (box.tag() == kDoneTag) OnNeedLoginOut(int64_t{0});
}

void kvxChangePWView::kvxDroplistView_didSelectIndex(kvxUIDroplistView&, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(ayPWType.size())) return;
  nPWType = ns::textIntegerValue(ayPWType[static_cast<size_t>(index)]);
  // Passwords typed for one kind must not be sent for another.
  ClearData();
}

void kvxChangePWView::OnButtonClick(kvxUIButton& button) {
  if (button.kvxtagcode().value_or("") == "4000" && !ChangeOutstanding() && CheckInputPW()) Check();
}

// True means the tap was taken, even when the input check failed. False lets the screen pass the
// tap to its base class.
bool kvxChangePWView::OnToolbarMenuClick(int64_t tag) {
  if (tag != 6801) return false;
  if (!ChangeOutstanding() && CheckInputPW()) Check();
  return true;
}

void kvxChangePWView::SetOutCurLoginAccount(int64_t t) {
  auto cur = kvxJYLoginInfo::GetCurJYLoginInfo(t);
  // Type 10 may be logged out before its account information has arrived; other types are left
  // alone until it has.
  if (!cur || (t != 10 && !cur->bGetInfoSuc())) return;
  kvxJYLoginInfo::SetLoginOutAccount(cur->nsFundAccount(), t);
  auto left = kvxJYLoginInfo::GetAccountListByType(t).value_or(std::vector<std::shared_ptr<kvxJYLoginInfo>>{});
  // Another login of the same type remains, so the first becomes current and the login state is
  // not touched.
  if (!left.empty()) {
    kvxJYLoginInfo::SetCurJYLoginInfo(t, int64_t{0});
    return;
  }
  auto any = [](int64_t type) {
    auto l = kvxJYLoginInfo::GetAccountListByType(type);
    return l && !l->empty();
  };
  // The last login of this type is gone, so its state bits are taken down: 1 for type 0, and 8 |
  // 32 = 40 for type 1. If the other kind still has a login, its first one is made current.
  if (t == 0) {
    KVXUserInfoDeal::SetTradeLogState(0, 1);
    if (any(1)) kvxJYLoginInfo::SetCurJYLoginInfo(1, int64_t{0});
  } else if (t == 1) {
    KVXUserInfoDeal::SetTradeLogState(0, 8 | 32);
    if (any(0)) kvxJYLoginInfo::SetCurJYLoginInfo(0, int64_t{0});
  }
}

void kvxChangePWView::OnNeedLoginOut(int64_t) {
  SetOutCurLoginAccount(0);
  if (kvxIsPadIdiom()) {
    kvxChangePWFirstTab();
    return;
  }
  // The stack is emptied first, so the login page opens from the root and not above the password
  // form.
  if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(false);
  KVXUIBaseVCMsg::OnMsg(3100, ns::Value("10090/?logintype=1"), ns::Value());
}

// --- screen --------------------------------------------------------------------------------

kvxUIChangePWViewController::~kvxUIChangePWViewController() {
  // Undoes the registration made by make(), so the channel does not keep a form whose screen is
  // gone.
  if (pChangeView)
    if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(pChangeView);
}

void kvxUIChangePWViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  LoadLayoutView();
}

// Runs at each appearance, so the form is created once and afterwards only resized. Without a base
// view or a size it waits for a later call.
void kvxUIChangePWViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  cg::Rect bounds = kvxBounds();
  if (!base || bounds.size.width <= 0 || bounds.size.height <= 0) return;
  std::string title = changePWScreenTitle(nMsgType());
  setTitle(title);
  onSetKvxTitleView(title, 257);
  auto config = KVXCSystermConfig::currentShareClass();
  bool toolbar = config && config->bShowbottomTool();
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  // For bounds of 375 x 667, a title of 64 and the toolbar's 44, the form starts at y 64 with a
  // height of 559. The maximum keeps a very low screen from giving a negative height.
  cg::Rect r(0, titleH, bounds.size.width, std::max(0.0, bounds.size.height - titleH - (toolbar ? 44 : 0)));
  if (!pChangeView) {
    pChangeView = MakeView();
    pChangeView->nMsgType = nMsgType();
    pChangeView->delegate = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(shared_from_this());
    base->addSubview(pChangeView);
    // The frame must come before SetDefaultData: setFrame creates the table, and without it the
    // list of kinds would not reach the screen.
    pChangeView->setFrame(r);
    pChangeView->SetDefaultData();
  } else {
    pChangeView->setFrame(r);
  }
  if (auto t = kvxTitleView()) {
    if (config && config->bNSearchFuncJY())
      if (auto& b = t->fourthBtn()) b->setHidden(true);
    // The form was added to the same base view, so the title is raised above it again.
    base->bringSubviewToFront(t.get());
  }
  if (toolbar) {
    // The button's handler holds the screen weakly, so it cannot keep alive the screen that shows
    // the button.
    std::weak_ptr<kvxUIChangePWViewController> weak =
        std::static_pointer_cast<kvxUIChangePWViewController>(shared_from_this());
    // Each entry is a caption and a tag. The form takes 6801, while 3599 falls through to the base
    // class.
    kvxUIBarButtonItem::getTradeBottomItemByArray({"修改|6801", "返回|3599"},
                                                  [weak](ui::Button& b) {
                                                    if (auto s = weak.lock()) s->OnToolbarMenuClick(b);
                                                  },
                                                  base.get());
  }
}

void kvxUIChangePWViewController::OnToolbarMenuClick(ui::Button& button) {
  if (pChangeView && pChangeView->OnToolbarMenuClick(button.tag())) return;
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

// Screens are created by class name, so the name given here must stay the same as the one the
// routes use.
void kvxRegisterChangePWScreens() {
  kvxRegisterClass("kvxUIChangePWViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxUIChangePWViewController>(); });
}
