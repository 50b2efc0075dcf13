// The Hong Kong connect order form: price ticks by band in decimal, the renminbi estimate,
// quick keys, order-type defaults and accounts; the quote, information and order exchange with
// the simulator's demo ordinary account over loopback (logged in through the real login
// form); a lost order answer; the cooling-off notice; PNGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "KVXUIMessageBox.h"
#include "SimPricePanel.h"
#include "SimTradeHK.h"
#include "kvxHKBuySellViewNew.h"
#include "kvxTradeOutcomeCheck.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxOrderFormKit.h"
#include "kvxThemeColor.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "kvxZJAccountInfo.h"

namespace {

const bool kHKResets = kvx::testing::registerReset("kvxTradeHKForm", [] {
  kvxZJAccountInfo::resetForTests();
  kvxMoblieStockComm::resetForTests();
});

const std::vector<kvxHKPriceBand> kBands = {{"0.25", "0.5", "0.005"}, {"0.01", "0.25", "0.001"}};

TEST(HKPriceTicks, BandsByDecimalEdges) {
  auto bands = kvxHKSortBands(kBands);
  ASSERT_EQ(bands[0].start, "0.01");
  struct Case {
    const char* price;
    bool up;
    int64_t down, upTick;
  } cases[] = {
      {"0.250", true, 1, 5},   // the edge: the next band's tick upwards
      {"0.250", false, 1, 1},  // and this band's downwards
      {"0.25", false, 1, 1},  {"0.300", true, 5, 5}, {"0.300", false, 5, 5}, {"0.005", true, 1, 1},
      {"0.800", true, 5, 5},  {"0.500", true, 5, 5}, {"0.010", false, 1, 1},
  };
  for (const auto& c : cases) {
    auto t = kvxHKPriceRegion(c.price, bands, 3, c.up);
    EXPECT_EQ(t.first, c.down) << c.price << " " << c.up;
    EXPECT_EQ(t.second, c.upTick) << c.price << " " << c.up;
  }
  EXPECT_EQ(kvxHKPriceRegion("0.3", {}, 3, true), std::make_pair(int64_t{1}, int64_t{1}));
  EXPECT_EQ(kvxHKStepPrice("0.250", bands, 3, true), "0.255");
  EXPECT_EQ(kvxHKStepPrice("0.250", bands, 3, false), "0.249");
  EXPECT_EQ(kvxHKStepPrice("0.300", bands, 3, false), "0.295");
  EXPECT_EQ(kvxHKStepPrice("0.001", bands, 3, false), "0.000");  // below two ticks
  EXPECT_EQ(kvxHKStepPrice("0.300", {}, 3, true), "0.301");
}

TEST(HKPriceTicks, EstimateKeysOrderTypesAndAccounts) {
  EXPECT_EQ(kvxHKRateRMB("2.5", "1000", 0.8), " ¥2000.000");
  EXPECT_EQ(kvxHKRateRMB("2.5", "1000", 0), " ¥2500.000");  // no rate yet counts as 1
  EXPECT_EQ(kvxHKRateRMB("0", "1000", 0.8), "");
  EXPECT_EQ(kvxHKRateRMB("", "", 0.8), "");

  EXPECT_EQ(kvxHKQuickQuantity(501, "2500", 200), 1200);
  EXPECT_EQ(kvxHKQuickQuantity(500, "2500", 200), 2400);
  EXPECT_EQ(kvxHKQuickQuantity(503, "2500", 0), 0);
  EXPECT_FALSE(kvxHKQuickQuantity(501, "--", 200));

  struct TypeCase {
    const char* levels;
    const char* time;
    int64_t index;
  } types[] = {{"", "09:29:00", 0}, {"", "09:30:00", 1}, {"", "23:59:59", 1}, {"", "08:10:00", 0},
               {"", "", 0},         {"", "9", 0},        {"0", "08:00:00", 1}, {"1", "10:00:00", 0}};
  for (const auto& c : types) EXPECT_EQ(kvxHKDefaultOrderType(c.levels, c.time), c.index) << c.levels << c.time;

  auto a = kvxHKAccountsFromList("SHACCOUNT|A1|沪A\r\nHKACCOUNT|H1|沪HK\r\nhkszaccount|S1|x\r\n|X|y\r\nHKACCOUNT||z");
  ASSERT_EQ(a.shown.size(), 2u);
  EXPECT_EQ(a.shown[0], "H1(沪HK)");
  EXPECT_EQ(a.shown[1], "S1");  // the type matches only without regard to case
  EXPECT_EQ(a.forType("HKSZACCOUNT"), "S1");
  EXPECT_EQ(kvxHKOriginAccount("H1(沪HK)"), "H1");
  EXPECT_EQ(kvxHKOriginAccount("(x)"), "(x)");
  EXPECT_EQ(kvxHKHostCode("h00700"), "00700");
  EXPECT_EQ(kvxHKHostCode("H00700"), "00700");
  EXPECT_EQ(kvxHKHostCode("0070"), "");
}

struct HKFormTest : tradetest::TradeFixture {
  kvxsim::Market market;
  std::unique_ptr<kvxsim::PricePanel> panel;
  std::unique_ptr<kvxsim::TradeHK> hk;
  std::shared_ptr<kvxHKBuySellViewNew> form;

