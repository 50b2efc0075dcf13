/*
 * Builds tab bars and toolbars from text entries and settings, then checks frames, tags, selection
 * and colours after simulated taps. The tab bar tests share a fixture: load writes the tab profile
 * into a test bundle and reloads the system configuration, and make then builds the bar, so load
 * has to run first. Root answers the bar's question whether a tab may change, and Target notes the
 * tags of pressed buttons, which is how a test sees that a tap arrived. Expected frames follow
 * from the sizes given in the same test.
 */
#include "KVXUIToolBarView.h"

#include <gtest/gtest.h>
#include <set>

#include "KVXCSystermConfig.h"
#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxControlsTestSupport.h"
#include "kvxControlsTestSupport_test.h"
#include "kvxToolbarMoreView.h"
#include "kvxUIBarButtonItem.h"
#include "kvxUITradeToolBarView.h"
#include "kvx_test_png.h"

namespace {

// The bar's delegate. `allow` is the answer to a tab change, so one test can refuse a tap and
// accept the next, and `more` counts the requests for the extra panel.
struct Root : KVXUIToolBarViewDelegate {
  bool allow = true;
  int more = 0;
  std::vector<int64_t> asked;
  std::optional<bool> didSelectItemAtIndex(int64_t index, const ns::Value&) override {
    asked.push_back(index);
    return allow;
  }
  bool respondsToDidSelectMoreView() const override { return true; }
  void didSelectMoreView() override { ++more; }
};

struct ToolBarTest : ::testing::Test {
  kvxtest::Bundle bundle;
  uitest::Screen screen;
  std::shared_ptr<Root> root = std::make_shared<Root>();
  std::shared_ptr<KVXUIToolBarView> bar;
  void SetUp() override { bundle.plist("kvxSystermSetting", ns::Dictionary{{"MainTitle", "t"}}); }
  // Wraps each entry in its own dictionary under "kvxToolbarItem" and adds the list to `extra`,
  // which carries profile-wide keys such as "DrawName". The configuration is initialised last,
  // after the plist it has to pick up is in place.
  void load(std::vector<std::string> entries, ns::Dictionary extra = {}) {
    ns::Array tabs;
    for (auto& e : entries) tabs.push_back(ns::Dictionary{{"kvxToolbarItem", e}});
    extra.set("kvxToolbar", tabs);
    bundle.plist("kvxTabBarProfile", extra);
    KVXCSystermConfig::initShareClass();
  }
  // The default frame is the bottom strip of a 375 x 667 screen: 618 + 49 = 667.
  void make(cg::Rect frame = cg::Rect(0, 618, 375, 49)) {
    bar = std::make_shared<KVXUIToolBarView>(frame);
    bar->setToolDelegate(root);
    screen.window->addSubview(bar);
  }
  // A slot without a button counts as unchecked instead of dereferencing null.
  bool checked(int64_t i) { return bar->buttonAt(i) && bar->buttonAt(i)->checked; }
};

TEST_F(ToolBarTest, RefusedTabKeepsThePreviousOne) {
  load({"10001|||A", "10002|||B", "10004|||C"});
  make();
  EXPECT_TRUE(checked(0));
  // With the delegate refusing, the tap must leave both the check mark and nSelected at tab 0.
  root->allow = false;
  screen.driver.tap(bar->buttonAt(2));
  EXPECT_TRUE(checked(0));
  EXPECT_FALSE(checked(2));
  EXPECT_EQ(bar->nSelected(), 0);
  root->allow = true;
  screen.driver.tap(bar->buttonAt(1));
  EXPECT_TRUE(checked(1));
  EXPECT_FALSE(checked(0));
  // After an accepted change the previous index has moved along to the new tab; it does not keep
  // the one that was left.
  EXPECT_EQ(bar->nPreSelectd(), 1);
  EXPECT_TRUE(bar->OnDealToolBarAtIndex(1, ns::Value()));  // the same tab again
  EXPECT_TRUE(checked(1));
  EXPECT_FALSE(bar->OnDealToolBarAtIndex(-1, ns::Value()));
  // The lookup by name ignores case: "c" finds the tab titled "C" at index 2.
  EXPECT_TRUE(bar->OnDealToolBarByName("c"));
  EXPECT_EQ(bar->nSelected(), 2);
}

TEST_F(ToolBarTest, HomeTabAgainPopsToItsFirstScreen) {
  load({"10001|||A", "10002|||B"});
  make();
  // The stack starts with a root and one pushed screen. Tab 0 is already selected, so tapping it
  // again pops the stack back to the root, leaving one screen.
  auto nav = std::make_shared<ui::NavigationController>(ui::ViewController::make());
  ui::setRootViewController(*screen.window, nav);
  nav->pushViewController(ui::ViewController::make(), false);
  kvxSetCurrentNavController(nav);
  // Added again after the root controller is installed, so that the bar is the window's last
  // subview and gets the tap.
  screen.window->addSubview(bar);
  screen.driver.tap(bar->buttonAt(0));
  screen.driver.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(kvxCurrentNavScreens().size(), 1u);
}

TEST_F(ToolBarTest, MoreEntryOpensThePanelAndClosingRestoresTheTab) {
  load({"10001|||A", "10005|||More"});
  make();
  screen.driver.tap(bar->buttonAt(1));
  EXPECT_EQ(root->more, 1);
  // Unlike an ordinary tab, this entry leaves the previous index where it was. That index, 0, is
  // what closing the panel goes back to, while nSelected is already 1.
  EXPECT_EQ(bar->nPreSelectd(), 0);
  EXPECT_EQ(bar->nSelected(), 1);
  EXPECT_TRUE(checked(1));  // chosen while the panel is open
  EXPECT_FALSE(checked(0));
  // Root merely counts the request, so the test puts up the panel itself to have something to
  // close.
  auto p = std::make_shared<kvxToolbarMoreView>(cg::Rect(0, 0, 375, 667));
  screen.window->addSubview(p);
  p->hideMoreBar();  // posts the notification
  EXPECT_TRUE(checked(0));
  EXPECT_FALSE(checked(1));
  screen.driver.advance(0.5);  // removed once it has slid out
  EXPECT_FALSE(p->superview());
}

TEST_F(ToolBarTest, SlotWidthsAndHomeIndicator) {
  load({"1|||a", "2|||b", "3|||c"}, {{"DrawName", 1}});
  make(cg::Rect(0, 0, 100, 49));
  // Slots have whole-point widths: 100 / 3 is cut to 33, the third starts at 2 * 33 = 66, and one
  // point stays free at the right end.
  EXPECT_EQ(bar->buttonAt(0)->frame(), cg::Rect(0, 0, 33, 49));
  EXPECT_EQ(bar->buttonAt(2)->frame(), cg::Rect(66, 0, 33, 49));
  // A name label carries its button's tag plus 3072, and the first button's tag is kTagButton
  // itself.
  auto* title = bar->buttonAt(0)->viewWithTag(KVXUIToolBarView::kTagButton + 3072);
  ASSERT_TRUE(dynamic_cast<ui::Label*>(title));
  EXPECT_EQ(static_cast<ui::Label*>(title)->text(), "a");
  const dev::DeviceFacts saved = dev::facts();
  // On a 375 x 812 screen the bar keeps 34 points free for the home indicator, so a 64-point bar
  // has buttons 64 - 34 = 30 high.
  dev::modifyFacts([](dev::DeviceFacts& f) { f.screenSize = {375, 812}; });
  bar->setFrame(cg::Rect(0, 0, 375, 64));
  EXPECT_EQ(bar->buttonAt(0)->frame().size.height, 30);
  // The device facts are shared by the whole process. Put them back before the test ends, and
  // place no ASSERT between the change and this line, because it would return early and skip the
  // restore.
  dev::setFacts(saved);
}

TEST_F(ToolBarTest, StatusSelectsImageVariants) {
  // A status above zero replaces the extension with "+" and the number; status 0 returns the name
  // untouched.
  EXPECT_EQ(kvxStatusImageName("sel.png", 3), "sel+3");
  EXPECT_EQ(kvxStatusImageName("tab_home.png", 2), "tab_home+2");
  EXPECT_EQ(kvxStatusImageName("sel.png", 0), "sel.png");
  load({"10001|n.png|s.png|A"});
  make();
  auto path = kvxTabbarStatusFilePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The keys in the status file count from one: "tab1" belongs to item 0. The notification makes
  // the profile take the value over, so the file has to be written before it is posted.
  ASSERT_TRUE(ns::writePlistFile(path, ns::Dictionary{{"tab1", 3}}));
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_ChangeTabBarStatus);
  EXPECT_EQ(KVXTabBarProfile::currentInstance()->ayTabBarItem[0]->nStatus, 3);
}

