/*
 * Drives navigation, tab bar, modal and popover controllers on a simulated screen and checks their
 * stacks, bars and appearance callbacks. Recorder controllers append to one log in the fixture, so
 * the calls of several controllers can be compared as a single sequence. Animated moves are
 * finished by advancing the screen's clock, so what is checked before the advance belongs to the
 * running transition. A test puts its root into the window first and clears the log where the
 * callbacks of that set-up would get in the way. Small delegate spies record or count what the
 * controllers report.
 */
#include "ViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "Controls.h"
#include "Window.h"

#include "TestSupport_test.h"

namespace {

using namespace std::chrono_literals;

// The constant exists for its initialiser: setting it up at namespace scope registers the reset
// without any test having to call it.
const bool kViewControllerResetControllers = kvx::testing::registerReset("ui controllers", [] { ui::resetControllersForTests(); });

// Records its appearance callbacks into a shared log.
class ViewControllerRecorder : public ui::ViewController {
 public:
  // The title is set from name_, not from the parameter, which has already been moved from. With
  // title and name equal, tests can look for the same short string in the bar, in the delegate
  // calls and in the log.
  ViewControllerRecorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) { setTitle(name_); }
  void viewDidLoad() override { log_->push_back(name_ + ".load"); }
  void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
  void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
  void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
  void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }

 private:
  std::string name_;
  // Borrowed, not owned, and written through without a null check: the vector must outlive any
  // callback the controller can still receive.
  std::vector<std::string>* log_;
};

struct NavFixture : ::testing::Test {
  uitest::Screen screen;
  std::vector<std::string> log;
  // Making a controller logs nothing; ".load" appears only once its view is first needed, which is
  // why the expected logs show where loading happens.
  std::shared_ptr<ViewControllerRecorder> make(const std::string& n) { return std::make_shared<ViewControllerRecorder>(n, &log); }
};

TEST_F(NavFixture, RootAppearsWithTheWindow) {
  auto a = make("a");
  auto nav = std::make_shared<ui::NavigationController>(a);
  ui::setRootViewController(*screen.window, nav);
  // The navigation controller passes the window's appearance on to its root, and the view is
  // loaded before the first appearance callback.
  EXPECT_EQ(log, (std::vector<std::string>{"a.load", "a.willAppear", "a.didAppear"}));
  EXPECT_EQ(a->navigationController(), nav.get());
  EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "a");
  EXPECT_GE(a->view()->frame().minY(), 0);
}

// Two animated moves asked for back to back must run one after the other, not overlap. Otherwise b
// could be told to disappear before it had finished appearing.
TEST_F(NavFixture, PopDuringRunningPushIsQueuedAndCallbacksStayInOrder) {
  auto a = make("a"), b = make("b");
  auto nav = std::make_shared<ui::NavigationController>(a);
  ui::setRootViewController(*screen.window, nav);
  log.clear();
  nav->pushViewController(b, true);
  EXPECT_TRUE(nav->isTransitioning());
  // A queued pop can't name the controller it will remove, so null here means "not yet", while the
  // stack still holds both a and b.
  EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // queued behind the push
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  screen.clock.advance(400ms);  // the push ends, the pop starts
  // One controller is left although the pop is still moving: the stack changes when a transition
  // starts, not when it ends. The second advance finishes the animation.
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  screen.clock.advance(400ms);
  EXPECT_FALSE(nav->isTransitioning());
  EXPECT_EQ(nav->topViewController(), a);
  // In each move the leaving controller comes first, in the "will" pair and again in the "did"
  // pair. The push's "b.didAppear" comes before the pop's "b.willDisappear", which shows that the
  // two moves did not mix. a was loaded with the root, so only b loads here.
  EXPECT_EQ(log, (std::vector<std::string>{"a.willDisappear", "b.load", "b.willAppear", "a.didDisappear",
                                           "b.didAppear", "b.willDisappear", "a.willAppear", "b.didDisappear",
                                           "a.didAppear"}));
  EXPECT_EQ(b->parentViewController(), nullptr);
  EXPECT_EQ(b->view()->superview(), nullptr);
}

