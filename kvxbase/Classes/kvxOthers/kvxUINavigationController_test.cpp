#include "kvxUINavigationController.h"

#include <gtest/gtest.h>

#include "kvxSelector.h"
#include "kvxUIViewControllerPrivate.h"
#include "ui/TestSupport_test.h"

namespace {

using ui::ViewController;
using ui::ViewControllerPtr;

struct NavFixture : ::testing::Test {
  uitest::Screen screen;
  ViewControllerPtr root = screen_("root");
  kvxUINavigationControllerPtr nav = kvxUINavigationController::make(root);
  NavFixture() {
    ui::setRootViewController(*screen.window, nav);
    screen.driver.settle();
  }
  std::string stack() const { return names(nav->viewControllers()); }
  static std::string names(const std::vector<ViewControllerPtr>& vcs) {
    std::string out;
    for (auto& vc : vcs) out += (out.empty() ? "" : ",") + (vc->title().empty() ? std::string("?") : vc->title());
    return out;
  }
  static std::string opened() { return names(g_ayOpenedVC); }
  static ViewControllerPtr screen_(const char* name) {
    auto vc = ViewController::make();
    vc->setTitle(name);
    return vc;
  }
};

TEST_F(NavFixture, RequestsDuringATransitionAreReplayedNewestFirst) {
  auto x = screen_("x"), y = screen_("y");
  auto a = screen_("a"), b = screen_("b");
  nav->pushViewController(x, false);
  nav->pushViewController(y, true);
  EXPECT_TRUE(nav->isAnimating());
  nav->pushViewController(a, true);
  nav->pushViewController(b, true);
  EXPECT_EQ(nav->ayDelayOperationVC().size(), 2u);
  EXPECT_EQ(nav->ayDelayOperationVC()[0]["type"].text(), "1");
  EXPECT_TRUE(nav->ayDelayOperationVC()[0]["animation"].boolValue());
  EXPECT_EQ(stack(), "root,x,y");

  // The completion of the earlier push without animation does not end Y's transition.
  screen.driver.advance(0.25);
  EXPECT_TRUE(nav->isAnimating());
  EXPECT_EQ(nav->ayDelayOperationVC().size(), 2u);
  screen.driver.advance(0.11);
  // B came last and goes first; A waits for B's own transition.
  EXPECT_EQ(stack(), "root,x,y,b");
  EXPECT_EQ(nav->ayDelayOperationVC().size(), 1u);
  EXPECT_TRUE(nav->isAnimating());
  screen.driver.advance(0.36);
  EXPECT_EQ(stack(), "root,x,y,b,a");
  EXPECT_TRUE(nav->ayDelayOperationVC().empty());
  screen.driver.advance(0.5);
  EXPECT_FALSE(nav->isAnimating());
  EXPECT_EQ(nav->topViewController()->view()->superview().get(), nav->view().get());
}

// The animations in the controller's views hold its transition's completion: a transition
// still running when the window goes keeps neither the controller nor its screens alive.
TEST_F(NavFixture, ATransitionStillRunningKeepsNoControllerAlive) {
  auto x = screen_("x"), y = screen_("y");
  nav->pushViewController(x, false);
  nav->pushViewController(y, true);
  ASSERT_TRUE(nav->isAnimating());
  std::weak_ptr<kvxUINavigationController> weakNav = nav;
  std::weak_ptr<ViewController> weakY = y;
  nav->view()->removeFromSuperview();
  ui::resetControllersForTests();
  g_ayOpenedVC.clear();
  nav.reset();
  x.reset();
  y.reset();
  EXPECT_TRUE(weakNav.expired());
  EXPECT_TRUE(weakY.expired());
  screen.driver.advance(1);  // nothing left to finish
}

TEST_F(NavFixture, PopDuringATransitionAnswersNilAndPopsLater) {
  auto x = screen_("x"), y = screen_("y");
  nav->pushViewController(x, false);
  nav->pushViewController(y, true);
  EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);
  ASSERT_EQ(nav->ayDelayOperationVC().size(), 1u);
  EXPECT_EQ(nav->ayDelayOperationVC()[0]["type"].text(), "2");
  EXPECT_EQ(nav->ayDelayOperationVC()[0]["pushvc"].text(), "");
  EXPECT_EQ(nav->viewControllers().size(), 3u);
  screen.driver.advance(0.31);
  screen.driver.advance(0.5);
  EXPECT_EQ(stack(), "root,x");
  EXPECT_EQ(opened(), "x");
}

TEST_F(NavFixture, AnimatedPushOntoTheRootAloneRunsDirectly) {
  auto a = screen_("a"), b = screen_("b");
  nav->pushViewController(a, true);
  EXPECT_FALSE(nav->isAnimating());
  // Not queued here: the platform's own transition takes it after its end.
  nav->pushViewController(b, true);
  EXPECT_TRUE(nav->ayDelayOperationVC().empty());
  screen.driver.advance(1.0);
  EXPECT_EQ(stack(), "root,a,b");
}

TEST_F(NavFixture, NonAnimatedRequestsLeaveTheControllerIdle) {
  auto a = screen_("a"), b = screen_("b");
  nav->pushViewController(a, false);
  EXPECT_FALSE(nav->isAnimating());
  nav->pushViewController(b, false);
  EXPECT_FALSE(nav->isAnimating());
  EXPECT_EQ(nav->popViewControllerAnimated(false), b);
  EXPECT_FALSE(nav->isAnimating());
  EXPECT_EQ(stack(), "root,a");
  EXPECT_EQ(opened(), "a");
}

