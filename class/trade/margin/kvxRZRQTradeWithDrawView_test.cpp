// The credit side screens against the simulator's demo credit account: the withdraw list's
// request (401/431, the batch field, the row taken when the box opens), the query screen's
// titles and buttons, the credit password change and the credit transfer screen.
#include "kvxRZRQTradeWithDrawView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIReportGridView.h"
#include "SimTradeBank.h"
#include "SimTradeMargin.h"
#include "SimTradeQueries.h"
#include "SimTestRequest.h"
#include "kvxJYLoginInfo.h"
#include "kvxRouterSupport.h"
#include "kvxRZRQChangePWView.h"
#include "kvxTestBundle.h"
#include "kvxTradeBankTestSupport_test.h"
#include "kvx_testing.h"
#include "kvxUIVCBaseView.h"
#include "kvxUITradeWithDrawViewController.h"

namespace {

using namespace std::chrono_literals;

// Builds on the bank fixture and adds seeded credit orders plus the registrations that let screens
// be created by class name. The base SetUp runs first because the seeding uses the accounts it
// prepares.
struct MarginTest : tradetest::TradeBankFixture {
  void SetUp() override {
    TradeBankFixture::SetUp();
    kvxsim::TradeBank::seedCreditOrders(*accounts, kvxsim::simOrderSession());
    kvxRegisterTradeQueryScreens();
    kvxRegisterTradeBankScreens();
    kvxRegisterChangePWScreens();
    kvxRegisterTradeMarginScreens();
  }
  std::shared_ptr<KVXUIMessageBox> box() {
    auto boxes = KVXUIMessageBox::shownBoxes();
    // The last shown box is taken as the current one; null means none is open, which the tests
    // assert before using it.
    return boxes.empty() ? nullptr : boxes.back();
  }
  // Counts zero while the grid or its data does not exist yet, so the waiting loops can call it
  // from the moment the screen appears.
  size_t rows(const kvxTradeSearchView& l) { return l.pGridView ? l.pGridView->ayData().value_or(KVXGridRows{}).size() : 0; }
  void select(kvxTradeSearchView& l, int64_t row) {
    l.pGridView->setSelectRow(row);
    // Settling lets the selection take effect before a test presses a tool button that reads the
    // selected row.
    screen.driver.settle();
  }
  template <class VC>
  std::shared_ptr<VC> push(int64_t msg) {
    // Goes through the router as the app does, so the number must lead to the right controller. If
    // another type ends up on top the cast gives null, which the callers assert against.
    KVXUIBaseVCMsg::OnTradeMsg(msg, ns::Value(), ns::Value());
    screen.driver.settle();
    return std::dynamic_pointer_cast<VC>(nav->topViewController());
  }
};

TEST(RZRQTables, WithdrawFunctionsTitlesAndButtons) {
  for (int64_t m : {3934, 3972, 15120, 15121}) EXPECT_EQ(kvxRZRQTradeWithDrawView::WithdrawFunctionOf(m), "401");
  // These numbers stand for the fallback branch: none is in the list of four, so each must give
  // 431.
  for (int64_t m : {3975, 3941, 15124, 3948}) EXPECT_EQ(kvxRZRQTradeWithDrawView::WithdrawFunctionOf(m), "431");
  EXPECT_EQ(kvxUIRZRQSearchViewController::TitleOf(3932), "查询资金");
  EXPECT_EQ(kvxUIRZRQSearchViewController::TitleOf(3975), "划转撤单");
  EXPECT_EQ(kvxUIRZRQSearchViewController::TitleOf(15310), "新股中签查询");
  // 3941 is a transfer list opened through the query controller, yet it carries the withdraw
  // button between the two usual ones.
  EXPECT_EQ(kvxUIRZRQSearchViewController::ToolEntriesOf(3941),
            (std::vector<std::string>{"详细|6808", "撤单|6807", "刷新|6802"}));
  EXPECT_EQ(kvxUIRZRQBankDealerViewController::DefaultTitleOf(3953), "银行余额");
}

TEST_F(MarginTest, OrderWithdrawSendsTheRowTakenWhenTheBoxOpened) {
  loginCredit();
  auto vc = push<kvxUIRZRQWithDrawViewController>(3972);
  ASSERT_TRUE(vc);
  EXPECT_EQ(vc->nsTitle(), "委托撤单");
  auto list = vc->pWithDrawView();
  ASSERT_TRUE(list);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 404));
  // nContactIDIndex starts at -1, so waiting for 0 shows that the answer's column position was
  // read as well as its rows.
  ASSERT_TRUE(until([&] { return rows(*list) > 0 && list->nContactIDIndex == 0; }));
  select(*list, 0);
  ASSERT_TRUE(list->OnToolbarMenuClick(6807));
  ASSERT_TRUE(box());
  // The box names the order it withdraws.
  EXPECT_EQ(box()->m_nsContent().rfind("确定要对该委托进行撤单处理么?\r\n\r\n合同号:C901\r\n证券:", 0), 0u)
      << box()->m_nsContent();
  // The prefix check above stops at the security's label, so the line describing the order is
  // looked for separately.
  EXPECT_NE(box()->m_nsContent().find("\r\n委托:"), std::string::npos) << box()->m_nsContent();
  ASSERT_TRUE(list->pending());
  EXPECT_EQ(list->pending()->contact, "C901");
  // The box is kept in a variable because box() looks at the shown boxes and may no longer find it
  // after the first click.
  auto confirm = box();
  list->KVXUIMessageBox_clickedButtonAtIndex(*confirm, 0);
  // A double tap on confirm: the first click emptied pending_, so this one must send nothing.
  list->KVXUIMessageBox_clickedButtonAtIndex(*confirm, 0);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 401));
  auto r = sim.requests(401)[0];
  EXPECT_EQ(r.field("CommBatchEntrustInfo"), ",E880101001,C901;");
  EXPECT_EQ(r.field("tokentype"), "1");
  EXPECT_EQ(r.field("contactid"), "C901");
  EXPECT_EQ(r.field("count"), "1");
  // The simulator's ledger is polled, not the screen, so the test proves that the order itself was
  // withdrawn.
  ASSERT_TRUE(until([&] {
    screen.driver.advance(0.1);
    return accounts->customer(kvxsim::kSimCreditAccount)->orders[0].status == "已撤";
  }));
  // Counted only after the order has changed state, which gives a wrongly sent second request time
  // to show up.
  EXPECT_EQ(sim.requestCount(401), 1u);
}

