// The other query hosts against the simulator's demo accounts: titles and buttons by number,
// the quoted-repo and multi-bank screens reached through the trade router, the transfer
// system's quote query OK (its form and the query screen stand in for their own layer), and
// the credit account's funds and positions lists.
#include "kvxTradeQueryHosts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIReportGridView.h"
#include "SimTradeAccounts.h"
#include "SimTradeQueries.h"
#include "SimTradeRepo.h"
#include "graphics/Context.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxThemeColor.h"
#include "kvxTradeBankTestSupport_test.h"
#include "kvxTradeQueryVariants.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "kvxUITradeWithDrawViewController.h"
#include "kvxUIVCBaseView.h"
#include "kvxWebTradeWithDrawViewController.h"

namespace {

using namespace std::chrono_literals;

// The title, button and quote-type lookups are static, so this table test needs no login, no
// screen and no fixture. Vectors compare in order, so the sequence of the buttons is checked as
// well as their captions and tags.
TEST(TradeQueryHostTables, TitlesButtonsAndQuoteTypes) {
  struct Case {
    int64_t msg;
    std::string title;
    // Each entry is caption and tag joined by a bar: "撤单|6807" is a button reading 撤单 whose tag,
    // 6807, is what the click handlers later switch on.
    std::vector<std::string> buttons;
  };
  // Tag 6807 carries three captions here, 撤单, 终止 and 购回, so the caption depends on the message
  // number and not on the tag. The last row covers a number without an entry: it yields an empty
  // title and no buttons.
  const Case repo[] = {{13840, "委托查询", {"详细|6808", "刷新|6802", "撤单|6807"}},
                       {50024, "终止续作", {"详细|6808", "刷新|6802", "撤单|6807"}},
                       {13841, "续作终止", {"详细|6808", "刷新|6802", "终止|6807"}},
                       {13843, "预约提前购回", {"详细|6808", "刷新|6802", "购回|6807"}},
                       {13849, "成交查询", {"详细|6808", "刷新|6802"}},
                       {50028, "质押明细", {"详细|6808", "刷新|6802"}},
                       {13850, "", {}}};
  for (const auto& c : repo) {
    EXPECT_EQ(kvxUITradeBJHGSearchViewController::TitleOf(c.msg), c.title) << c.msg;
    EXPECT_EQ(kvxUITradeBJHGSearchViewController::ToolEntriesOf(c.msg), c.buttons) << c.msg;
  }
  const Case depository[] = {{3844, "资金归集", {"详细|6808", "刷新|6802", "归集|6817"}},
                             {12540, "资金归集", {"详细|6808", "刷新|6802", "归集|6817"}},
                             {12561, "调拨流水", {"详细|6808", "刷新|6802"}},
                             {3853, "历史内转", {"详细|6808", "刷新|6802"}}};
  for (const auto& c : depository) {
    EXPECT_EQ(kvxUIDFCGSearchViewController::TitleOf(c.msg), c.title) << c.msg;
    EXPECT_EQ(kvxUIDFCGSearchViewController::ToolEntriesOf(c.msg), c.buttons) << c.msg;
  }
  EXPECT_EQ(kvxUITradeZYHGSearchViewController::TitleOf(50047), "未到期回购查询");
  EXPECT_EQ(kvxUITradeZYHGTradeViewController::TitleOf(50045), "融资回购");
  EXPECT_EQ(kvxUITradeZYHGTradeViewController::TitleOf(13613), "融券回购");
  EXPECT_EQ(kvxUITradeZYHGTradeViewController::TitleOf(13614), "");
  // An empty string and nullopt mean different things. "查询全部" is a valid choice that sets no
  // filter and gives "", while a text that is no choice, such as "全部" or an empty one, gives
  // nullopt.
  const std::pair<const char*, std::optional<std::string>> types[] = {
      {"查询全部", ""}, {"定价买入", "OB"}, {"定价卖出", "OS"}, {"限价买入", "HB"}, {"限价卖出", "HS"},
      {"全部", std::nullopt}, {"", std::nullopt}};
  for (const auto& [text, code] : types) EXPECT_EQ(kvxUISBTradeHQSelectViewController::QuoteTypeOf(text), code) << text;
}

// The transfer system's quote form, as its layer will offer it: the form with the code
// editor (2000) and the type list (1000), and the types in the list's order.
class FakeHQSelectView : public ui::View {
 public:
  // The same name is used in registerQuoteForm for the factory and for the selectors, and the
  // three must stay equal.
  std::string className() const override { return "kvxSBTradeHQSelectView"; }
  // The form starts without a table; only the factory in registerQuoteForm gives it the plist, a
  // frame and a parent.
  std::shared_ptr<kvxUIVCBaseView> form = kvxUIVCBaseView::init();
  // The order is part of the test: the cases below choose by position, so 0 is 定价买入, 2 is 查询全部 and
  // 4 is 限价卖出.
  std::vector<std::string> types{"定价买入", "定价卖出", "查询全部", "限价买入", "限价卖出"};
};

// The transfer system's query screen: what it was told.
class FakeSBSearchScreen : public KVXUIBaseViewController {
 public:
  std::string className() const override { return "kvxUISBTradeSearchViewController"; }
  // Optional, so that a setter which was never called can be told from one called with an empty
  // string; the checks read the first as "-".
  std::optional<std::string> stock, type;
};

// The simulator, its accounts, the navigation and the screen driver come from the base fixture.
// This one adds the registration of the query screens and helpers to open a screen by number and
// to count a list's rows.
struct QueryHostsTest : tradetest::TradeBankFixture {
  void SetUp() override {
    TradeBankFixture::SetUp();
    kvxRegisterTradeQueryScreens();
  }
  // Gives 0 both while the list has no grid and while the grid has no data, so waiting loops can
  // poll it from the moment the screen opens.
  size_t rows(const kvxTradeSearchView& l) { return l.pGridView ? l.pGridView->ayData().value_or(KVXGridRows{}).size() : 0; }
  // Sends the number the way the app does and returns whatever screen is then on top. The cast
  // gives null when that is another class, so callers assert the result before using it.
  template <class VC>
  std::shared_ptr<VC> route(int64_t msg, ns::Value w = ns::Value()) {
    KVXUIBaseVCMsg::OnTradeMsg(msg, w, ns::Value());
    screen.driver.advance(1);  // the push is animated
    return std::dynamic_pointer_cast<VC>(nav->topViewController());
  }
  // Must run before the route to 13020, because the screen creates its form during that route and
  // would not find the fake one otherwise.
  void registerQuoteForm() {
    auto dir = bundle.root() / "kvx.bundle/plist";
    std::filesystem::create_directories(dir);
    // The stream is a temporary: it closes at the end of this statement, so the whole plist is on
    // disk before the caches are reset and the form asks for it.
    std::ofstream(dir / "kvxTestSBHQSelect.plist")
        << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><dict><key>tablelist</key><array>
<dict><key>Image</key><string>KVXCODE</string><key>itemarray</key><array><dict><key>itemproperty</key><string>tag=2000|rect=,,70%,|placeholder=证券代码</string>
<key>itemtype</key><string>kvxtextfield</string></dict></array></dict>
<dict><key>Image</key><string>KVXTYPE</string><key>itemarray</key><array><dict><key>itemproperty</key><string>tag=1000|rect=,,70%,|placeholder=行情类别</string>
<key>itemtype</key><string>kvxcombox</string></dict></array></dict>
</array></dict></array></plist>
)";
    // The file appears after the fixture's set-up, so cached resource lookups are dropped before
    // the form loads its table by name.
    kvxResetResourceCachesForTests();
    // The factory keeps the view it makes in the fixture's form member. The test therefore types
    // into the same instance that the screen shows, not into a second copy.
    kvxRegisterClass("kvxSBTradeHQSelectView", "kvxBaseTradeView", [this] {
      auto v = std::make_shared<FakeHQSelectView>();
      v->form->setTableConfig("kvxTestSBHQSelect");
      v->form->setFrame(cg::Rect(0, 0, 375, 200));
      v->addSubview(v->form);
      form = v;
      return v;
    });
    // Answers the inner form, where the tagged editor and type list live, not the fake view around
    // it.
    kvxRegisterSelector("kvxSBTradeHQSelectView", "kvxTradeView", [](ns::Object& o, const ns::Array&) {
      return ns::Value(ns::ObjectRef(static_cast<FakeHQSelectView&>(o).form));
    });
    // Builds a new array on each call, in the order of types, so a position chosen in the drop
    // list names the same type in both places.
    kvxRegisterSelector("kvxSBTradeHQSelectView", "ayType", [](ns::Object& o, const ns::Array&) {
      ns::Array a;
      for (const auto& t : static_cast<FakeHQSelectView&>(o).types) a.push_back(ns::Value(t));
      return ns::Value(a);
    });
    kvxRegisterClass("kvxUISBTradeSearchViewController", "KVXUIBaseViewController",
                     [] { return std::make_shared<FakeSBSearchScreen>(); });
    // The two setters only record their argument, which lets the test read back exactly what the
    // quote screen handed over.
    kvxRegisterSelector("kvxUISBTradeSearchViewController", "setNsStock:", [](ns::Object& o, const ns::Array& a) {
      static_cast<FakeSBSearchScreen&>(o).stock = a.at(0).stringValue();
      return ns::Value();
    });
    kvxRegisterSelector("kvxUISBTradeSearchViewController", "setNsType:", [](ns::Object& o, const ns::Array& a) {
      static_cast<FakeSBSearchScreen&>(o).type = a.at(0).stringValue();
      return ns::Value();
    });
  }
  // Null until the factory has run, so asserting it after the route also proves that the screen
  // made its form through the registry.
  std::shared_ptr<FakeHQSelectView> form;
};

