/*
 * Checks what reaches the analytics kit for each report the wrapper is asked to make. Most tests
 * run a table of cases: clear the kit's recorded calls, act on the wrapper, then compare the
 * recorded calls, and in some tests the agent's reports too. Wrapper and kit are both shared
 * instances, so the fixture resets them around every test and analytics starts switched off. Tests
 * that expect page, tab or event reports therefore switch it on first.
 */
#include "BDIUtilities.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AnalyticsKit.h"
#include "kvxTestBundle.h"
#include "kvxUIViewControllerPrivate.h"
#include "ui/View.h"
#include "ui/ViewController.h"

namespace {

// Poses as a screen of any class: the wrapper looks pages up by className(), so a table of names
// can be run without building the real screens.
struct ClassNamed : ui::ViewController {
  std::string name;
  explicit ClassNamed(std::string n) : name(std::move(n)) {}
  std::string className() const override { return name; }
};

// The reset before a test gives it the state of launch. The one after it also drops an agent that
// still refers to the finished test's local variables.
struct BDITest : ::testing::Test {
  BDIUtilities& bdi = BDIUtilities::shareInstance();
  kits::AnalyticsKit& kit = kits::AnalyticsKit::shared();
  void SetUp() override {
    bdi.resetForTests();
    kits::AnalyticsKit::resetForTests();
  }
  void TearDown() override {
    bdi.resetForTests();
    kits::AnalyticsKit::resetForTests();
  }
};

TEST_F(BDITest, RegistrationTakesTheKeyAndHostFromTheSettingsFile) {
  kvx::testing::TestBundle bundle;
  bundle.write("PLWASettings.plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>PLWABDIAppKey</key><string>k-123</string>"
               "<key>PLWABDIHost</key><string>bdi.test</string></dict></plist>");
  // Only the key and the host come from the file, the other six entries are fixed. The whole
  // dictionary is compared, so an entry too many fails as well.
  const ns::Dictionary want{{"appkey", "k-123"},       {"host", "bdi.test"},   {"port", "9090"},
                            {"scheme", "https"},       {"tls_cert_bypass", "NO"}, {"log_level", "verbose"},
                            {"target", "1"},           {"report_crash", "YES"}};
  EXPECT_EQ(ns::Value(BDIUtilities::registrationSettings()), ns::Value(want));
  bdi.registerBDI();
  EXPECT_TRUE(bdi.registered());
  EXPECT_TRUE(kit.registered());
  EXPECT_EQ(ns::Value(kit.settings()), ns::Value(want));
}

TEST_F(BDITest, WithoutTheSettingsFileTheKitRefusesToStart) {
  kvx::testing::TestBundle bundle;  // empty
  auto s = BDIUtilities::registrationSettings();
  EXPECT_EQ(s["appkey"].stringValue(), "");
  EXPECT_EQ(s["host"].stringValue(), "");
  // Registration is still attempted without the file; the refusal is read from the kit itself.
  bdi.registerBDI();
  EXPECT_FALSE(kit.registered());
}

// Analytics stays off for the whole table, since the fixture reset it and nothing here switches it
// on. Types 0 and 6 lie just outside the range 1 to 5 and must leave both the kit and the agent
// untouched.
TEST_F(BDITest, ApplicationStatesReachTheKitWhetherSwitchedOnOrNot) {
  struct Case {
    bool withApplication;
    uint64_t type;
    const char* call;  // nullptr: nothing
    bool handsApplication;
  } cases[] = {
      {false, 1, "appDidBecomeActive", false},   {false, 2, "appWillResignActive", false},
      {true, 3, "appWillEnterForeground", true}, {false, 3, "appWillEnterForeground", false},
      {true, 4, "appDidEnterBackground", true},  {true, 5, "appWillTerminate", true},
      {true, 0, nullptr, false},                 {true, 6, nullptr, false},
  };
  for (const auto& c : cases) {
    kit.clearCalls();
    std::vector<BDIUtilities::Report> told;
    // The agent writes into this pass's vector by reference. The next pass replaces the agent
    // before anything is reported, and TearDown drops the last one.
    bdi.setAgent([&](const BDIUtilities::Report& r) { told.push_back(r); });
    bdi.applicationState(c.withApplication, c.type);
    auto calls = kit.calls();
    if (!c.call) {
      EXPECT_TRUE(calls.empty()) << c.type;
      EXPECT_TRUE(told.empty()) << c.type;
      continue;
    }
    ASSERT_EQ(calls.size(), 1u) << c.type;
    EXPECT_EQ(calls[0].name, c.call);
    // The flag for the application is checked for types 3 to 5 only, where it is the call's single
    // argument.
    if (c.type >= 3) {
      ASSERT_EQ(calls[0].args.size(), 1u) << c.type;
      EXPECT_EQ(calls[0].args[0].boolValue(), c.handsApplication) << c.type;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, BDIUtilities::Report::Kind::AppState);
    EXPECT_EQ(told[0].params.intValue(), static_cast<int64_t>(c.type));
  }
}

// The lookup is exact: the home screen's class name in lower case finds nothing, and neither does
// an empty name.
TEST_F(BDITest, PageNamesOfTheMainScreens) {
  struct Case {
    const char* cls;
    const char* page;  // nullptr: none
  } cases[] = {
      {"kvxHomePageViewController", "理财"},      {"KVXIndexViewController", "行情"},
      {"kvxTradeMainViewController", "交易"},     {"kvxMineViewController", "我的"},
      {"kvxUITradeLogindViewController", "登录页面"}, {"kvxStockTradeViewController", "委托交易"},
      {"kvxUISearchStockCodeVCEx", "搜索"},       {"kvxUserStockEditViewController", "编辑自选"},
      {"kvxMenuViewController_iphone", "期货市场"}, {"kvxUIReportViewController_iphone", "板块详情"},
      {"kvxUISysLoginViewController", "手机验证"}, {"kvxWebViewController", nullptr},
      {"kvxhomepageviewcontroller", nullptr},     {"", nullptr},
  };
  for (const auto& c : cases) {
    auto page = BDIUtilities::pageNameOfClass(c.cls);
    if (c.page)
      EXPECT_EQ(page, std::optional<std::string>(c.page)) << c.cls;
    else
      EXPECT_FALSE(page) << c.cls;
  }
}

// The page table wins over a trace name, so the trade screen named "Trade" still goes out as 交易. A
// trace name equal to the class name counts as no name, because KVXUIBaseViewController gives
// exactly that to screens that have not named themselves. Type 2 reports nothing, even for a
// screen in the table.
TEST_F(BDITest, ScreensGoUnderTheirPageNameTraceNameOrNone) {
  bdi.setOpenBDI(true);
  struct Case {
    const char* cls;
    const char* trace;  // nullptr: none
    uint64_t type;
    const char* call;   // nullptr: nothing
    const char* mark;
  } cases[] = {
      {"kvxTradeMainViewController", nullptr, 0, "viewDidAppear", "交易"},
      {"kvxTradeMainViewController", "Trade", 1, "viewDidDisappear", "交易"},
      {"kvxWebViewController", "资讯", 0, "viewDidAppear", "资讯"},
      {"PlainScreen", "PlainScreen", 0, "viewDidAppear", ""},
      {"PlainScreen", nullptr, 1, "viewDidDisappear", ""},
      {"kvxMineViewController", nullptr, 2, nullptr, ""},
  };
  for (const auto& c : cases) {
    kit.clearCalls();
    ClassNamed vc(c.cls);
    // With no trace in the case the screen is left without any trace name, which is a different
    // state from an empty one.
    if (c.trace) setKvxVcTraceName(vc, std::string(c.trace));
    bdi.viewBDIAppear(vc, c.type);
    auto calls = kit.calls();
    if (!c.call) {
      EXPECT_TRUE(calls.empty()) << c.cls << " " << c.type;
      continue;
    }
    ASSERT_EQ(calls.size(), 1u) << c.cls;
    EXPECT_EQ(calls[0].name, c.call) << c.cls;
    ASSERT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(calls[0].args[1].stringValue(), c.mark) << c.cls << " " << (c.trace ? c.trace : "-");
  }
}

TEST_F(BDITest, OnlyCustomTitlesAndWebViewsPassWhileSwitchedOff) {
  std::vector<BDIUtilities::Report> told;
  bdi.setAgent([&](const BDIUtilities::Report& r) { told.push_back(r); });
  ClassNamed home("kvxHomePageViewController");
  auto page = ui::View::make(cg::Rect(0, 0, 10, 10));
  struct Case {
    const char* what;
    std::function<void()> act;
    // One number serves for both the kit's calls and the agent's reports: the agent must hear of
    // nothing that the kit did not get.
    size_t callsWhileOff;
  } cases[] = {
      {"page", [&] { bdi.viewBDIAppear(home, 0); }, 0},
      {"custom title", [&] { bdi.viewBDIAppearCustomTitle("活动", 0); }, 1},
      {"custom title, type 2", [&] { bdi.viewBDIAppearCustomTitle("活动", 2); }, 0},
      {"event", [&] { bdi.sendBDIEvent("MEvent", {{"id", "x"}}); }, 0},
      {"tab", [&] { bdi.tabBarSelectedIndex(3); }, 0},
      {"web view", [&] { bdi.jsWithWebView(*page, "https://m.example.com/"); }, 1},
  };
  for (const auto& c : cases) {
    kit.clearCalls();
    told.clear();
    c.act();
    EXPECT_EQ(kit.calls().size(), c.callsWhileOff) << c.what;
    EXPECT_EQ(told.size(), c.callsWhileOff) << c.what;
  }
  EXPECT_EQ(bdi.tabBarSelected(), 1) << "a tab chosen while off is not remembered";

  // Still switched off: type 1 under a custom title must arrive as a disappearance that carries
  // the title.
  bdi.viewBDIAppearCustomTitle("活动", 1);
  auto gone = kit.callsNamed("viewDidDisappear");
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].args[1].stringValue(), "活动");
}

