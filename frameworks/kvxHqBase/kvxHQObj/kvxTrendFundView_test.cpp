// The intraday money-flow pie and its table: layout, slices and colours from 20130, the
// table's columns and net colours, and the picture.
#include "kvxTrendFundView.h"

#include <gtest/gtest.h>

#include "SimMoneyFlow.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxThemeColor.h"
#include "kvxUIColorPrivate.h"
#include "ui/Controls.h"

using namespace qvtest;

namespace {

class FundViewTest : public SimTest {
 protected:
  // The frame is set before the security, so pie and table exist when a test hands in its first
  // answer. Passing false leaves the sending of a request to the test.
  std::shared_ptr<kvxTrendFundView> pie(const cg::Rect& frame = cg::Rect(0, 0, 375, 400)) {
    auto v = kvxHqBaseView::create<kvxTrendFundView>();
    v->setFrame(frame);
    screen.window->addSubview(v);
    v->setStockInfo(stock("600001", 0x1101), false);
    return v;
  }
  // The answer carries the view's current request number, since OnCommNotify drops one with any
  // other. It must therefore be built after the last request of the test.
  std::shared_ptr<kvxNewMSParse> rows(kvxHqBaseView& v, const std::string& grid) {
    return answer({{"Action", "20130"}, {"Reqno", kvxMakeReqno(v.kvxReceiverKey(), v.requestNumber())}, {"Grid", grid}});
  }
  kvxsim::MoneyFlow flow{sim, market};
};

// The two x rows fill the places that are skipped, so 主力 and 散户 are what remains. Their four
// amounts all differ, which lets a swapped slice show up.
const std::string kFundViewTwo = "类别|流入|流出|净流入\r\n主力|500|300|200\r\nx|1|1|0\r\nx|1|1|0\r\n散户|100|200|-100";

}  // namespace

TEST_F(FundViewTest, LaidOutOnTheFirstFrameAndAZeroFrameIsIgnored) {
  auto v = kvxHqBaseView::create<kvxTrendFundView>();
  v->setFrame(cg::Rect());
  EXPECT_FALSE(v->pPieViewChart);
  EXPECT_FALSE(v->pTrendFundDataView);
  {
    // The 320 x 568 screen selects the layout that works from the pie's radius. The block ends
    // before the second view is laid out, as that one expects the 375 x 667 facts.
    DeviceFactsGuard guard;
    auto f = dev::facts();
    f.screenSize = {320, 568};
    dev::setFacts(f);
    v->setFrame(cg::Rect(0, 0, 364, 420));
    ASSERT_TRUE(v->pPieViewChart && v->pCenterView && v->pLabelName && v->pLabelNameEn && v->pTrendFundDataView);
    // From the 364 x 420 frame: 364 / 4 = 91 for x, 364 / 2 = 182 for the width and 2 * 420 / 3 =
    // 280 for the height. The table is 364 - 4 = 360 wide and 420 / 3 - 4 = 136 high.
    EXPECT_EQ(v->pPieViewChart->frame(), cg::Rect(91, 50, 182, 280));
    EXPECT_EQ(v->pTrendFundDataView->frame(), cg::Rect(2, 242, 360, 136));
    // The disc of side 2r - 50, centred 3 left of the pie's centre.
    EXPECT_EQ(v->pCenterView->frame().size, cg::Size(90, 90));
    EXPECT_DOUBLE_EQ(v->pCenterView->center().x, v->pPieViewChart->fPieCener().x - 3);
    // An empty frame is ignored after the first layout as well, and the view keeps the frame it
    // had.
    v->setFrame(cg::Rect(0, 0, 0, 0));
    EXPECT_EQ(v->frame(), cg::Rect(0, 0, 364, 420));
  }
  // The 375 x 667 screen: the table 265 down and the 100-point disc.
  auto w = kvxHqBaseView::create<kvxTrendFundView>();
  w->setFrame(cg::Rect(0, 0, 375, 400));
  EXPECT_DOUBLE_EQ(w->pTrendFundDataView->frame().y(), 265);
  EXPECT_EQ(w->pCenterView->frame().size, cg::Size(100, 100));
  EXPECT_EQ(w->pLabelName->text(), "今日资金");
  EXPECT_EQ(w->pLabelNameEn->text(), "Capital Flows");
  EXPECT_EQ(w->pTrendFundDataView->columnWidth(364), 0);  // no columns before an answer
}

