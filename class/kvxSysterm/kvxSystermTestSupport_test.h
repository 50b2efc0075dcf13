#pragma once
// Shared by the router's tests: recording fakes registered under the class names of the
// later layers' screens, a key window on the test clock with a root tab bar of framework
// navigation controllers, and the resets the router's singletons need.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "device/Device.h"
#include "kvxAppRoutes.h"
#include "kvxJYLoginInfo.h"
#include "kvxKeyChain.h"
#include "kvxMainViewController.h"
#include "kvxRouterStandIn_test.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"
#include "kvxTestBundle.h"
#include "kvxUINavigationController.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUserData.h"
#include "kvx_testing.h"
#include "ui/Alert.h"
#include "ui/TestSupport_test.h"
#include "kvx_test_png.h"

namespace systest {

inline const bool kResets = kvx::testing::registerReset("kvxSysterm", [] {
  dev::resetForTests();
  kvxUINavigationController::resetForTests();
  KVXCSystermConfig::resetForTests();
  KVXUserInfoDeal::resetForTests();
  kvxJYLoginInfo::resetForTests();
  kvxUserData::resetForTests();
  kvxKeyChain::resetForTests();
  KVXUIMessageBox::resetForTests();
  ui::resetControllersForTests();
  ui::resetAlertsForTests();
  kvxResetAppRoutesForTests();
  KVXAppObj::freeShareInstance();
});

// What a fake was told, in order: operation name and arguments.
struct Call {
  std::string selector;
  ns::Array args;
};

// Operations the router may tell a screen; a fake records each of them.
inline const std::vector<std::string>& recordedSelectors() {
  static const std::vector<std::string> s = {
      "setNHasToolbar:", "setNSecondType:", "setNFirstType:", "setNFullScreen:", "setNsSecondURL:",
      "setNsFirstURL:", "setNsCurrenctURL:", "setDictWebParams:", "setWebURL:", "setLocalWebURL:", "setStrURL:",
      "setNWebType:", "CleanWebURL", "setMsgID:MsgInfo:LPARAM:", "setDelegate:", "setBIsServer:",
      "setNLevel2Login:", "setNLoginType:", "setKvxDelegate:", "setProfileName:", "setNsBZPhone:",
      "setNsStockCode:", "setNsDate:", "setNTitleType:", "setKvxTitleType:", "setTitlename:", "setNHeaderType:",
      "initWithUrl:", "setNsURL:", "setBackURL:", "setNPicType:",
      "initChatWithDelegate:hostUrl:userId:nickName:orgId:userType:", "OnWebReturnBack", "RefreshWebView:",
      "kvxTradeLogOut", "kvxTradeLogIn", "OnReturnBack:", "setMsgID:wParam:lParam:",
      "kvxStringByEvaluatingJavaScriptFromString:", "setImageBase64:", "openPhontoFuntionWithPresentVC:",
      "show", "hide", "contr", "setContr:", "kvxPushViewController:animated:", "didSelectItemByPageType:options_:",
      "OnDealToolBarAtIndex:options_:", "setNsMenuID:", "RequestDefaultMenuData:", "ClearData", "setStockArray:",
      "setPStockInfo:", "setKvxdelegate:", "setNsHisDate:", "setRequestDate:pStock_:", "SetTitle:",
      "setNStockTradeVCType:", "setNsPlistName:", "setNsTitle:", "setNFuctionID:", "setCurStockCode:",
      "OnRequestData:", "onRequestData", "OnRequestData", "setBHiddenTagView:", "setBBuyFlag:", "LoadLayoutView"};
  return s;
}

struct Recorder {
  std::vector<Call> calls;
  // The last arguments of an operation; an empty array when it was never called.
  ns::Array last(const std::string& selector) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->selector == selector) return it->args;
    return {};
  }
  ns::Value arg(const std::string& selector, size_t i = 0) const {
    auto a = last(selector);
    return i < a.size() ? a[i] : ns::Value();
  }
  bool told(const std::string& selector) const {
    for (const auto& c : calls)
      if (c.selector == selector) return true;
    return false;
  }
  size_t count(const std::string& selector) const {
    size_t n = 0;
    for (const auto& c : calls) n += c.selector == selector;
    return n;
  }
};

// A screen of a later layer, known by the name it was made under.
class FakeScreen : public KVXUIBaseViewController, public Recorder {
 public:
  explicit FakeScreen(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }
  std::vector<std::string> scripts;
  std::optional<std::string> kvxStringByEvaluatingJavaScriptFromString(const std::string& s) override {
    scripts.push_back(s);
    return "";
  }

 private:
  std::string name_;
};

