// The credit order forms against the simulator's demo credit account over loopback (logged
// in through the real login form): the buy and sell form of the four trade kinds, the
// buy-to-return and sell-to-repay forms and their host, the direct return, and the
// collateral-transfer login behind the router's login-type-9 gate; PNGs with probes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "KVXUIBaseVCMsg.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "SimTestRequest.h"
#include "SimTradeMargin.h"
#include "kvxJYLoginInfo.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewReqno.h"
#include "kvxRZRQBuySellReturnView.h"
#include "kvxRZRQTradeWithDrawView.h"
#include "kvxRZRQCrashRetuen.h"
#include "KVXUIBaseTitleView.h"
#include "kvxSelector.h"
#include "kvxStockBuySellViewNewRZRQ.h"
#include "kvxTradeBankTestSupport_test.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "kvxUIVCBaseView.h"
#include "ui/TestSupport_test.h"
#include "ui/Window.h"

namespace {

using namespace std::chrono_literals;

// A host that records the function ids a form tells it.
struct MarginHost : ns::Object, kvxBaseTradeViewDelegate {
  std::string className() const override { return "MarginTestHost"; }
  std::vector<std::string> ids;
};

// The constant exists for its initialiser, which registers the host class and its selector before
// the tests run. The registered name has to equal MarginHost::className().
const bool kHostRegistered = [] {
  kvxRegisterClass("MarginTestHost", "", nullptr);
  kvxRegisterSelector("MarginTestHost", "setFuctionID:", [](ns::Object& o, const ns::Array& a) {
    // The cast relies on the selector being registered for this class name alone. A call without
    // arguments is recorded as "".
    static_cast<MarginHost&>(o).ids.push_back(a.empty() ? "" : a[0].stringValue());
    return ns::Value();
  });
  return true;
}();

// Runs the forms against a simulated server, with margin adding the credit functions on top of the
// base fixture's sim and accounts. show() puts a form on screen and stores it in form, which
// chain() and waitOrderDone() then watch. A test therefore shows a form before it calls either of
// them.
struct CreditFormTest : tradetest::TradeBankFixture {
  std::unique_ptr<kvxsim::TradeMargin> margin;
  std::shared_ptr<kvxStockBuySellViewNew> form;
  // The form locks its delegate before each use, that is, it holds it weakly. The fixture must own
  // the host or the form would find nobody to tell.
  std::shared_ptr<MarginHost> host = std::make_shared<MarginHost>();

  void SetUp() override {
    TradeBankFixture::SetUp();
    shipForms({"kvxRZRQTradeCrashReturn"});
    auto strings = bundle.root() / "kvx.bundle/kvxLocalizable.strings";
    // The bundle's strings are replaced by the source tree's before the cache reset below, so that
    // texts loaded earlier are not used in their place.
    std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle/kvxLocalizable.strings", strings,
                               std::filesystem::copy_options::overwrite_existing);
    kvxResetResourceCachesForTests();
    // Needs the sim and accounts that the base SetUp prepared, and has to exist before
    // loginCredit() logs the credit account in.
    margin = std::make_unique<kvxsim::TradeMargin>(sim, *accounts);
    kvxRegisterTradeMarginScreens();
    loginCredit();
    onATradingMorning();  // the forms' orders fill at once
  }
  // Takes the form off the window before releasing it, since the window may hold it as well. A
  // test that shows a second form calls this in between.
  void dropForm() override {
    if (form) form->removeFromSuperview();
    form.reset();
  }
  void TearDown() override {
    closeBoxes();
    margin.reset();  // before the accounts it serves
    TradeBankFixture::TearDown();
  }
  template <class F>
  std::shared_ptr<F> show(std::shared_ptr<F> f, int64_t msg) {
    // The number comes before the form is added to the window, because the side can no longer
    // change once the controls exist.
    f->setNMsgType(msg);
    // The aliasing constructor shares ownership with host while pointing at its delegate base. The
    // form can cast that pointer back to ns::Object to perform the selector.
    f->delegate = std::shared_ptr<kvxBaseTradeViewDelegate>(host, host.get());
    screen.window->addSubview(f);
    f->setFrame(cg::Rect(0, 64, 375, 560));
    f->onSetViewRequest(true);
    screen.driver.settle();
    form = f;
    return f;
  }
  std::shared_ptr<kvxStockBuySellViewNewRZRQ> credit(int64_t msg) { return show(kvxStockBuySellViewNewRZRQ::make(), msg); }
  void chain(const std::string& code) {
    form->setStockCode(code);
    // Waits for both the account list and the quote flag, since the answers arrive separately. A
    // failed ASSERT leaves this helper only, so the calling test goes on and fails at its next
    // check.
    ASSERT_TRUE(until([&] { return !form->ayAccount.empty() && form->bRequestStockHQ; }));
    screen.driver.settle();
  }
  // The request number is taken from the parsed member, or from the "Reqno" field when that member
  // is empty.
  static std::string reqnoText(const kvxsim::Request& r) { return r.reqno.empty() ? r.field("Reqno") : r.reqno; }
  static int64_t marker(const kvxsim::Request& r) { return kvxNewReqno::reqnoWithString(reqnoText(r))->getReqdefOne(); }
  static int32_t reqno(const kvxsim::Request& r) { return kvxNewReqno::reqnoWithString(reqnoText(r))->getReqno(); }
  // The main loop runs meanwhile: a request that follows an answer gets out.
  bool asked(int function, size_t n) {
    // The counts run over the whole test, so a caller passes the total expected, not the number of
    // new requests.
    return until([&] { return sim.requestCount(function) >= n; });
  }
  std::string title(KVXUIBaseViewController& vc) { return vc.kvxTitleView() ? vc.kvxTitleView()->nsTitle() : ""; }
  // Gives the last of the shown boxes, or null when there is none, so tests assert it before
  // reading a title.
  std::shared_ptr<KVXUIMessageBox> box() {
    auto b = KVXUIMessageBox::shownBoxes();
    return b.empty() ? nullptr : b.back();
  }
  // Returns a copy: a test that changes it must hand it back through setCustomer.
  kvxsim::SimCustomer customer() { return *accounts->customer(kvxsim::kSimCreditAccount); }
  double owed(const std::string& id) {
    // An unknown contract also gives 0, so a check for 0 cannot tell a repaid contract from one
    // that is gone.
    for (const auto& k : margin->contracts(kvxsim::kSimCreditAccount))
      if (k.id == id) return k.owed;
    return 0;
  }
  void waitOrderDone(size_t orders, int function) {
    // The order goes once today's orders are read (answers the main loop takes).
    ASSERT_TRUE(until([&] { return sim.requestCount(function) >= orders; }));
    // The request count alone is too early. The order is finished when the form has cleared its
    // stock code and no longer marks an order outstanding.
    ASSERT_TRUE(until([&] { return form->CurStockCode.empty() && !form->bOrderOutstanding; }));
    screen.driver.settle();
  }
};

