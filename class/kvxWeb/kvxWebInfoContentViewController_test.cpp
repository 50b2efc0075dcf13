// The information page screen through the test driver with the local server's real pages
// (headless page views): title buttons by type, right-button and back actions, the date
// bar on the test clock (UTC+8 days), the text-size panel, the account title and the
// login-state rules.
#include "kvxWebInfoContentViewController.h"

#include "kvxWebScreenSimSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "FileUtilities.h"
#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUserInfoDeal.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "kvxHttpPrivate.h"
#include "kvxJYLoginInfo.h"
#include "kvxSelector.h"
#include "kvxToolbarMoreView.h"
#include "kvxUINineGridView.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Window.h"

namespace {

struct InfoScreenTest : kvxwebtest::ScreenOnSimTest {
  std::shared_ptr<kvxWebInfoContentViewController> info;

  void TearDown() override {
    info.reset();
    kvxlocalHTTPServer::freeShareInstance();
    ScreenOnSimTest::TearDown();
  }
  // The screen as the router makes it, pushed over a first screen.
  void open(const ns::Dictionary& params, int64_t secondType = 0, int64_t firstType = 0,
            const std::string& path = "/web/history.htm", const ns::Dictionary& options = {}) {
    info = std::make_shared<kvxWebInfoContentViewController>();
    info->nHasToolbar = 0;
    info->nSecondType = secondType;
    info->nFirstType = firstType;
    info->dictWebParams = params;
    info->setDictOption(options);
    info->setNMsgType(10061);
    info->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl(path));
    showScreen(info, true);
  }
  KVXUIBaseTitleView& title() { return *info->kvxTitleView(); }
  ui::Button& right() { return *title().fourthBtn(); }
  std::vector<std::string> scripts() {
    std::vector<std::string> all;
    if (!info->pWebView) return all;
    for (const auto& p : info->pWebView->GetAyWebViews())
      all.insert(all.end(), p->evaluatedScripts().begin(), p->evaluatedScripts().end());
    return all;
  }
  bool ran(const std::string& script) {
    auto s = scripts();
    return std::find(s.begin(), s.end(), script) != s.end();
  }
  void tapRight() { info->OnToolbarMenuClick(right()); }
};

// 2024-01-01 00:00 UTC is 08:00 on the first of January in UTC+8.
TEST_F(InfoScreenTest, WithoutTheDateBarThePageLoadsDirectlyUnderTheTitle) {
  open({});
  ASSERT_TRUE(loadedAt("/web/history.htm"));
  EXPECT_EQ(page()->URL().find("begindate"), std::string::npos);
  EXPECT_FALSE(info->pTopView);
  const cg::Rect t = title().frame();
  EXPECT_DOUBLE_EQ(info->pWebView->frame().origin.y, t.origin.y + t.size.height);
  EXPECT_EQ(title().fourthBtn() ? title().fourthBtn()->currentTitle() : "", "");
}

TEST_F(InfoScreenTest, TheDateBarAsksForTheWeekEndingYesterdayOrToday) {
  struct Case {
    const char* includeToday;
    const char* begin;
    const char* end;
  } cases[] = {
      // now − 7 days to yesterday; with today: now − 6 days to today.
      {nullptr, "20231225", "20231231"},
      {"1", "20231226", "20240101"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.includeToday ? c.includeToday : "absent");
    ns::Dictionary options;
    if (c.includeToday) options.set("includetoday", ns::Value(c.includeToday));
    open({{"datetype", "1"}}, 0, 0, "/web/history.htm", options);
    ASSERT_TRUE(loadedAt("/web/history.htm"));
    EXPECT_NE(page()->URL().find(std::string("?begindate=") + c.begin + "&enddate=" + c.end), std::string::npos)
        << page()->URL();
    ASSERT_TRUE(info->pTopView);
    EXPECT_DOUBLE_EQ(info->pTopView->frame().size.height, 80);
    EXPECT_EQ(info->nCurrentTagIndex, 1);
    const std::string b = c.begin, e = c.end;
    EXPECT_EQ(info->pBtnBeginDate->currentTitle(), b.substr(0, 4) + "-" + b.substr(4, 2) + "-" + b.substr(6));
    EXPECT_EQ(info->pBtnEndDate->currentTitle(), e.substr(0, 4) + "-" + e.substr(4, 2) + "-" + e.substr(6));
    // The page sits under the bar.
    EXPECT_DOUBLE_EQ(info->pWebView->frame().origin.y, info->pTopView->frame().origin.y + 80);
    if (!c.includeToday) png("info_date_bar_week");
  }
}