struct Target : kvxToolbarMenuTarget {
  std::vector<int64_t> tags;
  void OnToolbarMenuClick(ui::Button& b) override { tags.push_back(b.tag()); }
};

TEST_F(ToolBarTest, PlatformToolBarFromTitleAndNumberStrings) {
  KVXCSystermConfig::initShareClass();
  auto target = std::make_shared<Target>();
  ui::Toolbar toolbar(cg::Rect(0, 0, 320, 44));
  // Each entry is a title and a number separated by "|", and the number becomes the button's tag,
  // as the press below shows.
  kvxUIBarButtonItem::GetToolBarItemByArray({"Back|3599", "Buy|4001"}, target, &toolbar);
  ASSERT_EQ(toolbar.items().size(), 2u);
  auto* first = dynamic_cast<ui::Button*>(toolbar.items()[0]->customView.get());
  auto* second = dynamic_cast<ui::Button*>(toolbar.items()[1]->customView.get());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->frame().origin.x, 20);
  EXPECT_EQ(second->frame().origin.x, 220);
  first->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(target->tags, (std::vector<int64_t>{3599}));
  // An entry without a number gives no item, and the new, empty result still replaces the two
  // items from before.
  kvxUIBarButtonItem::GetToolBarItemByArray({"bad"}, target, &toolbar);
  EXPECT_TRUE(toolbar.items().empty());
}

