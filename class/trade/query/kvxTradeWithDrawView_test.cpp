// The query list and the withdraw against the simulator's demo ordinary account: the
// tables, the first window with its header, paging and pending shifts, position colours,
// the withdraw's checks, confirmation and request, the withdrawn order leaving the list
// with its money back, the lost withdraw; the withdraw screen and PNGs.
#include <gtest/gtest.h>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIMessageBox.h"
#include "KVXUIReportGridView.h"
#include "SimTradeAccounts.h"
#include "dispatch/Clock.h"
#include "SimTradeQueries.h"
#include "SimTestRequest.h"
#include "kvxListDetailView.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxTradeOutcomeCheck.h"
#include "kvxTradeQueryVariants.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxTradeWithDrawView.h"
#include "kvxUITradeWithDrawViewController.h"
#include "kvx_test_png.h"

namespace {

TEST(TradeQueryTables, FunctionNumbersOfEachClass) {
  struct Case {
    int64_t msg;
    const char* plain;
    const char* sb;
  };
  const Case cases[] = {{3805, "152", ""}, {12340, "152", ""}, {3821, "116", ""}, {12342, "117", ""},
                        {3823, "113", ""}, {12341, "113", ""}, {3824, "114", ""}, {12362, "122", ""},
                        {3881, "631", ""}, {5808, "10125", ""}, {12336, "5014", ""}, {13848, "389", ""},
                        {53201, "", ""},   {3907, "", "179"},   {13041, "", "179"}, {3910, "", "347"}};
  for (const auto& c : cases) {
    EXPECT_EQ(kvxTradeSearchView::BuiltInAction(c.msg).value_or(""), c.plain) << c.msg;
    auto sb = kvxSBTradeWithDrawView::make();
    EXPECT_EQ(sb->GetReqAction(c.msg), c.sb) << c.msg;
    if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(sb);
  }
}

TEST(TradeQueryTables, WithdrawableTexts) {
  const std::pair<const char*, const char*> cases[] = {{"1", "是"}, {"0", "否"}, {"N", "否"}, {"n", "否"},
                                                       {"不可撤", "否"}, {"FALSE", "否"}, {"可撤", "是"}, {"", "是"},
                                                       {"2", "是"}};
  for (auto [in, out] : cases) EXPECT_EQ(kvxTradeSearchView::DrawText(in), out) << in;
}

std::string reqnoOf(const kvxsim::Request& r) { return r.reqno.empty() ? r.field("Reqno") : r.reqno; }

struct TradeQueryTest : tradetest::TradeFixture {
  void SetUp() override {
    TradeFixture::SetUp();
    kvxRegisterTradeQueryScreens();
  }
  void TearDown() override {
    nav->popToRootViewControllerAnimated(false);
    screen.driver.settle();
    if (list)
      if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(list);
    list.reset();
    TradeFixture::TearDown();
  }
  // Demo orders straight into the account: open ones hold their money back.
  void addOrders(int n, const std::string& firstId = "5001") {
    auto c = *accounts->customer(kvxsim::kSimPtAccount);
    for (int i = 0; i < n; ++i) {
      c.orders.push_back({std::to_string(std::stoi(firstId) + i), "600000", "B", "9.00", "100", "已报", "A880001001"});
      c.available -= 900;
    }
    accounts->setCustomer(c);
  }
  // The 状态 cell of a row of today's orders.
  static std::string statusOf(const kvxTradeSearchView& l, size_t row) {
    if (!l.pGridView || !l.pGridView->ayData() || row >= l.pGridView->ayData()->size()) return "";
    return kvxTradeSearchView::CellText((*l.pGridView->ayData())[row], 6);
  }
  template <class List>
  std::shared_ptr<List> makeList(std::shared_ptr<List> l, int64_t msg, double height = 400) {
    l->setNMsgType(msg);
    screen.window->addSubview(l);
    l->setFrame(cg::Rect(0, 0, 375, height));
    list = l;
    return l;
  }
  // Sends the list's query and waits for its answer to fill the grid.
  void query(kvxTradeSearchView& l, size_t requestsBefore) {
    l.OnRequestData();
    int action = ns::textIntValue(l.reqAction);
    ASSERT_TRUE(sim.waitForRequests(requestsBefore + 1, std::chrono::seconds(5), action));
    ASSERT_TRUE(until([&] { return l.reqchange == 0 && !l.ayTitle.empty(); }));
    screen.driver.settle();
  }
  // A counter's answer of our own making to the list's latest request, as the channel hands it over.
  void feed(kvxTradeSearchView& l, int action, const std::string& grid, ns::Dictionary fields) {
    fields.set("ACTION", std::to_string(action));
    fields.set("REQNO", reqnoOf(sim.requests(action).back()));
    fields.set("GRID", grid);
    fields.set("MAXCOUNT", "1");
    auto answer = std::make_shared<kvxNewMSParse>();
    answer->setDictvalue(std::move(fields));
    l.OnCommNotify(answer, 0);
  }
  size_t rows(const kvxTradeSearchView& l) { return l.pGridView ? l.pGridView->ayData().value_or(KVXGridRows{}).size() : 0; }
  std::shared_ptr<kvxTradeSearchView> list;
};

TEST_F(TradeQueryTest, FirstWindowHeaderThenPagingAndPendingShifts) {
  loginOrdinary();
  addOrders(25);
  auto l = makeList(kvxTradeSearchView::make(), 12341);
  l->nMaxCount = 10;
  l->reqAdd = 10;
  query(*l, 0);
  auto first = sim.requests(113).back();
  EXPECT_EQ(first.field("StartPos"), "0");
  EXPECT_EQ(first.field("MaxCount"), "10");
  EXPECT_EQ(first.field("tokentype"), "0");
  // Ten shown columns; the side and market codes follow, carried for requests, not shown.
  ASSERT_EQ(l->ayTitle.size(), 12u);
  EXPECT_EQ(l->pGridView->nMaxColNum, 10);
  EXPECT_EQ(l->ayTitle[0]->text(), "合同号");
  ASSERT_EQ(rows(*l), 10u);
  EXPECT_EQ(l->valuecount, 25);
  EXPECT_EQ(l->pGridView->nPageCount, 8);  // 25 × 3 ÷ 10 rounded up
  EXPECT_EQ(l->nContactIndex, 0);
  EXPECT_EQ(l->nDrawIndex, 7);
  EXPECT_EQ(l->marketArray.size(), 10u);

  // Back from the first window sends nothing.
  l->kvxGridView_pageBackAtPage(l->pGridView.get(), 0);
  EXPECT_EQ(l->reqchange, 0);
  EXPECT_EQ(l->nStartIndex, 0);

  // Next: start 11; its first row is data.
  sim.clearRecord();
  EXPECT_EQ(l->kvxGridView_pageNextAtPage(l->pGridView.get(), 0), 11);
  EXPECT_EQ(l->reqchange, 10);
  // A second quick step re-sends the first one's query.
  EXPECT_EQ(l->kvxGridView_pageNextAtPage(l->pGridView.get(), 0), 11);
  ASSERT_TRUE(sim.waitForRequests(2, std::chrono::seconds(5), 113));
  for (const auto& r : sim.requests(113)) EXPECT_EQ(r.field("StartPos"), "11");
  ASSERT_TRUE(until([&] { return l->reqchange == 0; }));
  EXPECT_EQ(l->ayTitle.size(), 12u);  // the first window's titles stay
  EXPECT_EQ(kvxTradeSearchView::CellText(l->pGridView->ayData()->front(), 0), "5011");

  // Next is limited to the last window (25 − 10 + 1 = 16); at the end nothing more.
  EXPECT_EQ(l->kvxGridView_pageNextAtPage(l->pGridView.get(), 0), 16);
  ASSERT_TRUE(until([&] { return l->reqchange == 0; }));
  sim.clearRecord();
  EXPECT_EQ(l->kvxGridView_pageNextAtPage(l->pGridView.get(), 0), 16);
  EXPECT_EQ(l->reqchange, 0);
  // Back to the start asks with 0 again.
  EXPECT_EQ(l->kvxGridView_pageBackAtPage(l->pGridView.get(), 0), 6);
  ASSERT_TRUE(until([&] { return l->reqchange == 0; }));
  EXPECT_EQ(l->kvxGridView_pageBackAtPage(l->pGridView.get(), 0), 0);
  ASSERT_TRUE(sim.waitForRequests(2, std::chrono::seconds(5), 113));
  EXPECT_EQ(sim.requests(113).back().field("StartPos"), "0");
}

TEST_F(TradeQueryTest, PositionsColouredByProfitAndAListWithoutFunctionSendsNothing) {
  loginOrdinary();
  auto c = *accounts->customer(kvxsim::kSimPtAccount);
  c.holdings.push_back({"SH", "A880001001", "600000", 100, 10.123});  // last 10.00: a loss of 12.30
  accounts->setCustomer(c);
  auto l = makeList(kvxTradeSearchView::make(), 12342);
  query(*l, 0);
  ASSERT_EQ(l->nYKIndex, 6);
  bool sawDown = false, sawFlat = false;
  for (const auto& row : *l->pGridView->ayData()) {
    std::string profit = kvxTradeSearchView::CellText(row, 6);
    cg::Color want = profit.rfind("-", 0) == 0 ? kvxThemeHQDownColor() : kvxThemeHQUpColor();
    sawDown = sawDown || profit.rfind("-", 0) == 0;
    sawFlat = sawFlat || profit == "0.00";
    for (size_t i = 1; i < row.size(); ++i) EXPECT_EQ(row[i]->textColor(), want) << profit;
    EXPECT_NE(row[0]->textColor(), want);
  }
  EXPECT_TRUE(sawDown);
  bool sawLoss = false;
  for (const auto& row : *l->pGridView->ayData()) sawLoss = sawLoss || kvxTradeSearchView::CellText(row, 6) == "-12.30";
  EXPECT_TRUE(sawLoss);
  EXPECT_TRUE(sawFlat);
  screen.driver.settle();
  png("trade_query_positions");

  // 53201 has a title but no function: nothing goes out.
  auto none = kvxTradeSearchView::make();
  none->setNMsgType(53201);
  size_t before = sim.requestCount();
  none->OnRequestData();
  EXPECT_TRUE(none->reqAction.empty());
  EXPECT_EQ(sim.requestCount(), before);
  if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(none);
}

// The positions list's 可卖数量 is what sells now: less today's buy (it settles overnight) and
// the shares an open sell holds back; 股票余额 counts them all.
TEST_F(TradeQueryTest, PositionsSellableLeavesOutTodaysBuyAndOpenSells) {
  loginOrdinary();
  onATradingMorning();
  const std::string token = accounts->tokenOf(kvxsim::kSimPtAccount);
  auto order = [&](const char* side, const char* price, const char* volume) {
    auto a = accounts->answer(kvxsim::simRequest(110, {{"Token", token},
                                                       {"StockCode", "600001"},
                                                       {"WTAccountType", "SHACCOUNT"},
                                                       {"WTAccount", "A880001001"},
                                                       {"Direction", side},
                                                       {"PriceType", "0"},
                                                       {"Price", price},
                                                       {"Volume", volume}}));
    return kvxsim::simField(a, "ErrorNo");
  };
  ASSERT_EQ(order("B", "10.25", "300"), "");  // fills at once
  ASSERT_EQ(order("S", "10.90", "200"), "");  // above the bid: stays open
  auto l = makeList(kvxTradeSearchView::make(), 12342);
  query(*l, 0);
  bool seen = false;
  for (const auto& row : *l->pGridView->ayData()) {
    if (kvxTradeSearchView::CellText(row, 0) != "600001") continue;
    seen = true;
    EXPECT_EQ(kvxTradeSearchView::CellText(row, 2), "1300");
    EXPECT_EQ(kvxTradeSearchView::CellText(row, 3), "800");
  }
  EXPECT_TRUE(seen);
  png("trade_query_positions_todays_buy");
}

// An empty list says so: an answer without rows (no trade today) and a number without a
// query of its own show "查无记录!"; a list with rows does not.
TEST_F(TradeQueryTest, AnEmptyListSaysThereIsNoRecord) {
  loginOrdinary();
  auto shown = [](const kvxTradeSearchView& l) { return l.emptyNote() && !l.emptyNote()->isHidden(); };
  auto positions = makeList(kvxTradeSearchView::make(), 12342);
  query(*positions, 0);
  EXPECT_FALSE(shown(*positions));
  if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(positions);

  auto c = *accounts->customer(kvxsim::kSimPtAccount);
  c.fills.clear();
  accounts->setCustomer(c);
  auto trades = makeList(kvxTradeSearchView::make(), 12361);
  query(*trades, 0);
  EXPECT_EQ(rows(*trades), 0u);
  ASSERT_TRUE(shown(*trades));
  EXPECT_EQ(trades->emptyNote()->text(), "查无记录!");
  png("trade_query_empty");

  auto none = makeList(kvxTradeSearchView::make(), 53201);
  none->OnRequestData();
  EXPECT_TRUE(shown(*none));
}

struct WithdrawTest : TradeQueryTest {
  std::shared_ptr<kvxTradeWithDrawView> open(int64_t msg = 12341) {
    auto l = makeList(kvxTradeWithDrawView::make(), msg);
    query(*l, sim.requests(ns::textIntValue(kvxTradeSearchView::BuiltInAction(msg).value_or("0"))).size());
    return l;
  }
  void select(kvxTradeSearchView& l, int64_t row) {
    l.pGridView->setSelectRow(row);
    screen.driver.settle();
  }
  std::shared_ptr<KVXUIMessageBox> box() {
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? nullptr : boxes.back();
  }
};

TEST_F(WithdrawTest, OrdersShowTheSideInWordsAndTheMarketsAccountNameAndWithdrawWithItsCode) {
  kvxsim::TradeQueries::seedOpenOrders(*accounts, kvxsim::simOrderSession());  // a buy on Shanghai, a sell on Shenzhen
  loginOrdinary();
  auto l = std::static_pointer_cast<kvxTradeWithDrawView>(open());
  auto customer = accounts->customer(kvxsim::kSimPtAccount);
  ASSERT_TRUE(customer);
  ASSERT_EQ(rows(*l), customer->orders.size());
  EXPECT_EQ(l->pGridView->nMaxColNum, 10);  // the codes' columns are carried, not shown
  struct Case {
    const char* side;
    const char* market;
    const char* sideText;
    const char* accountName;
    const char* accountType;
  } cases[] = {{"B", "SH", "买入", "沪A", "SHACCOUNT"}, {"S", "SZ", "卖出", "深A", "SZACCOUNT"}};
  const auto& data = *l->pGridView->ayData();
  for (size_t i = 0; i < data.size(); ++i) {
    const auto& o = customer->orders[i];
    const Case* c = nullptr;
    for (const auto& k : cases)
      if (o.side == k.side && o.shareholder == customer->shareholders.at(k.market)) c = &k;
    ASSERT_TRUE(c) << o.id;
    EXPECT_EQ(kvxTradeSearchView::CellText(data[i], 3), c->sideText) << o.id;
    EXPECT_EQ(kvxTradeSearchView::CellText(data[i], 3), kvxsim::simSideText(o.side));
    EXPECT_EQ(kvxTradeSearchView::CellText(data[i], 9), c->accountName) << o.id;
    EXPECT_EQ(kvxTradeSearchView::CellText(data[i], 9), kvxsim::simAccountName(c->market));
    ASSERT_LT(i, l->marketArray.size());
    EXPECT_EQ(l->marketArray[i], c->accountType) << o.id;
  }
  png("trade_withdraw_words");
  // The withdraw of the Shenzhen sell sends its account type code.
  for (size_t i = 0; i < data.size(); ++i)
    if (customer->orders[i].side == "S") select(*l, static_cast<int64_t>(i));
  EXPECT_TRUE(l->OnToolbarMenuClick(6807));
  ASSERT_TRUE(box());
  l->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 120));
  EXPECT_EQ(sim.requests(120)[0].field("WTACCOUNTTYPE"), "SZACCOUNT");
}

