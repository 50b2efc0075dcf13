/*
 * Exercises the tag page end to end: each test writes a plist configuration, builds the page in a
 * window and then checks frames, visibility or routed messages. The order matters, because the
 * page reads its configuration while it is laid out, so config comes before make. Tests that
 * animate advance the screen's driver before they read the frames. The second list class records
 * the request switches it receives, which shows whether a tag change reached it.
 */
#include "kvxUserInfoViewNew.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/UserDefaults.h"
#include "kvxSelector.h"
#include "kvxThemeIndex.h"
#include "kvxUIUserStockViewController.h"
#include "kvxUserStockTestSupport_test.h"

namespace {

// A plain quote view standing in for a second list class.
class kvxInfoTestPage : public kvxHqBaseView {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  std::string className() const override { return "kvxInfoTestPage"; }
  void onSetViewRequest(bool r) override {
    // The base class handles the switch first; the record is only an addition to its behaviour.
    kvxHqBaseView::onSetViewRequest(r);
    requests.push_back(r);
  }
  std::vector<bool> requests;
};

struct UserInfoPageTest : ustest::UserStockFixture {
  const cg::Rect kFrame{0, 0, 375, 500};
  void SetUp() override {
    UserStockFixture::SetUp();
    kvxRegisterUserStockScreens();
    kvxRegisterClass("kvxInfoTestPage", "kvxHqBaseView",
                     [] { return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<kvxInfoTestPage>()); });
  }
  void config(const std::string& name, const std::string& body) {
    bundle.write("kvx.bundle/plist/" + name + ".plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>");
    // Without this reset, a second configuration written under the same name, as in the loop over
    // cases below, could be answered from the cache.
    kvxResetResourceCachesForTests();
  }
  // Builds the "usersettings" array in the given order, which is also the order of the tags. Two
  // items give one array with two string elements.
  static std::string entries(std::initializer_list<const char*> items) {
    std::string out = "<key>usersettings</key><array>";
    for (const char* i : items) out += std::string("<string>") + i + "</string>";
    return out + "</array>";
  }
  std::shared_ptr<kvxUserInfoViewNew> make() {
    // The page is made by its registered class name, so the registration in SetUp has to run
    // first.
    auto page = kvxCreateObjectAs<kvxUserInfoViewNew>("kvxUserInfoViewNew");
    screen.window->addSubview(page);
    page->setFrame(kFrame);
    return page;
  }
};

// With no "usersettings" at all the page falls back to a single watch-list table. Its tag is 34969
// + 12100 = 47069, and the bar takes no height, so the table starts at 0.5.
TEST_F(UserInfoPageTest, OneEntryShowsNoTagBar) {
  config("kvxQuoteTagSetting", "<key>tagheight</key><string>32</string>");
  auto page = make();
  ASSERT_EQ(page->ayUserView.size(), 1u);
  EXPECT_TRUE(page->kvxTagView->isHidden());
  EXPECT_DOUBLE_EQ(page->kvxTagView->frame().size.height, 0);
  auto table = std::dynamic_pointer_cast<KVXUserStockTableView>(page->ayUserView[0]);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->tag(), kvxUserInfoViewNew::kPageTagBase + 12100);
  EXPECT_DOUBLE_EQ(table->frame().origin.y, 0.5);
}

// A configured height of 0 yields a bar of 25, while 32 is kept. The bar's y is 0 without the
// strip, 170 under the open strip, and 170 - 126 = 44 under the collapsed one.
TEST_F(UserInfoPageTest, TagBarHeightsAndTheStripsCollapse) {
  struct Case {
    const char* body;
    bool collapsed;
    double tagY, tagH;
  } cases[] = {
      {"<key>tagheight</key><string>0</string>", false, 0, 25},
      {"<key>tagheight</key><string>32</string><key>showtrendscroll</key><string>1</string>", false, 170, 32},
      {"<key>tagheight</key><string>32</string><key>showtrendscroll</key><string>1</string>", true, 44, 32},
  };
  for (const auto& c : cases) {
    auto d = ns::UserDefaults::standardUserDefaults();
    d->setBool(true, "isnotfirst");
    d->setBool(c.collapsed, "trendscrollHidden");
    config("kvxQuoteTagSetting", std::string(c.body) + entries({"自选|12100|KVXUserStockTableView", "其他|12101|kvxInfoTestPage"}));
    auto page = make();
    EXPECT_DOUBLE_EQ(page->kvxTagView->frame().origin.y, c.tagY) << c.body << c.collapsed;
    EXPECT_DOUBLE_EQ(page->kvxTagView->frame().size.height, c.tagH);
    EXPECT_FALSE(page->kvxTagView->isHidden());
    // The page is taken out of the shared window, so the next round's page is not stacked on it.
    page->removeFromSuperview();
  }
}

