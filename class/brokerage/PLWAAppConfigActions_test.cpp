// The function-item actions: what each kind of item opens, the order of the link tests, the
// similar-K-line address, and links run outside any page through the router's allow-list
// and the web views' filter stages.
#include <gtest/gtest.h>

#include "KVXUIBaseVCMsg.h"
#include "PLWAAppConfigManager.h"
#include "PLWATempWebViewController.h"
#include "PLWATestSupport_test.h"
#include "PLWAUtils.h"
#include "kvxAppRoutes.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxUserData.h"
#include "kvxWebViewController.h"
#include "kvx_testing.h"
#include "net/LocalHost.h"
#include "ui/ViewController.h"

namespace {

inline const bool kActionsReset = kvx::testing::registerReset("plwa actions", [] {
  kvxUserData::resetForTests();
  kvxSetCurrentNavController(nullptr);
  kvxSetRouterHandler(nullptr);
});

struct ActionRouted {
  int64_t msg;
  ns::Value w;
};

class PLWAFakeModuleRoot : public ui::ViewController {
 public:
  explicit PLWAFakeModuleRoot(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }
  bool viaShareVC = false;

 private:
  std::string name_;
};

PLWAConfigItemDetailPtr plwaActionItem(const std::string& type, const std::string& id, const std::string& link,
                                 const std::string& title = "标题") {
  auto item = std::make_shared<PLWAConfigItemDetail>();
  item->setFuncType(ns::Value(type));
  item->setFuncId(ns::Value(id));
  item->setLinkUrl(ns::Value(link));
  item->setTitle(ns::Value(title));
  return item;
}

struct ActionsTest : ::testing::Test {
  kvxRegistryScope registry;
  plwatest::Bundle bundle;
  std::unique_ptr<plwatest::Screen> screen;
  std::shared_ptr<ui::NavigationController> nav;
  std::vector<ActionRouted> routed;     // what reached the router's application hook
  std::vector<ActionRouted> installed;  // what the views sent through the installed router

  void SetUp() override {
    bundle.write("PLWASettings.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>PLWABannerAppId</key><string>QZ57-2941</string></dict></plist>)");
    plwatest::Bundle::refresh();
    screen = std::make_unique<plwatest::Screen>();
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    ui::setRootViewController(*screen->window, nav);
    kvxSetCurrentNavController(nav);
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      routed.push_back({a.at(0).integerValue(), a.size() > 1 ? a[1] : ns::Value()});
      return ns::Value(int64_t(1));
    });
    kvxSetRouterHandler([this](int64_t m, const ns::Value& w, const ns::Value&) { installed.push_back({m, w}); });
  }
  std::vector<int64_t> numbers() const {
    std::vector<int64_t> out;
    for (const auto& r : routed) out.push_back(r.msg);
    return out;
  }
  ui::ViewControllerPtr top() { return nav->topViewController(); }
};

TEST_F(ActionsTest, ItemsByTypeAndId) {
  struct Case {
    const char* what;
    PLWAConfigItemDetailPtr item;
    std::vector<int64_t> routed;  // numbers reaching the router hook
    size_t pushed;                // screens pushed
  } cases[] = {
      {"type 1, another id: its link", plwaActionItem("1", "10101", "http://action:12057/?"), {12057}, 0},
      {"type 2 with 10061", plwaActionItem("2", "20002", "http://action:10061/?fullscreen=1&&url=/zx/a.html"), {10061}, 0},
      {"10061 wins over 8805", plwaActionItem("2", "1", "http://action:10061/?url=/x/8805.html"), {10061}, 0},
      {"8805", plwaActionItem("2", "1", "url=/plwa/8805/index.html&&fullscreen=1"), {8805}, 0},
      {"type 3: nothing", plwaActionItem("3", "10005", "http://action:10061/?"), {}, 0},
      {"no type: nothing", plwaActionItem("", "1", "http://action:10061/?"), {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    routed.clear();
    const size_t before = nav->viewControllers().size();
    PLWAAppConfigManager::goToLinkTypeWithConfigItem(c.item);
    screen->driver.advance(1);
    EXPECT_EQ(numbers(), c.routed);
    EXPECT_EQ(nav->viewControllers().size(), before + c.pushed);
  }
  // 8805 gets the link as its parameter text.
  routed.clear();
  PLWAAppConfigManager::goToLinkTypeWithConfigItem(plwaActionItem("2", "1", "url=/plwa/8805/index.html&&fullscreen=1"));
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].w.stringValue(), "url=/plwa/8805/index.html&&fullscreen=1");
}

