// The money-flow bars: request and answer of 20130 against the simulator, the category
// shown, bar heights and captions, and the picture.
#include "kvxTrendFundBarView.h"

#include <gtest/gtest.h>

#include "SimMoneyFlow.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxTrendBarView.h"

using namespace qvtest;

namespace {

class FundBarTest : public SimTest {
 protected:
  std::shared_ptr<kvxTrendFundBarView> bars(const cg::Rect& frame = cg::Rect(0, 0, 300, 240)) {
    auto v = show<kvxTrendFundBarView>(frame);
    v->setStockInfo(stock("600001", 0x1101), false);
    return v;
  }
  // An answer of the view's current request with these "Grid" rows.
  std::shared_ptr<kvxNewMSParse> flowAnswer(kvxHqBaseView& v, const std::string& grid, const std::string& action = "20130") {
    return answer({{"Action", action}, {"Reqno", kvxMakeReqno(v.kvxReceiverKey(), v.requestNumber())}, {"Grid", grid}});
  }
  kvxsim::MoneyFlow flow{sim, market};
};

const std::string kFundBarRows = "类别|流入|流出|净流入\r\n主力|3000.5|1500|1500.5\r\n超大单|1|1|0\r\n大单|1|1|0\r\n散户|10|20|-10";

}  // namespace

TEST_F(FundBarTest, AsksTheServerAndTakesTheCategoriesOfItsAnswer) {
  connectQuoteChannel();
  auto v = bars();
  v->onSetViewRequest(true);
  v->onRequestData(true);
  ASSERT_TRUE(until([&] { return !v->ayFundValues.empty(); }));
  auto r = sim.requests(20130).at(0);
  EXPECT_EQ(r.fields.get("AccountIndex").text(), "2");
  EXPECT_EQ(r.fields.get("StockCode").text(), "600001");
  EXPECT_EQ(r.fields.get("NewMarketNo").text(), std::to_string(0x1101));
  // Rows 2 and 3 (order sizes) are skipped: 主力, 散户, 机构, 大户.
  ASSERT_EQ(v->ayFundValues.size(), 4u);
  EXPECT_EQ(v->ayTitle.size(), 4u);
  EXPECT_EQ(v->ayFundValues[0]->nsKind(), "主力");
  EXPECT_EQ(v->ayFundValues[1]->nsKind(), "散户");
  EXPECT_EQ(v->ayFundValues[3]->nKind(), 2);
  EXPECT_EQ(v->shownFlows(), v->ayFundValues[0]);
  // The price record came with it.
  EXPECT_NE(v->GetNewPriceData()->lPreClosePrice, 0);
}

TEST_F(FundBarTest, WithoutASecurityNothingIsSent) {
  connectQuoteChannel();
  auto v = show<kvxTrendFundBarView>(cg::Rect(0, 0, 300, 240));
  v->onSetViewRequest(true);
  uint16_t before = v->requestNumber();
  v->onRequestData(true);
  EXPECT_EQ(v->requestNumber(), before);
  v->setStockInfo(stock("", 0x1101), false);
  v->onRequestData(true);
  EXPECT_EQ(v->requestNumber(), before);
}

TEST_F(FundBarTest, FullAndHalfBarsAndTheNetCaption) {
  auto v = bars();
  v->OnCommNotify(flowAnswer(*v, kFundBarRows), 0);
  ASSERT_EQ(v->ayFundValues.size(), 2u);
  auto g = kvxFundBarLayout(v->bounds(), *v->shownFlows());
  EXPECT_DOUBLE_EQ(g.O, 0.5 * 240 - 40);
  EXPECT_DOUBLE_EQ(g.in.height(), g.O);
  EXPECT_NEAR(g.out.height(), g.O / 2, 0.01);  // 1500 of 3000.5
  EXPECT_DOUBLE_EQ(g.in.maxY(), g.H);    // grows up from the base line
  EXPECT_DOUBLE_EQ(g.out.y(), g.H);      // hangs below it
  EXPECT_DOUBLE_EQ(g.B, 40);             // columns (300 - 60) / 3 = 80 wide
  EXPECT_DOUBLE_EQ(g.in.x(), 30 + 20);
  auto ctx = drawRecorded(*v);
  EXPECT_TRUE(recordedText(*ctx, "主力流入"));
  EXPECT_TRUE(recordedText(*ctx, "主力流出"));
  EXPECT_TRUE(recordedText(*ctx, "主力净流入"));
  EXPECT_TRUE(recordedText(*ctx, "3000.5万"));
  EXPECT_TRUE(recordedText(*ctx, "1500万"));
  ASSERT_TRUE(v->zlInView && v->zlOutView && v->zlJEView);
  EXPECT_EQ(v->zlInView->frame(), g.in);
  EXPECT_EQ(v->zlOutView->frame(), g.out);
  EXPECT_EQ(v->zlInView->nDirection(), 1);
  EXPECT_EQ(v->zlOutView->nDirection(), 0);
  EXPECT_EQ(v->zlJEView->nDirection(), 1);

  screen.driver.advance(1.0);
  screen.driver.settle();
  auto bmp = screen.driver.renderScreen(1);
  // Red to orange inflow, teal to blue outflow.
  EXPECT_TRUE(hasColour(*bmp, cg::Rect(g.in.x(), g.in.y(), g.B, 4), cg::Color::rgb255(229, 36, 8)));
  EXPECT_TRUE(hasColour(*bmp, cg::Rect(g.out.x(), g.out.maxY() - 4, g.B, 4), cg::Color::rgb255(0, 97, 167)));
  writePng(screen.driver, "fundbars_inflow");
}