TEST_F(QueryHostsTest, TheQuoteQueryOkOpensTheQueryWithTheCodeAndTheType) {
  registerQuoteForm();
  KVXCSystermConfig::getShareClass()->setBShowbottomTool(true);
  loginOrdinary();
  auto vc = route<kvxUISBTradeHQSelectViewController>(13020);
  ASSERT_TRUE(vc);
  ASSERT_TRUE(form);
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "股转行情");
  EXPECT_EQ(sim.requestCount(199), 0u);  // no query at load
  auto* ok = dynamic_cast<ui::Button*>(vc->kvxBaseView()->viewWithTag(6801));
  ASSERT_TRUE(ok);
  EXPECT_TRUE(vc->kvxBaseView()->viewWithTag(6803));
  // No type chosen: nothing opens.
  vc->OnToolbarMenuClick(*ok);
  screen.driver.settle();
  // With no type selected the lookup has nothing to return, so the same controller must still be
  // on top after the click.
  EXPECT_EQ(nav->topViewController().get(), vc.get());

  struct Case {
    int64_t index;
    const char* code;
    const char* type;
  };
  // Position 4 is 限价卖出 and must arrive as "HS", position 0 is 定价买入 and must arrive as "OB".
  // Position 2 is 查询全部 with an empty code: both values must arrive as empty strings, not as unset
  // ones.
  for (const Case& c : {Case{4, "830001", "HS"}, Case{2, "", ""}, Case{0, "430002", "OB"}}) {
    form->form->setEditorText(c.code, std::nullopt, 2000);
    auto list = std::dynamic_pointer_cast<kvxUIDroplistView>(form->form->getViewWithTag(1000));
    ASSERT_TRUE(list);
    // The list is filled by hand with the form's own types, so that the index selected next points
    // at the intended entry.
    list->setAyValue(form->types);
    list->setAyData(form->types);
    list->setSelectindex(c.index);
    vc->OnToolbarMenuClick(*ok);
    screen.driver.advance(1);
    auto query = std::dynamic_pointer_cast<FakeSBSearchScreen>(nav->topViewController());
    ASSERT_TRUE(query) << c.index;
    // The query screen takes over the number of the quote screen, which is the number its own list
    // will ask with.
    EXPECT_EQ(query->nMsgType(), vc->nMsgType());
    EXPECT_EQ(query->stock.value_or("-"), c.code);
    EXPECT_EQ(query->type.value_or("-"), c.type);
    EXPECT_TRUE(query->hidesBottomBarWhenPushed);
    // Back to the quote screen without animation, so the next case starts with it on top and makes
    // the query screen anew.
    nav->popViewControllerAnimated(false);
    screen.driver.settle();
  }
}