// A transition still running when its window goes: the animations on the views hold the
// completions, which must not keep the controllers (and their views) alive.
TEST_F(NavFixture, ControllersOfATransitionStillRunningGoWithTheirOwners) {
  // Weak pointers watch the controllers without owning them. The inner scope ends the test's own
  // references, so whatever has not expired after it is held by something else, such as a
  // completion.
  std::vector<std::weak_ptr<ui::ViewController>> gone;
  {
    auto a = make("a"), b = make("b"), c = make("c");
    auto nav = std::make_shared<ui::NavigationController>(a);
    ui::setRootViewController(*screen.window, nav);
    nav->pushViewController(b, true);
    ASSERT_TRUE(nav->isTransitioning());
    // Started while the push still runs, so both a navigation move and a presentation are
    // unfinished when the views are taken away.
    b->presentViewController(c, true);
    gone = {nav, a, b, c};
    nav->view()->removeFromSuperview();
    c->view()->removeFromSuperview();
    ui::resetControllersForTests();
  }
  for (size_t i = 0; i < gone.size(); ++i) EXPECT_TRUE(gone[i].expired()) << i;
  // Moves the clock past the time both animations would have ended, so anything still scheduled
  // would run now, with the controllers already gone.
  screen.clock.advance(1s);  // nothing left to finish
}

// Writes "will" and "did" with the title into one list, so the test sees both the order of the
// pair and which controller was shown.
struct Spy : ui::NavigationControllerDelegate {
  std::vector<std::string> calls;
  void willShowViewController(ui::NavigationController&, ui::ViewController& vc, bool) override {
    calls.push_back("will " + vc.title());
  }
  void didShowViewController(ui::NavigationController&, ui::ViewController& vc, bool) override {
    calls.push_back("did " + vc.title());
  }
};

TEST_F(NavFixture, PopToRootAndDelegate) {
  auto a = make("a"), b = make("b"), c = make("c");
  auto nav = std::make_shared<ui::NavigationController>(a);
  auto spy = std::make_shared<Spy>();
  // The delegate is in place before the root appears, yet the expected calls begin with "will b":
  // the first showing of the root is not reported.
  nav->setDelegate(spy);
  ui::setRootViewController(*screen.window, nav);
  nav->pushViewController(b, false);
  nav->pushViewController(c, false);
  // The back item belongs to the screen below the top one. With a, b, c on the stack it is b's,
  // not c's.
  EXPECT_EQ(nav->navigationBar()->backItem()->title, "b");
  auto popped = nav->popToRootViewControllerAnimated(false);
  // The popped controllers come back in stack order, lowest first, and not in the order a user
  // would leave them.
  EXPECT_EQ(popped, (std::vector<ui::ViewControllerPtr>{b, c}));
  // Going from c to the root reports a alone. b lies between them but is never shown, so it gets
  // no call.
  EXPECT_EQ(spy->calls, (std::vector<std::string>{"will b", "did b", "will c", "did c", "will a", "did a"}));
  // Popping to a controller not on the stack is refused, not crashed.
  EXPECT_TRUE(nav->popToViewController(make("x"), false).empty());
  EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // the root stays
}

TEST_F(NavFixture, BackButtonPops) {
  auto a = make("a"), b = make("b");
  auto nav = std::make_shared<ui::NavigationController>(a);
  ui::setRootViewController(*screen.window, nav);
  nav->pushViewController(b, false);
  screen.driver.settle();
  // The back button is found by its tag, -1. The push was not animated, so no running transition
  // swallows the tap.
  auto* back = nav->navigationBar()->viewWithTag(-1);
  ASSERT_NE(back, nullptr);
  screen.driver.tap(back);
  screen.clock.advance(500ms);
  EXPECT_EQ(nav->topViewController(), a);
}

