#include "kvxUIBaseVCOtherMsg.h"

#include <algorithm>
#include <mutex>

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseView.h"
#include "KVXUIBaseViewController.h"
#include "KVXUIMessage.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "dispatch/TestReset.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "kvxAccountKind.h"
#include "kvxAppRoutes.h"
#include "kvxFuctionListObj.h"
#include "kvxJYLoginInfo.h"
#include "kvxKeyChain.h"
#include "kvxLogFile.h"
#include "kvxMainViewController.h"
#include "kvxPrivate.h"
#include "kvxPushDataObj.h"
#include "kvxResourcePath.h"
#include "kvxRouterAllowList.h"
#include "kvxRouterParts.h"
#include "kvxRouterSupport.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUserData.h"
#include "kvxZJAccountInfo.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Window.h"

namespace {

std::shared_ptr<kvxUIBaseVCOtherMsg> g_hook;
std::once_flag* g_once = new std::once_flag;
std::function<bool()> g_pageVersion;
std::string g_registered;

[[maybe_unused]] const bool kUIBaseVCOtherMsgReset = gcd::registerTestReset("kvxUIBaseVCOtherMsg", [] {
  if (g_hook) g_hook->freeShareInstance();
  g_hook.reset();
  delete g_once;
  g_once = new std::once_flag;
  g_pageVersion = nullptr;
  g_registered.clear();
  kvxUIBaseVCOtherMsg::fontName() = "HelveticaNeue";
});

using Self = kvxUIBaseVCOtherMsg;

// The framework reaches the hook by name.
const bool kUIBaseVCOtherMsgRegistered = [] {
  kvxRegisterClass("kvxUIBaseVCOtherMsg", "", [] { return kvxUIBaseVCOtherMsg::getShareInstance(); });
  kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [](const ns::Array& a) {
    return ns::Value(Self::OnMsg(a.at(0).integerValue(), a.at(1), a.at(2)));
  });
  kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "CheckSysAndTradeLogin:wParam:lParam:", [](const ns::Array& a) {
    return ns::Value(Self::CheckSysAndTradeLogin(a.at(0).integerValue(), a.at(1), a.at(2)));
  });
  kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "IsNeedJYLogin:", [](const ns::Array& a) {
    return ns::Value(Self::IsNeedJYLogin(a.at(0).integerValue()));
  });
  kvxRegisterSelector("kvxUIBaseVCOtherMsg", "kvxSystermLogin:", [](ns::Object& self, const ns::Array& a) {
    return ns::Value(static_cast<Self&>(self).kvxSystermLogin(a.at(0)));
  });
  kvxRegisterSelector("kvxUIBaseVCOtherMsg", "kvxTradeLogin:", [](ns::Object& self, const ns::Array& a) {
    return ns::Value(static_cast<Self&>(self).kvxTradeLogin(a.at(0)));
  });
  kvxRegisterSelector("KVXUIMessageBox", "kvxMsgBoxSetProperties:", [](ns::Object& self, const ns::Array&) {
    return ns::Value(Self::kvxMsgBoxSetProperties(static_cast<KVXUIMessageBox&>(self)));
  });
  return true;
}();

ns::Array uiBaseVCOtherMsgKept(int64_t msg, const ns::Value& w, const ns::Value& l) { return {ns::Value(msg), w, l}; }

void push(const ui::ViewControllerPtr& vc, bool animated = true) {
  if (!vc) return;
  if (auto nav = kvxCurrentNavController()) nav->pushViewController(vc, animated);
}

int64_t functionList(int64_t n) {
  bool isNew = false;
  auto vc = kvxFindOrCreateViewController("kvxUIFuctionListViewController", kvxPagePopover, std::to_string(n), &isNew,
                                          false);
  if (!vc) return 1;
  if (auto title = kvxFunctionTitle(n); title && !title->empty()) kvxSetScreenTitle(vc, *title);
  kvxTell(vc, "setProfileName:",
          {ns::Value((n == 3818 || n == 12301) ? "kvxUIStockTradeListSetting" : "kvxUITradeFundListSetting")});
  if (isNew) push(vc);
  return 1;
}

// The confirmed logout's own steps; the application object's log-out confirmation then
// clears the trade logins and says so.
void logOutConfirmed() {
  Self::ExitCurrentAccount(std::nullopt);
  if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(true);
  if (kvxIsPadIdiom())
    if (auto tabs = KVXAppObj::getShareInstance()->rootTabBarController())
      kvxTell(tabs, "OnDealToolBarAtIndex:options_:", {ns::Value(0), ns::Value()});
}