TEST_F(MarginTest, TransferWithdrawUses431) {
  loginCredit();
  auto vc = push<kvxUIRZRQWithDrawViewController>(3975);
  ASSERT_TRUE(vc);
  auto list = vc->pWithDrawView();
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 413));
  // The account column is awaited too, because OnWithDraw refuses to send while nAccountIndex is
  // negative.
  ASSERT_TRUE(until([&] { return rows(*list) > 0 && list->nAccountIndex == 1; }));
  select(*list, 0);
  ASSERT_TRUE(list->OnToolbarMenuClick(6807));
  list->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 431));
  // Same batch form as for orders, with the transfer's contract H301 in the second place; only the
  // function number differs.
  EXPECT_EQ(sim.requests(431)[0].field("CommBatchEntrustInfo"), ",E880101001,H301;");
}

TEST_F(MarginTest, FundsAndSecuritiesTurnIntoEachOther) {
  // Set before the screen opens, since the button to the other list is offered only with this
  // setting on.
  KVXCSystermConfig::getShareClass()->setBGPAndZJ(true);
  loginCredit();
  auto vc = push<kvxUIRZRQSearchViewController>(3933);
  ASSERT_TRUE(vc);
  EXPECT_EQ(vc->ToolEntries(), (std::vector<std::string>{"详细|6808", "刷新|6802", "资金|3932", "卖出|3923"}));
  // A bare button with the target number as its tag is enough, because the handler looks at
  // nothing but the tag for this switch.
  auto button = std::make_shared<ui::Button>();
  button->setTag(3932);
  vc->OnToolbarMenuClick(*button);
  EXPECT_EQ(vc->nMsgType(), 3932);
  // Controller and hosted list each hold a number; if only the controller changed, the title would
  // switch while the list still asked for positions.
  EXPECT_EQ(vc->pSearchView()->nMsgType, 3932);
  EXPECT_EQ(vc->ToolEntries(), (std::vector<std::string>{"详细|6808", "刷新|6802", "股票|3933"}));
  // 402 is the funds query, so its arrival shows that the switch also requested new data.
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 402));
}