TEST_F(FundViewTest, FourSlicesInRingOrderAndColours) {
  auto v = pie();
  v->OnCommNotify(rows(*v, kFundViewTwo), 0);
  ASSERT_EQ(v->ayPieValues.size(), 2u);
  ASSERT_EQ(v->numberOfSlicesInPieView(nullptr), 4);
  // Ring order: inflows by row, then outflows in reverse, so row 0 supplies the first and the last
  // slice. The three arrays below are read with the same index.
  const char* texts[] = {"主力流入", "散户流入", "散户流出", "主力流出"};
  double values[] = {500, 100, 200, 300};
  std::string colours[] = {kvxHQFundFlowZLInColor(-1), kvxHQFundFlowSHInColor(-1), kvxHQFundFlowSHOutColor(-1),
                           kvxHQFundFlowZLOutColor(-1)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(*v->kvxPieChart_textForSliceAtIndex(nullptr, i), texts[i]);
    EXPECT_DOUBLE_EQ(v->kvxPieView_valueForSliceAtIndex(nullptr, i), values[i]);
    EXPECT_EQ(*v->kvxPieView_colorForSliceAtIndex(nullptr, i), colorWithKvxRGBStr(colours[i]));
  }
  // The comparisons above take their expected colours from the same functions as the view; this
  // literal ties one of them to a fixed value.
  EXPECT_EQ(colours[0], "255,49,47");
  // The pie reloads on the main queue, after the answer.
  EXPECT_TRUE(v->pPieViewChart->slices().empty());
  // Lets the main queue run until the queued reload has asked the view for its slices.
  ASSERT_TRUE(until([&] { return v->pPieViewChart->slices().size() == 4; }));
  // The table: main force then retail, each with its inflow and outflow keys.
  auto t = v->pTrendFundDataView;
  EXPECT_EQ(t->nRowCount, 2);
  EXPECT_EQ(t->nColCount, 4);
  // The table wants inflow and outflow side by side for each row, hence entries 0, 3, 1, 2 of the
  // ring order.
  EXPECT_EQ(t->ayColor, (std::vector<std::string>{colours[0], colours[3], colours[1], colours[2]}));
  // Moves the clock on before the picture is taken, so that the slices are not caught in the
  // middle of their animation.
  screen.driver.advance(1.0);
  screen.driver.settle();
  auto bmp = screen.driver.renderScreen(1);
  cg::Rect pieOnScreen = v->pPieViewChart->frame();
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(hasColour(*bmp, pieOnScreen, colorWithKvxRGBStr(colours[i]))) << texts[i];
  writePng(screen.driver, "fundview_two_categories");
}

// Goes the whole way from a sent request to the drawn table, whereas the other tests hand in their
// answers or rows directly.
TEST_F(FundViewTest, OnlyTwoCategoriesHaveColoursSoOnlyTheFirstTwoEnterPieAndTable) {
  connectQuoteChannel();
  auto v = pie();
  v->onSetViewRequest(true);
  v->onRequestData(true);
  // The simulator sends 主力, 散户, 机构 and 大户.
  ASSERT_TRUE(until([&] { return v->ayFundValues.size() == 4; }));
  // Two slices for each of the two categories kept, although four categories arrived.
  EXPECT_EQ(v->numberOfSlicesInPieView(nullptr), 4);
  EXPECT_EQ(v->ayPieValues[1]->nsKind(), "散户");
  EXPECT_EQ(v->pTrendFundDataView->ayData.size(), 2u);
  // Four colours make 3 the last valid index; one past it gives no colour.
  EXPECT_FALSE(v->kvxPieView_colorForSliceAtIndex(nullptr, 4));
  auto ctx = drawRecorded(*v->pTrendFundDataView);
  EXPECT_TRUE(recordedText(*ctx, "散户"));
  EXPECT_FALSE(recordedText(*ctx, "机构"));
  // An answer without categories empties the table's rows too.
  v->OnCommNotify(rows(*v, "类别|流入|流出|净流入"), 0);
  // A header alone leaves no categories. The table's rows are replaced before OnCommNotify returns
  // early for an empty list, so the old ones do not linger.
  EXPECT_TRUE(v->pTrendFundDataView->ayData.empty());
}

// Drives the table alone, without the pie view, so columns, titles, rows and colours are set by
// hand as OnCommNotify would set them.
TEST_F(FundViewTest, TableColumnsAndNetColoursBySign) {
  kvxTrendFundDataView t;
  t.nColCount = 4;
  EXPECT_EQ(t.columnWidth(364), 100);
  t.setFrame(cg::Rect(0, 0, 364, 120));
  t.ayTitle = {"类别", "流入", "流出"};  // a missing title draws empty
  auto a = std::make_shared<kvxTrendFundFlows>(), b = std::make_shared<kvxTrendFundFlows>();
  a->setNsKind("主力");
  a->setNsFundIn("5");
  a->setNsFundOut("3");
  a->setNsFundJE("-2");
  b->setNsKind("散户");
  b->setNsFundIn("1");
  b->setNsFundOut("1");
  // A net of zero has no minus sign and must come out in the up colour, unlike the "-2" of the row
  // above.
  b->setNsFundJE("0");
  t.ayData = {a, b};
  t.ayColor = {"255,49,47", "63,178,67", "255,140,55", "176,217,81"};
  auto ctx = drawRecorded(t);
  const cg::DrawRecord* minus = recordedText(*ctx, "-2");
  const cg::DrawRecord* zero = recordedText(*ctx, "0");
  ASSERT_TRUE(minus && zero);
  EXPECT_EQ(minus->color, kvxThemeHQDownColor());
  EXPECT_EQ(zero->color, kvxThemeHQUpColor());
  // Inflow and outflow have fixed colours whatever their size. The first row is asked because its
  // amounts occur once each, while "1" stands twice in the second.
  EXPECT_EQ(recordedText(*ctx, "5")->color, kvxThemeHQUpColor());
  EXPECT_EQ(recordedText(*ctx, "3")->color, kvxThemeHQDownColor());
  // The net column starts at 2c + 60 = 260.
  EXPECT_GE(minus->bounds.x(), 260);
  // Colour keys: the retail outflow key on the second row.
  bool key = false;
  // The outflow key of row 1 takes colour 2 * 1 + 1 = 3 and starts at c + 60 = 160. Colour and
  // place are checked on the same record, so the right colour in another column does not pass.
  for (const auto& r : ctx->recordsOf("fill"))
    if (r.color == colorWithKvxRGBStr(std::string_view("176,217,81")) && std::abs(r.bounds.x() - 160) < 1) key = true;
  EXPECT_TRUE(key);
}