int64_t logOut(const ns::Value& l) {
  if (l.isInteger() && l.integerValue() == 1) {
    Self::ExitCurrentAccount(std::nullopt);
    kvxJYLoginInfo::SetLoginAllOut(false);
    return 1;
  }
  // The application object's log-out confirmation box; a tablet's system alert has no
  // delegate, so its answer is handed over from the block.
  auto app = KVXAppObj::getShareInstance();
  auto handOver = std::make_shared<bool>(false);
  auto box = kvxShowMessageBoxWithDelegate("确定退出当前登录账号？", "", {}, 3,
                                           std::static_pointer_cast<KVXUIMessageBoxDelegate>(app),
                                           [handOver, weak = std::weak_ptr<KVXAppObj>(app)](int64_t index) {
                                             if (index == 0) logOutConfirmed();
                                             if (*handOver)
                                               if (auto a = weak.lock()) a->OnLogoutConfirm(index);
                                           });
  if (!box) return 1;
  box->setTag(kvxLogoutConfirmAlertTag);
  *handOver = !std::dynamic_pointer_cast<KVXUIMessageBox>(box);
  return 1;
}

}  // namespace

std::shared_ptr<kvxUIBaseVCOtherMsg> kvxUIBaseVCOtherMsg::getShareInstance() {
  (void)kUIBaseVCOtherMsgRegistered;
  std::call_once(*g_once, [] {
    g_hook = std::make_shared<kvxUIBaseVCOtherMsg>();
    std::weak_ptr<kvxUIBaseVCOtherMsg> weak = g_hook;
    ns::NotificationCenter::defaultCenter().addObserver(g_hook.get(), [weak](const ns::Notification&) {
      if (auto s = weak.lock()) s->popJQIMVC();
    }, "JQIMSDK_BACK_ACTION");
  });
  return g_hook;
}

void kvxUIBaseVCOtherMsg::freeShareInstance() {
  auto& center = ns::NotificationCenter::defaultCenter();
  center.removeObserver(this, "JQIMSDK_BACK_ACTION");
  center.removeObserver(this, "MESSAGE_ITEM_CLICK");
  if (g_hook.get() == this) g_hook.reset();
}

kvxUIBaseVCOtherMsg::~kvxUIBaseVCOtherMsg() = default;

std::string& kvxUIBaseVCOtherMsg::fontName() {
  static std::string name = "HelveticaNeue";
  return name;
}

void kvxUIBaseVCOtherMsg::setPageVersionSwitch(std::function<bool()> isSet) { g_pageVersion = std::move(isSet); }
const std::string& kvxUIBaseVCOtherMsg::registeredNumber() { return g_registered; }

// --- the router's hook ---

int64_t kvxUIBaseVCOtherMsg::OnMsg(int64_t n, const ns::Value& a, const ns::Value& l) {
  // The router reaches the hook by its class: the shared instance, and with it the way out
  // of messaging ("JQIMSDK_BACK_ACTION"), exists from the first message on.
  (void)getShareInstance();
  // Its part of the table begins with the gate of both logins.
  return kvxRouteRunPart("hook", n, a, l) ? 1 : 0;
}

void kvxRegisterHookRoutes() {
  using L = kvxRouteLogin;
  using O = kvxRouteOrder;
  // A hook function's answer: nonzero when it took the number.
  auto took = [](std::function<int64_t(int64_t, const ns::Value&, const ns::Value&)> fn) -> kvxRouteHandler {
    return [fn](int64_t n, const ns::Value& w, const ns::Value& l) { return fn(n, w, l) != 0; };
  };
  using A = kvxOutsideAccess;
  auto h = [](kvxRouteNumbers numbers, const char* what, kvxRouteHandler run, A outside, L login = L::None) {
    return kvxRouteOpenTo(kvxRouteEntry{std::move(numbers), O::Hook, login, "hook", what, std::move(run)}, outside);
  };
  kvxRegisterRoutes({
      // The trade numbers but the trade logout, the trade lists and forms, the funds.
      {{{3800, 3801}, {3803, 4800}, {12250, 20100}, {50000, 50220}},
       O::HookGate,
       L::Both,
       "hook",
       "the mobile number and the trade login",
       nullptr},
      h({3818, 4000, 12301, 12701}, "功能列表 (a trade function list)",
        took([](int64_t n, const ns::Value&, const ns::Value&) { return functionList(n); }), A::Screen),
      h(
          {10048}, "nothing (kept from the page opener)",
          [](int64_t, const ns::Value&, const ns::Value&) { return true; }, A::Screen),
      h({10302}, "退出登录 (log out)", took([](int64_t, const ns::Value&, const ns::Value& l) { return logOut(l); }),
        A::PageFunction),
  });
}

