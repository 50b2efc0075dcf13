// The order screens' quote block: market labels, the title from the chart's answers against
// the simulator, the warning mark, the cleared texts, the push subscription's life and the
// option form, with a PNG.
#include "kvxBuyTrendView.h"

#include <gtest/gtest.h>

#include "SimTrend.h"
#include "kvxAutoPushObj.h"
#include "kvxQuoteFormat.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "kvxTrendTestSupport_test.h"

using namespace qvtest;

namespace {

class BuyTrendTest : public SimTest {
 protected:
  // Outstanding cache work is waited out first, and the shared push object is reset before the
  // base class tears down, so a subscription left by one test does not reach the next.
  void TearDown() override {
    until([] { return kvxTrendView::pendingCacheWork() == 0; });
    kvxAutoPushObj::resetForTests();
    SimTest::TearDown();
  }
  // Keeps to the calling order of the view: requesting on, then the security, then the call that
  // makes the chart ask.
  std::shared_ptr<kvxBuyTrendView> block(const kvxStockInfoPtr& s) {
    auto v = show<kvxBuyTrendView>(cg::Rect(0, 100, 375, 220));
    v->onSetViewRequest(true);
    v->setPStockInfo(s);
    v->setStockInfo(s, true);
    return v;
  }
  kvxsim::Trend trend{sim, market};
};

}  // namespace

TEST(kvxBuyTrendMarket, LabelsOfKinds) {
  // 0x1300 lies in the first range but has an unlisted second digit; 0x5000, 0x6101 and 0 lie
  // outside both ranges.
  struct Case {
    int32_t kind;
    const char* text;
  } cases[] = {{0x1100, "沪"}, {0x1101, "沪"}, {0x1200, "深"}, {0x1201, "深"}, {0x2100, "港"},
               {0x5000, "--"}, {0x1300, "--"}, {0x6101, "--"}, {0, "--"}};
  for (const auto& c : cases) EXPECT_EQ(kvxBuyTrendView::marketText(c.kind), c.text) << std::hex << c.kind;
}

TEST_F(BuyTrendTest, TheTitleFollowsTheChartAndPushIsSubscribedOnce) {
  // Has to be set before the block is made, because initdata copies the switch into the chart.
  kvxAutoPushSwitch.store(1);
  auto v = block(stock("600001", 0x1101));
  ASSERT_TRUE(until([&] { return v->pTrendView->ayTrendValues.size() == 62; }));
  EXPECT_EQ(v->pLabelMarket->text(), "沪");
  EXPECT_EQ(v->pLabelName->text(), "海岳银行");
  kvxsim::Quote q = market.quote(*market.find("600001"));
  // The expected texts come from the simulator's raw figures through the same formatter, with a
  // divisor of 1000 for this security.
  std::string price = kvxFormatPrice(q.last, 2, 1000), change = kvxFormatPrice(q.change(), 2, 1000);
  EXPECT_EQ(v->pLabelData->text().substr(0, 2 + price.size()), "  " + price);
  EXPECT_NE(v->pLabelData->text().find("    " + change + "    "), std::string::npos);
  // The last three bytes are the percent sign and the two closing spaces.
  EXPECT_EQ(v->pLabelData->text().substr(v->pLabelData->text().size() - 3), "%  ");
  EXPECT_NE(v->pLabelMoney->text(), "--");
  cg::Color dir = q.change() > 0 ? kvxThemeHQUpColor() : q.change() < 0 ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
  EXPECT_NEAR(v->pLabelData->textColor().r, dir.r, 0.01);
  EXPECT_NEAR(v->pLabelData->textColor().g, dir.g, 0.01);
  EXPECT_TRUE(v->pLabelJS->isHidden());

  // One subscription after the first answer, for this view.
  auto push = kvxAutoPushObj::getShareInstance();
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 20253));
  // 4353 is 0x1101 in decimal, the form in which subscribe writes the kind.
  EXPECT_EQ(push->nsLastData(), "600001|4353;");
  // The view is cast to the delegate type first, so that both sides point to the same base part of
  // the object.
  EXPECT_EQ(push->delegate().get(), static_cast<kvxAutoPushDelegate*>(v.get()));
  // Later answers do not subscribe again (another subscription taken meanwhile stays).
  auto other = std::make_shared<kvxAutoPushDelegate>();
  // This replaces the view's subscription, so a second subscribe call by the view would show up as
  // a changed text and receiver below.
  push->setAutoPushDataWithString("000001|4609", other);
  v->pTrendView->onRequestData(false);
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 20109));
  // The values are still there from the first answer, so the request count is checked too;
  // settling afterwards gives the second answer time to be applied.
  ASSERT_TRUE(until([&] { return v->pTrendView->ayTrendValues.size() == 62 && sim.requests(20109).size() >= 2; }));
  screen.driver.settle();
  EXPECT_EQ(push->nsLastData(), "000001|4609;");
  EXPECT_EQ(push->delegate(), other);
  // Requesting off cancels it, on renews it.
  v->onSetViewRequest(false);
  // Cancelling clears both the receiver and the remembered text.
  EXPECT_FALSE(push->delegate());
  EXPECT_EQ(push->nsLastData(), "");
  v->onSetViewRequest(true);
  EXPECT_EQ(push->delegate().get(), static_cast<kvxAutoPushDelegate*>(v.get()));
  EXPECT_EQ(push->nsLastData(), "600001|4353;");
  // A push notice makes the chart ask again.
  size_t asked = sim.requests(20109).size();
  // Called directly, as a notice would; the request count is taken beforehand so that only a new
  // request satisfies the wait.
  v->didReceiveAutoPushData({"600001"});
  ASSERT_TRUE(sim.waitForRequests(asked + 1, 10s, 20109));

  screen.driver.settle();
  writePng(screen.driver, "trend_order_screen");
  // The parent's reference has to go as well, or resetting v would not destroy the view and its
  // destructor would not run.
  v->removeFromSuperview();
  v.reset();
  EXPECT_FALSE(push->delegate());
}