TEST_F(WithdrawTest, AConfirmedWithdrawSendsTheBoxOrderOnceAndTheMoneyComesBack) {
  loginOrdinary();
  addOrders(2);
  double held = accounts->customer(kvxsim::kSimPtAccount)->available;
  auto l = std::static_pointer_cast<kvxTradeWithDrawView>(open());
  ASSERT_EQ(rows(*l), 2u);
  select(*l, 1);
  EXPECT_TRUE(l->OnToolbarMenuClick(6807));
  ASSERT_TRUE(box());
  // The box names the order it withdraws.
  const std::string contact = kvxTradeSearchView::CellText(l->SelectedRow(), l->nContactIDIndex);
  ASSERT_FALSE(contact.empty());
  EXPECT_EQ(box()->m_nsContent(), "确定要对该委托进行撤单处理么?\r\n\r\n合同号:" + contact +
                                      "\r\n证券:示范银行(600000)\r\n委托:买入 100 @ 9.00");
  EXPECT_EQ(box()->tag(), kvxTradeWithDrawView::kWithdrawBoxTag);
  png("trade_withdraw_confirm");
  // The list refreshes and another row is selected while the box is open: the order of the
  // box is the one withdrawn.
  select(*l, 0);
  l->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);
  l->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);  // a double report sends nothing more
  EXPECT_FALSE(l->OnToolbarMenuClick(6807) && KVXUIMessageBox::shownBoxes().size() > 1);
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 120));
  auto w = sim.requests(120)[0];
  EXPECT_EQ(w.field("CommBatchEntrustInfo"), ",A880001001,5002;");
  EXPECT_EQ(w.field("WTACCOUNTTYPE"), "SHACCOUNT");
  ASSERT_TRUE(until([&] { return lastBox().find("撤单成功") != std::string::npos; }));
  // 0.5 s later the list asks again: today's orders keep the order, withdrawn.
  size_t asked = sim.requests(113).size();
  screen.driver.advance(0.6);
  ASSERT_TRUE(sim.waitForRequests(asked + 1, std::chrono::seconds(5), 113));
  ASSERT_TRUE(until([&] { return rows(*l) == 2 && statusOf(*l, 1) == "已撤"; }));
  EXPECT_EQ(kvxTradeSearchView::CellText(l->pGridView->ayData()->at(1), 0), "5002");
  EXPECT_EQ(statusOf(*l, 0), "已报");
  EXPECT_EQ(sim.requestCount(120), 1u);
  EXPECT_DOUBLE_EQ(accounts->customer(kvxsim::kSimPtAccount)->available, held + 900);
  // The withdrawable list (12340) no longer holds it.
  closeBoxes();
  auto open152 = std::static_pointer_cast<kvxTradeWithDrawView>(open(12340));
  ASSERT_EQ(rows(*open152), 1u);
  EXPECT_EQ(kvxTradeSearchView::CellText(open152->pGridView->ayData()->front(), 0), "5001");
  EXPECT_EQ(sim.requests(152).back().field("Direction"), "1");
}

