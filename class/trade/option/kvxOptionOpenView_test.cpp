// The option order form: the chain of choices and the order against the simulator's demo
// options account (real trade and quote channels), and by hand-made answers the panel, the
// order types, steppers and keys, the money tip, the answer matching, the errors, the checks
// and the confirmation with the order sent exactly as shown.
#include <gtest/gtest.h>

#include <filesystem>

#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "KVXCSystermConfig.h"
#include "SimMarket.h"
#include "SimOptionChain.h"
#include "device/Device.h"
#include "kvxAddDelTextView.h"
#include "kvxGroupRadioView.h"
#include "kvxOrderFormKit.h"
#include "kvxUICheckButton.h"
#include "kvxJYLoginInfo.h"
#include "kvxMutilScrollView.h"
#include "kvxOptionOpenView.h"
#include "kvxResourcePath.h"
#include "kvxOptionTestSupport_test.h"
#include "kvxThemeColor.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "kvxUITradeLogindViewController.h"
#include "kvxUIVCBaseView.h"
#include "kvxUIBaseControlsView.h"
#include "kvxTradeLoginView.h"
#include "ui/Controls.h"
#include "ui/Window.h"

namespace {

using namespace optiontest;

struct OptionForm : OptionFixture {
  std::shared_ptr<kvxOptionOpenView> form;

