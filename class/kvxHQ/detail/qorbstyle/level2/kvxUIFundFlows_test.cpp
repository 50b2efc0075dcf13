// The money-flow chart against the simulator and with answers made by hand, and the Hong
// Kong connect notice's layout and links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graphics/Context.h"
#include "SimQuoteViews.h"
#include "kvxAppRoutes.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxHKViewWithOutRight.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxUIFundFlowsPopView.h"
#include "kvxUIFundFlowsViewNew.h"

namespace {

using detailtest::detailStock;
using namespace std::chrono_literals;

// Answers come either from the simulator, by way of views and market, or from reply() handed
// straight to the chart.
struct FundFlowTest : detailtest::DetailFixture {
  kvxsim::Market market;
  std::unique_ptr<kvxsim::QuoteViews> views;
  void SetUp() override {
    // The time of day is pinned to 14:10, so a run does not depend on the machine's clock.
    market.setTime({20170322, 14, 10});
    DetailFixture::SetUp();
    views = std::make_unique<kvxsim::QuoteViews>(sim, market);
  }
  void TearDown() override {
    // The views are built last in SetUp from sim and market, so they go first here, before the
    // base takes its part down.
    views.reset();
    DetailFixture::TearDown();
  }
  // The default frame starts at y 100, so the chart's own coordinates differ from the window's. A
  // test that reads pixels has to add the frame's origin.
  std::shared_ptr<kvxUIFundFlowsViewNew> chart(const cg::Rect& frame = cg::Rect(0, 100, 375, 150)) {
    auto v = kvxHqBaseView::create<kvxUIFundFlowsViewNew>(frame);
    v->setBackgroundColor(cg::Color::white());
    screen.window->addSubview(v);
    v->setFrame(frame);
    return v;
  }
  // Stamps a hand-made answer with this chart's receiver key and 9030, the view's kReqDef, so that
  // it passes as the answer to the chart's own request. The dictionary is taken by value, so the
  // caller's copy stays unstamped.
  static std::shared_ptr<kvxNewMSParse> reply(const kvxUIFundFlowsViewNew& v, ns::Dictionary f) {
    f.set("Action", "20131");
    f.set("Reqno", kvxMakeReqnoWithToken(v.kvxReceiverKey(), 0, 0, 0, 9030));
    return qvtest::answer(f);
  }
  // Each channel may be off by at most 39, which leaves room for blended line edges: for a red of
  // 233, anything from 194 up passes.
  static bool near(const cg::Pixel& p, int r, int g, int b) {
    return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
  }
  // Whether a pixel of the colour lies within two points of the point.
  static bool inkNear(const cg::BitmapContext& bmp, cg::Point at, int r, int g, int b) {
    // Probes a square of 5 by 5 points around the target; one hit is enough.
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (near(bmp.pixelAtPoint(at.x + dx, at.y + dy), r, g, b)) return true;
    return false;
  }
};

TEST_F(FundFlowTest, RequestsAndDrawsTheSimulatorsDay) {
  auto v = chart();
  // Requests are switched on first, because setting the security with true is what should send
  // 20131.
  v->onSetViewRequest(true);
  v->setStockInfo(detailStock("600001", 0x1101), true);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 20131));
  auto r = sim.requests(20131)[0];
  EXPECT_EQ(r.fields.get("StockCode").text(), "600001");
  // The market travels as decimal text: 0x1101 is sent as "4353".
  EXPECT_EQ(r.fields.get("NewMarketNo").text(), std::to_string(0x1101));
  EXPECT_EQ(r.fields.get("StartPos").text(), "0");
  // A second wait is needed: the request having been seen does not mean that its answer has been
  // parsed.
  ASSERT_TRUE(until([&] { return !v->seriesJH.empty(); }));
  EXPECT_EQ(v->UnitsStr, "单位: 万元");
  EXPECT_EQ(v->maxCountValue, 241);
  ASSERT_EQ(v->summaryPOP.size(), 4u);
  EXPECT_EQ(v->summaryPOP[1][0], "超大户");
  EXPECT_GT(v->fMaxValue, 0);
  png("fundflow_chart_sim");
}

