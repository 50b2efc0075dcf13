// The router's own table through recording fakes of the later layers' screens, on the test
// clock: screens by class with their page, show type, reuse, properties and presentation,
// the functions that run at once, and the page-requested numbers behind the confirmation.
#include <gtest/gtest.h>

#include <filesystem>

#include "KVXUIBaseTabBarViewController.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIMessage.h"
#include "device/Location.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Plist.h"
#include "kvxHttpPrivate.h"
#include "kvxKeyboardView.h"
#include "kvxNSLocation.h"
#include "kvxResourcePath.h"
#include "kvxStockInfo.h"
#include "kvxOwnTableTestSupport_test.h"
#include "kvxSystermTestSupport_test.h"
#include "kvxThemeIndex.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Pasteboard.h"
#include "ui/ScrollView.h"

namespace {

using namespace systest;
using namespace owntest;

// The file is read back after each send, so the test covers both the parsing of "a=1&&b=2" and the
// plist on disk.
TEST_F(OwnTableTest, TabBarStateIsWrittenAndTheToolBarReloaded) {
  auto tabs = std::make_shared<KVXUIBaseTabBarViewController>();
  KVXAppObj::getShareInstance()->setRootTabBarController(tabs);
  send(1901, ns::Value("a=1&&b=2"));
  auto read = ns::readPlistFile(kvxHttpfilePathSite("kvxTabbarStatusFile"));
  ASSERT_TRUE(read && read->isDictionary());
  EXPECT_EQ((*read)["a"], ns::Value("1"));
  EXPECT_EQ((*read)["b"], ns::Value("2"));
  // Without parameters an empty dictionary must replace the two entries written before.
  send(1901);
  read = ns::readPlistFile(kvxHttpfilePathSite("kvxTabbarStatusFile"));
  ASSERT_TRUE(read && read->isDictionary());
  EXPECT_TRUE(read->dictionary().empty());
}

TEST_F(OwnTableTest, DiscoverAndSettingsTabsComeBackToTheirRoots) {
  // The extra screen gives popToRootViewControllerAnimated something to remove; otherwise the
  // stack would read "MineRoot" from the start.
  pushPlain(mine, "Deep");
  send(5801);
  settle();
  EXPECT_EQ(names(mine->viewControllers()), "MineRoot");
  EXPECT_EQ(g_ayOpenedVC.back(), mine->topViewController());
}

TEST_F(OwnTableTest, MobileLogoutClearsTheStoredNumberAndAsksTheGate) {
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  send(10314);
  // The entry is expected to hold empty text, which shows that it was overwritten and not deleted.
  EXPECT_EQ(kvxKeyChain::load("com.kvx.logmobile"), ns::Value(""));
  EXPECT_TRUE(kvxKeyChain::load("com.kvx.userinfo").isDictionary());
  // The single trace entry carries number 0, the number ownForgetMobile gives the gate, and not
  // the 10314 that was sent.
  EXPECT_EQ(hookTrace, std::vector<std::string>{"mobile:0"});
}

TEST_F(OwnTableTest, OtherApplicationsAndTheme) {
  // The first request has an app address that cannot be opened and falls back to the download. The
  // second has two empty addresses and opens nothing. The third opens the app, so its download
  // address is not tried. Three sends therefore leave two opened addresses.
  send(10073, ns::Value("appurl=nope%3A%2F%2Fx&&downloadurl=https%3A%2F%2Fd.example%2Fapp"));
  send(10073, ns::Value("appurl=&&downloadurl="));
  send(10073, ns::Value("appurl=https%3A%2F%2Fa.example&&downloadurl=https%3A%2F%2Fd.example%2Fapp"));
  EXPECT_EQ(ui::URLOpener::shared().openedURLs(),
            (std::vector<std::string>{"https://d.example/app", "https://a.example"}));
  std::vector<std::string> themes;
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [&](const ns::Notification& n) { themes.push_back(n.object.stringValue()); }, "KVXNotifi_ChangeTheme");
  // A request without parameters leaves ownTheme before anything is set.
  send(10083);
  send(10083, ns::Value("skintype=1"));
  // The observer's lambda refers to the local vector, so it has to be removed before the test
  // ends.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_TRUE(kvxThemeIsWhite());
  EXPECT_EQ(themes.back(), "1");
  // The theme index is shared by the whole process and is set back to 0 for the tests that follow.
  kvxSetCurrentThemeIndex(0);
}

