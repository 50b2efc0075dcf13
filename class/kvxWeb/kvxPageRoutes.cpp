// The web pages' rows of the router's table: the framework's page screens (the finance centre,
// the price alert, simulated trading, the version page, the disclaimer, the contact page), the
// pages a link or a page asks for (8805 rebuilt from its link, the content pages 10048 and
// 10061, a native page, a page with the position), a page's title and its keyboard. They
// stand where the router's own table stood in its walk (kvxRouteOrder::Own); the online
// service pages in its online part, the account-opening pages' functions in the application
// hook's part.
#include "kvxPageRoutes.h"

#include <algorithm>
#include <cctype>

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxFormatFill.h"
#include "kvxHttpStringExt.h"
#include "kvxKeyboardView.h"
#include "kvxLogFile.h"
#include "kvxMainViewController.h"
#include "kvxNSLocation.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxRouterAllowList.h"
#include "kvxRouterSupport.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxThemeIndex.h"
#include "kvxTradeRouting.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxlocalHTTPServer.h"
#include "kits/MessageCompose.h"
#include "ui/Alert.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"

namespace {

std::string pageText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = d.find(key);
  return v ? v->stringValue() : std::string();
}

// a split at "&&" only, every value percent-decoded unless asked otherwise; nullopt for an
// empty text.
std::optional<ns::Dictionary> pagePairs(const ns::Value& w, bool decode = true) {
  std::string text = kvxTextOf(w);
  if (text.empty()) return std::nullopt;
  ns::Dictionary d = kvxSplitParamList(text, "&&", false);
  if (decode)
    for (auto& [k, v] : d) v = ns::Value(kvxDecodedText(v.stringValue()));
  return d;
}