// Covers both number families plus the fallbacks: 15014 and 3926 are buys without a kind of their
// own and become 15010, and the unlisted 15099 becomes 15011.
TEST(CreditTables, SidesKindsAndCreditTypes) {
  struct Case {
    int64_t msg;
    bool buy;
    int64_t kind;
  } cases[] = {{15010, true, 15010}, {3922, true, 15010}, {15011, false, 15011}, {3923, false, 15011},
               {15012, true, 15012}, {3924, true, 15012}, {15013, false, 15013}, {3925, false, 15013},
               {15014, true, 15010}, {3926, true, 15010}, {15099, false, 15011}};
  for (const auto& c : cases) {
    EXPECT_EQ(kvxStockBuySellViewNewRZRQ::BuyFlagOf(c.msg), c.buy) << c.msg;
    EXPECT_EQ(kvxStockBuySellViewNewRZRQ::TradeKindOf(c.msg), c.kind) << c.msg;
  }
  // 15017 stands for a kind without a credit type, which gives an empty text.
  for (auto [k, t] : {std::pair<int64_t, const char*>{15010, "1"}, {3923, "2"}, {15012, "3"}, {3925, "4"}, {15017, ""}})
    EXPECT_EQ(kvxStockBuySellViewNewRZRQ::CreditTypeOf(k), t) << k;
}

// The maximum 1234 is not a multiple of 100, so rounding shows: half is 1234 / 200 = 6 lots, or
// 600, and a third is 1234 / 300 = 4 lots, or 400. Selling all keeps the odd 34 shares. A maximum
// of 50 is under one lot: a sell takes it whole, even unchecked, while half of it on the buy side
// is 0.
TEST(CreditTables, QuickQuantityRadioGroup) {
  struct Case {
    int64_t index;
    const char* max;
    bool buy, checked;
    const char* quantity;
  } cases[] = {
      {0, "1234", true, true, "1200"},  {1, "1234", true, true, "600"},  {2, "1234", true, true, "400"},
      {0, "1234", false, true, "1234"}, {1, "1234", false, true, "600"}, {2, "1234", false, true, "400"},
      {1, "50", false, true, "50"},     {2, "50", false, false, "50"},   {1, "50", true, true, "0"},
      {0, "1234", true, false, ""},     {1, "1234", false, false, ""},   {0, "--", true, true, ""},
  };
  // value_or("?") keeps "no answer" apart from the empty quantity that several cases expect.
  for (const auto& c : cases)
    EXPECT_EQ(kvxStockBuySellViewNewRZRQ::RadioQuantity(c.index, c.max, c.buy, c.checked).value_or("?"), c.quantity)
        << c.index << " " << c.max << " " << c.buy << " " << c.checked;
  EXPECT_FALSE(kvxStockBuySellViewNewRZRQ::RadioQuantity(3, "1234", true, true));
}

