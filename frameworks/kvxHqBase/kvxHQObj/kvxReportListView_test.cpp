// The ranking list against the simulator's ranking lists and with answers made by hand; a
// recording host stands in for the ranking screens.
#include "kvxReportListView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "KVXUIMessageBox.h"
#include "dispatch/Clock.h"
#include "kvxMoblieStockComm.h"
#include "kvxRankingTestSupport_test.h"
#include "kvxSelector.h"
#include "kvxUIColorPrivate.h"

using namespace qvtest;
using namespace ranktest;

namespace {

class ReportListTest : public RankTest {
 protected:
  std::shared_ptr<kvxReportListView> list(const std::string& action, int64_t type = 0) {
    auto v = show<kvxReportListView>(cg::Rect(0, 0, 320, 400));
    v->setFrame(cg::Rect(0, 0, 320, 400));  // as the hosts place it
    v->setKvxdelegate(host);
    v->setReqAction(action);
    v->setNReportType(type);
    v->onSetViewRequest(true);
    return v;
  }
  // Sends and waits for the answer to fill the grid.
  bool requestAndWait(kvxReportListView& v, size_t nth) {
    v.bFlag = true;
    v.onRequestData(true);
    return sim.waitForRequests(nth, 10s, -1) && until([&] { return !v.bFlag; });
  }
  kvxsim::Request last(int action) { return sim.requests(action).back(); }
  static std::string titles(const kvxReportListView& v) {
    std::string out;
    for (const auto* rows : {&v.reportView->ayFixTitle, &v.reportView->ayGridTitle})
      if (!rows->empty())
        for (const auto& t : rows->front()) out += t->text() + ",";
    return out;
  }
};

std::string reportListEntryText(const ns::Value& entry, const char* key) { return entry.dictionary().get(key).stringValue(); }

}  // namespace

TEST_F(ReportListTest, AFirstPageOfTheDemoMarketSortedByChangeRatio) {
  auto v = list("20401");
  ASSERT_TRUE(requestAndWait(*v, 1));
  auto r = last(20401);
  EXPECT_EQ(r.fields.get("StartPos").text(), "1");
  EXPECT_EQ(r.fields.get("MaxCount").text(), std::to_string(v->maxcount));
  EXPECT_EQ(r.fields.get("AccountIndex").text(), "0");
  EXPECT_EQ(r.fields.get("Direction").text(), "1");
  EXPECT_EQ(r.fields.get("DeviceType").text(), "0");
  EXPECT_EQ(r.fields.get("Lead").text(), "1");
  EXPECT_EQ(r.fields.get("NewMarketNo").text(), "0");
  EXPECT_FALSE(r.fields.contains("StockCode"));

  auto want = rankings.sorted(0, true);
  ASSERT_EQ(v->ayStockData.size(), std::min<size_t>(want.size(), size_t(v->maxcount)));
  EXPECT_EQ(reportListEntryText(v->ayStockData[0], "Name"), want[0]->name);  // after "S."
  EXPECT_EQ(reportListEntryText(v->ayStockData[0], "Code"), want[0]->code);
  EXPECT_EQ(reportListEntryText(v->ayStockData[0], "StockType"), std::to_string(want[0]->kind));
  EXPECT_EQ(v->valuecount, long(want.size()));
  EXPECT_NE(titles(*v).find("幅度↓"), std::string::npos);
  EXPECT_EQ(titles(*v).find("最新↓"), std::string::npos);
  // Cell colours from the colour bytes: the change of a rising share in the up code.
  const auto& rows = *v->reportView->ayData();
  EXPECT_EQ(rows[0][0]->text(), want[0]->name);
  int32_t change = market.quote(*want[0]).change();
  uint8_t code = change > 0 ? kvxsim::kSimRankUp : change < 0 ? kvxsim::kSimRankDown : kvxsim::kSimRankFlat;
  EXPECT_EQ(rows[0][2]->textColor(), colorWithChar(static_cast<int8_t>(code)));
  EXPECT_EQ(rows[0][0]->textColor(), colorWithChar(static_cast<int8_t>(kvxsim::kSimRankName)));
  ASSERT_EQ(host->allGridData.size(), 1u);
  EXPECT_TRUE(host->allGridData[0].second);
  // The router reads the rows by name.
  auto byName = kvxperformSelector(v.get(), ns::Value("ayStockData"));
  ASSERT_TRUE(byName && byName->isArray());
  EXPECT_EQ(byName->array().size(), v->ayStockData.size());
  EXPECT_TRUE(kvxIsKindOfClass(kvxCreateObject("kvxReportListView").get(), "kvxHqBaseView"));
  screen.driver.settle();
  writePng(screen.driver, "kvxReportListView_first_page");
}