// The same delegate call, with the same empty rect, collapses the strip and then opens it again.
// Collapsed, the bar is at 44 and, being 30 high, puts the sub-page at 74.
TEST_F(UserInfoPageTest, CollapsingTheStripMovesTheTagsAndIsKept) {
  auto d = ns::UserDefaults::standardUserDefaults();
  config("kvxQuoteTagSetting", "<key>tagheight</key><string>30</string><key>showtrendscroll</key><string>1</string>" +
                                   entries({"自选|12100|KVXUserStockTableView", "其他|12101|kvxInfoTestPage"}));
  auto page = make();
  EXPECT_TRUE(d->boolForKey("isnotfirst"));
  ASSERT_TRUE(page->pTrendViewScroll);
  EXPECT_DOUBLE_EQ(page->kvxTagView->frame().origin.y, 170);
  page->kvxTrendScroll_showOrHiddenWithRect(*page->pTrendViewScroll, cg::Rect());
  screen.driver.advance(1);
  EXPECT_TRUE(d->boolForKey("trendscrollHidden"));
  EXPECT_DOUBLE_EQ(page->kvxTagView->frame().origin.y, 44);
  EXPECT_DOUBLE_EQ(page->ayUserView[0]->frame().origin.y, 74);
  page->kvxTrendScroll_showOrHiddenWithRect(*page->pTrendViewScroll, cg::Rect());
  screen.driver.advance(1);
  EXPECT_FALSE(d->boolForKey("trendscrollHidden"));
  EXPECT_DOUBLE_EQ(page->kvxTagView->frame().origin.y, 170);
}

TEST_F(UserInfoPageTest, TagTapsShowTheirPageOrRouteAndReselect) {
  config("kvxQuoteTagSetting",
         entries({"自选|12100|KVXUserStockTableView", "其他|12101|kvxInfoTestPage", "空白|12102|", "搜索|12057|"}));
  auto page = make();
  ASSERT_EQ(page->ayUserView.size(), 4u);  // the two named classes and a placeholder for each empty one
  // An entry with an empty class still gets a view, tagged 22136 + 12102 = 34238.
  EXPECT_TRUE(page->viewWithTag(kvxUserInfoViewNew::kPlaceholderTagBase + 12102));
  auto other = std::dynamic_pointer_cast<kvxInfoTestPage>(page->ayUserView[1]);
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->isHidden());
  // Taps reach the page through the tag bar's selection.
  page->kvxTagView->kvxTagView_setSelectIndex(1);
  EXPECT_FALSE(other->isHidden());
  EXPECT_TRUE(page->ayUserView[0]->isHidden());
  ASSERT_FALSE(other->requests.empty());
  EXPECT_TRUE(other->requests.back());
  // A number without a page goes to the router; the bar returns to the tag before.
  routed.clear();
  page->kvxTagView->kvxTagView_setSelectIndex(3);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 12057);
  // The rejected selection must not stick: index 3 was tapped, but index 1 is selected again and
  // its page stays visible.
  EXPECT_EQ(page->kvxTagView->nDefaultSelectIndex, 1);
  EXPECT_FALSE(other->isHidden());
}

TEST_F(UserInfoPageTest, SwipesWrapAtBothEnds) {
  config("kvxQuoteTagSetting", entries({"自选|12100|KVXUserStockTableView", "其他|12101|kvxInfoTestPage",
                                        "更多|12103|kvxInfoTestPage"}));
  auto page = make();
  ASSERT_EQ(page->ayUserView.size(), 3u);
  auto& first = *page->ayUserView[0];
  // Going back from index 0 wraps to index 2; the swipe below goes forward from 2 to 0.
  page->swipe(1, first);  // right on the first: the last
  screen.driver.advance(1);
  EXPECT_FALSE(page->ayUserView[2]->isHidden());
  EXPECT_TRUE(first.isHidden());
  EXPECT_DOUBLE_EQ(first.frame().origin.x, 0) << "frame restored";
  page->swipe(2, *page->ayUserView[2]);  // left on the last: the first
  screen.driver.advance(1);
  EXPECT_FALSE(first.isHidden());
  EXPECT_TRUE(page->ayUserView[2]->isHidden());
  page->swipe(4, first);  // up: nothing
  screen.driver.advance(1);
  EXPECT_FALSE(first.isHidden());
}

TEST_F(UserInfoPageTest, AThemeChangeReadsTheThemedConfiguration) {
  config("kvxQuoteTagSetting", entries({"自选|12100|KVXUserStockTableView"}));
  config("kvxQuoteTagSetting+1", entries({"自选|12100|KVXUserStockTableView", "其他|12101|kvxInfoTestPage"}));
  auto page = make();
  EXPECT_EQ(page->ayData.size(), 1u);
  kvxSetCurrentThemeIndex(1);
  ns::NotificationCenter::defaultCenter().postNotificationName("KVXNotifi_ChangeTheme");
  EXPECT_EQ(page->ayData.size(), 2u);
  EXPECT_EQ(page->ayUserView.size(), 2u);
  EXPECT_FALSE(page->kvxTagView->isHidden());
  // The theme index outlives the page, so it is put back for the tests that follow.
  kvxSetCurrentThemeIndex(0);
}

}  // namespace
