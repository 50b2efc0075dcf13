// The router's own table: the framework's default handling of the numbers that no hook or
// sub-dispatcher took. Most open a framework screen by class name; some run a function at
// once. Older numbers and their newer 10xxx twins share a row.
#include <algorithm>
#include <cctype>

#include "FileUtilities.h"
#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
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
#include "kvxBase64.h"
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

int32_t g_tradeAccountKind = 0;

std::string ownText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = d.find(key);
  return v ? v->stringValue() : std::string();
}

// a split at "&&" only, every value percent-decoded unless asked otherwise; nullopt for an
// empty text.
std::optional<ns::Dictionary> ownPairs(const ns::Value& w, bool decode = true) {
  std::string text = kvxTextOf(w);
  if (text.empty()) return std::nullopt;
  ns::Dictionary d = kvxSplitParamList(text, "&&", false);
  if (decode)
    for (auto& [k, v] : d) v = ns::Value(kvxDecodedText(v.stringValue()));
  return d;
}

// A whole page link ("http://action:8805/?a=1&&url=...", as function items carry it) gives
// its parameters: the text after the link's "?" (after its "/" without one).
ns::Value ownPageLinkQuery(const ns::Value& w) {
  const std::string text = kvxTextOf(w);
  constexpr std::string_view prefix = "http://action:8805";
  if (text.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
      }))
    return w;
  std::string rest = text.substr(prefix.size());
  if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
  if (!rest.empty() && rest[0] == '?') rest.erase(0, 1);
  return ns::Value(rest);
}

// The security a message carries, when it has a code.
std::shared_ptr<kvxStockInfo> ownStock(const ns::Value& w) {
  auto s = w.objectAs<kvxStockInfo>();
  return s && !s->stockCode().empty() ? s : nullptr;
}

// Shows a screen the table made: a pop-over of that size on a tablet, else pushed on the
// current navigation controller (hiding the bottom bar when asked) when it was newly made.
void ownShow(const ui::ViewControllerPtr& vc, bool isNew, std::optional<cg::Size> padSize, bool hideBottomBar) {
  if (!vc) return;
  if (padSize && kvxIsPadIdiom()) {
    kvxShowPopoverFromTop(vc, *padSize);
    return;
  }
  if (isNew) kvxPushOnCurrent(vc, hideBottomBar);
}

// A framework web screen on page P, reuse, with the row's number as show type.
ui::ViewControllerPtr ownWebOnPage(int64_t n, int32_t page, const std::string& title, bool* isNew) {
  auto web = kvxFindOrCreateViewController("kvxWebViewController", page, std::to_string(n), isNew, true);
  if (!web) return nullptr;
  kvxSetScreenMsgType(web, n);
  kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
  kvxSetScreenTitle(web, title);
  return web;
}

// A new web screen without a tool bar that loads the local address of the page.
ui::ViewControllerPtr ownLocalWebPage(int64_t n, const std::string& title, const std::string& page) {
  auto web = kvxMakeScreen("kvxWebViewController");
  if (!web) return nullptr;
  kvxSetScreenMsgType(web, n);
  kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
  kvxSetScreenTitle(web, title);
  kvxTell(web, "setLocalWebURL:", {ns::Value(kvxLocalHttpUrl(page))});
  return web;
}

// Tab page P popped to its root, selected, and its top screen moved to the end of the
// screen history.
void ownSelectTabRoot(int32_t page) {
  auto nav = kvxMainViewController::getNavController(page);
  if (nav) nav->popToRootViewControllerAnimated(false);
  kvxMainViewController::didSelectNavController(page, ns::Value());
  if (auto now = kvxMainViewController::getNavController(page); now && now->topViewController()) {
    auto top = now->topViewController();
    std::erase(g_ayOpenedVC, top);
    g_ayOpenedVC.push_back(top);
  }
}

// A web screen on top that never made its web view is dropped before a new page comes.
void ownPopEmptyWebScreen() {
  auto top = KVXAppObj::getShareInstance()->getTopViewController();
  if (!kvxIsKindOfClass(top.get(), "kvxWebViewController")) return;
  auto has = kvxTell(top, "IsHaveWebView");
  if (has && has->integerValue() != 0) return;
  if (auto nav = kvxCurrentNavController(); nav && nav->topViewController() == top) nav->popViewControllerAnimated(false);
}