// A navigation controller class of a later layer.
class FakeNav : public ui::NavigationController {
 public:
  explicit FakeNav(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

// A view of a later layer (page views, overlays).
class FakeView : public ui::View, public Recorder {
 public:
  explicit FakeView(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

// A plain object of a later layer (managers, pickers).
class FakeObject : public ns::Object, public Recorder {
 public:
  explicit FakeObject(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

// Every fake made, newest last.
inline std::vector<std::shared_ptr<ns::Object>>& made() {
  static std::vector<std::shared_ptr<ns::Object>> m;
  return m;
}

template <class T>
void registerRecording(const std::string& name) {
  for (const auto& sel : recordedSelectors())
    kvxRegisterSelector(name, sel, [sel](ns::Object& self, const ns::Array& a) {
      dynamic_cast<Recorder&>(self).calls.push_back({sel, a});
      return ns::Value();
    });
  // An order screen answers the kind it was given.
  kvxRegisterSelector(name, "nStockTradeVCType", [](ns::Object& self, const ns::Array&) {
    return dynamic_cast<Recorder&>(self).arg("setNStockTradeVCType:");
  });
}

inline void registerScreen(const std::string& name, const std::string& base = "KVXUIBaseViewController") {
  kvxRegisterClass(name, base, [name] {
    auto s = std::make_shared<FakeScreen>(name);
    made().push_back(s);
    return s;
  });
  registerRecording<FakeScreen>(name);
}
inline void registerView(const std::string& name, const std::string& base = "UIView") {
  kvxRegisterClass(name, base, [name] {
    auto s = std::make_shared<FakeView>(name);
    made().push_back(s);
    return s;
  });
  registerRecording<FakeView>(name);
}
inline void registerObject(const std::string& name) {
  kvxRegisterClass(name, "", [name] {
    auto s = std::make_shared<FakeObject>(name);
    made().push_back(s);
    return s;
  });
  registerRecording<FakeObject>(name);
}

template <class T = FakeScreen>
std::shared_ptr<T> lastMade(const std::string& name) {
  for (auto it = made().rbegin(); it != made().rend(); ++it)
    if ((*it)->className() == name)
      if (auto t = std::dynamic_pointer_cast<T>(*it)) return t;
  return nullptr;
}
inline size_t madeCount(const std::string& name) {
  size_t n = 0;
  for (const auto& m : made()) n += m->className() == name;
  return n;
}

// The screen names of a stack, bottom first, joined by ",".
inline std::string names(const std::vector<ui::ViewControllerPtr>& stack) {
  std::string out;
  for (const auto& vc : stack) {
    if (!out.empty()) out += ",";
    std::string n = vc->className();
    if (auto* base = dynamic_cast<KVXUIBaseViewController*>(vc.get());
        n == "KVXUIBaseViewController" && base && !base->nsTitle().empty())
      n = base->nsTitle();
    out += n;
  }
  return out;
}

// The quote folder registers the quote screens' rows; the router's own tests stand in its
// row of 12100 (the quotes tab's first market menu, sent on as 12002 with its id "1"), the
// number they follow from a link into a second message. Once per program.
inline void registerQuoteMenuStandIn() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  kvxRegisterRoutes({kvxRouteOpenTo({{12100},
                                     kvxRouteOrder::Quote,
                                     kvxRouteLogin::None,
                                     "quote",
                                     "行情菜单 (the quote folder's row, stood in)",
                                     [](int64_t, const ns::Value&, const ns::Value&) {
                                       KVXUIBaseVCMsg::OnMsg(12002, ns::Value(std::string("1")), ns::Value());
                                       return true;
                                     }},
                                    kvxOutsideAccess::Screen)});
}

// A key window with the root tab bar: home (0x10001), quotes (0x10002), trade (0x10004)
// and mine (0x10016) pages, each a framework navigation controller over a plain root.
struct RouterFixture : ::testing::Test {
  kvxRegistryScope registry;
  uitest::Screen screen;
  kvx::testing::TestBundle bundle;
  std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
  kvxUINavigationControllerPtr home, quote, trade, mine;

  kvxUINavigationControllerPtr page(int32_t id, const std::string& rootTitle) {
    auto root = std::make_shared<KVXUIBaseViewController>();
    root->setTitle(rootTitle);
    setVcShowKind(*root, id);
    auto nav = kvxUINavigationController::make(root);
    nav->setNPageID(id);
    nav->setNavigationBarHidden(true, false);  // as the tab bar keeps its pages
    return nav;
  }
  void SetUp() override {
    made().clear();
    // The device user record clears the logged-in bits when it is made: it comes first.
    kvxUserData::getShareClass();
    home = page(kvxPageHome, "HomeRoot");
    quote = page(kvxPageQuote, "QuoteRoot");
    trade = page(kvxPageTrade, "TradeRoot");
    mine = page(kvxPageMine, "MineRoot");
    tabs->setViewControllers({home, quote, trade, mine});
    ui::setRootViewController(*screen.window, tabs);
    KVXAppObj::getShareInstance()->setRootTabBarController(tabs);
    kvxSetCurrentNavController(home);
    kvxSetRouterHandler([](int64_t m, const ns::Value& w, const ns::Value& l) { KVXUIBaseVCMsg::OnMsg(m, w, l); });
    registerScreenFoldersOutsideStandIn();
    screen.driver.settle();
  }
  void TearDown() override { made().clear(); }
  void settle(double seconds = 1) { screen.driver.advance(seconds); }
  static void send(int64_t m, const ns::Value& w = ns::Value(), const ns::Value& l = ns::Value()) {
    KVXUIBaseVCMsg::OnMsg(m, w, l);
  }
  std::shared_ptr<KVXUIBaseViewController> pushPlain(const kvxUINavigationControllerPtr& nav, const std::string& t) {
    auto vc = std::make_shared<KVXUIBaseViewController>();
    vc->setTitle(t);
    nav->pushViewController(vc, false);
    settle();
    return vc;
  }
  // Writes the screen to $KVX_PNG_DIR/<name>.png when that is set.
  void png(const std::string& name) {
    if (auto pngFile = kvx::testing::pngPath(name)) screen.driver.writeScreenPNG(*pngFile);
  }
};

}  // namespace systest
