// The follow-trade order-record K-line against the simulator over loopback: the K-line's
// bars (64, quote channel) ask for the records of their range (41335, trade channel), the
// records fill the markers and the day table; bar touches, the withdraw switch, errors,
// stale answers, the table's rows; the screen the page router opens for 3226; PNGs.
#include "kvxChaoGenKLineView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

#include "KVXUIMessageBox.h"
#include "kvxAppRoutes.h"
#include "SimFollowTrade.h"
#include "SimKLine.h"
#include "SimMarket.h"
#include "SimServer.h"
#include "dispatch/Queue.h"
#include "graphics/Context.h"
#include "kvxGCDDataSocket.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxTestBundle.h"
#include "kvxThemeColor.h"
#include "kvxTradeRoutes.h"
#include "kvxUIBaseVCOtherMsg.h"
#include "kvxUINavigationController.h"
#include "kvx_testing.h"
#include "ui/ScrollView.h"
#include "ui/TestSupport_test.h"
#include "kvx_test_png.h"

namespace {

using namespace std::chrono_literals;

// Pumps the main loop while it waits, so answers delivered on the main queue can arrive during the
// wait. A false result means the limit, ten seconds unless given, ran out first.
bool chaoGenUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10000ms) {
  return gcd::runMainLoopUntil(pred, limit);
}

// Alpha is left out, so a half-opaque marker still matches its theme colour and fills() tests
// opacity on its own. The tolerance of 0.01 absorbs rounding to 8 bits, where one step is about
// 0.004.
bool chaoGenSameColour(const cg::Color& a, const cg::Color& b) {
  return std::fabs(a.r - b.r) < 0.01 && std::fabs(a.g - b.g) < 0.01 && std::fabs(a.b - b.b) < 0.01;
}

// Listener that connect() puts on a channel for the length of one connection; event 2 is the one
// it counts, and other events pass without effect.
struct ChaoGenConnectProbe : ns::Object, kvxSocketDataDelegate {
  int connects = 0;
  std::optional<uint64_t> OnRecvMessage_andSession(int64_t event, const ns::Data&, int64_t) override {
    if (event == 2) ++connects;
    return 1;
  }
};

// Member order matters: kline and follow hold on to sim and market, so those two are built first
// and destroyed last. views keeps the opened views so that TearDown can detach them even after a
// failed assertion.
struct ChaoGenKLineTest : ::testing::Test {
  kvxRegistryScope registry;
  uitest::Screen screen;
  kvx::testing::TestBundle bundle;
  kvxsim::Market market;
  kvxsim::Server sim;
  kvxsim::KLine kline{sim, market};
  kvxsim::FollowTrade follow{sim, market, kline};
  std::vector<std::shared_ptr<kvxChaoGenKLineView>> views;

