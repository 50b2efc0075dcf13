// The options home (pages from the configuration, the login gate, swipes, the underlying
// list and its refresh, risk reminders, the badge, the router's number while on top), the
// risk page, the underlying picker, board screen and strip, the option quote home and the
// option watch list; against the simulator's demo chain where the road matters.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "SimOptionChain.h"
#include "kvxJYLoginInfo.h"
#include "kvxOptionHQMainView.h"
#include "kvxOptionHQTableView.h"
#include "kvxOptionJSDViewController.h"
#include "kvxOptionMainViewController.h"
#include "kvxOptionTTypeTitle.h"
#include "kvxOptionTestSupport_test.h"
#include "kvxSelector.h"
#include "kvx_testing.h"
#include "kvxThemeColor.h"
#include "ui/Window.h"
#include "graphics/Context.h"
#include "web/WebView.h"

namespace {

using namespace optiontest;

struct OptionHome : OptionFixture {
  std::shared_ptr<kvxOptionMainViewController> home;
  std::shared_ptr<kvxOptionMainViewController> push(const std::string& plist = "kvxGGQQQuoteTagSetting") {
    home = std::make_shared<kvxOptionMainViewController>();
    home->nsPlistName = plist;
    home->setTitle("个股期权");
    nav->pushViewController(home, false);
    screen.driver.settle();
    return home;
  }
  void writeConfig(const std::string& name, const std::string& body) {
    bundle.write("kvx.bundle/plist/" + name + ".plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n");
    kvxResetResourceCachesForTests();
  }
  std::string items(std::initializer_list<const char*> entries) {
    std::string out = "<key>reportsettings</key><array>";
    for (const char* e : entries) out += std::string("<string>") + e + "</string>";
    return out + "</array>";
  }
  ui::Button* tab(int64_t pageId) {
    for (auto& b : home->kvxTagView->ayButton)
      if (b->tag() == pageId) return b.get();
    return nullptr;
  }
  // The risk page as the options login pushes it, over the home, with its pending message.
  std::shared_ptr<kvxOptionJSDViewController> openRiskPage(int64_t msg, const ns::Value& w, const ns::Value& l) {
    auto risk = std::make_shared<kvxOptionJSDViewController>();
    risk->setMsgID(msg, w, l);
    risk->nHasToolbar = 0;
    risk->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl("/jy/ggqq/jsd.html"));
    nav->pushViewController(risk, false);
    screen.driver.settle();
    return risk;
  }
  ui::View* page(int64_t pageId) {
    for (auto& v : home->ayViews)
      if (v->tag() == pageId + kvxOptionMainViewController::kViewTagOffset ||
          v->tag() == pageId + kvxOptionMainViewController::kPlaceholderTagOffset)
        return v.get();
    return nullptr;
  }
};

TEST_F(OptionHome, DefaultPagesConfigurationAndTagBar) {
  push("kvxNoSuchOptionSetting");
  ASSERT_EQ(home->ayData, kvxOptionMainViewController::DefaultItems());
  ASSERT_EQ(home->ayViews.size(), 4u);
  EXPECT_EQ(home->ayViews[0]->className(), "kvxWebView");
  EXPECT_EQ(home->ayViews[2]->className(), "kvxOptionHQMainView");
  EXPECT_EQ(home->ayViews[3]->className(), "kvxOptionHQUserStockView");
  EXPECT_EQ(home->ayViews[2]->tag(), 12030 + 30583);
  EXPECT_FALSE(home->ayViews[0]->isHidden());  // the trade page first
  EXPECT_TRUE(home->ayViews[1]->isHidden());
  EXPECT_DOUBLE_EQ(home->fTagHeight, 30);
  cg::Rect b = home->kvxBounds();
  EXPECT_DOUBLE_EQ(home->kvxTagView->frame().maxY(), b.size.height);  // along the bottom edge
  EXPECT_TRUE(home->titleView->isHidden());
  EXPECT_EQ(home->kvxTitleView()->nsTitle(), "个股期权");
  png("option_home_default");
}

