// The transfer-system priced order form against the simulator's demo ordinary account over
// loopback: order types by message type, the request chain with the transfer type, the
// warnings on both sides, a price above 0, the order 178 and its effect; a PNG.
#include <gtest/gtest.h>

#include "kvxTradeQueryHosts.h"

#include <filesystem>

#include "KVXUIMessageBox.h"
#include "SimTradeSpecial.h"
#include "kvxNewReqno.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "kvxSBTradeBuySellViewNew.h"
#include "kvxMutilScrollView.h"
#include "kvxSBTradeHBQRBuySellView.h"
#include "kvxSBTradeHQSelectView.h"
#include "kvxTradeQueryVariants.h"
#include "kvxUIVCBaseView.h"
#include "KVXUIReportGridView.h"
#include "kvxSelector.h"
#include "kvxTestBundle.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "ui/TestSupport_test.h"

namespace {

using namespace std::chrono_literals;

// Derives from ns::Object as well as the delegate interface because ClearData casts the delegate
// to ns::Object before calling the selector. Each number received is kept in ids, in order of
// arrival.
struct TransferHost : ns::Object, kvxBaseTradeViewDelegate {
  std::string className() const override { return "TransferTestHost"; }
  std::vector<std::string> ids;
};

// The constant exists for its side effect: the class and its selector are registered during static
// initialisation, before a test can clear a form. The name must equal what className returns.
const bool kHostRegistered = [] {
  kvxRegisterClass("TransferTestHost", "", nullptr);
  kvxRegisterSelector("TransferTestHost", "setFuctionID:", [](ns::Object& o, const ns::Array& a) {
    // The cast is unchecked and relies on the selector being registered for this class name alone.
    // A call without arguments is recorded as an empty string.
    static_cast<TransferHost&>(o).ids.push_back(a.empty() ? "" : a[0].stringValue());
    return ns::Value();
  });
  return true;
}();

// Owns the host, because the form keeps its delegate only weakly; a host created inside open would
// be gone before the first ClearData reached it.
struct TransferFormTest : tradetest::TradeFixture {
  std::unique_ptr<kvxsim::TradeSpecial> special;
  std::shared_ptr<kvxSBTradeBuySellViewNew> form;
  std::shared_ptr<TransferHost> host = std::make_shared<TransferHost>();