// --- logins ---

bool kvxUIBaseVCOtherMsg::IsNeedJYLogin(int64_t n) {
  // The numbers of the hook's gate of both logins.
  for (const kvxRoute* r : kvxRoutesFor(n))
    if (r->part == kvxRouteHookPart && r->login == kvxRouteLogin::Both && !r->run) return true;
  return false;
}

int64_t kvxUIBaseVCOtherMsg::SysAndTradeLoginType(int64_t n) { return kvxAccountKindLoginType(kvxAccountKindOf(n)); }

bool kvxUIBaseVCOtherMsg::CheckSysAndTradeLogin(int64_t n, const ns::Value& w, const ns::Value& l) {
  auto user = kvxUserData::getShareClass();
  auto config = KVXCSystermConfig::currentShareClass();
  if (config && config->bNeedRegist()) {
    std::string stored = kvxKeyChain::load("com.kvx.logmobile").stringValue();
    if (ns::utf16Length(stored) < 11) {
      if (auto login = kvxMakeScreen("kvxUISysLoginViewController")) {
        kvxTell(login, "setMsgID:MsgInfo:LPARAM:", uiBaseVCOtherMsgKept(n, w, l));
        if (kvxIsPadIdiom()) {
          kvxShowPopoverFromTop(login, cg::Size(500, 500));
        } else {
          SetHidesBottomBarWhenPushed(*login, true);
          push(login);
        }
      }
      return false;
    }
    if (!KVXUserInfoDeal::IsHaveTradeLogin(KVXUserInfoDeal::kMobileLoginBit)) {
      user->setNsMobileCode(stored);
      kvxKeyChain::save("com.kvx.logmobile", ns::Value(stored));
      KVXUserInfoDeal::SetTradeLogState(1, KVXUserInfoDeal::kMobileLoginBit);
    }
  }
  return KVXUIBaseVCMsg::kvxTradeLogin(n, w, l, SysAndTradeLoginType(n));
}

void kvxUIBaseVCOtherMsg::showLoginPage(const ui::ViewControllerPtr& vc, bool isNew) {
  if (kvxIsPadIdiom()) {
    kvxShowPopoverFromTop(vc, cg::Size(500, 500));
    return;
  }
  if (!isNew) return;
  SetHidesBottomBarWhenPushed(*vc, true);
  int32_t open = kvxSidePanel().open;
  if (open == 2 || open == 4) {
    auto panelNav = kvxSidePanelNavController(open);
    if (auto menu = KVXAppObj::getShareInstance()->sideMenuContainer()) menu->closeSide(true);
    if (panelNav) {
      panelNav->pushViewController(vc, true);
      return;
    }
  }
  push(vc);
}

int64_t kvxUIBaseVCOtherMsg::kvxSystermLogin(const ns::Value& p) {
  kvxUserData::getShareClass();
  auto config = KVXCSystermConfig::currentShareClass();
  if (!config || !config->bNeedRegist()) return 0;
  g_registered = kvxKeyChain::load("com.kvx.logmobile").stringValue();
  const bool level2 = p.isText() && p.text() == "leve2Login";
  if (ns::utf16Length(g_registered) > 10 && !level2) {
    if (KVXUserInfoDeal::IsHaveTradeLogin(KVXUserInfoDeal::kMobileLoginBit)) return 1;
    kvxUserData::getShareClass()->setNsMobileCode(g_registered);
    kvxKeyChain::save("com.kvx.logmobile", ns::Value(g_registered));
    KVXUserInfoDeal::SetTradeLogState(1, KVXUserInfoDeal::kMobileLoginBit);
    return 1;
  }
  bool isNew = false;
  auto login = kvxFindOrCreateViewController("kvxUISysLoginViewController", kvxPagePopover, "10401", &isNew, true);
  if (!login) return -1;  // no login page: the message must not pass
  kvxTell(login, "setNLevel2Login:", {ns::Value(level2)});
  if (auto m = p.objectAs<KVXUIMessage>())
    kvxTell(login, "setMsgID:MsgInfo:LPARAM:", uiBaseVCOtherMsgKept(static_cast<int64_t>(m->m_nMsgType()), m->pWParam(), m->pLParam()));
  showLoginPage(login, isNew);
  return -1;
}