TEST_F(CreditFormTest, FinancedBuyChainsWithCreditFieldsAndOpensAFinancingContract) {
  auto f = credit(15012);
  EXPECT_TRUE(f->bBuyFlag);
  EXPECT_EQ(f->tradeKind(), 15012);
  EXPECT_EQ(f->pButtonOK->kvxTitleForState(ui::ControlStateNormal), "融资买入");
  chain("600000");
  ASSERT_EQ(sim.requestCount(5061), 1u);
  EXPECT_EQ(sim.requests(5061)[0].field("tokentype"), "1");
  auto q = sim.requests(33).at(0);
  EXPECT_EQ(marker(q), kvxStockBuySellViewNew::kChainMarker);
  // The quote request goes out without the credit token type, unlike the stock and maximum queries
  // around it.
  EXPECT_EQ(q.field("tokentype"), "");
  auto m = sim.requests(428).at(0);
  EXPECT_EQ(m.field("CREDITTYPE"), "3");
  EXPECT_EQ(m.field("tokentype"), "1");
  EXPECT_EQ(m.field("Direction"), "B");
  EXPECT_EQ(marker(m), kvxStockBuySellViewNew::kChainMarker);
  // A buy form asks the buy maximum alone; the sell maximum is never requested.
  EXPECT_EQ(sim.requestCount(429), 0u);
  EXPECT_EQ(f->lbCanUseMoney->text(), "可融资金 930000.00");
  EXPECT_EQ(f->ayAccount, (std::vector<std::string>{"E880101001"}));
  EXPECT_EQ(f->ayTypeContent.size(), 1u);
  // The volume bar adds the raw volumes, not the leading number of "25.00万".
  EXPECT_DOUBLE_EQ(f->fBuyTotal, 250000 + 220000 + 190000 + 160000 + 130000);
  // The keyboard's position keys on the financed maximum.
  f->kvxDidKeyboardViewClicked(501);
  // The key takes half of the maximum, rounded down to whole lots: a maximum of 92900 would give
  // 46450 and then 46400.
  EXPECT_EQ(f->pStockAmount->text(), std::to_string(std::stoll(f->ayStockNum[0]) / 2 / 100 * 100));

  f->pStockPrice->setText("10.01");
  // 200000 shares at 10.01 cost 2002000, more than the 930000.00 that can be financed. The form
  // still opens the box, with a warning in its text instead of a refusal.
  f->pStockAmount->setText("200000");
  ASSERT_TRUE(f->OnSendBuySell());
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->m_nsTitle(), "融资买入");
  std::string w = "买入数量大于最大可买，交易可能不会成功。";
  EXPECT_EQ(b->m_nsContent(), "委托账号:E880101001\r\n股票代码:600000\r\n股票名称:示范银行\r\n委托价格:10.01\r\n委托数量:200000\r\n" +
                                  w + "\r\n确认买入该股票？");
  screen.driver.advance(0.5);
  png("credit_financed_buy_confirm");
  auto ink = uitest::inkRows(screen.driver, b->m_pTextView()->convertRectToView(b->m_pTextView()->bounds(), nullptr));
  EXPECT_FALSE(ink.red.empty());  // the warning in red
  // Index 1 is the cancel button. The form must be ready for a new order afterwards, which the
  // next OnSendBuySell proves.
  f->OnConfirm(1);
  closeBoxes();

  f->pStockAmount->setText("1000");
  ASSERT_TRUE(f->OnSendBuySell());
  f->OnConfirm(0);
  f->OnConfirm(0);  // a second report of the box sends nothing
  waitOrderDone(1, 400);
  EXPECT_EQ(sim.requestCount(400), 1u);
  auto o = sim.requests(400)[0];
  EXPECT_EQ(o.field("CREDITTYPE"), "3");
  EXPECT_EQ(o.field("tokentype"), "1");
  EXPECT_EQ(o.field("Direction"), "B");
  // The page data carries the trade kind and the code, joined by "+".
  EXPECT_EQ(kvxNewReqno::reqnoWithString(reqnoText(o))->getPageData(), "15012+600000");
  EXPECT_NE(lastBox().find("委托成功"), std::string::npos);
  double financed = 0;
  // The financing test matters because the demo account also owes borrowed 600000 shares, which
  // are counted in shares and not in money. The new contract owes 1000 * 10.01 = 10010.
  for (const auto& k : margin->contracts(kvxsim::kSimCreditAccount))
    if (k.financing && k.code == "600000") financed += k.owed;
  EXPECT_DOUBLE_EQ(financed, 10010);
}