TEST_F(OptionHome, ConfiguredItemsThemeVariantAndOneItem) {
  writeConfig("kvxOptTest", "<key>tagheight</key><integer>5</integer><key>defaultselect</key><integer>1</integer>" +
                                items({"行情|12030|kvxOptionHQMainView", "空|12999|", "无|12998|NoSuchClass", "短|1"}));
  writeConfig("kvxOptTest+1", items({"自选|12102|kvxOptionHQUserStockView", "行情|12030|kvxOptionHQMainView"}));
  writeConfig("kvxOptOne", items({"行情|12030|kvxOptionHQMainView"}));
  push("kvxOptTest");
  EXPECT_DOUBLE_EQ(home->fTagHeight, 30);  // below 10 becomes 30
  ASSERT_EQ(home->ayViews.size(), 3u);     // the short item gets no page
  EXPECT_EQ(home->ayViews[1]->tag(), 12999 + 26232);  // empty class: a plain page
  EXPECT_EQ(home->ayViews[2]->tag(), 12998 + 26232);  // unknown class: the same
  EXPECT_FALSE(home->ayViews[1]->isHidden());
  nav->popViewControllerAnimated(false);

  kvxSetCurrentThemeIndex(1);
  push("kvxOptTest");
  ASSERT_EQ(home->ayViews.size(), 2u);
  EXPECT_EQ(home->ayViews[0]->className(), "kvxOptionHQUserStockView");
  nav->popViewControllerAnimated(false);
  kvxSetCurrentThemeIndex(0);

  push("kvxOptOne");
  EXPECT_DOUBLE_EQ(home->fTagHeight, 0);
  EXPECT_TRUE(home->kvxTagView->isHidden());
  double titleH = home->kvxTitleView()->frame().size.height;
  EXPECT_DOUBLE_EQ(home->ayViews[0]->frame().size.height, home->kvxBounds().size.height - titleH - 1);
}

TEST_F(OptionHome, LoginGateKeepsThePageAndTheRouterNumberSelectsThroughIt) {
  push("kvxNoSuchOptionSetting");
  // The quote page, then the query page without the options login: refused, page kept.
  screen.driver.tap(tab(12030));
  screen.driver.settle();
  EXPECT_EQ(home->nCurrentIndex, 2);
  EXPECT_FALSE(page(12030)->isHidden());
  EXPECT_FALSE(*home->kvxTagView_willSelectOnClick(*home->kvxTagView, tab(17603), 2));
  screen.driver.tap(tab(17603));
  screen.driver.settle();
  EXPECT_EQ(home->nCurrentIndex, 2);
  EXPECT_TRUE(page(17603)->isHidden());
  // The trade page always opens.
  EXPECT_TRUE(*home->kvxTagView_willSelectOnClick(*home->kvxTagView, tab(17601), 2));
  nav->popToViewController(home, false);
  // With the options login the router's 17603 selects the query page.
  KVXUserInfoDeal::SetTradeLogState(1, 64);
  home->OnRequestData(17603);
  screen.driver.settle();
  EXPECT_EQ(home->nCurrentIndex, 1);
  EXPECT_FALSE(page(17603)->isHidden());
  EXPECT_TRUE(page(12030)->isHidden());
  KVXUserInfoDeal::SetTradeLogState(0, 64);
}

TEST_F(OptionHome, SwipesWrapAndSlideOnlyWhenTheTagBarAccepts) {
  writeConfig("kvxOptSwipe", items({"行情|12030|kvxOptionHQMainView", "自选|12102|kvxOptionHQUserStockView",
                                    "查询|17603|kvxWebView"}));
  push("kvxOptSwipe");
  ui::View* first = home->ayViews[0].get();
  // Rightward on the first page: the last page, which needs the login: refused, no slide.
  home->kvxOnSwipeDirection(ui::SwipeRight, *first);
  screen.driver.settle();
  EXPECT_EQ(home->nCurrentIndex, 0);
  EXPECT_TRUE(home->ayViews[2]->isHidden());
  // Leftward: the next page slides in over 0.2 s.
  home->kvxOnSwipeDirection(ui::SwipeLeft, *first);
  ui::View* second = home->ayViews[1].get();
  EXPECT_FALSE(second->isHidden());
  screen.driver.advance(0.3);
  EXPECT_EQ(home->nCurrentIndex, 1);
  EXPECT_TRUE(first->isHidden());
  EXPECT_DOUBLE_EQ(second->frame().origin.x, 0);
  EXPECT_DOUBLE_EQ(first->frame().origin.x, 0);
  // Leftward on the last page wraps to the first (with the login).
  KVXUserInfoDeal::SetTradeLogState(1, 64);
  home->kvxOnSwipeDirection(ui::SwipeLeft, *second);
  screen.driver.advance(0.3);
  EXPECT_EQ(home->nCurrentIndex, 2);
  home->kvxOnSwipeDirection(ui::SwipeLeft, *home->ayViews[2]);
  screen.driver.advance(0.3);
  EXPECT_EQ(home->nCurrentIndex, 0);
  KVXUserInfoDeal::SetTradeLogState(0, 64);
}