// 8805, 10048 and 10061: the address decides: a page-link payload, a local page, or nothing.
void ownShowPage(int64_t n, const char* cls, const ns::Dictionary& d, const ns::Value& sender, bool rebuild) {
  ownPopEmptyWebScreen();
  auto page = kvxMakeScreen(cls);
  if (!page) return;
  SetHidesBottomBarWhenPushed(*page, true);
  kvxTell(page, "setNHasToolbar:", {ns::Value(0)});
  kvxSetScreenMsgType(page, n);
  std::string url = ownText(d, "url");
  kvxPageLinkParams link = kvxReadPageLinkParams(d, 0, url, rebuild ? -1 : 0);
  kvxApplyPageLinkParams(page, link);
  if (rebuild) kvxTell(page, "setClose_url:", {ns::Value(ownText(d, "close_url"))});
  kvxTell(page, "setDictWebParams:", {ns::Value(d)});
  if (url.empty()) return;
  if (const kvxNativeLink link = kvxParseNativeLink(url); link.isLink)
    return KVXUIBaseVCMsg::OnMsg(link.trade ? 3102 : 3100, ns::Value(link.payload), sender);
  if (!kvxRouterMayLoad(url)) return;
  if (rebuild) {
    auto parts = ns::componentsSeparatedByString(url, "#!");
    if (parts.size() >= 2) url = parts[0] + "#!" + kvxencodeURLStringEx(parts[1]);
  }
  kvxTell(page, "setWebURL:", {ns::Value(kvxLocalHttpUrl(url))});
  KVXUIBaseVCMsg::kvxPushViewContrller(page, true, static_cast<int32_t>(link.nFullScreen));
}

void ownVersionPage(int64_t n) {
  bool isNew = false;
  auto web = ownWebOnPage(n, kvxPageCurrent, "版本信息", &isNew);
  if (!web) return;
  auto config = KVXCSystermConfig::getShareClass();
  std::string about = config->pDict() ? ownText(*config->pDict(), "kvxAboutURL") : std::string();
  if (!about.empty()) {
    // The configured address is filled, never used as a printf format.
    auto port = kvxlocalHTTPServer::webServerPort();
    kvxTell(web, "setWebURL:", {ns::Value(kvxFillPlaceholders(about, {port ? std::to_string(*port) : ""}))});
  } else {
    std::string html = config->strAboutCopyright();
    if (auto path = kvxResourcePath(kvxThemeIsWhite() ? "kvxhtmlwhite" : "kvxhtmlblack", "html", "plist")) {
      std::string tpl = ns::readFileText(*path).value_or("");
      if (!tpl.empty()) html = kvxFillPlaceholders(tpl, {"版本信息", html});
    }
    kvxTell(web, "LoadHtmlData:", {ns::Value(html)});
  }
  ownShow(web, isNew, std::nullopt, false);
}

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
  if (kvxIsPadIdiom()) {
    kvxShowPopoverFromTop(vc, cg::Size(400, 500));
    return;
  }
  if (isNew) kvxPushOnCurrent(vc, false);
  else kvxTell(vc, "LoadLayoutView");
}

void ownShare(const ns::Value& w) {
  auto d = GetDictFromParam(kvxTextOf(w), true).value_or(ns::Dictionary());
  std::string crcKey;
  for (const auto& [k, v] : d) {
    if (ns::equalsIgnoreCase(k, "KVXREQUESTCRC") || ns::equalsIgnoreCase(k, "&KVXREQUESTCRC")) {
      crcKey = k;
      break;
    }
  }
  if (!crcKey.empty()) d.remove(crcKey);
  if (d.empty()) {
    auto config = KVXCSystermConfig::getShareClass();
    // The default address is a setting; "lumivest" when it is not configured.
    std::string url = config->pDict() ? ownText(*config->pDict(), "kvxDefaultShareURL") : std::string();
    d.set("url", ns::Value(url.empty() ? std::string("lumivest") : url));
    d.set("title", ns::Value(config->strMainTitle()));
    d.set("message", ns::Value(config->strMainTitle()));
  }
  auto nav = kvxCurrentNavController();
  auto* key = ui::Application::shared().keyWindow();
  kvxperformClassSelector("KVXShareObject", "addShareViewin:withDelegate:andInfo:",
                          {key ? ns::Value(key->shared_from_this()) : ns::Value(),
                           nav && nav->topViewController() ? ns::Value(nav->topViewController()) : ns::Value(),
                           ns::Value(d)});
}