TEST_F(InfoScreenTest, DateBarLayoutFollowsTheWidth) {
  open({{"datetype", "1"}});
  ASSERT_TRUE(loadedAt("/web/history.htm"));
  const double w = info->kvxBounds().size.width, t = std::trunc(w * 0.318);
  EXPECT_DOUBLE_EQ(info->pBtnBeginDate->frame().origin.x, 4);
  EXPECT_DOUBLE_EQ(info->pBtnBeginDate->frame().size.width, t);
  EXPECT_DOUBLE_EQ(info->pLabelTxt->frame().origin.x, 4 + t);
  EXPECT_DOUBLE_EQ(info->pBtnEndDate->frame().origin.x, 4 + t + 33);
  EXPECT_DOUBLE_EQ(info->pBtnSearch->frame().origin.x, 2 * t + 47);
  EXPECT_DOUBLE_EQ(info->pBtnSearch->frame().origin.x + info->pBtnSearch->frame().size.width, w - 4);
  EXPECT_DOUBLE_EQ(info->pBtnBeginDate->frame().origin.y, 37.5);
}

TEST_F(InfoScreenTest, TagsSwipesAndThePickerMoveTheRange) {
  open({{"datetype", "1"}});
  ASSERT_TRUE(loadedAt("/web/history.htm"));
  // Three days: now − 3 days to yesterday; the page is asked again.
  info->kvxTagView->kvxTagView_setSelectIndex(0);
  EXPECT_EQ(info->nCurrentTagIndex, 0);
  ASSERT_TRUE(loadedAt("begindate=20231229&enddate=20231231"));
  // Swipes wrap: right on the first tag selects the last, left on the last the first.
  ui::SwipeGestureRecognizer swipe;
  swipe.direction = ui::SwipeRight;
  info->kvxOnSwipe_andView(swipe, *info->pWebView);
  EXPECT_EQ(info->nCurrentTagIndex, 2);
  ASSERT_TRUE(loadedAt("begindate=20231201&enddate=20231231"));
  swipe.direction = ui::SwipeLeft;
  info->kvxOnSwipe_andView(swipe, *info->pWebView);
  EXPECT_EQ(info->nCurrentTagIndex, 0);
  swipe.direction = ui::SwipeUp;
  info->kvxOnSwipe_andView(swipe, *info->pWebView);
  EXPECT_EQ(info->nCurrentTagIndex, 0);

  // The begin button opens the picker (tag 1); a begin whose gap passes the maximum puts the
  // end on the maximum (yesterday).
  screen.driver.tap(info->pBtnBeginDate.get());
  EXPECT_FALSE(info->pAlphaView->isHidden());
  EXPECT_EQ(info->kvxDatePicker->tag(), 1);
  png("info_date_picker");
  const double max = *info->kvxDatePicker->maximumDate();
  info->kvxDatePicker->setDate(max - 86400);
  info->shouldDatePickerChanged(*info->kvxDatePicker);
  EXPECT_DOUBLE_EQ(info->pEndDate, max);
  // The end button: begin = end − gap, not limited.
  // A tap on the overlay beside the picker closes it.
  info->OnBtnClick(*info->pAlphaView);
  EXPECT_TRUE(info->pAlphaView->isHidden());
  screen.driver.tap(info->pBtnEndDate.get());
  EXPECT_EQ(info->kvxDatePicker->tag(), 2);
  info->kvxDatePicker->setDate(max - 10 * 86400);
  info->shouldDatePickerChanged(*info->kvxDatePicker);
  EXPECT_DOUBLE_EQ(info->pBeginDate, max - 10 * 86400 - 172800);
  EXPECT_EQ(info->pBtnEndDate->currentTitle(), "2023-12-21");
  // A picker of another tag changes nothing.
  info->kvxDatePicker->setTag(0);
  const double before = info->pBeginDate;
  info->kvxDatePicker->setDate(max - 20 * 86400);
  info->shouldDatePickerChanged(*info->kvxDatePicker);
  EXPECT_DOUBLE_EQ(info->pBeginDate, before);
}

TEST_F(InfoScreenTest, ConfirmHandsTheRangeToThePageOrRefusesAReversedOne) {
  open({{"datetype", "1"}});
  ASSERT_TRUE(loadedAt("/web/history.htm"));
  screen.driver.tap(info->pBtnSearch.get());
  EXPECT_TRUE(ran("refreshhistorydata('20231225','20231231')")) << ::testing::PrintToString(scripts());
  // End before begin: the message, no script, the dates kept.
  info->pBeginDate = info->pEndDate + 86400;
  const size_t n = scripts().size();
  screen.driver.tap(info->pBtnSearch.get());
  screen.driver.settle();
  EXPECT_EQ(scripts().size(), n);
  EXPECT_TRUE(screen.driver.findByText("开始日期不能大于结束日期!\r\n请重新选择日期!"));
  png("info_date_refused");
}