TEST_F(CreditFormTest, AFinancedBuyAveragesIntoTheCostAndSellsFromTheNextTradingDay) {
  {
    auto c = customer();
    // Replaces the demo holdings with one known position, so the average below depends on these
    // numbers and the order alone.
    c.holdings = {{"SH", c.shareholders["SH"], "600001", 2000, 9.60}};
    accounts->setCustomer(c);
  }
  auto f = credit(15012);
  chain("600001");
  f->pStockPrice->setText("9.88");
  f->pStockAmount->setText("100");
  ASSERT_TRUE(f->OnSendBuySell());
  f->OnConfirm(0);
  waitOrderDone(1, 400);
  // 2000 at 9.60 and 100 at 9.88: 20188.00 for 2100 shares.
  auto c = customer();
  ASSERT_EQ(c.holdings.size(), 1u);
  EXPECT_EQ(c.holdings[0].quantity, 2100);
  EXPECT_NEAR(c.holdings[0].cost, 20188.0 / 2100, 1e-9);
  // Asks the simulator's query service directly with the account's token, so the grid is checked
  // without any form.
  const std::string grid = kvxsim::simField(
      queries->answer(kvxsim::simRequest(403, {{"Token", accounts->tokenOf(kvxsim::kSimCreditAccount)}})), "Grid");
  // The row shows 2100 held, 2000 that can be sold, and the cost of about 9.6133 rounded to 9.61.
  EXPECT_NE(grid.find("600001|海岳银行|2100|2000|9.61|"), std::string::npos) << grid;
  // The buy form leaves the window before the sell form is shown on it.
  dropForm();

  // The collateral sell offers what settled, not today's buy, and the server holds to it.
  auto sell = credit(15011);
  chain("600001");
  EXPECT_EQ(sell->ayStockNum, (std::vector<std::string>{"2000"}));
  sell->pStockPrice->setText("9.80");
  // 100 more than can be sold, on purpose: the form lets the order through to the confirmation, so
  // the refusal has to come from the server.
  sell->pStockAmount->setText("2100");
  ASSERT_TRUE(sell->OnSendBuySell());
  sell->OnConfirm(0);
  // Today's orders are read before the order goes: the main loop runs meanwhile.
  ASSERT_TRUE(asked(400, 2));
  ASSERT_TRUE(until([&] { return lastBox().find("可卖数量不足") != std::string::npos; })) << lastBox();
  // The rejected sell must leave the position as the buy made it.
  EXPECT_EQ(customer().holdings[0].quantity, 2100);
}

TEST_F(CreditFormTest, ShortSellOffersTheLimitOrderOnlyAndOpensALendingContract) {
  auto f = credit(15013);
  EXPECT_FALSE(f->bBuyFlag);
  chain("000002");  // a Shenzhen stock: six price types elsewhere
  // The form passes an empty account type for a short sell, which leaves just the limit order.
  EXPECT_EQ(f->ayTransType, (std::vector<std::string>{"0"}));
  EXPECT_EQ(sim.requests(429).at(0).field("CREDITTYPE"), "4");
  f->pStockPrice->setText("22.49");
  f->pStockAmount->setText("100");
  ASSERT_TRUE(f->OnSendBuySell());
  EXPECT_EQ(box()->m_nsTitle(), "融券卖出");
  // Of the three line breaks, one ends the quantity line, one is added for kinds that are not
  // financed, and one precedes the question. The warning between the last two is empty here.
  EXPECT_NE(box()->m_nsContent().find("\r\n\r\n\r\n确认卖出该股票？"), std::string::npos);
  f->OnConfirm(0);
  waitOrderDone(1, 400);
  EXPECT_EQ(sim.requests(400)[0].field("CREDITTYPE"), "4");
  EXPECT_EQ(sim.requests(400)[0].field("Direction"), "S");
  int lending = 0;
  for (const auto& k : margin->contracts(kvxsim::kSimCreditAccount)) lending += !k.financing && k.code == "000002";
  // The demo account already owes borrowed 000002 shares under one contract; the short sell adds
  // the second.
  EXPECT_EQ(lending, 2);
}

TEST_F(CreditFormTest, AKindChangeTellsTheHostAndAsksTheMaximumOfTheNewKind) {
  auto f = credit(15011);
  chain("600001");
  EXPECT_EQ(sim.requests(429).back().field("CREDITTYPE"), "2");
  EXPECT_EQ(f->ayTransType.size(), 3u);
  // The selection is set before the callback is called, because the form reads the new kind from
  // the list and not from the index argument.
  f->pWTMsgList->setSelectindex(1);
  f->kvxDroplistView_didSelectIndex(*f->pWTMsgList, 1);
  // Exactly one id is expected: showKind selects the index again inside the callback, and that
  // must not be reported as a second change.
  EXPECT_EQ(host->ids, (std::vector<std::string>{"15013"}));
  EXPECT_EQ(f->ayTransType, (std::vector<std::string>{"0"}));
  ASSERT_TRUE(asked(429, 2));
  EXPECT_EQ(sim.requests(429).back().field("CREDITTYPE"), "4");
  // The trade home's later number picks the kind within the side.
  f->setNMsgType(15011);
  // 15011 is of the same side as the form, so it is taken as it stands and replaces the short
  // sell.
  EXPECT_EQ(f->tradeKind(), 15011);
  EXPECT_FALSE(f->bBuyFlag);
}

TEST_F(CreditFormTest, ADelistingStockOnlyShowsItsNotice) {
  auto f = credit(15010);
  chain("600999");
  EXPECT_EQ(f->nLeadTSFlag, -1);
  EXPECT_FALSE(box());  // not at once: only the order button shows it
  f->pStockPrice->setText("2.00");
  f->pStockAmount->setText("100");
  // Goes through the button and not through OnSendBuySell, because goBuySell is where the
  // delisting flag stops the order.
  f->OnButton(6801);
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->m_nsTitle(), "退市提醒");
  EXPECT_EQ(box()->m_nsContent(), "该股票处于退市整理期，请阅读风险揭示并确认后再委托。");
  EXPECT_FALSE(f->bIsSending);
  EXPECT_EQ(sim.requestCount(400), 0u);
}

