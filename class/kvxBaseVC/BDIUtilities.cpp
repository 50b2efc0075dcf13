/*
 * Forwards app state, page, web view, tab and custom events to the analytics kit, then hands a
 * matching Report to the optional agent_. The shared instance holds the open_ switch, which gates
 * page appearances, custom events and tab changes, and the last tab index, which suppresses
 * repeats. Static initialisers install an array read guard, whose callback turns an out-of-range
 * read into an event carrying the call stack.
 */
#include "BDIUtilities.h"

#include <execinfo.h>

#include <cstdlib>
#include <map>

#include "AnalyticsKit.h"
#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/Plist.h"
#include "kvxUIViewControllerPrivate.h"
#include "ui/View.h"
#include "ui/ViewController.h"

namespace {

// Initialised for its side effect; the lambda looks the instance up only when it is run.
[[maybe_unused]] const bool kBDIUtilitiesReset =
    gcd::registerTestReset("BDIUtilities", [] { BDIUtilities::shareInstance().resetForTests(); });

// The guard is in place as soon as the wrapper is part of the program.
[[maybe_unused]] const bool kBDIArrayGuardInstalled = (BDIUtilities::installArrayBoundsGuard(), true);

// Gives an empty string when the bundle, the plist or its contents cannot be had, so registration
// still goes ahead with empty values.
std::string bdiSetting(const char* key) {
  auto main = ns::Bundle::mainBundle();
  auto path = main ? main->pathForResource("PLWASettings", "plist") : std::nullopt;
  if (!path) return {};
  auto root = ns::readPlistFile(*path);
  return root ? (*root)[key].stringValue() : std::string();
}

// The reading thread's stack, one frame a line.
ns::Array bdiCallStack() {
  void* frames[64];
  int n = ::backtrace(frames, 64);
  ns::Array lines;
  char** symbols = ::backtrace_symbols(frames, n);
  // backtrace_symbols can return null when memory is short; each frame then still gives a "?"
  // line, so the depth is kept.
  for (int i = 0; i < n; ++i) lines.emplace_back(symbols ? std::string(symbols[i]) : std::string("?"));
  // The strings live in the same block as the pointer array, so one free releases them all.
  std::free(symbols);
  return lines;
}

void bdiArrayReadOutOfRange(size_t /*index*/, size_t /*count*/) {
  auto& bdi = BDIUtilities::shareInstance();
  // Checked before the stack is collected, so a closed switch costs no symbol lookup.
  if (!bdi.openBDI()) return;
  bdi.sendBDIEvent("crash_ios", {{"params", ns::Dictionary{{"crash_reason", bdiCallStack()}}}});
}

}  // namespace

BDIUtilities& BDIUtilities::shareInstance() {
  // Created once and never deleted, so a guard callback late in program exit still finds a live
  // instance.
  static BDIUtilities* shared = [] {
    installArrayBoundsGuard();
    return new BDIUtilities();
  }();
  return *shared;
}

void BDIUtilities::resetForTests() {
  agent_ = nullptr;
  open_ = false;
  // Index 1 is the "quotes" tab: selecting it first after a reset counts as a repeat and reports
  // nothing.
  tabBarSelected_ = 1;
  registered_ = false;
}

void BDIUtilities::installArrayBoundsGuard() { ns::setArrayReadGuard(&bdiArrayReadOutOfRange); }

void BDIUtilities::tell(Report r) {
  if (agent_) agent_(r);
}

ns::Dictionary BDIUtilities::registrationSettings() {
  return {{"appkey", bdiSetting("PLWABDIAppKey")},
          {"host", bdiSetting("PLWABDIHost")},
          {"port", "9090"},
          {"scheme", "https"},
          {"tls_cert_bypass", "NO"},
          {"log_level", "verbose"},
          {"target", "1"},
          {"report_crash", "YES"}};
}

void BDIUtilities::registerBDI() {
  kits::AnalyticsKit::shared().bdiInit(registrationSettings());
  // Records that the call was made; no result from the kit is consulted.
  registered_ = true;
}