TEST_F(OptionHome, BoardPageUnderlyingsFirstLoadAndRefresh) {
  writeConfig("kvxOptBoard", "<key>defaultselect</key><integer>1</integer>" +
                                 items({"交易|17601|kvxWebView", "T型报价|12032|kvxOptionHQTableView",
                                        "行情|12030|kvxOptionHQMainView"}));
  push("kvxOptBoard");  // the board is the page shown first
  ASSERT_TRUE(home->boardIsCurrent());
  EXPECT_FALSE(home->titleView->isHidden());
  EXPECT_EQ(home->kvxTitleView()->nsTitle(), "");
  ASSERT_TRUE(until([&] { return home->titleView->isHaveData(); }));
  auto lists = seen(20410);
  ASSERT_FALSE(lists.empty());
  EXPECT_EQ(field(lists.back(), "stockcode"), "6100");
  EXPECT_EQ(field(lists.back(), "accountindex"), "2");
  EXPECT_EQ(kvxReqnoNumber(lists.back().reqno), kvxOptionUnderlyingFirstLoad);
  EXPECT_EQ(home->titleView->pLabelStockName->text(), "演示50ETF");
  auto* board = dynamic_cast<kvxOptionHQTableView*>(home->currentPage());
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(until([&] { return board->ayDataLeft.size() == 9; }));
  screen.driver.settle();
  png("option_home_board");

  // The tick refreshes the list of the board (10241), which leaves the board alone.
  size_t before = seen(20410).size();
  home->OnRequestData(uint64_t{1}, uint64_t{0});
  ASSERT_TRUE(waitFor(20410, before + 1));
  EXPECT_EQ(kvxReqnoNumber(seen(20410).back().reqno), kvxOptionUnderlyingRefresh);
  auto refresh = answerTo(*home, kvxOptionUnderlyingRefresh, 20410,
                          {{"Grid", "名称|代码|最新|涨幅\r\nS.甲|159001|1.9|1%"},
                           {"StockCodeIndex", "1"}, {"StockNameIndex", "0"}, {"NewPriceIndex", "2"}, {"UpDownPIndex", "3"}});
  home->OnCommNotify(refresh, 0);
  EXPECT_EQ(home->titleView->pLabelStockName->text(), "甲");
  EXPECT_EQ(board->pStockInfo->stockCode(), "510001");
  // A first-load answer re-points the board.
  home->OnCommNotify(answerTo(*home, kvxOptionUnderlyingFirstLoad, 20410,
                              {{"Grid", "名称|代码|最新|涨幅\r\nS.甲|159001|1.9|1%"},
                               {"StockCodeIndex", "1"}, {"StockNameIndex", "0"}, {"NewPriceIndex", "2"}, {"UpDownPIndex", "3"}}),
                     0);
  EXPECT_EQ(board->pStockInfo->stockCode(), "159001");

  // Only the header row: the message, the picker unchanged.
  size_t entries = home->titleView->ayStockData.size();
  home->OnCommNotify(answerTo(*home, kvxOptionUnderlyingRefresh, 20410, {{"Grid", "名称|代码"}, {"StockCodeIndex", "1"}}), 0);
  EXPECT_EQ(home->titleView->ayStockData.size(), entries);
  EXPECT_EQ(lastBox(), "暂无相关标的数据!");
  closeBoxes();

  // On another page no list refresh goes out (the board, not a page index, refreshes).
  home->kvxTagView->kvxTagView_setSelectIndex(2);
  screen.driver.settle();
  EXPECT_TRUE(home->titleView->isHidden());
  before = seen(20410).size();
  home->OnRequestData(uint64_t{1}, uint64_t{0});
  screen.driver.advance(1);
  EXPECT_EQ(seen(20410).size(), before);

  // An error answer stops the refresh for the screen's life. Back on the board the list is
  // asked once: wait until the server has it before counting.
  const size_t shown = seen(20410).size();
  home->kvxTagView->kvxTagView_setSelectIndex(1);
  screen.driver.settle();
  ASSERT_TRUE(sim.waitForRequests(shown + 1, std::chrono::seconds(5), 20410));
  home->OnCommNotify(answerTo(*home, kvxOptionUnderlyingRefresh, 20410, {{"ErrorNo", "-1"}, {"ErrorMessage", "标的查询失败"}}), 0);
  EXPECT_TRUE(home->bStopHqRequest);
  before = seen(20410).size();
  home->OnRequestData(uint64_t{1}, uint64_t{0});
  screen.driver.advance(1);
  EXPECT_EQ(seen(20410).size(), before);
}

