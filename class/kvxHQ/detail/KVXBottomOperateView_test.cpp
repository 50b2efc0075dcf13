#include "KVXBottomOperateView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Log.h"
#include "kvxPopMenuListView.h"
#include "kvxTechSetting.h"
#include "kvxTestBundle.h"
#include "ui/TableView.h"
#include "ui/TestSupport_test.h"

namespace {

struct BottomBarTest : ::testing::Test {
  kvx::testing::TestBundle bundle;
  void SetUp() override { kvxBottomViewConfig::resetForTests(); }
  void TearDown() override { kvxBottomViewConfig::resetForTests(); }
  void configFile(const std::string& body) {
    bundle.write("kvx.bundle/plist/kvxBottomOperateConfig.plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body + "</dict>\n</plist>\n");
  }
  static std::vector<int64_t> tags(const KVXBottomOperateView& bar) {
    std::vector<int64_t> out;
    for (const auto& b : bar.ayButtonView) out.push_back(b->tag());
    return out;
  }
};

TEST_F(BottomBarTest, WithoutAFileTheBarHasBuyAndSell) {
  auto bar = KVXBottomOperateView::initWithFrame(cg::Rect(0, 0, 375, 44));
  bar->setPStockInfo(std::make_shared<kvxStockInfo>());
  EXPECT_EQ(tags(*bar), (std::vector<int64_t>{12310, 12311}));
}

TEST_F(BottomBarTest, FileItemsWithTitlesAndAShortItemEndsTheBar) {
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
  const std::string whole = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                            "<key>buttons</key><array><string>10101|自选</string><string>10419|预警</string></array>\n"
                            "</dict>\n</plist>\n";
  auto path = bundle.write("kvx.bundle/plist/kvxBottomOperateConfig.plist", whole.substr(0, whole.size() / 2));
  std::vector<std::string> logged;
  ns::setLogSink([&](std::string_view line) { logged.emplace_back(line); });
  auto bar = KVXBottomOperateView::initWithFrame(cg::Rect(0, 0, 375, 44));
  bar->setPStockInfo(std::make_shared<kvxStockInfo>());
  ns::setLogSink({});
  EXPECT_EQ(tags(*bar), (std::vector<int64_t>{12310, 12311}));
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
  std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
  void SetUp() override {
    BottomBarTest::SetUp();
    kvxTechSetting::resetForTests();
    kvxTechSetting::getInstance()->setNMenuType(0);
    configFile("<key>buttons</key><array><string>12310|买入</string><string>1024|更多|||1</string>"
               "<string>77889|切换</string></array>\n"
               "<key>buttonsrzrq</key><array><string>15010|融资买入</string><string>1024|更多|||1</string>"
               "<string>77889|切换</string></array>\n"
               "<key>submenu1024</key><array><string>77889|切换交易</string><string>10419|预警</string>"
               "<string>10055</string></array>\n");
  }
  void TearDown() override {
    kvxPopMenuListView::kvxPopMenuListDisAppear();
    kvxTechSetting::resetForTests();
    BottomBarTest::TearDown();
  }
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
  ui::Button* button(KVXBottomOperateView& bar, int64_t tag) {
    for (const auto& b : bar.ayButtonView)
      if (b->tag() == tag) return b.get();
    return nullptr;
  }
  // Taps the bar's "more" item and the list's row.
  void choose(KVXBottomOperateView& bar, int64_t row) {
    screen.driver.tap(button(bar, 1024));
    screen.driver.settle();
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
  kvxTechSetting::getInstance()->setNMenuType(1);
  EXPECT_EQ(titles(bar->submenuEntries(1024)), (std::vector<std::string>{"切换普通交易", "预警"}));
  // Without margin trading on this bar there is no switch, in the list or on the bar.
  bar->bRZRQStock = false;
  EXPECT_EQ(titles(bar->submenuEntries(1024)), (std::vector<std::string>{"预警"}));
  kvxTechSetting::getInstance()->setNMenuType(0);
  bar->setPStockInfo(bar->pStockInfo);
  EXPECT_EQ(tags(*bar), (std::vector<int64_t>{12310}));
}

TEST_F(BottomBarModeTest, ChoosingTheSwitchChangesEveryBarAndOtherEntriesGoToTheDelegate) {
  auto bar = shownBar(600), other = shownBar(540);
  ASSERT_EQ(tags(*bar), (std::vector<int64_t>{12310, 1024, 77889}));
  choose(*bar, 0);
  EXPECT_EQ(kvxTechSetting::getInstance()->nMenuType(), 1);
  EXPECT_EQ(tags(*bar), (std::vector<int64_t>{15010, 1024, 77889}));
  EXPECT_EQ(tags(*other), (std::vector<int64_t>{15010, 1024, 77889}));
  EXPECT_TRUE(receiver->tags.empty());
  // The bar's own switch button goes back.
  screen.driver.tap(button(*other, 77889));
  EXPECT_EQ(kvxTechSetting::getInstance()->nMenuType(), 0);
  EXPECT_EQ(tags(*bar), (std::vector<int64_t>{12310, 1024, 77889}));
  // Any other entry, and any other button, reaches the delegate with its number.
  choose(*bar, 1);
  screen.driver.tap(button(*bar, 12310));
  EXPECT_EQ(receiver->tags, (std::vector<int64_t>{10419, 12310}));
}

TEST(BottomBarFrames, EqualSharesOrAFixedLastButton) {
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
  EXPECT_TRUE(KVXBottomOperateView::buttonFrames(375, 44, 0, 0).empty());
}

}  // namespace