// A screen that hides the bar when it appears, back from a page above it whose back shows the
// bar right after its pop (for a screen below that is not its own): the screen below has the
// last word, its content at the top, no stray bar over it; as before, a pop without animation
// is at once and the caller's word comes last.
class BarHider : public ViewControllerRecorder {
 public:
  using ViewControllerRecorder::ViewControllerRecorder;
  // The base call comes first to keep the log complete. The controller may stand outside a
  // navigation controller, hence the null check, and passing on animated makes the bar change in
  // the same manner as the move.
  void viewWillAppear(bool animated) override {
    ViewControllerRecorder::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  }
};

TEST_F(NavFixture, TheScreenBelowAPopHasTheLastWordOnTheBar) {
  // The same calls end differently. Animated, a's wish to hide the bar outlasts the caller's later
  // show; at once, a's viewWillAppear has already run when the caller shows the bar, so the bar
  // stays visible.
  const struct { bool animated, barHidden; } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.animated ? "animated" : "at once");
    log.clear();
    auto a = std::make_shared<BarHider>("a", &log);
    auto b = make("b");
    auto nav = std::make_shared<ui::NavigationController>(a);
    ui::setRootViewController(*screen.window, nav);
    ASSERT_TRUE(nav->isNavigationBarHidden());
    // Taken while the root has hidden the bar. It is the frame the view must come back to after
    // the animated pop, with no gap left where the bar was.
    const cg::Rect top = a->view()->frame();
    nav->pushViewController(b, true);
    // Shows the bar for b, so that the pop really has a visible bar to hide again.
    nav->setNavigationBarHidden(false);
    screen.clock.advance(500ms);
    ASSERT_EQ(nav->topViewController(), b);
    nav->popViewControllerAnimated(c.animated);
    EXPECT_EQ(nav->topViewController(), a);  // the stack at once
    // Plays the part of the code above that shows the bar right after its pop. In the animated
    // case this falls into the running transition.
    nav->setNavigationBarHidden(false);
    screen.clock.advance(500ms);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(nav->isNavigationBarHidden(), c.barHidden);
    if (c.barHidden) {
      EXPECT_EQ(a->view()->frame(), top);
      EXPECT_TRUE(nav->navigationBar()->isHidden());
    }
    EXPECT_EQ(log.back(), "a.didAppear");
    EXPECT_EQ(b->parentViewController(), nullptr);
  }
}

// A screen in its push or pop takes no touch, neither the one sliding in nor the one
// sliding away nor the bar's back button; once the move is over touches land again.
TEST_F(NavFixture, TouchesGoNowhereWhileAPushOrPopRuns) {
  auto a = make("a"), b = make("b");
  auto nav = std::make_shared<ui::NavigationController>(a);
  ui::setRootViewController(*screen.window, nav);
  int aTaps = 0, bTaps = 0;
  // Gives both screens a counting button. Asking for b's view here loads it before its push, which
  // does no harm as this test doesn't look at the log. The handler copies the pointer to the
  // counter, since the loop's own variables are gone after each round.
  for (auto [vc, taps] : {std::pair{a.get(), &aTaps}, std::pair{b.get(), &bTaps}}) {
    // The button spans y 80 to 580 in its view, so the tap at y 300 still hits it when the view
    // starts as much as 220 points further down, below the bar.
    auto button = std::make_shared<ui::Button>(cg::Rect(0, 80, 375, 500));
    button->addTarget(
        button.get(), [taps](ui::Control&, const ui::Event*) { ++*taps; }, ui::ControlEventTouchUpInside);
    vc->view()->addSubview(button);
  }
  const cg::Point content{187, 300}, back{30, nav->navigationBar()->frame().midY()};
  struct Move {
    const char* name;
    std::function<void()> start;
    // Totals over the whole test, not per move. After the push the tap lands on b, giving 0 and 1;
    // after the pop it lands on a, giving 1 and 1.
    int aTaps, bTaps;  // after a tap once it is over
  };
  const Move moves[] = {{"push", [&] { nav->pushViewController(b, true); }, 0, 1},
                        {"pop", [&] { nav->popViewControllerAnimated(true); }, 1, 1}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.name);
    const int aBefore = aTaps, bBefore = bTaps;
    m.start();
    // Read after the start because the stack has already changed by then: 2 for the push, 1 for
    // the pop.
    const auto depth = nav->viewControllers().size();
    ASSERT_TRUE(nav->isTransitioning());
    // Two taps a round, three rounds, 50 ms each: 300 ms in all. The check at the top of each
    // round makes sure the taps really fall within the transition.
    for (int i = 0; i < 3; ++i) {  // a tap takes 50 ms: the last lifts 300 ms in
      ASSERT_TRUE(nav->isTransitioning());
      EXPECT_TRUE(ui::navigationTransitionOnScreen());
      screen.driver.tapAt(content);
      screen.driver.tapAt(back);
    }
    EXPECT_EQ(aTaps, aBefore);
    EXPECT_EQ(bTaps, bBefore);
    EXPECT_EQ(nav->viewControllers().size(), depth);  // the back button popped nothing more
    screen.clock.advance(400ms);
    ASSERT_FALSE(nav->isTransitioning());
    EXPECT_FALSE(ui::navigationTransitionOnScreen());
    // The same point as before, now with the transition over, so the earlier silence came from the
    // running move and not from a point that misses the button.
    screen.driver.tapAt(content);
    EXPECT_EQ(aTaps, m.aTaps);
    EXPECT_EQ(bTaps, m.bTaps);
  }
}