TEST_F(ReportListTest, TitleTapsFlipTheSortedColumnAndSortAnotherFalling) {
  auto v = list("20401");
  ASSERT_TRUE(requestAndWait(*v, 1));
  auto ratio = std::make_shared<KVXGridDataTitle>("幅度");
  ratio->setTagValue();
  v->kvxGridView_didClickTitle(v->reportView.get(), 1, ratio);
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 20401));
  EXPECT_EQ(last(20401).fields.get("Direction").text(), "0");
  ASSERT_TRUE(until([&] { return !v->bFlag; }));
  EXPECT_NE(titles(*v).find("幅度↑"), std::string::npos);
  EXPECT_EQ(reportListEntryText(v->ayStockData[0], "Code"), rankings.sorted(0, false)[0]->code);

  auto price = std::make_shared<KVXGridDataTitle>("最新");
  price->setTagValue();
  v->kvxGridView_didClickTitle(v->reportView.get(), 0, price);
  ASSERT_TRUE(sim.waitForRequests(3, 10s, 20401));
  EXPECT_EQ(last(20401).fields.get("AccountIndex").text(), "8");
  EXPECT_EQ(last(20401).fields.get("Direction").text(), "1");
  ASSERT_TRUE(until([&] { return !v->bFlag; }));
  EXPECT_NE(titles(*v).find("最新↓"), std::string::npos);
  EXPECT_EQ(reportListEntryText(v->ayStockData[0], "Code"), rankings.sorted(8, true)[0]->code);
}

TEST_F(ReportListTest, LeadIsZeroForTheDefaultOrderSixUntilATitleIsTapped) {
  struct Case {
    std::string defaultOrder, lead;
    int64_t account;
    const char* want;
  };
  for (const Case& c : {Case{"6", "", 6, "0"}, Case{"6", "", 0, "1"}, Case{"5", "", 5, "1"}, Case{"", "", 6, "1"},
                        Case{"6", "7", 6, "7"}}) {
    auto v = list("20401");
    v->nsDefautlOrderType = c.defaultOrder;
    v->nsLead = c.lead;
    v->accountIndex = c.account;
    size_t before = sim.requests(20401).size();
    v->onRequestData(false);
    ASSERT_TRUE(sim.waitForRequests(before + 1, 10s, 20401));
    EXPECT_EQ(last(20401).fields.get("Lead").text(), c.want) << c.defaultOrder << "/" << c.account;
    v->removeFromSuperview();
  }
  auto v = list("20401");
  v->nsDefautlOrderType = "6";
  v->accountIndex = 6;
  auto turnover = std::make_shared<KVXGridDataTitle>("换手");
  turnover->setTagValue();
  size_t before = sim.requests(20401).size();
  v->kvxGridView_didClickTitle(v->reportView.get(), 3, turnover);
  ASSERT_TRUE(sim.waitForRequests(before + 1, 10s, 20401));
  EXPECT_EQ(last(20401).fields.get("Direction").text(), "0");
  EXPECT_EQ(last(20401).fields.get("Lead").text(), "1");
}

