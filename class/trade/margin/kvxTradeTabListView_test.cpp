// The trade home's withdraw, position and query tabs, for the ordinary and the credit
// account, opened as the router opens them and read against the simulator's demo accounts:
// the rows are the account's orders and holdings, the withdraw button withdraws the chosen
// order, the query menu opens a query screen. PNGs of each tab.
#include "kvxTradeTabListView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXTabBarProfile.h"
#include "KVXUIBaseTabBarViewController.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIReportGridView.h"
#include "SimMarket.h"
#include "SimTradeBank.h"
#include "SimTradeHK.h"
#include "SimTradeMargin.h"
#include "SimTradeQueries.h"
#include "kvxRZRQTradeWithDrawView.h"
#include "kvxStockTradeViewController.h"
#include "kvxTradeBankTestSupport_test.h"
#include "kvxListDetailView.h"
#include "kvxTradeSearchView.h"
#include "kvxTradeWithDrawView.h"
#include "kvxMainViewController.h"
#include "kvxToolbarMoreView.h"
#include "kvxUITradeWithDrawViewController.h"

namespace {

using namespace std::chrono_literals;

// Each test runs against a simulator with seeded accounts. The base fixture supplies sim,
// accounts, nav and the screen driver, and this one adds the margin service and helpers that read
// a tab the way a user sees it.
struct TabListTest : tradetest::TradeBankFixture {
  std::unique_ptr<kvxsim::TradeMargin> margin;