  void SetUp() override {
    TradeFixture::SetUp();
    for (const char* n : {"kvxUISBTradeSelectHQ"}) {
      auto to = bundle.root() / "kvx.bundle/plist" / (std::string(n) + ".plist");
      std::filesystem::create_directories(to.parent_path());
      std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle/plist" / (std::string(n) + ".plist"), to,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    auto strings = bundle.root() / "kvx.bundle/kvxLocalizable.strings";
    std::filesystem::create_directories(strings.parent_path());
    std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle/kvxLocalizable.strings", strings,
                               std::filesystem::copy_options::overwrite_existing);
    // Comes after the copies, so that no lookup made before the files were in place is answered
    // from a cache.
    kvxResetResourceCachesForTests();
    // Set up before the login and before any form is opened, so the simulator can already answer
    // the special functions when the first request arrives.
    special = std::make_unique<kvxsim::TradeSpecial>(sim, *accounts);
    kvxRegisterSpecialTradeScreens();
    kvxRegisterTradeQueryHosts();
    loginOrdinary();
    onATradingMorning();  // the forms' orders fill at once
  }
  // Boxes go first, then the form, then the simulator part that answered it. The base class tears
  // down last because the window, the simulator and the accounts used here come from it.
  void TearDown() override {
    for (auto& b : KVXUIMessageBox::shownBoxes()) b->hide();
    if (form) form->removeFromSuperview();
    form.reset();
    special.reset();  // before the accounts it serves
    TradeFixture::TearDown();
  }
  std::shared_ptr<kvxSBTradeBuySellViewNew> open(int64_t msg) {
    form = kvxSBTradeBuySellViewNew::make();
    // Set before the form is shown: the side follows the type only while the controls have not
    // been built, and 13011 set later on a buy form would leave it buying.
    form->setNMsgType(msg);
    // The aliasing constructor shares ownership with host while pointing at its delegate base, so
    // the form's weak pointer stays valid as long as the fixture keeps the host.
    form->delegate = std::shared_ptr<kvxBaseTradeViewDelegate>(host, host.get());
    screen.window->addSubview(form);
    form->setFrame(cg::Rect(0, 64, 375, 560));
    form->onSetViewRequest(true);
    screen.driver.settle();
    return form;
  }
  // The agreed-trade host the router opens for the number with the demo server's offer.
  std::shared_ptr<kvxUISBTradeBuySellViewController> openAgreed(int64_t number) {
    ns::Dictionary offer{{"stockcode", "430001"},
                         {"price", "5.18"},
                         {"amount", "1000"},
                         {"conferno", kvxsim::kSimSbOfferNo},
                         {"oppseatno", kvxsim::kSimSbOfferSeat}};
    KVXUIBaseVCMsg::OnTradeMsg(number, ns::Value(offer), ns::Value());
    screen.driver.settle();
    // Gives null when another kind of screen is on top, so callers assert the result before using
    // it.
    return std::dynamic_pointer_cast<kvxUISBTradeBuySellViewController>(nav->topViewController());
  }
  // The count covers the whole test, not just the last step: to wait for a second request of a
  // function, pass 2.
  bool asked(int function, size_t n) {
    return until([&] { return sim.requestCount(function) >= n; });
  }
  // The last shown box, or null when none is up; callers that read its text rely on OnSendBuySell
  // having returned true just before.
  std::shared_ptr<KVXUIMessageBox> box() {
    auto b = KVXUIMessageBox::shownBoxes();
    return b.empty() ? nullptr : b.back();
  }
};

// Static functions, so neither a login nor a form is needed. 12310 is in neither pair and falls
// through to "0".
TEST(TransferTables, PriceTypesAndSides) {
  EXPECT_EQ(kvxSBTradeBuySellViewNew::PriceTypeOf(13010), "a");
  EXPECT_EQ(kvxSBTradeBuySellViewNew::PriceTypeOf(13015), "b");
  EXPECT_EQ(kvxSBTradeBuySellViewNew::PriceTypeOf(12310), "0");
  EXPECT_TRUE(kvxSBTradeBuySellViewNew::IsBuyType(13014));
  EXPECT_FALSE(kvxSBTradeBuySellViewNew::IsBuyType(13011));
}

// Follows one order from typed code to changed holdings. The requests depend on each other: stock
// information, quote and maximum come first, and the transfer type is asked only after the quote
// has been handled.
TEST_F(TransferFormTest, FixedPriceBuyChainsShowsTheTransferTypeAndOrders178) {
  auto f = open(13014);
  EXPECT_TRUE(f->bBuyFlag);
  EXPECT_EQ(f->orderType(), 13014);
  EXPECT_EQ(f->pButtonOK->kvxTitleForState(ui::ControlStateNormal), "定价买入");
  f->setStockCode("430001");
  // 5124 ends the chain, so once it has been seen the earlier requests can be read with at(0)
  // without waiting for each.
  ASSERT_TRUE(asked(5124, 1));
  ASSERT_TRUE(until([&] { return !f->pWTTypeList->text().empty(); }));
  screen.driver.settle();
  EXPECT_EQ(sim.requests(5061).at(0).field("tokentype"), "0");
  auto m = sim.requests(150).at(0);
  EXPECT_EQ(m.field("PriceType"), "b");
  EXPECT_EQ(m.field("tokentype"), "0");
  EXPECT_EQ(m.field("WTAccountType"), "SBACCOUNT");
  EXPECT_EQ(m.field("CREDITTYPE"), "");
  auto t = sim.requests(5124).at(0);
  EXPECT_EQ(t.field("stockcode"), "430001");
  // The number may arrive either as the request's own reqno or as a plain field, so the field is
  // read when the first is empty.
  std::string reqno = t.reqno.empty() ? t.field("Reqno") : t.reqno;
  EXPECT_EQ(kvxNewReqno::reqnoWithString(reqno)->getReqno(), kvxSBTradeBuySellViewNew::kTransTypeReqno);
  EXPECT_EQ(f->pWTTypeList->text(), "做市转让");  // the last row wins
  EXPECT_TRUE(f->ayTransType.empty());
  // A price of 0 is refused.
  f->pStockPrice->setText("0");
  f->pStockAmount->setText("100");
  // A refused order returns false and shows a box. The box is closed before the next attempt so
  // that a later check cannot read the old message.
  EXPECT_FALSE(f->OnSendBuySell());
  EXPECT_EQ(lastBox(), "委托价格输入有误!");
  closeBoxes();
  f->pStockPrice->setText("5.21");
  f->pStockAmount->setText("100");
  ASSERT_TRUE(f->OnSendBuySell());
  EXPECT_EQ(box()->m_nsTitle(), "定价买入");
  screen.driver.advance(0.5);
  png("transfer_fixed_buy_confirm");
  f->OnConfirm(0);
  ASSERT_TRUE(asked(178, 1));
  // An empty code together with no outstanding order shows that the answer has been handled.
  // Reading the host's ids or the holdings earlier could see the state before the order.
  ASSERT_TRUE(until([&] { return f->CurStockCode.empty() && !f->bOrderOutstanding; }));
  auto o = sim.requests(178)[0];
  EXPECT_EQ(o.field("PriceType"), "b");
  EXPECT_EQ(o.field("Direction"), "B");
  EXPECT_EQ(o.field("Price"), "5.21");
  EXPECT_EQ(o.field("tokentype"), "0");
  EXPECT_EQ(host->ids.back(), "13014");  // clearing tells the host the order type
  int held = 0;
  // The customer is a copy: keep it while its holdings are read.
  auto customer = accounts->customer(kvxsim::kSimPtAccount);
  ASSERT_TRUE(customer);
  // Adds up every holding row of the code. The expected 2100 is the 100 bought here on top of
  // 2000; the agreed purchase of 1000 in another test ends at 3000 from the same start.
  for (const auto& h : customer->holdings) held += h.code == "430001" ? h.quantity : 0;
  EXPECT_EQ(held, 2100);
}

// A quantity above the sellable maximum is a warning and not a refusal: OnSendBuySell still
// returns true and the text appears in the box, drawn in red.
TEST_F(TransferFormTest, ASellConfirmationShowsItsWarningInRed) {
  auto f = open(13011);
  f->setStockCode("430001");
  ASSERT_TRUE(asked(5124, 1));
  // Waits for the account list and the quote as well, because the order check below needs both the
  // account and the maximum that follows from them.
  ASSERT_TRUE(until([&] { return !f->ayAccount.empty() && f->bRequestStockHQ; }));
  screen.driver.settle();
  EXPECT_EQ(sim.requests(151).at(0).field("PriceType"), "a");
  f->pStockPrice->setText("5.10");
  f->pStockAmount->setText("3000");
  ASSERT_TRUE(f->OnSendBuySell());
  std::string w = "卖出数量大于最大可卖，交易可能不会成功。";
  // Searches for the quantity, the warning and the question as one run of text, so the warning's
  // place between them is checked along with its wording.
  EXPECT_NE(box()->m_nsContent().find("委托数量:3000\r\n" + w + "\r\n确认卖出该股票？"), std::string::npos)
      << box()->m_nsContent();
  screen.driver.advance(0.5);
  auto b = box();
  // The text view's bounds are converted to window coordinates first, since the ink is looked for
  // in the drawn screen. At least one red row has to be found.
  auto ink = uitest::inkRows(screen.driver, b->m_pTextView()->convertRectToView(b->m_pTextView()->bounds(), nullptr));
  EXPECT_FALSE(ink.red.empty());
  // Button 1 is the cancel button, so no order may reach the simulator.
  f->OnConfirm(1);
  EXPECT_EQ(sim.requestCount(178), 0u);
}

// The three counterparty fields show a caption in front of their value once editing ends, while
// the order must carry the bare value. The test edits them the way a user would, checks the
// refusals in their order and then compares the box with the request.
TEST_F(TransferFormTest, MutualConfirmationKeepsBareValuesBehindCaptionsAndOrdersWithThem) {
  KVXUIBaseVCMsg::OnTradeMsg(13016, ns::Value("stockcode=430001"), ns::Value());
  screen.driver.settle();
  auto vc = std::dynamic_pointer_cast<kvxUISBTradeBuySellViewController>(nav->topViewController());
  ASSERT_TRUE(vc);
  auto f = vc->pHBQRBuySellView;
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->bBuyFlag);
  EXPECT_NE(vc->kvxTitleView()->nsTitle().find("确认买入"), std::string::npos);
  // The screen was opened with a code, so the chain starts without typing; the form is ready once
  // the accounts and the quote have arrived.
  ASSERT_TRUE(until([&] { return !f->ayAccount.empty() && f->bRequestStockHQ; }));
  screen.driver.settle();
  EXPECT_EQ(sim.requests(150).back().field("PriceType"), "d");
  EXPECT_EQ(sim.requests(150).back().field("tokentype"), "0");
  // One lower page: no page dot floats under it.
  ASSERT_TRUE(f->pMutilViews);
  ASSERT_EQ(f->pMutilViews->getPageViews().size(), 1u);
  EXPECT_TRUE(f->pMutilViews->sysPageControl->isHidden());
  EXPECT_TRUE(f->pMutilViews->pageControl->isHidden());
  screen.driver.advance(0.5);  // the push slides in
  png("transfer_mutual_form");
  f->pStockPrice->setText("5.21");
  f->pStockAmount->setText("100");
  // Checks in order, before the price.
  f->pStockPrice->setText("");
  EXPECT_FALSE(f->OnSendBuySell());
  EXPECT_EQ(lastBox(), "请输入对方股东账号!");
  closeBoxes();
  f->pDFGDZH->setText("S990001001");
  EXPECT_FALSE(f->OnSendBuySell());
  EXPECT_EQ(lastBox(), "请输入约定序号!");
  closeBoxes();
  // The three calls replay one edit: the change is reported with the bare text, the field takes
  // it, and the loss of focus puts the caption in front, turning 778 into 约定序号:778.
  f->kvxUIBaseView_textchange(*f->pYDXH, "778");
  f->pYDXH->setText("778");
  f->kvxUIBaseView_focuseChanged(*f->pYDXH, "778");
  EXPECT_EQ(f->pYDXH->text(), "约定序号:778");
  // Starting to edit takes the caption off again, so the user changes 778 and not the caption.
  f->kvxUIBaseView_beginEditText(*f->pYDXH, "");
  EXPECT_EQ(f->pYDXH->text(), "778");
  // Leaving the field without a change must keep the value: the next refusal is about the seat
  // number, so the agreement number still counts as entered.
  f->kvxUIBaseView_focuseChanged(*f->pYDXH, "");
  EXPECT_FALSE(f->OnSendBuySell());
  EXPECT_EQ(lastBox(), "请输入对方席位号!");
  closeBoxes();
  f->kvxUIBaseView_textchange(*f->pDFXYW, "0021");
  f->pDFXYW->setText("0021");
  f->kvxUIBaseView_focuseChanged(*f->pDFXYW, "0021");
  EXPECT_EQ(f->pDFXYW->text(), "对方席位号:0021");
  EXPECT_FALSE(f->OnSendBuySell());
  EXPECT_EQ(lastBox(), "委托价格输入有误!");
  closeBoxes();
  f->pStockPrice->setText("5.21");
  ASSERT_TRUE(f->OnSendBuySell());
  // Compares the whole text, so a line that is missing, added or out of order fails here; the
  // values appear once each behind their captions.
  EXPECT_EQ(box()->m_nsContent(), "委托账号:S880001005\r\n股票代码:430001\r\n股票名称:新三示范\r\n委托价格:5.21\r\n委托数量:100\r\n"
                                  "对方股东账号:S990001001\r\n约定序号:778\r\n对方席位号:0021\r\n\r\n\r\n确认买入该股票？");
  screen.driver.advance(0.5);
  png("transfer_mutual_confirm");
  // What the box showed is sent, whatever is typed meanwhile.
  f->pDFGDZH->setText("S000");
  f->OnConfirm(0);
  ASSERT_TRUE(asked(178, 1));
  auto o = sim.requests(178)[0];
  EXPECT_EQ(o.field("PriceType"), "d");
  EXPECT_EQ(o.field("CONFERNO"), "778");
  // Sent as 0021 although the field shows 对方席位号:0021, and with its leading zeros intact, since it
  // is handled as text.
  EXPECT_EQ(o.field("OPPOSEATNO"), "0021");
  // Still the account shown in the box, not the S000 typed after it opened.
  EXPECT_EQ(o.field("oppclientno"), "S990001001");
  // The fields are emptied while the order's answer is handled, so the checks on them have to wait
  // for this.
  ASSERT_TRUE(until([&] { return f->CurStockCode.empty() && !f->bOrderOutstanding; }));
  EXPECT_NE(lastBox().find("委托成功"), std::string::npos);
  // A new code empties the three values.
  EXPECT_TRUE(f->pDFGDZH->text().empty());
  EXPECT_TRUE(f->nsConferNo.empty());
  closeBoxes();
  nav->popToRootViewControllerAnimated(false);
  screen.driver.settle();
}