TEST_F(QueryHostsTest, RepoAndDepositoryScreensComeThroughTheRouterAndQuery) {
  loginOrdinary();
  auto repo = route<kvxUITradeBJHGSearchViewController>(13843);
  ASSERT_TRUE(repo);
  EXPECT_EQ(repo->kvxTitleView()->nsTitle(), "预约提前购回");
  auto* buy = dynamic_cast<ui::Button*>(repo->kvxBaseView()->viewWithTag(6807));
  ASSERT_TRUE(buy);
  EXPECT_EQ(buy->titleForState(ui::ControlStateNormal).value_or(""), "购回");
  // 13843 maps to function 388 in the repo list's table. Reaching the simulator only proves that
  // the request was sent; the titles awaited next prove that the answer was taken in.
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 388));
  ASSERT_TRUE(until([&] { return repo->hostedList() && !repo->hostedList()->ayTitle.empty(); }));
  png("trade_query_repo_screen");
  nav->popToRootViewControllerAnimated(false);
  screen.driver.settle();

  // Forgets the first screen's requests, so the waits below can be met only by what the depository
  // screen sends.
  sim.clearRecord();
  auto collect = route<kvxUIDFCGSearchViewController>(3844);
  ASSERT_TRUE(collect) << (nav->topViewController() ? nav->topViewController()->className() : "none");
  EXPECT_EQ(collect->kvxTitleView()->nsTitle(), "资金归集");
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 194));
  // 归集 goes to the list's own collection: 343 with the request number only.
  auto* gather = dynamic_cast<ui::Button*>(collect->kvxBaseView()->viewWithTag(6817));
  ASSERT_TRUE(gather);
  // The list handles 6817 itself and needs no selected row, so the click may come before the
  // answer to 194 has been shown.
  collect->OnToolbarMenuClick(*gather);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 343));
  // A field that was not sent reads as empty, which is how the missing currency is seen.
  EXPECT_EQ(sim.requests(343)[0].field("MONEYTYPE"), "");
  ASSERT_TRUE(until([&] { return lastBox() == "操作成功"; }));
  closeBoxes();
}

