// The messaging views' named events on the platform's responder chain: from a button through
// its superviews and the screen that owns them to the navigation controller above, taken by
// the first responder that knows the name and no further; unknown names, and views outside
// any window, end without effect.
#include "JQIMRouterEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/TestSupport_test.h"
#include "ui/ViewController.h"

namespace {

using Heard = std::vector<std::string>;

// Knows some names; hands the others on, as the views inside larger screens do.
class EventView : public ui::View, public JQIMRouterEventResponder {
 public:
  EventView(std::string who, std::vector<std::string> known, Heard& heard)
      : who_(std::move(who)), known_(std::move(known)), heard_(heard) {}
  bool routerEventWithName(const std::string& name, const ns::Value& info) override {
    heard_.push_back(who_ + ":" + name + ":" + info.stringValue());
    for (const auto& k : known_)
      if (k == name) return true;
    return ::routerEventWithName(*this, name, info);
  }

 private:
  std::string who_;
  std::vector<std::string> known_;
  Heard& heard_;
};

class EventScreen : public ui::ViewController, public JQIMRouterEventResponder {
 public:
  explicit EventScreen(Heard& heard) : heard_(heard) {}
  bool routerEventWithName(const std::string& name, const ns::Value& info) override {
    heard_.push_back("screen:" + name);
    if (name == "JQIMGroupClickEvent") return true;
    return ::routerEventWithName(*this, name, info);
  }

 private:
  Heard& heard_;
};

class EventNav : public ui::NavigationController, public JQIMRouterEventResponder {
 public:
  EventNav(ui::ViewControllerPtr root, Heard& heard) : ui::NavigationController(std::move(root)), heard_(heard) {}
  bool routerEventWithName(const std::string& name, const ns::Value& info) override {
    heard_.push_back("nav:" + name);
    if (name == "JQIMLoginOutEvent") return true;
    return ::routerEventWithName(*this, name, info);
  }

 private:
  Heard& heard_;
};

TEST(JQIMRouterEvent, AnEventClimbsToTheFirstResponderThatKnowsItsName) {
  uitest::Screen screen;
  Heard heard;
  auto root = std::make_shared<ui::ViewController>();
  auto nav = std::make_shared<EventNav>(root, heard);
  ui::setRootViewController(*screen.window, nav);
  auto screenVC = std::make_shared<EventScreen>(heard);
  nav->pushViewController(screenVC, false);
  screen.driver.advance(1);
  auto list = std::make_shared<EventView>("list", std::vector<std::string>{"JQIMCreateRoomSelectedEvent"}, heard);
  auto row = std::make_shared<EventView>("row", std::vector<std::string>{}, heard);
  auto plain = std::make_shared<ui::View>(cg::Rect(0, 0, 100, 50));  // takes no part: passed by
  auto button = std::make_shared<ui::Button>(cg::Rect(0, 0, 40, 20));
  screenVC->view()->addSubview(list);
  list->addSubview(row);
  row->addSubview(plain);
  plain->addSubview(button);

  struct Case {
    const char* name;
    bool taken;
    Heard heard;
  };
  const std::vector<Case> cases = {
      {"JQIMCreateRoomSelectedEvent", true, {"row:JQIMCreateRoomSelectedEvent:g", "list:JQIMCreateRoomSelectedEvent:g"}},
      {"JQIMGroupClickEvent", true,
       {"row:JQIMGroupClickEvent:g", "list:JQIMGroupClickEvent:g", "screen:JQIMGroupClickEvent"}},
      {"JQIMLoginOutEvent", true,
       {"row:JQIMLoginOutEvent:g", "list:JQIMLoginOutEvent:g", "screen:JQIMLoginOutEvent", "nav:JQIMLoginOutEvent"}},
      // Nobody knows it: it climbs to the end and has no effect.
      {"JQIMNoSuchEvent", false,
       {"row:JQIMNoSuchEvent:g", "list:JQIMNoSuchEvent:g", "screen:JQIMNoSuchEvent", "nav:JQIMNoSuchEvent"}},
  };
  for (const auto& c : cases) {
    heard.clear();
    EXPECT_EQ(JQIMRouterEvent(*button, c.name, ns::Value("g")), c.taken) << c.name;
    EXPECT_EQ(heard, c.heard) << c.name;
  }
}

TEST(JQIMRouterEvent, AViewOutsideAnyWindowEndsTheEventAtOnce) {
  Heard heard;
  auto button = std::make_shared<ui::Button>(cg::Rect(0, 0, 40, 20));
  EXPECT_FALSE(JQIMRouterEvent(*button, "JQIMGroupClickEvent", ns::Value("g")));
  // Inside a view tree that belongs to no screen: only that tree hears it.
  auto list = std::make_shared<EventView>("list", std::vector<std::string>{}, heard);
  list->addSubview(button);
  EXPECT_FALSE(JQIMRouterEvent(*button, "JQIMGroupClickEvent", ns::Value("g")));
  EXPECT_EQ(heard, Heard{"list:JQIMGroupClickEvent:g"});
}

}  // namespace
