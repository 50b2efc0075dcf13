#pragma once
// Shared by the input bar's tests: the shipped bundle (or fixtures), a key window on the
// test clock with a root screen, a chat view over it that records every named event that
// climbs out of the bar or its panels, a delegate that records what the bar tells it, and
// typing into the rich text field as the keyboard does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "JQIMChatTestSupport_test.h"
#include "JQIMSDKHelper.h"
#include "JQIMToolBar.h"
#include "foundation/AppHome.h"
#include "kits/Audio.h"
#include "kits/Photos.h"
#include "ui/ImagePickerController.h"

namespace jqimib {

struct BarDelegate : JQIMToolBarDelegate {
  std::vector<std::string> sent;
  std::vector<std::pair<double, double>> shows, hides;
  void sendTxt(const std::string& text) override { sent.push_back(text); }
  void keyBoardShow(double h, double d) override { shows.emplace_back(h, d); }
  void keyBoardHide(double h, double d) override { hides.emplace_back(h, d); }
};

inline void typeInto(ui::RichTextView& v, const std::string& text) {
  if (!v.isFirstResponder()) v.becomeFirstResponder();
  size_t i = 0;
  while (i < text.size()) {
    size_t n = 1;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    v.insertText(text.substr(i, n));
    i += n;
  }
}

// The chat view: the bar at its bottom (50 high), the root screen's whole view.
class InputBarScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    JQIMSDKHelper::setLoginUserName(std::string("me"));
    root = std::make_shared<ui::ViewController>();
    ui::setRootViewController(*screen.window, root);
    chat = std::make_shared<jqimct::EventHost>();
    const cg::Rect b = ui::Screen::mainScreen().bounds();
    chat->setFrame(cg::Rect(0, 64, b.width(), b.height() - 64));
    chat->setBackgroundColor(cg::Color(0.93, 0.93, 0.93, 1));
    root->view()->addSubview(chat);
    driver().settle();
  }
  void TearDown() override {
    ui::ImagePickerController::resetForTests();
    JQIMSDKHelper::setLoginUserName(std::nullopt);
  }
  ui::TestDriver& driver() { return screen.driver; }
  std::shared_ptr<JQIMToolBar> makeBar(int64_t type = 0) {
    bar = JQIMToolBar::create(cg::Rect(0, chat->bounds().height() - 50, chat->bounds().width(), 50), type);
    delegate = std::make_shared<BarDelegate>();
    bar->setDelegate(delegate);
    chat->addSubview(bar);
    driver().settle();
    return bar;
  }
  std::vector<std::string> names() const { return chat->names(); }
  // Advances the test clock (and real time for background work) until it holds.
  bool pump(const std::function<bool()>& pred, int steps = 400) {
    for (int i = 0; i < steps; ++i) {
      if (pred()) return true;
      if (gcd::runMainLoopUntil(pred, std::chrono::milliseconds(5))) return true;
      driver().advance(0.05);
    }
    return pred();
  }
  void png(const std::string& name) { jqimsb::writePng(driver(), name); }

  jqimsb::Bundle bundle;
  uitest::Screen screen;
  ui::ViewControllerPtr root;
  std::shared_ptr<jqimct::EventHost> chat;
  std::shared_ptr<JQIMToolBar> bar;
  std::shared_ptr<BarDelegate> delegate;
};

}  // namespace jqimib
