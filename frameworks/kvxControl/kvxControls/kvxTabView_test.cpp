/*
 * Drives a kvxTabView on a test screen and checks three things after each step: the callbacks the
 * delegate logged, the active index and the page shown. The Tabs fixture puts the view in a window
 * and adds numbered TradePage views, which answer selectors registered for their class name. Taps
 * go through the screen's driver. Several tests clear the log midway so that only the step under
 * test is compared.
 */
#include "kvxTabView.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport.h"
#include "kvxControlsTestSupport_test.h"
#include "kvxSelector.h"
#include "kvxUIViewPrivate.h"

namespace {
struct TabOwner : kvxTabViewDelegate {
  std::vector<std::string> log;
  void kvxTabView_didSwitchItem(kvxTabView&, ui::View*) override { log.push_back("switch"); }
  void kvxTabView_didCloseItem(kvxTabView&, ui::View*) override { log.push_back("close"); }
};

// A screen view that answers for one message type and counts its data requests.
class TradePage : public ui::View {
 public:
  std::string className() const override { return "kvxTestTradePage"; }
  int64_t msgType = 0;
  int requests = 0;
};
// Registration runs during static initialization, before a test can build a page. The && stops at
// the first false, so the second selector is registered only when the first one was. Both use the
// text that TradePage::className returns.
const bool kTabViewRegistered =
    kvxRegisterSelector("kvxTestTradePage", "isEqualMsgType:",
                        [](ns::Object& self, const ns::Array& args) {
                          return ns::Value(static_cast<TradePage&>(self).msgType == args.at(0).intValue());
                        }) &&
    kvxRegisterSelector("kvxTestTradePage", "OnRequestData", [](ns::Object& self, const ns::Array&) {
      ++static_cast<TradePage&>(self).requests;
      return ns::Value();
    });

struct Tabs {
  uitest::Screen s;
  // The fixture must own the delegate: the tab view keeps only a weak pointer, so without this
  // member the log would stay empty.
  std::shared_ptr<TabOwner> owner = std::make_shared<TabOwner>();
  std::shared_ptr<kvxTabView> tabs = kvxTabView::initWithFrame(cg::Rect(0, 20, 768, 600));
  std::vector<std::shared_ptr<TradePage>> pages;
  // The delegate is set before any page is added, so callbacks made while adding also reach the
  // log. Page i answers for type 3800 + i, so page 1 answers for 3801.
  explicit Tabs(int n) {
    tabs->setKvxdelegate(owner);
    s.window->addSubview(tabs);
    for (int i = 0; i < n; ++i) {
      auto p = std::make_shared<TradePage>();
      p->msgType = 3800 + i;
      pages.push_back(p);
      tabs->AddViewToTab(p, "页" + std::to_string(i));
    }
    s.driver.advance(1);
  }
  // Relies on the child order inside a tab: the close button is child 0 and the title button child
  // 1.
  ui::Button* close(int i) { return dynamic_cast<ui::Button*>(tabs->ayButtonViews[i]->subviews()[0].get()); }
  ui::Button* title(int i) { return dynamic_cast<ui::Button*>(tabs->ayButtonViews[i]->subviews()[1].get()); }
};
}  // namespace

TEST(kvxTabView, TabsStand45PointsApartAndTheLastAddedIsActive) {
  Tabs t(3);
  ASSERT_EQ(t.tabs->ayButtonViews.size(), 3u);
  cg::Rect a = t.tabs->ayButtonViews[0]->frame(), b = t.tabs->ayButtonViews[1]->frame();
  EXPECT_EQ(a.origin.x, 0);
  EXPECT_EQ(a.size.height, 28);
  // 45 is the gap from the right edge of one tab to the left edge of the next, not the distance
  // between their origins.
  EXPECT_EQ(b.origin.x, a.origin.x + a.size.width + 45);
  EXPECT_EQ(t.tabs->nActiveBarIndex, 2);
  EXPECT_EQ(t.tabs->GetActiveTabView(), t.pages[2].get());
  EXPECT_EQ(t.pages[2]->superviewPtr(), t.tabs->tabbedView.get());
  EXPECT_EQ(t.pages[0]->superviewPtr(), nullptr);
  EXPECT_EQ(t.pages[2]->requests, 1);
  // Adding three new views switched the active tab without a report to the delegate.
  EXPECT_TRUE(t.owner->log.empty());
}