TEST_F(ActionsTest, TheNewsAndDragonTigerRootsAreFoundByName) {
  // Neither module registered yet: nothing opens.
  PLWAAppConfigManager::goToLinkTypeWithConfigItem(plwaActionItem("1", "10005", ""));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // Registered later: found then; "shareVC" when the class has it.
  kvxRegisterClass("ZRLNews", "UIViewController", [] { return std::make_shared<PLWAFakeModuleRoot>("ZRLNews"); });
  kvxRegisterClass("ZRLWinners", "UIViewController", [] { return std::make_shared<PLWAFakeModuleRoot>("ZRLWinners"); });
  kvxRegisterClassSelector("ZRLWinners", "shareVC", [](const ns::Array&) {
    auto vc = std::make_shared<PLWAFakeModuleRoot>("ZRLWinners");
    vc->viaShareVC = true;
    return ns::Value(ns::ObjectRef(vc));
  });
  PLWAAppConfigManager::goToLinkTypeWithConfigItem(plwaActionItem("1", "10005", ""));
  screen->driver.advance(1);
  ASSERT_EQ(top()->className(), "ZRLNews");
  EXPECT_TRUE(top()->hidesBottomBarWhenPushed);
  PLWAAppConfigManager::goToVCWithItem(plwaActionItem("1", "10000", ""));
  screen->driver.advance(1);
  auto winners = std::dynamic_pointer_cast<PLWAFakeModuleRoot>(top());
  ASSERT_TRUE(winners);
  EXPECT_EQ(winners->className(), "ZRLWinners");
  EXPECT_TRUE(winners->viaShareVC);
  EXPECT_TRUE(routed.empty());
}

TEST_F(ActionsTest, TheSimilarKLinePageAndItsUserId) {
  const std::string sha = PLWAUtils::sha1(PLWAUtils::md5HexDigest("13800000000+QZ57-2941"));
  EXPECT_EQ(PLWAAppConfigManager::newsUserId("13800000000"), sha);
  struct Case {
    std::string link, mobile, address;
  } cases[] = {
      {"https://p.example.com/xskx.html", "13800000000", "https://p.example.com/xskx.html?&userId=plwa" + sha},
      {"https://p.example.com/xskx.html?a=1", "13800000000", "https://p.example.com/xskx.html?a=1&userId=plwa" + sha},
      {"https://p.example.com/xskx.html", "", "https://p.example.com/xskx.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(PLWAAppConfigManager::similarKLineAddress(c.link, c.mobile), c.address);

  kvxUserData::getShareClass()->setNsMobileCode("13800000000");
  auto item = plwaActionItem("2", "10010", "https://p.example.com/xskx.html", "相似K线");
  for (int i = 0; i < 2; ++i) {
    PLWAAppConfigManager::goToLinkTypeWithConfigItem(item);
    screen->driver.advance(1);
    auto page = std::dynamic_pointer_cast<PLWATempWebViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nsURL, "https://p.example.com/xskx.html?&userId=plwa" + sha);
    EXPECT_EQ(page->nMsgType(), 65537);
    EXPECT_EQ(page->nHasToolbar, 0);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed);
  }
  EXPECT_EQ(item->linkUrl().stringValue(), "https://p.example.com/xskx.html");
}

