#include "KVXAppObj.h"

#include "KVXUIBaseVCMsg.h"

#include <cctype>

#include "KVXCSystermConfig.h"
#include "KVXInitReportMarketMenu.h"
#include "KVXServerListDeal.h"
#include "KVXTabBarProfile.h"
#include "KVXUIBaseViewController.h"
#include "KVXUserInfoDeal.h"
#include "dispatch/TestReset.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxGCDDataSocket.h"
#include "kvxLogFile.h"
#include "kvxSelector.h"
#include "kvxThemeIndex.h"
#include "kvxUserData.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Window.h"

namespace {
std::shared_ptr<KVXAppObj> g_app;
std::function<void()> g_creationHook;
std::function<void(KVXAppObj&)> g_mainBuilder;
[[maybe_unused]] const bool kAppObjReset = gcd::registerTestReset("KVXAppObj", [] { KVXAppObj::freeShareInstance(); });

ui::ViewControllerPtr topOf(ui::ViewControllerPtr vc) {
  for (int guard = 0; vc && guard < 64; ++guard) {
    if (auto p = vc->presentedViewController()) {
      vc = p;
    } else if (auto* nav = dynamic_cast<ui::NavigationController*>(vc.get())) {
      auto top = nav->topViewController();
      if (!top) return vc;
      vc = top;
    } else if (auto* tabs = dynamic_cast<ui::TabBarController*>(vc.get())) {
      auto sel = tabs->selectedViewController();
      if (!sel) return vc;
      vc = sel;
    } else if (auto* menu = dynamic_cast<ui::SideMenuContainer*>(vc.get())) {
      auto c = menu->centerViewController();
      if (!c) return vc;
      vc = c;
    } else {
      return vc;
    }
  }
  return vc;
}
}  // namespace

std::shared_ptr<KVXAppObj> KVXAppObj::getShareInstance() {
  if (!g_app) {
    g_app = std::make_shared<KVXAppObj>();
    // The start-up parameters come before anything touches a channel or a screen.
    if (g_creationHook) g_creationHook();
    kvxCheckProxyMode();
    // The screens below this layer open numbers through the router.
    kvxSetRouterHandler([](int64_t msg, const ns::Value& w, const ns::Value& l) { KVXUIBaseVCMsg::OnMsg(msg, w, l); });
  }
  return g_app;
}

std::shared_ptr<KVXAppObj> KVXAppObj::currentShareInstance() { return g_app; }

void KVXAppObj::freeShareInstance() { g_app.reset(); }

void KVXAppObj::setSideMenuContainer(const std::shared_ptr<ui::SideMenuContainer>& menu) {
  sideMenu_ = menu;
  std::weak_ptr<ui::SideMenuContainer> weak = menu;
  kvxSetSidePanelHandler([weak] {
    kvxSidePanelState s;
    if (auto m = weak.lock()) {
      s.open = m->openSideValue();
      // A panel wrapped in a navigation controller is known by its screen.
      auto screenOf = [](const ui::ViewControllerPtr& vc) -> ui::ViewControllerPtr {
        auto* nav = dynamic_cast<ui::NavigationController*>(vc.get());
        if (!nav) return vc;
        return nav->viewControllers().empty() ? nullptr : nav->viewControllers().front();
      };
      s.leftVC = screenOf(m->leftViewController());
      s.rightVC = screenOf(m->rightViewController());
    }
    return s;
  });
}

ui::ViewControllerPtr KVXAppObj::getTopViewController() const {
  auto* key = ui::Application::shared().keyWindow();
  return key ? topOf(ui::rootViewController(key)) : nullptr;
}

void KVXAppObj::setMenuBarHidden(bool hidden, bool /*animated*/) { menuBarHidden_ = hidden; }

void KVXAppObj::kvxDownloadFile(const std::string& /*query*/, const ns::Value& /*web*/) {}

// --- the start ---

void KVXAppObj::setCreationHook(std::function<void()> hook) { g_creationHook = std::move(hook); }
void KVXAppObj::setMainInterfaceBuilder(std::function<void(KVXAppObj&)> builder) { g_mainBuilder = std::move(builder); }