  // The steps depend on each other: the market clock is set before the server starts, the server's
  // address goes into the settings table once it runs, and the resource caches are reset after
  // that so the new table is read. The channels connect last because they need that address.
  void SetUp() override {
    market.setTime({20170322, 10, 31});
    ASSERT_TRUE(sim.start()) << sim.lastError();
    g_nConnectMode.store(1);
    bundle.table("kvxappserver", "\"kvxserver_maxnum\" = \"6\";\n\"kvxserver_list\" = \"" + sim.address() +
                                     "\";\n\"kvxserver_3\" = \"0\";\n");
    kvxResetResourceCachesForTests();
    KVXUIMessageBox::resetForTests();
    connect(kvxMoblieStockComm::getSharehqInstance());
    connect(kvxMoblieStockComm::getShareInstance());
  }
  // Views leave their channels while the server is still up and before the next test starts, so no
  // view of this test stays registered for later answers.
  void TearDown() override {
    for (auto& v : views) v->removeFromSuperview();
    views.clear();
    sim.stop();
    KVXUIMessageBox::resetForTests();
  }
  // The probe is registered before the socket is opened, otherwise a fast connection could be
  // reported before anyone counts it. It is taken off again so that the test's views are the
  // listeners that follow.
  void connect(const std::shared_ptr<kvxMoblieStockComm>& ch) {
    ASSERT_TRUE(ch);
    auto probe = std::make_shared<ChaoGenConnectProbe>();
    ch->addObj(probe);
    ch->onInitGCDDataSocket();
    EXPECT_TRUE(chaoGenUntil([&] { return probe->connects > 0; }));
    ch->removeObj(probe);
  }
  // The simulator's own bars of 600001, used as the expected values. The result of find() is
  // dereferenced unchecked, so the market must contain that code.
  std::vector<kvxsim::KBar> bars() const { return kline.bars(*market.find("600001"), 0, 0, 0); }
  // Counts back from the newest bar: with 100 bars, day(0) is the date of b[99] and day(2) that of
  // b[97]. back must be smaller than the number of bars, as the unsigned index would wrap around.
  std::string day(size_t back) const {
    auto b = bars();
    return std::to_string(b[b.size() - 1 - back].date);
  }
  // The view on the window for a trader, a start date and 600001, after the records came.
  std::shared_ptr<kvxChaoGenKLineView> open(const std::string& phone, const std::string& date, bool wait = true) {
    // Trader, date and stock are set before the view joins the window, because the layout pass
    // that follows builds the parts and the request for records carries these values.
    auto v = kvxHqBaseView::create<kvxChaoGenKLineView>(cg::Rect(0, 20, 375, 600));
    v->nsBZPhone = phone;
    v->nsDate = date;
    v->setStockCode("600001", false);
    screen.window->addSubview(v);
    // Kept before the waits below, so a timeout still leaves the view where TearDown finds it.
    views.push_back(v);
    screen.driver.settle();
    screen.driver.renderScreen(1);  // the first drawing pass builds the parts
    if (wait) {
      // The records are asked for on the main queue, once the bars arrived there.
      EXPECT_TRUE(chaoGenUntil([&] { return !sim.requests(41335).empty(); }));
      EXPECT_TRUE(chaoGenUntil([&] { return !v->ayGridData.empty(); }));
      screen.driver.settle();
    }
    return v;
  }
  // The markers the price pane draws: each is a yellow ring (stroke) and a yellow centre,
  // no wider than a bar's cell (the average lines may be yellow too).
  std::vector<cg::DrawRecord> markers(kvxChaoGenKLineView& v) {
    // Draws the chart a second time into a bitmap of its own with recording on, which leaves the
    // screen untouched. The context has to be current while drawRect runs and is popped right
    // after, so later drawing goes to its usual target.
    auto ctx = std::make_unique<cg::BitmapContext>(v.pTechView->bounds().size, 1);
    ctx->setRecording(true);
    cg::pushContext(ctx.get());
    v.pTechView->drawRect(v.pTechView->bounds());
    cg::popContext();
    std::vector<cg::DrawRecord> out;
    // Colour alone can't tell a marker from a yellow average line, so width decides: with cells 6
    // points wide, strokes up to 8 points pass and a line running across the pane does not.
    for (const auto& r : ctx->recordsOf("stroke"))
      if (chaoGenSameColour(r.color, cg::Color::yellow()) && r.bounds.size.width <= v.pTechView->KLineCellWidth + 2)
        out.push_back(r);
    return out;
  }
  // Same redraw as markers(), but for filled shapes in one theme colour. The limit of 0.9 on alpha
  // keeps the half-opaque marker fills and drops opaque shapes of the same colour, such as the
  // body of a bar.
  std::vector<cg::DrawRecord> fills(kvxChaoGenKLineView& v, const cg::Color& c) {
    auto ctx = std::make_unique<cg::BitmapContext>(v.pTechView->bounds().size, 1);
    ctx->setRecording(true);
    cg::pushContext(ctx.get());
    v.pTechView->drawRect(v.pTechView->bounds());
    cg::popContext();
    std::vector<cg::DrawRecord> out;
    for (const auto& r : ctx->recordsOf("fill"))
      if (chaoGenSameColour(r.color, c) && r.alpha < 0.9) out.push_back(r);
    return out;
  }
  // Without a path from pngPath() nothing is written, so the pictures are optional and no check
  // depends on them.
  void png(const std::string& name) {
    if (auto pngFile = kvx::testing::pngPath(name)) screen.driver.writeScreenPNG(*pngFile);
  }
};