int64_t kvxUIBaseVCOtherMsg::kvxTradeLogin(const ns::Value& message) {
  auto m = message.objectAs<KVXUIMessage>();
  if (!m) return 0;
  const int64_t type = static_cast<int64_t>(m->m_lRev1());
  switch (type) {
    case 0: case 1: case 2: case 3: case 8: case 9: case 10:
      if (KVXUIBaseVCMsg::IsLoginTypeIn(type)) return 1;
      if (type == 9) return 0;  // the framework's overlay logs in inside the margin module
      break;
    default:
      break;
  }
  bool isNew = false;
  auto login = kvxFindOrCreateViewController("kvxUITradeLogindViewController", kvxPagePopover, "10401", &isNew, false);
  if (!login) return -1;
  kvxSetScreenMsgType(login, 10401);
  kvxTell(login, "setNLoginType:", {ns::Value(type)});
  kvxTell(login, "setMsgID:MsgInfo:LPARAM:", uiBaseVCOtherMsgKept(static_cast<int64_t>(m->m_nMsgType()), m->pWParam(), m->pLParam()));
  showLoginPage(login, isNew);
  return -1;
}

// --- logout ---

void kvxUIBaseVCOtherMsg::ExitCurrentAccount(const std::optional<std::string>& account) {
  if (auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0))
    kvxPushDataObj::getShareInstance()->kvxRequestSignOutTrade(login->nsAccount());
  bool match = false;
  if (KVXUserInfoDeal::IsHaveTradeLogin(0x80000)) {
    kvxZJAccountInfo saved;
    saved.ReadLastSaveData(10, "kvxCustomerFile");
    match = account && ns::equalsIgnoreCase(*account, saved.nsAccount());
  }
  kvxSaveTextPlist("0", "kvxLoginFlag");
  if (account && !account->empty() && !match) return;
  KVXUserInfoDeal::SetTradeLogState(0, KVXUserInfoDeal::kAllBits, true);
  kvxJYLoginInfo::SetLoginAllOut(true);
  if (auto user = kvxUserData::peekShareClass())
    for (uint64_t kind = 0; kind <= kvxUserData::kMaxTokenIndex; ++kind) user->delAccountToken(kind);
  if (auto left = kvxSidePanel().leftVC) {
    kvxTell(left, "kvxTradeLogOut");
    kvxTell(left, "OnReturnBack:", {ns::Value(false)});
  }
  if (auto quotes = kvxMainViewController::getNavController(kvxPageQuote)) quotes->popToRootViewControllerAnimated(true);
}

void kvxUIBaseVCOtherMsg::popJQIMVC() {
  auto root = kvxTell(KVXAppObj::getShareInstance()->appDelegate(), "contr");
  auto vc = root ? root->objectAs<ui::ViewController>() : nullptr;
  auto* nav = vc ? vc->navigationController() : nullptr;
  if (!nav) return;
  // Back to the screen the messaging root was pushed over, whatever stands above the root.
  const auto& stack = nav->viewControllers();
  const auto at = std::find(stack.begin(), stack.end(), vc);
  if (at == stack.end() || at == stack.begin()) return;
  nav->popToViewController(*(at - 1), true);
}

void kvxUIBaseVCOtherMsg::onReturn() {
  for (int32_t page : {kvxPageTrade, kvxPageSettings}) {
    auto nav = std::dynamic_pointer_cast<kvxUINavigationController>(kvxMainViewController::getNavController(page));
    if (nav && nav->nPageID() == page) nav->popToRootViewControllerAnimated(false);
  }
}

void kvxUIBaseVCOtherMsg::kvxLoginStateChanged(const ns::Notification& note) {
  std::string text = note.object.stringValue();
  if (text.empty()) return;
  auto parts = ns::componentsSeparatedByString(text, "|");
  const int64_t flags = ns::textIntegerValue(parts[0]);
  bool loggedIn = true;
  if (parts.size() > 1 && !ns::textBoolValue(parts[1])) {
    if (kvxFuctionListObj::getShareInstance()->bShowQuickTrade())
      if (auto* key = ui::Application::shared().keyWindow())
        if (auto* quick = key->viewWithTag(17493)) quick->removeFromSuperview();
    loggedIn = false;
  }
  if (g_pageVersion && g_pageVersion()) return;
  if (!(flags & 1)) return;
  if (auto trade = kvxMainViewController::getNavController(kvxPageTrade); trade && !trade->viewControllers().empty()) {
    auto first = trade->viewControllers().front();
    if (kvxIsKindOfClass(first.get(), "kvxWebViewController")) kvxTell(first, "RefreshWebView:", {ns::Value(-1)});
  }
  if (auto left = kvxSidePanel().leftVC) kvxTell(left, loggedIn ? "kvxTradeLogIn" : "kvxTradeLogOut");
}

// --- message box style ---

