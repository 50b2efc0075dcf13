#pragma once
// The analytics wrapper screens report through: events, the selected tab and screens
// appearing or disappearing. Reports go to the installed agent, and only while analytics is
// switched on; without an agent they go nowhere.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Value.h"

namespace ui {
class View;
class ViewController;
}

class BDIUtilities {
 public:
  // One report as the agent receives it.
  struct Report {
    enum class Kind { Event, TabSelected, PageAppear, AppState, WebPage };
    Kind kind = Kind::Event;
    std::string name;   // event name, or the screen's page name
    ns::Value params;   // event parameters; the tab index; the appear type (0 appeared, 1 gone);
                        // the application state (1 active, 2 resign, 3 foreground, 4 background,
                        // 5 terminate); the page's address (WebPage)
  };
  using Agent = std::function<void(const Report&)>;

  static BDIUtilities& shareInstance();
  void setAgent(Agent agent) { agent_ = std::move(agent); }
  void setOpenBDI(bool on) { open_ = on; }
  bool openBDI() const { return open_; }

  void sendBDIEvent(const std::string& event, const ns::Dictionary& params);
  void tabBarSelectedIndex(int64_t index);
  // The page name is the screen's statistics trace name, else its class name.
  void viewBDIAppear(const ui::ViewController& vc, int32_t appearType);
  // A page view that started or finished loading, for the agent's page events.
  void jsWithWebView(const ui::View& page, const std::string& url);
  // Registers the agent at launch (the stand-in has no service to register with).
  void registerBDI() { registered_ = true; }
  bool registered() const { return registered_; }
  // The application's state passages; the name tells whether the application was given.
  void applicationState(bool withApplication, int32_t applicationType);

 private:
  void report(Report r);
  Agent agent_;
  bool open_ = false;
  bool registered_ = false;
};