TEST_F(WithdrawTest, RowsThatCannotBeWithdrawnAndTheSecondButtonSendNothing) {
  loginOrdinary();
  addOrders(1);
  auto c = *accounts->customer(kvxsim::kSimPtAccount);
  c.orders.push_back({"6001", "600000", "B", "10.01", "100", "已成", "A880001001"});
  accounts->setCustomer(c);
  auto l = std::static_pointer_cast<kvxTradeWithDrawView>(open());
  ASSERT_EQ(rows(*l), 2u);
  // No row selected: taken, nothing shown.
  EXPECT_TRUE(l->OnToolbarMenuClick(6807));
  EXPECT_TRUE(KVXUIMessageBox::shownBoxes().empty());
  select(*l, 1);
  EXPECT_TRUE(l->OnToolbarMenuClick(6807));
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->m_nsContent(), "该委托不可撤!");
  EXPECT_EQ(box()->tag(), 0);
  closeBoxes();
  select(*l, 0);
  EXPECT_TRUE(l->OnToolbarMenuClick(6807));
  ASSERT_TRUE(box());
  l->KVXUIMessageBox_clickedButtonAtIndex(*box(), 1);
  ASSERT_TRUE(apptest::channelsCaughtUp());
  EXPECT_EQ(sim.requestCount(120), 0u);
}