// Covers the life of an agreed trade form: filled from an offer, sent, cleared to its collapsed
// state and then used again for the other direction by the same host.
TEST_F(TransferFormTest, AnAgreedTradeAnswersTheOfferAndOpensFromCollapsed) {
  auto vc = openAgreed(13012);
  ASSERT_TRUE(vc);
  auto f = vc->pQRBuySellView;
  ASSERT_TRUE(f);
  ASSERT_TRUE(until([&] { return !f->ayAccount.empty() && f->bRequestStockHQ; }));
  screen.driver.advance(0.3);
  EXPECT_FALSE(f->collapsed());
  EXPECT_FALSE(f->wudang->isHidden());
  EXPECT_EQ(f->pStockPrice->text(), "5.18");  // the offer's, not the quote's
  // The price was agreed with the other side, so the user cannot edit it.
  EXPECT_FALSE(f->pStockPrice->isEnabled());
  EXPECT_EQ(f->pYDXH->text(), std::string("约定序号:") + kvxsim::kSimSbOfferNo);
  EXPECT_EQ(sim.requests(150).back().field("PriceType"), "c");
  f->OnButton(5009);  // a panel price changes nothing
  EXPECT_EQ(f->pStockPrice->text(), "5.18");
  ASSERT_TRUE(f->OnSendBuySell());
  EXPECT_NE(box()->m_nsContent().find(std::string("约定序号:") + kvxsim::kSimSbOfferNo + "\r\n对方席位号:0023\r\n"),
            std::string::npos);
  screen.driver.advance(0.5);
  png("transfer_agreed_expanded");
  f->OnConfirm(0);
  ASSERT_TRUE(asked(178, 1));
  auto o = sim.requests(178)[0];
  EXPECT_EQ(o.field("PriceType"), "c");
  EXPECT_EQ(o.field("CONFERNO"), kvxsim::kSimSbOfferNo);
  // The offer's number travels under two field names, and both must hold the same value.
  EXPECT_EQ(o.field("CONFERNUM"), kvxsim::kSimSbOfferNo);
  EXPECT_EQ(o.field("OPPOSEATNO"), "0023");
  EXPECT_EQ(o.field("Volume"), "1000");
  ASSERT_TRUE(until([&] { return f->CurStockCode.empty() && !f->bOrderOutstanding; }));
  EXPECT_NE(lastBox().find("委托成功"), std::string::npos);
  closeBoxes();
  EXPECT_FALSE(f->collapsed());  // an accepted order leaves it open and empty
  // Cleared: collapsed; without the offer's numbers nothing is sent.
  f->ClearData();
  screen.driver.advance(0.3);
  EXPECT_TRUE(f->collapsed());
  EXPECT_TRUE(f->wudang->isHidden());
  png("transfer_agreed_collapsed");
  // A typed code only reloads the positions page for it.
  size_t asks = sim.requestCount(5061);
  f->kvxUIBaseView_textchange(*f->pStockCode, "430001");
  screen.driver.settle();
  EXPECT_EQ(sim.requestCount(5061), asks);
  EXPECT_NE(f->pageURLs().back().find("&stockcode=430001"), std::string::npos) << f->pageURLs().back();
  // The other direction re-uses the host and rebuilds the side.
  EXPECT_EQ(openAgreed(13013), vc);
  EXPECT_EQ(vc->pQRBuySellView, f);
  EXPECT_FALSE(f->bBuyFlag);
  EXPECT_EQ(f->pButtonOK->kvxTitleForState(ui::ControlStateNormal), "立即卖出");
  nav->popToRootViewControllerAnimated(false);
  screen.driver.settle();
}

