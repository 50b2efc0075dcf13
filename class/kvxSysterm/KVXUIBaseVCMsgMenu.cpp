// Going home and back.
#include "KVXAppObj.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "kvxAppRoutes.h"
#include "kvxMainViewController.h"
#include "kvxRouterParts.h"
#include "kvxRouterSupport.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"

namespace {

// The history g_ayOpenedVC is emptied before home is selected, then refilled from the stack of the
// controller that is current afterwards. With no current controller the function leaves early and
// the history stays as it was.
void menuHome() {
  if (!kvxCurrentNavController()) return;
  g_ayOpenedVC.clear();
  kvxMainViewController::didSelectNavController(kvxPageHome, ns::Value(int64_t{0}));
  if (auto nav = kvxCurrentNavController())
    for (const auto& vc : nav->viewControllers()) g_ayOpenedVC.push_back(vc);
}

// The top screen hears PopViewControllerDismiss while it is still on the stack. A top screen of
// another class fails the cast and is just popped.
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
  // The wrapper returns true even when fn left early for want of a navigation controller, so the
  // number still counts as handled.
  auto run = [](void (*fn)()) -> kvxRouteHandler {
    return [fn](int64_t, const ns::Value&, const ns::Value&) {
      fn();
      return true;
    };
  };
  kvxRegisterRoutes({
      kvxRouteOpenTo({{3200, 3215, 10001}, O::Menu, L::None, "menu", "首页 (the home tab)", run(menuHome)}, A::Screen),
      kvxRouteOpenTo({{3599, 10002}, O::Menu, L::None, "menu", "返回 (back)", run(menuBack)}, A::PageFunction),
  });
}