  void SetUp() override {
    OptionFixture::SetUp();
    useFormResources();
  }
  void TearDown() override {
    if (form) {
      form->onSetViewRequest(false);
      form->removeFromSuperview();
      form.reset();
    }
    dev::resetForTests();
    OptionFixture::TearDown();
  }
  void loginOptions() {
    auto vc = std::make_shared<kvxUITradeLogindViewController>();
    vc->setNLoginType(8);
    vc->setNMsgType(10401);
    vc->setMsgID(17610, ns::Value("w"), ns::Value());
    nav->pushViewController(vc, false);
    screen.driver.settle();
    vc->pLoginView->pAccount->setText(kvxsim::kSimOptionAccount);
    vc->pLoginView->pPassword->setText(kvxsim::kSimTradePassword);
    vc->pLoginView->OnLogin();
    ASSERT_TRUE(until([] { return KVXUserInfoDeal::IsTradeLogin(64); }));
    screen.driver.advance(0.1);
    nav->popToRootViewControllerAnimated(false);
    screen.driver.settle();
    closeBoxes();
    routed.clear();
    sim.clearRecord();
  }
  // The exchange accounts of the login record, by account type.
  void setWTAccounts(const ns::Dictionary& map) {
    auto cur = kvxJYLoginInfo::GetCurJYLoginInfo(8);
    ASSERT_TRUE(cur);
    cur->dictLoginInfo().set("kvxggqqwtaccount", ns::Value(map));
  }
  std::shared_ptr<kvxOptionOpenView> make(int64_t msg, const cg::Rect& frame = cg::Rect(0, 64, 375, 603)) {
    form = kvxOptionOpenView::make();
    form->setNMsgType(msg);
    screen.window->addSubview(form);
    form->setFrame(frame);
    screen.driver.settle();
    return form;
  }
  std::shared_ptr<kvxNewMSParse> to(int32_t reqno, int action, ns::Dictionary fields) {
    return answerTo(*form, reqno, action, std::move(fields));
  }
  // The opening form of the account O880801001 with an order of 2 at 0.1200 filled in.
  void readyOrder() {
    loginOptions();
    setWTAccounts({{"SHACCOUNT", "O880801001"}});
    make(17610);
    fillOrder();
  }
  // That order's confirmation, opened.
  KVXUIMessageBoxPtr confirmReadyOrder() {
    readyOrder();
    form->OnSendBuySellData();
    return box();
  }
  // The contract resolved again and the order of 2 at 0.1200 filled in.
  void fillOrder() {
    resolve();
    form->pContactPrice->setText("0.1200", std::nullopt, false);
    form->pContactAmount->setText("2", std::nullopt, false);
  }
  // A contract resolved by hand: one type-4 row.
  void resolve(const std::string& accountType = "SHACCOUNT", const std::string& outOfPrice = "0",
               const std::string& remind = "") {
    form->CurStockCode = "510001";
    form->OnCommNotify(to(form->nkvxReqNo, 5402,
                          {{"Type", "4"},
                           {"Grid", "代码|名称|类别|最新|单位|提示|价外|标的\r\n10001310|50ETF购12月2300|" +
                                        accountType + "|0.1200|10000|" + remind + "|" + outOfPrice + "|示范ETF\r\n"},
                           {"OPTIONCODEINDEX", "0"},
                           {"OPTIONNAMEINDEX", "1"},
                           {"WTAccountTypeIndex", "2"},
                           {"LastPriceIndex", "3"},
                           {"OPTIONUNITINDEX", "4"},
                           {"REMINDMSGINDEX", "5"},
                           {"outofpriceIndex", "6"},
                           {"StockNameIndex", "7"}}),
                       0);
  }
  std::string buysell24() {
    return "2345678|0.1190|30|0.1210|40|0.1200|0.2200|0.0000|0.1180|31|0.1170|32|0.1160|33|0.1150|34|0.1220|41|0.1230|"
           "42|0.1240|43|0.1250|44";
  }
  KVXUIMessageBoxPtr box() {
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? nullptr : boxes.back();
  }
  static int64_t marker(const kvxsim::Request& r) {
    return kvxNewReqno::reqnoWithString(r.reqno.empty() ? r.field("Reqno") : r.reqno)->getReqdefOne();
  }
  std::vector<kvxsim::Request> infoOfType(const std::string& type) {
    std::vector<kvxsim::Request> out;
    for (auto& r : seen(5402))
      if (r.field("type") == type) out.push_back(r);
    return out;
  }
};

// --- tables -------------------------------------------------------------------------------

TEST(OptionOrderTypes, ListsByAccountType) {
  auto titles = [](const ns::Array& a) {
    std::vector<std::string> out;
    for (auto& v : a) out.push_back(v.dictionary().get("kvxTitle").stringValue());
    return out;
  };
  struct {
    std::string type;
    size_t count;
    std::string second;
  } cases[] = {{"SZACCOUNT", 7, "限价FOK全成或撤"}, {"SHACCOUNT", 5, "市价IOC剩余即撤"},
               {"shaccount", 5, "市价IOC剩余即撤"}, {"", 5, "市价IOC剩余即撤"}};
  for (const auto& c : cases) {
    auto t = titles(kvxOptionOrderTypes::ListFor(c.type));
    ASSERT_EQ(t.size(), c.count) << c.type;
    EXPECT_EQ(t[0], "限价GFD");
    EXPECT_EQ(t[1], c.second) << c.type;
  }
  EXPECT_EQ(titles(kvxOptionOrderTypes::ListFor("SZACCOUNT"))[2], "五档即时成剩撤");
  EXPECT_EQ(titles(kvxOptionOrderTypes::ListFor("SZACCOUNT"))[3], "全额成交或撤销");
  EXPECT_EQ(titles(kvxOptionOrderTypes::DefaultList()).back(), "全额即时市价委托");
}

TEST(OptionOrderTypes, ShortcutKeysAndAmounts) {
  struct {
    int64_t key;
    std::string usable;
    int64_t dots;
    std::optional<std::string> out;
  } cases[] = {{500, "10", 0, "10"},  {501, "10", 0, "5"},     {502, "10", 0, "3"}, {503, "10", 0, "2"},
               {501, "--", 0, std::nullopt}, {502, "", 0, "0"}, {502, "10", -2, "3.33"}, {599, "7", 0, "7"}};
  for (const auto& c : cases) EXPECT_EQ(kvxOptionKeyQuantity(c.key, c.usable, c.dots), c.out) << c.key << c.usable;
  EXPECT_EQ(kvxOptionAmountText("99999"), "99999");
  EXPECT_EQ(kvxOptionAmountText("2345678"), "234.57万");
  EXPECT_EQ(kvxOptionAmountText("250000000"), "2.50亿");
}

// --- layout -------------------------------------------------------------------------------

TEST_F(OptionForm, LayoutGapsAndCoveredOpenOffersCallsOnly) {
  struct {
    double w, h, gap;
  } cases[] = {{320, 480, 2}, {375, 667, 4}};
  for (const auto& c : cases) {
    auto facts = dev::facts();
    facts.screenSize = dev::Size{c.w, c.h};
    dev::setFacts(facts);
    auto f = make(17616, cg::Rect(0, 64, c.w, c.h - 64));
    EXPECT_EQ(kvxOptionOpenView::RowGap(), c.gap);
    EXPECT_DOUBLE_EQ(f->kvxTradeView->frame().size.height, 7 * c.gap + 301);
    EXPECT_DOUBLE_EQ(f->pDateListView->frame().origin.y, 5 + 33 + c.gap);
    EXPECT_DOUBLE_EQ(f->pStockCodeList->frame().size.width, c.w * 3 / 5 - 10);
    ASSERT_EQ(f->pGroupType->ayItems.size(), 1u);
    EXPECT_EQ(f->pBtnOK->kvxTitleForState(ui::ControlStateNormal), "备兑开仓");
    // The button sits under the panel, the pages under the button, all inside the form.
    EXPECT_GT(f->pBtnOK->frame().origin.y, f->pContactAmount->frame().origin.y + 33);
    EXPECT_LE(f->pMutilViews->frame().origin.y + f->pMutilViews->frame().size.height, c.h - 64 + 0.5);
    EXPECT_TRUE(screen.driver.findByText("认购"));
    EXPECT_FALSE(screen.driver.findByText("认沽"));
    // The steppers' signs stay above their step values (a "+" on the "1" read as "†").
    for (auto* s : {f->pContactPrice.get(), f->pContactAmount.get()})
      for (auto* b : {s->buttonLeft.get(), s->buttonRight.get()}) {
        ASSERT_TRUE(b && b->valuebtn && b->valuebtn->titleLabel());
        screen.driver.settle();
        b->valuebtn->layoutIfNeeded();
        cg::Rect sign = b->valuebtn->titleLabel()->convertRectToView(b->valuebtn->titleLabel()->bounds(), b);
        ui::Label* step = b == s->buttonLeft.get() ? s->labelLeft.get() : s->labelRight.get();
        ASSERT_TRUE(step);
        const double glyph = b->valuebtn->titleLabel()->font().pointSize();
        EXPECT_LE(sign.midY() + glyph / 2, step->frame().minY() + 1) << c.w;
      }
    png(c.w == 320 ? "option_open_320" : "option_open_375");
    f->removeFromSuperview();
    form.reset();
  }
}

// --- the chain against the simulator -------------------------------------------------------

TEST_F(OptionForm, TheChosenCallOrPutShowsItsMark) {
  // The shipped pictures of the boxes (the plain box's picture gives the mark its size).
  const auto shipped = std::filesystem::path(KVX_SOURCE_DIR) / "resources/kvx.bundle/image";
  std::filesystem::create_directories(bundle.root() / "kvx.bundle/image");
  for (const auto& e : std::filesystem::directory_iterator(shipped))
    if (const auto n = e.path().filename().string(); n.rfind("kvx_trade_hold_radio", 0) == 0 || n.rfind("kvxcheckbox", 0) == 0)
      std::filesystem::copy_file(e.path(), bundle.root() / "kvx.bundle/image" / e.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  kvxResetResourceCachesForTests();
  auto f = make(17610);
  ASSERT_EQ(f->pGroupType->ayItems.size(), 2u);
  auto boxAt = [&](int64_t i) {
    return dynamic_cast<kvxUICheckButton*>(f->pGroupType->viewWithTag(kvxGroupRadioTagBase + i));
  };
  for (int64_t chosen : {0, 1}) {
    if (chosen) screen.driver.tap(boxAt(1));
    EXPECT_EQ(f->pGroupType->selectedIndex, chosen);
    for (int64_t i : {0, 1}) {
      auto* b = boxAt(i);
      ASSERT_TRUE(b && b->checkbtn) << i;
      auto shown = b->checkbtn->currentImage();
      ASSERT_TRUE(shown) << "box " << i << " shows no mark";
      EXPECT_EQ(shown == b->checkbtn->imageForState(ui::ControlStateSelected), i == chosen) << chosen << "/" << i;
    }
  }
  png("option_open_call_put");
}

TEST_F(OptionForm, ChainFromUnderlyingToContractQuoteQuantityAndOrder) {
  loginOptions();
  setWTAccounts({{"SHACCOUNT", "O880801001"}});
  make(17610);
  auto& f = *form;
  auto* code = f.pStockCodeList->textfield.get();
  ASSERT_TRUE(code);
  // Five digits clear and send nothing; the sixth asks for the expiry dates.
  f.kvxUIBaseView_textchange(*code, "51000");
  screen.driver.settle();
  EXPECT_TRUE(infoOfType("2").empty());
  f.kvxUIBaseView_textchange(*code, "510001");
  ASSERT_TRUE(waitFor(5402, 1));
  auto dates = infoOfType("2");
  ASSERT_EQ(dates.size(), 1u);
  EXPECT_EQ(dates[0].field("StockCode"), "510001");
  EXPECT_EQ(dates[0].field("NewMarketNo"), "6100");
  EXPECT_EQ(dates[0].field("tokentype"), "8");
  ASSERT_TRUE(until([&] { return f.pDateListView->ayData() && !f.pDateListView->ayData()->empty(); }));
  EXPECT_EQ(f.pDateListView->ayValue()->at(0), "2017年03月22日");
  // The same code again asks again without clearing.
  f.kvxUIBaseView_textchange(*code, "510001");
  ASSERT_TRUE(waitFor(5402, 2));
  EXPECT_FALSE(f.pDateListView->ayData()->empty());

  f.pDateListView->setSelectindex(0);
  f.kvxDroplistView_didSelectIndex(*f.pDateListView, 0);
  f.pDateListView->doHideList();
  ASSERT_TRUE(until([&] { return f.pXQPriceListView->ayData() && f.pXQPriceListView->ayData()->size() == 9; }));
  auto strikes = infoOfType("3");
  ASSERT_EQ(strikes.size(), 1u);
  EXPECT_EQ(strikes[0].field("ExerciseDate"), "20170322");
  EXPECT_EQ(strikes[0].field("optiontype"), "C");
  f.pXQPriceListView->setSelectindex(4);
  f.kvxDroplistView_didSelectIndex(*f.pXQPriceListView, 4);
  f.pXQPriceListView->doHideList();
  ASSERT_TRUE(until([&] { return !f.CurContactID.empty(); }));
  EXPECT_EQ(infoOfType("4").at(0).field("ExercisePrice"), f.pXQPriceListView->ayData()->at(4));
  EXPECT_EQ(f.CurContactID.substr(f.CurContactID.size() - 1), "0");  // a call
  EXPECT_EQ(f.nsWTAccountType, "SHACCOUNT");
  EXPECT_EQ(f.pWTTypeListView->text(), "限价GFD");
  // The first quote, then the usable quantity.
  ASSERT_TRUE(waitFor(33, 1));
  auto quote = seen(33).at(0);
  EXPECT_EQ(quote.field("NewMarketNo"), "24832");
  EXPECT_EQ(quote.field("BuySell"), "0");
  EXPECT_EQ(marker(quote), 10050);
  ASSERT_TRUE(waitFor(5406, 1));
  auto usable = seen(5406).at(0);
  EXPECT_EQ(usable.field("Direction"), "B");
  EXPECT_EQ(usable.field("octype"), "O");
  EXPECT_EQ(usable.field("WTAccount"), "O880801001");
  EXPECT_EQ(usable.field("entrustprop"), "130");
  ASSERT_TRUE(until([&] { return !f.nsCanUseAmount.empty(); }));
  EXPECT_FALSE(f.pContactPrice->GetText().empty());
  EXPECT_NE(f.panelTitle(5009), "--");
  EXPECT_EQ(f.pContactAmount->textField->placeholder(), "可用数量:" + f.nsCanUseAmount);
  {
    // The limits and the price step the form offers are the contract's in the market, which
    // its detail screen quotes too.
    const kvxsim::Instrument* inst = kvxsim::Market::demo().find(f.CurContactID);
    ASSERT_TRUE(inst) << f.CurContactID;
    const kvxsim::Quote q = kvxsim::Market::demo().quote(*inst);
    auto p4 = [](int32_t p) {
      char b[32];
      std::snprintf(b, sizeof b, "%d.%04d", p / 10000, p % 10000);
      return std::string(b);
    };
    EXPECT_EQ(f.panelTitle(5002), p4(q.limitUp));
    EXPECT_EQ(f.panelTitle(5003), p4(std::max(q.limitDown, inst->tick())));
    EXPECT_EQ(f.pContactPrice->nsLeftUnit, p4(inst->tick()));
  }
  // The quote channel's tick refreshes the quote without the mark.
  f.RefreshOnMain(1);
  ASSERT_TRUE(waitFor(33, 2));
  EXPECT_EQ(marker(seen(33).at(1)), 0);
  EXPECT_EQ(f.RefreshOnMain(2), 0u);
  screen.driver.settle();
  png("option_open_resolved");

  // The order: a confirmation with the account line; OK sends it and the form clears.
  f.pContactAmount->setText("2", std::nullopt, false);
  f.OnSendBuySellData();
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->m_nsContent().rfind("委托账号:O880801001\r\n合约代码:" + f.CurContactID, 0), 0u) << b->m_nsContent();
  EXPECT_NE(b->m_nsContent().find("委托价格:" + f.pContactPrice->GetText()), std::string::npos);
  png("option_open_confirm");
  std::string contract = f.CurContactID;
  b->blockcomple()(0);
  ASSERT_TRUE(waitFor(5404, 1));
  auto order = seen(5404).at(0);
  EXPECT_EQ(order.field("optionCode"), contract);
  EXPECT_EQ(order.field("volume"), "2");
  EXPECT_EQ(order.field("Direction"), "B");
  EXPECT_EQ(order.field("coveredflag"), "0");
  EXPECT_EQ(order.field("tokentype"), "8");
  ASSERT_TRUE(until([&] { return f.CurStockCode.empty(); }));
  auto customer = accounts->customer(kvxsim::kSimOptionAccount);
  ASSERT_TRUE(customer);
  ASSERT_FALSE(customer->orders.empty());
  EXPECT_EQ(customer->orders.back().code, contract);
}

TEST_F(OptionForm, StartValuesAskForTheContractAtOnceAndLookupByCodeFillsTheChain) {
  loginOptions();
  make(17612);
  auto& f = *form;
  f.dictOption = ns::Dictionary{{"stockcode", "510001"}, {"optiontype", "P"}, {"exercisedate", "20170322"},
                                {"exerciseprice", "2.450"}};
  f.setStockCode("510001");
  ASSERT_TRUE(waitFor(5402, 1));
  auto first = seen(5402).at(0);
  EXPECT_EQ(first.field("type"), "4");
  EXPECT_EQ(first.field("optiontype"), "P");
  EXPECT_EQ(first.field("ExerciseDate"), "20170322");
  EXPECT_EQ(f.pDateListView->text(), "2017年03月22日");
  EXPECT_EQ(f.pGroupType->selectedIndex, 1);

  // By contract code: the row names underlying, expiry, strike and put or call.
  f.dictOption = ns::Dictionary{{"optioncode", "10001351"}};
  f.setStockCode("");
  ASSERT_TRUE(until([&] { return f.CurContactID == "10001351" && !f.CurStockCode.empty(); }));
  EXPECT_EQ(f.CurStockCode, "510001");
  EXPECT_EQ(f.pDateListView->text(), "2017年03月22日");
  EXPECT_EQ(f.pGroupType->selectedIndex, 1);
  EXPECT_FALSE(f.pXQPriceListView->text().empty());
  ASSERT_TRUE(waitFor(5406, 1));
  EXPECT_EQ(seen(5406).back().field("Direction"), "S");
}

// A contract's eight-digit code typed into the code entry is looked up whole, not cut to an
// underlying's six.
TEST_F(OptionForm, AContractCodeTypedIsLookedUpByItsCode) {
  loginOptions();
  make(17610);
  auto& f = *form;
  const size_t before = seen(5402).size();
  // Typed, the whole code stays in the field.
  screen.driver.type(f.pStockCodeList->textfield.get(), "10001450");
  EXPECT_EQ(f.pStockCodeList->textfield->text(), "10001450");
  ASSERT_TRUE(until([&] { return f.CurContactID == "10001450" && f.CurStockCode == "510001"; }));
  // One request, by the code: its first six digits were taken for no underlying.
  ASSERT_EQ(seen(5402).size(), before + 1);
  EXPECT_EQ(seen(5402).at(before).field("optionCode"), "10001450");
  EXPECT_EQ(lastBox().find("查无"), std::string::npos) << lastBox();
  const auto* c = kvxsim::OptionChain::demo().find("10001450");
  ASSERT_TRUE(c);
  EXPECT_EQ(f.pContactName->text(), c->name);
  EXPECT_EQ(f.pGroupType->selectedIndex, 0);  // a call
}

// An underlying the market has no contracts of (the 50ETF's usual code, where the demo's is
// 510001) is told so, and the underlyings that have contracts open under the entry, asked for
// when the form has none yet and kept for the next time; a pick from them lists its expiries.
TEST_F(OptionForm, AnUnderlyingWithoutContractsOpensTheUnderlyingsThatHaveSome) {
  loginOptions();
  make(17610);
  auto& f = *form;
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time);
    closeBoxes();
    const size_t lists = infoOfType("1").size();
    f.pStockCodeList->doHideList();
    // An emptied entry empties the list too; a code edited keeps it.
    f.kvxUIBaseView_textchange(*f.pStockCodeList->textfield, time == 0 ? "" : "51005");
    f.kvxUIBaseView_textchange(*f.pStockCodeList->textfield, "510050");
    ASSERT_TRUE(until([&] { return lastBox() == "查无该标的合约数据!"; })) << lastBox();
    ASSERT_TRUE(until([&] { return f.pStockCodeList->isListShown(); }));
    EXPECT_EQ(infoOfType("1").size(), lists + (time == 0 ? 1 : 0));  // asked once, then kept
    ASSERT_TRUE(f.pStockCodeList->ayValue());
    EXPECT_EQ(*f.pStockCodeList->ayValue(), (std::vector<std::string>{"演示50ETF(510001)", "创业ETF(159001)"}));
  }
  closeBoxes();
  f.kvxDroplistView_didSelectIndex(*f.pStockCodeList, 0);
  ASSERT_TRUE(until([&] { return f.pDateListView->ayData() && !f.pDateListView->ayData()->empty(); }));
  EXPECT_EQ(f.CurStockCode, "510001");
}

