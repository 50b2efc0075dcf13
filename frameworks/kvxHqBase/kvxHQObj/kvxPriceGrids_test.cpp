// The price panel's field grids: labels, values, units, colours and row heights.
#include <gtest/gtest.h>

#include <cstring>

#include "SimQuoteEncode.h"
#include "kvxPriceView.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"

using namespace qvtest;

namespace {

// Fields are written by byte offset in the machine's byte order. gridU16 reads the low byte first,
// so the expected counts hold on little-endian machines.
void gridSet32(TNewPriceData& d, size_t at, int32_t v) { std::memcpy(reinterpret_cast<uint8_t*>(&d) + at, &v, 4); }
void gridSet16(TNewPriceData& d, size_t at, uint16_t v) { std::memcpy(reinterpret_cast<uint8_t*>(&d) + at, &v, 2); }

// The separator is added once something has been collected, so a last row without a label shows up
// as a trailing "|". That is how the fifteenth futures row becomes visible in a comparison.
std::string gridLabels(const kvxPriceGrid& g) {
  std::string out;
  for (const auto& r : g.rows) out += (out.empty() ? "" : "|") + r.label;
  return out;
}

std::string gridValues(const kvxPriceGrid& g) {
  std::string out;
  for (const auto& r : g.rows) out += (out.empty() ? "" : "|") + r.value;
  return out;
}

class GridTest : public ::testing::Test {
 protected:
  // Builds a new panel on each call and sends no request, as false is passed. setPriceData copies
  // the record, so changing d afterwards has no effect on an existing panel; the tests call this
  // again after each change.
  std::shared_ptr<kvxPriceView> panel(int32_t kind, const TNewPriceData& d) {
    auto p = kvxHqBaseView::create<kvxPriceView>(cg::Rect(0, 0, 160, 300));
    p->setStockInfo(stock("X", kind), false);
    p->setPriceData(&d, sizeof d);
    return p;
  }
  // The layout methods take their rectangle as an argument, so this one, not the panel's 300-point
  // frame, decides the row heights.
  cg::Rect rect{0, 0, 160, 200};
};

}  // namespace

TEST_F(GridTest, LabelsOfEveryGrid) {
  TNewPriceData d{};
  // The layout methods are called directly, bypassing the dispatch by kind. The kind matters here
  // just for divisors and default units.
  EXPECT_EQ(gridLabels(panel(0x1101, d)->layoutStockPrice(rect)), "均价|现手|总手|换手|PE|净资产|总股本|流通盘|量比|委比|委差|外盘|内盘");
  EXPECT_EQ(gridLabels(panel(0x1100, d)->layoutIndexPrice(rect)),
            "昨收|开盘|振幅|成交额|委比|委差|委买手数|委卖手数|上涨家数|平盘家数|下跌家数");
  EXPECT_EQ(gridLabels(panel(0x2101, d)->layoutHKPrice(rect)), "均价|现量|总量|量比|委比|委差|IEP|IEV");
  // The futures labels end with "|": fifteen rows, the last one empty.
  auto qh = panel(0x4101, d)->layoutQHPrice(rect);
  EXPECT_EQ(qh.rows.size(), 15u);
  EXPECT_EQ(gridLabels(qh), "前结|开盘|最高|最低|委比|委差|卖价|买价|总手|现手|日增|持仓|内盘|外盘|");
  EXPECT_EQ(qh.rows[14].value, "");
  EXPECT_EQ(gridLabels(panel(0x8001, d)->layoutWHPrice(rect)), "昨收|开盘|最高|最低|振幅|卖价|买价");
  EXPECT_EQ(gridLabels(panel(0x5100, d)->layoutWPPrice(rect)),
            "昨收|开盘|振幅|成交|委比|委差|委买手数|委卖手数|上涨家数|平盘家数|下跌家数");
  // The Hong Kong grid needs a security.
  auto none = kvxHqBaseView::create<kvxPriceView>(cg::Rect(0, 0, 160, 300));
  // No setStockInfo call was made, so pStockInfo is empty and the layout returns before building a
  // row.
  EXPECT_TRUE(none->layoutHKPrice(rect).rows.empty());
}