TEST_F(ToolBarTest, BottomRowLeavesOutTheHomePage) {
  // Empty strings and the home entry are dropped, the latter with or without a third field.
  EXPECT_EQ(kvxUIBarButtonItem::GetValidButton({"", "首页|3200", "首页|3200|x.png", "OK|6801"}),
            (std::vector<std::string>{"OK|6801"}));
  auto view = std::make_shared<kvxBaseViewUIView>(cg::Rect(0, 0, 300, 500));
  std::vector<int64_t> taps;
  kvxUIBarButtonItem::getTradeBottomItemByArray({"首页|3200", "OK|6801", "Back|3599"},
                                                [&](ui::Button& b) { taps.push_back(b.tag()); }, view.get());
  ASSERT_EQ(view->GetAyToolBar().size(), 2u);
  // The home entry is gone before the width is shared, so two buttons get 300 / 2 = 150 points
  // each, and the row sits at 500 - 44 = 456.
  EXPECT_EQ(view->GetAyToolBar()[1]->frame(), cg::Rect(150, 456, 150, 44));
  static_cast<ui::Button*>(view->viewWithTag(3599))->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(taps, (std::vector<int64_t>{3599}));
}

}  // namespace


namespace {

TEST(kvxUITradeToolBarView, ButtonsByPageType) {
  struct Case {
    int64_t type;
    std::vector<std::string> buttons;
  } cases[] = {{3844, {"刷新|6802", "归集|6817"}},
               {3901, {"确定|6801", "刷新|6802", "清空|6803"}},
               {50025, {"购回|6807"}},
               {3810, {"刷新|6802"}},
               {1, {}}};
  for (const auto& c : cases) EXPECT_EQ(kvxUITradeToolBarView::buttonsForPageType(c.type), c.buttons) << c.type;
}

TEST(kvxUITradeToolBarView, ThreeButtonsCentredAndTapsReachTheDelegate) {
  uitest::Screen screen;
  auto row = std::make_shared<kvxUITradeToolBarView>(cg::Rect(0, 400, 320, 32));
  auto target = std::make_shared<Target>();
  row->setTradeDelegate(target);
  row->SetBtnArrayByPageType(3901);
  screen.window->addSubview(row);
  for (int64_t tag : {6801, 6802, 6803}) ASSERT_TRUE(row->viewWithTag(tag));
  // Three 60-point buttons with 20-point gaps take 3 * 60 + 2 * 20 = 220, which leaves (320 - 220)
  // / 2 = 50 on either side. The third starts at 50 + 2 * 80 = 210.
  EXPECT_EQ(row->viewWithTag(6801)->frame(), cg::Rect(50, 4, 60, 28));
  EXPECT_EQ(row->viewWithTag(6803)->frame().origin.x, 210);
  screen.driver.tap(row->viewWithTag(6802));
  EXPECT_EQ(target->tags, (std::vector<int64_t>{6802}));
  // Setting another page type clears the old buttons first, so a type with none leaves the row
  // empty.
  row->SetBtnArrayByPageType(1);
  EXPECT_FALSE(row->viewWithTag(6801));
}

TEST_F(ToolBarTest, ItemLayoutStartsOneButtonWidthLeftOfTheBar) {
  KVXCSystermConfig::initShareClass();
  auto target = std::make_shared<Target>();
  ui::Toolbar toolbar(cg::Rect(0, 0, 320, 44));
  kvxUIBarButtonItem::ToolBarItemLayout(&toolbar);  // no items: nothing to do
  kvxUIBarButtonItem::GetToolBarItemByArray({"A|1", "B|2", "C|3"}, target, &toolbar);
  kvxUIBarButtonItem::ToolBarItemLayout(&toolbar);
  // b = 80, g = (320 - 240) / 4 = 20.
  std::vector<double> xs;
  for (const auto& item : toolbar.items()) {
    xs.push_back(item->customView->frame().origin.x);
    EXPECT_EQ(item->customView->frame().size, cg::Size(80, 44));
    EXPECT_EQ(item->width, 80);
  }
  // Item i starts at -b + i * (b + g), so with a step of 100 the first one lies wholly left of the
  // bar.
  EXPECT_EQ(xs, (std::vector<double>{-80, 20, 120}));
  // Five items take 45-point buttons: g = (320 - 225) / 6 = 15.
  kvxUIBarButtonItem::GetToolBarItemByArray({"A|1", "B|2", "C|3", "D|4", "E|5"}, target, &toolbar);
  kvxUIBarButtonItem::ToolBarItemLayout(&toolbar);
  EXPECT_EQ(toolbar.items()[4]->customView->frame(), cg::Rect(-45 + 4 * 60, 0, 45, 44));
}

TEST_F(ToolBarTest, SettingsKeysGiveTheToolBarItsItems) {
  bundle.plist("kvxSystermSetting", ns::Dictionary{{"KVXToolbarDefault", ns::Array{"Menu|3100"}},
                                                   {"KVXToolUserStock", ns::Array{"Edit|3303", "Sort|3304"}}});
  KVXCSystermConfig::initShareClass();
  auto target = std::make_shared<Target>();
  auto toolbar = std::make_shared<ui::Toolbar>(cg::Rect(0, 623, 375, 44));
  screen.window->addSubview(toolbar);
  // An empty key falls back to the "KVXToolbarDefault" list, here with one entry.
  kvxUIBarButtonItem::GetToolBarItemByKey("", target, toolbar.get());
  ASSERT_EQ(toolbar->items().size(), 1u);
  kvxUIBarButtonItem::GetToolBarItemByKey("KVXToolUserStock", target, toolbar.get());
  ASSERT_EQ(toolbar->items().size(), 2u);
  kvxUIBarButtonItem::GetToolBarItemByKey("Missing", target, toolbar.get());  // keeps the items
  ASSERT_EQ(toolbar->items().size(), 2u);
  screen.driver.settle();
  screen.driver.tap(screen.driver.findByText("Sort"));
  EXPECT_EQ(target->tags, (std::vector<int64_t>{3304}));
}

TEST_F(ToolBarTest, StripRowSharesTheWidthBetweenSixPointGaps) {
  auto view = std::make_shared<kvxBaseViewUIView>(cg::Rect(0, 0, 300, 500));
  screen.window->addSubview(view);
  std::vector<int64_t> taps;
  auto action = [&](ui::Button& b) { taps.push_back(b.tag()); };
  // The home entry is dropped here as well, which leaves two buttons and three gaps of 6 points,
  // 18 in all.
  kvxUIBarButtonItem::getTradeBottomItemByArrayStrip({"首页|3200", "Buy|6801", "Sell|6802"}, action, view.get());
  auto* strip = view->viewWithTag(13124);
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->frame(), cg::Rect(0, 456, 300, 44));
  ASSERT_EQ(view->GetAyToolBar().size(), 2u);
  // b = (300 - 18) / 2 = 141.
  EXPECT_EQ(view->GetAyToolBar()[0]->frame(), cg::Rect(6, 459, 141, 38));
  EXPECT_EQ(view->GetAyToolBar()[1]->frame(), cg::Rect(153, 459, 141, 38));
  screen.driver.settle();
  screen.driver.tap(view->viewWithTag(6802));
  EXPECT_EQ(taps, (std::vector<int64_t>{6802}));
  // Built again: one strip, the old buttons gone.
  kvxUIBarButtonItem::getTradeBottomItemByArrayStrip({"OK|6801"}, action, view.get(), 50);
  int strips = 0;
  for (const auto& v : view->subviews()) strips += v->tag() == 13124;
  EXPECT_EQ(strips, 1);
  ASSERT_EQ(view->GetAyToolBar().size(), 1u);
  // With a 50-point strip the top is 500 - 50 = 450. The button sits 3 points inside it, so y is
  // 453 and the height 44, and a single button takes 300 - 12 = 288.
  EXPECT_EQ(view->GetAyToolBar()[0]->frame(), cg::Rect(6, 453, 288, 44));
  EXPECT_FALSE(view->viewWithTag(6802));
}

}  // namespace