// --- answers by hand ----------------------------------------------------------------------

TEST_F(OptionForm, PanelFromBuySellVolumeBarAndClearingCascade) {
  loginOptions();
  make(17610);
  auto& f = *form;
  // Without volumes: two equal halves in the border colour.
  cg::Rect bid = f.balanceBar->bidPart->frame(), ask = f.balanceBar->askPart->frame();
  EXPECT_NEAR(bid.size.width, ask.size.width, 0.01);
  EXPECT_EQ(bid.size.height, 3);
  EXPECT_EQ(*f.balanceBar->bidPart->backgroundColor(), kvxThemeBorderColorEditor());
  resolve();
  ASSERT_EQ(f.CurContactID, "10001310");
  f.OnCommNotify(to(f._nkvxHqReq, 33,
                    {{"StockCode", "10001310"},
                     {"Title", "50ETF购12月2300"},
                     {"Volume", "3"},
                     {"ContactID", ""},
                     {"Price", "0.120"},
                     {"buysell", buysell24()}}),
                 0);
  EXPECT_EQ(f.panelTitle(4999), "234.57万");
  EXPECT_EQ(f.panelTitle(5009), "0.1190");
  EXPECT_EQ(f.panelTitle(5008), "0.1210");
  EXPECT_EQ(f.panelTitle(5004), "0.1250");
  EXPECT_EQ(f.panelTitle(5013), "0.1150");
  EXPECT_EQ(f.panelTitle(5017), "30");
  EXPECT_EQ(f.panelTitle(5026), "44");
  EXPECT_EQ(f.panelTitle(5002), "0.2200");
  EXPECT_EQ(f.panelTitle(5003), "--");  // a limit of 0
  EXPECT_EQ(f.btnDTValue->titleForState(ui::ControlStateNormal), "--");
  EXPECT_EQ(f.pContactPrice->GetText(), "0.120");  // "Price" when "ContactID" is empty
  EXPECT_EQ(f._nDotValidPrice, 3);
  EXPECT_DOUBLE_EQ(f._fMoveStepPrice, 0.001);
  EXPECT_EQ(f.pContactPrice->nsLeftUnit, "0.001");
  EXPECT_DOUBLE_EQ(f._fBuyTotal, 30 + 31 + 32 + 33 + 34);
  EXPECT_GT(f.balanceBar->askPart->frame().size.width, f.balanceBar->bidPart->frame().size.width);
  EXPECT_EQ(*f.balanceBar->bidPart->backgroundColor(), kvxThemeHQUpColor());
  // Colours against the previous close 0.1200; the white scheme draws the balance black.
  auto* up = dynamic_cast<kvxUIButton*>(f.wudangView->getViewWithTag(5004).get());
  ASSERT_TRUE(up && up->valuebtn);
  EXPECT_EQ(up->valuebtn->titleColorForState(ui::ControlStateNormal), kvxThemeHQUpColor());
  // The quote asked the usable quantity: the picture shows its answer, not the busy ring.
  ASSERT_TRUE(until([&] { return f.pContactAmount->placeholder().value_or("").rfind("可用数量:", 0) == 0; }));
  screen.driver.settle();
  png("option_open_panel");
  // A quote for another contract is left alone.
  EXPECT_EQ(f.OnCommNotify(to(f._nkvxHqReq, 33, {{"StockCode", "10001311"}, {"buysell", "1|2"}}), 0), 0u);
  // The cascade from the top: 29 cells back to "--", steps and placeholders reset.
  f.ClearData();
  for (int64_t tag = 4998; tag <= 5026; ++tag) {
    if (!dynamic_cast<kvxUIButton*>(f.wudangView->getViewWithTag(tag).get())) continue;
    EXPECT_EQ(f.panelTitle(tag), "--") << tag;
  }
  EXPECT_EQ(f.pContactPrice->nsLeftUnit, "0.0001");
  EXPECT_EQ(f.pContactAmount->textField->placeholder(), "委托数量");
  EXPECT_TRUE(f.pWTTypeListView->ayValue()->empty());
  EXPECT_FALSE(f._bInquireHQData);
}