TEST_F(WithdrawTest, WithoutADrawColumnOrderNumberAndAccountSuffice) {
  loginOrdinary();
  auto l = makeList(kvxTradeWithDrawView::make(), 12341);
  // A counter that gives no "DrawIndex": the answer fed as the channel would.
  l->OnRequestData();
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 113));
  ASSERT_TRUE(until([&] { return !l->ayTitle.empty(); }));
  feed(*l, 113, "合同号|股东账号\r\n7001|A880001001\r\n查无记录!|A1\r\n", {{"CONTACTINDEX", "0"}, {"ACCOUNTINDEX", "1"}});
  ASSERT_EQ(rows(*l), 2u);
  EXPECT_EQ(l->nDrawIndex, -1);
  // "查无记录!" is no order: not taken, no box.
  select(*l, 1);
  EXPECT_FALSE(l->OnToolbarMenuClick(6807));
  EXPECT_TRUE(KVXUIMessageBox::shownBoxes().empty());
  select(*l, 0);
  EXPECT_TRUE(l->OnToolbarMenuClick(6807));
  ASSERT_TRUE(box());
  l->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 120));
  EXPECT_EQ(sim.requests(120)[0].field("CommBatchEntrustInfo"), ",A880001001,7001;");
  EXPECT_EQ(sim.requests(120)[0].field("WTACCOUNTTYPE"), "");
}

TEST_F(WithdrawTest, ADroppedWithdrawIsUnknownNotResentAndQueriedOnceConnected) {
  loginOrdinary();
  addOrders(1);
  auto l = std::static_pointer_cast<kvxTradeWithDrawView>(open());
  accounts->dropAfterReading(120, true);
  select(*l, 0);
  ASSERT_TRUE(l->OnToolbarMenuClick(6807));
  l->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 120));
  size_t asked = sim.requests(113).size();
  // Told at once: the connection's loss ends the wait (no clock moved).
  ASSERT_TRUE(until([&] { return boxShownContaining("撤单结果未知"); }));
  EXPECT_FALSE(boxShownContaining("撤单成功"));
  // The list is asked again (bringing the channel back) and shows the order withdrawn.
  ASSERT_TRUE(until([&] {
    screen.driver.advance(1);
    return sim.requests(113).size() > asked && !l->OperationOutstanding();
  }, std::chrono::seconds(30)));
  ASSERT_TRUE(until([&] { return rows(*l) == 1 && statusOf(*l, 0) == "已撤"; }));
  EXPECT_EQ(accounts->customer(kvxsim::kSimPtAccount)->orders[0].status, "已撤");
  EXPECT_EQ(sim.requestCount(120), 1u);
}

// A withdrawal on a dead channel was never sent: it says so, nothing is looked up, and the
// order can be withdrawn once the server is back.
TEST_F(WithdrawTest, AWithdrawalOnADeadChannelIsNotSentAndSaysSo) {
  loginOrdinary();
  addOrders(1);
  auto l = std::static_pointer_cast<kvxTradeWithDrawView>(open());
  select(*l, 0);
  sim.stop();
  secondOfTradeChannel();
  secondOfTradeChannel();
  closeBoxes();
  ASSERT_TRUE(l->OnToolbarMenuClick(6807));
  l->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);
  ASSERT_TRUE(until([&] { return boxShownContaining("网络连接断开!"); }));
  EXPECT_FALSE(boxShownContaining("撤单结果未知"));
  EXPECT_FALSE(l->OperationOutstanding());
  EXPECT_FALSE(kvxTradeOutcomeCheck::shared()->pending());
  ASSERT_TRUE(sim.start()) << sim.lastError();
  closeBoxes();
  ASSERT_TRUE(until(
      [&] {
        secondOfTradeChannel();
        if (sim.requestCount(120) > 0) return true;
        if (!l->OperationOutstanding()) {  // told the channel is still down: again
          closeBoxes();
          select(*l, 0);
          if (l->OnToolbarMenuClick(6807) && box()) l->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);
        }
        return false;
      },
      std::chrono::seconds(30)));
  ASSERT_TRUE(until([&] { return boxShownContaining("撤单成功"); }));
  EXPECT_EQ(accounts->customer(kvxsim::kSimPtAccount)->orders[0].status, "已撤");
  EXPECT_EQ(sim.requestCount(120), 1u);
}

