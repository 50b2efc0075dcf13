/*
 * Checks the card from push text to route: splitting, the joined body text, the route for each
 * button and direction, and creation by class name. The fixture replaces the app's router with a
 * handler that records message numbers and stock codes, so no real screen opens. Each card is
 * filled, framed and added to the test window in that order, as build reads the fields.
 */
#include "kvxChaogenSharePush.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "kvxAppRoutes.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "ui/TestSupport_test.h"
#include "kvx_test_png.h"

namespace {

struct ChaogenTest : ::testing::Test {
  uitest::Screen screen;
  std::vector<std::pair<int64_t, std::string>> routed;
  void SetUp() override {
    kvxSetRouterHandler([this](int64_t m, const ns::Value& w, const ns::Value&) {
      auto s = w.objectAs<kvxStockInfo>();
      routed.emplace_back(m, s ? s->stockCode() : std::string("<none>"));
    });
  }
  // The handler captures the fixture, so it has to go before the fixture does.
  void TearDown() override { kvxSetRouterHandler(nullptr); }
  std::shared_ptr<kvxChaogenSharePush> card(const std::string& summary, const std::string& code) {
    auto c = std::make_shared<kvxChaogenSharePush>();
    c->fillFromPush(summary, code);
    c->setFrame(cg::Rect(20, 200, 335, 250));
    screen.window->addSubview(c);
    return c;
  }
};

TEST_F(ChaogenTest, SplitsThePushWithMissingPartsEmpty) {
  auto c = card("稳健加仓|2017-03-22 10:31|600001 海岳银行|10.50", "600001|2");
  EXPECT_EQ(c->strBZnr, "稳健加仓");
  EXPECT_EQ(c->strDate, "2017-03-22 10:31");
  EXPECT_EQ(c->strCodeText, "600001 海岳银行");
  EXPECT_EQ(c->strPrice, "10.50");
  EXPECT_EQ(c->buySellType, 2);
  EXPECT_TRUE(screen.driver.findByText("2017-03-22 10:31\n600001 海岳银行\n10.50"));
  if (auto pngFile = kvx::testing::pngPath("chaogen_card")) screen.driver.writeScreenPNG(*pngFile);
  // Without any separator the whole text is the remark, and the code has no direction part, which
  // reads as 0.
  auto shortOne = card("只有备注", "600002");
  EXPECT_EQ(shortOne->strBZnr, "只有备注");
  EXPECT_EQ(shortOne->strDate, "");
  EXPECT_EQ(shortOne->strPrice, "");
  EXPECT_EQ(shortOne->strCode, "600002");
  EXPECT_EQ(shortOne->buySellType, 0);
}

TEST_F(ChaogenTest, FollowOpensTheOrderOfTheDirectionAndDetailTheQuotePage) {
  struct Case {
    const char* code;
    // Direction 3 expects an empty list: nothing is routed, yet the card must still be gone.
    std::vector<std::pair<int64_t, std::string>> want;
  } cases[] = {{"600001|1", {{12310, "600001"}}}, {"600001|2", {{12311, "600001"}}}, {"600001|3", {}}};
  for (const auto& k : cases) {
    routed.clear();
    auto c = card("a|b|c|d", k.code);
    // The search is limited to this card's own subviews.
    screen.driver.tap(screen.driver.findByText("跟", c.get()));
    EXPECT_EQ(routed, k.want) << k.code;
    EXPECT_FALSE(c->superview()) << k.code;  // removed in every case
  }
  routed.clear();
  auto c = card("a|b|600009 名|", "600009|1");
  screen.driver.tap(screen.driver.findByText("详细", c.get()));
  EXPECT_EQ(routed, (std::vector<std::pair<int64_t, std::string>>{{12051, "600009"}}));
  auto closed = card("a|b|c|d", "600001|1");
  // Closing is called by tag here, since the close button shows either a picture or "×" depending
  // on whether the image loads.
  closed->btnClick(kvxChaogenSharePush::kTagClose);
  EXPECT_FALSE(closed->superview());
}

TEST_F(ChaogenTest, ThePushHandlingMakesItByName) {
  kvxRegisterFollowTradeViews();
  // No frame is given, so no content is built; only the fields set by name are checked.
  auto v = kvxCreateObjectAs<ui::View>("kvxChaogenSharePush");
  ASSERT_TRUE(v);
  kvxperformSelector(v, ns::Value("setStrCode:"), ns::Value("600003"));
  kvxperformSelector(v, ns::Value("setBuySellType:"), ns::Value(int64_t(1)));
  auto c = std::dynamic_pointer_cast<kvxChaogenSharePush>(v);
  EXPECT_EQ(c->strCode, "600003");
  EXPECT_EQ(c->buySellType, 1);
}

}  // namespace