TEST_F(OptionForm, OrderTypesPriceStepsKeysAndPanelTaps) {
  loginOptions();
  make(17610);
  auto& f = *form;
  resolve("SZACCOUNT");
  EXPECT_EQ(f.pWTTypeListView->ayValue()->size(), 7u);
  // A market type disables the price.
  f.pWTTypeListView->setSelectindex(2);
  f.kvxDroplistView_didSelectIndex(*f.pWTTypeListView, 2);
  EXPECT_EQ(f.pContactPrice->GetText(), "市价委托");
  // Taps on the panel take a price only for 130 and 131.
  f.OnCommNotify(to(f._nkvxHqReq, 33, {{"StockCode", "10001310"}, {"buysell", buysell24()}}), 0);
  f.OnPanelTag(5009, f.panelTitle(5009));
  EXPECT_EQ(f.pContactPrice->GetText(), "市价委托");
  f.pWTTypeListView->setSelectindex(0);
  f.kvxDroplistView_didSelectIndex(*f.pWTTypeListView, 0);
  EXPECT_EQ(f.pContactPrice->GetText(), "");
  for (std::string t : {"-", "--", "-.-"}) {
    f.OnPanelTag(5009, t);
    EXPECT_EQ(f.pContactPrice->GetText(), "");
  }
  f.OnPanelTag(5009, f.panelTitle(5009));
  EXPECT_EQ(f.pContactPrice->GetText(), "0.1190");
  // Steps: minus floors at 0, plus adds one step.
  f.takePriceDecimals(3);
  f.pContactPrice->setText("0.100", std::nullopt, false);
  f.kvxAddDelTextView_onButtonClick(*f.pContactPrice, *f.pContactPrice->buttonRight, 1);
  EXPECT_EQ(f.pContactPrice->GetText(), "0.101");
  f.takePriceDecimals(4);
  f.pContactPrice->setText("0.0001", std::nullopt, false);
  f.kvxAddDelTextView_onButtonClick(*f.pContactPrice, *f.pContactPrice->buttonLeft, 0);
  EXPECT_EQ(f.pContactPrice->GetText(), "0.0000");
  f.pContactAmount->setText("0", std::nullopt, false);
  f.kvxAddDelTextView_onButtonClick(*f.pContactAmount, *f.pContactAmount->buttonLeft, 0);
  EXPECT_EQ(f.pContactAmount->GetText(), "0");
  // Keys: "--" does nothing, 502 with 10 writes 3.
  f.nsCanUseAmount = "--";
  f.kvxDidKeyboardViewClicked(501);
  EXPECT_EQ(f.pContactAmount->GetText(), "0");
  f.nsCanUseAmount = "10";
  f.kvxDidKeyboardViewClicked(502);
  EXPECT_EQ(f.pContactAmount->GetText(), "3");
}

