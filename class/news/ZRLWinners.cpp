/*
 * Wraps a list screen, looked up by class name, in a host controller and passes that screen's
 * protocol calls on to the app's host functions. shareVC does the whole setup: it hands the new
 * host to the lookup as delegate, then installs the result as its child.
 */
#include "ZRLWinners.h"

#include "ZRLHostSupport.h"
#include "kvxSelector.h"
#include "ui/Window.h"

std::shared_ptr<ZRLWinners> ZRLWinners::shareVC() {
  auto vc = std::make_shared<ZRLWinners>();
  vc->hidesBottomBarWhenPushed = true;
  vc->view()->setFrame(ui::Screen::mainScreen().bounds());
  if (auto made = kvxperformClassSelector(
          "ZRLWinnersHomeController", "shareVCWithZRLDelegate:UserID:",
          {ns::Value(std::static_pointer_cast<ns::Object>(vc)), ns::Value(ZRLHostUserID())}))
    vc->home_ = std::dynamic_pointer_cast<ui::ViewController>(made->object());
  // Catches a lookup without a result and an object that is no view controller.
  if (!vc->home_) vc->home_ = ZRLPlaceholderScreen("龙虎榜");
  vc->addChildViewController(vc->home_);
  vc->view()->addSubview(vc->home_->view());
  return vc;
}

ns::Dictionary ZRLWinners::ZRLDelegate_OperateType(int32_t type, const ns::Dictionary& info) {
  return ZRLHostOperate(type, info);
}

void ZRLWinners::goToHQDetailWithStkInfo(const ns::Dictionary& info) { ZRLHostGoToHQDetail(info); }

void ZRLWinners::viewWillAppear(bool) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
}

void ZRLWinners::viewDidAppear(bool) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
}