TEST_F(OptionHome, RiskRemindersBadgeSearchAndEditButtons) {
  push("kvxNoSuchOptionSetting");
  routed.clear();
  home->OnShowMessage();
  auto* menu = dynamic_cast<kvxPopMenuListView*>(screen.window->viewWithTag(kvxPopOverTag));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->ayData.size(), 3u);
  EXPECT_EQ(menu->ayData[0].ifDictionary()->find(kvxPopMenuTitle)->stringValue(), "今日风险提醒");
  // The choice goes to the router as 3102 "17668/?url=<path>&&fullscreen=1&&secondtype=9",
  // which hands the options page on (the options login in place) with its parameters.
  KVXUserInfoDeal::SetTradeLogState(1, 64);
  home->kvxPopMenuListView_didSelectAtIndex(*menu, 0, menu->ayData[0]);
  KVXUserInfoDeal::SetTradeLogState(0, 64);
  ASSERT_EQ(numbers(), (std::vector<int64_t>{17668})) << routed.size();
  ASSERT_TRUE(routed[0].w.isDictionary());
  EXPECT_EQ(routed[0].w.ifDictionary()->find("url")->stringValue(), kvxAppHttpString("kvxurl_ggqq_todayrisk"));
  EXPECT_EQ(routed[0].w.ifDictionary()->find("secondtype")->stringValue(), "9");
  kvxPopMenuListView::kvxPopMenuListDisAppear();
  screen.driver.advance(1);

  // A tapped row comes without data: the menu's selection says which reminder it was.
  home->OnShowMessage();
  screen.driver.advance(1);
  menu = dynamic_cast<kvxPopMenuListView*>(screen.window->viewWithTag(kvxPopOverTag));
  ASSERT_NE(menu, nullptr);
  ui::View* history = screen.driver.findByText("历史风险提醒", menu);
  ASSERT_NE(history, nullptr);
  routed.clear();
  KVXUserInfoDeal::SetTradeLogState(1, 64);
  screen.driver.tap(history);
  screen.driver.advance(1);
  KVXUserInfoDeal::SetTradeLogState(0, 64);
  ASSERT_EQ(numbers(), (std::vector<int64_t>{17670})) << routed.size();
  ASSERT_TRUE(routed[0].w.isDictionary());
  EXPECT_EQ(routed[0].w.ifDictionary()->find("url")->stringValue(), kvxAppHttpString("kvxurl_ggqq_hisrisk"));

  for (const char* name : {"kvxTitleMessage.png", "kvxTitleMessage+1.png"}) {
    cg::BitmapContext bmp(cg::Size(20, 20), 1);
    bmp.setFillColor(cg::Color::red());
    bmp.fillRect(cg::Rect(0, 0, 20, 20));
    auto png = bmp.pngData();
    bundle.write(std::string("kvx.bundle/image/") + name, std::string(png.begin(), png.end()));
  }
  kvxResetResourceCachesForTests();
  auto* fourth = home->kvxTitleView()->fourthBtn().get();
  ui::Application::shared().setApplicationIconBadgeNumber(2);
  home->GetMessage();
  auto withBadge = fourth->backgroundImageForState(ui::ControlStateNormal);
  ui::Application::shared().setApplicationIconBadgeNumber(0);
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxGetPushMessage");
  ASSERT_NE(withBadge, nullptr);
  EXPECT_NE(fourth->backgroundImageForState(ui::ControlStateNormal), withBadge);

  routed.clear();
  home->OnBtnSearch();
  home->OnEditGGQQUserStock();
  EXPECT_EQ(numbers(), (std::vector<int64_t>{12035, 10110}));
  // The edit button shows only on the watch-list page.
  screen.driver.tap(tab(12102));
  screen.driver.settle();
  EXPECT_FALSE(home->btnEditUserStock->isHidden());
  EXPECT_TRUE(home->btnMessage->isHidden());
}