  void SetUp() override {
    TradeFixture::SetUp();
    market.setTime({20170322, 10, 30});
    panel = std::make_unique<kvxsim::PricePanel>(sim, market);
    hk = std::make_unique<kvxsim::TradeHK>(sim, *accounts, market);
    kvxsim::TradeHK::seedHoldings(*accounts);
    loginOrdinary();
  }
  void TearDown() override {
    if (form) form->removeFromSuperview();
    form.reset();
    sim.stop();
    hk.reset();
    panel.reset();
    TradeFixture::TearDown();
  }
  std::shared_ptr<kvxHKBuySellViewNew> open(int64_t msg) {
    form = kvxHKBuySellViewNew::make();
    form->setNMsgType(msg);
    screen.window->addSubview(form);
    form->setFrame(cg::Rect(0, 64, 375, 560));
    form->onSetViewRequest(true);
    screen.driver.settle();
    return form;
  }
  // A code with its quote and information answers in.
  void quote(const std::string& code, bool info = true) {
    form->setStockCode(code);
    ASSERT_TRUE(until([&] { return (!info || !form->ayJC.empty()) && form->bRequestHQ && !form->nsStockName.empty(); }));
    screen.driver.settle();
  }
  static int64_t marker(const kvxsim::Request& r) {
    std::string reqno = r.reqno.empty() ? r.field("Reqno") : r.reqno;
    return kvxNewReqno::reqnoWithString(reqno)->getReqdefOne();
  }
};

TEST_F(HKFormTest, CodeEntryKeepsFiveCharacters) {
  open(16010);
  form->pStockCode->setText("007001");
  form->kvxUIBaseView_textchange(*form->pStockCode, "007001");
  EXPECT_EQ(form->CurStockCode, "00700");
  EXPECT_EQ(form->pStockCode->text(), "00700");
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 43));
  auto q = sim.requests(43)[0];
  EXPECT_EQ(q.field("StockCode"), "H00700");
  EXPECT_EQ(marker(q), kvxHKBuySellViewNew::kUserQuote);
  form->pStockCode->setText("0070");
  form->kvxUIBaseView_textchange(*form->pStockCode, "0070");
  EXPECT_TRUE(form->CurStockCode.empty());
  EXPECT_EQ(form->pStockCode->text(), "0070");
  form->setStockCode("0070");
  EXPECT_TRUE(form->pStockCode->text().empty());
}

// An empty book's balance bar stays two halves in the border colour however often the form
// is laid out (a layout must not take the empty book for one with volumes).
TEST_F(HKFormTest, AnEmptyBookKeepsItsBalanceBarGreyAcrossLayouts) {
  open(16010);
  for (int layout = 0; layout < 3; ++layout) {
    form->setFrame(cg::Rect(0, 64, 375, 560));
    SCOPED_TRACE(layout);
    EXPECT_EQ(*form->balanceBar->bidPart->backgroundColor(), kvxThemeBorderColorEditor());
    EXPECT_EQ(*form->balanceBar->askPart->backgroundColor(), kvxThemeBorderColorEditor());
    EXPECT_NEAR(form->balanceBar->bidPart->frame().size.width, form->balanceBar->askPart->frame().size.width, 0.01);
  }
  EXPECT_DOUBLE_EQ(form->fBuyTotal + form->fSellTotal, 0);
}