  // The base SetUp comes first because every later step uses accounts or sim. Seeding is done
  // here, before a test logs in or opens a screen, so the first answer already carries these
  // orders and holdings.
  void SetUp() override {
    TradeBankFixture::SetUp();
    // The demo server's start: two open ordinary orders, credit holdings and orders.
    kvxsim::TradeQueries::seedOpenOrders(*accounts, kvxsim::simOrderSession());
    kvxsim::TradeQueries::seedCreditHoldings(*accounts);
    kvxsim::TradeBank::seedCreditOrders(*accounts, kvxsim::simOrderSession());
    margin = std::make_unique<kvxsim::TradeMargin>(sim, *accounts);
    shipForms({"kvxStockTradeTagSetting", "kvxRZRQTradeTagSetting", "kvxUITradeQueryListSetting"});
    kvxRegisterTradeQueryScreens();
    kvxRegisterTradeMarginScreens();
    kvxRegisterTradeHomeScreens();
  }
  // The base is torn down while margin still exists, and margin goes last.
  void TearDown() override {
    TradeBankFixture::TearDown();
    margin.reset();
  }
  // The trade home the router opens for a number, and the tab of a number on it.
  std::shared_ptr<kvxStockTradeViewController> home(int64_t msg) {
    // The result is null when the top controller is not a trade home, so callers assert it before
    // use.
    KVXUIBaseVCMsg::OnTradeMsg(msg, ns::Value(), ns::Value());
    screen.driver.advance(1);  // the push slides in
    return std::dynamic_pointer_cast<kvxStockTradeViewController>(nav->topViewController());
  }
  // A tab is found by its number plus a fixed tag offset. A missing view and a view of another
  // type both come back as null.
  kvxTradeTabListView* tab(kvxStockTradeViewController& vc, int64_t msg) {
    return dynamic_cast<kvxTradeTabListView*>(
        vc.kvxBaseView()->viewWithTag(msg + kvxStockTradeViewController::kViewTagOffset));
  }
  // The index counts the tab buttons from zero, and at() throws if the home has fewer tabs.
  void tapTab(kvxStockTradeViewController& vc, size_t index) {
    screen.driver.tap(vc.kvxTagView->ayButton.at(index).get());
    screen.driver.advance(0.5);  // the mark slides under the tab
  }
  // A list without a grid, or a grid without data yet, counts as zero rows. That lets the tests
  // poll this while the answer is on its way.
  static size_t rows(const kvxTradeSearchView& l) {
    return l.pGridView ? l.pGridView->ayData().value_or(KVXGridRows{}).size() : 0;
  }
  static std::vector<std::string> titles(const kvxTradeSearchView& l) {
    std::vector<std::string> out;
    for (const auto& t : l.ayTitle) out.push_back(t->text());
    return out;
  }
  static std::string cell(const kvxTradeSearchView& l, size_t row, size_t column) {
    const auto& data = *l.pGridView->ayData();
    return row < data.size() && column < data[row].size() ? data[row][column]->text() : std::string("<none>");
  }
  // The titles of the row under the list, left to right.
  static std::vector<std::string> buttons(kvxTradeTabListView& t) {
    // Each button is kept with its left edge, so sorting the pairs puts the titles in screen order
    // whatever order the views were added in.
    std::vector<std::pair<double, std::string>> found;
    std::function<void(ui::View&)> walk = [&](ui::View& v) {
      for (const auto& s : v.subviews()) {
        // Buttons count from tag 3000 up. The left edge is converted to the tab's coordinates,
        // since buttons in different parents could not be compared by their own frames.
        if (auto* b = dynamic_cast<ui::Button*>(s.get()); b && b->tag() >= 3000 && b->superview().get() != t.list().get())
          found.emplace_back(b->convertRectToView(b->bounds(), &t).origin.x, b->currentTitle());
        walk(*s);
      }
    };
    // The list's whole subtree is left out, so buttons inside its rows cannot mix with the row
    // under it.
    for (const auto& s : t.subviews())
      if (s != t.list()) walk(*s);
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
  }
  std::string nameOf(const std::string& code) { return accounts->securityName(code); }
};

// Checks the fixed table without opening a screen. A tab's number is mostly its list's number too,
// but 15001 loads its list with 15122. The menu tab 12303 has no list class and no entries, and
// the unknown 29999 gives no content at all.
TEST(TradeTabList, WhatEachTabNumberShows) {
  struct Case {
    int64_t tab;
    const char* listClass;
    int64_t listMsg;
    size_t buttons;
  } cases[] = {{12340, "kvxTradeWithDrawView", 12340, 3}, {12342, "kvxTradeSearchView", 12342, 4},
               {15120, "kvxRZRQTradeWithDrawView", 15120, 3}, {15001, "kvxRZRQSearchView", 15122, 3},
               {12303, "", 12303, 0}, {12361, "kvxTradeSearchView", 12361, 2}};
  for (const auto& c : cases) {
    auto content = kvxTradeTabListView::ContentOf(c.tab);
    // Stops here on a missing entry, because the next lines dereference it.
    ASSERT_TRUE(content) << c.tab;
    EXPECT_EQ(content->listClass, c.listClass) << c.tab;
    EXPECT_EQ(content->listMsg, c.listMsg) << c.tab;
    EXPECT_EQ(content->entries.size(), c.buttons) << c.tab;
  }
  EXPECT_FALSE(kvxTradeTabListView::ContentOf(29999));
}

// Follows one withdrawal from end to end: the list is filled, the second order is chosen, the box
// confirmed, the request checked, and the list must then drop that order.
TEST_F(TabListTest, OrdinaryWithdrawTabListsTheOpenOrdersAndWithdrawsTheChosenOne) {
  loginOrdinary();
  auto vc = home(12340);
  ASSERT_TRUE(vc);
  // The home was opened with this tab's own number, so the tab is in front without a tap.
  auto* t = tab(*vc, 12340);
  ASSERT_TRUE(t && t->list());
  EXPECT_FALSE(t->isHidden());
  auto& list = *t->list();
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 152));
  // A recorded request does not mean the grid is filled, so the rows are waited for separately.
  ASSERT_TRUE(until([&] { return rows(list) == 2; }));
  screen.driver.settle();
  auto titleRow = titles(list);
  // Guards the range below, which reads four titles from the start.
  ASSERT_GE(titleRow.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(titleRow.begin(), titleRow.begin() + 4),
            (std::vector<std::string>{"合同号", "证券代码", "证券名称", "买卖"}));
  auto customer = accounts->customer(kvxsim::kSimPtAccount);
  ASSERT_TRUE(customer);
  // Row i must be order i of the account. This ties the later selection of row 1 to orders[1].
  for (size_t i = 0; i < 2; ++i) {
    const auto& o = customer->orders[i];
    EXPECT_EQ(cell(list, i, 0), o.id);
    EXPECT_EQ(cell(list, i, 1), o.code);
    EXPECT_EQ(cell(list, i, 2), nameOf(o.code));
    EXPECT_EQ(cell(list, i, 3), kvxsim::simSideText(o.side));
  }
  EXPECT_EQ(buttons(*t), (std::vector<std::string>{"详细", "刷新", "撤单"}));
  png("trade_home_withdraw_tab");

  // The second order, the row's 撤单 and the box's first button.
  list.pGridView->setSelectRow(1);
  screen.driver.settle();
  // The button is looked up by tag under this tab, so a button with the same tag elsewhere on the
  // screen is not picked up.
  auto* withdraw = dynamic_cast<ui::Button*>(screen.driver.findByTag(6807, t));
  ASSERT_TRUE(withdraw);
  screen.driver.tap(withdraw);
  auto boxes = KVXUIMessageBox::shownBoxes();
  ASSERT_FALSE(boxes.empty());
  // The withdraw type is needed for the selected row, the order number's column and the box's
  // callback.
  auto* wd = dynamic_cast<kvxTradeWithDrawView*>(&list);
  ASSERT_TRUE(wd);
  // The box names the order: its number first.
  EXPECT_EQ(boxes.back()->m_nsContent().rfind("确定要对该委托进行撤单处理么?\r\n\r\n合同号:" +
                                                  kvxTradeSearchView::CellText(wd->SelectedRow(), wd->nContactIDIndex),
                                              0),
            0u)
      << boxes.back()->m_nsContent();
  // Confirms by calling the callback with button index 0 instead of tapping the box.
  wd->KVXUIMessageBox_clickedButtonAtIndex(*boxes.back(), 0);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 120));
  // The field opens with a comma, then holds the shareholder and the order number 902, closed by a
  // semicolon. Order 902 is the second row; 901 is the one that stays.
  EXPECT_EQ(sim.requests(120)[0].field("CommBatchEntrustInfo"), "," + customer->orders[1].shareholder + ",902;");
  // The screen's clock is moved on in each round, so timed work on the screen can run while the
  // shorter list is awaited.
  ASSERT_TRUE(until([&] {
    screen.driver.advance(0.1);
    return rows(list) == 1;
  }));
  // The account is read again here to see the status after the withdrawal.
  EXPECT_EQ(accounts->customer(kvxsim::kSimPtAccount)->orders[1].status, "已撤");
  EXPECT_EQ(cell(list, 0, 0), "901");
}