// 委托查询 of the quoted repo (13840): the account's quoted repo orders from the demo server,
// the morning's open one withdrawn by a tap on its row, 撤单 and the box's 确定; the list then
// shows it withdrawn and the money is back.
TEST_F(QueryHostsTest, TheQuotedRepoOrdersListTheMorningsOrderAndWithdrawIt) {
  // The seeded order has to be in the accounts before the screen opens, since its first request
  // must already find it.
  kvxsim::TradeRepo repo(sim, *accounts);
  kvxsim::TradeRepo::seedOrders(*accounts);
  KVXCSystermConfig::getShareClass()->setBShowbottomTool(true);
  loginOrdinary();
  // Read after seeding, when the open order has already taken its money. The difference at the end
  // is thus the amount of that one order.
  const double before = accounts->customer(kvxsim::kSimPtAccount)->available;
  auto vc = route<kvxUITradeBJHGSearchViewController>(13840);
  ASSERT_TRUE(vc);
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "委托查询");
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 387));
  auto list = vc->hostedList();
  ASSERT_TRUE(list);
  ASSERT_TRUE(until([&] { return rows(*list) == 1; }));
  screen.driver.settle();
  std::vector<std::string> titles;
  for (const auto& t : list->ayTitle) titles.push_back(t->text());
  EXPECT_EQ(titles, (std::vector<std::string>{"委托日期", "合同号", "产品代码", "产品名称", "委托金额", "年收益率", "期限",
                                              "状态", "可撤"}));
  // Reads the grid anew on each call, because a refresh replaces its data. at(0) needs a first
  // row, so callers check the row count before calling it.
  auto cells = [&] {
    std::vector<std::string> out;
    for (const auto& c : list->pGridView->ayData()->at(0)) out.push_back(c->text());
    return out;
  };
  // The order is dated by the simulator's trading day, and the same string must come back as
  // BeginDate in the withdraw request.
  const std::string today = kvxsim::simTradingDayBack(0);
  EXPECT_EQ(cells(), (std::vector<std::string>{today, "7901", "205001", "报价回购7天", "10000", "2.800", "7天", "已报", "是"}));
  png("trade_query_repo_orders");

  // The row, then 撤单: the box asks, 确定 sends the withdraw of the row's contract.
  auto* grid = list->pGridView.get();
  // Aims at the middle of the first data row: the header's height plus half a row. The point is
  // converted from the grid to the window because the driver taps in window coordinates.
  screen.driver.tapAt(grid->convertPointToView(cg::Point(60, grid->nTopViewHeight + grid->nDefaultCellHeight() / 2), nullptr));
  screen.driver.settle();
  // Without a selected row the withdraw returns silently and no box would open, so the selection
  // is checked first.
  ASSERT_EQ(list->SelectedRowIndex(), 0);
  auto* withdraw = dynamic_cast<ui::Button*>(vc->kvxBaseView()->viewWithTag(6807));
  ASSERT_TRUE(withdraw);
  EXPECT_EQ(withdraw->titleForState(ui::ControlStateNormal).value_or(""), "撤单");
  screen.driver.tap(withdraw);
  // The box opens only because the row's 可撤 cell says 是; another value there would give the
  // "该委托不可操作!" message instead.
  ASSERT_TRUE(until([&] { return lastBox() == "确定要对该委托进行处理吗？"; }));
  screen.driver.advance(0.5);  // the box grows in
  png("trade_query_repo_withdraw_confirm");
  auto* ok = screen.driver.findByText("确定");
  ASSERT_TRUE(ok);
  screen.driver.tap(ok);
  // For 13840 the list sends 385 with the contract and date it stored when the box opened, and
  // with Direction "1"; the early repurchase screens send "0" with the same function.
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 385));
  auto r = sim.requests(385)[0];
  EXPECT_EQ(r.field("ContactID"), "7901");
  EXPECT_EQ(r.field("BeginDate"), today);
  EXPECT_EQ(r.field("Direction"), "1");
  ASSERT_TRUE(until([&] { return boxShownContaining("撤单成功,合同号:7901"); }));
  closeBoxes();
  // The list asks again by itself and shows the order withdrawn.
  ASSERT_TRUE(until([&] {
    // Each poll also moves the screen's clock on a little, so that timed work on the screen can
    // proceed. The row count is tested before the cells because the list may be empty while it
    // refreshes.
    screen.driver.advance(0.1);
    return rows(*list) == 1 && cells()[7] == "已撤";
  }));
  EXPECT_EQ(cells()[8], "否");
  // The order shown above was for 10000, so withdrawing it must return exactly that. The tolerance
  // of half a cent only absorbs floating-point rounding.
  EXPECT_NEAR(accounts->customer(kvxsim::kSimPtAccount)->available, before + 10000, 0.005);
  png("trade_query_repo_orders_withdrawn");
}