namespace {

constexpr uint64_t kTradeLoginMask = 0x9006F;
constexpr const char* kPartnerMarkerDefault = "com.brelo";

std::string lowerText(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void KVXAppObj::callService(const ns::Dictionary& launch, const ns::ObjectRef& delegate) {
  launch_ = launch;
  setAppDelegate(delegate);
  // "BlackTitle" ["1"] is what the delegate passes for the dark scheme; anything else
  // (["0"], missing) is the white one.
  int32_t black = 0;
  if (const ns::Value* t = launch.find("BlackTitle"); t && t->ifArray() && !t->ifArray()->empty())
    black = ns::textIntValue(t->ifArray()->front().stringValue());
  kvxSetCurrentThemeIndex(black >= 1 ? 0 : 1);

  std::shared_ptr<ui::Window> window;
  if (const ns::Value* app = launch.find("APP"); app && app->ifArray() && !app->ifArray()->empty())
    window = app->ifArray()->front().objectAs<ui::Window>();
  if (!window) return;
  window->setBackgroundColor(cg::Color::black());
  if (bInitFinished_) return;
  auto screen = kvxCreateObjectAs<ui::ViewController>("KVXInitViewController");
  if (!screen) return;
  ui::setRootViewController(*window, screen);
  window->makeKeyAndVisible();
  kvxperformSelector(screen, ns::Value("OpenInit:"), ns::Value(true));
}

void KVXAppObj::InitConnData() {
  kvxlocalHTTPServer::starShareInstance();
  KVXServerListDeal::getShareClass();
  KVXInitReportMarketMenu::initShareInstance();
  KVXTabBarProfile::shareInstance();
  kvxUserData::getShareClass();
  KVXUserInfoDeal::SetTradeLogState(0, kTradeLoginMask);
}

void KVXAppObj::kvxAppObjCallAppViewControl(const std::string& adURL) {
  nsADURL_ = adURL;
  bInitFinished_ = true;
  if (switchScheduled_) return;
  switchScheduled_ = true;
  std::weak_ptr<KVXAppObj> weak = std::static_pointer_cast<KVXAppObj>(shared_from_this());
  gcd::after(gcd::seconds(0.3), gcd::mainQueue(), [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (g_mainBuilder) g_mainBuilder(*self);
    if (!self->heldURL_.empty()) {
      std::string held = std::move(self->heldURL_);
      self->heldURL_.clear();
      self->kvxHandleOpenURL(held);
    }
    if (self->nsADURL_.empty()) return;
    gcd::after(gcd::seconds(0.5), gcd::mainQueue(), [weak] {
      if (auto again = weak.lock(); again && !again->nsADURL_.empty())
        KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::AppLink, 3230, ns::Value(again->nsADURL_), ns::Value());
    });
  });
}

std::string KVXAppObj::kvxPartnerLinkMarker() {
  std::string marker = KVXCSystermConfig::getStringWithKey("kvxPartnerLinkMarker").value_or("");
  return marker.empty() ? kPartnerMarkerDefault : marker;
}

bool KVXAppObj::kvxHandleOpenURL(const std::string& url) {
  auto colon = url.find("://");
  if (colon == std::string::npos || lowerText(url.substr(0, colon)) != "kvx") return true;
  if (!bInitFinished_) {
    heldURL_ = url;
    return true;
  }
  if (url.find(kvxPartnerLinkMarker()) != std::string::npos) {
    kvxperformSelector(appDelegate(), ns::Value("urlschme:options:"), ns::Value(url), ns::Value());
    return true;
  }
  std::string rest = url.substr(colon + 3);
  if (auto q = rest.find('?'); q != std::string::npos) {
    std::string query = rest.substr(q + 1);
    std::string sep = query.find("&&") != std::string::npos ? "&&" : "&";
    for (const std::string& pair : ns::componentsSeparatedByString(query, sep)) {
      auto eq = pair.find('=');
      if (eq == std::string::npos) continue;
      std::string key = lowerText(pair.substr(0, eq));
      if (key != "skintype" && key != "ui") continue;
      kvxChangeTheme(ns::textIntValue(pair.substr(eq + 1)));
      break;
    }
  }
  KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::AppLink, 3100, ns::Value(rest), ns::Value());
  return true;
}

void KVXAppObj::kvxOpen3DTouch(int64_t number) {
  switch (number) {
    case 3404:
      KVXUIBaseVCMsg::OnMsg(12100, ns::Value(), ns::Value());
      break;
    case 3408:
      KVXUIBaseVCMsg::OnMsg(3302, ns::Value(), ns::Value());
      break;
    case 3701:
      kvxSelectTabPage(kvxPageTrade);
      if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(false);
      break;
    default:
      break;
  }
}