TEST_F(ReportListTest, FunctionSixtyWithAnEmptyCodeClearsAndSendsNothing) {
  auto v = list("60");
  v->ayStockType = {"1"};
  v->startindex = 7;
  v->setStockInfo(stock("", 0), false);
  v->onRequestData(true);
  EXPECT_EQ(v->startindex, 1);
  EXPECT_TRUE(v->ayStockType.empty());
  // Nothing to list (a new user's recent stocks) is told once, not at every refresh tick;
  // the host setting the function again tells it again.
  screen.driver.settle();
  EXPECT_EQ(KVXUIMessageBox::shownBoxCount(), 1);
  EXPECT_NE(screen.driver.findByText("查无相应的排名数据!"), nullptr);
  screen.driver.tap(screen.driver.findByText(kvxMsgBoxDefaultOK));
  screen.driver.advance(0.5);
  EXPECT_EQ(KVXUIMessageBox::shownBoxCount(), 0);
  v->onRequestData(false);
  screen.driver.settle();
  EXPECT_EQ(KVXUIMessageBox::shownBoxCount(), 0);
  v->setReqAction("60");
  v->onRequestData(false);
  screen.driver.settle();
  EXPECT_EQ(KVXUIMessageBox::shownBoxCount(), 1);
  screen.driver.tap(screen.driver.findByText(kvxMsgBoxDefaultOK));
  screen.driver.advance(0.5);
  EXPECT_EQ(sim.requests(60).size(), 0u);

  v->setStockInfo(stock("600001,000001", 0), false);
  v->onRequestData(true);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 60));
  EXPECT_EQ(sim.requests(60).size(), 1u);
  auto r = last(60);
  EXPECT_EQ(r.fields.get("Grid").text(), "600001,000001");
  EXPECT_EQ(r.fields.get("StockIndex").text(), "1");
  EXPECT_FALSE(r.fields.contains("StockCode"));
  ASSERT_TRUE(until([&] { return v->ayStockData.size() == 2; }));
  // The server orders the rows by the request's sort; each code keeps its own name and kind.
  auto rowOf = [&](const std::string& code) -> const ns::Value* {
    for (const auto& row : v->ayStockData)
      if (reportListEntryText(row, "Code") == code) return &row;
    return nullptr;
  };
  const ns::Value* first = rowOf("600001");
  const ns::Value* second = rowOf("000001");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(reportListEntryText(*first, "Name"), "海岳银行");
  EXPECT_EQ(reportListEntryText(*second, "StockType"), std::to_string(0x1201));
}

TEST_F(ReportListTest, OtherFunctionsSendTheCodeAsStockCode) {
  auto v = list("20401");
  v->setStockInfo(stock("BK0465", 0x4663), false);
  v->onRequestData(false);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 20401));
  EXPECT_EQ(last(20401).fields.get("StockCode").text(), "BK0465");
  EXPECT_EQ(last(20401).fields.get("NewMarketNo").text(), std::to_string(0x4663));
  EXPECT_FALSE(last(20401).fields.contains("Grid"));
}

TEST_F(ReportListTest, ABlockRankingGivesItsFirstRowToTheHost) {
  auto v = list("20401", 5);
  v->setStockInfo(stock("BK0475", 0x4661), false);
  ASSERT_TRUE(requestAndWait(*v, 1));
  ASSERT_EQ(host->blockRows.size(), 1u);
  const ns::Array& info = host->blockRows[0];
  ASSERT_EQ(info.size(), 6u);
  auto cells = info[1].array();
  EXPECT_EQ(cells[0].objectAs<KVXGridData>()->text(), "银行板块");
  EXPECT_EQ(cells.back().objectAs<KVXGridData>()->text(), "BK0475");
  EXPECT_EQ(info[0].array().size(), cells.size());
  EXPECT_EQ(info[2].stringValue(), std::to_string(0x4661));
  // Rising, falling and unchanged members.
  int sum = 0;
  for (size_t i = 3; i < 6; ++i) sum += ns::textIntValue(info[i].stringValue());
  auto members = rankings.sorted(0, true, "BK0475");
  EXPECT_EQ(sum, int(members.size()));

  // The grid starts with the first member; its kind is one further on in the kinds.
  ASSERT_EQ(v->ayStockData.size(), members.size());
  EXPECT_EQ(reportListEntryText(v->ayStockData[0], "Code"), members[0]->code);
  EXPECT_EQ(v->ayStockType.size(), members.size() + 1);
  v->ayStockType[1] = "4353";
  auto row = (*v->reportView->ayData())[0];
  v->kvxGridView_didSelectRowAtIndex(v->reportView.get(), 0, 1, &row);
  ASSERT_EQ(host->picked.size(), 1u);
  EXPECT_EQ(host->picked[0]->stockCode(), members[0]->code);
  EXPECT_EQ(host->picked[0]->stockName(), members[0]->name);
  EXPECT_EQ(host->picked[0]->stockType(), 4353);
  EXPECT_EQ(host->pickedFrom[0], v.get());
  // A double tap picks nothing.
  v->kvxGridView_didSelectRowAtIndex(v->reportView.get(), 0, 2, &row);
  EXPECT_EQ(host->picked.size(), 1u);
}

