// The big-order monitor: 20119 against the simulator, the table's rows and titles, pie
// values, the side table by device and colour bytes, and the picture.
#include "kvxLargeMonitorView.h"

#include <gtest/gtest.h>

#include "SimMoneyFlow.h"
#include "SimQuoteEncode.h"
#include "kvxBase64.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxThemeColor.h"
#include "kvxUIColorPrivate.h"

using namespace qvtest;

namespace {

class LargeMonitorTest : public SimTest {
 protected:
  std::shared_ptr<kvxLargeMonitorView> monitor() {
    auto v = show<kvxLargeMonitorView>(cg::Rect(0, 0, 375, 300));
    v->setStockInfo(stock("600001", 0x1101), false);
    return v;
  }
  std::shared_ptr<kvxNewMSParse> reply(kvxHqBaseView& v, ns::Dictionary fields) {
    fields.set("Action", "20119");
    fields.set("Reqno", kvxMakeReqno(v.kvxReceiverKey(), v.requestNumber()));
    return answer(fields);
  }
  kvxsim::MoneyFlow flow{sim, market};
};

std::string largeGrid(const std::string& buyTitle, const std::vector<std::string>& shares) {
  std::string g = buyTitle + "\r\n类别|成交量|占比";
  for (int i = 0; i < 4; ++i) g += "\r\nB" + std::to_string(i) + "|100|" + shares[i];
  g += "\r\n卖出|主动卖出(手)\r\n类别|成交量|占比";
  for (int i = 4; i < 8; ++i) g += "\r\nS" + std::to_string(i) + "|100|" + shares[i];
  return g;
}

std::string largeBin(std::vector<uint8_t> colours) {
  colours.insert(colours.begin(), {0, 0});
  return kvxsim::simBase64(colours);
}

}  // namespace

TEST(kvxLargeMonitorView, PieValuesAreHundredfoldWithAFloorOfOne) {
  auto v = kvxLargeMonitorView::pieValues({"0.25", "0.25", "0.25", "0.25", "0", "0", "0", "0"});
  double sum = 0;
  for (double x : v) sum += x;
  EXPECT_DOUBLE_EQ(sum, 104);
  EXPECT_DOUBLE_EQ(v[0], 25);
  EXPECT_DOUBLE_EQ(v[7], 1);
  EXPECT_EQ(kvxLargeMonitorView::pieValues({"-3", "abc", "0.5x", ""}), (std::vector<double>{1, 1, 50, 1}));
}

TEST_F(LargeMonitorTest, AsksTheServerAndDrawsItsTwelveRows) {
  connectQuoteChannel();
  auto v = monitor();
  v->onSetViewRequest(true);
  v->onRequestData(true);
  ASSERT_TRUE(until([&] { return !v->_ayGridData.empty(); }));
  auto r = sim.requests(20119).at(0);
  EXPECT_EQ(r.fields.get("DeviceType").text(), "0");
  EXPECT_EQ(r.fields.get("MaxCount").text(), "8");
  EXPECT_EQ(r.fields.get("NewMarketNo").text(), std::to_string(0x1101));
  ASSERT_EQ(v->_ayGridData.size(), 12u);
  ASSERT_EQ(v->_ayOtherData.size(), 4u);
  ASSERT_EQ(v->_ayBinData.size(), 4u);
  EXPECT_EQ(v->_ayBinData[0], colorWithChar(static_cast<int8_t>(0xE0)));
  auto ctx = drawRecorded(*v);
  EXPECT_EQ(v->_ayPieData.size(), 8u);
  EXPECT_TRUE(recordedText(*ctx, "主动买入(手)"));
  EXPECT_TRUE(recordedText(*ctx, "主动卖出(手)"));
  EXPECT_TRUE(recordedText(*ctx, "特大单"));
  EXPECT_TRUE(recordedText(*ctx, "主动买入"));  // the side table on a phone
  EXPECT_TRUE(v->bHave);
  EXPECT_EQ(v->rcInfo, cg::Rect(1, 150, 375, 150));
  EXPECT_EQ(v->rcPie, cg::Rect(1, 1, 187.5, 150));
  screen.driver.settle();
  auto bmp = screen.driver.renderScreen(1);
  // The slices: dark red for the first buy class, teal for the sell classes.
  EXPECT_TRUE(hasColour(*bmp, v->rcPie, cg::Color::rgb255(80, 15, 42)));
  EXPECT_TRUE(hasColour(*bmp, v->rcPie, cg::Color::rgb255(45, 206, 186)));
  writePng(screen.driver, "largemonitor_sim");
}

