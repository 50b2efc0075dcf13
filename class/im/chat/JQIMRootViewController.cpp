#include "JQIMRootViewController.h"

#include <utility>

#include "JQIMChatScreens.h"
#include "JQIMConverseViewController.h"
#include "JQIMLayerUtils.h"
#include "JQIMManager.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "kvxSelector.h"

JQIMRootViewController::JQIMRootViewController() = default;

JQIMRootViewController::~JQIMRootViewController() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

void JQIMRootViewController::loadView() {
  JQIMBaseViewController::loadView();
  view()->setBackgroundColor(cg::Color::white());
  main_ = std::make_shared<JQIMConverseViewController>();
  mainNav_ = std::make_shared<ui::NavigationController>(main_);
  JQIMSetNavStyle(*mainNav_);
  // The login screen belongs to the contacts screens; without it the main branch is all.
  login_ = kvxCreateObjectAs<ui::ViewController>("JQIMLoginViewController");
  if (login_) {
    loginNav_ = std::make_shared<ui::NavigationController>(login_);
    JQIMSetNavStyle(*loginNav_);
  }
  for (const auto& nav : {mainNav_, loginNav_}) {
    if (!nav) continue;
    addChildViewController(nav);
    nav->didMoveToParentViewController(this);
  }
  const auto& first = loginNav_ ? loginNav_ : mainNav_;
  first->view()->setFrame(view()->bounds());
  first->view()->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  view()->addSubview(first->view());
  currentCtl_ = first;
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [this](const ns::Notification& n) { goH5(n.userInfo); }, "JQIMSDK_GO_H5");
}

void JQIMRootViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* holder = navigationController()) {
    // The holder's own state, taken when this screen comes onto it (back from a screen above,
    // the bar is this screen's own doing or that screen's).
    if (isMovingToParentViewController()) holderBarWasHidden_ = holder->isNavigationBarHidden();
    // Back from a page above, this comes after what that page's back did to the bar.
    holder->setNavigationBarHidden(true, animated);
  }
  view();  // the branches exist from here on
  // The view data goes to the list once.
  main_->setViewDataInfo(viewDataInfo());
  setViewDataInfo(std::nullopt);
  switchToCtl(mainNav_);
}

void JQIMRootViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // The screen below gets its bar back as it had it (the home shows none).
  if (auto* holder = navigationController()) holder->setNavigationBarHidden(holderBarWasHidden_, animated);
}

void JQIMRootViewController::setViewDataInfo(std::optional<ns::Dictionary> info) {
  JQIMBaseViewController::setViewDataInfo(std::move(info));
  if (main_) main_->setViewDataInfo(viewDataInfo());
}

void JQIMRootViewController::goH5(const ns::Dictionary& userInfo) {
  JQIMBaseViewController::setViewDataInfo(userInfo);
  if (main_) main_->setViewDataInfo(viewDataInfo());
}

void JQIMRootViewController::switchToCtl(const ui::ViewControllerPtr& target) {
  if (!target || target == currentCtl_) return;
  bool child = false;
  for (const auto& c : childViewControllers()) child = child || c == target;
  if (!child) addChildViewController(target);
  target->view()->setFrame(view()->bounds());
  target->view()->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  auto from = currentCtl_;
  // The swap is instant: the shown branch's view goes (it is built afresh when it comes back).
  const bool onScreen = isViewVisible();
  if (onScreen) {
    from->beginAppearanceTransition(false, false);
    target->beginAppearanceTransition(true, false);
  }
  view()->addSubview(target->view());
  from->view()->removeFromSuperview();
  if (onScreen) {
    from->endAppearanceTransition();
    target->endAppearanceTransition();
  }
  from->setView(nullptr);
  from->willMoveToParentViewController(nullptr);
  from->removeFromParentViewController();
  currentCtl_ = target;
}

bool JQIMRootViewController::routerEventWithName(const std::string& name, const ns::Value&) {
  if (name == "JQIMLoginOutEvent") {
    std::weak_ptr<JQIMRootViewController> weak =
        std::static_pointer_cast<JQIMRootViewController>(shared_from_this());
    JQIMManager::shareInstance()->loginOut([weak](const JQIMResultVoRef& r) {
      const bool failed = !r || r->errorNo != 0;
      gcd::async(gcd::mainQueue(), [weak, failed] {
        auto self = weak.lock();
        if (!self) return;
        if (failed) {
          JQIMLayerUtils::instance()->showTip("退出失败");
        } else if (self->loginNav_) {
          self->switchToCtl(self->loginNav_);
        }
      });
    });
  } else if (name == "JQIMLoginSucEvent") {
    switchToCtl(mainNav_);
  }
  // Every event ends here.
  return true;
}