// Covers the first load on showing the tab, the holdings' text, and the bar that tells how far the
// columns are scrolled.
TEST_F(TabListTest, OrdinaryPositionTabShowsTheHoldings) {
  // As the demo server starts: priced from the demo market, with the connect holdings.
  accounts->priceFrom(&kvxsim::Market::demo());
  // The connect holdings are added before login, so they are part of the account the tab asks for.
  kvxsim::TradeHK::seedHoldings(*accounts);
  loginOrdinary();
  auto vc = home(12310);
  ASSERT_TRUE(vc);
  // The home is opened with 12310, so the position tab exists but is still hidden and has sent
  // nothing.
  auto* t = tab(*vc, 12342);
  ASSERT_TRUE(t && t->list());
  EXPECT_TRUE(t->isHidden());
  EXPECT_EQ(sim.requestCount(117), 0u);  // asked when shown
  // The tap on the fourth button shows the tab, and that is what sets off request 117.
  tapTab(*vc, 3);
  EXPECT_FALSE(t->isHidden());
  auto& list = *t->list();
  auto customer = accounts->customer(kvxsim::kSimPtAccount);
  ASSERT_TRUE(customer && !customer->holdings.empty());
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 117));
  // The expected count comes from the account, not from a constant, so a change in the seeded
  // holdings does not break this test.
  ASSERT_TRUE(until([&] { return rows(list) == customer->holdings.size(); }));
  screen.driver.settle();
  auto titleRow = titles(list);
  ASSERT_GE(titleRow.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(titleRow.begin(), titleRow.begin() + 3),
            (std::vector<std::string>{"证券代码", "证券名称", "股票余额"}));
  for (size_t i = 0; i < customer->holdings.size(); ++i) {
    const auto& h = customer->holdings[i];
    EXPECT_EQ(cell(list, i, 0), h.code);
    EXPECT_EQ(cell(list, i, 1), nameOf(h.code)) << h.code;
    // Quantities are compared as plain integer text, without decimals or separators.
    EXPECT_EQ(cell(list, i, 2), std::to_string(h.quantity)) << h.code;
  }
  // The connect shares are named as the quote screens name them.
  for (auto [code, name] : {std::pair{"00801", "港华科技"}, {"00802", "维港地产"}}) {
    // If the code is not held, i ends at the number of holdings, and the assertion below stops
    // before the cell is read.
    size_t i = 0;
    while (i < customer->holdings.size() && customer->holdings[i].code != code) ++i;
    ASSERT_LT(i, customer->holdings.size()) << code;
    EXPECT_EQ(cell(list, i, 1), name) << code;
  }
  EXPECT_EQ(buttons(*t).back(), "卖出");
  // Nine columns on a 375-wide phone, four in view: the bar under the titles is as long as the
  // part in view and starts at the left.
  const ui::View* hint = list.columnHint();
  ASSERT_TRUE(hint);
  EXPECT_FALSE(hint->isHidden());
  // The centre view holds the columns that scroll sideways; its frame is the part in view and its
  // content size the full width.
  auto* cells = list.pGridView->centerview.get();
  const double visible = cells->frame().size.width;
  // The frame is copied before the drag, as the bar's length is compared with it at the end.
  const cg::Rect start = hint->frame();
  const cg::Rect area = list.pGridView->convertRectToView(cells->frame(), &list);
  // The bar's length is the visible width times the visible share of the content. With 200 points
  // in view out of 500, it would be 200 * 200 / 500 = 80 points.
  EXPECT_NEAR(start.size.width, visible * visible / cells->contentSize().width, 0.5);
  EXPECT_NEAR(start.origin.x, area.origin.x, 0.5);
  EXPECT_LT(start.maxY(), area.origin.y);  // in the title row, over no cell
  png("trade_home_position_tab");
  // A drag to the left brings the cost, price and profit columns in; the bar follows to the end.
  const cg::Point from = ui::TestDriver::screenCenter(cells);
  // Three drags of 250 points are meant to reach the last column, with a second after each for the
  // scroll to come to rest. The bar touching the right edge of the area is the sign that the end
  // was reached.
  for (int i = 0; i < 3; ++i) {
    screen.driver.drag(from, cg::Point(from.x - 250, from.y));
    screen.driver.advance(1);
  }
  EXPECT_GT(cells->contentOffset().x, 0);
  EXPECT_NEAR(hint->frame().maxX(), area.maxX(), 0.5);
  // Scrolling moves the bar but must not change its length, since the widths it is worked out from
  // stay the same.
  EXPECT_EQ(hint->frame().size.width, start.size.width);
  png("trade_home_position_tab_scrolled");
}

