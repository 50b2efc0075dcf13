// Going home and back, and the online customer-service pages.
#include "KVXAppObj.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "kvxAppRoutes.h"
#include "kvxMainViewController.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"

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

}  // namespace

bool KVXUIBaseVCMsg::OnMenuMsg(int64_t msg, const ns::Value&, const ns::Value&) {
  switch (msg) {
    case 3200:
    case 3215:
    case 10001: {
      if (!kvxCurrentNavController()) return true;
      g_ayOpenedVC.clear();
      kvxMainViewController::didSelectNavController(kvxPageHome, ns::Value(int64_t{0}));
      if (auto nav = kvxCurrentNavController())
        for (const auto& vc : nav->viewControllers()) g_ayOpenedVC.push_back(vc);
      return true;
    }
    case 3599:
    case 10002: {
      auto nav = kvxCurrentNavController();
      if (!nav) return true;
      if (auto* top = dynamic_cast<KVXUIBaseViewController*>(nav->topViewController().get()))
        top->PopViewControllerDismiss();
      nav->popViewControllerAnimated(true);
      return true;
    }
    default:
      return false;
  }
}

bool KVXUIBaseVCMsg::OnSysMsg(int64_t msg, const ns::Value&, const ns::Value&) {
  const char* key = onlineKey(msg);
  if (!key) return false;
  std::string page = kvxAppHttpValue(key);
  if (page.empty()) page = kvxAppHttpValue("kvxurl_online");
  std::string address = kvxLocalHttpUrl(page);
  bool isNew = false;
  auto web = kvxFindOrCreateViewController("kvxWebViewController", kvxPageSettings, "1", &isNew, true);
  if (!web) return true;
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
    return true;
  }
  if (isNew)
    if (auto nav = kvxCurrentNavController()) nav->pushViewController(web, true);
  return true;
}