TEST_F(MarginTest, CreditPositionsShowTheColumnTitlesAboveEveryHolding) {
  // The margin server answers beside the queries, as in kvxsim.
  auto margin = std::make_unique<kvxsim::TradeMargin>(sim, *accounts);
  // Holdings are seeded before the screen is opened, so that its first 403 query already returns
  // them.
  kvxsim::TradeQueries::seedCreditHoldings(*accounts);
  loginCredit();
  auto vc = push<kvxUIRZRQSearchViewController>(3933);
  ASSERT_TRUE(vc);
  auto list = vc->pSearchView();
  ASSERT_TRUE(list);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 403));
  // Titles and rows are awaited together, as the test compares both and either alone would be a
  // half-filled list.
  ASSERT_TRUE(until([&] { return !list->ayTitle.empty() && rows(*list) > 0; }));
  screen.driver.settle();
  std::vector<std::string> titles;
  for (const auto& t : list->ayTitle) titles.push_back(t->text());
  // Guards the iterator range below, which would run past the end with fewer than four titles.
  ASSERT_GE(titles.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + 4),
            (std::vector<std::string>{"证券代码", "证券名称", "股票余额", "可卖数量"}));
  auto credit = accounts->customer(kvxsim::kSimCreditAccount);
  ASSERT_TRUE(credit);
  const auto& data = *list->pGridView->ayData();
  ASSERT_EQ(data.size(), credit->holdings.size());  // every holding a row, none taken as titles
  for (size_t i = 0; i < data.size(); ++i) {
    const auto& h = credit->holdings[i];
    auto securities = accounts->securities(h.code);
    ASSERT_FALSE(securities.empty()) << h.code;
    // Pairs a column with its expected text. Columns 3 to 6 are left out; 7 and 8 check that the
    // shareholder number and account name stay aligned at the row's far end.
    struct Cell {
      size_t column;
      std::string text;
    } cells[] = {{0, h.code}, {1, securities[0].name}, {2, std::to_string(h.quantity)}, {7, h.shareholder},
                 {8, kvxsim::simAccountName(h.market)}};
    for (const auto& c : cells) {
      // Stops the test before a short row is indexed out of bounds.
      ASSERT_LT(c.column, data[i].size());
      EXPECT_EQ(data[i][c.column]->text(), c.text) << h.code << " column " << c.column;
    }
  }
  // The account type's code rides hidden behind its words: the list and its detail stop there.
  EXPECT_EQ(list->pGridView->nMaxColNum, 9);
  screen.driver.advance(0.5);  // the push slides in
  png("credit_positions_3933");
}

// After a financed buy the funds screen (查询资金) shows the debt the ledger holds, and the
// credit assets screen (信用资产) the same debt, cash and ratio.
TEST_F(MarginTest, TheFundsAndAssetsScreensShowTheFinancedDebt) {
  auto margin = std::make_unique<kvxsim::TradeMargin>(sim, *accounts);
  loginCredit();
  // Must precede the order: its debt exists only once the buy has filled.
  onATradingMorning();  // the financed buy fills at once
  // The order is handed straight to the margin simulator, bypassing the screens. 1000 shares at
  // 10.00 add 10000 to the seeded 50000 and 20000, which gives the 80000.00 expected on the funds
  // screen.
  auto financed = margin->answer(kvxsim::simRequest(400, {{"Token", accounts->tokenOf(kvxsim::kSimCreditAccount)},
                                                          {"StockCode", "600000"},
                                                          {"WTAccountType", "SHACCOUNT"},
                                                          {"WTAccount", "E880101001"},
                                                          {"CREDITTYPE", "3"},
                                                          {"Direction", "B"},
                                                          {"PriceType", "0"},
                                                          {"Price", "10.00"},
                                                          {"Volume", "1000"}}));
  // An empty ErrorNo means the buy was accepted; otherwise the later figures would be compared
  // without the new debt.
  ASSERT_EQ(kvxsim::simField(financed, "ErrorNo"), "");
  // Keys the first row's texts by column title, so the two screens can be compared although their
  // columns may be ordered differently. It needs at least one row, which the waits before each
  // call ensure.
  auto cells = [&](kvxTradeSearchView& l) {
    std::map<std::string, std::string> byTitle;
    const auto& row = l.pGridView->ayData()->front();
    for (size_t i = 0; i < l.ayTitle.size() && i < row.size(); ++i) byTitle[l.ayTitle[i]->text()] = row[i]->text();
    return byTitle;
  };
  auto funds = push<kvxUIRZRQSearchViewController>(3932);
  ASSERT_TRUE(funds);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 402));
  ASSERT_TRUE(until([&] { return rows(*funds->pSearchView()) == 1 && !funds->pSearchView()->ayTitle.empty(); }));
  auto f = cells(*funds->pSearchView());
  EXPECT_EQ(f["融资负债"], "80000.00");  // the two seeded contracts (50000, 20000) and this one
  screen.driver.advance(0.5);
  png("credit_funds_financed_debt");
  // Returns to the root so that the assets screen is pushed from the same starting point as the
  // funds screen.
  nav->popToRootViewControllerAnimated(false);
  screen.driver.settle();

  auto assets = push<kvxUIRZRQSearchViewController>(3966);
  ASSERT_TRUE(assets);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 437));
  ASSERT_TRUE(until([&] { return rows(*assets->pSearchView()) == 1 && !assets->pSearchView()->ayTitle.empty(); }));
  auto a = cells(*assets->pSearchView());
  // Compared with the funds screen's values instead of fixed numbers: the point is that both
  // screens agree on one ledger.
  EXPECT_EQ(a["融资负债"], f["融资负债"]);
  EXPECT_EQ(a["资金余额"], f["资金余额"]);
  EXPECT_EQ(a["可用资金"], f["可用资金"]);
  EXPECT_EQ(a["维持担保比例"], f["维持担保比例"]);
  // Two screens both showing "--" would pass the comparison above, so a real ratio is demanded as
  // well.
  EXPECT_NE(a["维持担保比例"], "--");
  screen.driver.advance(0.5);
  png("credit_assets_financed_debt");
}