TEST_F(OptionForm, LongPressReleasedOverAskThreeTakesItsPrice) {
  loginOptions();
  make(17610);
  auto& f = *form;
  resolve();
  // The form's own quote goes to the simulator: its answer is in before the one made here,
  // so no later answer redraws the panel under the finger.
  ASSERT_TRUE(until([&] {
    const std::string t = f.panelTitle(5006);
    return sim.requestCount(33) > 0 && !t.empty() && t != "--";
  }));
  f.OnCommNotify(to(f._nkvxHqReq, 33, {{"StockCode", "10001310"}, {"buysell", buysell24()}}), 0);
  f.pContactPrice->setText("", std::nullopt, false);
  ui::View* row = f.wudangView->getCellWithFlag("KVXSALE3");
  ASSERT_TRUE(row);
  cg::Rect r = row->convertRectToView(row->bounds(), nullptr);
  cg::Point p{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
  screen.driver.longPressAt(p, 0.3);
  screen.driver.settle();
  EXPECT_EQ(f.pContactPrice->GetText(), f.panelTitle(5006));
  EXPECT_EQ(f._nCurSelPrice, -1);
}

TEST_F(OptionForm, MoneyTipStaysThreeSecondsAfterTheLastChange) {
  loginOptions();
  make(17610);
  auto& f = *form;
  resolve();
  f.pContactPrice->setText("0.1200", std::nullopt, false);
  f.setTipsShow("0");
  EXPECT_TRUE(f.lbMoneyTips->isHidden());
  f.setTipsShow("3");
  screen.driver.advance(0.3);
  EXPECT_FALSE(f.lbMoneyTips->isHidden());
  EXPECT_TRUE(screen.driver.findByText("3600.00  不含手续费"));
  screen.driver.advance(1);
  f.setTipsShow("2");
  screen.driver.advance(2.5);  // 3.8 s after the first change
  EXPECT_FALSE(f.lbMoneyTips->isHidden());
  screen.driver.advance(1.5);  // 3 s after the second, and the fade
  EXPECT_TRUE(f.lbMoneyTips->isHidden());
}

TEST_F(OptionForm, AnswersMatchTheirCounterErrorsLogOutOrStopTheQuote) {
  make(17610);
  auto& f = *form;
  // An older expiry answer is ignored.
  f.CurStockCode = "510001";
  f.OnRefresh();
  uint16_t old = f._nkvxHqReq;
  f.OnRefresh();
  EXPECT_EQ(f.OnCommNotify(to(old, 5402, {{"Type", "2"}, {"Grid2", "d\r\n20171227\r\n"}}), 0), 0u);
  EXPECT_TRUE(f.pDateListView->ayValue()->empty());
  // A quote error stops the refresh silently and still asks the usable quantity.
  resolve();
  ASSERT_TRUE(f._bInquireHQData);
  int32_t before = f.nkvxReqNo;
  auto marked = kvxNewReqno::reqnoWithString(kvxMakeReqno(f, f._nkvxHqReq));
  marked->setReqdefOne(10050);
  ns::Dictionary fields{{"Action", "33"}, {"Reqno", marked->getReqnoValue()}, {"ErrorNo", "-1"},
                        {"ErrorMessage", "行情超时"}};
  f.OnCommNotify(answer(fields), 0);
  EXPECT_FALSE(f._bInquireHQData);
  EXPECT_EQ(f.nkvxReqNo, before + 1);
  EXPECT_TRUE(KVXUIMessageBox::shownBoxes().empty());
  // Another error shows its message; a session end logs out of options trading.
  f.OnCommNotify(to(f.nkvxReqNo, 5406, {{"ErrorNo", "-5"}, {"ErrorMessage", "数量查询失败"}}), 0);
  EXPECT_EQ(lastBox(), "数量查询失败");
  closeBoxes();
  KVXUserInfoDeal::SetTradeLogState(1, 64);
  f.OnCommNotify(to(f.nkvxReqNo, 5406, {{"ErrorNo", "-204009"}, {"ErrorMessage", "会话已失效"}}), 0);
  EXPECT_FALSE(KVXUserInfoDeal::IsTradeLogin(64));
  EXPECT_EQ(lastBox(), "会话已失效");
}

TEST_F(OptionForm, ChecksInOrderAndTheFourConfirmations) {
  loginOptions();
  setWTAccounts(ns::Dictionary{});  // a login that names no exchange account
  make(17610);
  auto& f = *form;
  f.OnSendBuySellData();
  EXPECT_EQ(lastBox(), "您好，请输入相关数据!");
  closeBoxes();
  f.CurStockCode = "510001";
  f.OnSendBuySellData();  // no order type: nothing
  EXPECT_TRUE(KVXUIMessageBox::shownBoxes().empty());
  resolve("SHACCOUNT", "0", "临近到期");
  // The contract's quote from the simulator names it; the confirmations show that name.
  ASSERT_TRUE(until([&] { return f.pContactName->text() == "50ETF购3月2300"; })) << f.pContactName->text();
  struct {
    std::string price, volume, message;
  } checks[] = {{"", "1", "请输入委托价格!"}, {"0", "1", "请输入有效的委托价格!"}, {"0.1", "", "请输入委托数量!"},
                {"0.1", "0", "请输入委托数量!"}};
  for (const auto& c : checks) {
    f.pContactPrice->setText(c.price, std::nullopt, false);
    f.pContactAmount->setText(c.volume, std::nullopt, false);
    f.OnSendBuySellData();
    EXPECT_EQ(lastBox(), c.message) << c.price << "/" << c.volume;
    closeBoxes();
  }
  f.pContactPrice->setText("0.1200", std::nullopt, false);
  f.pContactAmount->setText("2", std::nullopt, false);
  // Limit without an account.
  f.OnSendBuySellData();
  EXPECT_EQ(lastBox(),
            "合约代码:10001310\r\n合约名称:50ETF购3月2300\r\n委托方式:限价GFD\r\n委托价格:0.1200\r\n"
            "委托数量:2\r\n\r\n临近到期\r\n\r\n确认进行该委托？");
  // Cancel sends nothing.
  int32_t orders = f.nOrderReqNo;
  box()->blockcomple()(1);
  EXPECT_EQ(f.nOrderReqNo, orders);
  closeBoxes();
  // Market with an account (set by hand on a login record).
  KVXUserInfoDeal::SetTradeLogState(1, 64);
  f.pWTTypeListView->setSelectindex(1);
  f.kvxDroplistView_didSelectIndex(*f.pWTTypeListView, 1);
  f.nsRemindMsg.clear();
  f.OnSendBuySellData();
  EXPECT_EQ(lastBox(),
            "合约代码:10001310\r\n合约名称:50ETF购3月2300\r\n委托方式:市价IOC剩余即撤\r\n委托数量:2\r\n\r\n"
            "确认进行该委托？");
  closeBoxes();
  EXPECT_EQ(f.confirmationText("O1", "0.1", "2", true).rfind("委托账号:O1\r\n合约代码:", 0), 0u);
  EXPECT_EQ(f.confirmationText("O1", "0.1", "2", false).find("委托价格"), std::string::npos);
  KVXUserInfoDeal::SetTradeLogState(0, 64);
}

TEST_F(OptionForm, DeepOutOfTheMoneyWarningIsRed) {
  loginOptions();
  make(17610);
  auto& f = *form;
  resolve("SHACCOUNT", "1");
  f.pContactPrice->setText("0.1200", std::nullopt, false);
  f.pContactAmount->setText("1", std::nullopt, false);
  f.OnSendBuySellData();
  auto b = box();
  ASSERT_TRUE(b);
  const std::string warning = "该合约为严重价外期权";
  EXPECT_EQ(b->m_nsContent().substr(b->m_nsContent().size() - warning.size()), warning);
  screen.driver.settle();
  screen.driver.advance(1);
  png("option_open_deep_out");
  auto bmp = screen.driver.renderScreen(1);
  ASSERT_TRUE(bmp);
  ui::View* text = b->m_pTextView().get();
  ASSERT_TRUE(text);
  cg::Rect r = text->convertRectToView(text->bounds(), nullptr);
  int reds = 0;
  for (int y = int(r.origin.y); y < int(r.origin.y + r.size.height); ++y)
    for (int x = int(r.origin.x); x < int(r.origin.x + r.size.width); ++x) {
      cg::Pixel px = bmp->pixelAt(x, y);
      if (px.r > 180 && px.g < 110 && px.b < 110) ++reds;
    }
  EXPECT_GT(reds, 20);
}

TEST_F(OptionForm, ConfirmedOrderIsSentAsShownAndItsAnswerIsNeverDropped) {
  auto b = confirmReadyOrder();
  ASSERT_TRUE(b);
  auto& f = *form;
  // Meanwhile a late contract answer rebuilds the list and the user edits the fields.
  resolve("SZACCOUNT");
  f.pWTTypeListView->setSelectindex(2);
  f.pContactPrice->setText("0.3000", std::nullopt, false);
  f.pContactAmount->setText("9", std::nullopt, false);
  b->blockcomple()(0);
  ASSERT_TRUE(waitFor(5404, 1));
  auto order = seen(5404).at(0);
  EXPECT_EQ(order.field("Price"), "0.1200");
  EXPECT_EQ(order.field("volume"), "2");
  EXPECT_EQ(order.field("entrustprop"), "130");
  EXPECT_EQ(order.field("WTAccountType"), "SHACCOUNT");
  EXPECT_EQ(order.field("WTAccount"), "O880801001");
  // A price step asks the usable quantity before the order's answer arrives: the answer still
  // clears the form.
  f.kvxAddDelTextView_onButtonClick(*f.pContactPrice, *f.pContactPrice->buttonRight, 1);
  ASSERT_TRUE(until([&] { return f.CurContactID.empty(); }));
  EXPECT_TRUE(f.CurStockCode.empty());
  // 1 s later the positions page is asked again.
  screen.driver.advance(1.1);
  EXPECT_EQ(f.pageCount(), 1);
}

// One order at a time, sent once: a box that reports its first button twice (a double tap)
// sends one order, and while that order's answer is out the order button opens no second
// confirmation; once the answer is in, the next order can be confirmed.
TEST_F(OptionForm, AConfirmationSendsOnceAndNoSecondOpensWhileTheOrderIsOut) {
  auto b = confirmReadyOrder();
  ASSERT_TRUE(b);
  auto& f = *form;
  auto closeBoxes = [] {
    for (auto& shown : KVXUIMessageBox::shownBoxes()) shown->hide();
  };
  b->blockcomple()(0);
  b->blockcomple()(0);
  closeBoxes();
  // The answer is not in yet (it comes on the main queue): the order button opens nothing.
  f.OnSendBuySellData();
  EXPECT_FALSE(box());
  ASSERT_TRUE(until([&] { return f.CurContactID.empty(); }));  // the answer cleared the form
  screen.driver.settle();
  EXPECT_EQ(seen(5404).size(), 1u);
  // A cancelled confirmation sends nothing and lets the next one open.
  closeBoxes();
  fillOrder();
  f.OnSendBuySellData();
  auto cancelled = box();
  ASSERT_TRUE(cancelled);
  cancelled->blockcomple()(1);
  closeBoxes();
  f.OnSendBuySellData();
  auto next = box();
  ASSERT_TRUE(next && next != cancelled);
  next->blockcomple()(0);
  ASSERT_TRUE(waitFor(5404, 2));
  ASSERT_TRUE(until([&] { return f.CurContactID.empty(); }));
  EXPECT_EQ(seen(5404).size(), 2u);
}

// A form that leaves the channel while its order is out (another tab, say) never hears that
// order's answer: back on the channel it takes orders again instead of waiting for ever.
TEST_F(OptionForm, BackOnTheChannelTheFormTakesOrdersAgain) {
  auto b = confirmReadyOrder();
  ASSERT_TRUE(b);
  auto& f = *form;
  b->blockcomple()(0);
  b->hide();
  ASSERT_TRUE(f.bOrderOutstanding);
  f.onSetViewRequest(false);
  f.onSetViewRequest(true);
  f.OnSendBuySellData();
  EXPECT_TRUE(box());
}

TEST_F(OptionForm, PagesByTheTrendSettingAndThePositionsAddress) {
  auto config = KVXCSystermConfig::getShareClass();
  ASSERT_TRUE(config);
  bool before = config->bBuySellWithTrend();
  config->setBBuySellWithTrend(false);
  make(17612);
  EXPECT_EQ(form->pageCount(), 1);
  EXPECT_EQ(form->currentPage(), 0);
  EXPECT_EQ(form->positionsPath(), "/jy/ggqq/chicang.html?type=");
  auto url = kvxperformSelector(form->pTradeStock.get(), ns::Value("nsURL"));
  ASSERT_TRUE(url);
  EXPECT_NE(url->stringValue().find("/jy/ggqq/chicang.html?type=17612"), std::string::npos) << url->stringValue();
  form->removeFromSuperview();
  form.reset();
  config->setBBuySellWithTrend(true);
  make(17610);
  EXPECT_EQ(form->pageCount(), 3);
  EXPECT_EQ(form->currentPage(), 1);
  EXPECT_TRUE(form->pBuyTrendView);
  config->setBBuySellWithTrend(before);
}

}  // namespace