TEST_F(FundFlowTest, SummaryAndSeriesParsing) {
  auto v = chart();
  // The security is put into the field directly instead of through setStockInfo, so no request
  // goes out and no simulator answer can replace the hand-made one.
  v->pStockInfo = detailStock("600001", 0x1101);
  // The last line has no final "\n" and is lost; a two-part line shows no figure.
  const std::string grid = "类别|超大户(万元)|大户(万元)|散户(万元)\n主力|1|2|3\n流入|10|20|30\n流出|5\n净额|4|5|6";
  std::string grid2;
  // The division is on integers and drops the fraction, so minute 200 gives "200|-100|50|" and
  // minute 1 gives "1|0|0|".
  for (int m = 0; m < 241; ++m) grid2 += std::to_string(m) + "|" + std::to_string(-m / 2) + "|" + std::to_string(m / 4) + "|\n";
  v->OnCommNotify(reply(*v, {{"grid", grid}, {"grid2", grid2}, {"MaxCount", "241"}}), 0);
  EXPECT_EQ(v->UnitsStr, "单位: 万元");
  EXPECT_EQ(v->summaryZL, (std::vector<std::string>{"主力", "1", "2", "3"}));
  EXPECT_EQ(kvxUIFundFlowsViewNew::figureOf(v->summaryJH), "流入 20");
  // In a two-part line the second-last part is the label itself, so the figure stays blank and
  // just the label and the space remain.
  EXPECT_EQ(kvxUIFundFlowsViewNew::figureOf({"流出", "5"}), "流出 ");
  EXPECT_TRUE(v->summarySH.empty());  // "净额" was the unread last line
  ASSERT_EQ(v->summaryPOP.size(), 4u);
  // The panel's columns are the lines turned on their side: the unit and the row labels first,
  // then a column for a class. The "主力" line and the two-part "流出" line do not appear, which
  // leaves two entries here.
  EXPECT_EQ(v->summaryPOP[0], (std::vector<std::string>{"单位: 万元", "流入"}));
  EXPECT_EQ(v->summaryPOP[1], (std::vector<std::string>{"超大户", "10"}));
  EXPECT_EQ(v->seriesJH.size(), 241u);
  // The last minute of the first series sets the maximum; the others reach no further than -120
  // and 60.
  EXPECT_FLOAT_EQ(v->fMaxValue, 240);

  screen.window->layoutIfNeeded();
  auto bmp = screen.window->renderToBitmap(2);
  const cg::Rect a = v->FundFlowsDrawRect;
  // pointAt answers in the chart's coordinates, while the bitmap covers the whole window.
  auto onScreen = [&](cg::Point p) { return cg::Point(p.x + v->frame().origin.x, p.y + v->frame().origin.y); };
  // Probes at points inside segments, away from the grid lines.
  EXPECT_TRUE(inkNear(*bmp, onScreen(v->pointAt(200, "200")), 233, 0, 34));
  // Minute 200 holds 200, -100 and 50, so the three colours are looked for at three different
  // heights.
  EXPECT_TRUE(inkNear(*bmp, onScreen(v->pointAt(200, "-100")), 187, 96, 51));
  EXPECT_TRUE(inkNear(*bmp, onScreen(v->pointAt(200, "50")), 0, 164, 61));
  EXPECT_GT(a.size.height, 0);
  png("fundflow_chart");

  // A longer day than 241 points stays inside the area.
  std::string longer = grid2;
  for (int m = 0; m < 40; ++m) longer += "240|0|0|\n";
  v->OnCommNotify(reply(*v, {{"grid", grid}, {"grid2", longer}, {"MaxCount", "241"}}), 0);
  // The parser keeps all 281 values although MaxCount says 241; fitting them into the area is left
  // to the drawing.
  EXPECT_EQ(v->seriesJH.size(), 281u);
  bmp = screen.window->renderToBitmap(2);
  // The probe sits three points right of the area, at the height of value 240, which the added
  // lines repeat. If the area ends closer than that to the screen's 375 points, there is nothing
  // to probe and the check passes.
  const double right = v->frame().origin.x + a.origin.x + a.size.width;
  EXPECT_FALSE(right + 3 < 375 && inkNear(*bmp, cg::Point(right + 3, v->frame().origin.y + v->pointAt(0, "240").y), 233, 0, 34));
}