void ownPictureCard(const ns::Value& w) {
  auto card = kvxCreateObjectAs<ui::View>("PLWAGraphicsView");
  if (!card) return;
  if (auto* win = ui::Application::shared().keyWindow()) card->setFrame(win->bounds());
  kvxTell(card, "viewContent:", {ns::Value(GetDictFromParam(kvxTextOf(w), true).value_or(ns::Dictionary()))});
  auto jpeg = kvxTell(card, "graphicsJPEGData:", {ns::Value(1.0)});
  if (!jpeg || !jpeg->isData()) return;
  std::string image = kvxencodeURLStringEx(kvxbase64EncodedString(jpeg->data()));
  KVXUIBaseVCMsg::OnMsg(3100, ns::Value(kvxFillPlaceholders("10055/?contenttype=1&&image=%@", {image})), ns::Value());
}

void ownNativePage(const ns::Value& w) {
  auto d = ownPairs(w).value_or(ns::Dictionary());
  auto page = kvxMakeScreen("kvxNativeWebViewController");
  if (!page) return;
  std::string url = ownText(d, "url");
  kvxTell(page, "setNsURL:", {ns::Value(url)});
  kvxTell(page, "LoadWebURL:", {ns::Value(url)});
  kvxPushOnCurrent(page, true);
}

void ownPositionPage(const ns::Value& w) {
  auto d = ownPairs(w, false);
  if (!d) return;
  std::string url = ownText(*d, "url");
  if (url.empty()) return;
  auto location = kvxNSLocation::getShareInstance();
  location->setBHiddenTips(false);
  location->getLocation([url](const std::string& x, const std::string& y) {
    std::string address = ns::replaceOccurrences(url, "($kvxgpsx)", x);
    address = ns::replaceOccurrences(address, "($kvxgpsy)", y);
    address = kvxLocalHttpUrl(address);
    auto nav = kvxCurrentNavController();
    auto top = nav ? nav->topViewController() : nullptr;
    if (kvxIsKindOfClass(top.get(), "kvxWebViewController")) {
      kvxTell(top, "setWebURL:", {ns::Value(address)});
      return;
    }
    auto web = kvxMakeScreen("kvxWebViewController");
    if (!web) return;
    kvxTell(web, "setNTitleType:", {ns::Value(1)});
    kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
    kvxTell(web, "setWebURL:", {ns::Value(address)});
    if (nav) nav->pushViewController(web, true);
  });
}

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
  auto d = GetDictFromParam(kvxTextOf(w)).value_or(ns::Dictionary());
  std::string all = ownText(d, "clearall");
  if (!all.empty() && ns::textIntValue(all) == 1) {
    kvxHttpFileDeleteAll();
    if (sender.isObject())
      if (const ns::Value* js = d.find("JsFuncName"))
        kvxTell(sender, "kvxStringByEvaluatingJavaScriptFromString:", {*js});
    return;
  }
  if (auto server = kvxlocalHTTPServer::getShareInstance()) server->onInitData();
}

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
  if (KVXUIBaseVCMsg::SystermLogin(10079, w, sender)) return;
  KVXUIBaseVCMsg::kvxTradeLogin(10079, w, sender, loginType);
}

void ownPageKeyboard(const ns::Value& w, const ns::Value& sender) {
  auto d = GetDictFromParam(kvxTextOf(w)).value_or(ns::Dictionary());
  auto* key = ui::Application::shared().keyWindow();
  if (!key) return;
  std::shared_ptr<kvxKeyboardView> keyboard;
  if (auto* found = key->viewWithTag(kvxPageKeyboardTag))
    keyboard = std::dynamic_pointer_cast<kvxKeyboardView>(found->shared_from_this());
  const bool made = !keyboard;
  if (made) {
    keyboard = kvxKeyboardView::CreateKeyboard();
    if (!keyboard) return;
    keyboard->setTag(kvxPageKeyboardTag);
  }
  keyboard->setKvxDelegate(sender.object());
  keyboard->setKeyboardViewType(0);
  keyboard->setNsInputID(ownText(d, "inputid"));
  keyboard->setNsCallBack(ownText(d, "jsfucname"));
  const double height = key->bounds().size.height, width = key->bounds().size.width;
  auto pageView = kvxTell(sender, "getCurWebView");
  auto* web = pageView ? dynamic_cast<ui::ScrollView*>(pageView->object().get()) : nullptr;
  if (web) {
    if (auto p = kvxTell(*pageView, "lastPoint"); p && p->isDictionary())
      keyboard->setLastPoint(cg::Point((*p)["x"].doubleValue(), (*p)["y"].doubleValue()));
    const double limit = height - 216 - 44 - 44;
    if (keyboard->lastPoint.y > limit) {
      cg::Point offset = web->contentOffset();
      offset.y += keyboard->lastPoint.y - limit + 20;
      std::weak_ptr<ns::Object> weak = web->shared_from_this();
      ui::View::animate(0.3, [weak, offset] {
        if (auto v = std::dynamic_pointer_cast<ui::ScrollView>(weak.lock())) v->setContentOffset(offset);
      });
    }
  }
  keyboard->setFrame(cg::Rect(0, height - 216, width, 216));
  if (made) key->addSubview(keyboard);
}