// The back button's words: the screen below's back item, a bare arrow when it is given an
// empty title, else the screen below's title, "返回" (the app's language) when that is empty.
TEST_F(NavFixture, TheBackButtonSaysWhatTheScreenBelowAsks) {
  struct Case {
    const char* below;
    // Three states are needed: no value leaves the item unset and the title decides, an empty
    // string asks for the bare arrow, and other text is shown as it is.
    std::optional<std::string> backItem;
    const char* shown;
  } cases[] = {{"a", std::nullopt, "< a"}, {"", std::nullopt, "< 返回"}, {"a", "", "<"}, {"a", "消息", "< 消息"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    auto a = make(c.below), b = make("b");
    // Set on a, the screen below, and before the push, since b's back button takes its words from
    // a.
    if (c.backItem) a->navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle(*c.backItem);
    auto nav = std::make_shared<ui::NavigationController>(a);
    ui::setRootViewController(*screen.window, nav);
    nav->pushViewController(b, false);
    screen.driver.settle();
    auto* back = dynamic_cast<ui::Button*>(nav->navigationBar()->viewWithTag(-1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->titleForState(ui::ControlStateNormal).value_or(""), c.shown);
    // A finger's width from the bar's edge takes the tap, the bare arrow's too.
    const cg::Rect bar = nav->navigationBar()->convertRectToView(nav->navigationBar()->bounds(), nullptr);
    // The rectangle was converted to window coordinates, which the driver taps in. 40 points from
    // the edge lies beyond the short "<", so the button must be wider than its text.
    screen.driver.tapAt({bar.minX() + 40, bar.midY()});
    screen.clock.advance(500ms);
    EXPECT_EQ(nav->topViewController(), a);
  }
}

// Items without a tint of their own, and the back button, take the bar's tint.
TEST_F(NavFixture, BarItemsTakeTheBarsTintUnlessTheyHaveTheirOwn) {
  auto a = make("a"), b = make("b");
  auto nav = std::make_shared<ui::NavigationController>(a);
  ui::setRootViewController(*screen.window, nav);
  nav->navigationBar()->setTintColor(cg::Color::white());
  auto plain = ui::BarButtonItem::withTitle("plain");
  auto red = ui::BarButtonItem::withTitle("red");
  red->tintColor = cg::Color::red();
  b->navigationItem()->setRightBarButtonItem(plain);
  nav->pushViewController(b, false);
  screen.driver.settle();
  // Finds a button by its words and returns its colour. A missing button gives no value, which
  // equals no colour, so the expectation fails instead of passing unnoticed.
  auto colourOf = [&](const std::string& title) -> std::optional<cg::Color> {
    for (const auto& v : nav->navigationBar()->subviews())
      if (auto* button = dynamic_cast<ui::Button*>(v.get()); button && button->titleForState(ui::ControlStateNormal) == title)
        return button->titleColorForState(ui::ControlStateNormal);
    return std::nullopt;
  };
  EXPECT_EQ(colourOf("plain"), cg::Color::white());
  EXPECT_EQ(colourOf("< a"), cg::Color::white());
  b->navigationItem()->setRightBarButtonItem(red);
  // Handing the bar its own items again makes it take up the red item that has just replaced the
  // plain one.
  nav->navigationBar()->setItems(nav->navigationBar()->items());
  EXPECT_EQ(colourOf("red"), cg::Color::red());
}

// A title centred while it fits the centred room; wider, it moves off centre into the room
// between the buttons and is cut only when that room is too small as well.
TEST_F(NavFixture, ATitleTooWideForTheCentreUsesTheRoomBetweenTheButtons) {
  auto a = make("a");
  auto nav = std::make_shared<ui::NavigationController>(a);
  ui::setRootViewController(*screen.window, nav);
  auto item = a->navigationItem();
  // Two buttons on the left against one on the right make the free room lopsided, so the middle of
  // the bar is not the middle of the room between the buttons.
  item->leftBarButtonItems = {ui::BarButtonItem::fixedSpace(-6.5), ui::BarButtonItem::withTitle("返回上一页"), ui::BarButtonItem::withTitle("关闭本页")};
  item->rightBarButtonItems = {ui::BarButtonItem::withTitle("客服")};
  ui::NavigationBar* bar = nav->navigationBar();
  const double mid = bar->bounds().width() / 2;
  // The negative fixed space pulls the first button into the margin; it is no button itself.
  bar->setItems(bar->items());
  bar->layoutSubviews();
  int buttons = 0;
  for (const auto& v : bar->subviews()) {
    auto* button = dynamic_cast<ui::Button*>(v.get());
    if (!button) continue;
    ++buttons;
    if (button->titleForState(ui::ControlStateNormal) == "返回上一页") {
      // The first button would start at the margin of 8; the space of -6.5 moves it left to 1.5.
      EXPECT_DOUBLE_EQ(button->frame().minX(), 8 - 6.5);
    }
  }
  // Four items but three buttons, as the fixed space only shifts its neighbour.
  EXPECT_EQ(buttons, 3);
  const struct {
    const char* title;
    // The cases go through the steps in order: short enough to be centred, too wide for that but
    // whole off centre, and too wide even for all the room between the buttons.
    bool centred, cut;
  } cases[] = {
      {"开户", true, false},
      {"开户资料填写与确认…", false, false},
      {"开户资料填写与确认开户资料填写与确认", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    item->title = c.title;
    // The title was changed on the item, so the items are set again and the layout is run by hand
    // before any frame is read.
    bar->setItems(bar->items());
    bar->layoutSubviews();
    ui::Label* title = bar->titleLabel();
    // Start from the bar's own edges, which remain the limits on a side without buttons. A button
    // counts for the side its midpoint lies on; the innermost edge of each side wins.
    double leftEdge = 0, rightEdge = bar->bounds().width();
    for (const auto& v : bar->subviews()) {
      auto* button = dynamic_cast<ui::Button*>(v.get());
      if (!button) continue;
      if (button->frame().midX() < mid) leftEdge = std::max(leftEdge, button->frame().maxX());
      else rightEdge = std::min(rightEdge, button->frame().minX());
    }
    // The small tolerance allows for rounding in the frame arithmetic, so a title that just
    // touches a button still passes.
    EXPECT_GE(title->frame().minX(), leftEdge - 1e-6);
    EXPECT_LE(title->frame().maxX(), rightEdge + 1e-6);
    EXPECT_EQ(std::abs(title->frame().midX() - mid) < 1e-6, c.centred);
    EXPECT_EQ(title->isTruncated(), c.cut);
  }
}

TEST_F(NavFixture, InteractivePopCompletesOrCancels) {
  auto a = make("a"), b = make("b");
  auto nav = std::make_shared<ui::NavigationController>(a);
  ui::setRootViewController(*screen.window, nav);
  nav->pushViewController(b, false);
  screen.driver.settle();
  log.clear();
  // A short drag from the edge springs back.
  screen.driver.drag({5, 300}, {60, 300}, 0.5);
  EXPECT_EQ(nav->topViewController(), b);
  // Starting the drag sends the "will" pair of a pop. Giving up sends the opposite "will" pair,
  // and only then the "did" pair, so each controller ends on a callback that matches where it
  // really is.
  EXPECT_EQ(log, (std::vector<std::string>{"b.willDisappear", "a.willAppear", "b.willAppear", "a.willDisappear",
                                           "a.didDisappear", "b.didAppear"}));
  log.clear();
  screen.driver.drag({5, 300}, {300, 300}, 0.5);
  EXPECT_EQ(nav->topViewController(), a);
  EXPECT_EQ(log, (std::vector<std::string>{"b.willDisappear", "a.willAppear", "b.didDisappear", "a.didAppear"}));
  // A drag that starts away from the edge does not pop.
  nav->pushViewController(b, false);
  // At 200 points this drag is much longer than the one that sprang back, so it is the starting
  // point that keeps b on top.
  screen.driver.drag({150, 300}, {350, 300}, 0.5);
  EXPECT_EQ(nav->topViewController(), b);
}

struct TabSpy : ui::TabBarControllerDelegate {
  // The answer to the question whether a tab may be selected; a test turns it off to refuse a tap.
  bool allow = true;
  int did = 0;
  bool shouldSelectViewController(ui::TabBarController&, ui::ViewController&) override { return allow; }
  void didSelectViewController(ui::TabBarController&, ui::ViewController&) override { ++did; }
};

TEST_F(NavFixture, TabSwitchSendsAppearanceToTheRightControllers) {
  auto a = make("a"), b = make("b"), c = make("c");
  auto tabs = std::make_shared<ui::TabBarController>();
  auto navA = std::make_shared<ui::NavigationController>(a);
  tabs->setViewControllers({navA, b, c});
  ui::setRootViewController(*screen.window, tabs);
  // Only the selected tab is loaded. a gets its callbacks through two containers, the tab
  // controller and navA, while b and c stay silent.
  EXPECT_EQ(log, (std::vector<std::string>{"a.load", "a.willAppear", "a.didAppear"}));
  log.clear();
  tabs->setSelectedIndex(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a.willDisappear", "c.load", "c.willAppear", "a.didDisappear", "c.didAppear"}));
  EXPECT_EQ(tabs->selectedViewController(), c);
  EXPECT_EQ(c->tabBarController(), tabs.get());
  log.clear();
  // Attached after the switch by index, so the count covers the taps alone.
  auto spy = std::make_shared<TabSpy>();
  tabs->setDelegate(spy);
  spy->allow = false;
  screen.driver.settle();
  // Tag 1001 belongs to the tab with index 1, which is b. The refused tap must leave no callback
  // at all, not even a "will" that is never followed by its "did".
  screen.driver.tap(tabs->tabBar()->viewWithTag(1001));
  EXPECT_TRUE(log.empty());
  spy->allow = true;
  screen.driver.tap(tabs->tabBar()->viewWithTag(1001));
  EXPECT_EQ(log, (std::vector<std::string>{"c.willDisappear", "b.load", "b.willAppear", "c.didDisappear", "b.didAppear"}));
  EXPECT_EQ(spy->did, 1);
  EXPECT_EQ(tabs->selectedIndex(), 1u);
}

TEST_F(NavFixture, BottomBarHidesWhilePushedControllerAsks) {
  auto a = make("a"), b = make("b");
  // Set before the push, which is when the flag is looked at. It hides the tab bar even though the
  // tabs are not b's direct parent, and the pop brings the bar back.
  b->hidesBottomBarWhenPushed = true;
  auto nav = std::make_shared<ui::NavigationController>(a);
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({nav});
  ui::setRootViewController(*screen.window, tabs);
  EXPECT_FALSE(tabs->tabBar()->isHidden());
  nav->pushViewController(b, false);
  EXPECT_TRUE(tabs->tabBar()->isHidden());
  nav->popViewControllerAnimated(false);
  EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST_F(NavFixture, MoreThanFiveTabsGoThroughMore) {
  std::vector<ui::ViewControllerPtr> vcs;
  for (int i = 0; i < 7; ++i) vcs.push_back(make("t" + std::to_string(i)));
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers(vcs);
  ui::setRootViewController(*screen.window, tabs);
  // Seven controllers share five places. "More" takes the last one, index 4, so four are left for
  // controllers of their own.
  EXPECT_EQ(tabs->tabBar()->items().size(), 5u);
  EXPECT_EQ(tabs->tabBar()->items()[4]->title, "More");
  // The index counts controllers, not bar items: 6 has no item in the bar and is reached through
  // the navigation controller behind "More".
  tabs->setSelectedIndex(6);
  EXPECT_EQ(tabs->moreNavigationController()->topViewController(), vcs[6]);
}

TEST_F(NavFixture, ModalPresentationAndDismissalWithCompletion) {
  auto a = make("a"), m = make("m");
  auto nav = std::make_shared<ui::NavigationController>(a);
  ui::setRootViewController(*screen.window, nav);
  log.clear();
  bool presented = false, dismissed = false;
  a->presentViewController(m, true, [&] { presented = true; });
  // With animation the completion waits for the end of the move; without it, as in the dismissal
  // below, it has run by the time the call returns.
  EXPECT_FALSE(presented);
  screen.clock.advance(400ms);
  EXPECT_TRUE(presented);
  // a asked for the presentation, but its navigation controller is the one that presents, as both
  // ends of the link show.
  EXPECT_EQ(nav->presentedViewController(), m);
  EXPECT_EQ(m->presentingViewController(), nav);
  m->dismissViewControllerAnimated(false, [&] { dismissed = true; });
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  // m comes first in every pair, both when it arrives and when it leaves. a hears of it through
  // its navigation controller and is not loaded again.
  EXPECT_EQ(log, (std::vector<std::string>{"m.load", "m.willAppear", "a.willDisappear", "m.didAppear", "a.didDisappear",
                                           "m.willDisappear", "a.willAppear", "m.didDisappear", "a.didAppear"}));
}

struct PopSpy : ui::PopoverControllerDelegate {
  int dismissed = 0;
  void popoverControllerDidDismissPopover(ui::PopoverController&) override { ++dismissed; }
};

TEST_F(NavFixture, PopoverBelowItsAnchorAndDismissedByOutsideTouch) {
  auto a = make("a");
  ui::setRootViewController(*screen.window, a);
  auto pop = std::make_shared<ui::PopoverController>(make("p"));
  pop->popoverContentSize = {200, 150};
  auto spy = std::make_shared<PopSpy>();
  pop->setDelegate(spy);
  pop->presentPopoverFromRect(cg::Rect(100, 100, 40, 20), a->view().get(), ui::PopoverArrowDirectionAny, false);
  EXPECT_TRUE(pop->isPopoverVisible());
  // The anchor ends at y 120 (100 + 20). With any direction allowed the popover goes below it, so
  // its arrow points up and its content starts no higher than 120.
  EXPECT_EQ(pop->popoverArrowDirection(), ui::PopoverArrowDirectionUp);
  EXPECT_GE(pop->contentFrame().minY(), 120);
  EXPECT_EQ(pop->contentFrame().size.width, 200);
  // Far below the 150 point high content, so this touch is outside. It closes the popover and
  // tells the delegate once.
  screen.driver.tapAt({10, 600});
  EXPECT_FALSE(pop->isPopoverVisible());
  EXPECT_EQ(spy->dismissed, 1);
}

}  // namespace