TEST_F(GridTest, RowHeightsFontsAndPlaces) {
  TNewPriceData d{};
  auto stockGrid = panel(0x1101, d)->layoutStockPrice(rect);
  auto futuresGrid = panel(0x4101, d)->layoutQHPrice(rect);
  EXPECT_NEAR(futuresGrid.rowHeight, 200.0 / 15, 1e-9);  // 13.3
  EXPECT_NEAR(stockGrid.rowHeight, 200.0 / 13, 1e-9);    // 15.4
  auto tall = panel(0x1101, d)->layoutStockPrice(cg::Rect(0, 0, 160, 500));
  // 500 / 13 is about 38.5, above the cap. The last row then starts a little below 12 * 35 = 420.
  EXPECT_EQ(tall.rowHeight, 35);  // above 455 points the rows stay 35 and leave room below
  EXPECT_LT(tall.rows.back().y + 35, 500);
  // Exactly 13 * 35, the height at which the cap and the even split meet.
  EXPECT_EQ(panel(0x1101, d)->layoutStockPrice(cg::Rect(0, 0, 160, 455)).rowHeight, 35);
  // Each label centred in its row, one row height apart; values end at the right edge.
  double t = (stockGrid.rowHeight - cg::sizeWithFont("均价", kvxThemeHQWudangFont()).height) / 2;
  EXPECT_NEAR(stockGrid.rows[0].y, t, 1e-9);
  EXPECT_NEAR(stockGrid.rows[3].y - stockGrid.rows[2].y, stockGrid.rowHeight, 1e-9);
  // These edges are those of a phone: on a tablet the labels start at 10 and the stock values end
  // 10 points earlier.
  EXPECT_EQ(stockGrid.right, 160);
  EXPECT_EQ(stockGrid.labelX, 0);
  EXPECT_EQ(stockGrid.font.pointSize(), kvxThemeHQWudangFont().pointSize());
  EXPECT_EQ(futuresGrid.font.pointSize(), kvxTechSetting::getInstance()->drawTxtFont().pointSize());
}

TEST_F(GridTest, ZeroedStockRecord) {
  TNewPriceData d{};
  auto g = panel(0x1101, d)->layoutStockPrice(rect);
  // Zero prices and a zero volume ratio print as "--", whereas percentages and volumes print a
  // real zero. The zero units fall back to 100, so nothing divides by 0.
  EXPECT_EQ(gridValues(g), "--|0|0|0.00%|0.00|0.00|0|0|--|0.00%|0|0|0");
  cg::Color balance = kvxThemeHQBalanceColor();
  EXPECT_EQ(g.rows[9].color, balance);   // 委比
  EXPECT_EQ(g.rows[10].color, balance);  // 委差
  // 外盘 and 内盘 keep their fixed up and down colours even at 0, unlike the imbalance rows, which
  // follow a sign.
  EXPECT_EQ(g.rows[11].color, kvxThemeHQUpColor());
  EXPECT_EQ(g.rows[12].color, kvxThemeHQDownColor());
}

TEST_F(GridTest, StockValuesUnitsAndColours) {
  TNewPriceData d{};
  d.cDecimals = 2;
  d.lPreClosePrice = 10000;
  d.lAveragePrice = 10120;
  d.view.stock.lNowVolume = 5000;
  d.ulTotalVolume = 1234500;
  d.lTurnoverRate = 123;
  d.lPE = 6540;
  // Ten-thousandths, hence "8.50"; the share counts below are in ten-thousands, so 2935200 must
  // come out as 29352000000 and 15 as 150000.
  d.lNetAssetsPerShare = 85000;
  d.lTotalShares = 2935200;
  d.lFloatShares = 15;
  d.lVolumeRatio = 156;
  d.lImbalanceRatio = -2550;
  d.lImbalance = -3000;
  d.lOuterVolume = 70000;
  d.lInnerVolume = 30000;
  // Hand and volume units 0: both 100.
  auto g = panel(0x1101, d)->layoutStockPrice(rect);
  // With both units at 100, 5000 becomes 50, 1234500 becomes 12345, the imbalance of -3000 becomes
  // -30, and 70000 and 30000 become 700 and 300.
  EXPECT_EQ(gridValues(g), "10.12|50|12345|1.23%|6.54|8.50|" + kvxFormatLongVolume(29352000000ULL) + "|" +
                               kvxFormatLongVolume(150000) + "|1.56|-25.50%|-30|700|300");
  EXPECT_EQ(g.rows[0].color, kvxThemeHQUpColor());
  EXPECT_EQ(g.rows[9].color, kvxThemeHQDownColor());
  EXPECT_EQ(g.rows[10].color, kvxThemeHQDownColor());
  // A volume unit of its own; the hand still divides the imbalance.
  d.lHandSize = 10;
  d.lVolumeUnit = 1000;
  g = panel(0x1101, d)->layoutStockPrice(rect);
  // 5000 / 1000 is 5 and 70000 / 1000 is 70, both by the volume unit, while -3000 / 10 is -300 by
  // the hand. Mixing the two units up would fail here.
  EXPECT_EQ(g.rows[1].value, "5");
  EXPECT_EQ(g.rows[10].value, "-300");
  EXPECT_EQ(g.rows[11].value, "70");
}

