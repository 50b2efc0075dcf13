// The router's own table: the framework's default handling of the numbers that no hook or
// sub-dispatcher took. Most open a framework screen by class name; some run a function at
// once. Older numbers and their newer 10xxx twins share a row.
#include <algorithm>
#include <cctype>

#include "FileUtilities.h"
#include "KVXAppObj.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "KVXUIToolBarView.h"
#include "KVXUserInfoDeal.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "KVXUIBaseTabBarViewController.h"
#include "ui/ScrollView.h"
#include "kvxAppRoutes.h"
#include "kvxFormatFill.h"
#include "kvxHttpPrivate.h"
#include "kvxHttpStringExt.h"
#include "kvxJYLoginInfo.h"
#include "kvxKeyChain.h"
#include "kvxKeyboardView.h"
#include "kvxLogFile.h"
#include "kvxMainViewController.h"
#include "kvxNSLocation.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxRouterParts.h"
#include "kvxRouterSupport.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxThemeIndex.h"
#include "kvxTradeRouting.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUserStock.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Pasteboard.h"
#include "ui/Window.h"

namespace {

// ownAccountKind stores 0, 1 or 8 here, the login type behind "accounttype" 1, 2 or 8. The value
// lives in memory and starts at 0 with each launch.
int32_t g_tradeAccountKind = 0;

// A missing key and an empty value both come back as empty text, so callers that test for empty
// treat the two alike.
std::string ownText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = d.find(key);
  return v ? v->stringValue() : std::string();
}

// Tab page P popped to its root, selected, and its top screen moved to the end of the
// screen history.
void ownSelectTabRoot(int32_t page) {
  auto nav = kvxMainViewController::getNavController(page);
  if (nav) nav->popToRootViewControllerAnimated(false);
  kvxMainViewController::didSelectNavController(page, ns::Value());
  if (auto now = kvxMainViewController::getNavController(page); now && now->topViewController()) {
    auto top = now->topViewController();
    // Erasing before the push keeps the screen in the history once, at its end, however often the
    // tab is chosen.
    std::erase(g_ayOpenedVC, top);
    g_ayOpenedVC.push_back(top);
  }
}

// The message type also serves as the show type, so a second row with the same "kvxMsgType" finds
// the screen made for the first. With 3304 sent twice, one screen is made and its data is
// replaced.
void ownRowDetail(const ns::Value& w) {
  if (!w.isDictionary()) return;
  const int64_t type = ns::textIntegerValue(w["kvxMsgType"].stringValue());
  bool isNew = false;
  auto vc = kvxFindOrCreateViewController("kvxUIListDetailViewController", kvxPagePopover, std::to_string(type), &isNew,
                                          true);
  if (!vc) return;
  kvxSetScreenMsgType(vc, type);
  kvxTell(vc, "setPAyData:", {w["GridDATA"]});
  kvxTell(vc, "setNCurIndex:", {ns::Value(ns::textIntegerValue(w["CurIndex"].stringValue()))});
  kvxTell(vc, "setPAyTitle:", {w["TitleData"]});
  kvxTell(vc, "setPAyToolBar:", {w["kvxToolBarBtn"]});
  kvxTell(vc, "setPDictIndex:", {w["kvxDictIndex"]});
  // The popover branch returns before the push and the LoadLayoutView call below, which belong to
  // the navigation stack of the phone layout.
  if (kvxIsPadIdiom()) {
    kvxShowPopoverFromTop(vc, cg::Size(400, 500));
    return;
  }
  // A reused screen has laid itself out for the earlier row, so it must be told to do so again
  // after the setters above.
  if (isNew) kvxPushOnCurrent(vc, false);
  else kvxTell(vc, "LoadLayoutView");
}

