/*
 * Checks the tab bar controller from its profile to the messages it sends, on a framework built
 * afresh from files laid into a temporary bundle. Two fixtures prepare it: one writes a profile
 * whose last entry is a button, the other takes the shipped files with the more entry. Both put
 * the files in place first, then load the profile, build the tabs from it, install them in the
 * window and open tab 1. Taps then go through the toolbar, and tests compare the selected index,
 * the toolbar's mark and the recorded messages, which set-up empties last.
 */
#include "KVXUIBaseTabBarViewController.h"

#include <filesystem>

#include "kvxAppObjTestSupport_test.h"
#include "foundation/Text.h"
#include "kvxToolbarMoreView.h"
#include "kvxUIImagePrivate.h"
#include "kvxUISwitch.h"
#include "kvxUIFuctionListViewController.h"
#include "kvxUINineGridView.h"
#include "kvxUIViewControllerPrivate.h"

namespace {

using namespace apptest;

// The shipped tab profile with a button tab (0x10008) in place of the more entry.
constexpr const char* kProfile = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>DrawName</key><integer>1</integer><key>kvxToolbar</key><array>
<dict><key>kvxToolbarItem</key><string>10001|kvxtab_home.png||首页</string></dict>
<dict><key>kvxToolbarItem</key><string>10002|kvxtab_quote.png||行情</string></dict>
<dict><key>kvxToolbarItem</key><string>10004|kvxtab_trade.png||交易</string></dict>
<dict><key>kvxToolbarItem</key><string>10016|kvxtab_news.png||我的</string></dict>
<dict><key>kvxToolbarItem</key><string>10008|kvxtab_more.png||客服</string></dict>
</array></dict></plist>)";

struct TabBarTest : AppFixture {
  std::shared_ptr<KVXUIBaseTabBarViewController> tabs;

  void SetUp() override {
    AppFixture::SetUp();
    bundle.write("kvx.bundle/plist/kvxTabBarProfile.plist", kProfile);
    // The profile written above stays out of this list: copy_file without options throws when its
    // target already exists.
    for (const char* f : {"plist/kvxUIStockTradeListSetting.plist", "image/kvxtab_home.png", "image/kvxtab_quote.png",
                          "image/kvxtab_trade.png", "image/kvxtab_news.png", "image/kvxtab_more.png"})
    {
      std::filesystem::create_directories((bundle.root() / "kvx.bundle" / f).parent_path());
      std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle" / f, bundle.root() / "kvx.bundle" / f);
    }
    // Comes after the files are in place and before the first load, so that nothing read for an
    // earlier test is served from a cache.
    kvxResetResourceCachesForTests();
    KVXAppObj::getShareInstance();  // registers the framework's screens
    // The tabs are built from the loaded entries, so this must precede makeTabBarViewController.
    KVXTabBarProfile::shareInstance()->LoadTabBarItem();
    tabs = KVXAppObj::getShareInstance()->frameworkTabBar();
    tabs->setViewControllers(kvxMainViewController::makeTabBarViewController());
    ui::setRootViewController(*screen.window, tabs);
    screen.driver.settle();
    tabs->didSelectItemByIndex(1, ns::Value());  // the quotes tab
    screen.driver.settle();
    // Whatever opening the first tab sent is dropped here, so that numbers() in a test holds only
    // that test's messages.
    routed.clear();
  }
  std::shared_ptr<ui::NavigationController> nav(size_t i) const {
    // An index past the last tab throws; a tab that is not a navigation controller gives null.
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(i));
  }
  // Calls the toolbar's handler directly instead of touching the screen. The result is the
  // handler's own answer, true when the tab was shown; the index counts from 0 in profile order.
  bool tap(int64_t i, const ns::Value& options = ns::Value()) {
    bool ok = tabs->m_pToolBarView()->OnDealToolBarAtIndex(i, options);
    screen.driver.settle();
    return ok;
  }
};

TEST_F(TabBarTest, EveryProfileEntryIsATabAndTheDefaultIsSelected) {
  ASSERT_EQ(tabs->viewControllers().size(), 5u);
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  EXPECT_EQ(kvxCurrentNavController(), nav(1));
  EXPECT_EQ(tabs->m_pToolBarView()->nSelected(), 1);
  // Pages without a root screen of their own show the placeholder.
  EXPECT_TRUE(dynamic_cast<kvxMainViewController*>(nav(0)->topViewController().get()));
  EXPECT_EQ(KVXUIToolBarView::shareToolBar(), tabs->m_pToolBarView());
}

