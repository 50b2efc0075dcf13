// The day's fund-flow chart: its requests against the simulator, amounts, placement by the
// host chart, the legend and the cursor.
#include "KVXUIFundFlowsView.h"

#include <gtest/gtest.h>

#include "SimTrend.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxTrendView.h"
#include "kvx_test_queues.h"

using namespace qvtest;

namespace {

class FundFlowsViewTest : public SimTest {
 protected:
  std::shared_ptr<KVXUIFundFlowsView> flows(bool request = true) {
    if (request) connectQuoteChannel();
    auto v = show<KVXUIFundFlowsView>(cg::Rect(0, 0, 375, 100));
    v->fLeftWidth = 40;
    v->nMaxCount = 241;
    v->setStockInfo(stock("600001", 0x1101), false);
    if (request) v->setHidden(false);
    return v;
  }
  std::shared_ptr<kvxNewMSParse> rows(KVXUIFundFlowsView& v, const std::string& text) {
    return answer({{"Action", "20118"}, {"Reqno", kvxMakeReqno(v.kvxReceiverKey(), v.requestNumber())}, {"BinData", text}});
  }
  kvxsim::Trend trend{sim, market};
};

}  // namespace

TEST(KVXUIFundFlowsView, Amounts) {
  EXPECT_FLOAT_EQ(KVXUIFundFlowsView::NSstringChangFloat("1.5亿"), 15000);
  EXPECT_FLOAT_EQ(KVXUIFundFlowsView::NSstringChangFloat("-3200万"), -3200);
  EXPECT_FLOAT_EQ(KVXUIFundFlowsView::NSstringChangFloat("12"), 1);  // the last character is the unit
  EXPECT_FLOAT_EQ(KVXUIFundFlowsView::NSstringChangFloat(""), 0);
  EXPECT_EQ(KVXUIFundFlowsView::axisText(15000), "1.50亿");
  EXPECT_EQ(KVXUIFundFlowsView::axisText(-3200), "-3200.00万");
  EXPECT_EQ(KVXUIFundFlowsView::axisText(10000), "10000.00万");
  EXPECT_EQ(KVXUIFundFlowsView::ValueSubstring("1234.56万"), "1234万");
  EXPECT_EQ(KVXUIFundFlowsView::ValueSubstring("1.23亿"), "1.23亿");
}

TEST_F(FundFlowsViewTest, LoadsTheDayThenAsksForTheLastRow) {
  auto v = flows();
  ASSERT_TRUE(until([&] { return v->ayFundFlowsValues.size() == 62; }));
  auto r = sim.requests(20118)[0];
  EXPECT_EQ(r.fields.get("StartPos").text(), "0");
  EXPECT_EQ(r.fields.get("MaxCount").text(), "1000");
  EXPECT_EQ(v->netValues.size(), 62u);
  EXPECT_EQ(v->ayFundFlowsValues[0]->pTime, "09:30");
  market.setTime({20170322, 10, 32});
  v->onRequestData(false);
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 20118));
  r = sim.requests(20118)[1];
  EXPECT_EQ(r.fields.get("StartPos").text(), "61");
  EXPECT_EQ(r.fields.get("MaxCount").text(), "1");
  // The server sends the last row again: it replaces the record instead of adding a minute.
  ASSERT_TRUE(until([&] { return v->ayFundFlowsValues.size() == 63; }));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(v->ayFundFlowsValues.size(), 63u);
  EXPECT_EQ(v->ayFundFlowsValues.back()->pTime, "10:32");
}

TEST_F(FundFlowsViewTest, RowsAreReplacedOrAppendedAndNeverOutgrowTheValues) {
  auto v = flows(false);
  v->onSetViewRequest(true);
  v->onRequestData(false);
  std::string text = "时间|净|主|大|中|散";
  for (int i = 0; i < 1200; ++i) text += "\r\n" + std::to_string(i) + "|" + std::to_string(i) + "万|1万|2万|3万|4万";
  text += "\r\nshort|row";
  v->OnCommNotify(rows(*v, text), 0);
  ASSERT_EQ(v->ayFundFlowsValues.size(), 1200u);
  ASSERT_EQ(v->netValues.size(), 1200u);
  EXPECT_FLOAT_EQ(v->netValues[1199], 1199);
  v->OnCommNotify(rows(*v, "h\r\n1199|1.5亿|1万|2万|3万|4万\r\n1200|-3200万|1万|2万|3万|4万"), 0);
  ASSERT_EQ(v->ayFundFlowsValues.size(), 1201u);
  EXPECT_FLOAT_EQ(v->netValues[1199], 15000);
  EXPECT_FLOAT_EQ(v->netValues[1200], -3200);
  // Another request's answer is ignored.
  auto other = answer({{"Action", "20118"}, {"Reqno", kvxMakeReqno(v->kvxReceiverKey(), v->requestNumber() + 1)},
                       {"BinData", "h\r\n9|1万|1万|1万|1万|1万"}});
  v->OnCommNotify(other, 0);
  EXPECT_EQ(v->ayFundFlowsValues.size(), 1201u);
}