// The columns of a row are time stamp, kind, price and account. "201703220930" splits into the
// date "20170322" and the time "09:30"; kinds 1, 2 and 3 give 委买, 委卖 and 撤单; account 1 adds (实), 2
// adds (模拟) and 3 adds nothing. A row with three columns gives no record at all.
TEST(ChaoGenRecords, RowsAsOrderRecords) {
  struct Case {
    std::vector<std::string> row;
    bool record;
    const char *date, *time, *kind, *price;
    std::optional<cg::Color> colour;
  } cases[] = {
      {{"201703220930", "1", "10.50", "2"}, true, "20170322", "09:30", "委买(模拟)", "10.50", cg::Color::red()},
      {{"201703221400", "2", "10.80", "1"}, true, "20170322", "14:00", "委卖(实)", "10.80", cg::Color::green()},
      {{"201703221015", "3", "10.10", "2"}, true, "20170322", "10:15", "撤单(模拟)", "10.10", cg::Color::white()},
      // An unknown kind keeps the account suffix and has no colour.
      {{"201703221015", "7", "10.10", "1"}, true, "20170322", "10:15", "(实)", "10.10", std::nullopt},
      // Eight characters or fewer: no date and no time.
      {{"20170322", "1", "10.50", "3"}, true, "", "", "委买", "10.50", cg::Color::red()},
      {{"201703220930", "1", "10.50"}, false, "", "", "", "", std::nullopt},
      {{}, false, "", "", "", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row.empty() ? std::string("(empty)") : c.row[0] + "|" + c.row[1]);
    auto r = kvxChaoGenKLineView::RecordOfRow(c.row);
    ASSERT_EQ(static_cast<bool>(r), c.record);
    if (!r) continue;
    EXPECT_EQ(r->nsDate, c.date);
    EXPECT_EQ(r->nsTime, c.time);
    EXPECT_EQ(r->nsWTType, c.kind);
    EXPECT_EQ(r->nsPrice, c.price);
    // Presence has to agree before the colours are compared, since the next step dereferences both
    // optionals. An unknown kind passes with both empty.
    ASSERT_EQ(r->Color.has_value(), c.colour.has_value());
    if (c.colour) {
      EXPECT_TRUE(chaoGenSameColour(*r->Color, *c.colour));
    }
  }
}

