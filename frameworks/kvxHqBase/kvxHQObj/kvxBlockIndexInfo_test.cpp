// The block header: its update from the block row, both layouts as pictures, the tap.
#include "kvxBlockIndexInfo.h"

#include <gtest/gtest.h>

#include "kvxRankingTestSupport_test.h"
#include "kvxReportListView.h"
#include "kvxThemeColor.h"
#include "kvxUIColorPrivate.h"

using namespace qvtest;
using namespace ranktest;

namespace {

// With titles set the cells are of the title class, so the update has to read them through their
// base class. The colour is set afterwards because the title constructor takes only the text.
ns::Value blockHeaderCells(const std::vector<std::pair<std::string, cg::Color>>& cells, bool titles = false) {
  ns::Array a;
  for (const auto& [text, colour] : cells) {
    std::shared_ptr<KVXGridData> c = titles ? std::make_shared<KVXGridDataTitle>(text) : std::make_shared<KVXGridData>(text, colour);
    c->setTextColor(colour);
    a.push_back(ns::Value(std::static_pointer_cast<ns::Object>(c)));
  }
  return ns::Value(std::move(a));
}

const cg::Color kBlockRed(0.9, 0.1, 0.1), kBlockGreen(0.1, 0.8, 0.2), kBlockBlue(0.2, 0.4, 1.0);

// The extra items follow the two rows in the order kind, rising, falling, unchanged. Titles and
// values are not matched in length, which lets a test build uneven rows.
ns::Array blockHeaderRow(const std::vector<std::string>& titles, const std::vector<std::string>& values,
                   std::vector<std::string> extra = {"17761", "10", "12", "3"}) {
  std::vector<std::pair<std::string, cg::Color>> t, v;
  for (const auto& s : titles) t.emplace_back(s, cg::Color::white());
  // The colour tells the column: even indexes are red, odd ones green. A price in column 1 is
  // therefore expected green and a high in column 6 red.
  for (size_t i = 0; i < values.size(); ++i) v.emplace_back(values[i], i % 2 ? kBlockGreen : kBlockRed);
  ns::Array a{blockHeaderCells(t, true), blockHeaderCells(v)};
  for (auto& e : extra) a.push_back(ns::Value(e));
  return a;
}

class BlockHeaderTest : public RankTest {
 protected:
  // The type has to be set before drawing, since it alone picks the layout; 6 gives the fund-flow
  // one and 5 the normal one.
  std::shared_ptr<kvxBlockIndexInfo> header(int64_t type) {
    auto h = show<kvxBlockIndexInfo>(cg::Rect(0, 0, 320, 90));
    h->setKvxdelegate(host);
    h->kvxBlockType = type;
    return h;
  }
};

}  // namespace

TEST_F(BlockHeaderTest, TitlePrefixesPickTheFields) {
  auto h = header(5);
  EXPECT_EQ(h->nsNewPrice, "--");
  EXPECT_EQ(h->nsStockName, "");
  // Column 9 has a value but no title and must be passed over without disturbing its neighbours.
  // The code stands in column 10, the last.
  h->kvxBlockIndexInfo_updateInfo(nullptr, blockHeaderRow({"名称", "最新", "涨跌幅", "幅度", "换手率", "开盘", "最高", "最低", "昨收", "", "代码"},
                                                    {"BK.银行板块", "1234.56", "+12.30", "1.01%", "0.85%", "1220.00", "1240.00",
                                                     "1210.00", "1222.26", "x", "BK0475"}));
  EXPECT_EQ(h->nsStockName, "银行板块");
  EXPECT_EQ(h->nsNewPrice, "1234.56");
  EXPECT_EQ(h->clNewPriceColor, kBlockGreen);
  EXPECT_EQ(h->nsRatio, "+12.30");  // "涨跌幅" is the change
  EXPECT_EQ(h->nsRange, "1.01%");
  EXPECT_EQ(h->nsChangeValue, "0.85%");
  EXPECT_EQ(h->nsOpenPrice, "1220.00");
  EXPECT_EQ(h->clOpenColor, kBlockGreen);
  EXPECT_EQ(h->nsMaxPrice, "1240.00");
  EXPECT_EQ(h->clMaxColor, kBlockRed);
  EXPECT_EQ(h->nsMinPrice, "1210.00");
  EXPECT_EQ(h->nsClosePrice, "1222.26");
  // Taken because it is in the last column; no prefix in the update matches "代码".
  EXPECT_EQ(h->nsStockCode, "BK0475");
  EXPECT_EQ(h->nStockType, 17761);
  EXPECT_EQ(h->nsUpStocks, "10");
  EXPECT_EQ(h->nsDownStocks, "12");
  EXPECT_EQ(h->nsDrawStocks, "3");
  // No title here starts with a fund-flow prefix, so the reset text remains.
  EXPECT_EQ(h->nsFundflowValue, "--");

  // A name without "." keeps its whole text; an empty cell keeps the reset text.
  h->kvxBlockIndexInfo_updateInfo(nullptr, blockHeaderRow({"名称", "最新", "代码"}, {"银行板块", "", "BK0475"}, {"1"}));
  EXPECT_EQ(h->nsStockName, "银行板块");
  EXPECT_EQ(h->nsNewPrice, "--");
  EXPECT_EQ(h->nStockType, 1);
  // The array has just three items, the fewest an update accepts. The "10" of the first update is
  // gone because each update resets before it fills.
  EXPECT_EQ(h->nsUpStocks, "--");
}