TEST_F(GridTest, IndexFlatMembersAndAmount) {
  TNewPriceData d{};
  d.cDecimals = 2;
  d.lPreClosePrice = 3241760;
  d.lOpenPrice = 3240000;
  d.lAmplitude = 87;
  d.fTotalAmount = 2.5e6f;  // hundreds
  // Offsets 56 and 58 hold the rising and falling counts and 86 the total they are subtracted
  // from: 1290 - 600 - 500 = 190.
  gridSet16(d, 56, 600);
  gridSet16(d, 58, 500);
  gridSet16(d, 86, 1290);
  // The four bytes at 62 are read back through view.index.lTotalBuyVolume in row 6, which ties
  // that member to its place in the record.
  gridSet32(d, 62, 120000);
  auto g = panel(0x1100, d)->layoutIndexPrice(rect);
  EXPECT_EQ(g.rows[0].value, "3241.76");
  // The open of 3240000 lies below the previous close of 3241760, hence the down colour.
  EXPECT_EQ(g.rows[1].color, kvxThemeHQDownColor());
  EXPECT_EQ(g.rows[2].value, "0.87%");
  EXPECT_EQ(g.rows[3].value, kvxFormatAmount(2.5e8f));
  EXPECT_EQ(g.rows[6].value, kvxFormatVolume(120000));
  EXPECT_EQ(g.rows[8].value, "600");
  EXPECT_EQ(g.rows[9].value, "190");
  EXPECT_EQ(g.rows[10].value, "500");
  // Not above the rising plus falling: "--".
  gridSet16(d, 86, 1100);
  EXPECT_EQ(panel(0x1100, d)->layoutIndexPrice(rect).rows[9].value, "--");
  // A zero total gives -1100, which must not wrap into a large count. The outer index grid is
  // checked with the same record because it shares the calculation.
  gridSet16(d, 86, 0);
  EXPECT_EQ(panel(0x1100, d)->layoutIndexPrice(rect).rows[9].value, "--");
  EXPECT_EQ(panel(0x5100, d)->layoutWPPrice(rect).rows[9].value, "--");
}

TEST_F(GridTest, VolumeUnitsOfHongKongFuturesAndOuterIndexes) {
  TNewPriceData d{};
  d.ulTotalVolume = 1000000;
  // Hong Kong: hand 0 and level unit 1 divide by 1; level unit 500 by 500; else a hand of 2 up.
  d.lVolumeUnit = 1;
  EXPECT_EQ(panel(0x2101, d)->layoutHKPrice(rect).rows[2].value, kvxFormatVolume(1000000));
  d.lVolumeUnit = 500;
  // 1000000 / 500; the hand is still 0 and plays no part while a volume unit is present.
  EXPECT_EQ(panel(0x2101, d)->layoutHKPrice(rect).rows[2].value, "2000");
  d.lVolumeUnit = 0;
  d.lHandSize = 1;
  // A hand of 1 does not pass the test for 2 and up, and the divisor stays 1.
  EXPECT_EQ(panel(0x2101, d)->layoutHKPrice(rect).rows[2].value, kvxFormatVolume(1000000));
  d.lHandSize = 2000;
  EXPECT_EQ(panel(0x2101, d)->layoutHKPrice(rect).rows[2].value, "500");
  // Futures without units: 10000 for the outer market, 100 for domestic kinds.
  d.lHandSize = 0;
  // 0x5201 belongs to the 0x5000 group, so 1000000 is divided by 10000; 0x4101 does not and is
  // divided by 100.
  EXPECT_EQ(panel(0x5201, d)->layoutQHPrice(rect).rows[8].value, "100");
  EXPECT_EQ(panel(0x4101, d)->layoutQHPrice(rect).rows[8].value, "10000");
  // The outer-market index: level unit, else hand, else 10000.
  EXPECT_EQ(panel(0x5100, d)->layoutWPPrice(rect).rows[3].value, "100");
  d.lHandSize = 50;
  EXPECT_EQ(panel(0x5100, d)->layoutWPPrice(rect).rows[3].value, "20000");
  d.lVolumeUnit = 1000;
  // The hand is still 50 at this point, so 1000 shows that the volume unit takes precedence.
  EXPECT_EQ(panel(0x5100, d)->layoutWPPrice(rect).rows[3].value, "1000");
}