// The withdrawn order lies beyond the first page of today's orders (newer orders listed
// before it): the look-up reads every page, and tells a withdrawal that did not take
// effect from one that did.
class WithdrawLostPagesTest : public WithdrawTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WithdrawLostPagesTest, TheLookUpFindsTheOrderOnALaterPage) {
  const bool applied = GetParam();
  loginOrdinary();
  addOrders(1);
  auto l = std::static_pointer_cast<kvxTradeWithDrawView>(open());
  select(*l, 0);
  auto c = *accounts->customer(kvxsim::kSimPtAccount);
  std::vector<kvxsim::SimOrder> newer;
  for (int i = 0; i < 130; ++i)
    newer.push_back({std::to_string(6001 + i), "600001", "S", "11.00", "100", "已报", "A880001001"});
  c.orders.insert(c.orders.begin(), newer.begin(), newer.end());
  accounts->setCustomer(c);
  accounts->dropAfterReading(120, applied);
  ASSERT_TRUE(l->OnToolbarMenuClick(6807));
  l->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 120));
  ASSERT_TRUE(until(
      [&] {
        screen.driver.advance(1);
        return boxShownContaining("该笔委托已撤单") || boxShownContaining("撤单未生效");
      },
      std::chrono::seconds(30)));
  EXPECT_EQ(boxShownContaining("撤单未生效：该笔委托仍在当日委托中（已报），可以重新撤单。"), !applied);
  // Today's orders keep a withdrawn order: it is found there, withdrawn.
  EXPECT_EQ(boxShownContaining("该笔委托已撤单（已撤）。"), applied);
  bool secondPage = false;
  for (const auto& r : sim.requests(113)) secondPage = secondPage || r.field("StartPos") == "101";
  EXPECT_TRUE(secondPage);
  EXPECT_EQ(sim.requestCount(120), 1u);
}

INSTANTIATE_TEST_SUITE_P(AppliedOrNot, WithdrawLostPagesTest, ::testing::Bool());

// The server is killed while the withdrawal's answer is out and started again forty seconds
// later, keeping its sessions or without them: the list asks again once the channel is back,
// and the user is told what today's orders show (after the login, when the session is gone).
class WithdrawServerRestartTest : public WithdrawTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WithdrawServerRestartTest, TheLostWithdrawalIsLookedUpOnceTheServerIsBack) {
  const bool sessionsLost = GetParam();
  loginOrdinary();
  addOrders(1);
  auto l = open();
  accounts->dropAfterReading(120, true);  // withdrawn, and the connection closes before the answer
  select(*l, 0);
  ASSERT_TRUE(l->OnToolbarMenuClick(6807));
  l->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 120));
  sim.stop();
  ASSERT_TRUE(until([&] { return boxShownContaining("撤单结果未知"); }));  // at once, not at the time-out
  auto trade = kvxMoblieStockComm::getInstance(2);
  ASSERT_TRUE(trade && trade->dataSocket());
  const int64_t lossesBefore = trade->dataSocket()->lossCount();
  for (int i = 0; i < 40; ++i) secondOfTradeChannel();
  EXPECT_LE(trade->dataSocket()->lossCount() - lossesBefore, 41);
  const size_t listsBefore = sim.requests(113).size();
  ASSERT_TRUE(sim.start()) << sim.lastError();
  if (sessionsLost) accounts->endSessions();
  // The list keeps its promise: asked again once the channel is back.
  ASSERT_TRUE(until([&] {
    secondOfTradeChannel();
    return sim.requests(113).size() >= listsBefore + 2;  // the list and the look-up
  }, std::chrono::seconds(30)));
  const std::string found = "该笔委托已撤单（已撤）。";
  if (sessionsLost) {
    ASSERT_TRUE(until([&] { return box() && box()->m_nsContent() == kvxOutcomeLoginWithdrawal; }));
    screen.driver.advance(1);
    EXPECT_EQ(box()->m_nsContent(), kvxOutcomeLoginWithdrawal);  // not hidden by the session end
    noteBoxes();
    for (const auto& c : seenBoxes) EXPECT_NE(c, "交易会话已失效，请重新登录");
    loginAgain();
    ASSERT_TRUE(until([&] { return box() && box()->m_nsContent() == found; }));
  } else {
    ASSERT_TRUE(
        until([&] { return box() && box()->m_nsContent() == found && rows(*l) == 1 && statusOf(*l, 0) == "已撤"; }));
    EXPECT_FALSE(l->OperationOutstanding());
  }
  screen.driver.advance(0.5);
  if (auto pngFile = kvx::testing::pngPath(std::string("withdraw_unknown_found") + (sessionsLost ? "_after_login" : "")))
    screen.driver.writeScreenPNG(*pngFile);
  EXPECT_EQ(accounts->customer(kvxsim::kSimPtAccount)->orders[0].status, "已撤");
  EXPECT_EQ(sim.requestCount(120), 1u);
}

INSTANTIATE_TEST_SUITE_P(SessionsKeptOrLost, WithdrawServerRestartTest, ::testing::Bool());

// Today's orders asked while the server is down: the failed connect ends the request at
// once with the app's words, not after the time-out over an empty list.
TEST_F(WithdrawTest, AListAskedWhileTheServerIsDownSaysSoAtOnce) {
  loginOrdinary();
  addOrders(2);
  auto l = open();
  ASSERT_EQ(rows(*l), 2u);
  closeBoxes();
  sim.stop();
  secondOfTradeChannel();  // the channel's own retries after the drop
  secondOfTradeChannel();
  const double asked = gcd::now();
  l->OnRequestData();
  ASSERT_TRUE(until([&] {
    secondOfTradeChannel();
    return boxShownContaining("网络连接断开!");
  }, std::chrono::seconds(10)));
  EXPECT_LT(gcd::now() - asked, 5);
  // Back: 刷新 lists the orders again.
  ASSERT_TRUE(sim.start()) << sim.lastError();
  const size_t before = sim.requests(113).size();
  ASSERT_TRUE(until([&] {
    secondOfTradeChannel();
    l->OnRequestData();
    return sim.requests(113).size() > before;
  }, std::chrono::seconds(20)));
  ASSERT_TRUE(until([&] { return rows(*l) == 2; }));
}

