#include "KVXUserStockTableView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "dispatch/Clock.h"
#include "kvxThemeColor.h"
#include "kvxUserStockTestSupport_test.h"
#include "kvx_test_queues.h"

namespace {

using namespace ustest;
using namespace std::chrono_literals;

// Whether a device pixel of the rectangle (in pixels) is close to the colour.
bool hasDevicePixel(const cg::BitmapContext& bmp, int x0, int y0, int w, int h, const cg::Color& c, int tolerance = 30) {
  int red = int(c.r * 255 + 0.5), green = int(c.g * 255 + 0.5), blue = int(c.b * 255 + 0.5);
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      cg::Pixel p = bmp.pixelAt(x, y);
      if (std::abs(p.r - red) < tolerance && std::abs(p.g - green) < tolerance && std::abs(p.b - blue) < tolerance)
        return true;
    }
  return false;
}

struct WatchTableTest : UserStockFixture {
  // The code text of the table's row dictionary at i.
  std::string rowCode(const KVXUserStockTableView& t, size_t i) const {
    return i < t.dataArray.size() ? kvxRowValue(t.dataArray[i].dictionary(), "Code") : std::string("<none>");
  }
  std::string rowPrice(const KVXUserStockTableView& t, size_t i) const {
    return i < t.dataArray.size() ? kvxRowValue(t.dataArray[i].dictionary(), "NewPrice") : std::string("<none>");
  }
  // Two demo shares on a table driven by push, requesting as the page turns it on.
  std::shared_ptr<KVXUserStockTableView> showPushedTable() {
    kvxUserStock::SaveUserStockArray(demoWatchList(2));
    connect();
    auto t = showTable(cg::Rect(0, 64, 375, 500));
    kvxAutoPushSwitch.store(1);
    t->bAutoPush = true;
    t->setStockCode(kvxUserStock::GetNSUserStock(), true);
    t->onSetViewRequest(true);  // the page turns requesting on as it appears
    return t;
  }
  // n entries the market does not know ("900000" on), so the answer rows carry their codes.
  static ns::Array madeUpList(size_t n) {
    ns::Array out;
    for (size_t i = 0; i < n; ++i) out.push_back(watchEntry(std::to_string(900000 + i), 0x1101, "样本" + std::to_string(i)));
    return out;
  }
};

TEST_F(WatchTableTest, EmptyListAsksNothingAndShowsTheCentredAddButton) {
  kvxUserStock::SaveUserStockArray(ns::Array{});
  connect();
  auto t = showTable(cg::Rect(0, 64, 375, 500));
  qvtest::SentActions sent;
  t->setStockCode(kvxUserStock::GetNSUserStock(), true);
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(sent.count(60), 0u);
  EXPECT_EQ(sim.requestCount(60), 0u);
  EXPECT_EQ(t->pTableView->numberOfRowsInSection(0), 0);
  ASSERT_TRUE(t->btnAddStock);
  EXPECT_EQ(t->btnAddStock->frame(), cg::Rect(50, (500 - 43) / 2.0, 275, 43));
  EXPECT_EQ(t->btnAddStock->titleForState(ui::ControlStateNormal), "+添加自选股");
  auto bmp = screen.window->renderToBitmap(2);
  // The dashed outline's and the title's grey on the page's background.
  EXPECT_TRUE(hasDevicePixel(*bmp, 98, 2 * (64 + 230), 6, 80, cg::Color::gray(), 60));
  EXPECT_FALSE(hasDevicePixel(*bmp, 60, 2 * (64 + 230), 6, 80, cg::Color::gray(), 60));  // outside it
  EXPECT_TRUE(hasDevicePixel(*bmp, 300, 2 * (64 + 236), 150, 30, cg::Color::gray()));
  EXPECT_TRUE(hasDevicePixel(*bmp, 40, 2 * (64 + 100), 10, 10, kvxThemeBackgroundColorHQ()));
  png("userstock_empty");
  screen.driver.tap(t->btnAddStock.get());
  EXPECT_EQ(numbers(), std::vector<int64_t>{12057});
}