TEST_F(ReportListTest, AnErrorShowsItsMessageAndStopsTheList) {
  auto v = list("20401");
  v->onRequestData(false);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 20401));
  ASSERT_TRUE(until([&] { return !v->bFlag; }));
  ns::Dictionary err{{"ErrorNo", ns::Value("-3")}, {"ErrorMessage", ns::Value("行情服务暂停")}};
  v->OnCommNotify(rankReplyTo(*v, "20401", err), 0);
  EXPECT_EQ(v->reqAction(), "");
  EXPECT_TRUE(v->reportView->ayData()->empty());
  screen.driver.settle();
  EXPECT_NE(screen.driver.findByText("行情服务暂停"), nullptr);
  size_t before = sim.requests().size();
  v->onRequestData(true);
  screen.driver.settle();
  EXPECT_EQ(sim.requests().size(), before);
}

TEST_F(ReportListTest, NoRowsShowsTheEmptyListMessageAndTurnsRequestingOff) {
  auto v = list("20401");
  v->onRequestData(false);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 20401));
  v->OnCommNotify(rankReplyTo(*v, "20401", {{"Grid", ns::Value("")}}), 0);
  EXPECT_FALSE(v->bRequest);
  EXPECT_EQ(v->reqAction(), "");
  screen.driver.settle();
  EXPECT_NE(screen.driver.findByText("查无相应的排名数据!"), nullptr);
}