// The older numbers of the agreed buy and sell open the same form, in their direction.
TEST_F(TransferFormTest, TheAgreedTradesOlderNumbersOpenItsForm) {
  auto vc = openAgreed(3903);
  ASSERT_TRUE(vc);
  auto f = vc->pQRBuySellView;
  ASSERT_TRUE(f) << "no form for 3903";
  // 3903 is translated on the way in: the host holds 13012, so code that reads its type sees just
  // the newer number. 3904 does the same for the selling side.
  EXPECT_EQ(vc->nMsgType(), 13012);
  EXPECT_TRUE(f->bBuyFlag);
  EXPECT_EQ(f->pYDXH->text(), std::string("约定序号:") + kvxsim::kSimSbOfferNo);
  EXPECT_TRUE(screen.driver.findByText("协议买入")) << "the title";
  EXPECT_EQ(openAgreed(3904), vc);
  EXPECT_EQ(vc->pQRBuySellView, f);
  EXPECT_FALSE(f->bBuyFlag);
  EXPECT_EQ(f->pButtonOK->kvxTitleForState(ui::ControlStateNormal), "立即卖出");
  nav->popToRootViewControllerAnimated(false);
  screen.driver.settle();
}

// The offer as a user answers it: the button tapped, the box's 买入 tapped, the answer shown.
TEST_F(TransferFormTest, AnAgreedOfferIsSentAndAnsweredByTaps) {
  // Goes through taps where the neighbouring tests call OnSendBuySell and OnConfirm directly, so
  // the button's and the box's wiring is covered too.
  auto vc = openAgreed(13012);
  ASSERT_TRUE(vc);
  auto f = vc->pQRBuySellView;
  ASSERT_TRUE(f);
  ASSERT_TRUE(until([&] { return !f->ayAccount.empty() && f->bRequestStockHQ; }));
  screen.driver.advance(0.5);
  screen.driver.tap(f->pButtonOK.get());
  ASSERT_TRUE(until([&] { return box() != nullptr; })) << "the button opened no confirmation";
  EXPECT_NE(box()->m_nsContent().find("约定序号:2024001\r\n对方席位号:0023\r\n"), std::string::npos);
  // The search is limited to the box, because the form behind it may show the same word.
  ui::View* yes = screen.driver.findByText("买入", box().get());
  ASSERT_TRUE(yes);
  screen.driver.tap(yes);
  ASSERT_TRUE(asked(178, 1));
  ASSERT_TRUE(until([&] { return lastBox().find("委托成功") != std::string::npos; })) << lastBox();
  auto c = accounts->customer(kvxsim::kSimPtAccount);
  auto h = std::find_if(c->holdings.begin(), c->holdings.end(), [](const auto& x) { return x.code == "430001"; });
  ASSERT_NE(h, c->holdings.end());
  // The offer's 1000 shares added to the 2000 held before.
  EXPECT_EQ(h->quantity, 3000);
  closeBoxes();
  nav->popToRootViewControllerAnimated(false);
  screen.driver.settle();
}