TEST_F(OptionHome, RiskPageReplaysThePendingMessageOrLogsOut) {
  push("kvxNoSuchOptionSetting");
  auto risk = openRiskPage(17603, ns::Value("a=1"), ns::Value(int64_t{7}));
  auto* enter = risk->kvxTitleView()->fourthBtn().get();
  EXPECT_EQ(enter->currentTitle(), "进入股票期权");
  // Without a tool bar the page fills the screen below the title bar.
  double titleH = risk->kvxTitleView()->frame().size.height;
  EXPECT_DOUBLE_EQ(risk->pWebView->frame().size.height, risk->kvxBounds().size.height - titleH);
  png("option_risk_page");
  // The confirmation runs the page's script.
  if (auto cur = risk->pWebView->getCurWebView()) {
    cur->setScriptAnswerer([](const std::string&) { return ns::Value(""); });
    screen.driver.tap(enter);
    screen.driver.settle();
    const auto& scripts = cur->evaluatedScripts();
    EXPECT_NE(std::find(scripts.begin(), scripts.end(), "GGQQGetInto();"), scripts.end());
  }
  // The page's back action re-sends the message, and the screen goes.
  routed.clear();
  risk->OnReturnBack();
  screen.driver.advance(1);
  ASSERT_EQ(numbers(), (std::vector<int64_t>{17603}));
  EXPECT_EQ(routed[0].w.stringValue(), "a=1");
  EXPECT_EQ(routed[0].l.integerValue(), 7);
  EXPECT_EQ(nav->topViewController(), home);

  // Back without confirming: the options login ends and nothing is re-sent.
  KVXUserInfoDeal::SetTradeLogState(1, 64);
  auto again = std::make_shared<kvxOptionJSDViewController>();
  again->setMsgID(17603, ns::Value(), ns::Value());
  nav->pushViewController(again, false);
  screen.driver.advance(1);
  routed.clear();
  ASSERT_TRUE(again->kvxTitleView() && again->kvxTitleView()->firstBtn());
  screen.driver.tap(again->kvxTitleView()->firstBtn().get());
  screen.driver.settle();
  EXPECT_TRUE(routed.empty());
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(64));
  EXPECT_EQ(nav->topViewController(), home);
}

// A risk page whose script cannot run (no engine answers it) takes the button's tap as the
// confirmation: the pending message is re-sent once and the screen goes.
TEST_F(OptionHome, WithoutAScriptTheRiskPagesButtonConfirms) {
  push("kvxNoSuchOptionSetting");
  auto risk = openRiskPage(17610, ns::Value("b=2"), ns::Value(int64_t{0}));
  routed.clear();
  screen.driver.tap(risk->kvxTitleView()->fourthBtn().get());
  ASSERT_TRUE(until([&] { return !routed.empty(); }));
  screen.driver.advance(1);
  EXPECT_EQ(numbers(), (std::vector<int64_t>{17610}));
  EXPECT_EQ(routed[0].w.stringValue(), "b=2");
  EXPECT_EQ(nav->topViewController(), home);
}

// An entry from outside the home (更多's 股票期权, 17603) asked for the options login: the
// replay after the risk page makes a new home, which opens on its configured first page, the
// board, as a home made without a login does; in a home already on top the router's number
// selects its page (LoginGateKeepsThePageAndTheRouterNumberSelectsThroughIt).
TEST_F(OptionHome, AnEntryReplayedAfterTheLoginOpensANewHomeOnItsBoard) {
  std::ifstream in(kvx::testing::sourceDir() / "resources/kvx.bundle/plist/kvxGGQQQuoteTagSetting.plist",
                   std::ios::binary);
  bundle.write("kvx.bundle/plist/kvxGGQQQuoteTagSetting.plist",
               std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  kvxResetResourceCachesForTests();
  kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
    int64_t n = a.at(0).integerValue();
    routed.push_back({n, ns::Value(), ns::Value()});
    KVXUIBaseVCMsg::OnTradeOptionMsg(n, ns::Value(), ns::Value());
    return ns::Value(int64_t(1));
  });
  KVXUserInfoDeal::SetTradeLogState(1, 64);
  for (int64_t entry : {int64_t{17603}, int64_t{10120}}) {
    SCOPED_TRACE(entry);
    nav->popToRootViewControllerAnimated(false);
    screen.driver.settle();
    auto risk = openRiskPage(entry, ns::Value(), ns::Value());
    risk->OnReturnBack();
    screen.driver.advance(1);
    home = std::dynamic_pointer_cast<kvxOptionMainViewController>(nav->topViewController());
    ASSERT_TRUE(home);
    ASSERT_TRUE(page(12032) && page(17603));
    EXPECT_FALSE(page(12032)->isHidden());
    EXPECT_TRUE(page(17603)->isHidden());
    EXPECT_EQ(home->ayViews.at(static_cast<size_t>(home->nCurrentIndex)).get(), page(12032));
    EXPECT_FALSE(home->titleView->isHidden());  // the board's underlying picker
  }
  png("option_home_board_after_login");
  EXPECT_EQ(numbers(), (std::vector<int64_t>{17603, 10120}));
}