TEST_F(CreditFormTest, ADroppedOrderAnswerIsUnknownAndTheCreditOrdersAreAsked) {
  auto f = credit(15010);
  chain("600000");
  f->pStockPrice->setText("10.01");
  f->pStockAmount->setText("100");
  // The simulator reads the order and executes it but withholds the answer, so the form cannot
  // know whether it was placed.
  accounts->dropAfterReading(400, true);
  ASSERT_TRUE(f->OnSendBuySell());
  f->OnConfirm(0);
  ASSERT_TRUE(asked(400, 1));
  const size_t before = sim.requestCount(404);  // the credit orders read before the order
  // The answer never comes: the channel reports the loss (at the latest by its time-out).
  ASSERT_TRUE(until([&] {
    // Each round moves the screen driver's clock by a second while the channel runs towards its
    // time-out, hence the longer limit of 20 seconds.
    screen.driver.advance(1);
    return sim.requestCount(404) > before;
  }, 20s));
  EXPECT_EQ(sim.requests(404).back().field("tokentype"), "1");
  ASSERT_TRUE(until([&] { return lastBox() == "当日委托中已有该笔委托（已成），请勿重复下单。"; })) << lastBox();
  EXPECT_EQ(sim.requestCount(400), 1u);
  // Found placed: settled as after its answer, the form cleared, so no tap sends it twice.
  EXPECT_EQ(f->CurStockCode, "");
  EXPECT_EQ(f->pStockAmount->text(), "");
  // The cleared form has no stock code and no quantity left, so another attempt is refused before
  // a box opens.
  EXPECT_FALSE(f->OnSendBuySell());
  EXPECT_EQ(sim.requestCount(400), 1u);
}

// --- repay forms -------------------------------------------------------------------------------

TEST_F(CreditFormTest, SellToRepayWithAChosenContractSendsWhatTheBoxShowed) {
  // Enters through the router, so the host controller and its choice of the sell view are tested
  // along with the form.
  KVXUIBaseVCMsg::OnTradeMsg(15015, ns::Value(), ns::Value());
  screen.driver.settle();
  auto vc = std::dynamic_pointer_cast<kvxRZRQBuySellReturnViewController>(nav->topViewController());
  ASSERT_TRUE(vc);
  ASSERT_TRUE(vc->pRZRQSellView);
  EXPECT_FALSE(vc->pRZRQBuyView);
  auto f = vc->pRZRQSellView;
  form = f;
  EXPECT_NE(title(*vc).find("卖券还款"), std::string::npos) << title(*vc);
  // The title contains the backslash sequence as four visible characters, not a real line break,
  // so the search text is escaped twice.
  EXPECT_NE(title(*vc).find("\\r\\n"), std::string::npos) << title(*vc);  // the credit user line
  // The specified contract: the method moves the button beside the contract list.
  double wide = f->pButtonOK->frame().size.width;
  f->pReturnTypeList->setSelectindex(1);
  f->kvxDroplistView_didSelectIndex(*f->pReturnTypeList, 1);
  // The button's move is animated; its frame is read after the animation has had time to end.
  screen.driver.advance(0.6);
  EXPECT_LT(f->pButtonOK->frame().size.width, wide);
  EXPECT_GT(f->pButtonOK->frame().minX(), f->pWTMsgList->frame().maxX());
  // No contract: refused before any box.
  f->kvxDroplistViewGetData(*f->pWTMsgList);
  ASSERT_TRUE(asked(417, 1));
  auto cq = sim.requests(417)[0];
  // The request number marks this as the query for the list, so its answer can be told from others
  // of the same function.
  EXPECT_EQ(reqno(cq), kvxRZRQReturnView::kListReqno);
  ASSERT_TRUE(until([&] { return f->pWTMsgList->ayValue()->size() == 2; }));
  EXPECT_EQ(*f->pWTMsgList->ayValue(), (std::vector<std::string>{"F1001-海岳银行", "F1002-青川地产"}));
  // Values and data run in parallel: the entry shown as F1001 carries its stock code and the
  // amount still owed, which the form needs when it is chosen.
  EXPECT_EQ(*f->pWTMsgList->ayData(), (std::vector<std::string>{"600001-50000.00", "000002-20000.00"}));
  f->kvxDroplistViewGetData(*f->pStockCodeList);
  ASSERT_TRUE(asked(403, 1));
  ASSERT_TRUE(until([&] { return f->pStockCodeList->ayData()->size() == 2; }));
  screen.driver.advance(0.5);
  png("credit_sell_to_repay_holdings");
  f->pStockCodeList->doHideList();
  // Choosing a holding sets the stock code, which starts the same chain of queries as typing it;
  // the wait below is the one chain() uses.
  f->kvxDroplistView_didSelectIndex(*f->pStockCodeList, 0);  // 600001-海岳银行
  ASSERT_TRUE(until([&] { return !f->ayAccount.empty() && f->bRequestStockHQ; }));
  screen.driver.settle();
  auto m = sim.requests(429).back();
  EXPECT_EQ(m.field("CREDITTYPE"), "6");
  EXPECT_EQ(m.field("PriceType"), "");
  EXPECT_EQ(sim.requests(33).back().field("BuySell"), "1");
  EXPECT_EQ(sim.requests(33).back().field("NewMarketNo"), "");
  f->pWTMsgList->setSelectindex(0);
  f->kvxDroplistView_didSelectIndex(*f->pWTMsgList, 0);
  // The list entry reads "F1001-海岳银行", but after the choice only the contract number remains,
  // since that is what the order sends.
  EXPECT_EQ(f->pWTMsgList->text(), "F1001");
  EXPECT_EQ(f->lbCanUseMoney->text(), "合约需还款额: 50000.00");
  EXPECT_EQ(f->pStockAmount->placeholder().value_or(""), "可卖:1000");
  f->pStockPrice->setText("10.10");
  f->pStockAmount->setText("500");
  ASSERT_TRUE(f->OnSendBuySell());
  EXPECT_EQ(box()->m_nsTitle(), "卖券还款");
  EXPECT_EQ(box()->m_nsContent(), "委托账号:E880101001\r\n股票代码:600001\r\n股票名称:海岳银行\r\n委托价格:10.10\r\n委托数量:500\r\n"
                                  "合约编号:F1001\r\n确认卖出该股票？\r\n");
  screen.driver.advance(0.5);
  png("credit_sell_to_repay_contract");
  // The form under the box keeps taking answers; what the box showed is sent.
  f->pStockAmount->setText("900");
  f->pWTMsgList->setText("F1002");
  f->OnConfirm(0);
  waitOrderDone(1, 400);
  auto o = sim.requests(400)[0];
  EXPECT_EQ(o.field("Volume"), "500");
  EXPECT_EQ(o.field("CONTACTID"), "F1001");
  EXPECT_EQ(o.field("CREDITTYPE"), "6");
  EXPECT_EQ(o.field("Direction"), "S");
  // 500 shares at 10.10 bring 5050, all of it credited to the chosen contract; the other one stays
  // as it was.
  EXPECT_DOUBLE_EQ(owed("F1001"), 50000 - 5050);
  EXPECT_DOUBLE_EQ(owed("F1002"), 20000);
  // Re-used: the router refreshes the same host.
  KVXUIBaseVCMsg::OnTradeMsg(15015, ns::Value(), ns::Value());
  screen.driver.settle();
  // A second message for the same screen must not push another controller.
  EXPECT_EQ(nav->topViewController(), vc);
}