TEST_F(InfoScreenTest, TitleButtonsByType) {
  struct Case {
    int64_t type;
    const char* text;      // the button's title ("" none)
    bool background;       // a background image
    double width;          // 0: not checked
    bool hidden;
  } cases[] = {
      {0, "", true, 0, false},          {2, "订阅", false, 0, false},   {4, "我要开户", false, 80, false},
      {5, "在线客服", false, 80, false}, {6, "筛选", false, 0, false},   {8, "", false, 0, true},
      {9, "", false, 0, true},          {11, "退出", false, 0, false},  {15, "查看地图", false, 80, false},
      {16, "一键清除", false, 80, false}, {12, "", false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    open({}, c.type);
    ASSERT_TRUE(title().fourthBtn());
    EXPECT_EQ(right().isHidden(), c.hidden);
    EXPECT_EQ(right().currentTitle(), c.text);
    EXPECT_EQ(right().backgroundImageForState(ui::ControlStateNormal) != nullptr, c.background);
    if (c.width > 0) {
      EXPECT_DOUBLE_EQ(right().frame().size.width, c.width);
    }
    if (c.type == 11) {
      EXPECT_DOUBLE_EQ(right().frame().size.height, 35);
    }
    EXPECT_FALSE(right().adjustsImageWhenHighlighted);
  }
}

TEST_F(InfoScreenTest, EightyPointButtonsKeepTheirRightEdge) {
  open({}, 12);
  const cg::Rect plain = right().frame();
  open({}, 4);
  EXPECT_DOUBLE_EQ(right().frame().origin.x + right().frame().size.width, plain.origin.x + plain.size.width);
  png("info_title_type4");
}

TEST_F(InfoScreenTest, Type99TextShrinksAndTheButtonsMove) {
  open({{"secondtext", "一个很长很长的按钮文字"}, {"firsttext", "返回列表"}}, 99, 99);
  const double w = title().frame().size.width;
  EXPECT_DOUBLE_EQ(right().frame().origin.x, w - 115);
  EXPECT_DOUBLE_EQ(right().frame().size.width, 100);
  EXPECT_EQ(right().contentHorizontalAlignment, ui::ContentHorizontalAlignment::Right);
  EXPECT_LT(right().titleLabel()->font().pointSize(), 15);
  EXPECT_DOUBLE_EQ(title().firstBtn()->frame().size.width, 100);
  EXPECT_EQ(title().firstBtn()->contentHorizontalAlignment, ui::ContentHorizontalAlignment::Left);
  png("info_title_type99");
  // A short text keeps its font.
  open({{"secondtext", "说明"}}, 99);
  EXPECT_EQ(right().currentTitle(), "说明");
  EXPECT_GE(right().titleLabel()->font().pointSize(), 12);
}

TEST_F(InfoScreenTest, RightButtonActions) {
  // 16: "clearKey();" only with a target.
  open({}, 16);
  ASSERT_TRUE(loadedAt());
  info->nsSecondURL = "x";
  tapRight();
  EXPECT_TRUE(ran("clearKey();"));
  // A script before an address.
  open({{"secondjsfuncname", "doSearch()"}}, 98);
  ASSERT_TRUE(loadedAt());
  tapRight();
  EXPECT_TRUE(ran("doSearch()"));
  EXPECT_TRUE(routed.empty());
  struct Link {
    const char* address;
    const char* routed;
  } links[] = {
      {"http://action:3201/?a=1", "3100:3201/?a=1"},
      {"http://tradeaction:3818/?b=2", "3102:3818/?b=2"},
      {"/zx/detail.htm", "3100:10061/?type=9&&fullscreen=1&&url=/zx/detail.htm"},
  };
  for (const auto& l : links) {
    routed.clear();
    open({{"secondurl", l.address}, {"secondjsfuncname", "notRun()"}}, 99);
    tapRight();
    EXPECT_EQ(routed, std::vector<std::string>{l.routed});
  }
  // Neither address nor script: nothing.
  routed.clear();
  open({}, 7);
  tapRight();
  EXPECT_TRUE(routed.empty());
  // Another tag goes to the router as its number.
  ui::Button other;
  other.setTag(3200);
  info->OnToolbarMenuClick(other);
  EXPECT_EQ(routed, std::vector<std::string>{"3200:"});
}

TEST_F(InfoScreenTest, TextSizePanelKeepsAndReplaysTheChoice) {
  auto config = KVXCSystermConfig::getShareClass();
  ASSERT_TRUE(config);
  if (!config->pDict()) config->setPDict(ns::Dictionary{});
  open({}, 1);
  ASSERT_TRUE(loadedAt());
  tapRight();
  auto* panel = info->view()->viewWithTag(kvxToolbarMoreView::kTag);
  ASSERT_TRUE(panel);
  EXPECT_EQ(static_cast<kvxToolbarMoreView*>(panel)->ayGridCell(),
            (std::vector<std::string>{"kvxFontSmall.png||80|", "kvxFontMiddle.png||100|", "kvxFontBig.png||125|"}));
  screen.driver.advance(1);  // the panel slides in
  png("info_text_size_panel");
  tapRight();
  EXPECT_FALSE(info->view()->viewWithTag(kvxToolbarMoreView::kTag));
  struct Case {
    int64_t command;
    const char* percent;
  } cases[] = {{80, "80%"}, {125, "125%"}, {150, "100%"}, {50, "100%"}};
  for (const auto& c : cases) {
    auto cell = kvxNineCellData::init();
    cell->cmdid = c.command;
    info->kvxNineGridView_clickCellData(nullptr, cell);
    const std::string want = std::string("document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust= '") + c.percent + "'";
    EXPECT_EQ(scripts().back(), want);
  }
  // Kept (encoded) in the page store and replayed when a type-1 page reports its title.
  EXPECT_NE(kvxWebSavedTextSizeScript().find("webkitTextSizeAdjust"), std::string::npos);
  const size_t n = scripts().size();
  info->kvxWebView_withTitle(*info->pWebView, "资讯");
  EXPECT_EQ(scripts().size(), n + 1);
  EXPECT_NE(scripts().back().find("100%"), std::string::npos);
}

TEST_F(InfoScreenTest, BackRules) {
  // The date bar closes the screen.
  open({{"datetype", "1"}});
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  info->OnReturnBack();
  screen.driver.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  // 98 with "closeself": the screen closes, then the link's message is sent.
  open({{"firsturl", "http://action:3200/?"}, {"closeself", "1"}, {"firsttext", "navGoBack"}}, 0, 98);
  info->OnReturnBack();
  screen.driver.settle();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(routed.back(), "3100:3200/?");
  // 99 with a script: it runs, nothing closes.
  open({{"firstjsfuncname", "goList()"}, {"firsttext", "列表"}}, 0, 99);
  ASSERT_TRUE(loadedAt());
  info->OnReturnBack();
  EXPECT_TRUE(ran("goList()"));
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

// A parent screen that answers "OnDealReturn:".
class InfoParentScreen : public KVXUIBaseViewController {
 public:
  std::string className() const override { return "InfoParentScreen"; }
  ns::Dictionary got;
};

TEST_F(InfoScreenTest, BackTellsTheParentScreen) {
  kvxRegisterClass("InfoParentScreen", "KVXUIBaseViewController", [] { return std::make_shared<InfoParentScreen>(); });
  kvxRegisterSelector("InfoParentScreen", "OnDealReturn:", [](ns::Object& o, const ns::Array& a) {
    if (!a.empty() && a[0].isDictionary()) static_cast<InfoParentScreen&>(o).got = a[0].dictionary();
    return ns::Value();
  });
  auto parent = std::make_shared<InfoParentScreen>();
  open({{"marker", "7"}});
  info->parentVC = parent;
  info->OnReturnBack();
  EXPECT_EQ(parent->got.find("marker") ? parent->got.find("marker")->stringValue() : "", "7");
}

TEST_F(InfoScreenTest, AccountTitleAndLoginState) {
  // No login: the title stays; the right button is hidden for a login page.
  open({{"kvxlogintype", "0"}, {"title", "持仓"}}, 99);
  EXPECT_TRUE(right().isHidden());
  EXPECT_EQ(info->getTitleText("持仓"), "持仓");
  kvxwebtest::logInOrdinary("10086", {});
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  // The literal backslash pairs stand between the title and the account.
  const std::string shown = info->getTitleText("持仓");
  EXPECT_EQ(shown.rfind("持仓\\r\\n", 0), 0u) << shown;
  EXPECT_EQ(shown.find('\r'), std::string::npos);
  // A login-state post of the page's mask: shown with the flag set, hidden without.
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_ChangeLoginState, ns::Value("1|0"));
  EXPECT_TRUE(right().isHidden());
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_ChangeLoginState, ns::Value("1"));
  EXPECT_FALSE(right().isHidden());
  // Another mask only refreshes the title.
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_ChangeLoginState, ns::Value("8|0"));
  EXPECT_FALSE(right().isHidden());
  png("info_account_title");
  KVXUserInfoDeal::SetTradeLogState(0, 1);
}

TEST_F(InfoScreenTest, TypeEightPostsTheShortCutOnLeaving) {
  std::vector<std::string> posted;
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification& n) {
    posted.push_back(n.object.stringValue());
  }, "KVXNotifi_ChangeShortCut");
  open({}, 8);
  EXPECT_TRUE(right().isHidden());
  nav->popViewControllerAnimated(false);
  screen.driver.settle();
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(posted, std::vector<std::string>{"GoBackOnLoad();"});
}

}  // namespace