// Goes from the menu item to the funds screen in two steps, since the fixture records the routed
// number and the test then hands it to the trade step itself.
TEST_F(TabListTest, QueryTabOpensTheFundsScreenOfTheAccount) {
  loginOrdinary();
  auto vc = home(12310);
  ASSERT_TRUE(vc);
  auto* t = tab(*vc, 12303);
  ASSERT_TRUE(t && t->menu());
  tapTab(*vc, 4);
  EXPECT_FALSE(t->isHidden());
  for (const char* item : {"资金查询", "持仓查询", "当日委托", "当日成交", "股东资料", "银证转账", "修改密码"})
    EXPECT_TRUE(screen.driver.findByText(item, t)) << item;
  png("trade_home_query_tab");
  // Earlier numbers are dropped, so the comparison below sees what this tap sent and nothing else.
  routed.clear();
  screen.driver.tap(screen.driver.findByText("资金查询", t));
  screen.driver.settle();
  // The router's hook took the number; its trade step opens the screen.
  ASSERT_EQ(numbers(), (std::vector<int64_t>{12360}));
  KVXUIBaseVCMsg::OnTradeMsg(12360, routed[0].w, routed[0].l);
  screen.driver.advance(1);
  ASSERT_TRUE(nav->topViewController());
  // Both the class name and the C++ type are checked; the cast gives access to the screen's list.
  EXPECT_EQ(nav->topViewController()->className(), "kvxUITradeSearchViewController");
  auto funds = std::dynamic_pointer_cast<kvxUITradeSearchViewController>(nav->topViewController());
  ASSERT_TRUE(funds);
  auto list = funds->pSearchView();
  ASSERT_TRUE(list);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 116));
  // The account's funds come as one row, so a single row means the answer has arrived.
  ASSERT_TRUE(until([&] { return rows(*list) == 1; }));
  screen.driver.settle();
  // Its four columns fit: no bar under the titles.
  ASSERT_TRUE(list->columnHint());
  EXPECT_TRUE(list->columnHint()->isHidden());
  png("trade_home_query_funds");
  char balance[32];
  // The cell shows two decimals, so a balance of 1234.5 is expected as "1234.50".
  std::snprintf(balance, sizeof balance, "%.2f", accounts->customer(kvxsim::kSimPtAccount)->balance);
  EXPECT_EQ(cell(*list, 0, 1), balance);
}