TEST_F(HKFormTest, QuoteFillsTenLevelsAndTheInformationTheTicks) {
  open(16010);
  quote("h00801", false);
  auto q = sim.requests(43)[0];
  EXPECT_EQ(q.field("StockCode"), "H00801");
  EXPECT_EQ(q.exactField("level"), "2");
  EXPECT_EQ(q.field("AccountIndex"), "2");
  EXPECT_EQ(q.field("Account"), kvxsim::kSimPtAccount);
  // The right comes from the server for the account: ten levels.
  EXPECT_EQ(form->detailLayout(), "kvxUIHKWudangSetting");
  for (int64_t tag : {7000, 7009, 7010, 7019}) EXPECT_NE(form->detailTitle(tag), "--") << tag;
  EXPECT_EQ(form->nsStockName, "港华科技");
  EXPECT_EQ(form->pStockCode->text(), "00801(港华科技)");
  EXPECT_EQ(form->nSupportGGTType, 3);
  // Both channels and two accounts: the user picks one.
  EXPECT_TRUE(form->pAccountList->isListShown());
  ASSERT_EQ(sim.requestCount(5100), 0u);
  form->kvxDroplistView_didSelectIndex(*form->pAccountList, 1);
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 5100));
  ASSERT_TRUE(until([&] { return !form->ayJC.empty(); }));
  auto info = sim.requests(5100)[0];
  EXPECT_EQ(info.field("WTACCOUNT"), "S880001003");
  EXPECT_EQ(info.field("WTACCOUNTTYPE"), "HKSZACCOUNT");
  EXPECT_EQ(info.field("StockCode"), "00801");
  EXPECT_EQ(info.field("MaxCount"), "100");
  EXPECT_EQ(form->pWTTypeList->text(), "增强限价");  // 10:30
  EXPECT_EQ(form->pLabelZHValue->text(), kvxsim::TradeHK::kBuyRate);
  EXPECT_EQ(form->nUnit, 100);
  // The ask-1 price is the default; 235.6 lies in the band 200-500 (tick 0.2).
  EXPECT_EQ(form->pStockPrice->text(), form->detailTitle(7010));
  form->pStockPrice->setText("200.000");
  form->kvxUIBaseView_textchange(*form->pStockPrice, "200.000");
  EXPECT_EQ(form->pLabelPriceDel->text(), "0.100");
  EXPECT_EQ(form->pLabelPriceAdd->text(), "0.200");
  form->OnButton(3000);
  EXPECT_EQ(form->pStockPrice->text(), "200.200");
  form->pStockAmount->setText("1000");
  form->kvxUIBaseView_textchange(*form->pStockAmount, "1000");
  EXPECT_FALSE(form->tipsView->isHidden());
  EXPECT_EQ(form->tipsView->text(), kvxHKRateRMB("200.200", "1000", 0.88) + "  不含手续费");
  form->kvxDidKeyboardViewClicked(501);
  EXPECT_EQ(form->pStockAmount->text(), std::to_string(kvxHKQuickQuantity(501, form->nsCanUseAmount, 100).value()));
  screen.driver.advance(0.3);
  png("hk_buy_ten_levels");
  screen.driver.advance(3.1);
  EXPECT_TRUE(form->tipsView->isHidden());
}

// As a person places it: the code typed, the account list that opens over the rows below it
// tapped, the order-type list opened and a type tapped, the quantity typed, 立即买入 and 确定.
TEST_F(HKFormTest, AnOrderPlacedByTapsThroughBothLists) {
  open(16010);
  screen.driver.tap(form->pStockCode.get());
  screen.driver.type(form->pStockCode.get(), "00801");
  ASSERT_TRUE(until([&] { return form->pAccountList->isListShown(); }));
  screen.driver.settle();
  // The open list lies over the order-type and price rows: its entries take the taps.
  ui::View* sz = screen.driver.findByText("H880001003(沪HK)", form.get());
  ASSERT_NE(sz, nullptr);
  cg::Point at = ui::TestDriver::screenCenter(sz);
  ASSERT_GT(at.y, ui::TestDriver::screenCenter(form->pWTTypeList.get()).y - 20);
  screen.driver.advance(0.3);
  png("hk_buy_account_list_open");
  screen.driver.tapAt(at);
  ASSERT_TRUE(until([&] { return !form->ayJC.empty(); }));
  EXPECT_EQ(sim.requests(5100).back().field("WTACCOUNTTYPE"), "HKACCOUNT");
  EXPECT_FALSE(form->pAccountList->isListShown());
  // The order-type list opens on a tap and a tapped entry is taken.
  screen.driver.tap(form->pWTTypeList->dropbtn.get());
  screen.driver.settle();
  ASSERT_TRUE(form->pWTTypeList->isListShown());
  screen.driver.advance(0.3);
  png("hk_buy_order_type_list_open");
  ui::View* auction = nullptr;
  screen.driver.forEachView(form->pWTTypeList.get(), [&](ui::View* v) {
    if (auto* l = dynamic_cast<ui::Label*>(v); l && l->text() == "竞价限价" && !auction) auction = v;
  });
  ASSERT_NE(auction, nullptr);
  screen.driver.tap(auction);
  EXPECT_EQ(form->pWTTypeList->text(), "竞价限价");
  EXPECT_FALSE(form->pStockPrice->text().empty());  // the ask-1 price
  screen.driver.tap(form->pStockAmount.get());
  screen.driver.type(form->pStockAmount.get(), "100");
  screen.driver.tap(form->pButtonOK.get());
  ASSERT_NE(lastBox().find("委托类型:竞价限价"), std::string::npos) << lastBox();
  screen.driver.tap(screen.driver.findByText("确定"));
  ASSERT_TRUE(until([&] { return sim.requestCount(5102) >= 1u; }));
  auto o = sim.requests(5102)[0];
  EXPECT_EQ(o.field("WTACCOUNT"), "H880001003");
  EXPECT_EQ(o.field("PriceLevels"), "1");
  EXPECT_EQ(o.field("Volume"), "100");
  ASSERT_TRUE(until([&] { return lastBox().rfind("委托成功!", 0) == 0; }));
  png("hk_buy_placed_by_taps");
}