// --- underlyings ---------------------------------------------------------------------------

TEST_F(OptionHome, PickerKeepsAValidChoiceAndColoursByTheChange) {
  kvxOptionTTypeTitle picker(cg::Rect(0, 0, 255, 64));
  auto entry = [](const char* code, const char* change) {
    return ns::Value(ns::Dictionary{{"Stock_Code", code}, {"Stock_Name", code}, {"Stock_NewPrice", "1.0"},
                                    {"Stock_PriceRange", change}, {kvxPopMenuTitle, code}});
  };
  picker.setStockData({entry("A", "1%"), entry("B", "-1%"), entry("C", "--")});
  picker.setSelectData(2);
  EXPECT_EQ(picker.pLabelDetailData->textColor(), kvxThemeHQBalanceColor());
  picker.setStockData({entry("A", "1%"), entry("B", "-1%"), entry("C", "--")});
  EXPECT_EQ(picker.nCurrentSelect, 2);
  picker.setStockData({entry("A", "1%"), entry("B", "-1%")});
  EXPECT_EQ(picker.nCurrentSelect, 0);
  EXPECT_EQ(picker.pLabelDetailData->text(), "1.0 1%");
  EXPECT_EQ(kvxOptionChangeColor("-0.5%", false), kvxThemeHQDownColor());
  EXPECT_EQ(kvxOptionChangeColor("0.5%", false), kvxThemeHQUpColor());
  EXPECT_EQ(kvxOptionChangeColor("--", false), kvxThemeHQBalanceColor());
  EXPECT_FALSE(picker.GetCurrentSelectData() == std::nullopt);

  // Names after their first "."; a name with no "." or ending in its only "." stays whole.
  auto rows = kvxOptionUnderlyingRows(*answer({{"Grid", "名称|代码|最新|涨幅\r\nS.甲|1|2|\r\n乙|2||3\r\n丙.|3|1|1\r\nX|||"},
                                               {"StockCodeIndex", "1"}, {"StockNameIndex", "0"},
                                               {"NewPriceIndex", "2"}, {"UpDownPIndex", "3"}}));
  ASSERT_EQ(rows.size(), 3u);
  auto text = [&](size_t i, const char* k) { return rows[i].ifDictionary()->find(k)->stringValue(); };
  EXPECT_EQ(text(0, "Stock_Name"), "甲");
  EXPECT_EQ(text(0, "Stock_PriceRange"), "--");
  EXPECT_EQ(text(1, "Stock_Name"), "乙");
  EXPECT_EQ(text(1, "Stock_NewPrice"), "--");
  EXPECT_EQ(text(2, "Stock_Name"), "丙.");
  EXPECT_EQ(text(2, kvxPopMenuTitle), "丙.");
}