void ownTheme(const ns::Value& w) {
  auto d = GetDictFromParam(kvxTextOf(w));
  if (!d) return;
  std::string skin = ownText(*d, "skintype");
  KVXAppObj::InitThemeColor(ns::textIntegerValue(skin), true);
  ns::NotificationCenter::defaultCenter().postNotificationName("KVXNotifi_ChangeTheme", ns::Value(skin));
}

void ownLoginThenOpen(const ns::Value& w, const ns::Value& sender) {
  std::string text = kvxTextOf(w);
  auto d = GetDictFromParam(text);
  if (!d) return;
  std::string typeText = ownText(*d, "logintype");
  const int64_t loginType = typeText.empty() ? 1 : ns::textIntegerValue(typeText);
  const bool quit = ns::textIntegerValue(ownText(*d, "quittrade")) > 0;
  std::string address;
  if (size_t at = text.find("url="); at != std::string::npos) address = text.substr(at + 4);
  else address = ownText(*d, "url");
  if (!address.empty()) address = kvxDecodedText(address);
  if (address.empty())
    if (std::string js = ownText(*d, "JsFuncName"); !js.empty()) address = kvxFillPlaceholders("JsFuncName=%@", {js});
  auto open = [&] { KVXUIBaseVCMsg::OnMsg(3230, ns::Value(address), sender); };
  auto gate = [&] { return KVXUIBaseVCMsg::SystermLogin(10090, w, sender); };
  auto tradeLogin = [&](int64_t type) {
    if (KVXUIBaseVCMsg::kvxTradeLogin(3230, ns::Value(address), sender, type)) open();
  };
  switch (loginType) {
    case 1:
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
    case 16:
      if (KVXUserInfoDeal::IsHaveTradeLogin(1) || KVXUserInfoDeal::IsHaveTradeLogin(8)) return open();
      return tradeLogin(16);
    default:
      if (!KVXUIBaseVCMsg::SystermLogin(3230, ns::Value(address), sender)) open();
  }
}

}  // namespace

int32_t kvxCurrentTradeAccountKind() { return g_tradeAccountKind; }
void kvxSetCurrentTradeAccountKind(int32_t kind) { g_tradeAccountKind = kind; }

namespace {

kvxRouteEntry ownRow(kvxRouteNumbers numbers, const char* what, kvxRouteHandler run) {
  return kvxRouteEntry{std::move(numbers), kvxRouteOrder::Own, kvxRouteLogin::None, "own", what, std::move(run)};
}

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
  ns::Dictionary d = GetDictFromParam(kvxTextOf(w)).value_or(ns::Dictionary());
  std::string path = kvxHttpfilePathSite("kvxTabbarStatusFile");
  ns::FileManager::createDirectory(ns::deletingLastPathComponent(path), true);
  if (!ns::writePlistFile(path, ns::Value(d))) kvxLogIf(kvxLogBitDump, "router: the tab bar state was not written");
  if (auto tabs = KVXAppObj::getShareInstance()->rootTabBarController())
    if (auto* base = dynamic_cast<KVXUIBaseTabBarViewController*>(tabs.get()))
      if (auto bar = base->m_pToolBarView()) bar->ReloadToolBar();
}

void ownFinanceCentre(int64_t n, const ns::Value& w) {
  bool isNew = false;
  auto web = ownWebOnPage(n, kvxPageHome, "财经中心", &isNew);
  if (!web) return;
  std::string page = kvxAppHttpValue("kvxurl_caijingzhongxin");
  if (auto s = ownStock(w)) page = kvxFillPlaceholders(page, {s->stockCode()});
  kvxTell(web, "setWebURL:", {ns::Value(kvxConfiguredWebAddress(page))});
  ownShow(web, isNew, std::nullopt, false);
}