TEST_F(WatchTableTest, AListThatFitsAsksForItAllAndFillsEachRowWithItsQuote) {
  ns::Array list = demoWatchList(3);
  kvxUserStock::SaveUserStockArray(list);
  connect();
  auto t = showTable(cg::Rect(0, 64, 375, 500));
  // Placeholders before the first answer.
  EXPECT_EQ(rowPrice(*t, 0), "--");
  t->setStockCode(kvxUserStock::GetNSUserStock(), true);
  ASSERT_TRUE(until([&] { return t->dataArray.size() == 3 && rowPrice(*t, 0) != "--"; }));
  auto req = sim.requests(60).at(0).fields;
  EXPECT_EQ(req.get("StartPos").text(), "0");
  EXPECT_EQ(req.get("MaxCount").text(), "3");
  EXPECT_EQ(req.get("Grid").text(), kvxUserStock::GetNSUserStock());
  EXPECT_EQ(req.get("StockIndex").text(), "1");
  ns::Array shown = kvxUserStock::GetUserStockArray();
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(rowCode(*t, i), shown[i].dictionary().get("Code").text()) << i;
  EXPECT_EQ(t->pTableView->numberOfRowsInSection(0), 6);
}

TEST_F(WatchTableTest, RequestWindowsFollowTheVisibleRows) {
  kvxUserStock::SaveUserStockArray(madeUpList(60));
  connect();
  // Not in a window yet: no visible rows.
  auto hidden = kvxHqBaseView::create<KVXUserStockTableView>(cg::Rect(0, 0, 0, 0));
  EXPECT_EQ(hidden->requestWindow(), (std::pair<long, long>{0, 15}));
  auto t = showTable(cg::Rect(0, 64, 375, 612 + 30));
  t->pTableView->setContentOffset(cg::Point(0, 20 * 51));
  t->pTableView->layoutIfNeeded();
  EXPECT_EQ(t->requestWindow(), (std::pair<long, long>{20, 12}));
  t->setStockCode(kvxUserStock::GetNSUserStock(), true);
  // Codes the market does not know come back named by their code.
  auto named = [&](size_t i) { return kvxRowValue(t->dataArray[i].dictionary(), "Name") == rowCode(*t, i); };
  ASSERT_TRUE(until([&] { return named(19); }));
  EXPECT_EQ(lastField("StartPos"), "20");
  EXPECT_EQ(lastField("MaxCount"), "12");
  // The server counts "StartPos" from 1: row i of the answer lands on row 19 + i, each code
  // on its own row, the rows around kept.
  ns::Array shown = kvxUserStock::GetUserStockArray();
  for (size_t i = 19; i < 31; ++i) {
    EXPECT_EQ(rowCode(*t, i), shown[i].dictionary().get("Code").text()) << i;
    EXPECT_TRUE(named(i)) << i;
  }
  EXPECT_FALSE(named(18));
  EXPECT_FALSE(named(31));
  EXPECT_FALSE(named(32));
  EXPECT_EQ(t->dataArray.size(), 60u);
  // Scrolled back to the top: the request at the end of the scroll follows the window.
  t->pTableView->setContentOffset(cg::Point(0, 0));
  t->pTableView->layoutIfNeeded();
  size_t asked = sim.requestCount(60);
  t->scrollViewDidEndDragging(*t->pTableView, true);  // still decelerating: not yet
  t->scrollViewDidEndDecelerating(*t->pTableView);
  ASSERT_TRUE(until([&] { return sim.requestCount(60) == asked + 1; }));
  EXPECT_EQ(lastField("StartPos"), "0");
  EXPECT_EQ(lastField("MaxCount"), "12");
}

TEST_F(WatchTableTest, AnswerLongerThanTheRowsIsAppendedNotInsertedOutOfRange) {
  kvxUserStock::SaveUserStockArray(demoWatchList(2));
  auto t = showTable(cg::Rect(0, 64, 375, 500));
  t->bRequest = true;
  t->onRequestData(false);
  t->nStartPos = 1;
  std::string grid = "名称|最新|代码|\r\nS.甲|1.00|600001|\r\nS.乙|2.00|600002|\r\nS.丙|3.00|600003|";
  auto a = qvtest::answer({{"Action", ns::Value("60")}, {"Reqno", ns::Value(kvxMakeReqno(*t, t->requestNumber()))},
                           {"Grid", ns::Value(grid)}, {"NewMarketNo", ns::Value("4353||4353")}});
  EXPECT_EQ(t->OnCommNotify(a, 0), 1u);
  ASSERT_EQ(t->dataArray.size(), 4u);
  EXPECT_EQ(rowCode(*t, 1), "600001");
  EXPECT_EQ(rowCode(*t, 3), "600003");
  EXPECT_EQ(t->ayStockType, (std::vector<std::string>{"4353", "4353", "0", "4353"}));
}

