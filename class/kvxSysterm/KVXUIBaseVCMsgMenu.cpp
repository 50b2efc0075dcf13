// Going home and back, and the online customer-service pages.
#include "KVXAppObj.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "kvxAppRoutes.h"
#include "kvxMainViewController.h"
#include "kvxRouterParts.h"
#include "kvxRouterSupport.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"

// Below the table: the configured page of the number, else the general one.
static void kvxOpenOnlineService(int64_t msg);

namespace {

const char* onlineKey(int64_t n) {
  switch (n) {
    case 10316: return "kvxurl_onlinehot";
    case 10320:
    case 10327: return "kvxurl_onlinecjwt";
    case 10321: return "kvxurl_online";
    case 10420: return "kvxurl_onlinemy";
    default: return nullptr;
  }
}

void menuHome() {
  if (!kvxCurrentNavController()) return;
  g_ayOpenedVC.clear();
  kvxMainViewController::didSelectNavController(kvxPageHome, ns::Value(int64_t{0}));
  if (auto nav = kvxCurrentNavController())
    for (const auto& vc : nav->viewControllers()) g_ayOpenedVC.push_back(vc);
}

void menuBack() {
  auto nav = kvxCurrentNavController();
  if (!nav) return;
  if (auto* top = dynamic_cast<KVXUIBaseViewController*>(nav->topViewController().get()))
    top->PopViewControllerDismiss();
  nav->popViewControllerAnimated(true);
}

}  // namespace

bool KVXUIBaseVCMsg::OnMenuMsg(int64_t msg, const ns::Value& w, const ns::Value& l) {
  return kvxRouteRunPart("menu", msg, w, l);
}

bool KVXUIBaseVCMsg::OnSysMsg(int64_t msg, const ns::Value& w, const ns::Value& l) {
  return kvxRouteRunPart("online", msg, w, l);
}

void kvxRegisterMenuRoutes() {
  using L = kvxRouteLogin;
  using O = kvxRouteOrder;
  using A = kvxOutsideAccess;
  auto run = [](void (*fn)()) -> kvxRouteHandler {
    return [fn](int64_t, const ns::Value&, const ns::Value&) {
      fn();
      return true;
    };
  };
  kvxRegisterRoutes({
      kvxRouteOpenTo({{3200, 3215, 10001}, O::Menu, L::None, "menu", "首页 (the home tab)", run(menuHome)}, A::Screen),
      kvxRouteOpenTo({{3599, 10002}, O::Menu, L::None, "menu", "返回 (back)", run(menuBack)}, A::PageFunction),
      kvxRouteOpenTo({{10316, 10320, 10321, 10327, 10420},
                      O::Online,
                      L::None,
                      "online",
                      "在线客服 (the online service page)",
                      [](int64_t n, const ns::Value&, const ns::Value&) {
                        kvxOpenOnlineService(n);
                        return true;
                      }},
                     A::Screen),
  });
}

static void kvxOpenOnlineService(int64_t msg) {
  const char* key = onlineKey(msg);
  if (!key) return;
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
