/*
 * Exercises the bar from its configuration file to the number that reaches the delegate or the
 * router. The fixtures stack: the first writes configuration into a test bundle, the next adds a
 * window, a recording delegate and a known trading mode, and the last replaces the configuration
 * with a five-item one and empties the watch list. The bottom configuration, the chart settings,
 * the system settings and the watch list are shared by the whole process, so setup and teardown
 * put them back. Settings and configuration files have to be written, and the shared objects
 * reset, before the bar that should see them is built.
 */
#include "KVXBottomOperateView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVXCSystermConfig.h"
#include "device/Device.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "kvxSelector.h"
#include "kvxFuctionListObj.h"
#include "kvxUserStock.h"
#include "kvxPopMenuListView.h"
#include "kvxTechSetting.h"
#include "kvxTestBundle.h"
#include "ui/TableView.h"
#include "ui/TestSupport_test.h"

namespace {

// Drops the shared configuration on both sides of a test, so a list read by one test cannot show
// up in the next.
struct BottomBarTest : ::testing::Test {
  kvx::testing::TestBundle bundle;
  void SetUp() override { kvxBottomViewConfig::resetForTests(); }
  void TearDown() override { kvxBottomViewConfig::resetForTests(); }
  // Takes just the key and value elements; the plist header and the outer dictionary are added
  // here. Call it before the test builds its first bar.
  void configFile(const std::string& body) {
    bundle.write("kvx.bundle/plist/kvxBottomOperateConfig.plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body + "</dict>\n</plist>\n");
  }
  // Lists the action numbers from left to right, so one comparison covers which items were built
  // and their order.
  static std::vector<int64_t> tags(const KVXBottomOperateView& bar) {
    std::vector<int64_t> out;
    for (const auto& b : bar.ayButtonView) out.push_back(b->tag());
    return out;
  }
};

// The margin and warning settings are not switched on here, so the default list has neither 10419
// nor 77889.
TEST_F(BottomBarTest, WithoutAFileTheBarHasBuyAndSell) {
  auto bar = KVXBottomOperateView::initWithFrame(cg::Rect(0, 0, 375, 44));
  bar->setPStockInfo(std::make_shared<kvxStockInfo>());
  EXPECT_EQ(tags(*bar), (std::vector<int64_t>{12310, 12311}));
}

// Without a file, the margin bar's switch shows its "on" picture at rest: its images swap.
TEST_F(BottomBarTest, WithoutAFileTheMarginBarsSwitchHasItsImagesSwapped) {
  // The built-in lists depend on these two settings, so they are written and loaded first and the
  // bottom configuration is reset after them. With both on, the ordinary list grows from two items
  // to four.
  bundle.write("kvx.bundle/plist/kvxSystermSetting.plist",
               *ns::plistToXml(ns::Dictionary{{"kvxFenShiSupportRZRQ", true}, {"kvxSupportWarning", true}}));
  KVXCSystermConfig::resetForTests();
  KVXCSystermConfig::initShareClass();
  kvxBottomViewConfig::resetForTests();
  auto config = kvxBottomViewConfig::getShareInstance();
  // The empty second field is the title: these items rely on their pictures alone.
  EXPECT_EQ(config->ayButtons,
            (std::vector<std::string>{
                "12310||kvxQuickBuy.png|kvxQuickBuyOn.png", "12311||kvxQuickSell.png|kvxQuickSellOn.png",
                "10419||kvxQuickWarning.png|kvxQuickWarningOn.png", "77889||kvxQuickSwitch.png|kvxQuickSwitchOn.png"}));
  // The margin list has its own buy and sell numbers but shares 10419 and 77889 with the ordinary
  // one. In its last item the two picture names stand in the opposite order.
  EXPECT_EQ(config->ayButtonsRZRQ, (std::vector<std::string>{"15010||kvxQuickRZRQBuy.png|kvxQuickRZRQBuyOn.png",
                                                             "15011||kvxQuickRZRQSell.png|kvxQuickRZRQSellOn.png",
                                                             "10419||kvxQuickWarning.png|kvxQuickWarningOn.png",
                                                             "77889||kvxQuickSwitchOn.png|kvxQuickSwitch.png"}));
  // The fixture's teardown resets the bottom configuration but not the system settings, so this
  // test drops its own.
  KVXCSystermConfig::resetForTests();
}

TEST_F(BottomBarTest, FileItemsWithTitlesAndAShortItemEndsTheBar) {
  // The integer in the array is passed over without ending the bar, as 12311 after it still
  // appears. "10419" has one field and does end it, so the well-formed 10101 behind it is not
  // built.
  configFile("<key>buttons</key><array><string>12310|买入|none.png</string><integer>5</integer>"
             "<string>12311|卖出</string><string>10419</string><string>10101|自选</string></array>\n");
  auto bar = KVXBottomOperateView::initWithFrame(cg::Rect(0, 0, 375, 44));
  bar->setPStockInfo(std::make_shared<kvxStockInfo>());
  ASSERT_EQ(tags(*bar), (std::vector<int64_t>{12310, 12311}));
  // Without the picture the title shows.
  EXPECT_EQ(bar->ayButtonView[0]->currentTitle(), "买入");
}

// A shipped file cut in half is logged with its path, and the bar comes from the built-in
// items instead of vanishing.
TEST_F(BottomBarTest, ACutFileIsLoggedAndTheBuiltInBarShows) {
  // The items differ from the built-in 12310 and 12311, so the tags at the end prove which source
  // was used. Half of the text lacks its closing tags and cannot be parsed.
  const std::string whole = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                            "<key>buttons</key><array><string>10101|自选</string><string>10419|预警</string></array>\n"
                            "</dict>\n</plist>\n";
  auto path = bundle.write("kvx.bundle/plist/kvxBottomOperateConfig.plist", whole.substr(0, whole.size() / 2));
  std::vector<std::string> logged;
  // The sink writes into a local vector by reference, so it must be taken out before the test
  // returns.
  ns::setLogSink([&](std::string_view line) { logged.emplace_back(line); });
  auto bar = KVXBottomOperateView::initWithFrame(cg::Rect(0, 0, 375, 44));
  bar->setPStockInfo(std::make_shared<kvxStockInfo>());
  ns::setLogSink({});
  EXPECT_EQ(tags(*bar), (std::vector<int64_t>{12310, 12311}));
  // Exactly one line: the failure is reported once, not again for each list that is looked up.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(path.string()), std::string::npos) << logged[0];
}

// A bar with a "more" item whose list holds the trade-mode switch, in both modes.
struct BottomBarModeTest : BottomBarTest {
  struct Receiver : kvxBottomOperateViewDelegate {
    std::vector<int64_t> tags;
    void OnBottomOperateButtonClick(ui::Button& b) override { tags.push_back(b.tag()); }
  };
  uitest::Screen screen;
  // The bar keeps its delegate as a weak pointer, so the fixture has to own the receiver for the
  // length of the test.
  std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
  void SetUp() override {
    BottomBarTest::SetUp();
    kvxTechSetting::resetForTests();
    // Starts in ordinary mode whatever the stored setting was; the tests count on the first switch
    // leading to margin trading.
    kvxTechSetting::getInstance()->setNMenuType(0);
    // The two lists differ in their first number, 12310 against 15010, so the tags reveal the mode
    // a bar is showing. The last list entry has a single field and must be skipped.
    configFile("<key>buttons</key><array><string>12310|买入</string><string>1024|更多|||1</string>"
               "<string>77889|切换</string></array>\n"
               "<key>buttonsrzrq</key><array><string>15010|融资买入</string><string>1024|更多|||1</string>"
               "<string>77889|切换</string></array>\n"
               "<key>submenu1024</key><array><string>77889|切换交易</string><string>10419|预警</string>"
               "<string>10055</string></array>\n");
  }
  // A test may end with its list still open, so the list is closed before the settings behind it
  // are reset.
  void TearDown() override {
    kvxPopMenuListView::kvxPopMenuListDisAppear();
    kvxTechSetting::resetForTests();
    BottomBarTest::TearDown();
  }
  // The y position lets two bars share the window: 540 and 600 with a height of 44 do not overlap.
  // The final layout gives the buttons their frames, which a tap needs.
  std::shared_ptr<KVXBottomOperateView> shownBar(double y) {
    auto bar = KVXBottomOperateView::initWithFrame(cg::Rect(0, y, 375, 44));
    bar->setKvxDelegate(receiver);
    screen.window->addSubview(bar);
    auto stock = std::make_shared<kvxStockInfo>();
    stock->setStockType(0x1101);  // a share
    bar->setPStockInfo(stock);
    screen.window->layoutIfNeeded();
    return bar;
  }
  static std::vector<std::string> titles(const std::vector<ns::Dictionary>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.get(kvxPopMenuTitle).stringValue());
    return out;
  }
  // Gives a borrowed pointer, or null when the bar has no such item. Look the button up again
  // after anything that may rebuild the bar.
  ui::Button* button(KVXBottomOperateView& bar, int64_t tag) {
    for (const auto& b : bar.ayButtonView)
      if (b->tag() == tag) return b.get();
    return nullptr;
  }
  // Taps the bar's "more" item and the list's row.
  void choose(KVXBottomOperateView& bar, int64_t row) {
    screen.driver.tap(button(bar, 1024));
    screen.driver.settle();
    // The open list is found in the window by its tag 30840. The row is then chosen through the
    // table's own handler, and it counts the shown entries, so skipped ones take no number.
    auto* menu = dynamic_cast<kvxPopMenuListView*>(screen.window->viewWithTag(30840));
    ASSERT_NE(menu, nullptr);
    menu->didSelectRowAtIndexPath(*menu->pTableView, ui::IndexPath::forRow(row, 0));
    screen.driver.advance(1);  // the list's closing animation
    screen.driver.settle();
    EXPECT_EQ(screen.window->viewWithTag(30840), nullptr);
  }
};

TEST_F(BottomBarModeTest, TheSwitchEntryIsTitledAfterTheModeItLeadsTo) {
  auto bar = shownBar(600);
  // Short entries are skipped; the switch is named after the mode it switches to.
  EXPECT_EQ(titles(bar->submenuEntries(1024)), (std::vector<std::string>{"切换到融资融券交易", "预警"}));
  // The title is worked out when the entries are asked for, so a changed mode shows without a
  // rebuild.
  kvxTechSetting::getInstance()->setNMenuType(1);
  EXPECT_EQ(titles(bar->submenuEntries(1024)), (std::vector<std::string>{"切换普通交易", "预警"}));
  // Without margin trading on this bar there is no switch, in the list or on the bar.
  bar->bRZRQStock = false;
  EXPECT_EQ(titles(bar->submenuEntries(1024)), (std::vector<std::string>{"预警"}));
  kvxTechSetting::getInstance()->setNMenuType(0);
  // The same security is set again to make the bar notice that margin trading is no longer
  // offered. 12310 alone is left: the 1024 item goes along with the switch.
  bar->setPStockInfo(bar->pStockInfo);
  EXPECT_EQ(tags(*bar), (std::vector<int64_t>{12310}));
}

// Two bars stand in the window because the switch is made on one and has to show on both.
TEST_F(BottomBarModeTest, ChoosingTheSwitchChangesEveryBarAndOtherEntriesGoToTheDelegate) {
  auto bar = shownBar(600), other = shownBar(540);
  ASSERT_EQ(tags(*bar), (std::vector<int64_t>{12310, 1024, 77889}));
  // Row 0 is the switch. The bar handles it itself, which is why the receiver is still empty
  // afterwards.
  choose(*bar, 0);
  EXPECT_EQ(kvxTechSetting::getInstance()->nMenuType(), 1);
  EXPECT_EQ(tags(*bar), (std::vector<int64_t>{15010, 1024, 77889}));
  EXPECT_EQ(tags(*other), (std::vector<int64_t>{15010, 1024, 77889}));
  EXPECT_TRUE(receiver->tags.empty());
  // The bar's own switch button goes back.
  screen.driver.tap(button(*other, 77889));
  // Tapped on the other bar this time, so the change is shown to travel in both directions.
  EXPECT_EQ(kvxTechSetting::getInstance()->nMenuType(), 0);
  EXPECT_EQ(tags(*bar), (std::vector<int64_t>{12310, 1024, 77889}));
  // Any other entry, and any other button, reaches the delegate with its number.
  choose(*bar, 1);
  screen.driver.tap(button(*bar, 12310));
  // Row 1 of the list and then the buy button, in that order; the two mode switches left no trace
  // here.
  EXPECT_EQ(receiver->tags, (std::vector<int64_t>{10419, 12310}));
}

TEST(BottomBarFrames, EqualSharesOrAFixedLastButton) {
  // In a width of 375, four equal buttons get 93.75 each. A last button fixed at 120 leaves 255
  // for three, or 85 each. One fixed at 80 is narrower than the equal share, so the others stay at
  // 93.75 and the row ends at 3 * 93.75 + 80 = 361.25. A single fixed button is first and last at
  // once.
  struct Case {
    double fixed;
    size_t count;
    double each, last, end;
  } cases[] = {{0, 4, 93.75, 93.75, 375}, {120, 4, 85, 120, 375}, {80, 4, 93.75, 80, 361.25}, {120, 1, 120, 120, 120}};
  for (const auto& c : cases) {
    auto f = KVXBottomOperateView::buttonFrames(375, 44, c.count, c.fixed);
    ASSERT_EQ(f.size(), c.count);
    EXPECT_DOUBLE_EQ(f.front().size.width, c.each) << c.fixed;
    EXPECT_DOUBLE_EQ(f.back().size.width, c.last) << c.fixed;
    EXPECT_DOUBLE_EQ(f.back().origin.x + f.back().size.width, c.end) << c.fixed;
  }
  // No items must give an empty list, not a share computed from a count of zero.
  EXPECT_TRUE(KVXBottomOperateView::buttonFrames(375, 44, 0, 0).empty());
}


// The bar as shipped: five items, the fifth the "more" button; the watch-list item follows
// the security's membership.
struct BottomBarItemsTest : BottomBarModeTest {
  // The base setup writes its own configuration first and this one then replaces the file, so the
  // order of the two steps matters.
  void SetUp() override {
    BottomBarModeTest::SetUp();
    // The top-level lists serve an ordinary share, and the "ThreeBoard" dictionary holds the lists
    // for the transfer security of the tests. Its items cover the direction field in three forms:
    // 1, 0 and left out.
    configFile("<key>buttons</key><array><string>12310|买入|kvxQuickBuy.png</string><string>12311|卖出</string>"
               "<string>10101|自选|kvxQuickAdd.png|kvxQuickDel.png</string><string>10419|预警</string>"
               "<string>1024|更多|||1</string></array>\n"
               "<key>submenu1024</key><array><string>77889|切换交易</string><string>12340|撤单</string></array>\n"
               "<key>submenu2000</key><array><string>10419|预警</string></array>\n"
               "<key>ThreeBoard</key><dict><key>buttons</key><array><string>13040|撤单|||0</string>"
               "<string>10419|预警|||0|1</string><string>10101|自选</string><string>2000|提醒|||1|0</string>"
               "<string>1024|更多|||1</string></array>"
               "<key>submenu1024</key><array><string>12340|撤单</string><string>10419|预警</string></array>"
               "<key>submenu2000</key><array><string>10419|预警</string></array></dict>\n");
    // The watch list outlives a test, so it is emptied here and each test starts with its security
    // unlisted.
    for (const auto& s : kvxUserStock::GetUserStockArray())
      if (s.isDictionary()) kvxUserStock::DelUserStock(s.dictionary());
  }
  // One test turns this feature off, so it is turned on again for the tests that follow.
  void TearDown() override {
    kvxFuctionListObj::getShareInstance()->setBShowBuyWithStockProp(true);
    BottomBarModeTest::TearDown();
  }
  // The bar first shows an ordinary share and then receives the transfer security, so it has to
  // change over to the other market's items. The second layout gives the new buttons their frames.
  std::shared_ptr<KVXBottomOperateView> transferBar(const std::string& property) {
    auto bar = shownBar(600);
    auto stock = std::make_shared<kvxStockInfo>();
    stock->setStockCode(std::string("830001"));
    stock->setStockType(0x1105);
    stock->setStockProp(property);
    bar->setPStockInfo(stock);
    screen.window->layoutIfNeeded();
    return bar;
  }
  bool menuShown() { return screen.window->viewWithTag(30840) != nullptr; }
};

TEST_F(BottomBarItemsTest, TheFifthIsTheMoreButtonAndTheWatchListItemFollowsMembership) {
  auto bar = shownBar(600);
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(std::string("600000"));
  stock->setStockName(std::string("浦发银行"));
  stock->setStockType(0x1101);
  bar->setPStockInfo(stock);
  screen.window->layoutIfNeeded();
  ASSERT_EQ(tags(*bar), (std::vector<int64_t>{12310, 12311, 10101, 10419, 1024}));
  // The configured title is "更多", but the fifth position takes the "more" title instead. Five
  // equal shares of 375 are 75 wide, so this button starts at 4 * 75 = 300.
  ui::Button* more = button(*bar, 1024);
  EXPECT_EQ(more->currentTitle(), KVXBottomOperateView::kMoreTitle);
  EXPECT_EQ(more->frame(), cg::Rect(300, 0, 75, 44));
  EXPECT_EQ(button(*bar, 10101)->currentTitle(), "自选");
  // Added elsewhere: the next security update redraws the item as the removal.
  ASSERT_TRUE(kvxUserStock::AddUserStock(stock->GetStockDict()));
  // The security is unchanged, so it is the changed membership that makes the bar rebuild;
  // bAddUserStock records the state it was built with.
  bar->setPStockInfo(stock);
  EXPECT_TRUE(bar->bAddUserStock);
  EXPECT_EQ(button(*bar, 10101)->currentTitle(), KVXBottomOperateView::kWatchListRemoveTitle);
  kvxUserStock::DelUserStock(stock->GetStockDict());
  bar->setPStockInfo(stock);
  EXPECT_EQ(button(*bar, 10101)->currentTitle(), "自选");
  // The "more" list opens at the button with the switch and the withdraw page.
  screen.window->layoutIfNeeded();
  // The removal above rebuilt the bar, hence the layout just before and the fresh lookup of the
  // button.
  screen.driver.tap(button(*bar, 1024));
  screen.driver.settle();
  ASSERT_TRUE(menuShown());
  EXPECT_EQ(titles(bar->ayPopMenuData), (std::vector<std::string>{"切换到融资融券交易", "撤单"}));
}

TEST_F(BottomBarItemsTest, ATransferSecurityBoughtByPropertyTradesInTheItemsDirection) {
  // "sent" lists the numbers the delegate must receive and "menu" tells whether a list is open
  // afterwards. With the feature on and a long property starting with C, 13040 turns into 12340,
  // direction 1 into buy 12310, and direction 0 or a missing one into sell 12311. 2000 sells
  // although its submenu flag is 1, while 1024 still opens its list. "C123" and a property
  // starting with A leave the item's own number alone.
  struct Case {
    const char* name;
    std::string property;
    bool byProperty;
    int64_t tapped;
    std::vector<int64_t> sent;
    bool menu;
  } cases[] = {
      {"withdraw item", "C1234567890", true, 13040, {12340}, false},
      {"buy direction", "C1234567890", true, 10419, {12310}, false},
      {"short item sells", "C1234567890", true, 10101, {12311}, false},
      {"direction 0 sells", "C1234567890", true, 2000, {12311}, false},
      {"1024 keeps its list", "C1234567890", true, 1024, {}, true},
      {"short property", "C123", true, 10419, {10419}, false},
      {"other property", "A1234567890", true, 13040, {13040}, false},
      // Without the feature a one-entry list still opens.
      {"feature off", "C1234567890", false, 2000, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvxFuctionListObj::getShareInstance()->setBShowBuyWithStockProp(c.byProperty);
    // One receiver serves all the cases, so what the previous one sent is cleared.
    receiver->tags.clear();
    auto bar = transferBar(c.property);
    screen.driver.tap(button(*bar, c.tapped));
    screen.driver.settle();
    EXPECT_EQ(receiver->tags, c.sent);
    EXPECT_EQ(menuShown(), c.menu);
    // The list is closed and its animation run out, otherwise the next case would still find it by
    // its tag.
    kvxPopMenuListView::kvxPopMenuListDisAppear();
    screen.driver.advance(1);
    screen.driver.settle();
    // The next bar is placed at the same spot, so this one must leave the window first.
    bar->removeFromSuperview();
  }
}

TEST_F(BottomBarItemsTest, AOneEntryListIsTakenAtOnce) {
  // Both lists hold one entry, so the difference between 2000 and 1024 cannot come from their
  // length.
  configFile("<key>buttons</key><array><string>2000|提醒|||1</string><string>1024|更多|||1</string></array>\n"
             "<key>submenu2000</key><array><string>10419|预警</string></array>\n"
             "<key>submenu1024</key><array><string>10419|预警</string></array>\n");
  // The shared configuration is dropped after the file is rewritten, so the bar reads the new
  // lists.
  kvxBottomViewConfig::resetForTests();
  auto bar = shownBar(600);
  screen.driver.tap(button(*bar, 2000));
  screen.driver.settle();
  EXPECT_EQ(receiver->tags, (std::vector<int64_t>{10419}));
  EXPECT_FALSE(menuShown());
  // 1024 always shows its list.
  screen.driver.tap(button(*bar, 1024));
  screen.driver.settle();
  EXPECT_TRUE(menuShown());
  // Still one number: opening the list of 1024 has sent nothing by itself.
  EXPECT_EQ(receiver->tags, (std::vector<int64_t>{10419}));
}

TEST_F(BottomBarItemsTest, EntriesWithoutADelegateGoToTheRouterAndPlaceholdersAreTold) {
  kvxRegistryScope registry;
  std::vector<std::pair<int64_t, std::string>> routed;
  // Takes the router's place and records the message number with the code of the security passed
  // along. A missing argument or one of another type is recorded as an empty code.
  kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [&](const ns::Array& a) {
    auto s = a.size() > 1 ? a[1].objectAs<kvxStockInfo>() : nullptr;
    routed.emplace_back(a.at(0).integerValue(), s ? s->stockCode() : "");
    return ns::Value(int64_t(1));
  });
  auto bar = shownBar(600);
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(std::string("600000"));
  stock->setStockType(0x1101);
  bar->setPStockInfo(stock);
  bar->runEntry("12340|撤单");
  EXPECT_EQ(receiver->tags, (std::vector<int64_t>{12340}));
  EXPECT_TRUE(routed.empty());
  // An empty weak pointer takes the delegate away, so the same entry now goes to the router. The
  // empty entry after it is dropped, which the single recorded pair shows.
  bar->setKvxDelegate({});
  bar->runEntry("12340|撤单");
  bar->runEntry("");
  EXPECT_EQ(routed, (std::vector<std::pair<int64_t, std::string>>{{12340, "600000"}}));
  // The placeholder, and the similar-K-line page while its service is not configured here.
  for (const char* entry : {"10001|升级", "10010|相似K线"}) {
    SCOPED_TRACE(entry);
    // Both entries end in the same notice, 10010 because it has no address to open without a host
    // setting. Confirming closes the notice, so the second round cannot find the first one's text.
    bar->runEntry(entry);
    screen.driver.settle();
    ASSERT_TRUE(screen.driver.findByText("\n功能升级中，敬请期待..."));
    screen.driver.tap(screen.driver.findByText("确定"));
    screen.driver.settle();
    EXPECT_FALSE(screen.driver.findByText("\n功能升级中，敬请期待..."));
  }
  // There is no delegate at this point, and still neither entry was passed on to the router.
  EXPECT_EQ(routed.size(), 1u);
}

TEST_F(BottomBarItemsTest, TheWatchListToggleFromOutsideFlipsAndReports) {
  auto bar = shownBar(600);
  // This button is made by the test and is not one of the bar's items, as when a page supplies its
  // own toggle.
  bar->btnAddOrDel = ui::Button::buttonWithType(ui::ButtonType::Custom);
  bar->btnAddOrDel->setTag(10101);
  bar->addOrDel(*bar->btnAddOrDel);
  EXPECT_TRUE(bar->btnAddOrDel->isSelected());
  auto other = ui::Button::buttonWithType(ui::ButtonType::Custom);
  other->setTag(10419);
  bar->addOrDel(*other);
  EXPECT_FALSE(other->isSelected());
  bar->addOrDel(*bar->btnAddOrDel);
  EXPECT_FALSE(bar->btnAddOrDel->isSelected());
  // All three calls are reported, but the selection flipped just for 10101: on, then off again.
  EXPECT_EQ(receiver->tags, (std::vector<int64_t>{10101, 10419, 10101}));
}

TEST_F(BottomBarItemsTest, TheSimilarKLineAddressNamesTheSecurityAndTheUser) {
  // The host setting must be in the file before the system settings are loaded.
  bundle.write("kvx.bundle/plist/kvxSystermSetting.plist",
               *ns::plistToXml(ns::Dictionary{{"kvxSimilarKLineHost", "https://kline.example/"}}));
  KVXCSystermConfig::resetForTests();
  KVXCSystermConfig::initShareClass();
  const std::string anonymous = KVXBottomOperateView::similarKLineAddress("600000", "浦发 银行", "");
  // The name is percent-encoded as UTF-8 with the space as %20. An empty mobile number leaves the
  // userId parameter out altogether.
  EXPECT_EQ(anonymous, "https://kline.example/similarKline?securityId=600000&securityName=%E6%B5%A6%E5%8F%91%20%E9%93%B6%E8%A1%8C");
  const std::string named = KVXBottomOperateView::similarKLineAddress("600000", "x", "13800000000");
  // The text after the "plwa" prefix is checked by its length alone, 40 characters, so the mobile
  // number itself does not need to appear.
  EXPECT_EQ(named.rfind("https://kline.example/similarKline?securityId=600000&securityName=x&userId=plwa", 0), 0u);
  EXPECT_EQ(named.size(), std::string("https://kline.example/similarKline?securityId=600000&securityName=x&userId=plwa").size() + 40);
  KVXCSystermConfig::resetForTests();
  // Without the host setting the address is empty, the case in which the list entry shows the
  // notice instead of a page.
  EXPECT_EQ(KVXBottomOperateView::similarKLineAddress("600000", "x", ""), "");
}

TEST_F(BottomBarItemsTest, ATallScreenKeepsTheHomeIndicatorBandClear) {
  // The device facts are shared, so they are kept here and put back before the first assertion,
  // which could otherwise leave the test with them changed.
  const dev::DeviceFacts was = dev::facts();
  dev::DeviceFacts tall = was;
  tall.screenSize = {375, 812};
  dev::setFacts(tall);
  auto bar = KVXBottomOperateView::initWithFrame(cg::Rect(0, 0, 375, 83));
  bar->setPStockInfo(std::make_shared<kvxStockInfo>());
  bar->layoutIfNeeded();
  dev::setFacts(was);
  ASSERT_FALSE(bar->ayButtonView.empty());
  // The bar is 83 high and its buttons 49, which leaves 34 points free at the foot.
  EXPECT_DOUBLE_EQ(bar->ayButtonView[0]->frame().size.height, 49);
  // With the former screen back the same bar uses its full 83, so the band is worked out at each
  // layout. Nothing on the bar itself changed, hence the explicit request.
  bar->setNeedsLayout();
  bar->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(bar->ayButtonView[0]->frame().size.height, 83);
}

}  // namespace