TEST_F(WatchTableTest, SortCyclesSendTheirOrderAndTitleTheStrip) {
  kvxUserStock::SaveUserStockArray(demoWatchList(3));
  connect();
  auto t = showTable(cg::Rect(0, 64, 375, 500));
  t->onSetViewRequest(true);
  struct Step {
    bool price;
    int tick;
    const char *account, *direction, *priceTitle, *waveTitle;
  };
  const Step steps[] = {
      {true, 0, "8", "1", "当前价↓", "涨跌幅"},
      {true, 0, "8", "0", "当前价↑", "涨跌幅"},
      {true, 0, "9", "1", "当前价", "涨跌幅"},
      {false, 0, "0", "1", "当前价", "涨跌幅↓"},
      {false, 0, "0", "0", "当前价", "涨跌幅↑"},
      {true, 0, "8", "1", "当前价↓", "涨跌幅"},  // a price sort drops the column sort
      {false, 1, "10", "1", "当前价", "涨跌额↓"},  // change amount shown, sorted descending
      {false, 2, "4", "0", "当前价", "成交额↑"},
  };
  size_t n = 0;
  for (const auto& s : steps) {
    t->nTickCount = s.tick;
    screen.driver.tap(s.price ? t->pBtnPrice.get() : t->pBtnWave.get());
    ++n;
    ASSERT_TRUE(until([&] { return sim.requestCount(60) == n; })) << n;
    EXPECT_EQ(lastField("AccountIndex"), s.account) << n;
    EXPECT_EQ(lastField("Direction"), s.direction) << n;
    t->setTitleShow();
    EXPECT_EQ(t->pBtnPrice->titleForState(ui::ControlStateNormal), s.priceTitle) << n;
    EXPECT_EQ(t->pBtnWave->titleForState(ui::ControlStateNormal), s.waveTitle) << n;
  }
}