// The credit account has its own home number, tab set and requests: 404 for open orders and 403
// for holdings.
TEST_F(TabListTest, CreditWithdrawAndPositionTabs) {
  loginCredit();
  auto vc = home(15012);
  ASSERT_TRUE(vc);
  EXPECT_EQ(vc->ayData, kvxStockTradeViewController::CreditTabs());
  auto credit = accounts->customer(kvxsim::kSimCreditAccount);
  ASSERT_TRUE(credit);

  tapTab(*vc, 2);
  auto* withdraw = tab(*vc, 15120);
  ASSERT_TRUE(withdraw && withdraw->list());
  // The credit tab must use its own withdraw list type, not the ordinary one.
  ASSERT_TRUE(dynamic_cast<kvxRZRQTradeWithDrawView*>(withdraw->list().get()));
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 404));
  size_t open = 0;
  // Adds one for each order still open. The check of row 0 further down relies on the first seeded
  // order being one of them.
  for (const auto& o : credit->orders) open += o.status == "已报";
  ASSERT_GT(open, 0u);
  ASSERT_TRUE(until([&] { return rows(*withdraw->list()) == open; }));
  screen.driver.settle();
  EXPECT_EQ(cell(*withdraw->list(), 0, 0), credit->orders[0].id);
  EXPECT_EQ(cell(*withdraw->list(), 0, 1), credit->orders[0].code);
  EXPECT_EQ(buttons(*withdraw), (std::vector<std::string>{"详细", "刷新", "撤单"}));
  png("credit_home_withdraw_tab");

  // Showing the position tab must also hide the withdraw tab, as checked below.
  tapTab(*vc, 3);
  auto* positions = tab(*vc, 15001);
  ASSERT_TRUE(positions && positions->list());
  EXPECT_TRUE(withdraw->isHidden());
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 403));
  ASSERT_TRUE(until([&] { return rows(*positions->list()) == credit->holdings.size(); }));
  screen.driver.settle();
  for (size_t i = 0; i < credit->holdings.size(); ++i) {
    const auto& h = credit->holdings[i];
    EXPECT_EQ(cell(*positions->list(), i, 0), h.code);
    EXPECT_EQ(cell(*positions->list(), i, 1), nameOf(h.code));
    EXPECT_EQ(cell(*positions->list(), i, 2), std::to_string(h.quantity));
  }
  EXPECT_EQ(buttons(*positions), (std::vector<std::string>{"详细", "刷新", "卖出"}));
  png("credit_home_position_tab");
}