// Follows one opening from end to end: the range asked for, the title, the day table, the markers
// and the withdraw switch. open() returns once records are in, so the checks up to the switch read
// a settled view.
TEST_F(ChaoGenKLineTest, BarsAskForTheirRecordsWhichMarkTheBarsAndListTheStartDate) {
  auto v = open("13900000001", day(0));
  ASSERT_TRUE(v->pTechView);
  const auto& chart = v->pTechView->ayTechValue;
  ASSERT_FALSE(chart.empty());
  auto req = sim.requests(41335).back();
  // The range runs from the first to the last loaded bar, not just the bars on screen, so
  // scrolling the chart needs no further request.
  EXPECT_EQ(req.exactField("begindate"), std::to_string(chart.front()->ulTime));
  EXPECT_EQ(req.exactField("enddate"), std::to_string(chart.back()->ulTime));
  EXPECT_EQ(req.exactField("MobileCode_BZ"), "13900000001");
  EXPECT_EQ(req.exactField("StockCode"), "600001");
  // The request number may come in the header or as a field, so whichever is filled is parsed; it
  // must yield a value, because the view uses it to recognise the answer.
  EXPECT_EQ(kvxNewReqno::reqnoWithString(req.reqno.empty() ? req.field("Reqno") : req.reqno)->getReqnoValue().empty(),
            false);
  // The chart is not refreshed after the records were asked for.
  EXPECT_FALSE(v->pTechView->bRequest);
  // rfind with position 0 can match at the start alone, which makes this a test for the beginning
  // of the title; what follows the bracket is left open.
  EXPECT_EQ(v->pTitle->text().rfind("600001 (", 0), 0u);

  // Title row and the newest day's orders, the simulated buy in the up colour.
  EXPECT_EQ(v->pScrollView->nsDate, day(0));
  // Cells 2 and 5 are the prices. They are copied from the table itself, so this comparison covers
  // times, kinds, order and cell count but not prices. The size guards avoid reading past a short
  // table, which then fails the comparison.
  const std::vector<std::string> want{"09:30", "委买(模拟)", v->pScrollView->ayData.size() > 2 ? v->pScrollView->ayData[2] : "",
                                      "10:15", "撤单(模拟)", v->pScrollView->ayData.size() > 5 ? v->pScrollView->ayData[5] : ""};
  EXPECT_EQ(v->pScrollView->ayData, want);
  EXPECT_TRUE(chaoGenSameColour(kvxDateView::CellColor("委买(模拟)"), kvxThemeHQUpColor()));
  EXPECT_TRUE(chaoGenSameColour(kvxDateView::CellColor("委卖(实)"), kvxThemeHQDownColor()));
  EXPECT_TRUE(chaoGenSameColour(kvxDateView::CellColor("09:30"), kvxThemeHQBalanceColor()));
  ASSERT_TRUE(v->pTechView->ayDataByTime.find(day(0)));
  EXPECT_EQ(v->pTechView->ayDataByTime.find(day(0))->array().size(), 2u);
  // One title row plus four orders: two on day(0), one on day(1) and one on day(3). Comparing with
  // the 2 above shows that the full list and the per-day lists are counted differently.
  EXPECT_EQ(v->ayGridData.size(), 5u);  // the title row is a record of the list, not of a day

  // Markers: a buy (up, half opacity) on the newest bar, a sell, a buy three back, a withdraw.
  auto rings = markers(*v);
  EXPECT_EQ(rings.size(), 8u);  // four records, each a ring and a centre
  // Two buys among the four records: one on the newest bar and one three bars back.
  auto buys = fills(*v, kvxThemeHQUpColor());
  ASSERT_EQ(buys.size(), 2u);
  int64_t newest = static_cast<int64_t>(chart.size()) - 1;
  double lastCentre = 0;
  // The buy furthest right should sit on the newest bar, so its centre is turned back into a bar
  // index by the chart's own mapping.
  for (const auto& b : buys) lastCentre = std::max(lastCentre, b.bounds.midX());
  int64_t at = v->pTechView->barIndexAtX(lastCentre);
  EXPECT_EQ(at, newest);
  png("chaogen_kline");

  // The switch hides the withdraw marker and back.
  screen.driver.tap(screen.driver.findByText("隐藏撤单", v.get()));
  EXPECT_FALSE(v->pTechView->bCheDan());
  EXPECT_TRUE(screen.driver.findByText("显示撤单", v.get()));
  // Just the withdraw's ring and centre disappear: 8 - 2 = 6.
  EXPECT_EQ(markers(*v).size(), 6u);
  screen.driver.tap(screen.driver.findByText("显示撤单", v.get()));
  EXPECT_TRUE(v->pTechView->bCheDan());
  EXPECT_EQ(markers(*v).size(), 8u);
}

TEST_F(ChaoGenKLineTest, ABarTouchListsItsDay) {
  auto v = open("13900000001", day(0));
  auto& t = *v->pTechView;
  const auto& chart = t.ayTechValue;
  // The touches below aim at the second and third newest bars, which have to be on screen to be
  // hit.
  ASSERT_GT(t.TechEndIndex - t.TechStartIndex, 4);
  // Aims at the middle of a bar's cell, counted from the first visible bar. With TechStartIndex
  // 100 and cells of 6 points, bar 103 lies at left + 3.5 * 6 = left + 21. The point is then
  // converted to window coordinates, which tapAt() expects.
  auto touchBar = [&](int64_t index) {
    double left = t.KLineDrawRect.minX() + t.YAxisWidth;
    double x = left + (static_cast<double>(index - t.TechStartIndex) + 0.5) * t.KLineCellWidth;
    cg::Point p = t.convertPointToView(cg::Point(x, t.KLineDrawRect.midY()), nullptr);
    screen.driver.tapAt(p);
    screen.driver.settle();
  };
  int64_t newest = static_cast<int64_t>(chart.size()) - 1;
  touchBar(newest - 1);
  EXPECT_EQ(v->pScrollView->nsDate, day(1));
  // One order makes three cells: time, kind and price.
  ASSERT_EQ(v->pScrollView->ayData.size(), 3u);
  EXPECT_EQ(v->pScrollView->ayData[1], "委卖(实)");
  // A bar without orders: an empty table under its date.
  touchBar(newest - 2);
  EXPECT_EQ(v->pScrollView->nsDate, day(2));
  EXPECT_TRUE(v->pScrollView->ayData.empty());
  // An empty date changes nothing.
  v->ShowDateMSG("");
  EXPECT_EQ(v->pScrollView->nsDate, day(2));
}

