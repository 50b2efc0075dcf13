/*
 * Opens the settings screens by their numbers and checks the hosted view, title, title-bar button
 * and form rectangle, then follows values from the controls into the settings, the channels and
 * the files. HostTest::open sends a number and returns the host on top, and formOf reaches its
 * form, whose controls are found by tag. For the quote view on a phone it is pop() that stores a
 * choice, so stored values are checked after it. The refresh interval is held by g_nRequestTimer,
 * kvxTechSetting and the refresh setting behind the key path, and the tests set those they depend
 * on before opening a screen.
 */
#include "kvxBaseSetViewController.h"

#include <atomic>

#include "KVXUIBaseTitleView.h"
#include "device/Device.h"
#include "kvxHQSetView.h"
#include "kvxSettingTestSupport_test.h"
#include "kvxThemeIndex.h"

namespace {

using namespace std::chrono_literals;

using settest::SettingFixture;

struct HostTest : SettingFixture {
  // Sends the number with its options, lets the screen settle and takes the top controller as a
  // host. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
  // returns a value; the result can be null after a failure.
  std::shared_ptr<kvxBaseSetViewController> open(int64_t n, const ns::Value& w = ns::Value()) {
    send(n, w);
    settle();
    auto host = top<kvxBaseSetViewController>();
    EXPECT_TRUE(host) << n;
    return host;
  }
};

TEST_F(HostTest, TheNumberChoosesTheViewAndTheTitle) {
  struct Case {
    int64_t number;
    const char* viewClass;
    const char* title;
  } cases[] = {
      {5802, "kvxHQSetView", "行情设置"},          {5803, "kvxKLineSetView", "K线设置"},
      {5807, "kvxSendToFriendView", "好友推荐"},
      {5810, "kvxServerSettingView", "服务器设置"},  {10311, "kvxServerSettingView", "服务器设置"},
      {5815, "kvxCheckServerListView", "服务器测速"}, {10312, "kvxCheckServerListView", "服务器测速"},
      {5818, "kvxSystemSettingView", "行情设置"},    {10313, "kvxSystemSettingView", "行情设置"},
  };
  // Each screen is popped before the next opens, so top() cannot return the host of an earlier
  // case.
  for (const auto& c : cases) {
    auto host = open(c.number);
    ASSERT_TRUE(host && host->kvxSetView()) << c.number;
    EXPECT_EQ(host->kvxSetView()->className(), c.viewClass) << c.number;
    EXPECT_EQ(host->nsTitle(), c.title) << c.number;
    EXPECT_EQ(host->nMsgType(), c.number);
    EXPECT_TRUE(host->hidesBottomBarWhenPushed);
    if (c.number == 5815) png("settings_speedtest");
    pop();
  }
}

// Runs through the sources of a title for 5802: the given option, the default, then the string
// table.
TEST_F(HostTest, TitlesFromTheOptionsTheStringTableAndTestMode) {
  auto given = open(5802, ns::Value(ns::Dictionary{{"title", "我的行情"}}));
  EXPECT_EQ(given->nsTitle(), "我的行情");
  pop();
  // An empty option counts as no title, so the default shows.
  auto empty = open(5802, ns::Value(ns::Dictionary{{"title", ""}}));
  EXPECT_EQ(empty->nsTitle(), "行情设置");
  pop();
  bundle.table("kvxLocalizable", "\"Fuction:5802\" = \"刷新频率\";\n\"Fuction:5810\" = \"站点\";\n");
  // The screens opened above may have left string table lookups cached; without the reset the new
  // rows could go unseen.
  kvxResetResourceCachesForTests();
  EXPECT_EQ(open(5802)->nsTitle(), "刷新频率");
  pop();
  // The server screens keep their own title, whatever is given.
  EXPECT_EQ(open(5810, ns::Value(ns::Dictionary{{"title", "x"}}))->nsTitle(), "服务器设置");
  pop();
  // Set last, because the flag is global and would change the server title expected above.
  g_bTestServerMode.store(true);
  EXPECT_EQ(open(10311)->nsTitle(), "服务器设置(测)");
}

TEST_F(HostTest, TheServerScreensAddButtonOpensTheSpeedTest) {
  auto server = open(5810);
  EXPECT_TRUE(server->respondsToOnBtnAddStock());
  ASSERT_TRUE(server->addButton());
  EXPECT_FALSE(server->addButton()->isHidden());
  screen.driver.tap(server->addButton().get());
  settle();
  auto speed = top<kvxBaseSetViewController>();
  ASSERT_TRUE(speed);
  EXPECT_EQ(speed->nMsgType(), 5815);
  // Two pops: the first leaves the speed test, the second the server list beneath it.
  pop();
  pop();
  auto quotes = open(5802);
  EXPECT_FALSE(quotes->respondsToOnBtnAddStock());
  // Either state is accepted: the button was not made at all, or it exists but is hidden.
  EXPECT_TRUE(!quotes->addButton() || quotes->addButton()->isHidden());
  // Calls the action directly, as no visible button leads to it here. The pointer comparison below
  // shows that no screen was pushed, not even another host.
  quotes->OnBtnAddStock();
  settle();
  EXPECT_EQ(top().get(), quotes.get());
}

// Builds the host by hand instead of sending the number. The number must be set before the push,
// since the view class has to be chosen before the view loads.
TEST_F(HostTest, AnotherNumberGivesThePlainViewWithoutTitle) {
  auto host = std::make_shared<kvxBaseSetViewController>();
  host->setNMsgType(4242);
  kvxCurrentNavController()->pushViewController(host, false);
  settle();
  ASSERT_TRUE(host->kvxSetView());
  EXPECT_EQ(host->kvxSetView()->className(), "kvxUIBaseSetView");
  EXPECT_EQ(host->nsTitle(), "");
  // The plain view does have a form, but no table configuration has filled it.
  EXPECT_TRUE(host->kvxSetView()->kvxTableView()->tablelist.empty());
}

// Form rectangles are in the view's own coordinates, so the 64 of the frame's origin does not
// appear in them. For the 300 by 400 frame, theme 0 takes 10 from each side and 5 from top and
// bottom, giving 280 by 390. A tablet halves the width: 300 becomes 150, and 280 becomes 140.
TEST_F(HostTest, TheFormIsInsetOnlyInTheDarkSchemeAndHalfWideOnATablet) {
  struct Case {
    int32_t theme;
    dev::InterfaceIdiom idiom;
    cg::Rect form;
  } cases[] = {
      {0, dev::InterfaceIdiom::Phone, {10, 5, 280, 390}},
      {1, dev::InterfaceIdiom::Phone, {0, 0, 300, 400}},
      {1, dev::InterfaceIdiom::Pad, {0, 0, 150, 400}},
      {0, dev::InterfaceIdiom::Pad, {10, 5, 140, 390}},
  };
  for (const auto& c : cases) {
    // Theme and device are set before the view is created, so that its whole construction and
    // layout see them.
    kvxSetCurrentThemeIndex(c.theme);
    dev::modifyFacts([&](dev::DeviceFacts& f) { f.idiom = c.idiom; });
    auto v = std::make_shared<kvxHQSetView>();
    v->setFrame({0, 64, 300, 400});
    EXPECT_EQ(v->kvxTableView()->frame(), c.form) << c.theme << " " << int(c.idiom);
    // An empty rectangle changes nothing.
    v->setFrame({0, 0, 0, 0});
    EXPECT_EQ(v->frame(), (cg::Rect{0, 64, 300, 400}));
  }
}

// --- the refresh views ---

using Ticks = settest::RefreshTicks;

// Returns null when the host or its view is absent, so a test needs one check before it uses the
// form.
std::shared_ptr<kvxUIVCBaseView> formOf(const std::shared_ptr<kvxBaseSetViewController>& host) {
  return host && host->kvxSetView() ? host->kvxSetView()->kvxTableView() : nullptr;
}

// Follows one choice from the drop list through the settings, the saved file and a connected
// channel's timer. The manual clock makes the ticks countable.
TEST_F(HostTest, ChoosingTenAtThreeRestartsEveryChannelsRefresh) {
  // The settings, the global and the key-path value start out equal, so the 10 found in each of
  // them later can only come from the choice.
  g_nRequestTimer.store(3);
  kvxTechSetting::getInstance()->setNRequestTimer(3);
  kvxSetRefreshSetting(3);
  auto hq = kvxMoblieStockComm::getShareInstance(1);
  auto ticks = std::make_shared<Ticks>();
  hq->addObj(ticks);
  hq->onInitGCDDataSocket();
  // The channel must be connected before the screen opens, or a missing tick could mean a missing
  // connection.
  ASSERT_TRUE(until([&] { return ticks->connected.load() > 0; }));

  auto host = open(5802);
  auto form = formOf(host);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->getComBoxText(3000), "3");
  auto list = std::dynamic_pointer_cast<kvxUIDroplistView>(form->getViewWithTag(3000));
  ASSERT_TRUE(list && list->ayData());
  EXPECT_EQ(*list->ayData(), kvxRefreshIntervalTitles());
  png("settings_quote_refresh");
  // Index 3 counts from the off entry: 关闭, 3, 5, 10.
  pick(*form, 3000, 3);  // "10"
  EXPECT_EQ(kvxTechSetting::getInstance()->nRequestTimer(), 3);  // a phone stores on leaving
  pop();
  // Read after the pop, so ticks of the old 3 s timer are not counted as new ones.
  const int before = ticks->refreshes.load();
  EXPECT_EQ(kvxTechSetting::getInstance()->nRequestTimer(), 10);
  EXPECT_EQ(g_nRequestTimer.load(), 10);
  EXPECT_EQ(kvxRefreshSetting(), 10);
  auto saved = kvxLoadDictionaryPlist("kvxCustomSetting");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->get("RequestTimer").stringValue(), "10");

  // The restarted timer ticks every 10 s (leaving the screen took up to a second of it).
  screen.clock.advance(8s);
  EXPECT_FALSE(until([&] { return ticks->refreshes.load() > before; }, 50ms));
  screen.clock.advance(2s);
  ASSERT_TRUE(until([&] { return ticks->refreshes.load() == before + 1; }));
  screen.clock.advance(10s);
  ASSERT_TRUE(until([&] { return ticks->refreshes.load() == before + 2; }));
  hq->removeObj(ticks);
}