TEST_F(WatchTableTest, ColumnSwitchReloadsWithoutAskingAndStaleAnswersAreDropped) {
  kvxUserStock::SaveUserStockArray(demoWatchList(3));
  connect();
  auto t = showTable(cg::Rect(0, 64, 375, 500));
  t->bRequest = true;
  t->onRequestData(false);
  uint16_t first = t->requestNumber();
  t->onRequestData(false);
  auto stale = qvtest::answer({{"Action", ns::Value("60")}, {"Reqno", ns::Value(kvxMakeReqno(*t, first))},
                               {"Grid", ns::Value("名称|最新|代码|\r\nS.旧|9.99|600001|")}});
  EXPECT_EQ(t->OnCommNotify(stale, 0), 0u);
  EXPECT_EQ(rowPrice(*t, 0), "--");
  // Both requests reached the server before the count is taken.
  ASSERT_TRUE(until([&] { return sim.requestCount(60) == 2; }));
  size_t asked = sim.requestCount(60);
  auto cell = std::dynamic_pointer_cast<KVXUserStockTableViewCell>(t->pTableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  cell->btnStock->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(t->nTickCount, 1);
  t->OnChange(*cell->btnStock);
  EXPECT_EQ(t->nTickCount, 0);
  EXPECT_EQ(sim.requestCount(60), asked);
}

TEST_F(WatchTableTest, RowTapOpensTheDetailWithTheRowsAndTheAddRowOpensSearch) {
  kvxUserStock::SaveUserStockArray(demoWatchList(3));
  connect();
  auto t = showTable(cg::Rect(0, 64, 375, 500));
  t->setStockCode(kvxUserStock::GetNSUserStock(), true);
  ASSERT_TRUE(until([&] { return rowPrice(*t, 1) != "--"; }));
  t->didSelectRowAtIndexPath(*t->pTableView, {0, 1});
  t->didSelectRowAtIndexPath(*t->pTableView, {0, 3});  // spacer: nothing
  t->didSelectRowAtIndexPath(*t->pTableView, {0, 5});  // last empty row: nothing
  t->didSelectRowAtIndexPath(*t->pTableView, {0, 4});  // the add row
  ASSERT_EQ(numbers(), (std::vector<int64_t>{12051, 12057}));
  auto stock = routed[0].w.objectAs<kvxStockInfo>();
  ASSERT_TRUE(stock);
  EXPECT_EQ(stock->stockCode(), rowCode(*t, 1));
  EXPECT_EQ(stock->stockType(), 0x1101);
  ASSERT_EQ(routed[0].l.array().size(), 3u);
  EXPECT_EQ(routed[0].l.array()[1].dictionary().get("StockType").text(), t->ayStockType[1]);
}

TEST_F(WatchTableTest, AChangedListReloadsAndAsksAgain) {
  kvxUserStock::SaveUserStockArray(demoWatchList(2));
  connect();
  auto t = showTable(cg::Rect(0, 64, 375, 500));
  t->setStockCode(kvxUserStock::GetNSUserStock(), true);
  ASSERT_TRUE(until([&] { return sim.requestCount(60) == 1; }));
  t->rankCount = 1;
  t->rankType = 1001;
  ASSERT_TRUE(kvxUserStock::AddUserStock(watchEntry("000001", 0x1201).dictionary()));
  ASSERT_TRUE(until([&] { return sim.requestCount(60) == 2; }));
  EXPECT_EQ(t->ayUserStock.size(), 3u);
  EXPECT_EQ(t->dataArray.size(), 3u);
  EXPECT_EQ(t->rankType, 1000);
  EXPECT_EQ(lastField("Grid"), kvxUserStock::GetNSUserStock());
  EXPECT_EQ(lastField("AccountIndex"), "9");
}

TEST_F(WatchTableTest, WithPushOnPushNoticesAskInsteadOfTheTimer) {
  auto t = showPushedTable();
  ASSERT_TRUE(until([&] { return sim.requestCount(20253) == 1; }));
  EXPECT_EQ(sim.requests(20253).at(0).fields.get("Grid").text().empty(), false);
  ASSERT_TRUE(until([&] { return sim.requestCount(60) == 1; }));  // the first request
  size_t before = sim.requestCount(60);
  // The channel's tick does not ask while push drives the table.
  t->onRefreshTick();
  EXPECT_EQ(sim.requestCount(60), before);
  t->onRequestDataAutoPush({"600001"});
  ASSERT_TRUE(until([&] { return sim.requestCount(60) == before + 1; }));
}

// The demo market's minutes reach the table by push alone: each traded minute it asks again
// and shows what the market's ledger says, with no tap and no refresh tick.
TEST_F(WatchTableTest, EachTradedMinuteThePushedTableShowsTheMarketsPrice) {
  // The market the list answers come from, on the test clock, pushes.
  kvxsim::Market& demo = kvxsim::Market::demo();
  struct Restore {
    kvxsim::Market& m;
    kvxsim::MarketTime was;
    ~Restore() { m.setTime(was); }
  } restore{demo, demo.now()};
  screen.clock->setNow(*gcd::parseClockMoment("2026-12-28T10:30"));  // a Monday, Beijing time
  demo.followWallClock();
  views.reset();  // its functions go before the demo's are installed
  views = std::make_unique<kvxsim::QuoteViews>(sim, demo);
  views->pushEachMinute();
  auto t = showPushedTable();
  // The clock moves only once every request is answered: one left out when it jumps a
  // minute is past its deadline, and the channel is made again (and subscribes again).
  auto answered = [] { return kvxMoblieStockComm::getSharehqInstance()->sendObjectCount() == 0; };
  ASSERT_TRUE(until([&] { return sim.requestCount(20253) == 1 && rowPrice(*t, 1) != "--" && answered(); }));
  auto ledger = [&](size_t row) {
    const kvxsim::Instrument* i = demo.find(rowCode(*t, row));
    if (!i) return std::string("<unknown>");
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(demo.quote(*i).last) / i->divisor);
    return std::string(text);
  };
  EXPECT_EQ(rowPrice(*t, 0), ledger(0));
  std::set<std::string> shown{rowPrice(*t, 0) + " " + rowPrice(*t, 1)};
  for (int minute = 31; minute <= 34; ++minute) {
    SCOPED_TRACE(minute);
    const size_t asked = sim.requestCount(60);
    screen.clock->advance(60s);
    ASSERT_TRUE(until([&] { return sim.requestCount(60) == asked + 1; }));
    ASSERT_TRUE(until([&] { return rowPrice(*t, 0) == ledger(0) && rowPrice(*t, 1) == ledger(1) && answered(); }))
        << rowPrice(*t, 0) << " " << ledger(0) << ", " << rowPrice(*t, 1) << " " << ledger(1);
    shown.insert(rowPrice(*t, 0) + " " + rowPrice(*t, 1));
  }
  EXPECT_GT(shown.size(), 1u);  // the prices moved on screen
  EXPECT_EQ(sim.requestCount(20253), 1u);
}

}  // namespace