TEST_F(BlockHeaderTest, ShortOrUnevenArraysReset) {
  auto h = header(5);
  h->kvxBlockIndexInfo_updateInfo(nullptr, blockHeaderRow({"名称", "最新", "代码"}, {"BK.银行板块", "1234.56", "BK0475"}));
  ASSERT_EQ(h->nsNewPrice, "1234.56");
  struct Case {
    const char* what;
    ns::Array info;
  };
  // Each case fails another condition: the first has no item for the kind, the second has three
  // titles over two values, and the third has no rows at all.
  for (const Case& c : {Case{"two items", {blockHeaderRow({"最新"}, {"1"})[0], blockHeaderRow({"最新"}, {"1"})[1]}},
                        Case{"uneven rows", blockHeaderRow({"名称", "最新", "代码"}, {"BK.银行板块", "1234.56"})},
                        Case{"nothing", {}}}) {
    // Set anew for each case as a mark: a rejected update returns to the reset texts but must not
    // write the kind.
    h->nStockType = 42;
    h->kvxBlockIndexInfo_updateInfo(nullptr, c.info);
    EXPECT_EQ(h->nsNewPrice, "--") << c.what;
    EXPECT_EQ(h->nsStockName, "") << c.what;
    EXPECT_EQ(h->clNewPriceColor, kvxThemeHQBalanceColor()) << c.what;
    EXPECT_EQ(h->nStockType, 42) << c.what;  // kind and counts as they were
    EXPECT_EQ(h->nsUpStocks, "--") << c.what;
  }
}

