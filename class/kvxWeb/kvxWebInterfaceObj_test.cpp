// The script bridge's table and handlers, and the native actions it shares with the local
// server, with a recording router installed where the application installs its own.
#include "kvxWebInterfaceObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "KVXUIMessageBox.h"
#include "dispatch/Queue.h"
#include "foundation/FileManager.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Plist.h"
#include "kvxAppRoutes.h"
#include "kvxHTTPData.h"
#include "kvxHttpPrivate.h"
#include "kvxLocalService.h"
#include "kvxMoblieStockComm.h"
#include "kvxRouterAllowList.h"
#include "kvxSelector.h"
#include "kvxSocketDataDelegate.h"
#include "kvx_testing.h"
#include "kvxlocalHTTPServer.h"
#include "ui/ApplicationDelegate.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

using namespace std::chrono_literals;

namespace {

// The constant exists so that registerReset runs during static initialisation, before any test.
// The callback puts back the process-wide state these tests change: page store, routes, local
// servers and recorded app events.
const bool kWebInterfaceReset = kvx::testing::registerReset("kvxWebInterfaceObj", [] {
  kvxHTTPData::resetForTests();
  kvxResetAppRoutesForTests();
  kvxlocalHTTPServer::resetForTests();
  ui::AppEvents::resetForTests();
});

// One call of the router as the recording handler saw it.
struct RoutedMsg {
  int64_t msg;
  std::string wParam;
  ns::Value lParam;
  // Not an argument of the router call; the handler reads it from kvxCurrentMsgOrigin while the
  // message is being delivered.
  kvxMsgOrigin origin;
};

// A web page screen by its class name, holding a page view.
class BridgeWebScreen : public ui::ViewController {
 public:
  // Must match the class name under which showWebScreen registers "pWebView", or the page view
  // would not be found through this screen.
  std::string className() const override { return "kvxWebViewController"; }
};
class BridgePageView : public ns::Object, public kvxSocketDataDelegate {
 public:
  // Must match the class name under which showWebScreen registers "closeCurHTTPWebView".
  std::string className() const override { return "kvxHTTPWebView"; }
  // Counts the closeCurHTTPWebView calls.
  int closed = 0;
};

// Installs a router that records instead of acting, so a test can call the bridge, drain the main
// queue with settle() and compare what arrived in routed.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler captures this, so it must not outlive the fixture; TearDown takes it out again.
    kvxSetRouterHandler([this](int64_t msg, const ns::Value& w, const ns::Value& l) {
      routed.push_back({msg, w.stringValue(), l, kvxCurrentMsgOrigin()});
    });
  }
  void TearDown() override { kvxResetAppRoutesForTests(); }
  // Goes through the public entry, so name lookup and case folding are tested along with the
  // handler. The default origin is empty, which counts as a page from elsewhere.
  std::optional<std::string> call(std::string_view name, std::string_view arg, std::string_view origin = {}) {
    return kvxWebInterfaceObj::getShareInstance()->kvxCallNativeFuctionFromWeb(name, arg, origin);
  }
  // Runs what the service posted to the main queue.
  void settle() { gcd::runMainLoopUntil([] { return gcd::drainMainQueue() == 0; }, 5000ms); }
  // Missing or bad text gives an empty dictionary, so a failed call shows up as a failed
  // comparison and not as a crash.
  ns::Dictionary json(const std::optional<std::string>& text) {
    if (!text) return {};
    auto v = ns::parseJson(*text);
    return v.value && v.value->isDictionary() ? v.value->dictionary() : ns::Dictionary();
  }
  // A web page screen on top of the current navigation controller, with its page view.
  std::shared_ptr<BridgePageView> showWebScreen() {
    auto page = std::make_shared<BridgePageView>();
    auto screen = std::make_shared<BridgeWebScreen>();
    nav = std::make_shared<ui::NavigationController>(screen);
    kvxSetCurrentNavController(nav);
    // The lambda holds the page by shared pointer, so the page lives at least as long as this
    // registration.
    kvxRegisterSelector("kvxWebViewController", "pWebView",
                        [page](ns::Object&, const ns::Array&) { return ns::Value(ns::ObjectRef(page)); });
    kvxRegisterSelector("kvxHTTPWebView", "closeCurHTTPWebView", [](ns::Object& self, const ns::Array&) {
      // The cast holds because BridgePageView is the class here that reports the name
      // "kvxHTTPWebView".
      ++static_cast<BridgePageView&>(self).closed;
      return ns::Value();
    });
    return page;
  }

  std::vector<RoutedMsg> routed;
  std::shared_ptr<ui::NavigationController> nav;
  kvxRegistryScope registry;
};