// Each way the quote server can fail a ranking request ends in a message in the app's words;
// the list is left empty and asks no more, and an answer that comes after all is not shown.
TEST_F(ReportListTest, EachKindOfServerFailureIsToldAndStopsTheList) {
  gcd::TestClockScope clock;
  SentActions sentActions;
  struct Case {
    const char* kind;
    const char* action;
    std::function<void()> before;  // before the request
    std::function<void()> after;   // once the server holds it
    const char* told;
    const char* orTold = nullptr;  // the other way the same failure can be told
  };
  std::optional<kvxsim::Hold> held;
  // Past the channel's 30 s request time-out, a second at a time as its check runs.
  auto pastTheTimeOut = [&] {
    for (int i = 0; i < 32; ++i) {
      clock.advance(1s);
      gcd::drainMainQueue();
    }
  };
  auto unanswered = [&] {
    sim.onFunction(20401, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  };
  // Once the request is at the server, the server goes as `cut` says, and the time-out passes.
  auto outThen = [&](const std::function<void()>& cut) {
    ASSERT_TRUE(sim.waitForRequests(1, 10s, 20401));
    cut();
    pastTheTimeOut();
  };
  const Case cases[] = {
      // Nothing listens: the request waits for a connection and times out, or meets a refused
      // connect and is told at once that it never went (which comes first is the channel's
      // reconnect timing).
      {"refused", "20401", [&] { sim.setConnectionPolicy(kvxsim::ConnectionPolicy::Refuse); }, pastTheTimeOut,
       "网络请求超时!", "网络连接断开!"},
      {"silent", "20401",
       [&] {
         held.emplace(sim.hold("silent ranking"));
         sim.onFunction(20401, [](const kvxsim::Request&) {
           return kvxsim::Answer::reply({{"Grid", "名称|代码\r\nS.甲|600001"}}).heldBy("silent ranking");
         });
       },
       [&] {
         ASSERT_TRUE(sim.waitForHeld("silent ranking", 1, 10s));
         pastTheTimeOut();
       },
       "网络请求超时!"},
      {"a function the server lacks", "24999", nullptr, nullptr, "该功能暂未开通,请稍后再试"},
      // The connection drops with the request out: the channel connects again, the request
      // still times out.
      {"connection lost", "20401", unanswered, [&] { outThen([&] { sim.closeConnections(); }); }, "网络请求超时!"},
      // Last: the server stops for good with the request out.
      {"server gone", "20401", unanswered, [&] { outThen([&] { sim.stop(); }); }, "网络请求超时!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    kvxMoblieStockComm::freeAllCommInstance();
    sim.setConnectionPolicy(kvxsim::ConnectionPolicy::Accept);
    rankings.install();
    sim.clearRecord();
    held.reset();
    if (c.before) c.before();
    auto v = list(c.action);
    v->onRequestData(true);
    if (c.after) c.after();
    ASSERT_TRUE(until([&] {
      screen.driver.settle();
      return screen.driver.findByText(c.told) != nullptr || (c.orTold && screen.driver.findByText(c.orTold));
    }));
    EXPECT_EQ(v->reqAction(), "");
    EXPECT_TRUE(v->reportView->ayData()->empty());
    EXPECT_TRUE(v->ayStockData.empty());
    screen.driver.advance(0.5);  // the box grows in
    writePng(screen.driver, std::string("ranking_failure_") + std::to_string(&c - cases));
    if (held) {
      held->release();
      ASSERT_TRUE(sim.waitForSent("silent ranking", 1, 10s));
      gcd::drainMainQueue();
      screen.driver.settle();
      EXPECT_TRUE(v->ayStockData.empty()) << "the late answer was shown";
    }
    const size_t sent = sentActions.count(std::atoi(c.action));
    v->onRequestData(true);
    screen.driver.settle();
    EXPECT_EQ(sentActions.count(std::atoi(c.action)), sent) << "the stopped list asked again";
    // 确定 takes the message away.
    for (int i = 0; i < 3 && screen.driver.findByText(kvxMsgBoxDefaultOK); ++i) {
      screen.driver.tap(screen.driver.findByText(kvxMsgBoxDefaultOK));
      screen.driver.advance(0.5);
    }
    EXPECT_FALSE(screen.driver.findByText(c.told));
    v->removeFromSuperview();
  }
}

TEST_F(ReportListTest, WithoutColourBytesThePageIsEmptied) {
  auto v = list("20401");
  ASSERT_TRUE(requestAndWait(*v, 1));
  ASSERT_FALSE(v->reportView->ayData()->empty());
  v->onRequestData(false);
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 20401));
  v->OnCommNotify(rankReplyTo(*v, "20401", {{"Grid", ns::Value("名称|代码\r\nS.甲|600001")}, {"MaxCount", ns::Value("1")}}), 0);
  EXPECT_TRUE(v->reportView->ayData()->empty());
  EXPECT_TRUE(v->ayStockData.empty());
  EXPECT_TRUE(v->reportView->ayGridTitle.front().empty());
  EXPECT_EQ(v->reqAction(), "20401");
}