void BDIUtilities::applicationState(bool withApplication, uint64_t applicationType) {
  auto& kit = kits::AnalyticsKit::shared();
  switch (applicationType) {
    case 1: kit.appDidBecomeActive(); break;
    case 2: kit.appWillResignActive(); break;
    case 3: kit.appWillEnterForeground(withApplication); break;
    case 4: kit.appDidEnterBackground(withApplication); break;
    case 5: kit.appWillTerminate(withApplication); break;
    // An unknown type returns before tell(), so neither the kit nor the agent hears of it.
    default: return;
  }
  tell({Report::Kind::AppState, withApplication ? "application" : "", ns::Value(applicationType), ""});
}

std::optional<std::string> BDIUtilities::pageNameOfClass(std::string_view className) {
  // The transparent std::less<> lets find() take the string_view without building a string. Names
  // must match exactly, including case.
  static const std::map<std::string, std::string, std::less<>> kPages = {
      {"kvxHomePageViewController", "理财"},
      {"KVXIndexViewController", "行情"},
      {"kvxTradeMainViewController", "交易"},
      {"kvxMineViewController", "我的"},
      {"kvxUITradeLogindViewController", "登录页面"},
      {"kvxStockTradeViewController", "委托交易"},
      {"kvxUISearchStockCodeVCEx", "搜索"},
      {"kvxUserStockEditViewController", "编辑自选"},
      {"kvxMenuViewController_iphone", "期货市场"},
      {"kvxUIReportViewController_iphone", "板块详情"},
      {"kvxUISysLoginViewController", "手机验证"},
  };
  auto it = kPages.find(className);
  if (it == kPages.end()) return std::nullopt;
  return it->second;
}

void BDIUtilities::viewBDIAppear(const ui::ViewController& vc, uint64_t appearType) {
  // Type 0 is appearing and 1 disappearing; larger values are dropped.
  if (!open_ || appearType > 1) return;
  const std::string cls = vc.className();
  auto trace = getKvxVcTraceName(vc);
  std::string mark;
  // The page table wins, then a trace name that differs from the class name. kvxMineViewController
  // gives "我的"; an unlisted class whose trace equals its own name leaves the mark empty.
  if (auto page = pageNameOfClass(cls))
    mark = *page;
  else if (trace && *trace != cls)
    mark = *trace;
  auto& kit = kits::AnalyticsKit::shared();
  if (appearType == 0)
    kit.viewDidAppear(nullptr, mark);
  else
    kit.viewDidDisappear(nullptr, mark);
  tell({Report::Kind::PageAppear, trace ? *trace : cls, ns::Value(appearType), mark});
}

void BDIUtilities::viewBDIAppearCustomTitle(const std::string& title, uint64_t appearType) {
  auto& kit = kits::AnalyticsKit::shared();
  if (appearType == 0)
    kit.viewDidAppear(nullptr, title);
  else if (appearType == 1)
    kit.viewDidDisappear(nullptr, title);
  else
    return;
  tell({Report::Kind::PageAppear, title, ns::Value(appearType), title});
}

void BDIUtilities::jsWithWebView(const ui::View& page, const std::string& url) {
  kits::AnalyticsKit::shared().jsControlForIOSBFDEventWithWebView(page);
  tell({Report::Kind::WebPage, page.className(), ns::Value(url), ""});
}

void BDIUtilities::sendBDIEvent(const std::string& event, const ns::Dictionary& params) {
  if (!open_) return;
  kits::AnalyticsKit::shared().userAction(event, params);
  tell({Report::Kind::Event, event, ns::Value(params), ""});
}

void BDIUtilities::tabBarSelectedIndex(int64_t index) {
  // While closed, the index is not remembered either, so the first change after opening is
  // compared with the last one stored while open.
  if (!open_ || index == tabBarSelected_) return;
  struct Tab {
    const char* id;
    const char* name;
  };
  static const Tab kTabs[] = {{"financial_management", "理财"},
                              {"quotes", "行情"},
                              {"transaction", "交易"},
                              {"find", "发现"},
                              {"mine", "个人网厅"}};
  if (index >= 0 && index <= 4) {
    const Tab& t = kTabs[index];
    ns::Dictionary params{{"id", t.id}, {"params", ns::Dictionary{{"name", t.name}}}};
    kits::AnalyticsKit::shared().userAction("MEvent", params);
    tell({Report::Kind::TabSelected, "MEvent", ns::Value(index), ""});
  }
  // Stored even when outside 0 to 4. Going 3, 7, 3 reports "find", nothing, then "find" again,
  // while 3, 3 reports it once.
  tabBarSelected_ = index;
}