TEST_F(FundFlowTest, EdgeAnswers) {
  struct Case {
    const char* what;
    std::string grid2;
    bool drawn;
    size_t points;
  };
  // One bad field drops its whole line: of the three lines with "x" and "y" in them, just "5|6|7|"
  // counts, so one point is left.
  const std::vector<Case> cases{
      {"all zero on the middle line", "0|0|0|\n0|0|0|\n0|0|0|\n", true, 3},
      {"no first-class series", "", false, 0},
      {"two-part lines add nothing", "1|2\n3|4\n", false, 0},
      {"non-numbers are left out", "x|1|2|\n5|6|7|\n8|y|9|\n", true, 1},
      {"more lines than MaxCount", "1|1|1|\n2|2|2|\n3|3|3|\n4|4|4|\n", true, 4},
  };
  for (const auto& c : cases) {
    auto v = chart();
    int updates = 0;
    // The parser is called directly, so no request number or security is involved. MaxCount is 2,
    // less than the number of lines in two of the cases.
    EXPECT_EQ(v->dealParseForDDJEData("h|a(元)|b|c\n", c.grid2, "2"), c.drawn) << c.what;
    EXPECT_EQ(v->seriesJH.size(), c.points) << c.what;
    (void)updates;
    if (std::string(c.what).rfind("all zero", 0) == 0) {
      EXPECT_EQ(v->fMaxValue, 0);
      // With a maximum of 0 there is no scale to divide by, and a value of 0 has to land at half
      // the area's height.
      EXPECT_DOUBLE_EQ(v->pointAt(1, "0").y, v->FundFlowsDrawRect.origin.y + v->FundFlowsDrawRect.size.height / 2);
    }
    v->removeFromSuperview();
  }
  // A summary of one line empties the summary.
  auto v = chart();
  v->dealParseForDDJEData("only one line", "1|1|1|\n", "1");
  EXPECT_FALSE(v->bHasSummary);
  EXPECT_TRUE(v->summaryPOP.empty());
  // An error answer changes nothing.
  v->pStockInfo = detailStock("600001", 0x1101);
  auto err = reply(*v, {{"ErrorNo", "-1"}, {"grid2", "9|9|9|\n"}});
  v->OnCommNotify(err, 0);
  // This is the one value from the direct call above, not the 9 carried by the error answer.
  EXPECT_EQ(v->seriesJH, (std::vector<std::string>{"1"}));
}

TEST_F(FundFlowTest, ASecurityChangeClearsThePreviousFlowsAndATapOutsideThePanelSendsZero) {
  auto v = chart();
  v->onSetViewRequest(true);
  v->setStockInfo(detailStock("600001", 0x1101), true);
  // Without this wait the series could still be empty from the start, and the clearing below would
  // prove nothing.
  ASSERT_TRUE(until([&] { return !v->seriesJH.empty(); }));
  // No request goes with the new security, so no later answer can refill the series before it is
  // checked.
  v->setStockInfo(detailStock("600002", 0x1101), false);
  EXPECT_TRUE(v->seriesJH.empty());
  EXPECT_FALSE(v->bHasSummary);

  struct Host : ns::Object, kvxHqBaseViewDelegate {
    std::string className() const override { return "kvxFundFlowTestHost"; }
    std::vector<int64_t> shown;
  };
  auto host = std::make_shared<Host>();
  // The handler is registered under the text that Host::className returns; the two must match, and
  // the cast to Host relies on it.
  kvxRegisterSelector("kvxFundFlowTestHost", "kvxShowVerticalDetal:", [](ns::Object& o, const ns::Array& a) {
    static_cast<Host&>(o).shown.push_back(a.at(0).integerValue());
    return ns::Value();
  });
  v->setKvxdelegate(host);
  screen.driver.tap(v.get());
  ASSERT_EQ(host->shown.size(), 1u);
  EXPECT_EQ(host->shown[0], 0);
}