TEST_F(LargeMonitorTest, DefaultTitlesAndATableWithoutGrid) {
  auto v = monitor();
  std::vector<std::string> shares(8, "0.1");
  v->OnCommNotify(reply(*v, {{"Grid", largeGrid("买入", shares)}}), 0);
  auto ctx = drawRecorded(*v);
  EXPECT_TRUE(recordedText(*ctx, "主动买入(手)"));  // row 0 with one column: the default
  EXPECT_TRUE(recordedText(*ctx, "主动卖出(手)"));
  EXPECT_TRUE(recordedText(*ctx, "B0"));
  // An answer without "Grid" leaves only the grid lines.
  v->OnCommNotify(reply(*v, {}), 0);
  ctx = drawRecorded(*v);
  EXPECT_TRUE(recordedTexts(*ctx).empty());
  EXPECT_FALSE(ctx->recordsOf("stroke").empty());
  // Another function's answer or another request's is ignored.
  v->OnCommNotify(reply(*v, {{"Grid", largeGrid("买入", shares)}}), 0);
  auto other = answer({{"Action", "20118"}, {"Reqno", kvxMakeReqno(v->kvxReceiverKey(), v->requestNumber())}});
  v->OnCommNotify(other, 0);
  EXPECT_EQ(v->_ayGridData.size(), 12u);
}

TEST_F(LargeMonitorTest, TheSideTableNeedsAPhoneAndEnoughColourBytes) {
  auto v = monitor();
  std::vector<std::string> shares = {"0.25", "0.25", "0.25", "0.25", "0", "0", "0", "0"};
  std::string side = "买|10|1%\r\n卖|20|2%\r\nshort|1";
  v->OnCommNotify(reply(*v, {{"Grid", largeGrid("买入|主动买入(手)", shares)}, {"Level2Bin", side},
                             {"BinData", largeBin({0xE0, 0x1C})}}),
                  0);
  // Two colour bytes for three rows: no side table.
  ASSERT_EQ(v->_ayBinData.size(), 2u);
  auto ctx = drawRecorded(*v);
  EXPECT_FALSE(recordedText(*ctx, "买"));
  v->OnCommNotify(reply(*v, {{"Grid", largeGrid("买入|主动买入(手)", shares)}, {"Level2Bin", side},
                             {"BinData", largeBin({0xE0, 0x1C, 0xB6})}}),
                  0);
  ctx = drawRecorded(*v);
  ASSERT_TRUE(recordedText(*ctx, "10"));
  EXPECT_EQ(recordedText(*ctx, "10")->color, colorWithChar(static_cast<int8_t>(0xE0)));
  EXPECT_EQ(recordedText(*ctx, "2%")->color, colorWithChar(static_cast<int8_t>(0x1C)));
  EXPECT_FALSE(recordedText(*ctx, "short"));  // fewer than three columns
  // The buy classes take nearly all of the pie: the light teal of the last sell class is a sliver.
  screen.driver.settle();
  writePng(screen.driver, "largemonitor_buy_heavy");
  // On a tablet the side table is never drawn.
  auto f = dev::facts();
  f.idiom = dev::InterfaceIdiom::Pad;
  dev::setFacts(f);
  ctx = drawRecorded(*v);
  EXPECT_FALSE(v->bHave);
  EXPECT_FALSE(recordedText(*ctx, "10"));
  EXPECT_EQ(v->rcPie, cg::Rect(1, 1, 125, 300));
}

TEST_F(LargeMonitorTest, NothingIsSentWithoutACode) {
  connectQuoteChannel();
  auto v = show<kvxLargeMonitorView>(cg::Rect(0, 0, 375, 300));
  v->onSetViewRequest(true);
  uint16_t n = v->requestNumber();
  v->onRequestData(true);
  EXPECT_EQ(v->requestNumber(), n);
}