TEST_F(NavFixture, PopToRootDiscardsQueuedRequests) {
  auto x = screen_("x"), y = screen_("y"), z = screen_("z");
  nav->pushViewController(x, false);
  nav->pushViewController(y, true);
  nav->pushViewController(z, true);
  ASSERT_EQ(nav->ayDelayOperationVC().size(), 1u);
  auto popped = nav->popToRootViewControllerAnimated(false);
  EXPECT_TRUE(nav->ayDelayOperationVC().empty());
  screen.driver.advance(1.0);
  EXPECT_EQ(stack(), "root");
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // Idle, the popped screens leave the list of opened screens.
  nav->pushViewController(x, false);
  nav->pushViewController(y, false);
  EXPECT_EQ(opened(), "x,y");
  EXPECT_EQ(nav->popToRootViewControllerAnimated(false).size(), 2u);
  EXPECT_EQ(opened(), "");
}

TEST_F(NavFixture, OpenedListSkipsRootsAndMovesRepeatedScreensToTheEnd) {
  EXPECT_EQ(getVcShowType(*root), "-3");
  auto a = screen_("a"), b = screen_("b");
  auto otherRoot = screen_("r2");
  setVcShowType(*otherRoot, ns::Value(-3));
  nav->pushViewController(a, false);
  nav->pushViewController(b, false);
  nav->pushViewController(otherRoot, false);
  EXPECT_EQ(opened(), "a,b");
  nav->popToViewController(a, false);
  // Popping to a screen leaves the list to the router.
  EXPECT_EQ(opened(), "a,b");
  nav->pushViewController(b, false);
  g_ayOpenedVC.push_back(root);
  nav->pushViewController(a, false);  // already on the stack: the platform ignores it, the list moves it
  EXPECT_EQ(opened(), "b,root,a");
}

class PageStore : public ns::Object {
 public:
  std::string className() const override { return "kvxTestPageStore"; }
  std::shared_ptr<ui::NavigationController> panel;
  std::vector<std::string> calls;
};

struct HookFixture : NavFixture {
  std::shared_ptr<PageStore> store = std::make_shared<PageStore>();
  HookFixture() {
    store->panel = kvxUINavigationController::make(ViewController::make());
    kvxUINavigationController::setPageHookTarget([s = store] { return s; });
    for (const char* sel : {"kvxPushViewController:nav:", "kvxPopViewControllerAnimated:",
                            "kvxShouldDealLeftViewController:", "kvxPrePopToRootViewController:"}) {
      std::string name = sel;
      kvxRegisterSelector("kvxTestPageStore", name, [name](ns::Object& self, const ns::Array& args) {
        auto& s = static_cast<PageStore&>(self);
        // The panel's own requests are its own business.
        if (args.back().object() == s.panel) return ns::Value();
        s.calls.push_back(name);
        if (name == "kvxPushViewController:nav:") {
          auto vc = args.at(0).objectAs<ui::ViewController>();
          s.panel->pushViewController(vc, false);
          return ns::Value(s.panel);
        }
        if (name == "kvxPopViewControllerAnimated:") return ns::Value(s.panel);
        return ns::Value();
      });
    }
  }
  ~HookFixture() override {
    for (const char* sel : {"kvxPushViewController:nav:", "kvxPopViewControllerAnimated:",
                            "kvxShouldDealLeftViewController:", "kvxPrePopToRootViewController:"})
      kvxUnregisterSelector("kvxTestPageStore", sel);
  }
};

TEST_F(HookFixture, PageLayerTakesPushesAndPopsElsewhere) {
  auto a = screen_("a");
  nav->pushViewController(a, true);
  EXPECT_EQ(stack(), "root");
  // Only the panel's own push entered it.
  EXPECT_EQ(opened(), "a");
  EXPECT_EQ(store->panel->viewControllers().size(), 2u);
  EXPECT_EQ(nav->popViewControllerAnimated(false), a);
  EXPECT_EQ(store->panel->viewControllers().size(), 1u);
  nav->popToRootViewControllerAnimated(false);
  EXPECT_EQ(store->calls, (std::vector<std::string>{"kvxPushViewController:nav:", "kvxPopViewControllerAnimated:",
                                                    "kvxPrePopToRootViewController:",
                                                    "kvxShouldDealLeftViewController:"}));
}

TEST_F(HookFixture, AHookHandingBackThisControllerDoesNotLoop) {
  store->panel = nav;
  kvxRegisterSelector("kvxTestPageStore", "kvxPushViewController:nav:",
                      [](ns::Object& self, const ns::Array&) { return ns::Value(static_cast<PageStore&>(self).panel); });
  auto a = screen_("a");
  nav->pushViewController(a, false);
  EXPECT_EQ(stack(), "root,a");
  EXPECT_EQ(nav->popViewControllerAnimated(false), a);
}

TEST_F(NavFixture, SwipeBackIsOffAfterLoadingAndAfterPopToRoot) {
  auto* g = nav->interactivePopGestureRecognizer();
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->isEnabled());
  EXPECT_EQ(g->delegate(), nullptr);
  auto a = screen_("a");
  nav->pushViewController(a, false);
  screen.driver.settle();
  // A swipe from the left edge does nothing while the gesture is off.
  screen.driver.drag({2, 300}, {300, 300}, 0.3, 10);
  screen.driver.advance(1.0);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  // The application delegate turns it on for deeper stacks.
  g->setEnabled(true);
  screen.driver.drag({2, 300}, {300, 300}, 0.3, 10);
  screen.driver.advance(1.0);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  g->setEnabled(true);
  nav->popToRootViewControllerAnimated(false);
  EXPECT_FALSE(g->isEnabled());
}

}  // namespace