// Each row sets a sign on the root screen of tab 0 and a login state, then taps that tab. For sign
// 5 with no login bits the tap returns false, tab 1 stays selected and 4799 goes out with w "4"
// and l "0"; with bit 1 set the same tap shows tab 0 and sends nothing.
TEST_F(TabBarTest, GatesByTradeLoginSign) {
  struct Case {
    int32_t sign;
    uint64_t bits;
    ns::Value options;
    bool shown;
    // The exact messages expected, in order; an empty list means that nothing may be sent.
    std::vector<int64_t> msgs;
    // Compared only when w is not empty, so the 3701 row checks the number alone. In the three
    // 4799 rows w is one less than sign.
    std::string w, l;
  } cases[] = {
      {0, 0, ns::Value(), true, {}, "", ""},
      {2, 1, ns::Value(), false, {4799}, "1", "0"},  // margin needed, only the ordinary login
      {2, 8, ns::Value(), true, {}, "", ""},
      {17, 1, ns::Value(), true, {}, "", ""},
      {17, 8, ns::Value(), true, {}, "", ""},
      {9, 1, ns::Value(), false, {4799}, "8", "0"},
      {9, 64, ns::Value(), true, {}, "", ""},
      {5, 0, ns::Value(), false, {4799}, "4", "0"},
      {5, 1, ns::Value(), true, {}, "", ""},
      {5, 0, ns::Value(ns::Dictionary{{"JYType", "3701"}}), false, {3701}, "", ""},
      {5, 0, ns::Value(ns::Dictionary{{"JYType", ""}}), false, {}, "", ""},  // blocks, sends nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sign) + "/" + std::to_string(c.bits));
    // Back to tab 1 first: the row before may have left tab 0 open, and a blocked tap is
    // recognised by the index staying at 1.
    tap(1);
    routed.clear();
    // The login state is shared between rows, so all trade bits are cleared before this row's are
    // set.
    KVXUserInfoDeal::SetTradeLogState(0, KVXUserInfoDeal::kTradeBits);
    if (c.bits) KVXUserInfoDeal::SetTradeLogState(1, c.bits);
    setKvxTradeLoginSign(*nav(0)->topViewController(), c.sign);
    EXPECT_EQ(tap(0, c.options), c.shown);
    EXPECT_EQ(tabs->selectedIndex(), c.shown ? 0u : 1u);
    EXPECT_EQ(tabs->m_pToolBarView()->nSelected(), c.shown ? 0 : 1);
    EXPECT_EQ(numbers(), c.msgs);
    if (!c.w.empty()) {
      EXPECT_EQ(routed.at(0).w.stringValue(), c.w);
      EXPECT_EQ(routed.at(0).l.stringValue(), c.l);
    }
  }
}

// The second tap must send 3209 again, so an earlier opening does not suppress it. Both taps
// return false because no tab is shown.
TEST_F(TabBarTest, AButtonTabOpensItsPageEveryTimeAndIsNeverSelected) {
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(tap(4));
  EXPECT_EQ(numbers(), (std::vector<int64_t>{3209, 3209}));
  EXPECT_EQ(tabs->selectedIndex(), 1u);
}

TEST_F(TabBarTest, ThePlaceholdersFirstTapPushesTheTradeListOnce) {
  ASSERT_TRUE(dynamic_cast<kvxMainViewController*>(nav(2)->topViewController().get()));
  EXPECT_TRUE(tap(2));
  auto list = std::dynamic_pointer_cast<kvxUIFuctionListViewController>(nav(2)->topViewController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->nsProfileName, "kvxUIStockTradeListSetting");
  EXPECT_EQ(tabs->CurrentVC, list);
  EXPECT_EQ(kvxCurrentNavController(), nav(2));
  // Re-tapping keeps the stack and renews the current screen.
  tabs->CurrentVC = nullptr;
  EXPECT_TRUE(tap(2));
  // The list took the placeholder's place: the tab's root, nothing under it to go back to.
  EXPECT_EQ(nav(2)->viewControllers().size(), 1u);
  // CurrentVC was emptied before the second tap, so finding the list here proves that the tap set
  // it again.
  EXPECT_EQ(tabs->CurrentVC, list);
  png("tabbar_trade_function_list");
}