// The download address is the fallback: it is tried when "appurl" is empty or openURL answers
// false for it. With both empty nothing opens.
void ownOpenApp(const ns::Value& w) {
  auto d = GetDictFromParam(kvxTextOf(w));
  if (!d) return;
  std::string app = kvxDecodedText(ownText(*d, "appurl"));
  if (!app.empty() && ui::URLOpener::shared().openURL(app)) return;
  std::string download = kvxDecodedText(ownText(*d, "downloadurl"));
  if (!download.empty()) ui::URLOpener::shared().openURL(download);
}

void ownClearFiles(const ns::Value& w, const ns::Value& sender) {
  // Only the caches go: the documents folder holds accounts, watch lists and databases.
  FileUtilities::deleteAllDocumentFile();
  // A request without parameters still clears the caches. It gets an empty dictionary here and so
  // goes on to the server's onInitData.
  auto d = GetDictFromParam(kvxTextOf(w)).value_or(ns::Dictionary());
  std::string all = ownText(d, "clearall");
  // "clearall=1" also removes the files of the local HTTP site and returns early, so onInitData is
  // not called on this path. The page's "JsFuncName" script runs after the deletion, and just when
  // the sender is an object that can receive it.
  if (!all.empty() && ns::textIntValue(all) == 1) {
    kvxHttpFileDeleteAll();
    if (sender.isObject())
      if (const ns::Value* js = d.find("JsFuncName"))
        kvxTell(sender, "kvxStringByEvaluatingJavaScriptFromString:", {*js});
    return;
  }
  if (auto server = kvxlocalHTTPServer::getShareInstance()) server->onInitData();
}

// Each "accounttype" has a login bit to test and a login type to ask for: 1 gives bit 1 and type
// 0, 2 gives bit 8 and type 1, 8 gives bit 64 and type 8. Any other number selects kind 0 without
// a login check. When the login is missing, the stored kind stays as it was and no notification is
// posted.
void ownAccountKind(const ns::Value& w, const ns::Value& sender) {
  auto d = GetDictFromParam(kvxTextOf(w));
  if (!d) return;
  int64_t accountType = ns::textIntegerValue(ownText(*d, "accounttype"));
  int32_t loginType = 0;
  uint64_t bit = 1;
  bool check = true;
  switch (accountType) {
    case 1: break;
    case 2: loginType = 1, bit = 8; break;
    case 8: loginType = 8, bit = 64; break;
    default: check = false; break;
  }
  if (!check || KVXUserInfoDeal::IsHaveTradeLogin(bit)) {
    g_tradeAccountKind = loginType;
    ns::NotificationCenter::defaultCenter().postNotificationName("KVXNotifi_ChangeAccountType");
    return;
  }
  // The mobile login gate comes before the trade login. When it answers true it has taken the
  // request, and the trade login must not open as well.
  if (KVXUIBaseVCMsg::SystermLogin(10079, w, sender)) return;
  KVXUIBaseVCMsg::kvxTradeLogin(10079, w, sender, loginType);
}

void ownTheme(const ns::Value& w) {
  auto d = GetDictFromParam(kvxTextOf(w));
  if (!d) return;
  std::string skin = ownText(*d, "skintype");
  // The theme is set before the notification goes out, so observers run after InitThemeColor. They
  // receive the "skintype" text as it was sent, not a number.
  KVXAppObj::InitThemeColor(ns::textIntegerValue(skin), true);
  ns::NotificationCenter::defaultCenter().postNotificationName("KVXNotifi_ChangeTheme", ns::Value(skin));
}