// The connect ledger: an open sell holds its shares back from what can be sold, a buy at the
// ask trades at once, and the form's price stepper walks the book's own levels.
TEST_F(HKFormTest, AnOpenSellHoldsItsSharesAndAMarketableBuyTrades) {
  const auto q = market.quote(*market.find("00801"));
  ASSERT_TRUE(q.trading);
  auto price = [](int32_t scaled) {
    char b[16];
    std::snprintf(b, sizeof b, "%.3f", scaled / 1000.0);
    return std::string(b);
  };
  open(16011);
  form->setWTAccount("H880001003", "HKACCOUNT");
  quote("00801");
  EXPECT_EQ(form->nsCanUseAmount, "1150");
  // One tick up from the best bid is the best ask: the stepper and the book agree.
  EXPECT_EQ(kvxHKStepPrice(price(q.bid[0].price), form->ayJC, 3, true), price(q.ask[0].price));
  form->pStockPrice->setText(price(q.ask[2].price));
  form->pStockAmount->setText("100");
  ASSERT_TRUE(form->OnSendBuySell());
  form->OnConfirm(0);
  ASSERT_TRUE(until([&] { return sim.requestCount(5102) >= 1u; }));
  ASSERT_TRUE(until([&] { return !form->bOrderOutstanding; }));
  closeBoxes();
  form->removeFromSuperview();
  open(16011);
  form->setWTAccount("H880001003", "HKACCOUNT");
  quote("00801");
  EXPECT_EQ(form->nsCanUseAmount, "1050");  // held 1150, 100 offered

  form->removeFromSuperview();
  open(16010);
  form->setWTAccount("H880001003", "HKACCOUNT");
  quote("00801");
  form->pStockPrice->setText(price(q.ask[1].price));
  form->pStockAmount->setText("200");
  ASSERT_TRUE(form->OnSendBuySell());
  form->OnConfirm(0);
  ASSERT_TRUE(until([&] { return sim.requestCount(5102) >= 2u; }));
  ASSERT_TRUE(until([&] { return !form->bOrderOutstanding; }));
  auto c = accounts->customer(kvxsim::kSimPtAccount);
  auto h = std::find_if(c->holdings.begin(), c->holdings.end(), [](const auto& x) { return x.code == "00801"; });
  ASSERT_NE(h, c->holdings.end());
  EXPECT_EQ(h->quantity, 1350);
  ASSERT_FALSE(c->fills.empty());
  EXPECT_EQ(c->fills.back().price, price(q.ask[0].price));  // at the best ask
}

// Before any code the lists still open: the login's connect accounts and the order types.
TEST_F(HKFormTest, ClearedListsStillOpen) {
  open(16010);
  for (auto* list : {form->pAccountList.get(), form->pWTTypeList.get()}) {
    screen.driver.tap(list->dropbtn.get());
    screen.driver.settle();
    EXPECT_TRUE(list->isListShown()) << list->tag();
    EXPECT_EQ(list->ayValue()->size(), 2u) << list->tag();
    list->doShowList(0);
  }
}

