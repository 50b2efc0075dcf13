#include "KVXBottomOperateView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Log.h"
#include "kvxTestBundle.h"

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