TEST_F(OptionHome, BoardScreenPointsTheBoardOnceAndStopsAfterAnError) {
  auto vc = std::make_shared<kvxOptionTTypeViewController>();
  nav->pushViewController(vc, false);
  screen.driver.settle();
  ASSERT_TRUE(until([&] { return vc->listView && vc->listView->ayDataLeft.size() == 9; }));
  EXPECT_EQ(vc->listView->pStockInfo->stockCode(), "510001");
  EXPECT_EQ(kvxReqnoNumber(seen(20410).back().reqno), kvxOptionUnderlyingFirstLoad);
  screen.driver.settle();
  png("option_board_screen");
  // A later list re-points nothing; the picker keeps its choice.
  auto list = answerTo(*vc, kvxOptionUnderlyingFirstLoad, 20410,
                       {{"Grid", "名称|代码|最新|涨幅\r\nS.乙|159001|1.9|1%"}, {"StockCodeIndex", "1"},
                        {"StockNameIndex", "0"}, {"NewPriceIndex", "2"}, {"UpDownPIndex", "3"}});
  vc->OnCommNotify(list, 0);
  EXPECT_EQ(vc->listView->pStockInfo->stockCode(), "510001");
  // Another underlying from the picker starts the board over; the one shown does nothing.
  size_t months = seen(20411).size();
  vc->kvxOptionTTypeTitle_didSelectWithData(*vc->titleView, {});
  ASSERT_TRUE(waitFor(20411, months + 1));
  EXPECT_EQ(field(seen(20411).back(), "StockCode"), "159001");
  vc->kvxOptionTTypeTitle_didSelectWithData(*vc->titleView, {});
  screen.driver.advance(0.5);
  EXPECT_EQ(seen(20411).size(), months + 1);
  // An error stops the list refresh.
  vc->OnCommNotify(answerTo(*vc, kvxOptionUnderlyingFirstLoad, 20410, {{"ErrorNo", "-3"}, {"ErrorMessage", "失败"}}), 0);
  EXPECT_TRUE(vc->bStopHqRequest);
  size_t before = seen(20410).size();
  vc->OnRequestData(uint64_t{1}, uint64_t{0});
  screen.driver.advance(1);
  EXPECT_EQ(seen(20410).size(), before);
}

// --- quote home ----------------------------------------------------------------------------------

TEST_F(OptionHome, QuoteHomeIndexStripAndEntries) {
  auto page = view<kvxOptionHQMainView>(cg::Rect(0, 64, 375, 560));
  page->onSetViewRequest(true);
  page->setStockCode("1", true);
  ASSERT_TRUE(waitFor(60, 1));
  auto req = seen(60).back();
  EXPECT_EQ(field(req, "Grid"), "1A0001,2A01,399006");
  EXPECT_EQ(field(req, "MaxCount"), "3");
  EXPECT_EQ(field(req, "AccountIndex"), "9");
  EXPECT_EQ(field(req, "StockIndex"), "1");
  ASSERT_TRUE(until([&] { return page->ayData.size() == 3; }));
  auto name = [&](size_t i) { return kvxRowValue(*page->ayData[i].ifDictionary(), "Name"); };
  EXPECT_EQ(name(0), "上证指数");
  EXPECT_EQ(name(2), "创业板指");
  screen.driver.settle();
  EXPECT_NE(screen.driver.findByText("T型报价"), nullptr);
  png("option_quote_home");

  // The counter wraps from 65534 to 1; an answer to an older counter is ignored.
  page->setRequestNumber(65534);
  EXPECT_EQ(page->nextRequestNumber(), 1);
  page->OnCommNotify(answerTo(*page, 65534, 60, {{"Grid", "名称|最新\r\nS.x|1"}}), 0);
  EXPECT_EQ(page->ayData.size(), 3u);

  // Entries: 12032, 12033, 12034; the strip row takes no selection.
  EXPECT_EQ(page->willSelectRowAtIndexPath(*page->pTableView, ui::IndexPath::forRow(0, 0)), std::nullopt);
  routed.clear();
  for (int64_t s = 1; s <= 3; ++s) page->didSelectRowAtIndexPath(*page->pTableView, ui::IndexPath::forRow(0, s));
  EXPECT_EQ(numbers(), (std::vector<int64_t>{12032, 12033, 12034}));
}

// --- option watch list ----------------------------------------------------------------------------