// Works out an address, then makes sure the login named by "logintype" is there before sending the
// address on as number 3230. Each case first tests the login bit, then asks the mobile gate where
// that case needs it, then the trade login.
void ownLoginThenOpen(const ns::Value& w, const ns::Value& sender) {
  std::string text = kvxTextOf(w);
  auto d = GetDictFromParam(text);
  if (!d) return;
  std::string typeText = ownText(*d, "logintype");
  // Type 1 stands in for a missing or empty "logintype". A number without a case of its own goes
  // to the default branch.
  const int64_t loginType = typeText.empty() ? 1 : ns::textIntegerValue(typeText);
  const bool quit = ns::textIntegerValue(ownText(*d, "quittrade")) > 0;
  std::string address;
  // The address runs from the first "url=" to the end of the text, because it may hold "&&"
  // itself: "x=1&&url=a&&b=c" gives "a&&b=c". Other parameters therefore belong before "url=", or
  // they become part of the address too.
  if (size_t at = text.find("url="); at != std::string::npos) address = text.substr(at + 4);
  else address = ownText(*d, "url");
  if (!address.empty()) address = kvxDecodedText(address);
  // With no address, a script name takes its place: "JsFuncName=f()" is passed to 3230 as the text
  // "JsFuncName=f()".
  if (address.empty())
    if (std::string js = ownText(*d, "JsFuncName"); !js.empty()) address = kvxFillPlaceholders("JsFuncName=%@", {js});
  auto open = [&] { KVXUIBaseVCMsg::OnMsg(3230, ns::Value(address), sender); };
  // The gate is given 10090 and the untouched parameters, not the finished address, so what it
  // holds is the whole request with its login type.
  auto gate = [&] { return KVXUIBaseVCMsg::SystermLogin(10090, w, sender); };
  // The address opens at once just when kvxTradeLogin answers true. Otherwise the login has been
  // handed 3230 and the address to work with.
  auto tradeLogin = [&](int64_t type) {
    if (KVXUIBaseVCMsg::kvxTradeLogin(3230, ns::Value(address), sender, type)) open();
  };
  switch (loginType) {
    case 1:
      // "quittrade" counts for type 1 alone. It clears bit 1 before the test below, so the request
      // then has to pass through a fresh login.
      if (quit) {
        KVXUserInfoDeal::SetTradeLogState(0, 1);
        kvxJYLoginInfo::SetLoginAllOut();
      }
      if (KVXUserInfoDeal::IsHaveTradeLogin(1)) return open();
      if (gate()) return;
      return tradeLogin(0);
    case 2:
      if (KVXUserInfoDeal::IsHaveTradeLogin(8)) return open();
      if (gate()) return;
      return tradeLogin(1);
    case 8:
      if (KVXUserInfoDeal::IsHaveTradeLogin(64)) return open();
      if (gate()) return;
      return tradeLogin(8);
    // Type 9 needs two logins, bit 8 and then bit 32. With bit 8 set and bit 32 missing, the
    // second login is asked directly and the mobile gate is skipped.
    case 9:
      if (KVXUserInfoDeal::IsHaveTradeLogin(8)) {
        if (KVXUserInfoDeal::IsHaveTradeLogin(32)) return open();
        return tradeLogin(9);
      }
      if (gate()) return;
      // The margin login replays this request, which then goes on to the second login and
      // the address.
      if (KVXUIBaseVCMsg::kvxTradeLogin(10090, w, sender, 1)) KVXUIBaseVCMsg::OnMsg(10090, w, sender);
      return;
    // Either the ordinary login (bit 1) or the margin login (bit 8) is enough here, and the mobile
    // gate is not asked.
    case 16:
      if (KVXUserInfoDeal::IsHaveTradeLogin(1) || KVXUserInfoDeal::IsHaveTradeLogin(8)) return open();
      return tradeLogin(16);
    // No trade login belongs to these types. The mobile gate is asked for 3230 with the address,
    // and the address opens if the gate lets it pass.
    default:
      if (!KVXUIBaseVCMsg::SystermLogin(3230, ns::Value(address), sender)) open();
  }
}

}  // namespace

int32_t kvxCurrentTradeAccountKind() { return g_tradeAccountKind; }
// Stores the kind as given and posts no KVXNotifi_ChangeAccountType, unlike number 10079.
void kvxSetCurrentTradeAccountKind(int32_t kind) { g_tradeAccountKind = kind; }