TEST_F(HKFormTest, AHostAccountIsUsedAndTheOrderGoesOnce) {
  open(16010);
  form->setWTAccount("H880001003", "HKACCOUNT");
  quote("00801");
  EXPECT_FALSE(form->pAccountList->isListShown());
  EXPECT_EQ(form->nsWTAccount, "H880001003(沪HK)");
  form->pStockPrice->setText("235.600");
  form->pStockAmount->setText("100");
  ASSERT_TRUE(form->OnSendBuySell());
  EXPECT_EQ(lastBox(), "委托账号:H880001003(沪HK)\r\n委托类型:增强限价\r\n股票代码:00801\r\n股票名称:港华科技\r\n"
                       "委托价格:235.600港元\r\n委托数量:100\r\n\r\n确认买入该股票?");
  // A quote answer while the box is open changes nothing.
  form->pStockPrice->setText("");
  form->OnRefresh(false);
  ASSERT_TRUE(apptest::channelsCaughtUp());
  EXPECT_TRUE(form->pStockPrice->text().empty());
  form->pStockPrice->setText("235.600");
  form->OnConfirm(0);
  form->OnConfirm(0);
  form->OnSendBuySell();
  ASSERT_TRUE(until([&] { return sim.requestCount(5102) >= 1u; }));
  auto o = sim.requests(5102)[0];
  EXPECT_EQ(o.field("WTAccountType"), "HKACCOUNT");
  EXPECT_EQ(o.field("WTACCOUNT"), "H880001003");
  EXPECT_EQ(o.field("price"), "235.600");
  EXPECT_EQ(o.field("Volume"), "100");
  EXPECT_EQ(o.field("Direction"), "B");
  EXPECT_EQ(o.field("PriceLevels"), "0");
  EXPECT_EQ(o.field("TIMETYPE"), "0");
  EXPECT_TRUE(o.field("ENTRUSTTYPE").empty());
  ASSERT_TRUE(until([&] { return !form->bOrderOutstanding; }));
  EXPECT_EQ(lastBox(), "委托成功!\r\n委托序号:7001");
  EXPECT_TRUE(form->CurStockCode.empty());
  ASSERT_TRUE(apptest::channelsCaughtUp());
  EXPECT_EQ(sim.requestCount(5102), 1u);
}

TEST_F(HKFormTest, OddSharesSellWithTheLimitOrderOnly) {
  open(16016);
  form->setWTAccount("H880001003", "HKACCOUNT");
  quote("00801");
  auto info = sim.requests(5101).back();
  EXPECT_EQ(info.field("ENTRUSTTYPE"), "1");
  EXPECT_EQ(form->pWTTypeList->text(), "限价盘");
  EXPECT_EQ(form->nsCanUseAmount, "50");  // 1150 held, 100 to a lot
  form->pStockPrice->setText("235.000");
  form->pStockAmount->setText("50");
  ASSERT_TRUE(form->OnSendBuySell());
  form->OnConfirm(0);
  ASSERT_TRUE(until([&] { return sim.requestCount(5102) >= 1u; }));
  auto o = sim.requests(5102)[0];
  EXPECT_EQ(o.field("PriceLevels"), "0");
  EXPECT_EQ(o.field("ENTRUSTTYPE"), "1");
  EXPECT_EQ(o.field("Direction"), "S");
  ASSERT_TRUE(until([&] { return !form->bOrderOutstanding; }));
}

// The server gone before the order: the order never leaves the device, which the user is
// told; nothing is unknown.
TEST_F(HKFormTest, AnOrderOnADeadChannelIsNotSentAndSaysSo) {
  open(16010);
  form->setWTAccount("H880001003", "HKACCOUNT");
  quote("00801");
  form->pStockPrice->setText("235.600");
  form->pStockAmount->setText("100");
  sim.stop();
  secondOfTradeChannel();  // the channel hears of the drop and its own retry fails
  secondOfTradeChannel();
  closeBoxes();
  ASSERT_TRUE(form->OnSendBuySell());
  form->OnConfirm(0);
  ASSERT_TRUE(until([&] { return boxShownContaining("委托未发送"); })) << lastBox();
  EXPECT_FALSE(boxShownContaining("委托结果未知"));
  EXPECT_FALSE(form->bOrderUnknown);
  EXPECT_FALSE(form->bOrderOutstanding);
}