TEST_F(ActionsTest, WebItemsOpenTheFrameworkPage) {
  struct Case {
    std::string id, link, address;
  } cases[] = {
      {"20001", "https://www.example.com/a b.html?x=中", "https://www.example.com/a b.html?x=中"},
      {"90000", "https://www.example.com/a b.html?x=中", kvxEscapedAddress("https://www.example.com/a b.html?x=中")},
      {"20002", "plwa/discover/index.html", kvxLocalHttpUrl("plwa/discover/index.html")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    PLWAAppConfigManager::goToLinkTypeWithConfigItem(plwaActionItem("2", c.id, c.link, "发现"));
    screen->driver.advance(1);
    auto page = std::dynamic_pointer_cast<kvxWebViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_FALSE(std::dynamic_pointer_cast<PLWATempWebViewController>(page));
    EXPECT_EQ(page->nMsgType(), 65537);
    EXPECT_EQ(page->nHasToolbar, 0);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed);
    EXPECT_EQ(page->nsTitle(), "发现");
    if (!c.address.empty() && c.address.rfind("http", 0) == 0) {
      EXPECT_EQ(page->nsURL.substr(0, 24), c.address.substr(0, 24));
      if (c.id == "90000") {
        EXPECT_EQ(page->nsURL.find(' '), std::string::npos);
      }
    }
  }
  EXPECT_NE(kvxEscapedAddress("https://www.example.com/a b.html"), "https://www.example.com/a b.html");
}

TEST_F(ActionsTest, LinksOutsideAPage) {
  struct Case {
    const char* link;
    std::vector<int64_t> routed;
    std::string params;  // the parameters the router's hook got ("" not checked)
  } cases[] = {
      {"http://action:10061/?fullscreen=1&&url=/zx/zx_jrtt.html", {10061}, "fullscreen=1&&url=/zx/zx_jrtt.html"},
      {"http://action:12050/?market=1/", {12050}, "market=1"},  // the trailing "/" dropped
      {"HTTP://ACTION:12050/?", {12050}, ""},
      {"http://action:9999/?x=1", {}, ""},  // not a number pages may run: the allow-list drops it
      {"http://action:", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    routed.clear();
    EXPECT_FALSE(PLWAAppConfigManager::callKvxMethodWithURLString(c.link));
    screen->driver.advance(1);
    EXPECT_EQ(numbers(), c.routed);
    if (!c.params.empty() && !routed.empty()) {
      EXPECT_EQ(routed[0].w.stringValue(), c.params);
    }
  }
  // Other links run the filter stages in order: a stock link is the second stage's, a
  // telephone link too, and a plain web address goes through all three and would load.
  installed.clear();
  EXPECT_FALSE(PLWAAppConfigManager::callKvxMethodWithURLString("http://stock:600001"));
  EXPECT_FALSE(PLWAAppConfigManager::callKvxMethodWithURLString("tel:95555"));
  ASSERT_EQ(installed.size(), 2u);
  EXPECT_EQ(installed[0].msg, 3300);
  EXPECT_EQ(installed[1].msg, 3217);
  EXPECT_EQ(installed[1].w.stringValue(), "95555");
  EXPECT_TRUE(PLWAAppConfigManager::callKvxMethodWithURLString("https://www.example.com/"));
  EXPECT_EQ(installed.size(), 2u);
  // A router host spelt otherwise is no web address either: nothing runs, nothing would
  // load, and no name is looked up.
  const uint64_t lookups = net::resolverLookupCount();
  routed.clear();
  for (const char* link :
       {"http://action/A03", "http://action.:10061/A05", "HTTP://Stock./600001", "https://action:1/"}) {
    SCOPED_TRACE(link);
    EXPECT_FALSE(PLWAAppConfigManager::callKvxMethodWithURLString(link));
  }
  screen->driver.advance(1);
  EXPECT_TRUE(routed.empty());
  EXPECT_EQ(installed.size(), 2u);
  EXPECT_EQ(net::resolverLookupCount(), lookups);
}

}  // namespace