// The cases depend on their order, as each index is compared with the one before. Index 5 is
// remembered without a report, so the 0 after it differs from the last index and is reported a
// second time.
TEST_F(BDITest, TabsAreReportedWhenTheIndexChanges) {
  bdi.setOpenBDI(true);
  struct Case {
    int64_t index;
    const char* id;  // nullptr: no report
    const char* name;
  } cases[] = {
      {1, nullptr, nullptr},          // the tab of launch
      {1, nullptr, nullptr},          //
      {0, "financial_management", "理财"},
      {0, nullptr, nullptr},          // the same again
      {5, nullptr, nullptr},          // outside the five: remembered, not reported
      {0, "financial_management", "理财"},
      {2, "transaction", "交易"},
      {3, "find", "发现"},
      {4, "mine", "个人网厅"},
      {1, "quotes", "行情"},
      {-1, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    kit.clearCalls();
    bdi.tabBarSelectedIndex(c.index);
    auto calls = kit.calls();
    // The index is stored in every case, also where no report goes out.
    EXPECT_EQ(bdi.tabBarSelected(), c.index);
    if (!c.id) {
      EXPECT_TRUE(calls.empty()) << c.index;
      continue;
    }
    ASSERT_EQ(calls.size(), 1u) << c.index;
    EXPECT_EQ(calls[0].name, "userAction");
    ASSERT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(calls[0].args[0].stringValue(), "MEvent");
    const ns::Value want = ns::Dictionary{{"id", c.id}, {"params", ns::Dictionary{{"name", c.name}}}};
    EXPECT_EQ(calls[0].args[1], want) << c.index;
  }
}

TEST_F(BDITest, ReadsPastAnArraysEndAreReportedWithTheStackWhileSwitchedOn) {
  const ns::Value list = ns::Array{ns::Value(1), ns::Value(2)};
  const ns::Value dict = ns::Dictionary{{"a", 1}};
  // The array has two entries, so index 1 is the last good read and index 2 the first one past the
  // end. The dictionary shows that only arrays are guarded.
  struct Case {
    const char* what;
    bool on;
    std::function<ns::Value()> read;
    size_t reports;
  } cases[] = {
      {"within the array", true, [&] { return list.at(1); }, 0},
      {"at the end", true, [&] { return list.at(2); }, 1},
      {"far past the end", true, [&] { return list.at(1000); }, 1},
      {"past the end, switched off", false, [&] { return list.at(2); }, 0},
      {"not an array", true, [&] { return dict.at(5); }, 0},
  };
  for (const auto& c : cases) {
    kit.clearCalls();
    // Switch and cleared calls come before the read, so the reports counted below belong to this
    // read alone.
    bdi.setOpenBDI(c.on);
    ns::Value got = c.read();
    auto reports = kit.callsNamed("userAction");
    ASSERT_EQ(reports.size(), c.reports) << c.what;
    if (c.reports == 0) continue;
    EXPECT_TRUE(got.isNull()) << c.what;
    EXPECT_EQ(reports[0].args[0].stringValue(), "crash_ios");
    const ns::Value& reason = reports[0].args[1]["params"]["crash_reason"];
    ASSERT_TRUE(reason.isArray()) << c.what;
    EXPECT_GE(reason.count(), 2u) << c.what;
    // The loop stays below count(); a read past the end here would itself set off the guard under
    // test.
    for (size_t i = 0; i < reason.count(); ++i) EXPECT_FALSE(reason.at(i).stringValue().empty());
  }

  // From another thread too.
  bdi.setOpenBDI(true);
  kit.clearCalls();
  // The join comes before the count, so the read has finished on its own thread by the time the
  // calls are looked at.
  std::thread([&] { (void)list.at(7); }).join();
  EXPECT_EQ(kit.callsNamed("userAction").size(), 1u);
}

}  // namespace