// Checks the layout from the recorded drawing calls instead of pixels: texts are grouped by row,
// sorted by position, and neighbours must keep a gap.
TEST_F(QueryHostsTest, FundCollectionCellsKeepAGapBetweenColumns) {
  loginOrdinary();
  auto collect = route<kvxUIDFCGSearchViewController>(3844);
  ASSERT_TRUE(collect);
  auto list = collect->hostedList();
  ASSERT_TRUE(list);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 194));
  ASSERT_TRUE(until([&] { return rows(*list) > 0; }));
  screen.driver.settle();
  auto* centre = list->pGridView->inCenterView().get();
  ASSERT_TRUE(centre);
  // The centre view is drawn by hand into its own context at scale 1, so the recorded positions
  // are in points and nothing else on the screen is recorded.
  cg::BitmapContext ctx(centre->bounds().size, 1);
  ctx.setRecording(true);
  cg::pushContext(&ctx);
  centre->drawRect(centre->bounds());
  cg::popContext();
  // The texts of each drawn row, left to right.
  std::map<long, std::vector<cg::DrawRecord>> byRow;
  // A text whose top lies less than half a cell below its row's top rounds to that row's number,
  // so its vertical padding does not move it into the next row.
  for (const auto& r : ctx.recordsOf("text")) byRow[std::lround(r.bounds.y() / centre->cellHeight)].push_back(r);
  ASSERT_FALSE(byRow.empty());
  auto customer = accounts->customer(kvxsim::kSimPtAccount);
  ASSERT_TRUE(customer);
  // Formatted with two decimals like the cell, since the comparison below is by text and not by
  // value.
  char funds[32];
  std::snprintf(funds, sizeof funds, "%.2f", customer->available);
  bool sawFunds = false;
  for (auto& [row, texts] : byRow) {
    // Records come in drawing order, which need not be left to right, and the gap check only makes
    // sense between true neighbours.
    std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.bounds.x() < b.bounds.x(); });
    // Starts at the second text, as each is measured against the one before it; a row with a
    // single text has nothing to compare.
    for (size_t i = 1; i < texts.size(); ++i)
      EXPECT_GE(texts[i].bounds.x() - texts[i - 1].bounds.maxX(), 4.0)
          << "row " << row << ": \"" << texts[i - 1].text << "\" runs into \"" << texts[i].text << "\"";
    for (size_t i = 1; i < texts.size(); ++i)
      if (texts[i - 1].text == "人民币" && texts[i].text == funds) sawFunds = true;
  }
  EXPECT_TRUE(sawFunds) << funds;  // the currency, then the account's available funds
  png("trade_query_fund_collection");
}

