#pragma once
// The navigation controller every stack of framework screens lives in. Over the platform's
// controller it queues pushes and pops that arrive while its own transition runs (replayed
// newest first when the transition ends), lets the page layer redirect a push or pop to
// another navigation controller, keeps the process-wide list of opened screens in order of
// last use, and carries the page id of its tab.
// Main thread only.
//
//   auto nav = kvxUINavigationController::make(home);  // home: the tab's root screen
//   nav->pushViewController(detail, true);             // queued while a transition runs
//   nav->popViewControllerAnimated(true);
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/Value.h"
#include "ui/ViewController.h"

// Opened screen controllers, most recently used last; strong references. The router and the
// screen base read, reorder and prune it.
extern std::vector<ui::ViewControllerPtr> g_ayOpenedVC;

class kvxUINavigationController : public ui::NavigationController {
 public:
  kvxUINavigationController();
  ~kvxUINavigationController() override;
  std::string className() const override { return "kvxUINavigationController"; }

  // A new controller with its root, initialised as initWithRootViewController describes.
  static std::shared_ptr<kvxUINavigationController> make(const ui::ViewControllerPtr& root);
  // Marks the root with the show type -3 (never entered into g_ayOpenedVC by a push), puts
  // it on the stack, tells the page layer and takes the default delegate.
  void initWithRootViewController(const ui::ViewControllerPtr& root);

  void pushViewController(const ui::ViewControllerPtr& vc, bool animated) override;
  ui::ViewControllerPtr popViewControllerAnimated(bool animated) override;
  std::vector<ui::ViewControllerPtr> popToViewController(const ui::ViewControllerPtr& vc, bool animated) override;
  std::vector<ui::ViewControllerPtr> popToRootViewControllerAnimated(bool animated) override;
  void viewDidLoad() override;

  // Ends a transition and replays the newest queued request.
  void DealWithFinished();

  int32_t nPageID() const { return nPageID_; }
  void setNPageID(int32_t id) { nPageID_ = id; }
  // Queued requests: {"type": "1" push / "2" pop, "animation": bool, "pushvc": controller or ""}.
  const ns::Array& ayDelayOperationVC() const { return ayDelayOperationVC_; }
  void setAyDelayOperationVC(ns::Array ops) { ayDelayOperationVC_ = std::move(ops); }
  // Whether a transition started here is running.
  bool isAnimating() const { return bIsAnimation_; }

  // The object that answers the page-layer hooks (the page value store); the hybrid-page
  // layer installs it. Nothing answers while none is installed.
  static void setPageHookTarget(std::function<ns::ObjectRef()> target);
  // The delegate every new instance takes (the application delegate installs itself).
  static void setDefaultDelegate(std::weak_ptr<ui::NavigationControllerDelegate> delegate);
  // Tests: the list of opened screens emptied, the hook target and default delegate dropped.
  static void resetForTests();

  static constexpr double kAnimationDuration = 0.3;

 private:
  // This controller as a hook argument; null when no shared pointer holds it.
  ns::Value selfValue();
  std::optional<ns::Value> hook(const char* selector, const ns::Value& first);
  std::optional<ns::Value> hook(const char* selector, const ns::Value& first, const ns::Value& second);
  // The navigation controller a hook handed back, unless it is this one.
  std::shared_ptr<ui::NavigationController> redirected(const std::optional<ns::Value>& result);
  // Runs the step in a view animation of the duration whose completion ends the transition.
  void runTransition(bool animated, const std::function<void()>& step);

  int32_t nPageID_ = 0;
  bool bIsAnimation_ = false;
  // Numbers the transitions: only the completion of the latest one ends it.
  uint64_t transitionSerial_ = 0;
  ns::Array ayDelayOperationVC_;
  // A hidden view whose alpha the transition animates, so that the animation block lasts
  // its whole duration whatever the platform's transition animates itself.
  ui::ViewPtr clock_;
};
using kvxUINavigationControllerPtr = std::shared_ptr<kvxUINavigationController>;