TEST_F(FundFlowsViewTest, PlacedByTheHostAndTheLegendAtTheCursor) {
  auto v = flows(false);
  v->onSetViewRequest(true);
  v->onRequestData(false);
  v->OnCommNotify(rows(*v, "h\r\n09:30|100万|60万|30万|-25万|35万\r\n09:31|1.5亿|1.2亿|1234.56万|-3万|1万\r\n"
                           "09:32|-3200万|-1000万|-500万|10万|-2710万"), 0);
  ASSERT_EQ(v->ayFundFlowsValues.size(), 3u);
  auto ctx = drawRecorded(*v);
  EXPECT_FLOAT_EQ(v->fTwoPointWidth, (375 - 40) / 241.0f);
  // The first point at the axis + 1; the labels of the range on the axis.
  bool first = false;
  for (const auto& r : ctx->recordsOf("stroke"))
    if (std::fabs(r.bounds.origin.x - 41) < 1.5 && r.bounds.size.width < v->fTwoPointWidth + 2) first = true;
  EXPECT_TRUE(first);
  EXPECT_TRUE(recordedText(*ctx, "1.50亿"));
  EXPECT_TRUE(recordedText(*ctx, "-3200.00万"));
  // A cursor left of the line shows the latest minute; at minute 1 its figures.
  EXPECT_TRUE(recordedText(*ctx, "净-3200万"));
  v->pCurPoint = cg::Point(40 + v->fTwoPointWidth * 1.5, 50);
  ctx = drawRecorded(*v);
  EXPECT_TRUE(recordedText(*ctx, "净1.5亿"));
  EXPECT_TRUE(recordedText(*ctx, "大1234万"));
  // The cursor line is clamped to the line's start.
  v->bCursorLine = true;
  v->pCurPoint = cg::Point(5, 50);
  drawRecorded(*v);
  EXPECT_FLOAT_EQ(static_cast<float>(v->pCurPoint.x), 41);

  // With no records: the key.
  v->ayFundFlowsValues.clear();
  v->netValues.clear();
  ctx = drawRecorded(*v);
  EXPECT_TRUE(recordedText(*ctx, "-净"));
  EXPECT_TRUE(recordedText(*ctx, "-散"));
}

TEST_F(FundFlowsViewTest, ATapTogglesTheLineADragLeavesItOn) {
  auto v = flows(false);
  screen.driver.tapAt(cg::Point(100, 50));
  EXPECT_TRUE(v->bCursorLine);
  screen.clock.advance(std::chrono::seconds(2));
  screen.driver.tapAt(cg::Point(100, 50));
  EXPECT_FALSE(v->bCursorLine);
  screen.driver.drag(cg::Point(100, 50), cg::Point(150, 50));
  EXPECT_TRUE(v->bCursorLine);
  screen.driver.drag(cg::Point(150, 50), cg::Point(120, 50));
  EXPECT_TRUE(v->bCursorLine);
}

TEST_F(FundFlowsViewTest, TheHostChartPassesItsAxisAndCount) {
  auto chart = show<kvxTrendView>(cg::Rect(0, 0, 375, 300));
  auto v = kvxHqBaseView::create<KVXUIFundFlowsView>();
  chart->kvxFundFlows = v;
  chart->addSubview(v);
  chart->setStockInfo(stock("600001", 0x1101), true);
  ASSERT_TRUE(until([&] { return chart->ayTrendValues.size() == 62; }));
  EXPECT_EQ(v->nMaxCount, 241);
  EXPECT_FLOAT_EQ(v->fLeftWidth, static_cast<float>(chart->fYAxisWidth));
  EXPECT_EQ(v->GetCurrentStock()->stockCode(), "600001");
  drawRecorded(*chart);
  EXPECT_EQ(v->frame(), chart->FundFlowsRect);
  ASSERT_TRUE(until([&] { return v->ayFundFlowsValues.size() == 62; }));
  writePng(screen.driver, "trend_with_fund_flows");
  // The chart's moving cursor moves the fund flow's.
  chart->trendTouchMoved(cg::Point(200, 40), 1);
  EXPECT_DOUBLE_EQ(v->pCurPoint.x, 200);
}