// The order of the types matters, since the selection form picks them by index. TypeCodeOf gives
// "" for the entry that asks for everything and no value for an unknown word; the "?" default
// keeps the two apart.
TEST(TransferTables, IntentionTypes) {
  EXPECT_EQ(kvxSBTradeHQSelectView::TypesOffered(),
            (std::vector<std::string>{"定价买入", "定价卖出", "查询全部", "限价买入", "限价卖出"}));
  EXPECT_EQ(kvxSBTradeHQSelectView::TypeCodeOf("限价卖出").value_or("?"), "HS");
  EXPECT_EQ(kvxSBTradeHQSelectView::TypeCodeOf("查询全部").value_or("?"), "");
  EXPECT_FALSE(kvxSBTradeHQSelectView::TypeCodeOf("别的"));
}

// Goes from the selection form to the result list twice, first with a type and a code and then
// with neither restricted, and compares the request fields each time.
TEST_F(TransferFormTest, QuoteSelectionOpensTheIntentionListOfTheTypeAndCode) {
  KVXUIBaseVCMsg::OnTradeMsg(3909, ns::Value(), ns::Value());
  screen.driver.advance(0.6);
  auto sel = std::dynamic_pointer_cast<kvxUISBTradeHQSelectViewController>(nav->topViewController());
  ASSERT_TRUE(sel);
  auto pick = std::dynamic_pointer_cast<kvxSBTradeHQSelectView>(sel->pView());
  ASSERT_TRUE(pick && pick->kvxTradeView);
  EXPECT_EQ(sel->kvxTitleView()->nsTitle(), "股转行情");
  auto& form = *pick->kvxTradeView;
  EXPECT_EQ(form.getComBoxSelctedIndex(1000), 0);
  // Clear keeps the type.
  form.setEditorText("430001", std::nullopt, 2000);
  // Index 4 is 限价卖出 in the list of types, whose code is HS; that is the value expected in YXMMLB
  // further down.
  form.setComBoxData(pick->ayType, pick->ayType, 4, 1000);
  EXPECT_TRUE(pick->OnToolbarMenuClick(6803));
  // The "x" default makes a missing editor fail the check instead of passing as an empty one.
  EXPECT_EQ(form.GetEidtorText(2000).value_or("x"), "");
  EXPECT_EQ(form.getComBoxSelctedIndex(1000), 4);
  // The clear button emptied the code, so it is entered again before the query.
  form.setEditorText("430001", std::nullopt, 2000);
  png("transfer_quote_select");
  sel->OnOK();
  screen.driver.advance(0.6);
  auto q = std::dynamic_pointer_cast<kvxUISBTradeSearchViewController>(nav->topViewController());
  ASSERT_TRUE(q);
  EXPECT_EQ(q->kvxTitleView()->nsTitle(), "股转行情");
  ASSERT_TRUE(asked(199, 1));
  auto r = sim.requests(199)[0];
  EXPECT_EQ(r.field("WTACCOUNTTYPE"), "SBACCOUNT");
  EXPECT_EQ(r.field("StockCode"), "430001");
  EXPECT_EQ(r.field("YXMMLB"), "HS");
  // "查询全部" without a code asks every intention.
  nav->popViewControllerAnimated(false);
  screen.driver.settle();
  form.setEditorText("", std::nullopt, 2000);
  // Index 2 is 查询全部, whose code is the empty string, so both YXMMLB and StockCode go out empty.
  form.setComBoxData(pick->ayType, pick->ayType, 2, 1000);
  sel->OnOK();
  screen.driver.advance(0.6);
  // Waits for the second request; the first one is still counted.
  ASSERT_TRUE(asked(199, 2));
  EXPECT_EQ(sim.requests(199)[1].field("YXMMLB"), "");
  EXPECT_EQ(sim.requests(199)[1].field("StockCode"), "");
  auto q2 = std::dynamic_pointer_cast<kvxUISBTradeSearchViewController>(nav->topViewController());
  ASSERT_TRUE(q2 && q2->hostedList());
  // The rows arrive after the request, so the grid and its data are checked for null on each try
  // until all five rows are there.
  ASSERT_TRUE(until([&] {
    auto* g = q2->hostedList()->pGridView.get();
    return g && g->ayData() && g->ayData()->size() == 5;
  }));
  // The type column in the selection form's words, each of the four.
  std::vector<std::string> types;
  for (const auto& row : *q2->hostedList()->pGridView->ayData()) types.push_back(kvxTradeSearchView::CellText(row, 2));
  // Five rows for four types means some type repeats, so each word only has to occur somewhere;
  // order and number are left open.
  for (const char* words : {"定价买入", "定价卖出", "限价买入", "限价卖出"})
    EXPECT_NE(std::find(types.begin(), types.end(), words), types.end()) << words;
  screen.driver.settle();
  png("transfer_quote_list");
  nav->popToRootViewControllerAnimated(false);
  screen.driver.settle();
}

}  // namespace
