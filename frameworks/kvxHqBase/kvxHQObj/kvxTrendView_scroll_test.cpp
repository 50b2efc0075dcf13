// The index strip against the simulator: the three index cells, selection, swipes, taps
// that open the quote screen through the router, the collapse button and the picture.
#include "kvxTrendView_scroll.h"

#include <gtest/gtest.h>

#include "SimTrend.h"
#include "foundation/UserDefaults.h"
#include "kvxAppRoutes.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxThemeColor.h"
#include "kvxTrendView.h"
#include "kvxUISwitch.h"
#include "ui/Controls.h"
#include "ui/ScrollView.h"

using namespace qvtest;

namespace {

// One message the router handed to the test's handler. stock stays null when the first value holds
// no kvxStockInfo and list stays empty when the second is no array, so a test has to check stock
// before reading it.
struct StripRoute {
  int64_t msg = 0;
  kvxStockInfoPtr stock;
  ns::Array list;
};

// Counts the strip's calls and keeps the last frame passed in. It answers true without touching
// the strip, so a change of the strip's own state cannot come from here.
struct StripHost : ns::Object, kvxTrendScrollDelegate {
  int calls = 0;
  cg::Rect frame;
  std::optional<bool> kvxTrendScroll_showOrHiddenWithRect(kvxTrendView_scroll&, const cg::Rect& f) override {
    ++calls;
    frame = f;
    return true;
  }
};

class StripTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // The handler captures this fixture, so TearDown resets the routes while the vector it appends
    // to still exists.
    kvxSetRouterHandler([this](int64_t msg, const ns::Value& w, const ns::Value& l) {
      StripRoute r;
      r.msg = msg;
      if (w.isObject()) r.stock = std::dynamic_pointer_cast<kvxStockInfo>(w.object());
      if (l.isArray()) r.list = l.array();
      routes.push_back(r);
    });
    // The flag lives in the user defaults, outside the strip, and the tap test sets it to true.
    // Writing false here starts each test with an open strip.
    ns::UserDefaults::standardUserDefaults()->setBool(false, "trendscrollHidden");
  }
  void TearDown() override {
    kvxResetAppRoutesForTests();
    SimTest::TearDown();
  }
  // initdata comes after make_shared because it needs the owning shared_ptr. hasHiddenBtn is set
  // before setFrame so that the first layout already reserves the button's width.
  std::shared_ptr<kvxTrendView_scroll> strip(bool hiddenButton = false, double width = 375) {
    if (!connected) connectQuoteChannel();
    connected = true;
    auto s = std::make_shared<kvxTrendView_scroll>();
    s->initdata();
    s->hasHiddenBtn = hiddenButton;
    s->kvxDelegate = host;
    s->setFrame(cg::Rect(0, 0, width, 170));
    screen.window->addSubview(s);
    return s;
  }
  bool answered(kvxTrendView_scroll& s, size_t cells = 3) {
    // The selection is -1 until an answer has picked an index, so both the row and the selection
    // have to be there.
    return until([&] { return s.pAyData.size() == cells && s.nCurSel() >= 0; });
  }
  // The simulator keeps its requests for the whole test, so this count only grows. A reload is
  // proved by comparing it with an earlier value.
  size_t minuteRequestsFor(const std::string& code) {
    size_t n = 0;
    for (const auto& r : sim.requests(20109))
      if (r.fields.get("StockCode").text() == code) ++n;
    return n;
  }
  kvxsim::Trend trend{sim, market};
  std::vector<StripRoute> routes;
  bool connected = false;
  std::shared_ptr<StripHost> host = std::make_shared<StripHost>();
};

}  // namespace

TEST_F(StripTest, TheFirstAnswerSelectsTheFirstIndexAndLoadsItsChart) {
  auto s = strip();
  s->RequestReportData();
  ASSERT_TRUE(answered(*s));
  auto r = sim.requests(60).at(0);
  EXPECT_EQ(r.fields.get("Grid").text(), "1A0001,2A01,399006");
  EXPECT_EQ(r.fields.get("StockIndex").text(), "1");
  EXPECT_EQ(r.fields.get("AccountIndex").text(), "9");
  EXPECT_EQ(r.fields.get("MaxCount").text(), "10");
  EXPECT_EQ(r.fields.get("Lead").text(), "1");
  EXPECT_EQ(s->nCurSel(), 0);
  EXPECT_EQ(s->pAyData[0]->getStockCode(), "1A0001");
  EXPECT_EQ(s->pAyData[2]->getStockCode(), "399006");
  EXPECT_EQ(s->pAyData[0]->nameLabel->text(), "上证指数");
  EXPECT_NE(s->pAyData[0]->priceLabel->text(), "--");
  EXPECT_TRUE(s->pAyData[0]->bSelected());
  EXPECT_FALSE(s->pAyData[1]->bSelected());
  // The chart sends its own request after the selection is made, hence a wait and not a plain
  // check.
  ASSERT_TRUE(until([&] { return minuteRequestsFor("1A0001") > 0; }));
  EXPECT_EQ(s->pTrendView->GetCurrentStock()->stockCode(), "1A0001");
  // Cells fill the visible row; buttons carry their tags.
  EXPECT_DOUBLE_EQ(s->pAyButton[1]->frame().x(), 125);
  // The third button carries 4096 + 2 = 4098. In the 375 wide row each cell takes 375 / 3 = 125,
  // which is why the second one starts at 125.
  EXPECT_EQ(s->pAyButton[2]->tag(), kvxTrendView_scroll::kFirstButtonTag + 2);
}