TEST_F(CreditFormTest, BuyToReturnListsOneEntryPerCodeOrPerContractAndOrders466) {
  auto f = show(kvxRZRQBuyReturnView::make(), 15054);
  f->kvxDroplistViewGetData(*f->pStockCodeList);
  ASSERT_TRUE(asked(473, 1));
  // Mode "1" lists one entry per stock code for the automatic method; after the switch below, mode
  // "0" lists one per contract.
  EXPECT_EQ(sim.requests(473)[0].field("query_mode"), "1");
  ASSERT_TRUE(until([&] { return !f->pStockCodeList->ayValue()->empty(); }));
  EXPECT_EQ(*f->pStockCodeList->ayValue(), (std::vector<std::string>{"600000-示范银行", "000002-青川地产"}));
  EXPECT_EQ(*f->pStockCodeList->ayData(), (std::vector<std::string>{"600000-300", "000002-100"}));
  f->setReturnMethod(1, false);
  // The entries of the former mode are dropped at once, because their format differs and a choice
  // from them would be misread.
  EXPECT_TRUE(f->pStockCodeList->ayValue()->empty());
  f->kvxDroplistViewGetData(*f->pStockCodeList);
  ASSERT_TRUE(asked(473, 2));
  EXPECT_EQ(sim.requests(473)[1].field("query_mode"), "0");
  ASSERT_TRUE(until([&] { return f->pStockCodeList->ayValue()->size() == 3; }));
  // A contract entry supplies both the code and the contract number, so this one choice also
  // starts the stock queries.
  f->kvxDroplistView_didSelectIndex(*f->pStockCodeList, 1);  // L2002-示范银行, 600000-200
  EXPECT_EQ(f->pWTMsgList->text(), "L2002");
  EXPECT_EQ(f->lbCanUseMoney->text(), "合约应还数量: 200");
  ASSERT_TRUE(until([&] { return !f->ayAccount.empty() && f->bRequestStockHQ; }));
  screen.driver.settle();
  EXPECT_EQ(f->lbCanUseMoney->text(), "合约应还数量: 200");  // the maximum answer keeps it
  EXPECT_EQ(sim.requests(428).back().field("CREDITTYPE"), "Z5");
  EXPECT_EQ(sim.requests(428).back().field("updatesign"), "");
  f->pStockPrice->setText("10.01");
  f->pStockAmount->setText("200");
  ASSERT_TRUE(f->OnSendBuySell());
  EXPECT_EQ(box()->m_nsTitle(), "买券还券");
  EXPECT_NE(box()->m_nsContent().find("合约编号:L2002\r\n"), std::string::npos);
  f->OnConfirm(0);
  // With a specified contract the order goes out under 466, while the automatic method in the next
  // test uses 400.
  waitOrderDone(1, 466);
  auto o = sim.requests(466)[0];
  EXPECT_EQ(o.field("CREDITTYPE"), "Z5");
  EXPECT_EQ(o.field("CONTACTID"), "L2002");
  EXPECT_DOUBLE_EQ(owed("L2002"), 0);
  // Both contracts are for 600000, so this shows that the 200 shares went to L2002 alone.
  EXPECT_DOUBLE_EQ(owed("L2001"), 300);
}