TEST_F(WithdrawTest, TheScreenListsTheOpenOrdersAndIsReusedByTheRouter) {
  loginOrdinary();
  addOrders(3);
  auto vc = std::make_shared<kvxUITradeWithDrawViewController>();
  vc->setNMsgType(12341);
  nav->pushViewController(vc, false);
  screen.driver.settle();
  ASSERT_TRUE(vc->pWithDrawView());
  ASSERT_TRUE(until([&] { return rows(*vc->pWithDrawView()) == 3; }));
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "当日委托");
  EXPECT_EQ(kvxUITradeWithDrawViewController::TitleOf(3805), "委托撤单");
  // The bottom bar: 刷新 asks again, 撤单 opens the confirmation.
  sim.clearRecord();
  auto* refresh = dynamic_cast<ui::Button*>(vc->kvxBaseView()->viewWithTag(6802));
  ASSERT_TRUE(refresh);
  vc->OnToolbarMenuClick(*refresh);
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 113));
  screen.driver.settle();
  vc->pWithDrawView()->pGridView->setSelectRow(0);
  auto* withdraw = dynamic_cast<ui::Button*>(vc->kvxBaseView()->viewWithTag(6807));
  ASSERT_TRUE(withdraw);
  vc->OnToolbarMenuClick(*withdraw);
  screen.driver.settle();
  EXPECT_EQ(lastBox().rfind("确定要对该委托进行撤单处理么?\r\n\r\n合同号:", 0), 0u) << lastBox();
  closeBoxes();
  png("trade_withdraw_screen");
  // 详细 lays the row over the list; the bar becomes 上条, 下条 and the screen's withdraw.
  auto* detail = dynamic_cast<ui::Button*>(vc->kvxBaseView()->viewWithTag(6808));
  ASSERT_TRUE(detail);
  vc->OnToolbarMenuClick(*detail);
  screen.driver.settle();
  auto inlineView = vc->pWithDrawView()->inlineDetail();
  ASSERT_TRUE(inlineView && inlineView->superview());
  EXPECT_EQ(inlineView->pAyContent[0], "5001");
  // The side and market codes carried for the withdraw stay out of the detail, as out of the list.
  for (const auto& t : inlineView->pAyTitle) EXPECT_TRUE(t != "买卖标志" && t != "市场") << t;
  for (const auto& c : inlineView->pAyContent) EXPECT_TRUE(c != "B" && c != "SHACCOUNT") << c;
  for (int64_t t : {6809, 6810, 6807}) EXPECT_TRUE(vc->kvxBaseView()->viewWithTag(t)) << t;
  for (int64_t t : {6808, 6802}) EXPECT_FALSE(vc->kvxBaseView()->viewWithTag(t)) << t;
  png("trade_withdraw_inline_detail");
  vc->OnToolbarMenuClick(*dynamic_cast<ui::Button*>(vc->kvxBaseView()->viewWithTag(6810)));
  EXPECT_EQ(inlineView->pAyContent[0], "5002");
  vc->OnToolbarMenuClick(*dynamic_cast<ui::Button*>(vc->kvxBaseView()->viewWithTag(6809)));
  vc->OnToolbarMenuClick(*dynamic_cast<ui::Button*>(vc->kvxBaseView()->viewWithTag(6809)));
  EXPECT_EQ(lastBox(), "当前页第一条记录!");
  EXPECT_EQ(inlineView->pAyContent[0], "5001");
  closeBoxes();
  // Back closes the detail, not the screen.
  vc->OnReturnBack();
  screen.driver.settle();
  EXPECT_FALSE(inlineView->superview());
  EXPECT_TRUE(vc->kvxBaseView()->viewWithTag(6808));
  EXPECT_EQ(nav->topViewController().get(), vc.get());
  // By name, as the router asks an open screen again.
  auto view = kvxperformSelector(vc.get(), ns::Value("pWithDrawView"));
  ASSERT_TRUE(view && view->object().get() == vc->pWithDrawView().get());
}

}  // namespace

namespace {

struct QueryScreenTest : TradeQueryTest {
  std::shared_ptr<kvxUITradeSearchViewController> push(int64_t msg) {
    auto vc = std::make_shared<kvxUITradeSearchViewController>();
    vc->setNMsgType(msg);
    nav->pushViewController(vc, false);
    screen.driver.settle();
    return vc;
  }
  std::vector<int64_t> barTags(KVXUIBaseViewController& vc) {
    std::vector<int64_t> tags;
    for (int64_t t : {6808, 6802, 3821, 3822, 3300, 12311})
      if (dynamic_cast<ui::Button*>(vc.kvxBaseView()->viewWithTag(t))) tags.push_back(t);
    return tags;
  }
};

TEST_F(QueryScreenTest, PositionsTurnIntoFundsOnTheSameScreen) {
  loginOrdinary();
  auto config = KVXCSystermConfig::currentShareClass();
  ASSERT_TRUE(config);
  config->setBGPAndZJ(true);
  auto vc = push(3822);
  ASSERT_TRUE(vc->pSearchView());
  ASSERT_TRUE(until([&] { return rows(*vc->pSearchView()) == 3; }));
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "查询股票");
  EXPECT_EQ(barTags(*vc), (std::vector<int64_t>{6808, 6802, 3821, 12311}));
  // A position's detail names its account type in words.
  vc->pSearchView()->pGridView->setSelectRow(0);
  vc->OnToolbarMenuClick(*dynamic_cast<ui::Button*>(vc->kvxBaseView()->viewWithTag(6808)));
  screen.driver.settle();
  auto detail = vc->pSearchView()->inlineDetail();
  ASSERT_TRUE(detail && detail->superview());
  auto at = std::find(detail->pAyTitle.begin(), detail->pAyTitle.end(), "账户类型");
  ASSERT_NE(at, detail->pAyTitle.end());
  EXPECT_EQ(detail->pAyContent.at(static_cast<size_t>(at - detail->pAyTitle.begin())), "沪A");
  for (const auto& c : detail->pAyContent) EXPECT_NE(c, "SHACCOUNT");
  png("trade_position_detail");
  vc->OnReturnBack();
  screen.driver.settle();
  auto* funds = dynamic_cast<ui::Button*>(vc->kvxBaseView()->viewWithTag(3821));
  ASSERT_TRUE(funds);
  sim.clearRecord();
  vc->OnToolbarMenuClick(*funds);
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 116));
  ASSERT_TRUE(until([&] { return rows(*vc->pSearchView()) == 1; }));
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "查询资金");
  EXPECT_EQ(vc->pSearchView()->reqAction, "116");
  EXPECT_EQ(barTags(*vc), (std::vector<int64_t>{6808, 6802, 3822}));
  config->setBGPAndZJ(false);
  config->setBNStockNeedHQ(true);
  EXPECT_EQ(kvxUITradeSearchViewController::ToolEntriesOf(12342),
            (std::vector<std::string>{"详细|6808", "刷新|6802", "卖出|12311"}));
  config->setBNStockNeedHQ(false);
  EXPECT_EQ(kvxUITradeSearchViewController::ToolEntriesOf(12342),
            (std::vector<std::string>{"详细|6808", "刷新|6802", "行情|3300", "卖出|12311"}));
  EXPECT_EQ(kvxUITradeSearchViewController::TitleOf(53201), "客户经理");
  EXPECT_EQ(kvxUITradeSearchViewController::TitleOf(40001), "");
}

}  // namespace