TEST_F(QueryHostsTest, CreditFundsAndPositionsListsFromTheDemoCreditAccount) {
  // Seeded before the login and the first request, so that the first answer already holds both
  // positions.
  kvxsim::TradeQueries::seedCreditHoldings(*accounts);
  loginCredit();
  // The list is tested without a controller: it goes straight into the window, gets its number and
  // frame, and is told to ask by hand.
  auto positions = kvxRZRQSearchView::make();
  positions->setNMsgType(3933);
  screen.window->addSubview(positions);
  positions->setFrame(cg::Rect(0, 64, 375, 500));
  positions->OnRequestData();
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 403));
  // The credit list's own token kind, "1", must reach the request.
  EXPECT_EQ(sim.requests(403)[0].field("tokentype"), "1");
  EXPECT_EQ(sim.requests(403)[0].field("StartPos"), "0");
  ASSERT_TRUE(until([&] { return rows(*positions) == 2; }));
  EXPECT_EQ(positions->ayTitle.size(), 10u);  // the account type's code rides hidden last
  // Ten titles but nine shown columns: the grid's column count leaves the last one out.
  EXPECT_EQ(positions->pGridView->nMaxColNum, 9);
  EXPECT_EQ(positions->nYKIndex, 6);
  auto data = *positions->pGridView->ayData();
  // 600001 bought at 9.60 stands at 10.20 (profit); 000002 at 24.00 stands at 22.50 (loss).
  EXPECT_EQ(kvxTradeSearchView::CellText(data[0], 6), "1200.00");
  // 0.60 a share makes 1200.00 on 2000 shares, and 1.50 lost a share makes -450.00 on 300. The
  // text in column 1 takes its colour from the sign of that profit.
  EXPECT_EQ(data[0][1]->textColor(), kvxThemeHQUpColor());
  EXPECT_EQ(kvxTradeSearchView::CellText(data[1], 6), "-450.00");
  EXPECT_EQ(data[1][1]->textColor(), kvxThemeHQDownColor());
  png("trade_query_credit_positions");
  // The channel's refresh tick passes a query list by (a list asks again only when told):
  // a tick and one query told give one request more.
  auto trade = kvxMoblieStockComm::getInstance(2);
  ASSERT_TRUE(trade);
  trade->OnRequestData(0, 0);
  positions->OnRequestData();
  // The count includes the request made at the start, so 2 means one more since then.
  ASSERT_TRUE(sim.waitForRequests(2, 5s, 403));
  // Waits until the list has no request under way, so the exact count below is taken at rest. A
  // third request would show that the tick had made the list ask.
  ASSERT_TRUE(until([&] { return positions->reqchange == 0 && rows(*positions) == 2; }));
  EXPECT_EQ(sim.requestCount(403), 2u);
  // No controller owns this list, so the test takes it off the channel and out of the window
  // before it opens the next one.
  trade->removeObj(positions);
  positions->removeFromSuperview();

  auto funds = kvxRZRQSearchView::make();
  // 15200 maps to 402, the same function as 3932.
  funds->setNMsgType(15200);
  screen.window->addSubview(funds);
  funds->setFrame(cg::Rect(0, 64, 375, 500));
  funds->OnRequestData();
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 402));
  ASSERT_TRUE(until([&] { return rows(*funds) == 1; }));
  EXPECT_EQ(kvxTradeSearchView::CellText(funds->pGridView->ayData()->front(), 2), "300000.00");
  if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(funds);
  funds->removeFromSuperview();
}

