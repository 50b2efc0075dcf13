/*
 * Exercises the edit menu through a responder that offers only copying, and the URL opener's
 * record before and after a scheme is registered. A reset hook drops the three shared objects, so
 * recorded URLs and copied text do not carry over.
 */
#include "Pasteboard.h"

#include <gtest/gtest.h>

#include "TestSupport_test.h"

namespace {

const bool kResetPasteboard = kvx::testing::registerReset("ui pasteboard", [] {
  ui::Pasteboard::resetForTests();
  ui::MenuController::resetForTests();
  ui::URLOpener::resetForTests();
});

struct Bubble : ui::EditMenuResponder {
  std::string text = "你好";
  bool canPerformAction(ui::EditAction a) const override { return a == ui::EditAction::Copy; }
  void performAction(ui::EditAction a) override {
    if (a == ui::EditAction::Copy) ui::Pasteboard::generalPasteboard().setString(text);
  }
};

TEST(EditMenu, CopyFromABubbleAndACustomItem) {
  auto bubble = std::make_shared<Bubble>();
  auto& menu = ui::MenuController::sharedMenuController();
  bool forwarded = false;
  menu.menuItems = {ui::MenuItem("转发", [&] { forwarded = true; })};
  // The menu holds its target weakly; the local bubble keeps it alive for the test.
  menu.setTarget(bubble);
  menu.setTargetRect(cg::Rect(10, 10, 100, 40), nullptr);
  EXPECT_TRUE(menu.visibleTitles().empty());
  menu.setMenuVisible(true);
  EXPECT_EQ(menu.visibleTitles(), (std::vector<std::string>{"Copy", "转发"}));
  // A press that finds no item leaves the menu open, so the next press still works.
  EXPECT_FALSE(menu.pressItem("Paste"));
  EXPECT_TRUE(menu.pressItem("Copy"));
  EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "你好");
  EXPECT_FALSE(menu.isMenuVisible());
  // The successful press closed the menu, so it has to be shown again.
  menu.setMenuVisible(true);
  EXPECT_TRUE(menu.pressItem("转发"));
  EXPECT_TRUE(forwarded);
}

TEST(OpenURL, RecordedNotCarriedOut) {
  auto& o = ui::URLOpener::shared();
  EXPECT_TRUE(o.openURL("tel:95555"));
  EXPECT_TRUE(o.openURL("https://example.com/a"));
  EXPECT_FALSE(o.openURL("kvxapp://x"));
  EXPECT_FALSE(o.openURL("no scheme"));
  o.registerScheme("kvxapp");
  EXPECT_TRUE(o.openURL("kvxapp://x"));
  // Refused URLs leave no entry, and order is kept.
  EXPECT_EQ(o.openedURLs(), (std::vector<std::string>{"tel:95555", "https://example.com/a", "kvxapp://x"}));
}

}  // namespace