TEST_F(BlockHeaderTest, TheNormalLayoutAsAPicture) {
  auto h = header(5);
  h->kvxBlockIndexInfo_updateInfo(nullptr, blockHeaderRow({"名称", "最新", "涨跌", "幅度", "换手", "开盘", "最高", "最低", "代码"},
                                                    {"BK.银行板块", "1234.56", "+12.30", "1.01%", "0.85%", "1220.00",
                                                     "1240.00", "1210.00", "BK0475"}));
  // The price in the up colour of its cell: red at the left, and the grid lines.
  h->clNewPriceColor = kBlockRed;
  auto ctx = drawRecorded(*h);
  auto texts = recordedTexts(*ctx);
  for (const char* t : {"1234.56", "换", "开", "高", "低", "0.85%", "1220.00", "1240.00", "1210.00"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
  // Change and ratio are drawn as one text with four spaces between them, so they are looked up as
  // one.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "+12.30    1.01%"), texts.end());
  // The same formula as in the drawing code, giving 120. The strip checked for the grid colour
  // runs from x 124 to 128 and so covers both lines, at 125 and 126.
  double L = 0.4 * (320 - 20);
  EXPECT_TRUE(hasColour(*ctx, cg::Rect(0, 0, L + 10, 40), kBlockRed));
  EXPECT_TRUE(hasColour(*ctx, cg::Rect(L + 4, 20, 4, 40), kvxThemeHQGridColor()));
  // The high value in its cell's colour, right of the lines.
  const cg::DrawRecord* high = recordedText(*ctx, "1240.00");
  ASSERT_NE(high, nullptr);
  // The bound is 140, where the right part begins. The high belongs to its second column, whose
  // value area starts at 245.
  EXPECT_GT(high->bounds.origin.x, L + 20);
  EXPECT_EQ(high->color, kBlockRed);
  screen.driver.settle();
  writePng(screen.driver, "kvxBlockIndexInfo_normal");
}

TEST_F(BlockHeaderTest, TheFundFlowLayoutShowsTheWholeTitleInItsBox) {
  auto h = header(6);
  h->kvxBlockIndexInfo_updateInfo(nullptr, blockHeaderRow({"名称", "最新", "涨跌", "幅度", "净流入(万)", "代码"},
                                                    {"BK.银行板块", "1234.56", "+12.30", "1.01%", "-3521.00", "BK0475"}));
  EXPECT_EQ(h->nsFundflowTitle, "净流入(万)");
  EXPECT_EQ(h->nsFundflowValue, "-3521.00");
  EXPECT_EQ(h->clFundValue, kBlockRed);
  // Blue is used by no cell of the row, so finding it below can only come from the fund-flow
  // figure's own colour.
  h->clFundValue = kBlockBlue;
  auto ctx = drawRecorded(*h);
  const cg::DrawRecord* title = recordedText(*ctx, "净流入(万)");
  const cg::DrawRecord* value = recordedText(*ctx, "-3521.00");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(value, nullptr);
  EXPECT_GT(value->bounds.origin.x, title->bounds.origin.x);
  double L = 0.4 * (320 - 20), v = std::floor(0.6 * (320 - 20));
  // The box spans x 140 to 200 and is centred on y = 10 + 70 / 2 = 45. The strip checked, 141 to
  // 199 by 40 to 48, lies across that centre.
  EXPECT_TRUE(hasColour(*ctx, cg::Rect(L + 21, 40, v / 3 - 2, 8), colorWithKvxRGBStr("48,48,48")));
  // The figure's area starts where the title box ends, at x 200, and runs to the right edge at
  // 320.
  EXPECT_TRUE(hasColour(*ctx, cg::Rect(L + 20 + v / 3, 10, 2 * v / 3, 70), kBlockBlue));
  // No box captions of the normal layout.
  auto texts = recordedTexts(*ctx);
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "换"), texts.end());
  screen.driver.settle();
  writePng(screen.driver, "kvxBlockIndexInfo_fundflow");
}

TEST_F(BlockHeaderTest, ATapGivesTheBlockToTheHost) {
  auto h = header(5);
  h->kvxBlockIndexInfo_updateInfo(nullptr, blockHeaderRow({"名称", "最新", "代码"}, {"BK.银行板块", "1234.56", "BK0475"}));
  screen.driver.tap(h.get());
  ASSERT_EQ(host->picked.size(), 1u);
  // The header passes no sender, so the host must not rely on one.
  EXPECT_EQ(host->pickedFrom[0], nullptr);
  EXPECT_EQ(host->picked[0]->stockCode(), "BK0475");
  EXPECT_EQ(host->picked[0]->stockName(), "银行板块");
  EXPECT_EQ(host->picked[0]->stockType(), 17761);
}

// The road of the block ranking: the list's block row from the simulator reaches the header
// through the host, as the ranking screen forwards it.
TEST_F(BlockHeaderTest, TheSimulatorsBlockRowReachesTheHeader) {
  auto h = header(5);
  auto v = show<kvxReportListView>(cg::Rect(0, 90, 320, 300));
  v->setKvxdelegate(host);
  v->setReqAction("20401");
  v->setNReportType(5);
  // The block whose ranking is asked for; the same code and kind are expected back in the header
  // at the end.
  v->setStockInfo(stock("BK0465", 0x4663), false);
  v->onSetViewRequest(true);
  v->onRequestData(true);
  // The answer arrives later, so the first row may be read only once the host has recorded one.
  ASSERT_TRUE(until([&] { return !host->blockRows.empty(); }));
  h->kvxBlockIndexInfo_updateInfo(nullptr, host->blockRows[0]);
  EXPECT_EQ(h->nsStockName, "医药板块");
  EXPECT_EQ(h->nsStockCode, "BK0465");
  // The kind travels as text in the third item and is parsed back to a number, 18019 in decimal.
  EXPECT_EQ(h->nStockType, 0x4663);
  // The price comes from the simulator, so the test asks only that the reset text was replaced.
  EXPECT_NE(h->nsNewPrice, "--");
  EXPECT_NE(h->nsUpStocks, "--");
  screen.driver.settle();
  writePng(screen.driver, "kvxBlockIndexInfo_with_list");
}