namespace {

// A row that names no outside access is registered as Dropped, so a number meant for pages must
// state its access.
kvxRouteEntry ownRow(kvxRouteNumbers numbers, const char* what, kvxRouteHandler run,
                     kvxOutsideAccess outside = kvxOutsideAccess::Dropped, std::string_view confirm = {}) {
  return kvxRouteOpenTo(
      kvxRouteEntry{std::move(numbers), kvxRouteOrder::Own, kvxRouteLogin::None, "own", what, std::move(run)}, outside,
      confirm);
}

// The handler returns true whatever fn did, so a function wrapped here cannot pass its number on.
// It takes a std::function, which also allows lambdas with captures; the three helpers below take
// plain function pointers.
kvxRouteHandler ownDone(std::function<void(int64_t, const ns::Value&, const ns::Value&)> fn) {
  return [fn](int64_t n, const ns::Value& w, const ns::Value& l) {
    fn(n, w, l);
    return true;
  };
}

kvxRouteHandler ownRun(void (*fn)()) {
  return ownDone([fn](int64_t, const ns::Value&, const ns::Value&) { fn(); });
}

kvxRouteHandler ownWith(void (*fn)(const ns::Value&)) {
  return ownDone([fn](int64_t, const ns::Value& w, const ns::Value&) { fn(w); });
}

kvxRouteHandler ownWithSender(void (*fn)(const ns::Value&, const ns::Value&)) {
  return ownDone([fn](int64_t, const ns::Value& w, const ns::Value& l) { fn(w, l); });
}

void ownTabBarState(const ns::Value& w) {
  // Missing parameters become an empty dictionary, which replaces the saved state instead of
  // leaving it alone.
  ns::Dictionary d = GetDictFromParam(kvxTextOf(w)).value_or(ns::Dictionary());
  std::string path = kvxHttpfilePathSite("kvxTabbarStatusFile");
  // The folder must exist before the file is written. A failed write is logged and the tool bar is
  // reloaded all the same.
  ns::FileManager::createDirectory(ns::deletingLastPathComponent(path), true);
  if (!ns::writePlistFile(path, ns::Value(d))) kvxLogIf(kvxLogBitDump, "router: the tab bar state was not written");
  if (auto tabs = KVXAppObj::getShareInstance()->rootTabBarController())
    if (auto* base = dynamic_cast<KVXUIBaseTabBarViewController*>(tabs.get()))
      if (auto bar = base->m_pToolBarView()) bar->ReloadToolBar();
}

// The iPad shows the login as a popover, while the phone pushes it on the current controller and
// shows nothing when there is none.
void ownSystemLogin() {
  auto login = kvxMakeScreen("kvxUISysLoginViewController");
  if (!login) return;
  if (kvxIsPadIdiom()) kvxShowPopoverFromTop(login, cg::Size(500, 500));
  else if (auto nav = kvxCurrentNavController()) KVXUIBaseVCMsg::IPadPushViewController(nav, login);
}

void ownValidityQuery(int64_t n) {
  bool isNew = false;
  auto vc = kvxFindOrCreateViewController("kvxCommRequstViewController", kvxPageSettings, "5808", &isNew, true);
  if (!vc) return;
  kvxSetScreenMsgType(vc, n);
  kvxSetScreenTitle(vc, "有效期查询");
  // A reused screen is not pushed again, because the lookup is what brings it back to the top of
  // its stack.
  if (isNew) kvxPushOnCurrent(vc, false);
}

// The stored entries are overwritten with an empty text and an empty dictionary, not removed, so
// later loads still find values of the expected type. The gate is then asked with number 0 and
// empty values, as no request is waiting behind it.
void ownForgetMobile() {
  kvxKeyChain::save("com.kvx.logmobile", ns::Value(std::string()));
  kvxKeyChain::save("com.kvx.userinfo", ns::Value(ns::Dictionary()));
  KVXUserInfoDeal::SaveAndLoadLogin(true, 1);
  KVXUIBaseVCMsg::SystermLogin(0, ns::Value(), ns::Value());
}

void ownLoginAgain(const ns::Value& w) {
  // The three logins are dropped before the screen is made, so they are gone even if no login
  // screen can be created.
  for (uint64_t bit : {8u, 32u, 1u}) KVXUserInfoDeal::SetTradeLogState(0, bit);
  auto login = kvxMakeScreen("kvxUISysLoginViewController");
  if (!login) return;
  kvxTell(login, "setIsNoFirstTime:", {ns::Value("8808")});
  std::string a = kvxTextOf(w);
  // The text "callBack" may stand anywhere in the parameters, as a key or inside a value.
  if (!a.empty() && a.find("callBack") != std::string::npos) kvxTell(login, "setIsRegister:", {ns::Value(1)});
  kvxPushOnCurrent(login, true);
}

}  // namespace