// Changes the account behind the tab's back, then shows the tab again. Both accounts run through
// the same steps, with their own home, tab and request numbers.
TEST_F(TabListTest, AWithdrawTabShownAgainOffersNoFilledOrder) {
  struct Case {
    bool credit;
    int64_t home, tabMsg;
    size_t withdrawTab, otherTab;
    int32_t function;
    const char *filledId, *openId;
  } cases[] = {{false, 12340, 12340, 2, 3, 152, "1901", "1902"}, {true, 15012, 15120, 2, 3, 404, "C1901", "C1902"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tabMsg);
    if (c.credit) loginCredit();
    else loginOrdinary();
    auto vc = home(c.home);
    ASSERT_TRUE(vc);
    tapTab(*vc, c.withdrawTab);
    auto* t = tab(*vc, c.tabMsg);
    ASSERT_TRUE(t && t->list());
    const char* fund = c.credit ? kvxsim::kSimCreditAccount : kvxsim::kSimPtAccount;
    auto customer = accounts->customer(fund);
    ASSERT_TRUE(customer);
    // The open orders' numbers are kept apart from the customer, which is moved away further down.
    std::vector<std::string> open;
    for (const auto& o : customer->orders)
      if (o.status == "已报") open.push_back(o.id);
    ASSERT_FALSE(open.empty());
    ASSERT_TRUE(until([&] { return rows(*t->list()) == open.size(); }));
    // Meanwhile, on another screen, one order fills at the asking price and one is left open.
    const std::string holder = customer->orders.front().shareholder;
    // The shareholder was copied into holder because push_back may move the orders and would leave
    // a reference to the first one dangling.
    customer->orders.push_back({c.filledId, "600001", "B", "9.30", "100", "已成", holder});
    customer->orders.push_back({c.openId, "600001", "B", "9.00", "100", "已报", holder});
    // Nothing changes for the simulator until the edited customer is put back. The customer must
    // not be used after the move.
    accounts->setCustomer(std::move(*customer));
    // The list keeps the account's order, so the new open order is expected last.
    std::vector<std::string> nowOpen = open;
    nowOpen.push_back(c.openId);
    tapTab(*vc, c.otherTab);
    // Cleared after the tab is left, so the request awaited below is one recorded after this point
    // and not the tab's first load.
    sim.clearRecord();
    tapTab(*vc, c.withdrawTab);
    ASSERT_TRUE(sim.waitForRequests(1, 5s, c.function));
    EXPECT_EQ(sim.requests(c.function).back().field("Direction"), "1");
    screen.driver.settle();
    // The new open order shows the answer is in; the filled one is not offered.
    ASSERT_TRUE(until([&] {
      // The row count alone could not tell the old list from the new one while it loads, so the
      // poll looks for the new order's number.
      screen.driver.advance(0.1);
      for (size_t i = 0; i < rows(*t->list()); ++i)
        if (cell(*t->list(), i, 0) == c.openId) return true;
      return false;
    }));
    // For the ordinary account the rows must be 901, 902 and 1902: three in all, which leaves no
    // room for the filled 1901.
    ASSERT_EQ(rows(*t->list()), nowOpen.size());
    for (size_t i = 0; i < nowOpen.size(); ++i) EXPECT_EQ(cell(*t->list(), i, 0), nowOpen[i]);
    png(c.credit ? "credit_home_withdraw_tab_again" : "trade_home_withdraw_tab_again");
  }
}