TEST_F(ChaoGenKLineTest, ErrorsShowTheMessageAndKeepTheRecords) {
  auto v = open("13900000001", day(0));
  // The count includes the title row, so it stands at 5 here; both answers below have to leave it
  // as it is.
  size_t before = v->ayGridData.size();
  // Without a trader the server answers an error: a message box, the records stay.
  v->nsBZPhone = "";
  v->Request(day(3), day(0));
  // The simulator's list is cumulative and open() has already caused one request, so the second
  // entry belongs to the call above. The next wait is separate because the request reaches the
  // server before its answer reaches the view.
  ASSERT_TRUE(chaoGenUntil([&] { return sim.requests(41335).size() >= 2u; }));
  ASSERT_TRUE(chaoGenUntil([] { return !KVXUIMessageBox::shownBoxes().empty(); }));
  EXPECT_EQ(KVXUIMessageBox::shownBoxes().back()->m_nsContent(), "缺少炒跟人号码");
  EXPECT_EQ(v->ayGridData.size(), before);

  // One row (the titles only) keeps records and markers and lists the start date again.
  v->nsBZPhone = "13900000001";
  follow.setRecords(std::vector<std::vector<std::string>>{});
  // Moves the table away from the start date first. Its return to day(0) is then proof that the
  // answer with titles only was handled, as the record count alone would not change.
  v->ShowDateMSG(day(1));
  v->Request(day(3), day(0));
  ASSERT_TRUE(chaoGenUntil([&] { return sim.requests(41335).size() >= 3u; }));
  ASSERT_TRUE(chaoGenUntil([&] { return v->pScrollView->nsDate == day(0); }));
  EXPECT_EQ(v->ayGridData.size(), before);
  // Four markers of two strokes each, still those of the first answer.
  EXPECT_EQ(markers(*v).size(), 8u);
}

TEST_F(ChaoGenKLineTest, AnswersOfAnotherRequestAreIgnored) {
  auto v = open("13900000001", day(0));
  auto stale = std::make_shared<kvxNewMSParse>();
  // Same action but a neighbouring request number: one less than the current, or 2 when the
  // current is 1, so that 0 is not used. The grid holds a title and one order; had it been taken,
  // the list would shrink from 5 records to 2.
  stale->setDictvalue(ns::Dictionary{
      {"ACTION", ns::Value("41335")},
      {"REQNO", ns::Value(kvxMakeReqno(*v, v->requestNumber() == 1 ? 2 : v->requestNumber() - 1))},
      {"GRID", ns::Value("t|t|t|t\r\n201703220930|2|1.00|1\r\n")}});
  v->OnCommNotify(stale, 0);
  EXPECT_EQ(v->ayGridData.size(), 5u);
  auto other = std::make_shared<kvxNewMSParse>();
  // The reverse case: the request number is the current one and the action differs. Both have to
  // match before an answer is used.
  other->setDictvalue(ns::Dictionary{{"ACTION", ns::Value("113")},
                                     {"REQNO", ns::Value(kvxMakeReqno(*v, v->requestNumber()))},
                                     {"GRID", ns::Value("t|t|t|t\r\n201703220930|2|1.00|1\r\n")}});
  v->OnCommNotify(other, 0);
  EXPECT_EQ(v->ayGridData.size(), 5u);
}