// A lost order answer: today's orders, where connect orders are listed, tell whether it
// stands, placed or not; an identical open order placed before it is not it. Nothing is sent
// again and the inputs stay.
class HKLostOrderTest : public HKFormTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HKLostOrderTest, ALostOrderAnswerIsLookedUpAndNotSentAgain) {
  const bool applied = GetParam();
  auto c = *accounts->customer(kvxsim::kSimPtAccount);
  c.orders.push_back({"6900", "00801", "B", "235.600", "100", "已报", "H880001003"});
  accounts->setCustomer(c);
  open(16010);
  form->setWTAccount("H880001003", "HKACCOUNT");
  quote("00801");
  accounts->dropAfterReading(5102, applied);
  form->pStockPrice->setText("235.600");
  form->pStockAmount->setText("100");
  ASSERT_TRUE(form->OnSendBuySell());
  form->OnConfirm(0);
  ASSERT_TRUE(until([&] { return sim.requestCount(5102) >= 1; }));  // after today's orders
  const size_t asked = sim.requestCount(113);
  ASSERT_GE(asked, 1u);
  // The answer never comes: the channel reports the loss, and today's orders are asked once
  // it is connected again.
  ASSERT_TRUE(until([&] { return boxShownContaining("委托结果未知"); }));
  EXPECT_TRUE(form->bOrderUnknown);
  EXPECT_FALSE(form->bOrderOutstanding);
  ASSERT_TRUE(until(
      [&] {
        screen.driver.advance(1);
        return sim.requestCount(113) > asked && lastBox().rfind("当日委托中", 0) == 0;
      },
      std::chrono::seconds(20)));
  if (applied) {
    EXPECT_EQ(lastBox().rfind("当日委托中已有该笔委托（", 0), 0u) << lastBox();
    EXPECT_NE(lastBox().find("），请勿重复下单。"), std::string::npos) << lastBox();
  } else {
    EXPECT_EQ(lastBox(), "当日委托中未找到该笔委托，可以重新下单。");
  }
  EXPECT_FALSE(kvxTradeOutcomeCheck::shared()->pending());
  ASSERT_TRUE(apptest::channelsCaughtUp());
  EXPECT_EQ(sim.requestCount(5102), 1u);
  EXPECT_EQ(accounts->customer(kvxsim::kSimPtAccount)->orders.size(), applied ? 2u : 1u);
  EXPECT_EQ(form->CurStockCode, "00801");  // the input stays for the user to check
}

INSTANTIATE_TEST_SUITE_P(AppliedOrNot, HKLostOrderTest, ::testing::Bool());

TEST_F(HKFormTest, CoolingOffNoticeFromTheRecord) {
  market.setHKAuction("00802", 1);
  open(16011);
  form->setWTAccount("H880001003", "HKACCOUNT");
  quote("00802");
  ASSERT_FALSE(form->tipsViewCAS->isHidden());
  EXPECT_EQ(form->tipsViewCAS->text().rfind("冷静期 09:45~09:50 报价区间 ", 0), 0u) << form->tipsViewCAS->text();
  EXPECT_EQ(form->nsCanUseAmount, "500");
  EXPECT_EQ(form->pStockAmount->placeholder().value_or(""), "可卖500");
  screen.driver.advance(0.3);
  png("hk_sell_cooling_off");
  screen.driver.advance(5.1);
  EXPECT_TRUE(form->tipsViewCAS->isHidden());
}

TEST_F(HKFormTest, AnOlderQuoteIsDroppedAndTheTradeTickRefreshes) {
  open(16010);
  form->setWTAccount("H880001003", "HKACCOUNT");
  quote("00801");
  size_t quotes = sim.requestCount(43);
  // The trade channel's tick (bit 2) re-sends the quote quietly.
  EXPECT_EQ(form->RefreshOnMain(2), 1u);
  ASSERT_TRUE(sim.waitForRequests(quotes + 1, std::chrono::seconds(5), 43));
  EXPECT_NE(marker(sim.requests(43).back()), kvxHKBuySellViewNew::kUserQuote);
  // An answer to an earlier quote number is not the latest: nothing changes.
  uint16_t latest = form->nkvxReqNoHQ;
  ASSERT_GT(latest, 1);
  auto old = std::make_shared<kvxNewMSParse>();
  old->setDictvalue({{"ACTION", "43"},
                     {"REQNO", kvxMakeReqno(*form, latest - 1)},
                     {"ERRORNO", "0"},
                     {"STOCKPROP", "000000000"}});
  EXPECT_EQ(form->OnCommNotify(old, 0), 0u);
  EXPECT_EQ(form->nSupportGGTType, 3);
  // Without a quote held the tick does nothing.
  form->ClearData();
  EXPECT_EQ(form->RefreshOnMain(2), static_cast<uint64_t>(-1));
}

}  // namespace
