#pragma once
// The analytics wrapper: the one door to the analytics kit (kits::AnalyticsKit). It
// registers the kit at launch with the settings of the brokerage settings file, forwards
// the application's state passages, names screens for page statistics, reports tab
// switches and screen events, and hands web views to the kit. Page, tab and event reports
// go out only while analytics is switched on (the server switches it on at start-up);
// before that they are dropped, not queued. Registration, state passages, pages under a
// custom title and web views reach the kit regardless.
//
// It also installs the array read guard of the platform's values (ns::setArrayReadGuard):
// an indexed read of an array at or past its end gives nothing, and is reported as the
// event "crash_ios" with the reading thread's call stack (dropped while analytics is off).
//
// Main thread, except the guard's reports, which come from the reading thread.
//
//   auto& bdi = BDIUtilities::shareInstance();
//   bdi.registerBDI();                          // at launch
//   bdi.setOpenBDI(true);                       // the server's answer
//   bdi.sendBDIEvent("MEvent", {{"id", "visit"}, {"params", ns::Dictionary{{"name", "行情"}}}});
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace ui {
class View;
class ViewController;
}

class BDIUtilities {
 public:
  // What the wrapper handed the kit, for observers of the callers (tests of screens).
  struct Report {
    enum class Kind { Event, TabSelected, PageAppear, AppState, WebPage };
    Kind kind = Kind::Event;
    std::string name;   // event name; the screen's trace name, else its class name; a page
                        // title; "application" when a state passage came with the application
    ns::Value params;   // event parameters; the tab index; the appear type (0 appeared, 1 gone);
                        // the application state (1 active, 2 resign, 3 foreground, 4 background,
                        // 5 terminate); the page's address (WebPage)
    std::string mark;   // the page name the kit was given (PageAppear)
  };
  using Agent = std::function<void(const Report&)>;

  static BDIUtilities& shareInstance();
  // Tests: back to the state of launch (analytics off, tab 1, no agent, not registered).
  void resetForTests();

  // Told of every report the kit gets, after the kit.
  void setAgent(Agent agent) { agent_ = std::move(agent); }

  void setOpenBDI(bool on) { open_ = on; }
  bool openBDI() const { return open_; }
  int64_t tabBarSelected() const { return tabBarSelected_; }
  void setTabBarSelected(int64_t index) { tabBarSelected_ = index; }

  // The settings the kit is registered with: "appkey" and "host" from the brokerage
  // settings file ("PLWASettings.plist": "PLWABDIAppKey", "PLWABDIHost"), "port" "9090",
  // "scheme" "https", "tls_cert_bypass" "NO", "log_level" "verbose", "target" "1",
  // "report_crash" "YES".
  static ns::Dictionary registrationSettings();
  void registerBDI();
  bool registered() const { return registered_; }
  // 1 active, 2 resign, 3 foreground, 4 background, 5 terminate (3 to 5 with the
  // application); other values nothing.
  void applicationState(bool withApplication, uint64_t applicationType);

  // The page name of a screen class (the framework's eleven main screens); nullopt for others.
  static std::optional<std::string> pageNameOfClass(std::string_view className);
  // Type 0 appeared, 1 gone, others nothing; while analytics is on. The kit's mark is the
  // page name of the screen's class; a screen outside the table that names itself for
  // statistics (a web screen under its page title) goes under that name, any other without.
  void viewBDIAppear(const ui::ViewController& vc, uint64_t appearType);
  // The same under the given title, whether analytics is on or not.
  void viewBDIAppearCustomTitle(const std::string& title, uint64_t appearType);
  // A page view that started or finished loading, for the kit's page events.
  void jsWithWebView(const ui::View& page, const std::string& url);
  // The kit's userAction, while analytics is on.
  void sendBDIEvent(const std::string& event, const ns::Dictionary& params);
  // Tabs 0 to 4 as "MEvent" with their id and name when the index differs from the last
  // one; the index becomes the last one (any index).
  void tabBarSelectedIndex(int64_t index);

  // Installs the array read guard (once; done when the wrapper is loaded).
  static void installArrayBoundsGuard();

 private:
  BDIUtilities() = default;
  void tell(Report r);
  Agent agent_;
  std::atomic<bool> open_{false};
  int64_t tabBarSelected_ = 1;
  bool registered_ = false;
};