TEST_F(FundFlowTest, PanelModeTitleAndScale) {
  // The chart is created without a frame, so drawYAxisInRect is already on when the real frame
  // arrives.
  auto v = kvxHqBaseView::create<kvxUIFundFlowsViewNew>();
  v->drawYAxisInRect = true;
  v->setBackgroundColor(cg::Color::black());
  screen.window->addSubview(v);
  v->setFrame(cg::Rect(5, 100, 365, 150));
  std::string grid2;
  for (int m = 0; m < 120; ++m) grid2 += std::to_string(m) + "|" + std::to_string(m / 2) + "|" + std::to_string(-m) + "|\n";
  v->dealParseForDDJEData("类别|超大户(万元)|大户(万元)|散户(万元)\n主力|1|2|3\n流入|10|20|30\n流出|5|6|7\n净额|0.5|2|3\n", grid2, "241");
  // drawRect runs by hand into a recording context, which lets the labels be compared as strings
  // instead of pixels. The context must be popped before anything else draws.
  cg::BitmapContext rec(cg::Size(365, 150), 1);
  rec.setRecording(true);
  cg::pushContext(&rec);
  v->drawRect(v->bounds());
  cg::popContext();
  std::vector<std::string> texts;
  for (const auto& r : rec.recordsOf("text")) texts.push_back(r.text);
  // The series reach 119 and -119, so the scale runs between these with 59.50 as its half steps.
  // Zero is written with one decimal, unlike the rest.
  for (const char* t : {"资金流向", "119.00", "59.50", "0.0", "-59.50", "-119.00", "9:30", "11:00/13:00", "15:00"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
  screen.window->layoutIfNeeded();
  png("fundflow_chart_panel_mode");
}

TEST_F(FundFlowTest, PanelRowsAndTheirColours) {
  auto panel = kvxHqBaseView::create<kvxUIFundFlowsPopView>();
  screen.window->addSubview(panel);
  panel->setFrame(cg::Rect(0, 80, 375, 340));
  EXPECT_EQ(panel->numberOfRowsInSection(*panel->pTableView, 0), 0);  // nothing before an answer
  EXPECT_EQ(panel->pFunFlowView->frame(), cg::Rect(0, 0, 365, 150));
  EXPECT_TRUE(panel->pFunFlowView->drawYAxisInRect);
  panel->onSetViewRequest(true);
  panel->setStockInfo(detailStock("600001", 0x1101), true);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 20131));
  // The table has no rows until the answer is parsed, so the row count also tells when the panel
  // is ready.
  ASSERT_TRUE(until([&] { return panel->numberOfRowsInSection(*panel->pTableView, 0) == 4; }));
  struct Case {
    int64_t row;
    std::string text;
    cg::Color colour;
  };
  // In rows 1 and 2 the same "5" gets a different colour, so there the row decides. In row 3 the
  // figure does: 0.5 and -3 take one colour, 1.2 the other.
  for (const Case& c : {Case{0, "超大户", kvxHQFundFlowDWColor()}, Case{1, "5", kvxHQFundFlowZLColor()},
                        Case{2, "5", kvxHQFundFlowSHColor()}, Case{3, "0.5", kvxHQFundFlowSHColor()},
                        Case{3, "-3", kvxHQFundFlowSHColor()}, Case{3, "1.2", kvxHQFundFlowZLColor()}})
    EXPECT_EQ(fundFlowCell::figureColour(c.row, c.text), c.colour) << c.row << " " << c.text;
  auto cell = std::dynamic_pointer_cast<fundFlowCell>(panel->cellForRowAtIndexPath(*panel->pTableView, ui::IndexPath{0, 0}));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->subLables.size(), 4u);
  EXPECT_EQ(cell->subLables[0], "单位: 万元");
  EXPECT_NE(cell->viewWithTag(fundFlowCell::kLabelTag + 300), nullptr);
  screen.window->layoutIfNeeded();
  png("fundflow_panel");
}

struct HKNoticeTest : detailtest::DetailFixture {};

TEST_F(HKNoticeTest, LayoutTextsAndLinks) {
  struct Case {
    double h;
    cg::Rect notice, buy, login;
  };
  // The three parts are stacked with 2 points between them: at height 100 they end at 90, at
  // height 60 at 58. The side margins of 60 leave 200 of the 320 points.
  for (const Case& c : {Case{100, {60, 6, 200, 40}, {60, 48, 200, 20}, {60, 70, 200, 20}},
                        Case{60, {60, 2, 200, 26}, {60, 30, 200, 13}, {60, 45, 200, 13}}}) {
    auto v = kvxHKViewWithOutRight::initWithFrame(cg::Rect(0, 0, 320, c.h), 0);
    v->layoutIfNeeded();
    EXPECT_EQ(v->labelText->frame(), c.notice) << c.h;
    EXPECT_EQ(v->btnBuy->frame(), c.buy) << c.h;
    EXPECT_EQ(v->btnLogin->frame(), c.login) << c.h;
  }
  auto v = kvxHKViewWithOutRight::initWithFrame(cg::Rect(20, 200, 320, 100), 0);
  v->setBackgroundColor(cg::Color::white());
  screen.window->addSubview(v);
  EXPECT_EQ(v->labelText->text(), "香港交易所规定港股通个股只能查看\r\n实时一档行情");
  EXPECT_EQ(v->btnBuy->currentTitle(), "如需查看十档港股行情请点击购买");
  EXPECT_EQ(v->btnLogin->currentTitle(), "如已付费，请登录查看");
  std::vector<std::pair<int64_t, std::string>> sent;
  // The handler holds a reference to the local list of messages, so it must not outlive this test.
  kvxSetRouterHandler([&](int64_t m, const ns::Value& w, const ns::Value&) { sent.emplace_back(m, w.stringValue()); });
  screen.driver.tap(v->btnBuy.get());
  EXPECT_TRUE(sent.empty());
  screen.driver.tap(v->btnLogin.get());
  // Taken out before the ASSERT, which can leave the function early and would otherwise leave the
  // handler pointing at a dead list.
  kvxSetRouterHandler(nullptr);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (std::pair<int64_t, std::string>{3100, "10090/?logintype=1"}));
  png("hk_notice");
}

}  // namespace