namespace {

using namespace optiontest;

TEST_F(OptionForm, SeveralContractsOfALookupOfferAChoiceThatFillsTheForm) {
  loginOptions();
  make(17610);
  auto& f = *form;
  f.InquireContactDataWithCode("10001310");
  ns::Dictionary fields{{"Grid",
                         "码|名|标名|标码|类|行权价|单位|类别|日|提示|价外\r\n"
                         "10001310|甲合约|示范ETF|510001|C|2.300|10000|SHACCOUNT|20171227||0\r\n"
                         "10001310|乙合约|示范ETF|510001|P|2.350|10000|SZACCOUNT|20180124||1\r\n"},
                        {"OPTIONCODEINDEX", "0"},
                        {"OPTIONNAMEINDEX", "1"},
                        {"STOCKNAMEINDEX", "2"},
                        {"STOCKCODEINDEX", "3"},
                        {"OPTIONTYPEINDEX", "4"},
                        {"EXERCISEPRICEINDEX", "5"},
                        {"OPTIONUNITINDEX", "6"},
                        {"WTACCOUNTTYPEINDEX", "7"},
                        {"EXERCISEDATEINDEX", "8"},
                        {"REMINDMSGINDEX", "9"},
                        {"outofpriceIndex", "10"}};
  f.OnCommNotify(to(f.nkvxReqNo, 5402, fields), 0);
  EXPECT_TRUE(f.CurContactID.empty());
  auto* menu = dynamic_cast<kvxPopMenuListView*>(screen.driver.findByClass("kvxPopMenuListView"));
  ASSERT_TRUE(menu);
  f.kvxPopMenuListView_didSelectAtIndex(*menu, 1, ns::Value());
  EXPECT_EQ(f.CurContactID, "10001310");
  EXPECT_EQ(f.CurStockCode, "510001");
  EXPECT_EQ(f.nsWTAccountType, "SZACCOUNT");
  EXPECT_EQ(f.pDateListView->text(), "2018年01月24日");
  EXPECT_EQ(f.pXQPriceListView->text(), "2.350");
  EXPECT_EQ(f.pGroupType->selectedIndex, 1);
  EXPECT_EQ(f._nOutOfPriceFlag, 1);
  EXPECT_EQ(f.pWTTypeListView->ayValue()->size(), 7u);
  EXPECT_TRUE(f._bInquireHQData);
}

}  // namespace

namespace {

using namespace optiontest;

TEST_F(OptionForm, WhiteSchemeDrawsTheBalanceBlack) {
  loginOptions();
  kvxSetCurrentThemeIndex(1);
  ASSERT_TRUE(kvxThemeIsWhite());
  make(17610);
  auto& f = *form;
  resolve();
  // Bid 1 equals the previous close 0.1200.
  f.OnCommNotify(
      to(f._nkvxHqReq, 33, {{"StockCode", "10001310"}, {"buysell", "100|0.1200|5|0.1210|6|0.1200|0.2200|0.0100"}}), 0);
  auto* bid = dynamic_cast<kvxUIButton*>(f.wudangView->getViewWithTag(5009).get());
  ASSERT_TRUE(bid && bid->valuebtn);
  EXPECT_EQ(bid->valuebtn->titleColorForState(ui::ControlStateNormal), cg::Color::black());
  EXPECT_EQ(f.panelTitle(5003), "0.0100");
  EXPECT_EQ(f.panelTitle(5010), "--");  // a shorter list fills what it has
}

}  // namespace