TEST_F(FundBarTest, ANegativeNetHangsBelowTheBaseLineWithoutItsSign) {
  auto v = bars();
  v->OnCommNotify(flowAnswer(*v, "t|i|o|n\r\n主力|1000|4000|-3000"), 0);
  auto g = kvxFundBarLayout(v->bounds(), *v->shownFlows());
  EXPECT_TRUE(g.netOut);
  EXPECT_DOUBLE_EQ(g.net.y(), g.H);
  EXPECT_DOUBLE_EQ(g.net.height(), g.O * 3000 / 4000);
  auto ctx = drawRecorded(*v);
  EXPECT_TRUE(recordedText(*ctx, "主力净流出"));
  auto* amount = recordedText(*ctx, "3000万");
  ASSERT_TRUE(amount);
  EXPECT_FALSE(recordedText(*ctx, "-3000万"));
  EXPECT_LT(amount->bounds.y(), g.H);  // above the base line, in the down colour
  EXPECT_EQ(v->zlJEView->nDirection(), 0);
  EXPECT_EQ(v->zlJEView->frame(), g.net);
  screen.driver.advance(1.0);
  auto bmp = screen.driver.renderScreen(1);
  EXPECT_TRUE(hasColour(*bmp, cg::Rect(g.net.x(), g.net.y() + 1, g.B, 4), cg::Color::rgb255(0, 173, 201)));
  writePng(screen.driver, "fundbars_net_outflow");
}

TEST_F(FundBarTest, ZeroAmountsGiveZeroHeightsAndShownBarsKeepTheirs) {
  auto v = bars();
  v->OnCommNotify(flowAnswer(*v, "t|i|o|n\r\n主力|0|0|0"), 0);
  auto g = kvxFundBarLayout(v->bounds(), *v->shownFlows());
  EXPECT_EQ(g.in.height(), 0);
  EXPECT_EQ(g.out.height(), 0);
  EXPECT_EQ(g.net.height(), 0);
  drawRecorded(*v);
  ASSERT_TRUE(v->zlInView);
  // A new bar with nothing to show stays without a frame.
  EXPECT_TRUE(v->zlInView->frame().isEmpty());
  v->OnCommNotify(flowAnswer(*v, kFundBarRows), 0);
  drawRecorded(*v);
  cg::Rect shown = v->zlInView->frame();
  EXPECT_GT(shown.height(), 0);
  v->OnCommNotify(flowAnswer(*v, "t|i|o|n\r\n主力|abc|0|0"), 0);  // not a number: 0
  drawRecorded(*v);
  EXPECT_EQ(v->zlInView->frame(), shown);
}

TEST_F(FundBarTest, TheShownCategoryAndAnswersThatAreNotTaken) {
  auto v = bars();
  v->OnCommNotify(flowAnswer(*v, "t|i|o|n\r\n机构|1|2|-1\r\nskip|0|0|0\r\nskip|0|0|0\r\n散户|5|1|4\r\n大户|3|1|2\r\nshort|1|2"), 0);
  ASSERT_EQ(v->ayFundValues.size(), 3u);
  EXPECT_EQ(v->shownFlows()->nsKind(), "大户");  // no 主力 row: the last one
  // Another view's or an older request's answer touches nothing.
  auto other = answer({{"Action", "20130"}, {"Reqno", kvxMakeReqno(v->kvxReceiverKey(), v->requestNumber() + 1)},
                       {"Grid", kFundBarRows}});
  v->OnCommNotify(other, 0);
  EXPECT_EQ(v->ayFundValues.size(), 3u);
  // This view's answer of another function empties the lists.
  v->OnCommNotify(flowAnswer(*v, kFundBarRows, "20131"), 0);
  EXPECT_TRUE(v->ayFundValues.empty());
  EXPECT_FALSE(v->shownFlows());
  EXPECT_EQ(v->OnCommNotify(nullptr, 0), 0u);
}