TEST_F(StripTest, CellColoursFollowTheChange) {
  kvxTrendScrollCell cell(cg::Rect(0, 0, 120, 56));
  auto entry = [](const char* v) { return ns::Dictionary{{"value", v}}; };
  // Five entries, so above the limit of three. The "S." in front of the name is not shown.
  ns::Dictionary up{{"Name", entry("S.上证指数")}, {"Code", entry("1A0001")}, {"NewPrice", entry("3241.76")},
                    {"Range", entry("1.20%")}, {"Ratio", entry("38.5")}};
  cell.setData(up, 0);
  EXPECT_EQ(cell.nameLabel->text(), "上证指数");
  EXPECT_EQ(cell.priceLabel->textColor(), kvxThemeHQUpColor());
  // Only "Ratio" changes while "Range" keeps its positive 1.20%, so the down colour shows that the
  // sign of "Ratio" decides.
  up.set("Ratio", entry("-2.1"));
  cell.setData(up, 0);
  EXPECT_EQ(cell.ratioLabel->textColor(), kvxThemeHQDownColor());
  // These spellings stand for no value and get the balance colour, neither up nor down.
  for (const char* none : {"--", "-", "-.-"}) {
    up.set("Ratio", entry(none));
    cell.setData(up, 0);
    EXPECT_EQ(cell.priceLabel->textColor(), kvxThemeHQBalanceColor()) << none;
  }
  // Three entries or fewer, or a missing key: the cell keeps what it had.
  kvxTrendScrollCell fresh(cg::Rect(0, 0, 120, 56));
  // Exactly three entries is the highest count still ignored, so the price keeps its "--" and the
  // code stays empty.
  fresh.setData(ns::Dictionary{{"Name", entry("x")}, {"Code", entry("y")}, {"NewPrice", entry("1")}}, 0);
  EXPECT_EQ(fresh.priceLabel->text(), "--");
  EXPECT_EQ(fresh.getStockCode(), "");
}

TEST_F(StripTest, TapsOpenTheQuoteScreenOnlyWhereTheyShould) {
  auto s = strip();
  s->RequestReportData();
  ASSERT_TRUE(answered(*s));
  // The selected cell while the strip is open: nothing.
  screen.driver.tap(s->pAyButton[0].get());
  EXPECT_TRUE(routes.empty());
  // Another cell selects it.
  screen.driver.tap(s->pAyButton[1].get());
  EXPECT_EQ(s->nCurSel(), 1);
  ASSERT_TRUE(until([&] { return minuteRequestsFor("2A01") > 0; }));
  EXPECT_TRUE(routes.empty());
  // Collapsed: the selected cell opens its index with the three for paging.
  ns::UserDefaults::standardUserDefaults()->setBool(true, "trendscrollHidden");
  // The flag changed after the strip was laid out, without a new answer, and the tap already
  // follows it.
  screen.driver.tap(s->pAyButton[1].get());
  ASSERT_EQ(routes.size(), 1u);
  EXPECT_EQ(routes[0].msg, 12051);
  ASSERT_TRUE(routes[0].stock);
  EXPECT_EQ(routes[0].stock->stockCode(), "2A01");
  EXPECT_EQ(routes[0].stock->stockName(), "深证成指");
  EXPECT_NE(routes[0].stock->stockType(), 0);
  ASSERT_EQ(routes[0].list.size(), 3u);
  // The list handed to the router has a "StockType" in its entries, checked here on the last one.
  EXPECT_TRUE(routes[0].list[2].dictionary().find("StockType"));
  // A tap on the chart opens the selected index, without its name.
  screen.driver.tap(s->trendButton.get());
  ASSERT_EQ(routes.size(), 2u);
  EXPECT_EQ(routes[1].stock->stockCode(), "2A01");
  EXPECT_EQ(routes[1].stock->stockName(), "");
}