TEST_F(ChaoGenKLineTest, TheDayTableHasAtLeastSevenRuledRows) {
  std::vector<std::vector<std::string>> rows;
  // Ten orders on the newest day from 09:10 to 09:19, buys and sells in turn. Each stamp has
  // twelve characters, day(0) plus "09" plus two digits of minutes, which is the length that
  // yields a date and a time.
  for (int i = 0; i < 10; ++i) rows.push_back({day(0) + "09" + std::to_string(10 + i), i % 2 ? "2" : "1", "10.00", "1"});
  // Has to come before open(), since the view asks for its records once, when the bars arrive.
  follow.setRecords(rows);
  auto v = open("13900000001", day(0));
  v->setFrame(cg::Rect(0, 20, 375, 500));
  auto& table = *v->pScrollView;
  ASSERT_EQ(table.ayData.size(), 30u);
  screen.driver.settle();
  screen.driver.renderScreen(1);
  ASSERT_TRUE(table.pDateView);
  EXPECT_EQ(table.pDateView->rowCount, 10);
  // Ten rows of 30 points. The grid and the scroll content must agree, or the last rows could not
  // be reached.
  EXPECT_DOUBLE_EQ(table.pDateView->frame().size.height, 300);
  EXPECT_DOUBLE_EQ(table.pScrollView->contentSize().height, 300);
  EXPECT_LT(table.pScrollView->bounds().size.height, 300);  // 500 - 240 - 30: scrolls
  png("chaogen_kline_ten_orders");
  // Three orders still rule seven rows.
  table.setAyData({"09:30", "委买(实)", "1.00", "09:31", "委卖(实)", "1.00", "09:32", "撤单(实)", "1.00"});
  screen.driver.settle();
  screen.driver.renderScreen(1);
  // rowCount stays at the real number of orders; the minimum of seven affects the height alone, 7
  // * 30 = 210.
  EXPECT_EQ(table.pDateView->rowCount, 3);
  EXPECT_DOUBLE_EQ(table.pDateView->frame().size.height, 210);
}

// Goes through the router as a page link does: the link's parts become the screen's trader, stock
// and date, and the hosted view then asks for the records with them.
TEST_F(ChaoGenKLineTest, TheRouterOpensTheScreenOf3226) {
  // The screens are registered first because the router creates them by name.
  kvxRegisterFollowTradeChartScreens();
  kvxRegisterTradeScreenRoutes();  // 3226's row
  auto root = std::make_shared<KVXUIBaseViewController>();
  auto nav = kvxUINavigationController::make(root);
  nav->setNavigationBarHidden(true);
  ui::setRootViewController(*screen.window, nav);
  kvxSetCurrentNavController(nav);
  screen.driver.settle();
  std::string date = day(0);
  // Turns "20170322" into "2017-03-22". The screen must strip the dashes again, because bars and
  // records are keyed by the plain form.
  std::string dashed = date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
  EXPECT_EQ(kvxUIBaseVCOtherMsg::OnMsg(3226, ns::Value("mobilecode_bz=13900000002&stockcode=600001&date=" + dashed),
                                       ns::Value()),
            1);
  screen.driver.advance(1);  // the push slides in
  screen.driver.settle();
  auto vc = std::dynamic_pointer_cast<kvxUIChaoGenKlineViewController>(nav->topViewController());
  ASSERT_TRUE(vc);
  screen.driver.renderScreen(1);
  EXPECT_EQ(vc->nsDate, date);
  ASSERT_TRUE(vc->pKLineView);
  // The controller created this view, so it is handed to TearDown here to be taken off its
  // channels.
  views.push_back(vc->pKLineView);
  EXPECT_TRUE(screen.driver.findByText("委托记录"));
  ASSERT_TRUE(chaoGenUntil([&] { return !sim.requests(41335).empty(); }));
  EXPECT_EQ(sim.requests(41335).back().exactField("MobileCode_BZ"), "13900000002");
  ASSERT_TRUE(chaoGenUntil([&] { return !vc->pKLineView->ayGridData.empty(); }));
  screen.driver.advance(1);
  screen.driver.settle();
  EXPECT_EQ(vc->pKLineView->pScrollView->nsDate, date);
  EXPECT_TRUE(screen.driver.findByText("隐藏撤单"));
  png("chaogen_kline_screen");
  nav->popViewControllerAnimated(false);
  screen.driver.settle();
}

}  // namespace