TEST_F(HostTest, UnchangedAndOffChangeNothing) {
  auto tech = kvxTechSetting::getInstance();
  tech->setNRequestTimer(0);
  kvxSetRefreshSetting(77);  // a sentinel: any key-path setting would replace it
  auto host = open(5802);
  auto form = formOf(host);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->getComBoxText(3000), "关闭");
  pick(*form, 3000, 0);
  // Returns false although saving was asked for: the shown "关闭" means 0, which equals the stored
  // interval, so the function returns before it writes or notifies.
  EXPECT_FALSE(kvxStoreRefreshInterval(*form, true));
  pop();
  EXPECT_EQ(kvxRefreshSetting(), 77);
  EXPECT_EQ(tech->nRequestTimer(), 0);
  // No file exists, so neither the direct call nor leaving the screen saved the settings.
  EXPECT_FALSE(kvxLoadDictionaryPlist("kvxCustomSetting"));
}

TEST_F(HostTest, AnIntervalOutsideTheListIsKeptOnLeaving) {
  auto tech = kvxTechSetting::getInstance();
  tech->setNRequestTimer(7);
  kvxSetRefreshSetting(77);
  // 7 goes before 10, the first larger entry. 45 is larger than the whole list and goes to its
  // end, and -2 counts as off, which the list already has.
  EXPECT_EQ(kvxRefreshIntervalList(7), (std::vector<std::string>{"关闭", "3", "5", "7", "10", "15", "20", "25", "30"}));
  EXPECT_EQ(kvxRefreshIntervalList(45).back(), "45");
  EXPECT_EQ(kvxRefreshIntervalList(-2), kvxRefreshIntervalTitles());
  auto host = open(5802);
  EXPECT_EQ(formOf(host)->getComBoxText(3000), "7");
  // Leaving does run the store, but the form shows "7", so the interval read back equals the
  // stored one and the sentinel survives.
  pop();
  EXPECT_EQ(tech->nRequestTimer(), 7);
  EXPECT_EQ(kvxRefreshSetting(), 77);
}