TEST_F(GridTest, FuturesAndForexValues) {
  TNewPriceData d{};
  d.cDecimals = 1;
  d.lPreClosePrice = 3456800;
  // A hand of 1 leaves the volumes undivided, and with no volume unit set the other unit falls
  // back to it as well.
  d.lHandSize = 1;
  d.view.stock.lBuyPrice5 = 3450000;   // previous settlement
  d.view.stock.lSellPrice1 = 3460000;
  d.view.stock.lBuyPrice1 = 3459000;
  d.view.stock.lBuyPrice4 = -120;      // day change of open interest
  d.view.stock.lBuyPrice2 = 45000;     // open interest
  auto g = panel(0x4101, d)->layoutQHPrice(rect);
  EXPECT_EQ(g.rows[0].value, "3450.0");
  // Even the previous settlement is coloured against lPreClosePrice: 3450000 is below 3456800.
  EXPECT_EQ(g.rows[0].color, kvxThemeHQDownColor());
  EXPECT_EQ(g.rows[6].value, "3460.0");
  EXPECT_EQ(g.rows[6].color, kvxThemeHQUpColor());
  EXPECT_EQ(g.rows[10].value, "-120");
  EXPECT_EQ(g.rows[10].color, kvxThemeHQDownColor());
  EXPECT_EQ(g.rows[11].value, "45000");
  EXPECT_EQ(g.rows[11].color, kvxThemeHQAxisTextColor());

  TNewPriceData f{};
  f.cDecimals = 4;
  f.lPreClosePrice = 68912;
  f.lMaxPrice = 69000;
  f.lAmplitude = 45;
  auto w = panel(0x8001, f)->layoutWHPrice(rect);
  EXPECT_EQ(w.rows[0].value, "6.8912");
  EXPECT_EQ(w.rows[2].value, "6.9000");
  EXPECT_EQ(w.rows[2].color, kvxThemeHQUpColor());
  EXPECT_EQ(w.rows[4].value, "0.45%");
  // lOpenPrice was left at 0, and a price of 0 prints as "--" rather than "0.0000".
  EXPECT_EQ(w.rows[1].value, "--");
}

TEST_F(GridTest, SimulatorRecordsFillEveryGrid) {
  kvxsim::Market market;
  market.setTime({20170322, 10, 31});
  // The codes cover different branches of the dispatch, so stock, index, Hong Kong, futures, forex
  // and block index records go through decoding and drawing together.
  for (const char* code : {"600001", "1A0001", "00801", "IF1703", "CL", "USDCNH", "HSI", "BK0475"}) {
    const kvxsim::Instrument& i = *market.find(code);
    ns::Data rec = kvxsim::priceRecord(market.quote(i));
    auto p = kvxHqBaseView::create<kvxPriceView>(cg::Rect(0, 0, 160, 300));
    p->setStockInfo(stock(code, i.kind), false);
    p->setPriceData(rec.data(), static_cast<int32_t>(rec.size()));
    // Creation leaves bPrice false, which would show the order book for stock and Hong Kong kinds
    // instead of the grid, so it has to be set after create.
    p->bPrice = true;
    auto ctx = drawRecorded(*p);
    EXPECT_FALSE(recordedTexts(*ctx).empty()) << code << " " << ctx->records().size();
    // An empty text would mean a blank row was drawn; drawGrid skips empty labels and values, such
    // as the last futures row.
    for (const auto& r : ctx->recordsOf("text")) EXPECT_FALSE(r.text.empty()) << code;
  }
}