TEST_F(BridgeTest, TableOfNames) {
  ns::FileManager::createDirectory(kvxHttpfilePathSite(""), true);
  // The rows run in order and build on each other: REQSAVEMAP stores the "m" that reqreadmap
  // returns, both text files are saved before they are read, and getnativeweblist runs while no
  // list exists yet.
  struct Case {
    const char* name;
    const char* arg;
    std::optional<std::string> result;
  } cases[] = {
      {"", "{}", std::nullopt},
      {"kvxvideo", "{\"url\":\"x\"}", std::nullopt},
      {"ReqSignature", "{\"a\":\"1\"}", std::nullopt},
      {"tel", "{\"url\":\"http://x\"}", std::nullopt},
      {"nosuchfunction", "{}", std::nullopt},
      {"ReqSaveMap", "not json", "1"},
      {"REQSAVEMAP", "{\"m\":\"v\"}", "1"},
      {"reqreadmap", "{\"m\":\"\",\"none\":\"\"}", "{\"M\":\"v\",\"NONE\":\"\"}"},
      {"reqreadmap", "", std::nullopt},
      {"ReqLocal", "[1]", std::nullopt},
      {"reqloadfile", "{\"path\":\"/a\"}", std::nullopt},
      {"reqsofttodo", "{\"k\":\"v\"}", "1"},
      {"reqsofttodo", "\"fragment\"", std::nullopt},
      {"reqaction", "\"fragment\"", "1"},
      {"reqaction", "", "1"},
      {"opennativeweb", "5", "1"},
      {"getnativeweblist", "", ""},
      {"reqsavefile", "{\"filename\":\"empty.txt\"}", "1"},
      {"reqreadfile", "{\"filename\":\"empty.txt\"}", std::nullopt},  // empty file
      {"reqsavefile", "{\"filename\":\"f.txt\",\"content\":\"中文\"}", "1"},
      {"ReqReadFile", "{\"FileName\":\"f.txt\"}", "中文"},
      {"reqreadfile", "{\"filename\":\"../kvxSite/f.txt\"}", std::nullopt},
      {"reqsavefile", "{\"filename\":\"a/../../x.txt\",\"content\":\"x\"}", std::nullopt},
      {"reqreadfile", "{\"filename\":5}", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.name, c.arg), c.result) << c.name << " " << c.arg;
  // Saved as "k" by the reqsofttodo row and found as "K".
  EXPECT_EQ(kvxHTTPData::getShareInstance()->getlocalValue("K"), "v");
  // Shows that the nullopt for reading empty.txt came from its being empty, not from a failed
  // save.
  EXPECT_TRUE(ns::FileManager::fileExists(kvxHttpfilePathSite("empty.txt")));
  // From the site folder, "a/../../x.txt" leads one level up; the refused save must leave nothing
  // there.
  EXPECT_FALSE(std::filesystem::exists(kvxHttpRootFolder() + "/x.txt"));
  // A write that fails is not "1": the name is taken by a folder.
  ns::FileManager::createDirectory(kvxHttpfilePathSite("taken"), true);
  EXPECT_EQ(call("reqsavefile", "{\"filename\":\"taken\",\"content\":\"x\"}"), std::nullopt);
  // The list of native pages.
  ns::writePlistFile(kvxHttpfilePathSite("kvxNativeWebList_FileName.plist"), ns::Value(ns::Dictionary{{"a", "b"}}));
  // The same call gave "" in the table, before the list was written.
  EXPECT_EQ(call("GetNativeWebList", ""), "{\"a\":\"b\"}");
  settle();
}