namespace {

TEST_F(QueryScreenTest, TransferSystemWithdrawAndThePlainQueryScreen) {
  loginOrdinary();
  // 3910 and its newer number 13042 list the transfer system's trades (347) without
  // "action_in": a list of fills, so no withdraw button; 3908 and 13041 keep theirs.
  for (int64_t msg : {3910, 13042, 3908, 13041}) {
    SCOPED_TRACE(msg);
    const bool trades = msg == 3910 || msg == 13042;
    const int64_t function = trades ? 347 : 179;
    const size_t before = sim.requests(function).size();
    auto sb = std::make_shared<kvxUISBTradeWithDrawViewController>();
    sb->setNMsgType(msg);
    nav->pushViewController(sb, false);
    screen.driver.settle();
    ASSERT_TRUE(sim.waitForRequests(before + 1, std::chrono::seconds(5), function));
    if (trades) {
      EXPECT_EQ(sim.requests(347).back().field("action_in"), "");
    }
    EXPECT_EQ(sb->kvxBaseView()->viewWithTag(6807) != nullptr, !trades);
    EXPECT_EQ(kvxSBTradeWithDrawView::ListsTrades(msg), trades);
    nav->popViewControllerAnimated(false);
    screen.driver.settle();
  }
  // 3907: the withdrawable list (179) with "action_in" "1"; a row withdraws with 198.
  auto list = makeList(kvxSBTradeWithDrawView::make(), 3907);
  query(*list, 0);
  EXPECT_EQ(sim.requests(179).back().field("action_in"), "1");
  feed(*list, 179, "合同号|股东账号|可撤\r\n8001|N880001004|1\r\n",
       {{"CONTACTINDEX", "0"}, {"ACCOUNTINDEX", "1"}, {"DRAWINDEX", "2"}});
  list->pGridView->setSelectRow(0);
  screen.driver.settle();
  EXPECT_TRUE(list->OnToolbarMenuClick(6807));
  ASSERT_FALSE(KVXUIMessageBox::shownBoxes().empty());
  auto box = KVXUIMessageBox::shownBoxes().back();
  EXPECT_EQ(box->tag(), kvxTradeWithDrawView::kWithdrawBoxTag);
  std::static_pointer_cast<kvxSBTradeWithDrawView>(list)->KVXUIMessageBox_clickedButtonAtIndex(*box, 0);
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 198));
  EXPECT_EQ(sim.requests(198)[0].field("ContactID"), "8001");
  closeBoxes();

  auto comm = std::make_shared<kvxCommRequstViewController>();
  comm->setNMsgType(5808);
  comm->setTitle("有效期查询");
  nav->pushViewController(comm, false);
  screen.driver.settle();
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 10125));
  EXPECT_EQ(comm->kvxTitleView()->nsTitle(), "有效期查询");
  EXPECT_FALSE(comm->kvxBaseView()->viewWithTag(6808));
}

}  // namespace

namespace {

TEST_F(WithdrawTest, TheRowDetailStepsThroughTheLoadedRows) {
  loginOrdinary();
  addOrders(3);
  auto l = std::static_pointer_cast<kvxTradeWithDrawView>(open());
  ASSERT_EQ(rows(*l), 3u);
  select(*l, 1);
  ns::Dictionary params = l->DetailScreenParams(
      *l->pGridView, l->TitleArray(), ns::Dictionary{{"StockCodeIndex", "1"}, {"StockNameIndex", "2"}});
  l->removeFromSuperview();  // the detail screen takes the window alone
  kvxRegisterListDetailScreen();
  auto vc = std::make_shared<kvxUIListDetailViewController>();
  vc->setNMsgType(12341);
  vc->setPAyData(params["GridDATA"]);
  vc->nCurIndex = ns::textIntegerValue(params["CurIndex"].stringValue());
  vc->setPAyTitle(params["TitleData"]);
  vc->setPAyToolBar(ns::Value(ns::Array{ns::Value("撤单|6807"), ns::Value("行情|3300")}));
  vc->setPDictIndex(ns::Value(ns::Dictionary{{"StockCodeIndex", "1"}, {"StockNameIndex", "2"}}));
  nav->pushViewController(vc, false);
  screen.driver.settle();
  ASSERT_TRUE(vc->pDetailView);
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "详情显示");
  ASSERT_EQ(vc->pDetailView->pAyTitle.size(), 10u);
  EXPECT_EQ(vc->pDetailView->pAyTitle[0], "合同号");
  EXPECT_EQ(vc->pDetailView->pAyContent[0], "5002");
  EXPECT_EQ(vc->pDetailView->pAyContent[7], "是");
  for (int64_t t : {6809, 6810, 6807, 3300}) EXPECT_TRUE(vc->kvxBaseView()->viewWithTag(t)) << t;
  png("trade_row_detail");
  EXPECT_TRUE(vc->ShowNext());
  EXPECT_EQ(vc->pDetailView->pAyContent[0], "5003");
  EXPECT_FALSE(vc->ShowNext());
  EXPECT_EQ(lastBox(), "当前页最后一条记录!");
  EXPECT_EQ(vc->nCurIndex, 2);
  closeBoxes();
  EXPECT_TRUE(vc->ShowPrevious());
  EXPECT_TRUE(vc->ShowPrevious());
  EXPECT_EQ(vc->pDetailView->pAyContent[0], "5001");
  EXPECT_FALSE(vc->ShowPrevious());
  EXPECT_EQ(lastBox(), "当前页第一条记录!");
  EXPECT_EQ(vc->nCurIndex, 0);
  // Stepping never asks the server.
  EXPECT_EQ(sim.requests(113).size(), 1u);
}

}  // namespace