TEST_F(BuyTrendTest, TheWarningMarkMovesTheMarketLabelAndClearingResetsTheTexts) {
  auto v = block(stock("600001", 0x1101));
  ASSERT_TRUE(until([&] { return v->pTrendView->ayTrendValues.size() == 62; }));
  v->layoutSubviews();
  EXPECT_DOUBLE_EQ(v->pLabelMarket->frame().origin.x, 0);
  auto chart = v->pTrendView;
  trendtest::Head h;
  h.fresh = 1;
  // Feeds the chart a whole answer by hand in which only StockProp varies, then lays out at once
  // so that the frames can be checked without waiting for a drawing pass.
  auto withProp = [&](const std::string& prop) {
    chart->OnCommNotify(trendtest::reply(*chart, {{"NewMarketNo", "4353"}, {"ErrorNo", "1"}, {"StartPos", "0"}, {"MaxCount", "241"},
                                       {"BinData", trendtest::headText(h)}, {"Grid", trendtest::grid({{100, 50, 10}})},
                                       {"StockProp", prop}},
                             1),
                       0);
    v->layoutSubviews();
  };
  // The sixth character ends up in byte 243, which UpdateData reads as mark 1.
  withProp("0000010000");  // byte 243
  EXPECT_EQ(v->nFXJS, 1);
  EXPECT_FALSE(v->pLabelJS->isHidden());
  EXPECT_EQ(v->pLabelJS->text(), "警");
  // The mark label is 15 wide and is followed by a gap of 2, so the market label starts at 17.
  EXPECT_DOUBLE_EQ(v->pLabelMarket->frame().origin.x, 17);
  EXPECT_DOUBLE_EQ(v->pLabelJS->frame().size.width, 15);
  // The seventh character ends up in byte 244. The sixth is 0 again, otherwise the first mark
  // would still win.
  withProp("0000001000");  // byte 244
  EXPECT_EQ(v->pLabelJS->text(), "退");
  EXPECT_EQ(v->nFXJS, 2);

  v->onClearData();
  EXPECT_EQ(v->pLabelName->text(), "--");
  EXPECT_EQ(v->pLabelMoney->text(), "--");
  EXPECT_EQ(v->pLabelData->text(), "  --.--    --.--    --.--%  ");
  EXPECT_TRUE(v->pLabelJS->isHidden());
  EXPECT_EQ(v->nFXJS, -1);
  v->layoutSubviews();
  // Shows that clearing resets the number the layout depends on, not just the visible texts.
  EXPECT_DOUBLE_EQ(v->pLabelMarket->frame().origin.x, 0);

  // A hidden chart empties the title.
  chart->setHidden(true);
  // Called by hand, so the hidden branch is reached without another answer.
  v->UpdateData(*chart);
  EXPECT_EQ(v->pLabelName->text(), "");
  EXPECT_EQ(v->pLabelData->text(), "");
}

TEST_F(BuyTrendTest, OptionsShowTheirLongNameWithoutAverageLine) {
  auto v = block(stock("10000873", 0x6101));
  // Can be checked before any answer, since setPStockInfo sets it from the kind alone.
  EXPECT_FALSE(v->pTrendView->bShowAvgPriceLine);
  ASSERT_TRUE(until([&] { return !v->pTrendView->ayTrendValues.empty(); }));
  EXPECT_EQ(v->pLabelName->text(), "50ETF购3月2500");
  // A second block with an ordinary stock shows that the average line depends on the kind and is
  // not simply off.
  auto stockBlock = block(stock("600001", 0x1101));
  EXPECT_TRUE(stockBlock->pTrendView->bShowAvgPriceLine);
}