TEST_F(BridgeTest, ValuesByTheCallersOrigin) {
  auto store = kvxHTTPData::getShareInstance();
  store->setlocalValue("KVXTOKEN_0", "tok");
  store->setlocalValue("password", "pw");
  store->setlocalValue("xyz", "own");
  // No origin is passed, so this request counts as one from elsewhere.
  auto answer = json(call("reqlocal", R"({"devicemodel":"","XYZ":"5","abc":"6","kvxtoken_0":"","password":""})"));
  EXPECT_TRUE(answer.contains("DEVICEMODEL"));
  EXPECT_FALSE(answer.get("DEVICEMODEL").stringValue().empty());
  // The stored value wins over the "5" that the page sent.
  EXPECT_EQ(answer.get("XYZ"), ns::Value("own"));
  // Nothing is stored for abc, so the page's own value comes back.
  EXPECT_EQ(answer.get("ABC"), ns::Value("6"));
  EXPECT_EQ(answer.get("KVXTOKEN_0"), ns::Value(""));  // not for a page from elsewhere
  EXPECT_EQ(answer.get("PASSWORD"), ns::Value(""));
  auto server = kvxlocalHTTPServer::getShareInstance(2);
  // The origins below are built from this port, so without a running server the rows would prove
  // nothing.
  ASSERT_TRUE(server && server->port() > 0);
  std::string local = "http://localhost:" + std::to_string(server->port());
  // Each origin but the first misses in one way: another spelling of the host, "localhost" only as
  // user info before the real host, a foreign host, a port that is not the server's, or no address
  // at all.
  struct Case {
    std::string origin;
    const char* token;
  } cases[] = {
      {local, "tok"},
      // Local pages load from "localhost" only (the name their secret cookie is bound to).
      {"http://127.0.0.1:" + std::to_string(server->port()), ""},
      {"http://localhost:1@evil.test:" + std::to_string(server->port()), ""},
      {"http://evil.test:" + std::to_string(server->port()), ""},
      {"http://localhost:1", ""},
      {"null", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto a = json(call("reqlocal", R"({"kvxtoken_0":"","password":"","tokentype":"0"})", c.origin));
    EXPECT_EQ(a.get("KVXTOKEN_0"), ns::Value(c.token)) << c.origin;
    // The password stays empty even for the local page that gets the token.
    EXPECT_EQ(a.get("PASSWORD"), ns::Value("")) << c.origin;
  }
}

TEST_F(BridgeTest, BrowserOpenOnlyWebAddresses) {
  EXPECT_EQ(call("browseropen", R"({"url":"https://example.com/a"})"), "1");
  // Both the key and the scheme are in upper case; the address must still be accepted.
  EXPECT_EQ(call("BrowserOpen", R"({"URL":"HTTP://example.com/b"})"), "1");
  // The last entry is valid JSON but a bare text, so it fails for want of an object, before its
  // scheme is looked at.
  for (const char* bad : {R"x({"url":"javascript:alert(1)"})x", R"({"url":"tel:10086"})", R"({"url":"file:///etc/passwd"})",
                          R"({"url":"kvx://open"})", R"({"url":""})", R"("https://x")"})
    EXPECT_EQ(call("browseropen", bad), std::nullopt) << bad;
  // The exact list also proves that none of the refused addresses was opened.
  EXPECT_EQ(ui::AppEvents::shared().openedURLs(),
            (std::vector<std::string>{"https://example.com/a", "HTTP://example.com/b"}));
}

TEST_F(BridgeTest, ActionsReachTheRouterLaterAsThePagesRequest) {
  // The text the router gets is the code, "/?" and the joined fields. The code decides the
  // message: 20100 goes out as 3102, its neighbour 20101 as 3100. Other rows cover a numeric
  // action under the key "Action", a numeric field ("b":2 becomes "b=2") and opennativeweb's
  // default 10060.
  struct Case {
    const char* name;
    const char* arg;
    int64_t msg;
    const char* wParam;
  } cases[] = {
      {"reqaction", R"({"action":"12301","a":"1"})", 3102, "12301/?a=1"},
      {"reqaction", R"({"Action":3300,"code":"600000"})", 3100, "3300/?code=600000"},
      {"reqaction", R"({"a":"1","b":2,"action":"20100"})", 3102, "20100/?a=1&&b=2"},
      {"reqaction", R"({"action":"20101"})", 3100, "20101/?"},
      {"opennativeweb", R"({"url":"x"})", 3100, "10060/?url=x"},
      {"opennativeweb", R"({"action":"12300","url":"x"})", 3102, "12300/?url=x"},
  };
  for (const auto& c : cases) {
    // Each row expects exactly one message, so those of the row before must go.
    routed.clear();
    EXPECT_EQ(call(c.name, c.arg), "1");
    EXPECT_TRUE(routed.empty()) << "the service runs after the call returns";
    settle();
    ASSERT_EQ(routed.size(), 1u) << c.arg;
    EXPECT_EQ(routed[0].msg, c.msg) << c.arg;
    EXPECT_EQ(routed[0].wParam, c.wParam) << c.arg;
    EXPECT_EQ(routed[0].origin, kvxMsgOrigin::Page) << c.arg;
    EXPECT_TRUE(routed[0].lParam.isNull());  // no web page screen on top
  }
}

TEST_F(BridgeTest, NativeActions) {
  auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
  window->makeKeyAndVisible();
  // With this screen on top, the messages below carry its page view as lParam.
  auto page = showWebScreen();
  // 1901: the tab bar state file, the notification, then the router.
  std::vector<std::string> posted;
  auto tok = ns::NotificationCenter::defaultCenter().addObserverForName(
      "KVXNotifi_ChangeTabBarStatus", ns::Value(), {},
      [&](const ns::Notification& n) { posted.push_back(n.object.stringValue()); });
  // The name is percent-encoded UTF-8 for 行情. The state file must hold it decoded, while the
  // notification and the router get the text as it was sent.
  kvxMessageManagerCenter("1901", "tab=2&&name=%E8%A1%8C%E6%83%85");
  settle();
  auto state = ns::readPlistFile(kvxHttpfilePathSite("kvxTabbarStatusFile"));
  ASSERT_TRUE(state && state->isDictionary());
  EXPECT_EQ(state->dictionary().get("tab"), ns::Value("2"));
  EXPECT_EQ(state->dictionary().get("name"), ns::Value("行情"));
  EXPECT_EQ(posted, std::vector<std::string>{"tab=2&&name=%E8%A1%8C%E6%83%85"});
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 3100);
  EXPECT_EQ(routed[0].wParam, "1901/?tab=2&&name=%E8%A1%8C%E6%83%85");
  EXPECT_EQ(routed[0].lParam.objectAs<BridgePageView>(), page);
  // The observer captures the local posted by reference, so it is removed before the test ends.
  ns::NotificationCenter::defaultCenter().removeObserver(tok);
  // 1964: the page view closes its page, then the router.
  routed.clear();
  kvxMessageManagerCenter("1964", "");
  settle();
  // The close goes through the selector registered in showWebScreen, which raises this counter.
  EXPECT_EQ(page->closed, 1);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].wParam, "1964/?");
  // 3413 without content goes straight on; with content the box's first button sends 3413.
  routed.clear();
  kvxMessageManagerCenter("3413", "title=t");
  settle();
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 3100);
  EXPECT_EQ(routed[0].wParam, "3413/?title=t");
  routed.clear();
  kvxMessageManagerCenter("3413", "content=%E7%A1%AE%E8%AE%A4&&title=T");
  settle();
  // With content the message waits: the router hears nothing until a button is pressed.
  EXPECT_TRUE(routed.empty());
  auto boxes = KVXUIMessageBox::shownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->m_nsContent(), "确认");
  EXPECT_EQ(boxes[0]->m_nType(), 3);
  boxes[0]->OnButtonClick(boxes[0]->ButtonOK().get());
  settle();
  ASSERT_EQ(routed.size(), 1u);
  // The button sends 3413 as the message itself, not as "3413/?..." inside 3100 as in the case
  // without content.
  EXPECT_EQ(routed[0].msg, 3413);
  EXPECT_EQ(routed[0].wParam, "0");
  EXPECT_EQ(routed[0].lParam.objectAs<BridgePageView>(), page);
  EXPECT_EQ(routed[0].origin, kvxMsgOrigin::Page);
  // 10077: the page view listens on the quote channel; nothing reaches the router.
  routed.clear();
  kvxMessageManagerCenter("10077", "");
  settle();
  EXPECT_TRUE(routed.empty());
  EXPECT_TRUE(kvxMoblieStockComm::getSharehqInstance()->hasReceiver(page->kvxReceiverKey()));
  // The channel object is shared by the whole process, so the page is taken off it again before
  // the next test.
  kvxMoblieStockComm::getSharehqInstance()->removeObj(page);
}

TEST_F(BridgeTest, ServiceIsReachableByNameForTheLocalServer) {
  // The lookup by class name below depends on this registration.
  kvxRegisterLocalService();
  // Class and method are given as text, and so is the code "10061"; the router must get the same
  // form as from a page's reqaction.
  auto r = kvxperformClassSelector("kvxLocalService", "kvxMessageManagerCenter:andMessageInfo:",
                                   {ns::Value("10061"), ns::Value("url=x")});
  ASSERT_TRUE(r);
  settle();
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 3100);
  EXPECT_EQ(routed[0].wParam, "10061/?url=x");
}

}  // namespace