TEST_F(QueryHostsTest, TheWebOrdersPageHidesTheFourthButtonAndOpensThePastTrades) {
  // The switch is static and so outlives this test's objects; the last line sets it back for the
  // tests that follow.
  kvxWebViewController::setHeadlessPages(true);
  loginOrdinary();
  auto web = route<kvxWebTradeWithDrawViewController>(12341, ns::Value(ns::Dictionary{{"url", "/kvxtrade/withdraw.html"}}));
  ASSERT_TRUE(web) << (nav->topViewController() ? nav->topViewController()->className() : "none");
  EXPECT_EQ(web->nHasToolbar, 0);
  // Checked only where the title bar has a fourth button; a page without one passes.
  if (auto t = web->kvxTitleView(); t && t->fourthBtn()) {
    EXPECT_TRUE(t->fourthBtn()->isHidden());
  }
  // 3302 from today's orders: the past trades.
  auto history = std::make_shared<ui::Button>();
  // The handler looks at the tag alone, so a loose button with 3302 stands for the one on the
  // page.
  history->setTag(3302);
  web->OnToolbarMenuClick(*history);
  screen.driver.advance(1);
  EXPECT_EQ(numbers(), (std::vector<int64_t>{12383}));
  // The mapping is checked directly for one number that has a counterpart and for one that gives
  // 0.
  EXPECT_EQ(kvxWebTradeWithDrawViewController::HistoryMessageOf(3805), 12341);
  EXPECT_EQ(kvxWebTradeWithDrawViewController::HistoryMessageOf(3824), 0);
  kvxWebViewController::setHeadlessPages(false);
}

// The pledge-repo order form, as its layer will offer it: what it was told.
class FakeRepoForm : public ui::View {
 public:
  std::string className() const override { return "kvxZYHGTradeView"; }
  // Both values start at defaults the test never sends, so a setter that was not called shows up
  // in the checks.
  int64_t msg = 0;
  std::string code;
};

// The order matters: the first half needs the form's class to be unregistered, the second
// registers it and opens a new screen.
TEST_F(QueryHostsTest, RepoOrderScreensHoldTheirFormByName) {
  loginOrdinary();
  // Before the form's layer is there: an empty view holds its place.
  auto bare = route<kvxUITradeZYHGTradeViewController>(13612);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->kvxTitleView()->nsTitle(), "融资回购");
  ASSERT_TRUE(bare->pView());
  // The plain class name shows that the placeholder was used and not a real form.
  EXPECT_EQ(bare->pView()->className(), "UIView");
  nav->popToRootViewControllerAnimated(false);
  screen.driver.settle();

  // From here on the form can be created by name. The screen opened before this keeps its
  // placeholder, so a new one is made below.
  kvxRegisterClass("kvxZYHGTradeView", "kvxBaseTradeView", [] { return std::make_shared<FakeRepoForm>(); });
  kvxRegisterSelector("kvxZYHGTradeView", "setNMsgType:", [](ns::Object& o, const ns::Array& a) {
    static_cast<FakeRepoForm&>(o).msg = a.at(0).integerValue();
    return ns::Value();
  });
  kvxRegisterSelector("kvxZYHGTradeView", "setStockCode:", [](ns::Object& o, const ns::Array& a) {
    static_cast<FakeRepoForm&>(o).code = a.at(0).stringValue();
    return ns::Value();
  });
  // Made directly instead of through the router, so number and stock are both set before the push,
  // when the form is built and told of them.
  auto vc = std::make_shared<kvxUITradeZYHGTradeViewController>();
  vc->setNMsgType(50046);
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode("204001");
  vc->setPStockInfo(stock);
  nav->pushViewController(vc, false);
  screen.driver.settle();
  auto form = std::dynamic_pointer_cast<FakeRepoForm>(vc->pView());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->msg, 50046);
  EXPECT_EQ(form->code, "204001");
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "融券回购");
  // The form takes the whole height below the title bar.
  EXPECT_DOUBLE_EQ(form->frame().origin.y + form->frame().size.height, vc->kvxBounds().origin.y + vc->kvxBounds().size.height);
  nav->popToRootViewControllerAnimated(false);
  screen.driver.settle();

  // The buying screen has its own controller class, so the cast in route also checks that the
  // router chose it.
  auto buy = route<kvxUITradeBJHGViewController>(13810);
  ASSERT_TRUE(buy);
  EXPECT_EQ(buy->kvxTitleView()->nsTitle(), "买入");
}

}  // namespace
