// Named events on the responder chain: raised at a view itself, taken by the first
// responder that answers the name, passed on by the others, dropped at the end.
#include "kvxRouterEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ViewController.h"

namespace {

// Takes the names it knows; passes the others on as the base does.
class ReView : public ui::View, public kvxRouterEventResponder {
 public:
  explicit ReView(std::vector<std::string> known) : known_(std::move(known)) {}
  std::vector<std::string> heard;
  bool routerEventWithName(const std::string& name, const ns::Value& info) override {
    heard.push_back(name + ":" + info.stringValue());
    for (const auto& k : known_)
      if (k == name) return true;
    return ::routerEventWithName(*this, name, info);
  }

 private:
  std::vector<std::string> known_;
};

class ReController : public ui::ViewController, public kvxRouterEventResponder {
 public:
  std::vector<std::string> heard;
  bool routerEventWithName(const std::string& name, const ns::Value&) override {
    heard.push_back(name);
    return name == "toScreen";
  }
};

}  // namespace

TEST(kvxRouterEvent, AnEventClimbsToTheFirstResponderThatTakesIt) {
  auto screen = std::make_shared<ReController>();
  auto outer = std::make_shared<ReView>(std::vector<std::string>{"tapCell"});
  auto inner = std::make_shared<ReView>(std::vector<std::string>{"own"});
  auto leaf = ui::View::make();
  screen->view()->addSubview(outer);
  outer->addSubview(inner);
  inner->addSubview(leaf);
  struct Case {
    const char* name;
    bool taken;
    std::vector<std::string> inner, outer, screen;
  };
  const std::vector<Case> cases = {
      {"own", true, {"own:7"}, {}, {}},
      {"tapCell", true, {"tapCell:7"}, {"tapCell:7"}, {}},
      {"toScreen", true, {"toScreen:7"}, {"toScreen:7"}, {"toScreen"}},
      {"nobody", false, {"nobody:7"}, {"nobody:7"}, {"nobody"}},
  };
  for (const auto& c : cases) {
    inner->heard.clear();
    outer->heard.clear();
    screen->heard.clear();
    EXPECT_EQ(kvxRaiseRouterEvent(*leaf, c.name, ns::Value("7")), c.taken) << c.name;
    EXPECT_EQ(inner->heard, c.inner) << c.name;
    EXPECT_EQ(outer->heard, c.outer) << c.name;
    EXPECT_EQ(screen->heard, c.screen) << c.name;
  }
  // Raised at a responder that answers: it hears its own event first.
  inner->heard.clear();
  EXPECT_TRUE(kvxRaiseRouterEvent(*inner, "own", ns::Value()));
  EXPECT_EQ(inner->heard.size(), 1u);
  // Passed on from a responder: only those after it hear it.
  outer->heard.clear();
  inner->heard.clear();
  EXPECT_TRUE(routerEventWithName(*inner, "tapCell", ns::Value("x")));
  EXPECT_TRUE(inner->heard.empty());
  EXPECT_EQ(outer->heard, std::vector<std::string>{"tapCell:x"});
}