namespace {

// The request a list sends for a message number.
template <class List>
kvxsim::Request variantRequest(TradeQueryTest& t, std::shared_ptr<List> l, int64_t msg) {
  l->setNMsgType(msg);
  int action = ns::textIntValue(l->GetReqAction(msg));
  size_t before = t.sim.requests(action).size();
  l->OnRequestData();
  if (!t.sim.waitForRequests(before + 1, std::chrono::seconds(5), action)) return {};
  auto all = t.sim.requests(action);
  if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(l);
  return all.empty() ? kvxsim::Request{} : all.back();
}

TEST_F(TradeQueryTest, VariantsQueryTheirOwnFunctionsAndFields) {
  loginOrdinary();
  auto config = KVXCSystermConfig::currentShareClass();
  ASSERT_TRUE(config);
  // Credit: 15203 by the setting when set, else 411; token kind 1; "Direction" for 3975 only.
  config->setRzrqDRLS("999");
  auto credit = kvxRZRQSearchView::make();
  credit->setNMsgType(15203);
  EXPECT_EQ(credit->GetReqAction(15203), "999");
  config->setRzrqDRLS("");
  auto r = variantRequest(*this, kvxRZRQSearchView::make(), 15203);
  EXPECT_EQ(r.action, 411);
  EXPECT_EQ(r.field("tokentype"), "1");
  EXPECT_EQ(variantRequest(*this, kvxRZRQSearchView::make(), 15123).field("Direction"), "");
  EXPECT_EQ(variantRequest(*this, kvxRZRQSearchView::make(), 3975).field("Direction"), "1");
  if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(credit);

  // Multi-bank depository: 3846 today only, 12561 no dates, 3849 a blank fund account.
  auto dfcg = kvxDFCGSearchView::make();
  dfcg->now = [] { return 1773115200.0; };  // 2026-03-10
  dfcg->nsBeginDate = "20260101";
  r = variantRequest(*this, dfcg, 3846);
  EXPECT_EQ(r.action, 197);
  EXPECT_EQ(r.field("BeginDate"), "20260310");
  EXPECT_EQ(r.field("EndDate"), "20260310");
  auto dfcg2 = kvxDFCGSearchView::make();
  r = variantRequest(*this, dfcg2, 12561);
  EXPECT_EQ(r.field("BeginDate"), "");
  EXPECT_EQ(variantRequest(*this, kvxDFCGSearchView::make(), 3849).exactField("FUNDACCOUNT"), " ");

  // Transfer-system quotes: an empty type goes out empty, an unset one not at all.
  auto sbq = kvxSBTradeSearchView::make();
  sbq->nsHQType = "";
  r = variantRequest(*this, sbq, 3909);
  EXPECT_EQ(r.action, 199);
  EXPECT_EQ(r.field("WTACCOUNTTYPE"), "SBACCOUNT");
  EXPECT_TRUE(r.fields.find("YXMMLB"));
  EXPECT_FALSE(r.fields.find("StockCode"));
}

TEST_F(WithdrawTest, QuotedRepoOperationsByMessageNumber) {
  loginOrdinary();
  struct Case {
    int64_t msg;
    int function;
    const char* direction;
    const char* date;
  };
  for (const Case& c : {Case{13843, 385, "0", "20260301"}, Case{13841, 383, "", ""}, Case{13842, 384, "", "20260301"}}) {
    auto l = makeList(kvxBJHGSearchView::make(), c.msg);
    l->OnRequestData();
    int action = ns::textIntValue(l->reqAction);
    ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), action));
    ASSERT_TRUE(until([&] { return !l->ayTitle.empty(); }));  // the simulator's own (empty) answer first
    feed(*l, action, "合同号|日期|可操作\r\n9001|20260301|1\r\n", {{"CONTACTINDEX", "0"}, {"DATEINDEX", "1"}, {"DRAWINDEX", "2"}});
    ASSERT_EQ(rows(*l), 1u) << c.msg;
    select(*l, 0);
    EXPECT_FALSE(l->OnToolbarMenuClick(6807));
    ASSERT_TRUE(box()) << c.msg;
    EXPECT_EQ(box()->m_nsContent(), "确定要对该委托进行处理吗？");
    l->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);
    ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), c.function)) << c.msg;
    auto r = sim.requests(c.function).back();
    EXPECT_EQ(r.field("ContactID"), "9001");
    EXPECT_EQ(r.field("Direction"), c.direction) << c.msg;
    EXPECT_EQ(r.field("BeginDate"), c.date) << c.msg;
    closeBoxes();
    sim.clearRecord();
    if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(l);
    l->removeFromSuperview();
  }
  // 13845 has no function: no rows, the button does nothing.
  auto none = makeList(kvxBJHGSearchView::make(), 13845);
  none->OnRequestData();
  EXPECT_TRUE(none->reqAction.empty());
  EXPECT_FALSE(none->OnToolbarMenuClick(6807));
  EXPECT_TRUE(KVXUIMessageBox::shownBoxes().empty());
}

}  // namespace