TEST_F(HostTest, ATabletStoresTheChoiceAtOnce) {
  dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Pad; });
  kvxTechSetting::getInstance()->setNRequestTimer(3);
  auto v = std::make_shared<kvxHQSetView>();
  // The view sits in the window without a host, so no leaving of a screen can store the value. It
  // can only arrive through the drop list's callback.
  screen.window->addSubview(v);
  v->setFrame({0, 64, 768, 600});
  pick(*v->kvxTableView(), 3000, 7);  // "30"
  EXPECT_EQ(kvxTechSetting::getInstance()->nRequestTimer(), 30);
}

// Loads each control from a distinct value where it can, so that two mixed-up tags would show,
// then saves through the button and reads the settings and both files.
TEST_F(HostTest, TheSystemViewLoadsAndSavesTheChartSettings) {
  auto tech = kvxTechSetting::getInstance();
  tech->setNRequestTimer(5);
  tech->setNKLineChuQuan(1);
  tech->setNTechCustomDay(2);
  tech->setNTechCustomMin(3);
  tech->setNDateMargin(6);
  auto host = open(5818);
  auto form = formOf(host);
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->getCheckBoxValue(7000));
  EXPECT_EQ(form->GetEidtorText(2000).value_or(""), "2");
  EXPECT_EQ(form->GetEidtorText(2001).value_or(""), "3");
  EXPECT_EQ(form->GetEidtorText(2002).value_or(""), std::to_string(tech->getTechParamSettingMAnum()));
  EXPECT_EQ(form->GetEidtorText(2005).value_or(""), "6");
  EXPECT_EQ(form->getComBoxText(3000), "5");
  EXPECT_EQ(form->getComBoxText(3001), "普通");  // no "KMKM" file yet
  png("settings_system");

  form->setCheckBoxValue(false, 7000);
  // This view stores a day count of 0, which kvxKLineSetView would refuse.
  form->setEditorText("abc", std::nullopt, 2000);  // not a number: 0
  form->setEditorText("15", std::nullopt, 2001);
  form->setEditorText("4", std::nullopt, 2002);
  form->setEditorText("12", std::nullopt, 2005);
  pick(*form, 3001, 1);
  auto save = form->getViewWithTag(6000);
  ASSERT_TRUE(save);
  // The tap goes through OnButtonClick, so the values are stored while the screen is still open.
  screen.driver.tap(save.get());
  settle();
  EXPECT_EQ(lastBoxText(), "保存成功!");
  EXPECT_EQ(tech->nKLineChuQuan(), 0u);
  EXPECT_EQ(tech->nTechCustomMin(), 15u);
  EXPECT_EQ(tech->getTechParamSettingMAnum(), 4);
  EXPECT_EQ(tech->nDateMargin(), 12);
  auto kmkm = kvxLoadDictionaryPlist("KMKM");
  ASSERT_TRUE(kmkm);
  EXPECT_EQ(kmkm->get("KMKMNormal").stringValue(), "1");
  auto saved = kvxLoadDictionaryPlist("kvxCustomSetting");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->get("TechCustomDay").stringValue(), "0");

  // A count outside 0 to 5 leaves the old one.
  form->setEditorText("9", std::nullopt, 2002);
  // Stores the whole form again, so "KMKM" is rewritten from the drop list, still at index 1.
  host->kvxSetView()->onReadWriteSettingValue(false);
  EXPECT_EQ(tech->getTechParamSettingMAnum(), 4);
  // Loading again reads "KMKM" from its file, and the "1" there selects the second kind.
  host->kvxSetView()->onReadWriteSettingValue(true);
  EXPECT_EQ(form->getComBoxText(3001), "信用");
}

}  // namespace