// One file is placed in each of three folders: documents, caches and the local site. "clearall=1"
// must remove the last two and keep the first.
TEST_F(OwnTableTest, ClearingFilesLeavesTheDocuments) {
  auto docs = ns::documentsDirectory() + "/keep.plist";
  ns::writeFile(docs, std::string_view("x"));
  auto cache = ns::cachesDirectory() + "/old.bin";
  ns::writeFile(cache, std::string_view("x"));
  auto site = kvxHttpfilePathSite("page.htm");
  ns::writeFile(site, std::string_view("x"));
  auto sender = std::make_shared<FakeScreen>("kvxWebViewController");
  send(10074, ns::Value("clearall=1&&JsFuncName=done()"), ns::Value(sender));
  settle();
  settle(1);
  EXPECT_TRUE(std::filesystem::exists(docs));
  EXPECT_FALSE(std::filesystem::exists(cache));
  EXPECT_FALSE(std::filesystem::exists(site));
  // The script arrives at the object passed as sender, which is how a page learns that the
  // clearing is done.
  EXPECT_EQ(sender->arg("kvxStringByEvaluatingJavaScriptFromString:"), ns::Value("done()"));
}

TEST_F(OwnTableTest, AccountKindSwitchesOrLogsInFirst) {
  int changes = 0;
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification&) { ++changes; },
                                                      "KVXNotifi_ChangeAccountType");
  // Account type 2 tests login bit 8, which is not set yet. The request goes to the mobile gate
  // and then to trade login type 1, so no change is announced.
  send(10079, ns::Value("accounttype=2"));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(hookTrace, (std::vector<std::string>{"mobile:10079", "trade:10079/1"}));
  // Setting bit 8 by hand stands for a finished margin login, after which the same request
  // switches the kind at once.
  KVXUserInfoDeal::SetTradeLogState(1, 8);
  send(10079, ns::Value("accounttype=2"));
  EXPECT_EQ(kvxCurrentTradeAccountKind(), 1);
  send(10079, ns::Value("accounttype=5"));  // unknown: the ordinary kind, no check
  EXPECT_EQ(kvxCurrentTradeAccountKind(), 0);
  // The second and third requests each announce a change, the first does not.
  EXPECT_EQ(changes, 2);
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(OwnTableTest, LoginThenOpen) {
  recordOpens();
  // A row holds the parameters, the login bits set beforehand, the gate and login calls expected
  // in their order, and the addresses expected to open. An empty trace means that no login was
  // asked.
  struct Case {
    const char* params;
    uint64_t loggedIn;
    std::vector<std::string> trace;
    std::vector<std::string> opens;
  };
  const Case cases[] = {
      // Without "logintype": type 1; "url=" takes the rest of the text.
      {"x=1&&url=a&&b=c", 1, {}, {"a&&b=c"}},
      {"url=a%20b", 0, {"mobile:10090", "trade:3230/0"}, {}},
      {"logintype=2&&url=m.htm", 8, {}, {"m.htm"}},
      {"logintype=2&&url=m.htm", 0, {"mobile:10090", "trade:3230/1"}, {}},
      {"logintype=8&&JsFuncName=f()", 0, {"mobile:10090", "trade:3230/8"}, {}},
      {"logintype=9&&url=c.htm", 8 | 32, {}, {"c.htm"}},
      {"logintype=9&&url=c.htm", 8, {"trade:3230/9"}, {}},
      // The margin login replays 10090 itself.
      {"logintype=9&&url=c.htm", 0, {"mobile:10090", "trade:10090/1"}, {}},
      {"logintype=16&&url=o.htm", 8, {}, {"o.htm"}},
      {"logintype=16&&url=o.htm", 0, {"trade:3230/16"}, {}},
      {"logintype=3&&url=r.htm", 0, {"mobile:3230"}, {"r.htm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    hookTrace.clear();
    opened.clear();
    // Clearing all four bits first keeps each row independent of the one before it.
    KVXUserInfoDeal::SetTradeLogState(0, 1 | 8 | 32 | 64);
    // The mask may set several logins in one call: 8 | 32 gives type 9 both of the logins it
    // needs, so its address opens with an empty trace.
    if (c.loggedIn) KVXUserInfoDeal::SetTradeLogState(1, c.loggedIn);
    send(10090, ns::Value(c.params));
    EXPECT_EQ(hookTrace, c.trace);
    EXPECT_EQ(opened, c.opens);
  }
  // The margin login done, the replay goes on to the second login.
  hookTrace.clear();
  // Bit 8 is set and 10090 is sent by hand, as the replay after the margin login would do. Just
  // the second login, type 9, is left to ask.
  KVXUserInfoDeal::SetTradeLogState(1, 8);
  send(10090, ns::Value("logintype=9&&url=c.htm"));
  EXPECT_EQ(hookTrace, std::vector<std::string>{"trade:3230/9"});
  // "quittrade" logs the ordinary account out first.
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  hookTrace.clear();
  send(10090, ns::Value("quittrade=1&&url=q.htm"));
  // Bit 1 was set just before, so the mobile and trade calls in the trace appear because
  // "quittrade" cleared it.
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(1));
  EXPECT_EQ(hookTrace, (std::vector<std::string>{"mobile:10090", "trade:3230/0"}));
  // The gate keeps what it takes.
  sysLoginAnswer = -1;
  hookTrace.clear();
  send(10090, ns::Value("logintype=2&&url=m.htm"));
  // A gate that takes the request ends it there: no trade login follows in the trace.
  EXPECT_EQ(hookTrace, std::vector<std::string>{"mobile:10090"});
}

TEST_F(OwnTableTest, ValidityQueryIsReusedAndRowDetailLaysOutAgain) {
  kvxSetCurrentNavController(mine);
  send(5808);
  settle();
  auto first = lastMade("kvxCommRequstViewController");
  ASSERT_TRUE(first);
  // Another screen is put on top, so the second 5808 has to bring the old one back and not merely
  // find it already showing.
  pushPlain(mine, "Other");
  send(5808);
  settle();
  EXPECT_EQ(madeCount("kvxCommRequstViewController"), 1u);
  EXPECT_EQ(mine->topViewController(), first);

  // The type and index are given as integers here, while the handler reads them through their text
  // form.
  ns::Dictionary row{{"kvxMsgType", ns::Value(int64_t{3304})}, {"CurIndex", ns::Value(int64_t{2})},
                     {"GridDATA", ns::Value(ns::Array{ns::Value("r")})}};
  send(6808, ns::Value(row));
  settle();
  auto detail = lastMade("kvxUIListDetailViewController");
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->nMsgType(), 3304);
  EXPECT_EQ(detail->arg("setNCurIndex:"), ns::Value(int64_t{2}));
  EXPECT_EQ(getVcShowType(*detail).value_or(""), "3304");
  // The same row again must reuse the screen with show type "3304", and the reuse shows in the
  // LoadLayoutView call.
  send(6808, ns::Value(row));
  settle();
  EXPECT_EQ(madeCount("kvxUIListDetailViewController"), 1u);
  EXPECT_TRUE(detail->told("LoadLayoutView"));
}

TEST_F(OwnTableTest, PageRequestsOfDestructiveNumbersWaitForTheConfirmation) {
  auto page = std::make_shared<FakeView>("kvxBaseUIWebView");
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  // The page sends link number 3100 with "10314" as its payload, so the inner number is the one
  // that needs the confirmation.
  KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::Page, 3100, ns::Value("10314"), ns::Value(page));
  settle();
  // The stored number must still be there before the box is answered, which proves that the action
  // waits.
  EXPECT_EQ(kvxKeyChain::load("com.kvx.logmobile"), ns::Value("13800000000"));
  auto boxes = KVXUIMessageBox::shownBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back()->m_nsContent(), "页面请求退出手机号登录，确定继续？");
  // Pressing the OK button runs the held request, and the stored number is then empty.
  boxes.back()->OnButtonClick(boxes.back()->ButtonOK().get());
  settle(0.5);
  EXPECT_EQ(kvxKeyChain::load("com.kvx.logmobile"), ns::Value(""));
}

}  // namespace