void ownPriceAlert(int64_t n, const ns::Value& w) {
  std::string page = kvxAppHttpValue("kvxurl_hq_warning_set");
  if (auto s = ownStock(w)) page = kvxFillPlaceholders("%@?stockcode=%@", {page, s->stockCode()});
  auto web = ownLocalWebPage(n, "股价提醒", page);
  if (web) ownShow(web, true, cg::Size(400, 600), true);
}

void ownSimulatedTrade(int64_t n, const ns::Value& w) {
  auto web = ownLocalWebPage(n, "模拟交易", "mncgregisterajax/mnjy.htm");
  if (!web) return;
  if (kvxIsPadIdiom()) {
    kvxShowPopoverFromTop(web, cg::Size(400, 600));
    return;
  }
  if (auto parent = std::dynamic_pointer_cast<ui::ViewController>(w.object())) {
    kvxTell(web, "setPParentVC:", {w});
    KVXUIBaseVCMsg::IPadPushViewController(parent, web);
  }
}

void ownSystemLogin() {
  auto login = kvxMakeScreen("kvxUISysLoginViewController");
  if (!login) return;
  if (kvxIsPadIdiom()) kvxShowPopoverFromTop(login, cg::Size(500, 500));
  else if (auto nav = kvxCurrentNavController()) KVXUIBaseVCMsg::IPadPushViewController(nav, login);
}

void ownDisclaimer(int64_t n) {
  bool isNew = false;
  auto web = ownWebOnPage(n, kvxPageSettings, "免责条款", &isNew);
  if (!web) return;
  kvxTell(web, "LoadHtmlData:", {ns::Value(KVXCSystermConfig::getShareClass()->strMZTK())});
  ownShow(web, isNew, std::nullopt, false);
}

void ownValidityQuery(int64_t n) {
  bool isNew = false;
  auto vc = kvxFindOrCreateViewController("kvxCommRequstViewController", kvxPageSettings, "5808", &isNew, true);
  if (!vc) return;
  kvxSetScreenMsgType(vc, n);
  kvxSetScreenTitle(vc, "有效期查询");
  ownShow(vc, isNew, std::nullopt, false);
}

void ownForgetMobile() {
  kvxKeyChain::save("com.kvx.logmobile", ns::Value(std::string()));
  kvxKeyChain::save("com.kvx.userinfo", ns::Value(ns::Dictionary()));
  KVXUserInfoDeal::SaveAndLoadLogin(true, 1);
  KVXUIBaseVCMsg::SystermLogin(0, ns::Value(), ns::Value());
}

void ownContactPage(int64_t n) {
  bool isNew = false;
  auto web = ownWebOnPage(n, kvxPageSettings, "联系方式", &isNew);
  if (!web) return;
  auto config = KVXCSystermConfig::getShareClass();
  std::string url = config->pDict() ? ownText(*config->pDict(), "kvxContactURL") : std::string();
  if (!url.empty()) kvxTell(web, "setWebURL:", {ns::Value(url)});
  ownShow(web, isNew, std::nullopt, false);
}

void ownRebuiltPage(const ns::Value& w, const ns::Value& l) {
  auto d = ownPairs(ownPageLinkQuery(w));
  if (!d) return;
  if (std::string url = ownText(*d, "url"); KVXUIBaseVCMsg::includeChinese(url))
    d->set("url", ns::Value(kvxEscapedAddress(url)));
  // "clsAd": the application shows no advertisement banner, so there is none to remove.
  ownShowPage(8805, "PLWAWebViewController", *d, l, true);
}

void ownLoginAgain(const ns::Value& w) {
  for (uint64_t bit : {8u, 32u, 1u}) KVXUserInfoDeal::SetTradeLogState(0, bit);
  auto login = kvxMakeScreen("kvxUISysLoginViewController");
  if (!login) return;
  kvxTell(login, "setIsNoFirstTime:", {ns::Value("8808")});
  std::string a = kvxTextOf(w);
  if (!a.empty() && a.find("callBack") != std::string::npos) kvxTell(login, "setIsRegister:", {ns::Value(1)});
  kvxPushOnCurrent(login, true);
}