ns::Dictionary kvxUIBaseVCOtherMsg::kvxMsgBoxSetProperties(KVXUIMessageBox& box) {
  box.setM_TitleFont(cg::Font(fontName(), 18));
  return ns::Dictionary{{"kvxMsgBoxBackColor", "255,255,255,0.9"}, {"kvxMsgBoxTitleBackColor", "241,241,241,0.9"},
                        {"kvxMsgBoxCornRadius", "4.5"},         {"kvxMsgBoxTitleAlignment", "center"},
                        {"kvxMsgBoxSepLinePos", "top"},         {"kvxMsgBoxXMargin", "30"}};
}

// --- tab pages ---

std::shared_ptr<kvxUINavigationController> kvxUIBaseVCOtherMsg::GetTabBarViewController(int64_t,
                                                                                        const KVXPageInfoItemPtr& item,
                                                                                        int64_t flag) {
  if (!item || flag != 1) return nullptr;
  const int32_t page = static_cast<int32_t>(item->nPageID);
  ui::ViewControllerPtr root;
  switch (page) {
    case kvxPageHome:
      root = kvxMakeScreen("PLWAFinacingViewController");
      if (root && !item->pRev1.empty()) kvxTell(root, "setTitlename:", {ns::Value(item->pRev1)});
      break;
    case kvxPageQuote:
      root = kvxMakeScreen("KVXIndexViewController");
      if (root) kvxTell(root, "setKvxTitleType:", {ns::Value(2)});
      break;
    case kvxPageDiscover:
      root = kvxMakeScreen("kvxWebViewController");
      if (root) {
        kvxTell(root, "setNTitleType:", {ns::Value(2)});
        kvxTell(root, "setNHasToolbar:", {ns::Value(0)});
        kvxTell(root, "setWebURL:", {ns::Value(kvxLocalHttpUrl("plwa/discover/index_refer.html"))});
      }
      break;
    case kvxPageTrade:
      root = kvxMakeScreen("kvxTradeMainViewController");
      if (root) {
        kvxTell(root, "setNTitleType:", {ns::Value(258)});
        kvxTell(root, "setNHasToolbar:", {ns::Value(0)});
      }
      break;
    case kvxPageMine:
      root = kvxMakeScreen("kvxMineViewController");
      if (root) {
        kvxTell(root, "setNTitleType:", {ns::Value(258)});
        if (kvxFuctionListObj::getShareInstance()->bShowMultiAccount())
          kvxTell(root, "setNHeaderType:", {ns::Value(1)});
        kvxTell(root, "setNHasToolbar:", {ns::Value(0)});
        kvxTell(root, "setWebURL:", {ns::Value(kvxLocalHttpUrl("/mall/project/views/index.html"))});
      }
      break;
    default:
      return nullptr;
  }
  if (!root) return nullptr;
  if (page == kvxPageQuote || page == kvxPageDiscover || page == kvxPageTrade || page == kvxPageMine) {
    setVcShowKind(*root, page);
    setVcShowType(*root, ns::Value("-3"));
  }
  if (page == kvxPageDiscover || page == kvxPageTrade || page == kvxPageMine) {
    if (!item->pRev1.empty()) kvxSetScreenTitle(root, item->pRev1);
    kvxSetScreenMsgType(root, 0x10002);
  }
  return kvxMainViewController::makeTabPageNavigation(root, item);
}

bool kvxUIBaseVCOtherMsg::addViewController(const KVXPageInfoItemPtr& item,
                                            const std::shared_ptr<ui::NavigationController>& nav) {
  if (!item || !nav) return false;
  const int32_t page = static_cast<int32_t>(item->nPageID);
  if (page == kvxPageTrade) {
    if (auto vc = kvxMakeScreen("kvxUIFuctionListViewController")) {
      kvxTell(vc, "setProfileName:", {ns::Value("kvxUIStockTradeListSetting")});
      kvxSetScreenTitle(vc, item->nsPageName);
      setVcShowKind(*vc, page);
      setVcShowType(*vc, ns::Value("-3"));
      kvxSetScreenMsgType(vc, 12250);
      // The list is the tab's first screen: it takes the placeholder's place as the root, so
      // no back arrow leads from it to the placeholder, and going back or logging out ends on it.
      nav->setViewControllers({vc}, false);
    }
    return true;
  }
  if (page == kvxPageQuote) {
    if (auto vc = kvxMakeScreen("KVXIndexViewController")) {
      setVcShowKind(*vc, page);
      setVcShowType(*vc, ns::Value("-3"));
      kvxSetScreenMsgType(vc, 12002);
      kvxSetScreenTitle(vc, item->nsPageName);
      nav->pushViewController(vc, false);
    }
    return true;
  }
  return false;
}