TEST_F(TabBarTest, SettingsSelectTheMinePage) {
  // Page ids are hexadecimal, and the profile writes them without the prefix. No entry carries
  // 10006, yet it leads to index 3, the tab of entry 10016.
  tabs->didSelectItemByPageType(0x10006, ns::Value());
  screen.driver.settle();
  EXPECT_EQ(tabs->selectedIndex(), 3u);
  tabs->didSelectItemByPageType(0x10002, ns::Value());
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  // Index 1 is already open, so an unknown page must leave it as it is and not fall back to the
  // first tab.
  tabs->didSelectItemByPageType(0x12345, ns::Value());  // no such page: nothing
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  // The router selects through the same entry.
  kvxMainViewController::didSelectNavController(0x10016, ns::Value());
  EXPECT_EQ(tabs->selectedIndex(), 3u);
}

TEST_F(TabBarTest, ThePlatformBarNeverSwitchesByItself) {
  // Refusing here leaves tab changes to the toolbar's handler, where the login gates apply.
  EXPECT_FALSE(tabs->shouldSelectViewController(*tabs, *nav(0)));
}

// The shipped profile, settings and pictures: the last tab is the more entry.
struct MoreTabTest : AppFixture {
  std::shared_ptr<KVXUIBaseTabBarViewController> tabs;
  std::vector<std::string> entries;

  void SetUp() override {
    AppFixture::SetUp();
    auto ship = [&](const std::string& f) {
      std::filesystem::create_directories((bundle.root() / "kvx.bundle" / f).parent_path());
      // Overwriting lets a shipped file replace one that the base fixture may have placed already.
      std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle" / f, bundle.root() / "kvx.bundle" / f,
                                 std::filesystem::copy_options::overwrite_existing);
    };
    for (const char* f : {"plist/kvxTabBarProfile.plist", "plist/kvxSystermSetting.plist",
                          "plist/kvxUIStockTradeListSetting.plist"})
      ship(f);
    for (const auto& e : std::filesystem::directory_iterator(kvx::testing::sourceDir() / "resources/kvx.bundle/image")) {
      std::string name = e.path().filename().string();
      // rfind with position 0 matches only at the start of the name, so this is a prefix test.
      if (name.rfind("kvxtab_", 0) == 0 || name.rfind("kvxmore_", 0) == 0) ship("image/" + name);
    }
    kvxResetResourceCachesForTests();
    // Reads the settings just shipped; the expected entries below are taken from them, so it
    // cannot move after that loop.
    KVXCSystermConfig::initShareClass();
    for (const auto& v : KVXCSystermConfig::currentShareClass()->pDict()->get("KVXToolbarMoreDefault").array())
      entries.push_back(v.stringValue());
    KVXAppObj::getShareInstance();
    KVXTabBarProfile::shareInstance()->LoadTabBarItem();
    tabs = KVXAppObj::getShareInstance()->frameworkTabBar();
    tabs->setViewControllers(kvxMainViewController::makeTabBarViewController());
    ui::setRootViewController(*screen.window, tabs);
    screen.driver.settle();
    tabs->didSelectItemByIndex(1, ns::Value());  // the quotes tab
    screen.driver.settle();
    routed.clear();
  }
  ui::View* button(int64_t i) { return tabs->m_pToolBarView()->viewWithTag(KVXUIToolBarView::kTagButton + i); }
  // Also false when no button has the tag or the view is not a kvxUISwitch.
  bool checked(int64_t i) {
    auto* b = dynamic_cast<kvxUISwitch*>(button(i));
    return b && b->checked;
  }
  // A real touch on the sixth button, used both to open and to close the panel. The clock must
  // then advance, or the tests would look at the grid in mid-slide.
  void tapMore() {
    screen.driver.tap(button(5));
    screen.driver.advance(0.3);  // the grid slides in
  }
  // Null when no panel is shown, which is how the tests recognise a closed one.
  kvxToolbarMoreView* panel() { return dynamic_cast<kvxToolbarMoreView*>(tabs->shownMorePanel()); }
};