TEST_F(CreditFormTest, ASpecifiedMethodWithoutAContractIsRefusedAndAutomaticSendsAnEmptyContract) {
  auto f = show(kvxRZRQBuyReturnView::make(), 15014);
  f->setReturnMethod(1, false);
  f->setStockCode("600000");
  ASSERT_TRUE(until([&] { return !f->ayAccount.empty() && f->bRequestStockHQ; }));
  f->pStockPrice->setText("10.01");
  f->pStockAmount->setText("100");
  // The missing contract is noticed before a confirmation opens, so the sending flag must stay
  // clear and the form usable.
  EXPECT_FALSE(f->OnSendBuySell());
  EXPECT_EQ(lastBox(), "请选择指定合约编号!");
  EXPECT_FALSE(f->bIsSending);
  closeBoxes();
  f->setReturnMethod(0, false);
  // The code is entered again after the method change, and the wait makes sure that its queries
  // are answered before the funds line is read.
  f->setStockCode("600000");
  ASSERT_TRUE(until([&] { return !f->ayAccount.empty() && f->bRequestStockHQ; }));
  screen.driver.settle();
  EXPECT_EQ(f->lbCanUseMoney->text(), "可用资金 300000.00");
  f->pStockPrice->setText("10.01");
  f->pStockAmount->setText("100");
  ASSERT_TRUE(f->OnSendBuySell());
  f->OnConfirm(0);
  waitOrderDone(1, 400);
  EXPECT_EQ(sim.requests(400)[0].field("CREDITTYPE"), "5");
  EXPECT_EQ(sim.requests(400)[0].field("CONTACTID"), "");
  // Without a contract number the simulator chooses the debt itself: L2001 goes from 300 to 200.
  EXPECT_DOUBLE_EQ(owed("L2001"), 200);
}

// --- direct return -----------------------------------------------------------------------------

TEST_F(CreditFormTest, DirectReturnFillsTheOwedQuantityOfTheChosenDebtAndConfirmsEveryOrder) {
  auto vc = std::make_shared<kvxUIRZRQCrashRetuenViewController>();
  vc->setNMsgType(15016);
  nav->pushViewController(vc, false);
  screen.driver.settle();
  auto f = vc->pCrashReturn;
  ASSERT_TRUE(f && f->pCrashReturn);
  EXPECT_EQ(title(*vc), "直接还券");
  auto debts = std::dynamic_pointer_cast<kvxUIDroplistView>(f->pCrashReturn->getViewWithTag(999));
  ASSERT_TRUE(debts);
  f->kvxDroplistViewGetData(*debts);
  ASSERT_TRUE(asked(408, 1));
  EXPECT_EQ(sim.requests(408)[0].field("MaxCount"), "1000");
  ASSERT_TRUE(until([&] { return debts->ayValue()->size() == 3; }));
  // The data are contract numbers, not codes, so two debts in the same stock stay distinct.
  EXPECT_EQ(*debts->ayData(), (std::vector<std::string>{"L2001", "L2002", "L2003"}));
  debts->setSelectindex(2);  // 000002(青川地产)
  f->kvxDroplistView_didSelectIndex(*debts, 2);
  EXPECT_EQ(f->CurStockCode, "000002");
  ASSERT_TRUE(asked(429, 1));
  auto a = sim.requests(429)[0];
  EXPECT_EQ(a.field("Direction"), "0w");
  EXPECT_EQ(a.field("CREDITTYPE"), "0");
  EXPECT_EQ(a.field("accountindex"), "1");
  // The first 408 query filled the list; the second looks up what is owed, and its answer puts 100
  // into the quantity field.
  ASSERT_TRUE(asked(408, 2));
  ASSERT_TRUE(until([&] { return f->pCrashReturn->GetEidtorText(2011).value_or("") == "100"; }));
  EXPECT_EQ(f->pCrashReturn->GetLabelText(1002).value_or(""), "800");
  EXPECT_EQ(f->pCrashReturn->GetLabelText(1004).value_or(""), "青川地产");
  // Quantity 0: refused.
  f->pCrashReturn->setEditorText("0", std::nullopt, 1003);
  f->CheckInput();
  EXPECT_EQ(lastBox(), "还券数量输入有误!");
  closeBoxes();
  f->pCrashReturn->setEditorText("100", std::nullopt, 1003);
  // The tool bar's "确定" asks first, as the form's button does.
  ASSERT_TRUE(f->OnToolbarMenuClick(6801));
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->tag(), kvxRZRQCrashRetuen::kTagConfirm);
  EXPECT_EQ(box()->m_nsContent(), "委托账号:0880101002\r\n股票代码:000002\r\n委托数量:100\r\n\r\n确认直接还券该股票？");
  // The tool bar command must stop at the confirmation; nothing has been sent so far.
  EXPECT_EQ(sim.requestCount(422), 0u);
  debts->doHideList();
  screen.driver.advance(0.5);
  png("credit_direct_return");
  f->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);
  f->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);  // once only
  ASSERT_TRUE(asked(422, 1));
  // A field that cannot be found reads as "x", so it is not mistaken for one that was cleared
  // after the answer.
  ASSERT_TRUE(until([&] { return f->pCrashReturn->GetEidtorText(2011).value_or("x").empty(); }));
  EXPECT_EQ(sim.requestCount(422), 1u);
  auto o = sim.requests(422)[0];
  EXPECT_EQ(o.field("Direction"), "B");
  EXPECT_EQ(o.field("Volume"), "100");
  EXPECT_EQ(o.field("CONTACTID"), "");
  EXPECT_DOUBLE_EQ(owed("L2003"), 0);
  closeBoxes();
}