TEST(kvxTabView, UnnamedViewsAreNumbered) {
  Tabs t(0);
  auto v = std::make_shared<ui::View>();
  t.tabs->AddViewToTab(v, std::nullopt);
  EXPECT_EQ(getKvxName(*v), "标签0");
  // Adding a view that already has a tab makes no second tab. It counts as a switch, which is the
  // single entry in the log.
  t.tabs->AddViewToTab(v, std::string("again"));
  EXPECT_EQ(t.tabs->ayButtonViews.size(), 1u);
  EXPECT_EQ(t.owner->log, (std::vector<std::string>{"switch"}));
}

TEST(kvxTabView, TappingTitlesSwitchesAndAlwaysReports) {
  Tabs t(3);
  t.s.driver.tap(t.title(0));
  t.s.driver.advance(1);
  EXPECT_EQ(t.tabs->nActiveBarIndex, 0);
  EXPECT_EQ(t.tabs->GetActiveTabView(), t.pages[0].get());
  EXPECT_EQ(t.pages[0]->superviewPtr(), t.tabs->tabbedView.get());
  // Tab 0 is already active here, yet the second tap is reported too.
  t.s.driver.tap(t.title(0));
  EXPECT_EQ(t.owner->log, (std::vector<std::string>{"switch", "switch"}));
}

TEST(kvxTabView, ClosingTheActiveFirstTabShowsTheNext) {
  Tabs t(3);
  t.s.driver.tap(t.title(0));
  t.owner->log.clear();
  t.s.driver.tap(t.close(0));
  t.s.driver.advance(1);
  // The order matters: the close is reported before the switch to the tab that takes its place.
  EXPECT_EQ(t.owner->log, (std::vector<std::string>{"close", "switch"}));
  EXPECT_EQ(t.tabs->nActiveBarIndex, 0);
  EXPECT_EQ(t.tabs->GetActiveTabView(), t.pages[1].get());
  // The pages that remain are renumbered, so page 1 goes from index 1 to 0.
  EXPECT_EQ(getKvxIndex(*t.pages[1]), 0);
  EXPECT_EQ(t.tabs->ayButtonViews[0]->frame().size.height, 29);
  EXPECT_EQ(t.tabs->ayButtonViews[0]->frame().origin.x, 0);
}

TEST(kvxTabView, ClosingTabsKeepsTheRightViewActive) {
  Tabs t(3);  // tab 2 active
  // With no tab to the right, the left neighbour becomes active.
  t.s.driver.tap(t.close(2));
  EXPECT_EQ(t.tabs->GetActiveTabView(), t.pages[1].get());
  Tabs u(3);
  u.s.driver.tap(u.title(1));
  u.s.driver.tap(u.close(0));  // left of the active one
  // The active index drops from 1 to 0 while the active page stays the same, because the tabs
  // moved one place left.
  EXPECT_EQ(u.tabs->nActiveBarIndex, 0);
  EXPECT_EQ(u.tabs->GetActiveTabView(), u.pages[1].get());
}

TEST(kvxTabView, ClosingTheLastTabHidesTheGradients) {
  Tabs t(1);
  ASSERT_TRUE(t.tabs->leftCanc);
  t.owner->log.clear();
  t.s.driver.tap(t.close(0));
  EXPECT_TRUE(t.tabs->leftCanc->isHidden());
  EXPECT_TRUE(t.tabs->rightCanc->isHidden());
  // No tab is left to switch to, so only the close is logged.
  EXPECT_EQ(t.owner->log, (std::vector<std::string>{"close"}));
  EXPECT_EQ(t.tabs->GetActiveTabView(), nullptr);
}

TEST(kvxTabView, RemoveAllClosesOneByOneAndFindsByType) {
  Tabs t(3);
  // The lookup also activates the match, moving from page 2 to page 1.
  EXPECT_TRUE(t.tabs->IsExistType(3801));
  EXPECT_EQ(t.tabs->GetActiveTabView(), t.pages[1].get());
  EXPECT_FALSE(t.tabs->IsExistType(1));
  t.owner->log.clear();
  t.tabs->RemoveAllViews();
  // Only the closes are counted, so switches reported between them don't affect the result.
  EXPECT_EQ(std::count(t.owner->log.begin(), t.owner->log.end(), "close"), 3);
  EXPECT_TRUE(t.tabs->ayTabViews.empty());
}