// A whole page link ("http://action:8805/?a=1&&url=...", as function items carry it) gives
// its parameters: the text after the link's "?" (after its "/" without one).
ns::Value pageLinkQuery(const ns::Value& w) {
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
std::shared_ptr<kvxStockInfo> pageStock(const ns::Value& w) {
  auto s = w.objectAs<kvxStockInfo>();
  return s && !s->stockCode().empty() ? s : nullptr;
}

// Shows a screen the table made: a pop-over of that size on a tablet, else pushed on the
// current navigation controller (hiding the bottom bar when asked) when it was newly made.
void pageShow(const ui::ViewControllerPtr& vc, bool isNew, std::optional<cg::Size> padSize, bool hideBottomBar) {
  if (!vc) return;
  if (padSize && kvxIsPadIdiom()) {
    kvxShowPopoverFromTop(vc, *padSize);
    return;
  }
  if (isNew) kvxPushOnCurrent(vc, hideBottomBar);
}

// A framework web screen on page P, reuse, with the row's number as show type.
ui::ViewControllerPtr pageWebOnPage(int64_t n, int32_t page, const std::string& title, bool* isNew) {
  auto web = kvxFindOrCreateViewController("kvxWebViewController", page, std::to_string(n), isNew, true);
  if (!web) return nullptr;
  kvxSetScreenMsgType(web, n);
  kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
  kvxSetScreenTitle(web, title);
  return web;
}

// A new web screen without a tool bar that loads the local address of the page.
ui::ViewControllerPtr pageLocalWebPage(int64_t n, const std::string& title, const std::string& page) {
  auto web = kvxMakeScreen("kvxWebViewController");
  if (!web) return nullptr;
  kvxSetScreenMsgType(web, n);
  kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
  kvxSetScreenTitle(web, title);
  kvxTell(web, "setLocalWebURL:", {ns::Value(kvxLocalHttpUrl(page))});
  return web;
}

// A web screen on top that never made its web view is dropped before a new page comes.
void pagePopEmptyWebScreen() {
  auto top = KVXAppObj::getShareInstance()->getTopViewController();
  if (!kvxIsKindOfClass(top.get(), "kvxWebViewController")) return;
  auto has = kvxTell(top, "IsHaveWebView");
  if (has && has->integerValue() != 0) return;
  if (auto nav = kvxCurrentNavController(); nav && nav->topViewController() == top)
    nav->popViewControllerAnimated(false);
}

// 8805, 10048 and 10061: the address decides: a page-link payload, a local page, or nothing.
void pageShowPage(int64_t n, const char* cls, const ns::Dictionary& d, const ns::Value& sender, bool rebuild) {
  pagePopEmptyWebScreen();
  auto page = kvxMakeScreen(cls);
  if (!page) return;
  SetHidesBottomBarWhenPushed(*page, true);
  kvxTell(page, "setNHasToolbar:", {ns::Value(0)});
  kvxSetScreenMsgType(page, n);
  std::string url = pageText(d, "url");
  kvxPageLinkParams link = kvxReadPageLinkParams(d, 0, url, rebuild ? -1 : 0);
  kvxApplyPageLinkParams(page, link);
  if (rebuild) kvxTell(page, "setClose_url:", {ns::Value(pageText(d, "close_url"))});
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

void pageVersionPage(int64_t n) {
  bool isNew = false;
  auto web = pageWebOnPage(n, kvxPageCurrent, "版本信息", &isNew);
  if (!web) return;
  auto config = KVXCSystermConfig::getShareClass();
  std::string about = config->pDict() ? pageText(*config->pDict(), "kvxAboutURL") : std::string();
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
  pageShow(web, isNew, std::nullopt, false);
}

void pageNativePage(const ns::Value& w) {
  auto d = pagePairs(w).value_or(ns::Dictionary());
  auto page = kvxMakeScreen("kvxNativeWebViewController");
  if (!page) return;
  std::string url = pageText(d, "url");
  kvxTell(page, "setNsURL:", {ns::Value(url)});
  kvxTell(page, "LoadWebURL:", {ns::Value(url)});
  kvxPushOnCurrent(page, true);
}

void pagePositionPage(const ns::Value& w) {
  auto d = pagePairs(w, false);
  if (!d) return;
  std::string url = pageText(*d, "url");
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

void pageKeyboard(const ns::Value& w, const ns::Value& sender) {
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
  keyboard->setNsInputID(pageText(d, "inputid"));
  keyboard->setNsCallBack(pageText(d, "jsfucname"));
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

void pageFinanceCentre(int64_t n, const ns::Value& w) {
  bool isNew = false;
  auto web = pageWebOnPage(n, kvxPageHome, "财经中心", &isNew);
  if (!web) return;
  std::string page = kvxAppHttpValue("kvxurl_caijingzhongxin");
  if (auto s = pageStock(w)) page = kvxFillPlaceholders(page, {s->stockCode()});
  kvxTell(web, "setWebURL:", {ns::Value(kvxConfiguredWebAddress(page))});
  pageShow(web, isNew, std::nullopt, false);
}

void pagePriceAlert(int64_t n, const ns::Value& w) {
  std::string page = kvxAppHttpValue("kvxurl_hq_warning_set");
  if (auto s = pageStock(w)) page = kvxFillPlaceholders("%@?stockcode=%@", {page, s->stockCode()});
  auto web = pageLocalWebPage(n, "股价提醒", page);
  if (web) pageShow(web, true, cg::Size(400, 600), true);
}

void pageSimulatedTrade(int64_t n, const ns::Value& w) {
  auto web = pageLocalWebPage(n, "模拟交易", "mncgregisterajax/mnjy.htm");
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

void pageDisclaimer(int64_t n) {
  bool isNew = false;
  auto web = pageWebOnPage(n, kvxPageSettings, "免责条款", &isNew);
  if (!web) return;
  kvxTell(web, "LoadHtmlData:", {ns::Value(KVXCSystermConfig::getShareClass()->strMZTK())});
  pageShow(web, isNew, std::nullopt, false);
}

void pageContactPage(int64_t n) {
  bool isNew = false;
  auto web = pageWebOnPage(n, kvxPageSettings, "联系方式", &isNew);
  if (!web) return;
  auto config = KVXCSystermConfig::getShareClass();
  std::string url = config->pDict() ? pageText(*config->pDict(), "kvxContactURL") : std::string();
  if (!url.empty()) kvxTell(web, "setWebURL:", {ns::Value(url)});
  pageShow(web, isNew, std::nullopt, false);
}

void pageRebuiltPage(const ns::Value& w, const ns::Value& l) {
  auto d = pagePairs(pageLinkQuery(w));
  if (!d) return;
  if (std::string url = pageText(*d, "url"); KVXUIBaseVCMsg::includeChinese(url))
    d->set("url", ns::Value(kvxEscapedAddress(url)));
  // "clsAd": the application shows no advertisement banner, so there is none to remove.
  pageShowPage(8805, "PLWAWebViewController", *d, l, true);
}

void pageTitle(const ns::Value& w) {
  auto d = pagePairs(w);
  auto top = KVXAppObj::getShareInstance()->getTopViewController();
  if (d &&
      (kvxIsKindOfClass(top.get(), "kvxWebViewController") || kvxIsKindOfClass(top.get(), "PLWAWebViewController")))
    kvxSetScreenTitle(top, pageText(*d, "title"));
}

// The application hook's page functions: each answers nonzero when it took the number (the
// account-opening page goes on down the walk either way).
void pagePresentFromTop(const ui::ViewControllerPtr& vc, bool animated) {
  if (!vc) return;
  if (auto top = kvxCurrentTopScreen()) top->presentViewController(vc, animated);
}

int64_t pageLoadingAnimation(const ns::Value& a) {
  auto manager = kvxperformClassSelector("LoadingGifManager", "sharedManager");
  if (manager) kvxTell(*manager, kvxTextOf(a) == "show=1" ? "show" : "hide");
  return 1;
}

int64_t pageAccountOpening(const ns::Value& a) {
  std::string address = ns::replaceOccurrences(kvxDecodedText(kvxTextOf(a)), "url=", "");
  // Without the page to open there is nothing to present (an empty container otherwise).
  if (address.empty()) return 0;
  // An app link or push names the address: the router's check, and never this machine
  // unless it is one of the app's own pages (its cookies ignore ports).
  if (!kvxRouterMayLoad(address)) return 0;
  if (kvxNamesLocalHost(address) && !kvxIsLocalPageURL(address)) {
    kvxLogIf(kvxLogBitDump, "router: an account-opening address on this machine not loaded");
    return 0;
  }
  auto page = kvxMakeScreen("QuvelWebViewController");
  auto nav = kvxCreateObjectAs<ui::NavigationController>("QuvelWebViewNavigationViewController");
  if (!page || !nav) return 0;
  kvxTell(page, "initWithUrl:", {ns::Value(address)});
  nav->initWithRootViewController(page);
  pagePresentFromTop(nav, false);
  return 0;
}

int64_t pageTextMessage(const ns::Value& a) {
  auto params = GetDictFromParam(kvxTextOf(a)).value_or(ns::Dictionary());
  const ns::Value* content = kvxObjectForKey(params, "content");
  const ns::Value* mobile = kvxObjectForKey(params, "mobilecode");
  ui::ViewControllerPtr shown;
  if (!kits::MessageComposeViewController::isAvailable()) {
    auto alert = ui::AlertController::alertControllerWithTitle("提示", "iOS版本过低（iOS4.0以后）",
                                                               ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Default));
    alert->addAction(ui::AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel));
    shown = alert;
  } else if (!kits::MessageComposeViewController::canSendText()) {
    auto alert = ui::AlertController::alertControllerWithTitle("提示", "该设备没有发送短信的功能~",
                                                               ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Default));
    shown = alert;
  } else {
    auto composer = std::make_shared<kits::MessageComposeViewController>();
    composer->body = content ? kvxDecodedText(content->stringValue()) : "";
    if (mobile) composer->recipients = {mobile->stringValue()};
    std::weak_ptr<ui::ViewController> top = kvxCurrentTopScreen();
    composer->finishHandler = [top](int64_t result) {
      if (auto* base = dynamic_cast<KVXUIBaseViewController*>(top.lock().get()))
        base->messageComposeViewControllerDidFinishWithResult(result);
    };
    shown = composer;
  }
  if (auto nav = kvxCurrentNavController()) nav->presentViewController(shown, true);
  return 0;
}

int64_t pagePhotoCapture(const ns::Value& a) {
  ns::Dictionary outer = kvxSplitParamList(kvxTextOf(a), "&&", false);
  std::string u = kvxTextOf(outer.get("url"));
  ns::Dictionary inner = kvxSplitParamList(u, "&", false);
  std::string back = u.substr(0, u.find('&'));
  int64_t kind = 1;
  if (size_t q = back.find('?'); q != std::string::npos)
    if (kvxTextOf(kvxParseParamList(back.substr(q + 1), false).get("type")) == "1") kind = 0;
  auto camera = kvxMakeScreen("kvxCameraViewController");
  if (!camera) return 1;
  auto top = kvxCurrentTopScreen();
  kvxTell(camera, "setKvxDelegate:", {top ? ns::Value(top) : ns::Value()});
  kvxTell(camera, "setNsURL:", {inner.get("val")});
  kvxTell(camera, "setBackURL:", {ns::Value(back)});
  kvxTell(camera, "setNPicType:", {ns::Value(kind)});
  pagePresentFromTop(camera, true);
  return 1;
}

int64_t pageVideoWitness(const ns::Value& a) {
  // The queue server's address carries the session id: it is passed on, never logged.
  ns::Dictionary p = kvxSplitParamList(kvxDecodedText(kvxTextOf(a)), "&&", false);
  if (kvxTextOf(p.get("type")) != "1") return pagePhotoCapture(a);
  std::string host = kvxTextOf(p.get("hostUrl"));
  size_t b = host.find_first_not_of('?'), e = host.find_last_not_of('?');
  host = b == std::string::npos ? "" : host.substr(b, e - b + 1);
  std::string address = host + ";jsessionid=" + kvxTextOf(p.get("jsessionIdpram")) + "?";
  const ns::Value* type = p.find("userType");
  // The call screen is made by name: account opening registers it at start-up, above the router.
  auto call = kvxCreateObject("UQChatControllerAC");
  if (!call) return 1;
  auto top = kvxCurrentTopScreen();
  kvxTell(call, "initChatWithDelegate:hostUrl:userId:nickName:orgId:userType:",
          {top ? ns::Value(top) : ns::Value(), ns::Value(address), p.get("userId"), p.get("nickName"), p.get("orgId"),
           ns::Value(type ? ns::textIntegerValue(type->stringValue()) : int64_t{1})});
  pagePresentFromTop(std::dynamic_pointer_cast<ui::ViewController>(call), true);
  return 1;
}

// The online service page of the number: the page its row names in the "kvxapphttp" table,
// else the general one.
void pageOnlineService(int64_t msg, const std::string& key) {
  std::string page = kvxAppHttpValue(key);
  if (page.empty()) page = kvxAppHttpValue("kvxurl_online");
  std::string address = kvxLocalHttpUrl(page);
  bool isNew = false;
  auto web = kvxFindOrCreateViewController("kvxWebViewController", kvxPageSettings, "1", &isNew, true);
  if (!web) return;
  kvxSetScreenMsgType(web, msg);
  kvxTell(web, "setNWebType:", {ns::Value(1)});
  kvxSetScreenTitle(web, "在线客服");
  kvxTell(web, "setWebURL:", {ns::Value(address)});
  if (kvxIsPadIdiom()) {
    auto top = std::dynamic_pointer_cast<KVXUIBaseViewController>(kvxCurrentTopScreen());
    if (top) {
      cg::Size s = top->view()->frame().size;
      top->PopViewControllerWithoutArrow(web, cg::Rect(s.width / 2, s.height / 2, s.width - 200, s.height));
    }
    return;
  }
  if (isNew)
    if (auto nav = kvxCurrentNavController()) nav->pushViewController(web, true);
}

// A page screen outside callers may open, unless the row says otherwise.
kvxRouteEntry pageRow(kvxRouteNumbers numbers, const char* what, kvxRouteHandler run,
                      kvxOutsideAccess outside = kvxOutsideAccess::Screen) {
  return kvxRouteOpenTo(
      kvxRouteEntry{std::move(numbers), kvxRouteOrder::Own, kvxRouteLogin::None, "page", what, std::move(run)},
      outside);
}

}  // namespace

void kvxRegisterPageScreenRoutes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  auto with = [](void (*fn)(const ns::Value&)) {
    return kvxRouteTaking([fn](int64_t, const ns::Value& w, const ns::Value&) { fn(w); });
  };
  auto withSender = [](void (*fn)(const ns::Value&, const ns::Value&)) {
    return kvxRouteTaking([fn](int64_t, const ns::Value& w, const ns::Value& l) { fn(w, l); });
  };
  auto ofNumber = [](void (*fn)(int64_t)) {
    return kvxRouteTaking([fn](int64_t n, const ns::Value&, const ns::Value&) { fn(n); });
  };
  auto hookRow = [](kvxRouteNumbers numbers, const char* what, int64_t (*fn)(const ns::Value&),
                    kvxOutsideAccess outside) {
    return kvxRouteOpenTo(
        kvxRouteEntry{std::move(numbers), kvxRouteOrder::Hook, kvxRouteLogin::None, kvxRouteHookPart, what,
                      [fn](int64_t, const ns::Value& w, const ns::Value&) { return fn(w) != 0; }},
        outside);
  };
  // An online service page, in the router's online part: its row's "page" setting names it.
  auto onlineRow = [](kvxRouteNumbers numbers, const char* key) {
    kvxRouteEntry e = kvxRouteOpenTo(kvxRouteEntry{std::move(numbers), kvxRouteOrder::Online, kvxRouteLogin::None,
                                                   "online", "在线客服 (the online service page)",
                                                   kvxRouteTaking([key](int64_t n, const ns::Value&, const ns::Value&) {
                                                     pageOnlineService(n, key);
                                                   })},
                                     kvxOutsideAccess::Screen);
    e.settings = ns::Dictionary{{"page", ns::Value(std::string(key))}};
    return e;
  };
  auto ofNumberWith = [](void (*fn)(int64_t, const ns::Value&)) {
    return kvxRouteTaking([fn](int64_t n, const ns::Value& w, const ns::Value&) { fn(n, w); });
  };
  kvxRegisterRoutes({
      // 3606 is the app's own: only 10322 opens it from outside.
      pageRow({3606}, "财经中心 (the finance centre)", ofNumberWith(pageFinanceCentre), kvxOutsideAccess::Dropped),
      pageRow({10322}, "财经中心 (the finance centre)", ofNumberWith(pageFinanceCentre)),
      pageRow({3701, 10419}, "股价提醒 (the price alert)", ofNumberWith(pagePriceAlert)),
      pageRow({3702}, "模拟交易 (simulated trading)", ofNumberWith(pageSimulatedTrade)),
      pageRow({5805, 10315}, "版本信息 (the version page)", ofNumber(pageVersionPage)),
      pageRow({5806, 10317}, "免责条款 (the disclaimer)", ofNumber(pageDisclaimer)),
      pageRow({5813}, "联系方式 (the contact page)", ofNumber(pageContactPage)),
      pageRow({8805}, "网页 (a page, rebuilt from its link)", withSender(pageRebuiltPage)),
      pageRow({8809}, "the page's title", with(pageTitle), kvxOutsideAccess::PageFunction),
      pageRow({10048, 10061}, "资讯页 (a content page)",
              kvxRouteTaking([](int64_t n, const ns::Value& w, const ns::Value& l) {
                if (auto d = pagePairs(w)) pageShowPage(n, "kvxWebInfoContentViewController", *d, l, false);
              })),
      pageRow({10060}, "原生网页 (a native page)", with(pageNativePage)),
      pageRow({10062}, "定位网页 (a page with the position)", with(pagePositionPage), kvxOutsideAccess::PageFunction),
      pageRow({10081}, "键盘 (the page's keyboard)", withSender(pageKeyboard), kvxOutsideAccess::PageFunction),
      onlineRow({10316}, "kvxurl_onlinehot"),
      onlineRow({10320, 10327}, "kvxurl_onlinecjwt"),
      onlineRow({10321}, "kvxurl_online"),
      onlineRow({10420}, "kvxurl_onlinemy"),
      // The account-opening pages' functions, in the application hook's part.
      hookRow({8801}, "the loading animation", pageLoadingAnimation, kvxOutsideAccess::PageFunction),
      hookRow({8810}, "开户 (the account-opening page)", pageAccountOpening, kvxOutsideAccess::Screen),
      hookRow({10020}, "短信 (a text message)", pageTextMessage, kvxOutsideAccess::PageFunction),
      hookRow({10050}, "视频见证 (the video witness, else a photo)", pageVideoWitness, kvxOutsideAccess::PageFunction),
      hookRow({10051}, "拍照 (a photo for the page)", pagePhotoCapture, kvxOutsideAccess::PageFunction),
  });
}