TEST_F(MarginTest, CreditPasswordChangeEndsTheCreditLogin) {
  loginCredit();
  auto vc = push<kvxUIRZRQChangePWViewController>(15018);
  ASSERT_TRUE(vc);
  auto form = vc->pChangeView;
  ASSERT_TRUE(form);
  EXPECT_EQ(form->ayPWData.front(), "信用交易密码");
  // Type 2 is what the request later carries as PASSWORDTYPE, so the form must have it before
  // anything is sent.
  EXPECT_EQ(form->nPWType, 2);
  // Tag 2000 takes the present password, 2001 and 2002 the new one and its repetition, which have
  // to match.
  form->kvxTableView->setEditorText(kvxsim::kSimTradePassword, std::nullopt, 2000);
  form->kvxTableView->setEditorText("444444", std::nullopt, 2001);
  form->kvxTableView->setEditorText("444444", std::nullopt, 2002);
  form->OnChangePW();
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 432));
  EXPECT_EQ(sim.requests(432)[0].field("tokentype"), "1");
  EXPECT_EQ(sim.requests(432)[0].field("PASSWORDTYPE"), "2");
  // The clock is advanced inside the wait because the box appears only after the answer has been
  // handled; a missing box just means another round.
  ASSERT_TRUE(until([&] {
    screen.driver.advance(0.05);
    auto b = box();
    return b && b->m_nsContent() == "密码修改成功，请重新登录!";
  }));
  // The login state is examined only after this confirmation, the step that follows the success
  // message.
  form->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);
  screen.driver.settle();
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(8 | 32));
  EXPECT_EQ(numbers(), (std::vector<int64_t>{3921}));
  // The simulator's account holds the new password, so the change took effect beyond the form.
  EXPECT_EQ(accounts->customer(kvxsim::kSimCreditAccount)->password, "444444");
}

TEST_F(MarginTest, CreditTransferScreenDefaultsTo3950) {
  loginCredit();
  // Created by name and given no number, so nMsgType is 0 when the view loads and viewDidLoad has
  // to supply the default.
  auto vc = std::dynamic_pointer_cast<kvxUIRZRQBankDealerViewController>(
      kvxMakeScreen("kvxUIRZRQBankDealerViewController"));
  ASSERT_TRUE(vc);
  nav->pushViewController(vc, false);
  screen.driver.settle();
  ASSERT_TRUE(vc->pBankDealerView);
  // Checked on the form and not only the controller, since the form is what sends the transfer.
  EXPECT_EQ(vc->pBankDealerView->nMsgType, 3950);
  EXPECT_EQ(vc->nsTitle(), "银行转证券");
}

}  // namespace
