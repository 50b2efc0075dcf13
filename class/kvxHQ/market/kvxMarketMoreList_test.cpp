// The market more list against the demo market's menu over loopback: empty before the menu,
// filled by the next refresh, every group open, an item's router message, corners per scheme.
#include "kvxMarketMoreList.h"

#include <gtest/gtest.h>

#include "KVXInitReportMarketMenu.h"
#include "SimMarketMenu.h"
#include "kvxAppRoutes.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxThemeIndex.h"

namespace {

using qvtest::until;

// Each test gets its own simulated server answer for the menu and records what the list sends to
// the router as a message number and one joined text.
class MarketMoreListTest : public qvtest::SimTest {
 protected:
  void SetUp() override {
    qvtest::SimTest::SetUp();
    menuHandlers.add(20190, [](const kvxsim::Request& r) { return kvxsim::marketMenuAnswer(r); });
    kvxSetRouterHandler([this](int64_t m, const ns::Value& w, const ns::Value& l) {
      routed.push_back({m, w.stringValue() + " " + l.stringValue()});
    });
    // Connects last, when the menu answer and the router hook are in place.
    connectQuoteChannel();
  }
  void TearDown() override {
    if (list) list->removeFromSuperview();
    // The hook holds a pointer to this test and must not outlive it.
    kvxResetAppRoutesForTests();
    // The menu is shared by the whole process; freeing it lets the next test start without one.
    KVXInitReportMarketMenu::freeShareInstance();
    qvtest::SimTest::TearDown();
  }
  void show() {
    list = ui::View::make<kvxMarketMoreList>();
    screen.window->addSubview(list);
    // Builds the inner list: the empty frame given by make leaves pMenuView unset.
    list->setFrame(cg::Rect(0, 64, 375, 560));
    screen.window->layoutIfNeeded();
  }
  kvxsim::HandlerSet menuHandlers{sim};
  std::shared_ptr<kvxMarketMoreList> list;
  std::vector<std::pair<int64_t, std::string>> routed;
};

TEST_F(MarketMoreListTest, EmptyUntilTheMenuArrivesThenTheWholeMenuExpanded) {
  show();
  ASSERT_TRUE(list->pMenuView);
  EXPECT_TRUE(list->pMenuView->aylist.empty());
  EXPECT_TRUE(list->pMenuView->bExpandALL);
  EXPECT_FALSE(list->pMenuView->bLocalTitle);
  auto tree = KVXInitReportMarketMenu::getShareInstance();
  ASSERT_TRUE(tree);
  tree->RequestReportMarketMenu();
  // The answer comes asynchronously, so the refresh below has to wait for it.
  ASSERT_TRUE(until([&] { return tree->pReportMenu().has_value(); }));
  list->kvxRefreshData();
  screen.window->layoutIfNeeded();
  EXPECT_EQ(list->pMenuView->aylist.size(), 10u);  // the top entries of the demo menu
  EXPECT_EQ(list->pMenuView->tableview->numberOfSections(), 10);
  EXPECT_GT(list->pMenuView->tableview->numberOfRowsInSection(2), 0);  // groups open (沪深)
  qvtest::writePng(screen.driver, "market_more_list");
  // An item with more than three fields opens its id; three or fewer open "0".
  EXPECT_EQ(list->kvxUITableListView_withMsgType(*list->pMenuView, 3201, std::string("11|沪深A股|3201|4352#4353|1")),
            std::optional<bool>(true));
  list->kvxUITableListView_withMsgType(*list->pMenuView, 3201, std::string("11|沪深A股|3201"));
  ASSERT_EQ(routed.size(), 2u);
  EXPECT_EQ(routed[0].first, 12002);
  // The id, a space, then the entry's full text, as the hook in SetUp joins them.
  EXPECT_EQ(routed[0].second, "11 11|沪深A股|3201|4352#4353|1");
  EXPECT_EQ(routed[1].second, "0 11|沪深A股|3201");
}

TEST_F(MarketMoreListTest, ASetMenuIsKeptAndTheTitleComesFromItsMenuData) {
  show();
  // Set after show(), whose refresh found no menu, and before the menu arrives; the later refresh
  // must not replace it.
  list->pCurrentDict = ns::Dictionary{{"tradelist", ns::Array{}}, {"MenuData", "3|板块|3201|3202#20193|18"}};
  list->nsMenuID = "3";
  auto tree = KVXInitReportMarketMenu::getShareInstance();
  tree->RequestReportMarketMenu();
  ASSERT_TRUE(until([&] { return tree->pReportMenu().has_value(); }));
  list->kvxRefreshData();
  // Stays empty although the arrived menu has entries, because the set dictionary has an empty
  // "tradelist".
  EXPECT_TRUE(list->pMenuView->aylist.empty());
  EXPECT_EQ(list->title(), "板块");
}

TEST_F(MarketMoreListTest, SquareCornersInTheWhiteSchemeOnly) {
  for (int theme : {1, 0}) {
    kvxSetCurrentThemeIndex(theme);
    // A new list is needed for each scheme, since the corners are decided only when the inner list
    // is created.
    show();
    // Compared with the scheme and not with the index, so the test does not depend on which index
    // is white.
    EXPECT_EQ(list->pMenuView->bRound, !kvxThemeIsWhite()) << theme;
    list->removeFromSuperview();
  }
}

}  // namespace
