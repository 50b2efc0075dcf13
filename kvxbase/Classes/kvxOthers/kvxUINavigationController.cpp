#include "kvxUINavigationController.h"

#include <algorithm>

#include "device/Device.h"
#include "dispatch/TestReset.h"
#include "kvxSelector.h"
#include "kvxUIViewControllerPrivate.h"

std::vector<ui::ViewControllerPtr> g_ayOpenedVC;

namespace {

std::function<ns::ObjectRef()> gHookTarget;
std::weak_ptr<ui::NavigationControllerDelegate> gDefaultDelegate;

const bool kUINavigationControllerReset = gcd::registerTestReset("kvxUINavigationController", [] {
  kvxUINavigationController::resetForTests();
});

bool systemAbove6() { return static_cast<int>(dev::systemVersionNumber()) > 6; }

void removeOpened(const ui::ViewControllerPtr& vc) {
  if (!vc) return;
  std::erase(g_ayOpenedVC, vc);
}

}  // namespace

kvxUINavigationController::kvxUINavigationController() { (void)kUINavigationControllerReset; }

kvxUINavigationController::~kvxUINavigationController() { ayDelayOperationVC_.clear(); }

std::shared_ptr<kvxUINavigationController> kvxUINavigationController::make(const ui::ViewControllerPtr& root) {
  auto nav = std::make_shared<kvxUINavigationController>();
  nav->initWithRootViewController(root);
  return nav;
}

void kvxUINavigationController::initWithRootViewController(const ui::ViewControllerPtr& root) {
  if (root) setVcShowType(*root, ns::Value(std::to_string(-3)));
  ui::NavigationController::initWithRootViewController(root);
  if (systemAbove6()) hook("kvxInitWithRootViewController:", selfValue());
  setDelegate(gDefaultDelegate);
}

void kvxUINavigationController::setPageHookTarget(std::function<ns::ObjectRef()> target) {
  gHookTarget = std::move(target);
}

void kvxUINavigationController::setDefaultDelegate(std::weak_ptr<ui::NavigationControllerDelegate> delegate) {
  gDefaultDelegate = std::move(delegate);
}

void kvxUINavigationController::resetForTests() {
  g_ayOpenedVC.clear();
  gHookTarget = nullptr;
  gDefaultDelegate.reset();
}

ns::Value kvxUINavigationController::selfValue() { return ns::Value(weak_from_this().lock()); }

std::optional<ns::Value> kvxUINavigationController::hook(const char* selector, const ns::Value& first) {
  if (!gHookTarget) return std::nullopt;
  return kvxperformSelector(gHookTarget(), selector, first);
}

std::optional<ns::Value> kvxUINavigationController::hook(const char* selector, const ns::Value& first,
                                                         const ns::Value& second) {
  if (!gHookTarget) return std::nullopt;
  return kvxperformSelector(gHookTarget(), selector, first, second);
}

std::shared_ptr<ui::NavigationController> kvxUINavigationController::redirected(
    const std::optional<ns::Value>& result) {
  if (!result) return nullptr;
  auto nav = result->objectAs<ui::NavigationController>();
  // Handing this controller back would send the request round in circles.
  if (nav.get() == this) return nullptr;
  return nav;
}

void kvxUINavigationController::runTransition(bool animated, const std::function<void()>& step) {
  auto self = std::static_pointer_cast<kvxUINavigationController>(weak_from_this().lock());
  if (!self) {  // not held by a shared pointer: no completion can refer to it
    step();
    bIsAnimation_ = false;
    return;
  }
  if (animated && !clock_) {
    clock_ = ui::View::make(cg::Rect(0, 0, 0, 0));
    clock_->setHidden(true);
    clock_->setUserInteractionEnabled(false);
    view()->addSubview(clock_);
  }
  uint64_t serial = ++transitionSerial_;
  ui::View::animate(animated ? kAnimationDuration : 0, [&] {
    bIsAnimation_ = animated;
    step();
    if (animated) {
      // The block ends with the platform's own transition, also where that one runs longer
      // than this block: a request replayed earlier would reach a platform still busy.
      auto* ac = ui::Layer::currentActionContext();
      double nominal = ac ? ac->duration : 0;
      if (ac) ac->duration = std::max(nominal, ui::NavigationController::kTransitionDuration);
      clock_->setAlpha(clock_->alpha() > 0.5 ? 0 : 1);
      if (ac) ac->duration = nominal;
    }
  }, [weak = std::weak_ptr<kvxUINavigationController>(self), serial](bool finished) {
    // The animations in this controller's views hold the completion: a strong reference
    // would keep the controller and its screens alive for ever when the window goes before
    // the animation ends.
    auto self = weak.lock();
    if (!self) return;
    // A transition without animation completes on the next turn of the main queue, when a
    // later animated one may already run; its completion must not end that one.
    if (serial != self->transitionSerial_) return;
    self->bIsAnimation_ = false;
    if (finished) self->DealWithFinished();
  });
}