// The detail opens inside the tab and takes over the button row, and the way back must restore
// both the list and its buttons.
TEST_F(TabListTest, TheRowDetailBorrowsTheRowWithAWayBack) {
  loginOrdinary();
  auto vc = home(12342);
  ASSERT_TRUE(vc);
  auto* t = tab(*vc, 12342);
  ASSERT_TRUE(t && t->list());
  auto& list = *t->list();
  ASSERT_TRUE(until([&] { return rows(list) > 0; }));
  // A row is chosen first, as the detail shows the selected row.
  list.pGridView->setSelectRow(0);
  screen.driver.settle();
  screen.driver.tap(screen.driver.findByTag(6808, t));
  screen.driver.settle();
  // The detail counts as open while it has a superview.
  ASSERT_TRUE(list.inlineDetail() && list.inlineDetail()->superview());
  auto row = buttons(*t);
  // Without this guard, front() and back() could be called on an empty row.
  ASSERT_GE(row.size(), 3u);
  EXPECT_EQ(row.front(), "上条");
  EXPECT_EQ(row.back(), "返回");
  png("trade_home_position_detail");
  screen.driver.tap(screen.driver.findByText("返回", t));
  screen.driver.settle();
  // Going back takes the detail out of the view tree, but the object is still there to be asked.
  EXPECT_FALSE(list.inlineDetail()->superview());
  EXPECT_EQ(buttons(*t).front(), "详细");
}

// Reaches the same funds screen through the main tab bar, so the controller on top is asked of the
// tab bar here and not of nav.
TEST_F(TabListTest, TheMoreTabsFundsCellShowsTheAccountsFunds) {
  // The main tab bar of the shipped profile and settings, on the window.
  shipForms({"kvxTabBarProfile", "kvxSystermSetting", "kvxUIStockTradeListSetting"});
  // The settings and the tab profile are loaded before the tab bar's controllers are made from
  // them.
  KVXCSystermConfig::initShareClass();
  KVXAppObj::getShareInstance();
  KVXTabBarProfile::shareInstance()->LoadTabBarItem();
  auto tabs = KVXAppObj::getShareInstance()->frameworkTabBar();
  tabs->setViewControllers(kvxMainViewController::makeTabBarViewController());
  // The tab bar takes over the window as its root, so the taps below land on it.
  ui::setRootViewController(*screen.window, tabs);
  screen.driver.settle();
  tabs->didSelectItemByIndex(1, ns::Value());
  screen.driver.settle();
  loginOrdinary();
  // This tap goes by screen position, so it depends on the window's size and the tab bar's layout.
  screen.driver.tapAt({341, 645});  // 更多
  screen.driver.advance(0.3);
  auto* more = dynamic_cast<kvxToolbarMoreView*>(tabs->shownMorePanel());
  // A null here means that the tap did not open the panel.
  ASSERT_TRUE(more);
  routed.clear();
  screen.driver.tap(screen.driver.findByText("查询资金", more));
  screen.driver.advance(0.3);
  ASSERT_EQ(numbers(), (std::vector<int64_t>{12360}));
  // The router's trade step (its hook took the number here).
  KVXUIBaseVCMsg::OnTradeMsg(12360, routed[0].w, routed[0].l);
  screen.driver.advance(1);
  auto top = tabs->GetTopViewController();
  auto funds = std::dynamic_pointer_cast<kvxUITradeSearchViewController>(top);
  ASSERT_TRUE(funds) << (top ? top->className() : "none");
  ASSERT_TRUE(funds->pSearchView());
  ASSERT_TRUE(until([&] { return rows(*funds->pSearchView()) == 1; }));
  auto customer = accounts->customer(kvxsim::kSimPtAccount);
  // Balance and available amount are formatted like the cells, with two decimals, and are expected
  // in the second and third columns.
  char balance[32], available[32];
  std::snprintf(balance, sizeof balance, "%.2f", customer->balance);
  std::snprintf(available, sizeof available, "%.2f", customer->available);
  EXPECT_EQ(cell(*funds->pSearchView(), 0, 1), balance);
  EXPECT_EQ(cell(*funds->pSearchView(), 0, 2), available);
  screen.driver.settle();
}

}  // namespace