TEST_F(CreditFormTest, DirectReturnToldItsTwoDebtQueriesApartByTheirNumbers) {
  auto f = kvxRZRQCrashRetuen::make();
  f->nMsgType = 15016;
  screen.window->addSubview(f);
  f->setFrame(cg::Rect(0, 64, 375, 500));
  // A code without a debt: the owed query finds none.
  f->pCrashReturn->setEditorText("600001", std::nullopt, 1001);
  ASSERT_TRUE(until([&] { return lastBox() == "查无相关数据!"; }));
  ASSERT_TRUE(until([&] { return lastBox() == "查无相关数据!"; }));
  closeBoxes();
  // The next debts query is a debts list, not an owed-quantity answer.
  auto debts = std::dynamic_pointer_cast<kvxUIDroplistView>(f->pCrashReturn->getViewWithTag(999));
  f->kvxDroplistViewGetData(*debts);
  ASSERT_TRUE(until([&] { return debts->ayValue()->size() == 3; }));
  // This form was not stored in the fixture's form member, so dropForm() would not take it off the
  // window.
  f->removeFromSuperview();
}

// --- collateral-transfer login -----------------------------------------------------------------

TEST_F(CreditFormTest, CollateralLoginRegistersTypeNineAndLeaves) {
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(32));
  // Login type 9 is not registered yet, so the gate answers false and puts up the login overlay
  // instead of the page.
  EXPECT_FALSE(KVXUIBaseVCMsg::kvxTradeLogin(10090, ns::Value("http://127.0.0.1/x.html"), ns::Value(), 9, nullptr));
  screen.driver.settle();
  std::shared_ptr<kvxDBPPTLoginView> overlay;
  // The overlay is looked for among the window's direct children, because the gate gives no handle
  // to it.
  for (const auto& v : screen.window->subviews())
    if (auto o = std::dynamic_pointer_cast<kvxDBPPTLoginView>(v)) overlay = o;
  ASSERT_TRUE(overlay);
  screen.driver.advance(0.3);
  EXPECT_DOUBLE_EQ(overlay->alpha(), 1);
  EXPECT_EQ(overlay->nMsgID, 3230);
  EXPECT_EQ(overlay->lbAccountValue->text(), "C88*101");  // masked; the request below has it whole
  // Five digits are too few: the form refuses them itself, and the request count below stays at 0.
  overlay->txtPassWord->setText("12345");
  overlay->OnBtnOK();
  EXPECT_EQ(lastBox(), "请输入正确的密码!");
  closeBoxes();
  EXPECT_EQ(sim.requestCount(100), 0u);
  // A wrong password: the server's text, the overlay and the typed password stay.
  overlay->txtPassWord->setText("222222");
  overlay->OnBtnOK();
  ASSERT_TRUE(asked(100, 1));
  ASSERT_TRUE(until([&] { return lastBox() == "资金账号或密码错误"; }));
  // After a refused login the overlay has to remain, so that the user can correct the password and
  // try again.
  EXPECT_TRUE(overlay->superview());
  EXPECT_EQ(overlay->txtPassWord->text(), "222222");
  closeBoxes();
  screen.driver.advance(0.3);
  png("credit_collateral_login");
  overlay->txtPassWord->setText(kvxsim::kSimTradePassword);
  overlay->OnBtnOK();
  EXPECT_TRUE(overlay->nsPassword.empty());  // not kept once the request is built
  ASSERT_TRUE(asked(100, 2));
  // Index 1 is the second attempt; index 0 holds the request with the wrong password.
  auto r = sim.requests(100)[1];
  EXPECT_EQ(r.field("accounttype"), "KHBH");
  EXPECT_EQ(r.field("account"), "C880101");
  EXPECT_EQ(r.field("Maxcount"), "100");
  EXPECT_EQ(r.field("YybCode"), "");
  ASSERT_TRUE(until([&] { return KVXUserInfoDeal::IsHaveTradeLogin(32); }));
  screen.driver.settle();
  EXPECT_FALSE(overlay->superview());
  // The login has to be stored under type 9 as well, since that is the type asked for in the gate
  // call below.
  EXPECT_TRUE(kvxJYLoginInfo::GetCurJYLoginInfo(9));
  // Now the gate lets the page through at once.
  EXPECT_TRUE(KVXUIBaseVCMsg::kvxTradeLogin(10090, ns::Value("http://127.0.0.1/x.html"), ns::Value(), 9, nullptr));
}

}  // namespace