void kvxUINavigationController::pushViewController(const ui::ViewControllerPtr& vc, bool animated) {
  if (bIsAnimation_) {
    ns::Dictionary op;
    op.set("type", ns::Value("1"));
    op.set("animation", ns::Value(animated));
    op.set("pushvc", vc ? ns::Value(vc) : ns::Value(""));
    ayDelayOperationVC_.push_back(ns::Value(std::move(op)));
    return;
  }
  if (redirected(hook("kvxPushViewController:nav:", vc ? ns::Value(vc) : ns::Value(), selfValue()))) {
    bIsAnimation_ = false;
    return;
  }
  if (vc && ns::textIntValue(getVcShowType(*vc).value_or("")) != -3) {
    removeOpened(vc);
    g_ayOpenedVC.push_back(vc);
  }
  if (!animated || viewControllers().size() > 1) {
    runTransition(animated, [&] { ui::NavigationController::pushViewController(vc, animated); });
  } else {
    ui::NavigationController::pushViewController(vc, animated);
    bIsAnimation_ = false;
  }
  if (!animated) bIsAnimation_ = false;
}

ui::ViewControllerPtr kvxUINavigationController::popViewControllerAnimated(bool animated) {
  if (bIsAnimation_) {
    ns::Dictionary op;
    op.set("type", ns::Value("2"));
    op.set("animation", ns::Value(animated));
    op.set("pushvc", ns::Value(""));
    ayDelayOperationVC_.push_back(ns::Value(std::move(op)));
    return nullptr;
  }
  if (auto other = redirected(hook("kvxPopViewControllerAnimated:", selfValue()))) {
    auto popped = other->popViewControllerAnimated(animated);
    bIsAnimation_ = false;
    return popped;
  }
  ui::ViewControllerPtr popped;
  runTransition(animated, [&] { popped = ui::NavigationController::popViewControllerAnimated(animated); });
  hook("kvxShouldDealLeftViewController:", selfValue());
  removeOpened(popped);
  if (!animated) bIsAnimation_ = false;
  return popped;
}

std::vector<ui::ViewControllerPtr> kvxUINavigationController::popToViewController(const ui::ViewControllerPtr& vc,
                                                                                   bool animated) {
  if (auto other = redirected(hook("kvxPopViewControllerAnimated:andViewController:", selfValue(),
                                   vc ? ns::Value(vc) : ns::Value()))) {
    return other->popToViewController(vc, animated);
  }
  auto popped = ui::NavigationController::popToViewController(vc, animated);
  hook("kvxShouldDealLeftViewController:", selfValue());
  return popped;
}

std::vector<ui::ViewControllerPtr> kvxUINavigationController::popToRootViewControllerAnimated(bool animated) {
  hook("kvxPrePopToRootViewController:", selfValue());
  auto popped = ui::NavigationController::popToRootViewControllerAnimated(animated);
  hook("kvxShouldDealLeftViewController:", selfValue());
  for (auto& vc : popped) removeOpened(vc);
  ayDelayOperationVC_.clear();
  if (systemAbove6()) {
    if (auto* g = interactivePopGestureRecognizer()) {
      g->setEnabled(false);
      g->setDelegate({});
    }
  }
  return popped;
}

void kvxUINavigationController::viewDidLoad() {
  ui::NavigationController::viewDidLoad();
  if (auto* g = interactivePopGestureRecognizer()) {
    g->setEnabled(false);
    g->setDelegate({});
  }
}

void kvxUINavigationController::DealWithFinished() {
  bIsAnimation_ = false;
  if (ayDelayOperationVC_.empty()) return;
  ns::Value op = ayDelayOperationVC_.back();
  ayDelayOperationVC_.pop_back();
  auto vc = op["pushvc"].objectAs<ui::ViewController>();
  bool animated = op["animation"].boolValue();
  switch (op["type"].intValue()) {
    case 1:
      pushViewController(vc, animated);
      break;
    case 2:
      popViewControllerAnimated(animated);
      break;
    default:
      break;
  }
}