// The open tab's name takes the profile's selected colour; the one left goes back to plain.
TEST_F(ToolBarTest, TheOpenTabsNameIsColoured) {
  load({"10001|||首页", "10002|||行情"}, ns::Dictionary{{"DrawName", 1}, {"DrawNameColor", 12040119},
                                                       {"DrawNameColorSel", 15088690}});
  make();
  // A missing button or label yields the clear colour, which equals neither expected value, so a
  // failed lookup fails the test.
  auto name = [&](int64_t i) {
    auto* b = bar->buttonAt(i);
    auto* l = b ? dynamic_cast<ui::Label*>(b->viewWithTag(b->tag() + 3072)) : nullptr;
    return l ? l->textColor() : cg::Color::clear();
  };
  // The profile stores a colour as one integer, 0xRRGGBB: 15088690 is 0xE63C32 and 12040119 is
  // 0xB7B7B7.
  const cg::Color sel = cg::Color::rgb255(0xE6, 0x3C, 0x32), plain = cg::Color::rgb255(0xB7, 0xB7, 0xB7);
  EXPECT_EQ(name(0), sel);
  EXPECT_EQ(name(1), plain);
  screen.driver.tap(bar->buttonAt(1));
  EXPECT_EQ(name(0), plain);
  EXPECT_EQ(name(1), sel);
  if (auto pngFile = kvx::testing::pngPath("tabbar_selected_name")) screen.driver.writeScreenPNG(*pngFile);
}

// The shipped tab bars give every tab its own icon, and every icon is shipped.
TEST(ShippedTabBar, EveryTabHasItsOwnIcon) {
  for (const char* profile : {"kvxTabBarProfile.plist", "kvxTabBarProfileForWhite.plist"}) {
    auto v = ns::plistFromBytes(kvxtest::readSource(std::string("resources/kvx.bundle/plist/") + profile));
    ASSERT_TRUE(v && v->isDictionary()) << profile;
    // A set swallows duplicates, so its size matches the tab count only if no two tabs share an
    // icon.
    std::set<std::string> icons;
    size_t tabs = 0;
    for (const auto& tab : (*v)["kvxToolbar"].array()) {
      auto parts = ns::componentsSeparatedByString(tab["kvxToolbarItem"].stringValue(), "|");
      // The icon is the second field; this check also keeps parts[1] below in range.
      ASSERT_GE(parts.size(), 4u);
      ++tabs;
      icons.insert(parts[1]);
      EXPECT_FALSE(kvxtest::readSource("resources/kvx.bundle/image/" + parts[1]).empty()) << parts[1];
    }
    EXPECT_EQ(icons.size(), tabs) << profile;
  }
}