TEST_F(MoreTabTest, TheMoreEntryOpensTheFunctionsOverTheScreenAboveTheTabBar) {
  ASSERT_EQ(KVXTabBarProfile::currentInstance()->ayTabBarItem.at(5)->nPageID, KVXUIToolBarView::kPageMore);
  ASSERT_EQ(entries.size(), 9u);
  tapMore();
  auto* more = panel();
  ASSERT_TRUE(more);
  EXPECT_EQ(more->tag(), kvxToolbarMoreView::kTag);
  EXPECT_EQ(more->ayGridCell(), entries);
  // Over the screen, not over the tab bar: the bar stays in reach.
  EXPECT_NEAR(more->frame().maxY(), tabs->tabBar()->frame().origin.y, 0.5);
  ASSERT_TRUE(more->pNineGridView());
  // The grid's frame is in the panel's coordinates, hence the comparison with the panel's bounds:
  // the grid sits on its bottom edge.
  EXPECT_NEAR(more->pNineGridView()->frame().maxY(), more->bounds().maxY(), 0.5);
  // Every entry a cell with its picture and its title.
  for (const auto& e : entries) {
    // An entry splits into three parts: the picture's name first, the cell's title second. The
    // third must exist but is not compared.
    auto f = ns::componentsSeparatedByString(e, "|");
    ASSERT_EQ(f.size(), 3u) << e;
    EXPECT_TRUE(screen.driver.findByText(f[1], more)) << f[1];
    EXPECT_TRUE(imageKvxNamed(f[0])) << f[0];
  }
  EXPECT_TRUE(checked(5));
  EXPECT_FALSE(checked(1));
  png("tabbar_more_panel");
}

TEST_F(MoreTabTest, TheGridIsOpaqueOverTheScreenUnderIt) {
  // Black under the whole panel: a see-through grid would show it as grey.
  auto* host = tabs->selectedViewController()->view().get();
  auto under = std::make_shared<ui::View>(host->bounds());
  under->setBackgroundColor(cg::Color::black());
  // Added before the panel opens, so that the panel lies above it.
  host->addSubview(under);
  tapMore();
  auto* more = panel();
  ASSERT_TRUE(more && more->pNineGridView());
  // A null target converts to window coordinates, which the screen picture uses.
  const cg::Rect g = more->pNineGridView()->convertRectToView(more->pNineGridView()->bounds(), nullptr);
  auto bmp = screen.driver.renderScreen(1);
  // Two pixels inside the corner, clear of the grid's edge. At scale 1 a point is one pixel, so
  // the coordinates need no scaling.
  const cg::Pixel p = bmp->pixelAt(static_cast<int>(g.minX()) + 2, static_cast<int>(g.minY()) + 2);
  // Full white proves opacity: white at half opacity over black would read about 128.
  EXPECT_EQ(int(p.r), 255);
  EXPECT_EQ(int(p.g), 255);
  EXPECT_EQ(int(p.b), 255);
}

TEST_F(MoreTabTest, ACellOpensItsFunctionAndTheOpenTabIsMarkedAgain) {
  tapMore();
  ASSERT_TRUE(panel());
  screen.driver.tap(screen.driver.findByText("查询资金", panel()));
  screen.driver.advance(0.3);
  EXPECT_EQ(numbers(), (std::vector<int64_t>{12360}));
  EXPECT_FALSE(panel());
  EXPECT_TRUE(checked(1));
  EXPECT_FALSE(checked(5));
}

TEST_F(MoreTabTest, ASecondTapATapBesideTheGridOrAnotherTabClosesIt) {
  tapMore();
  // Each opening is asserted before the closing is tried; otherwise a panel that never opened
  // would pass as closed.
  ASSERT_TRUE(panel());
  tapMore();
  EXPECT_FALSE(panel());
  EXPECT_TRUE(checked(1));
  tapMore();
  ASSERT_TRUE(panel());
  // The point must stay above the grid's top edge, so a taller grid would need a smaller y.
  screen.driver.tapAt({187, 100});  // the dimmed screen above the grid
  screen.driver.advance(0.3);
  EXPECT_FALSE(panel());
  EXPECT_TRUE(checked(1));
  tapMore();
  ASSERT_TRUE(panel());
  screen.driver.tap(button(3));  // 资讯
  screen.driver.advance(0.3);
  EXPECT_FALSE(panel());
  // One touch does both: it closes the panel and selects the touched tab.
  EXPECT_EQ(tabs->selectedIndex(), 3u);
  EXPECT_TRUE(checked(3));
  EXPECT_FALSE(checked(5));
  // Nothing cleared the record in between, so this covers all three ways of closing: none of them
  // sends a message.
  EXPECT_TRUE(numbers().empty());
}

}  // namespace