TEST_F(ReportListTest, PagingStopsAtBothEndsAndOnlyTheLatestPageIsShown) {
  auto v = list("20401");
  ASSERT_TRUE(requestAndWait(*v, 1));
  ASSERT_GT(v->reqAdd, 0);
  size_t sent = sim.requests(20401).size();
  EXPECT_EQ(v->kvxGridView_pageBackAtPage(v->reportView.get(), 1), 1);
  screen.driver.settle();
  EXPECT_EQ(sim.requests(20401).size(), sent);

  // A long list: next moves by reqAdd but not past total - maxcount + 1.
  v->valuecount = v->maxcount + v->reqAdd / 2;
  EXPECT_EQ(v->kvxGridView_pageNextAtPage(v->reportView.get(), 1), v->valuecount - v->maxcount + 1);
  EXPECT_EQ(v->reqchange, v->valuecount - v->maxcount);
  // Before its answer, paging again re-sends the same start.
  EXPECT_EQ(v->kvxGridView_pageNextAtPage(v->reportView.get(), 1), v->valuecount - v->maxcount + 1);
  ASSERT_TRUE(sim.waitForRequests(sent + 2, 10s, 20401));
  auto reqs = sim.requests(20401);
  EXPECT_EQ(reqs[sent].fields.get("StartPos").text(), reqs[sent + 1].fields.get("StartPos").text());
  // The answer of the older request is dropped; the latest fills the grid.
  ASSERT_TRUE(until([&] { return v->reqchange == 0 && !v->bFlag; }));
  EXPECT_EQ(v->reportView->indexStarPos, v->startindex);
}

TEST_F(ReportListTest, StaleAnswersAreIgnored) {
  auto v = list("20401");
  v->onRequestData(false);
  auto stale = rankReplyTo(*v, "20401", {{"Grid", ns::Value("")}});
  v->onRequestData(false);
  v->OnCommNotify(stale, 0);
  EXPECT_EQ(v->reqAction(), "20401");
  EXPECT_TRUE(v->bRequest);
  // Another function's answer to the current request is ignored too.
  v->OnCommNotify(rankReplyTo(*v, "60", {{"Grid", ns::Value("")}}), 0);
  EXPECT_EQ(v->reqAction(), "20401");
}

TEST_F(ReportListTest, SteppingGivesNameKindAndCode) {
  auto v = list("20401");
  EXPECT_TRUE(v->kvxGetNextStock()->empty());
  ASSERT_TRUE(requestAndWait(*v, 1));
  auto want = rankings.sorted(0, true);
  auto next = v->kvxGetNextStock();
  ASSERT_TRUE(next);
  ASSERT_EQ(next->size(), 3u);
  EXPECT_EQ((*next)[0]->text(), want[0]->name);
  EXPECT_EQ((*next)[1]->text(), std::to_string(want[0]->kind));
  EXPECT_EQ((*next)[2]->text(), want[0]->code);
  next = v->kvxGetNextStock();
  EXPECT_EQ((*next)[2]->text(), want[1]->code);
  auto pre = v->kvxGetPreStock();
  EXPECT_EQ((*pre)[2]->text(), want[0]->code);
  auto cur = v->kvxGetCurrent();
  EXPECT_EQ((*cur)[2]->text(), want[0]->code);
  // Outside the kinds: name and code only.
  v->ayStockType.clear();
  EXPECT_EQ(v->kvxGetCurrent()->size(), 2u);
}

TEST_F(ReportListTest, AFundFlowBlockRankingAndAnOversizedTotal) {
  auto v = list("20401", 6);
  v->setStockInfo(stock("BK0465", 0x4663), false);
  ASSERT_TRUE(requestAndWait(*v, 1));
  ASSERT_EQ(host->blockRows.size(), 1u);
  EXPECT_EQ(host->blockRows[0][1].array()[0].objectAs<KVXGridData>()->text(), "医药板块");
  // The properties leave out the block row's entry too.
  EXPECT_EQ(v->ayStockProp.size(), v->ayStockData.size());

  v->onRequestData(false);
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 20401));
  std::string bin = rankColourBytes(std::vector<uint8_t>(6, 0xE0));
  v->OnCommNotify(rankReplyTo(*v, "20401", {{"Grid", ns::Value("名称|代码\r\nS.甲|BK1\r\nS.乙|600001")},
                                            {"BinData", ns::Value(bin)},
                                            {"MaxCount", ns::Value("99999999999999999999")}}),
                  0);
  EXPECT_EQ(v->valuecount, INT32_MAX);
  EXPECT_GT(v->pagecount, 0);
  ASSERT_EQ(v->ayStockData.size(), 1u);
  EXPECT_EQ(reportListEntryText(v->ayStockData[0], "Code"), "600001");
}