namespace {

// The screen of 3226 pushed on a navigation root, as the app's router does.
struct ChaoGenScreenTest : ChaoGenKLineTest {
  std::shared_ptr<kvxUINavigationController> nav;
  void SetUp() override {
    ChaoGenKLineTest::SetUp();
    kvxRegisterFollowTradeChartScreens();
    kvxRegisterTradeScreenRoutes();  // 3226's row
    auto root = std::make_shared<KVXUIBaseViewController>();
    nav = kvxUINavigationController::make(root);
    nav->setNavigationBarHidden(true);
    ui::setRootViewController(*screen.window, nav);
    kvxSetCurrentNavController(nav);
    screen.driver.settle();
  }
  // The hosted view is saved before the pop, as top() no longer finds the screen afterwards. The
  // base then detaches it and stops the server.
  void TearDown() override {
    if (auto vc = top()) views.push_back(vc->pKLineView);
    nav->popViewControllerAnimated(false);
    screen.driver.settle();
    ChaoGenKLineTest::TearDown();
  }
  // Null while the plain root is on top, which is how the tests tell that no screen was opened.
  std::shared_ptr<kvxUIChaoGenKlineViewController> top() {
    return std::dynamic_pointer_cast<kvxUIChaoGenKlineViewController>(nav->topViewController());
  }
  // Runs the main loop with layout passes only: nothing is drawn, as in the app between
  // frames or before a headless screenshot.
  bool laidOutUntil(const std::function<bool()>& pred) {
    // The layout pass runs before each check, so parts built by layout show up without any
    // drawing.
    return chaoGenUntil([&] {
      ui::runLayoutPass();
      return pred();
    });
  }
};

// renderScreen() is left out on purpose: layout alone has to build the parts and start the
// loading. The waits follow the chain in order, first parts, then bars, then records, so a timeout
// shows which link broke.
TEST_F(ChaoGenScreenTest, TheScreenLoadsItsBarsAndRecordsWithoutBeingDrawn) {
  std::string date = day(0);
  ASSERT_EQ(kvxUIBaseVCOtherMsg::OnMsg(3226, ns::Value("mobilecode_bz=13900000003&stockcode=600001&date=" + date),
                                       ns::Value()),
            1);
  screen.driver.advance(1);
  ASSERT_TRUE(laidOutUntil([&] { return top() && top()->pKLineView && top()->pKLineView->pTechView; }));
  auto v = top()->pKLineView;
  ASSERT_TRUE(laidOutUntil([&] { return !v->pTechView->ayTechValue.empty(); }));
  ASSERT_TRUE(laidOutUntil([&] { return !v->ayGridData.empty(); }));
  EXPECT_EQ(sim.requests(41335).back().exactField("MobileCode_BZ"), "13900000003");
  EXPECT_EQ(v->pTitle->text().rfind("600001 (", 0), 0u);
  EXPECT_EQ(v->pScrollView->nsDate, date);
  // Two orders on the start date, three cells each.
  EXPECT_EQ(v->pScrollView->ayData.size(), 6u);
}

TEST_F(ChaoGenScreenTest, ALinkWithoutExactlyThreePartsOpensNothing) {
  // Two parts, four parts and an empty link. Each runs past the push animation before the check,
  // so a screen that opened late would still be noticed.
  for (const char* link : {"mobilecode_bz=13900000003&stockcode=600001", "mobilecode_bz=1&stockcode=600001&date=20170322&x=1", ""}) {
    SCOPED_TRACE(link);
    kvxUIBaseVCOtherMsg::OnMsg(3226, ns::Value(link), ns::Value());
    screen.driver.advance(1);
    screen.driver.settle();
    EXPECT_FALSE(top());
  }
}

// An empty stock code still counts as one of the three parts, so the screen opens and falls back
// to its default security.
TEST_F(ChaoGenScreenTest, WithoutACodeTheScreenShowsTheFixedSecurity) {
  ASSERT_EQ(kvxUIBaseVCOtherMsg::OnMsg(3226, ns::Value("mobilecode_bz=13900000003&stockcode=&date=2017-03-22"), ns::Value()),
            1);
  screen.driver.advance(1);
  ASSERT_TRUE(laidOutUntil([&] { return top() && top()->pKLineView && top()->pKLineView->pTechView; }));
  auto stock = top()->pKLineView->GetCurrentStock();
  ASSERT_TRUE(stock);
  EXPECT_EQ(stock->stockCode(), kvxUIChaoGenKlineViewController::kDefaultCode);
  EXPECT_EQ(stock->stockName(), kvxUIChaoGenKlineViewController::kDefaultName);
  EXPECT_EQ(stock->stockType(), kvxUIChaoGenKlineViewController::kDefaultKind);
  // Waits for the bar request itself, to show that the default code reaches the server and not
  // just the view's stock object.
  ASSERT_TRUE(laidOutUntil([&] { return !sim.requests(64).empty(); }));
  EXPECT_EQ(sim.requests(64).back().exactField("StockCode"), "600600");
  EXPECT_EQ(top()->nsDate, "20170322");
  EXPECT_EQ(top()->supportedInterfaceOrientations(), static_cast<unsigned>(ui::InterfaceOrientationMaskPortrait));
}

// Created by name as the router would do it. The screen has to load without its dialog, so pView
// is expected to stay null.
TEST_F(ChaoGenKLineTest, TheShareScreenIsHalfTransparent) {
  kvxRegisterFollowTradeChartScreens();
  auto vc = std::dynamic_pointer_cast<kvxUIChaoGenViewController>(kvxCreateObject("kvxUIChaoGenViewController"));
  ASSERT_TRUE(vc);
  ASSERT_TRUE(vc->view());
  EXPECT_DOUBLE_EQ(vc->view()->alpha(), 0.5);
  EXPECT_FALSE(vc->pView);
}

TEST_F(ChaoGenKLineTest, TheChartIsOnePricePaneAtTheSharedZoomLevelFour) {
  // The zoom level is shared between charts, so it is set to a different value first; otherwise
  // the check below could pass on a level left by an earlier chart.
  kvxSetTechZoomLevel(9);
  auto v = open("13900000001", day(0));
  auto& t = *v->pTechView;
  EXPECT_EQ(kvxTechZoomLevel(), kvxChaoGenTechView::kZoomLevel);
  ASSERT_TRUE(t.TechObjPKLine);
  EXPECT_FALSE(t.TechObjPKLine->isHidden());
  // A pane may be missing or hidden; both leave the price pane alone on the chart. The two buttons
  // at the end are judged the same way.
  for (auto* pane : {t.TechObjVol.get(), t.TechObjMACD.get()}) {
    if (pane) {
      EXPECT_TRUE(pane->isHidden());
    }
  }
  EXPECT_FALSE(t.bSupportHisTrend);
  EXPECT_FALSE(t.bShowTips);
  EXPECT_FALSE(t.bShowHisBtn);
  EXPECT_TRUE(!t.btnCycle || t.btnCycle->isHidden());
  EXPECT_TRUE(!t.btnZhiBiao || t.btnZhiBiao->isHidden());
}

// Two taps on the same bar: the first turns the cross-hair on, the second turns it off, and both
// have to report the day.
TEST_F(ChaoGenKLineTest, EachLiftSwitchesTheCrossHairAndReportsTheDay) {
  auto v = open("13900000001", day(0));
  auto& t = *v->pTechView;
  int64_t newest = static_cast<int64_t>(t.ayTechValue.size()) - 1;
  double left = t.KLineDrawRect.minX() + t.YAxisWidth;
  double x = left + (static_cast<double>(newest - 1 - t.TechStartIndex) + 0.5) * t.KLineCellWidth;
  cg::Point p = t.convertPointToView(cg::Point(x, t.KLineDrawRect.midY()), nullptr);
  ASSERT_FALSE(t.TechCursorDraw);
  screen.driver.tapAt(p);
  screen.driver.settle();
  EXPECT_TRUE(t.TechCursorDraw);
  EXPECT_EQ(v->pScrollView->nsDate, day(1));
  // Puts the table back on day(0), so that day(1) after the second tap can come from that tap
  // alone.
  v->ShowDateMSG(day(0));
  screen.driver.tapAt(p);
  screen.driver.settle();
  EXPECT_FALSE(t.TechCursorDraw);
  EXPECT_EQ(v->pScrollView->nsDate, day(1));
  // A lift without a touch reports nothing.
  v->ShowDateMSG(day(0));
  // An empty touch set stands for a lift with no finger; the table has to stay on the date set
  // just before.
  t.touchesEnded(ui::TouchSet{}, ui::Event{});
  EXPECT_EQ(v->pScrollView->nsDate, day(0));
}

}  // namespace