void ownPageTitle(const ns::Value& w) {
  auto d = ownPairs(w);
  auto top = KVXAppObj::getShareInstance()->getTopViewController();
  if (d &&
      (kvxIsKindOfClass(top.get(), "kvxWebViewController") || kvxIsKindOfClass(top.get(), "PLWAWebViewController")))
    kvxSetScreenTitle(top, ownText(*d, "title"));
}

}  // namespace

void kvxRegisterOwnRoutes() {
  kvxRegisterRoutes({
      ownRow({3230}, "网页 (an address: a page link, a telephone, a page)",
             ownWithSender([](const ns::Value& w, const ns::Value& l) { KVXUIBaseVCMsg::openAddress(w, l); })),
      ownRow({1901}, "the tab bar's state", ownWith(ownTabBarState)),
      ownRow({3601, 10318}, "发现 (the discover tab)", ownRun([] { ownSelectTabRoot(kvxPageDiscover); })),
      ownRow({5801, 10310}, "设置 (the settings tab)", ownRun([] { ownSelectTabRoot(kvxPageSettings); })),
      ownRow({3606, 10322}, "财经中心 (the finance centre)",
             ownDone([](int64_t n, const ns::Value& w, const ns::Value&) { ownFinanceCentre(n, w); })),
      ownRow({3701, 10419}, "股价提醒 (the price alert)",
             ownDone([](int64_t n, const ns::Value& w, const ns::Value&) { ownPriceAlert(n, w); })),
      ownRow({3702}, "模拟交易 (simulated trading)",
             ownDone([](int64_t n, const ns::Value& w, const ns::Value&) { ownSimulatedTrade(n, w); })),
      ownRow({5804, 10301}, "登录 (the system login)", ownRun(ownSystemLogin)),
      ownRow({5805, 10315}, "版本信息 (the version page)",
             ownDone([](int64_t n, const ns::Value&, const ns::Value&) { ownVersionPage(n); })),
      ownRow({5806, 10317}, "免责条款 (the disclaimer)",
             ownDone([](int64_t n, const ns::Value&, const ns::Value&) { ownDisclaimer(n); })),
      ownRow({5808}, "有效期查询 (the validity query)",
             ownDone([](int64_t n, const ns::Value&, const ns::Value&) { ownValidityQuery(n); })),
      ownRow({5811, 10314}, "重新注册 (forget the mobile number, register again)", ownRun(ownForgetMobile)),
      ownRow({5813}, "联系方式 (the contact page)",
             ownDone([](int64_t n, const ns::Value&, const ns::Value&) { ownContactPage(n); })),
      ownRow({6808}, "行详情 (a list row's detail)", ownWith(ownRowDetail)),
      ownRow({8805}, "网页 (a page, rebuilt from its link)", ownWithSender(ownRebuiltPage)),
      ownRow({8808}, "重新登录 (log in again)", ownWith(ownLoginAgain)),
      ownRow({8809}, "the page's title", ownWith(ownPageTitle)),
      ownRow({8821}, "分享图片 (share a picture card)", ownWith(ownPictureCard)),
      ownRow({10048, 10061}, "资讯页 (a content page)", ownDone([](int64_t n, const ns::Value& w, const ns::Value& l) {
               if (auto d = ownPairs(w)) ownShowPage(n, "kvxWebInfoContentViewController", *d, l, false);
             })),
      ownRow({10055}, "分享 (share)", ownWith(ownShare)),
      ownRow({10060}, "原生网页 (a native page)", ownWith(ownNativePage)),
      ownRow({10062}, "定位网页 (a page with the position)", ownWith(ownPositionPage)),
      ownRow({10073}, "打开应用 (open an app)", ownWith(ownOpenApp)),
      ownRow({10074}, "清除缓存 (clear the caches)", ownWithSender(ownClearFiles)),
      ownRow({10079}, "账户类型 (the account kind for pages)", ownWithSender(ownAccountKind)),
      ownRow({10081}, "键盘 (the page's keyboard)", ownWithSender(ownPageKeyboard)),
      ownRow({10083}, "换肤 (the skin)", ownWith(ownTheme)),
      ownRow({10090}, "登录后打开 (log in, then open the address)", ownWithSender(ownLoginThenOpen)),
      ownRow({10430, 10431}, "侧栏 (a side panel)", ownDone([](int64_t n, const ns::Value&, const ns::Value&) {
               if (auto tabs = KVXAppObj::getShareInstance()->rootTabBarController())
                 kvxTell(tabs, n == 10430 ? "ShowLeftVC" : "ShowRightVC");
             })),
  });
}