TEST_F(StripTest, SwipesWrapRoundAndRequestReportDataReloadsTheSameSelection) {
  auto s = strip();
  s->RequestReportData();
  ASSERT_TRUE(answered(*s));
  // From index 0 a swipe to the right steps back and wraps to 2; the swipe to the left then steps
  // on from 2 to 0.
  screen.driver.swipe(s->pTrendView.get(), ui::TestDriver::Direction::Right);
  EXPECT_EQ(s->nCurSel(), 2);
  screen.driver.swipe(s->pTrendView.get(), ui::TestDriver::Direction::Left);
  EXPECT_EQ(s->nCurSel(), 0);
  // One step each way, so the pair ends where it began.
  s->OnMoveLeftRight(false);
  s->OnMoveLeftRight(true);
  EXPECT_EQ(s->nCurSel(), 0);
  ASSERT_TRUE(until([&] { return minuteRequestsFor("1A0001") >= 2; }));
  size_t before = minuteRequestsFor("1A0001");
  size_t lists = sim.requests(60).size();
  // The same answer again only reloads the chart after RequestReportData.
  s->RequestReportData();
  EXPECT_TRUE(s->bFlag());
  // bFlag is raised by RequestReportData and drops once the answer has been used; waiting for both
  // keeps an older answer from passing the test.
  ASSERT_TRUE(until([&] { return sim.requests(60).size() > lists && !s->bFlag(); }));
  ASSERT_TRUE(until([&] { return minuteRequestsFor("1A0001") > before; }));
  EXPECT_EQ(s->nCurSel(), 0);
}

TEST_F(StripTest, CollapseButtonWidthsAndTheHostCall) {
  // Laid out with the button: 30 wide, cells (300 - 30) / 3.
  auto s = strip(true, 300);
  EXPECT_EQ(s->nHiddenBtnWidth, 30);
  s->RequestReportData();
  ASSERT_TRUE(answered(*s));
  EXPECT_DOUBLE_EQ(s->pAyButton[0]->frame().width(), 90);
  EXPECT_FALSE(s->pHiddenBtn->isHidden());
  screen.driver.tap(s->pHiddenBtn.get());
  EXPECT_EQ(host->calls, 1);
  EXPECT_EQ(host->frame, s->frame());
  EXPECT_FALSE(s->ishidden);  // the host decides
  // The button switched on after the first layout: 40 at the answer.
  auto t = strip(false, 300);
  t->hasHiddenBtn = true;
  t->RequestReportData();
  ASSERT_TRUE(answered(*t));
  EXPECT_EQ(t->nHiddenBtnWidth, 40);
  // The 40 wide button leaves (300 - 40) / 3 = 86.67 for a cell. That is no exact double, so the
  // check allows a tiny difference.
  EXPECT_NEAR(t->pAyButton[0]->frame().width(), 260.0 / 3, 1e-9);
}

TEST_F(StripTest, AnEmptyAnswerEmptiesTheRowButKeepsTheSelection) {
  auto s = strip();
  s->RequestReportData();
  ASSERT_TRUE(answered(*s));
  s->DealWithSelect(2);
  // The number is built from the strip's receiver key and its current counter, so the answer
  // counts as one to its latest request.
  auto empty = answer({{"Action", "60"}, {"Reqno", kvxMakeReqno(s->kvxReceiverKey(), s->requestNumber())}, {"Grid", ""}});
  EXPECT_EQ(s->OnCommNotify(empty, 0), 1u);
  EXPECT_TRUE(s->pAyData.empty());
  EXPECT_EQ(s->nCurSel(), 2);
  EXPECT_EQ(s->pTrendView->GetCurrentStock()->stockCode(), "399006");
  EXPECT_EQ(s->OnCommNotify(nullptr, 0), 0u);
}

TEST_F(StripTest, PictureWithTheSelectionMark) {
  // Magenta makes the selection mark easy to find in the rendered pixels.
  writeBundleImage(bundle, "kvxKuohu.png", cg::Color::rgb255(255, 0, 255), 20);
  auto s = strip();
  s->RequestReportData();
  ASSERT_TRUE(answered(*s));
  s->DealWithSelect(1);
  // The request alone is not enough: the minutes must have arrived, or the picture would show an
  // empty chart.
  ASSERT_TRUE(until([&] { return minuteRequestsFor("2A01") > 0 && !s->pTrendView->ayTrendValues.empty(); }));
  screen.driver.settle();
  auto bmp = screen.driver.renderScreen(1);
  cg::Rect second = s->pAyButton[1]->frame(), first = s->pAyButton[0]->frame();
  // A band 5 high that starts 7 above the cell's lower edge, where the mark is drawn. The same
  // band of the first cell must hold none of the colour.
  cg::Rect markRow(second.x(), second.maxY() - 7, second.width(), 5);
  EXPECT_TRUE(hasColour(*bmp, markRow, cg::Color::rgb255(255, 0, 255)));
  EXPECT_FALSE(hasColour(*bmp, cg::Rect(first.x(), first.maxY() - 7, first.width(), 5), cg::Color::rgb255(255, 0, 255)));
  writePng(screen.driver, "trendstrip_second_selected");
}
