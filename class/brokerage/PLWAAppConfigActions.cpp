// The function-item actions of the configuration manager.
#include <memory>
#include <string>

#include "KVXUIBaseVCMsg.h"
#include "PLWAAppConfigManager.h"
#include "PLWASettings.h"
#include "PLWATempWebViewController.h"
#include "PLWAUtils.h"
#include "kvxAppRoutes.h"
#include "kvxHTTPWebView.h"
#include "kvxLogFile.h"
#include "kvxRouterAllowList.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxUserData.h"
#include "kvxWebView.h"
#include "kvxWebViewController.h"
#include "web/WebView.h"

namespace {

constexpr int64_t kPLWANewsRootId = 10005;
constexpr int64_t kPLWADragonTigerId = 10000;
constexpr int64_t kPLWASimilarKLineId = 10010;
constexpr int64_t kPLWAEscapedLinkId = 90000;
constexpr int64_t kPLWAConfiguredPageType = 65537;

// The navigation controller on screen: the current tab's, else the application object's
// (the host's one is not in the window while the tab bar shows).
std::shared_ptr<ui::NavigationController> plwaRootNav() {
  if (auto nav = kvxCurrentNavController()) return nav;
  return kvxHostNavController();
}

// A module's root screen by its class name: its class operation "shareVC", else a plain
// new one; nullptr while no module registered it.
ui::ViewControllerPtr plwaModuleRoot(const char* className) {
  ui::ViewControllerPtr vc;
  if (auto made = kvxperformClassSelector(className, "shareVC")) vc = made->objectAs<ui::ViewController>();
  if (!vc) vc = kvxCreateObjectAs<ui::ViewController>(className);
  if (vc) vc->hidesBottomBarWhenPushed = true;
  return vc;
}

std::string plwaStoredMobile() {
  auto user = kvxUserData::getShareClass();
  return user ? user->nsMobileCode() : std::string();
}

}  // namespace

std::string PLWAAppConfigManager::newsUserId(const std::string& mobile) {
  return PLWAUtils::sha1(PLWAUtils::md5HexDigest(mobile + "+" + PLWASettings::stringValue("PLWABannerAppId")));
}

std::string PLWAAppConfigManager::similarKLineAddress(const std::string& linkUrl, const std::string& mobile) {
  // Without a mobile number there is no user to name: every such user would share one id.
  if (mobile.empty()) return linkUrl;
  return linkUrl + (linkUrl.find('?') == std::string::npos ? "?&" : "&") + "userId=plwa" + newsUserId(mobile);
}

void PLWAAppConfigManager::goToVCWithItem(const PLWAConfigItemDetailPtr& item) {
  if (!item) return;
  const int64_t id = item->funcId().integerValue();
  if (id == kPLWANewsRootId || id == kPLWADragonTigerId) {
    const char* name = id == kPLWANewsRootId ? "ZRLNews" : "ZRLWinners";
    auto vc = plwaModuleRoot(name);
    auto nav = plwaRootNav();
    if (!vc || !nav) {
      PLWALog(std::string("goToVCWithItem: no ") + name + " screen");
      return;
    }
    nav->pushViewController(vc, true);
    return;
  }
  callKvxMethodWithURLString(item->linkUrl().isNull() ? std::string() : item->linkUrl().description());
}

void PLWAAppConfigManager::goToLinkTypeWithConfigItem(const PLWAConfigItemDetailPtr& item) {
  if (!item) return;
  const int64_t type = item->funcType().integerValue();
  if (type == 1) {
    goToVCWithItem(item);
    return;
  }
  if (type != 2) return;
  const std::string link = item->linkUrl().isNull() ? std::string() : item->linkUrl().description();
  const std::string title = item->title().isNull() ? std::string() : item->title().description();
  const int64_t id = item->funcId().integerValue();
  if (link.find("10061") != std::string::npos) {
    callKvxMethodWithURLString(link);
    return;
  }
  if (link.find("8805") != std::string::npos) {
    KVXUIBaseVCMsg::OnMsg(8805, ns::Value(link), ns::Value());
    return;
  }
  auto nav = plwaRootNav();
  if (!nav) return;
  if (id == kPLWASimilarKLineId) {
    PLWATempWebViewController::openWithURL(*nav, similarKLineAddress(link, plwaStoredMobile()), title);
    return;
  }
  auto page = std::make_shared<kvxWebViewController>();
  page->setTitle(title);
  if (link.rfind("http", 0) == 0) {
    page->setWebURL(id == kPLWAEscapedLinkId ? kvxEscapedAddress(link) : link);
  } else {
    page->setWebURL(kvxLocalHttpUrl(link));
  }
  page->setNMsgType(kPLWAConfiguredPageType);
  page->nHasToolbar = 0;
  page->hidesBottomBarWhenPushed = true;
  nav->pushViewController(page, true);
}

bool PLWAAppConfigManager::callKvxMethodWithURLString(const std::string& link) {
  const web::URLRequest request(link);
  if (kvxLogEnabled(kvxLogBitTrace)) kvxLogIf(kvxLogBitTrace, "scheme = " + request.url.substr(0, request.url.find(':')));
  std::string text = link;
  if (!text.empty() && text.back() == '/') text.pop_back();
  // Links reach here from configuration files and banner replies, never from a page the
  // web views trust: native links run as page links, which the router's allow-list checks.
  kvxMsgOriginScope origin(kvxMsgOrigin::Page);
  if (const kvxNativeLink native = kvxParseNativeLink(text); native.isLink) {
    if (!native.payload.empty())
      KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::Page, native.trade ? 3102 : 3100, ns::Value(native.payload), ns::Value());
    return false;
  }
  // The three stages on fresh views, as a web view runs them; the scratch page stands for
  // "no web view".
  auto page = std::make_shared<web::WebView>();
  auto first = std::make_shared<kvxHTTPWebView>();
  int32_t result = first->onPrekvxWebURL(*page, text, request, web::NavigationType::LinkClicked);
  if (!(result & 8)) {
    auto second = std::make_shared<kvxBaseUIWebView>();
    result = second->onkvxWebURL(*page, text, request, web::NavigationType::LinkClicked);
    if (!(result & 8)) result = first->onfinishkvxWebURL(*page, text, request, web::NavigationType::LinkClicked);
  }
  return (result & 1) != 0;
}