TEST_F(OptionHome, WatchListEmptyAddButtonRowsSortsAndTaps) {
  auto page = view<kvxOptionHQUserStockView>(cg::Rect(0, 64, 375, 560));
  page->onSetViewRequest(true);
  page->setStockCode("1", true);
  screen.driver.advance(0.5);
  EXPECT_TRUE(seen(60).empty());  // an empty list asks nothing
  auto* add = page->viewWithTag(39302);
  ASSERT_NE(add, nullptr);
  routed.clear();
  screen.driver.tap(add);
  EXPECT_EQ(numbers(), (std::vector<int64_t>{12035}));
  png("option_watch_empty");

  // Adding contracts reloads the page at once.
  auto contract = [](const char* code) {
    ns::Dictionary d{{"Code", code}, {"Name", code}, {"StockType", std::to_string(kvxsim::kSimOptionKind)}};
    return d;
  };
  kvxUserStock::AddGGQQUserStock(contract("10001350"));
  kvxUserStock::AddGGQQUserStock(contract("10001351"));
  ASSERT_TRUE(until([&] { return page->dataArray.size() == 2; }));
  EXPECT_EQ(page->viewWithTag(39302), nullptr);
  auto req = seen(60).back();
  EXPECT_EQ(field(req, "AccountIndex"), "9");
  EXPECT_EQ(field(req, "Direction"), "1");
  EXPECT_EQ(field(req, "MaxCount"), "2");
  EXPECT_EQ(field(req, "Grid"), kvxUserStock::GetNSGGQQUserStock());
  // Rows: the contracts and three blank ones, the one after the last contract 26 high.
  EXPECT_EQ(page->numberOfRowsInSection(*page->pTableView, 0), 5);
  EXPECT_EQ(*page->heightForRowAtIndexPath(*page->pTableView, ui::IndexPath::forRow(1, 0)), 51.0);
  EXPECT_EQ(*page->heightForRowAtIndexPath(*page->pTableView, ui::IndexPath::forRow(2, 0)), 26.0);
  EXPECT_EQ(*page->heightForRowAtIndexPath(*page->pTableView, ui::IndexPath::forRow(3, 0)), 51.0);
  EXPECT_FALSE(page->pTitleView->isHidden());
  screen.driver.settle();
  png("option_watch_rows");

  // Price sort: descending, ascending, none.
  struct Step {
    const char *index, *direction, *title;
  } steps[] = {{"8", "1", "最新价↓"}, {"8", "0", "最新价↑"}, {"9", "1", "最新价"}};
  for (const auto& s : steps) {
    size_t before = seen(60).size();
    screen.driver.tap(page->pBtnPrice.get());
    ASSERT_TRUE(waitFor(60, before + 1));
    EXPECT_EQ(field(seen(60).back(), "AccountIndex"), s.index);
    EXPECT_EQ(field(seen(60).back(), "Direction"), s.direction);
    EXPECT_EQ(page->pBtnPrice->currentTitle(), s.title);
  }
  // The third column toggles without a request; its sort then uses the change.
  size_t before = seen(60).size();
  page->OnChange(*page->pBtnWave);
  screen.driver.advance(0.5);
  EXPECT_EQ(seen(60).size(), before);
  EXPECT_EQ(page->pBtnWave->currentTitle(), "涨跌额");
  screen.driver.tap(page->pBtnWave.get());
  ASSERT_TRUE(waitFor(60, before + 1));
  EXPECT_EQ(field(seen(60).back(), "AccountIndex"), "10");
  EXPECT_EQ(field(seen(60).back(), "Direction"), "1");
  EXPECT_EQ(page->pBtnWave->currentTitle(), "涨跌额↓");
  ASSERT_TRUE(until([&] { return page->dataArray.size() == 2; }));

  // A row tap opens the contract's quote with the rows and their kinds; a blank row nothing.
  routed.clear();
  page->didSelectRowAtIndexPath(*page->pTableView, ui::IndexPath::forRow(3, 0));
  EXPECT_TRUE(routed.empty());
  page->didSelectRowAtIndexPath(*page->pTableView, ui::IndexPath::forRow(0, 0));
  ASSERT_EQ(numbers(), (std::vector<int64_t>{12051}));
  auto stock = routed[0].w.objectAs<kvxStockInfo>();
  ASSERT_TRUE(stock);
  EXPECT_FALSE(stock->stockCode().empty());
  EXPECT_EQ(stock->stockType(), kvxsim::kSimOptionKind);
  ASSERT_EQ(routed[0].l.array().size(), 2u);
  EXPECT_EQ(routed[0].l.array()[0].ifDictionary()->find("StockType")->stringValue(),
            std::to_string(kvxsim::kSimOptionKind));

  // An emptied list: no rows, the add button back.
  kvxUserStock::DelGGQQUserStock(contract("10001350"));
  kvxUserStock::DelGGQQUserStock(contract("10001351"));
  screen.driver.advance(1);
  EXPECT_TRUE(page->dataArray.empty());
  EXPECT_EQ(page->numberOfRowsInSection(*page->pTableView, 0), 0);
  EXPECT_NE(page->viewWithTag(39302), nullptr);
}

}  // namespace
