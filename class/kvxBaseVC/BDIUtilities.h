#pragma once
// The analytics wrapper screens report through: events, the selected tab and screens
// appearing or disappearing. Reports go to the installed agent, and only while analytics is
// switched on; without an agent they go nowhere.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Value.h"

namespace ui {
class ViewController;
}

class BDIUtilities {
 public:
  // One report as the agent receives it.
  struct Report {
    enum class Kind { Event, TabSelected, PageAppear };
    Kind kind = Kind::Event;
    std::string name;   // event name, or the screen's page name
    ns::Value params;   // event parameters; the tab index; the appear type (0 appeared, 1 gone)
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

 private:
  void report(Report r);
  Agent agent_;
  bool open_ = false;
};
