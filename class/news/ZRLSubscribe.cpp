/*
 * Builds a full-screen host whose only content is the subscription controller, forwards that
 * child's host-protocol calls to the shared ZRLHost functions, and hides the navigation bar on
 * both appearance callbacks.
 */
#include "ZRLSubscribe.h"

#include "ZRLHostSupport.h"
#include "ZRLSubscribeController.h"
#include "ui/Window.h"

std::shared_ptr<ZRLSubscribe> ZRLSubscribe::shareVC() {
  auto vc = std::make_shared<ZRLSubscribe>();
  vc->hidesBottomBarWhenPushed = true;
  vc->view()->setFrame(ui::Screen::mainScreen().bounds());
  // The host must already be in a shared_ptr here: the child takes it as a weak_ptr, so host and
  // child do not keep each other alive.
  vc->subscribe_ = ZRLSubscribeController::shareVCWithZRLDelegate(std::static_pointer_cast<ZRLDelegate>(vc), ZRLHostUserID());
  vc->addChildViewController(vc->subscribe_);
  vc->view()->addSubview(vc->subscribe_->view());
  return vc;
}

ns::Dictionary ZRLSubscribe::ZRLDelegate_OperateType(int32_t type, const ns::Dictionary& info) {
  return ZRLHostOperate(type, info);
}

void ZRLSubscribe::goToHQDetailWithStkInfo(const ns::Dictionary& info) { ZRLHostGoToHQDetail(info); }

// This class does not show the bar again when it leaves.
void ZRLSubscribe::viewWillAppear(bool) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
}

void ZRLSubscribe::viewDidAppear(bool) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
}
