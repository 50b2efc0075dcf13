#include "kvxUINewTitleView.h"

#include <gtest/gtest.h>

#include "device/Device.h"
#include "kvxControlsTestSupport.h"

namespace {

struct UINewTitleViewOwner : KVXUIBaseViewDelegate, kvxUINewTitleViewDelegate {
  std::vector<std::pair<int32_t, std::string>> clicks;
  void kvxNewTitleClick(kvxUINewTitleView&, int32_t id, const std::string& params) override {
    clicks.emplace_back(id, params);
  }
};

struct NewTitleTest : ::testing::Test {
  uitest::Screen screen;
  std::shared_ptr<UINewTitleViewOwner> owner = std::make_shared<UINewTitleViewOwner>();
  std::shared_ptr<kvxUINewTitleView> bar = std::make_shared<kvxUINewTitleView>(cg::Rect(0, 0, 320, 64));
  NewTitleTest() {
    bar->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(owner));
    screen.window->addSubview(bar);
  }
};

TEST_F(NewTitleTest, TappingTheRightSegmentSelectsItAndReportsItsNumber) {
  bar->setSegControlItems({"1001|Quotes", "", "plain", "1002|News"});
  EXPECT_EQ(bar->aySegItem(), (std::vector<std::string>{"1001|Quotes", "1002|News"}));
  bar->setTextColor(cg::Color::rgb255(100, 100, 100), cg::Color::rgb255(255, 0, 0));
  bar->setTextFontSize(12, 18);
  screen.driver.settle();
  EXPECT_EQ(bar->pLeftBtn()->currentTitle(), "Quotes");
  EXPECT_EQ(bar->pRightBtn()->currentTitle(), "News");
  EXPECT_EQ(bar->getFunctionIDInSegControl(), 1001);

  screen.driver.tap(bar->pRightBtn().get());
  EXPECT_TRUE(bar->on());
  EXPECT_EQ(bar->nCurrentSelect(), 1);
  EXPECT_TRUE(kvxtest::sameRGB(bar->pRightBtn()->currentTitleColor(), 255, 0, 0));
  EXPECT_TRUE(kvxtest::sameRGB(bar->pLeftBtn()->currentTitleColor(), 100, 100, 100));
  EXPECT_EQ(bar->pRightBtn()->titleLabel()->font().pointSize(), 18);
  EXPECT_EQ(bar->pLeftBtn()->titleLabel()->font().pointSize(), 12);
  ASSERT_EQ(owner->clicks.size(), 1u);
  EXPECT_EQ(owner->clicks[0], std::make_pair(1002, std::string("1002|News")));
  EXPECT_EQ(bar->getFunctionIDInSegControl(), 1002);

  screen.driver.tap(bar->pLeftBtn().get());
  EXPECT_FALSE(bar->on());
  EXPECT_EQ(owner->clicks.back().first, 1001);
}

TEST_F(NewTitleTest, FallbacksAndAnOutOfRangeSelection) {
  bar->setTextFontSize(0, 0);
  bar->fSepWidth = 0;
  bar->setSegControlItems({"1001|Quotes"});
  screen.driver.settle();
  EXPECT_EQ(bar->pLeftBtn()->titleLabel()->font().pointSize(), 15);
  EXPECT_EQ(bar->pRightBtn()->titleLabel()->font().pointSize(), 15);
  const double b = (320 - 22 - 0.5) / 2;
  EXPECT_EQ(bar->pLeftBtn()->frame().size.width, b);
  EXPECT_EQ(bar->imageSep()->frame().origin.x, 11 + b);
  EXPECT_EQ(bar->pRightBtn()->frame().origin.x, 11 + b + 11 + 0.5);
  // Only one item: the right segment is silent.
  screen.driver.tap(bar->pRightBtn().get());
  EXPECT_TRUE(owner->clicks.empty());
  EXPECT_EQ(bar->getFunctionIDInSegControl(), -1);
}

}  // namespace