void kvxRegisterOwnRoutes() {
  using A = kvxOutsideAccess;
  // Outside access belongs to a row, not to a function. That is why 3601 and 10318 have separate
  // rows for the same action, while twins with equal access such as 5801 and 10310 share one.
  kvxRegisterRoutes({
      ownRow({3230}, "网页 (an address: a page link, a telephone, a page)",
             ownWithSender([](const ns::Value& w, const ns::Value& l) { KVXUIBaseVCMsg::openAddress(w, l); }),
             A::Screen),
      ownRow({1901}, "the tab bar's state", ownWith(ownTabBarState), A::Confirm, "页面请求修改底部菜单，确定继续？"),
      ownRow({3601}, "发现 (the discover tab)", ownRun([] { ownSelectTabRoot(kvxPageDiscover); })),
      ownRow({10318}, "发现 (the discover tab)", ownRun([] { ownSelectTabRoot(kvxPageDiscover); }), A::Screen),
      ownRow({5801, 10310}, "设置 (the settings tab)", ownRun([] { ownSelectTabRoot(kvxPageSettings); }), A::Screen),
      ownRow({5804, 10301}, "登录 (the system login)", ownRun(ownSystemLogin), A::Screen),
      ownRow({5808}, "有效期查询 (the validity query)",
             ownDone([](int64_t n, const ns::Value&, const ns::Value&) { ownValidityQuery(n); }), A::Screen),
      ownRow({5811, 10314}, "重新注册 (forget the mobile number, register again)", ownRun(ownForgetMobile), A::Confirm,
             "页面请求退出手机号登录，确定继续？"),
      ownRow({6808}, "行详情 (a list row's detail)", ownWith(ownRowDetail)),
      ownRow({8808}, "重新登录 (log in again)", ownWith(ownLoginAgain), A::Confirm, "页面请求重新注册登录，确定继续？"),
      ownRow({10073}, "打开应用 (open an app)", ownWith(ownOpenApp), A::Confirm, "页面请求打开其他应用，确定继续？"),
      ownRow({10074}, "清除缓存 (clear the caches)", ownWithSender(ownClearFiles), A::Confirm,
             "页面请求清除本机保存的文件，确定继续？"),
      ownRow({10079}, "账户类型 (the account kind for pages)", ownWithSender(ownAccountKind), A::PageFunction),
      ownRow({10083}, "换肤 (the skin)", ownWith(ownTheme), A::PageFunction),
      ownRow({10090}, "登录后打开 (log in, then open the address)", ownWithSender(ownLoginThenOpen),
             // Asked first when it logs trading out (kvxOutsideNeedsConfirm).
             A::PageFunction, "页面请求退出当前交易账号，确定继续？"),
      ownRow({10430, 10431}, "侧栏 (a side panel)", ownDone([](int64_t n, const ns::Value&, const ns::Value&) {
               // Both numbers share the row, so the handler reads n to choose the side: 10430 is
               // left and 10431 is right.
               if (auto tabs = KVXAppObj::getShareInstance()->rootTabBarController())
                 kvxTell(tabs, n == 10430 ? "ShowLeftVC" : "ShowRightVC");
             }),
             A::Screen),
  });
}
