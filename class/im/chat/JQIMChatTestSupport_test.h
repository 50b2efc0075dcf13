#pragma once
// Shared by the bubble, table and layer tests of this folder: a key window on the test
// clock with a screen in front (the video bubble presents from it), a view on it that
// records the named events raised inside, captured log lines, messages made in a line, and
// where a text range of a rich-text label lies on the screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "JQIMBaseMsgView.h"
#include "JQIMMessage.h"
#include "JQIMNativeLink.h"
#include "JQIMRichTextHelper.h"
#include "JQIMRouterEvent.h"
#include "JQIMScreenBaseTestSupport_test.h"
#include "foundation/Log.h"
#include "foundation/Value.h"
#include "kvxAppRoutes.h"
#include "kits/RichText.h"
#include "net/LocalHost.h"
#include "ui/Pasteboard.h"
#include "ui/TestDriver.h"
#include "ui/TestSupport_test.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace jqimct {

// The log lines written while it lives.
class LogLines {
 public:
  LogLines() {
    ns::setLogSink([this](std::string_view line) { lines_.emplace_back(line); });
  }
  ~LogLines() { ns::setLogSink(nullptr); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  // How many lines hold the text.
  int count(const std::string& text) const {
    int n = 0;
    for (const auto& l : lines_)
      if (l.find(text) != std::string::npos) ++n;
    return n;
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// A view that takes every named event raised inside it.
class EventHost : public ui::View, public JQIMRouterEventResponder {
 public:
  std::string className() const override { return "EventHost"; }
  bool routerEventWithName(const std::string& name, const ns::Value& info) override {
    events.emplace_back(name, info);
    return true;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& [n, v] : events) out.push_back(n);
    return out;
  }
  std::vector<std::pair<std::string, ns::Value>> events;
};

// The shipped bundle, a key window at the screen's size with a screen controller in front,
// and an event host over the whole of it.
class BubbleScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_shared<ui::ViewController>();
    ui::setRootViewController(*screen.window, root);
    host = std::make_shared<EventHost>();
    host->setFrame(ui::Screen::mainScreen().bounds());
    host->setBackgroundColor(cg::Color(0.93, 0.93, 0.93, 1));
    root->view()->addSubview(host);
    screen.driver.settle();
  }
  ui::TestDriver& driver() { return screen.driver; }
  // Shows the bubble in the host at the given height, made as high as a cell makes it (its
  // row less 20; 60 when no row is given), laid out and drawn.
  template <class T>
  std::shared_ptr<T> show(const JQIMMessageRef& msg, double y = 20, double row = 80) {
    auto bubble = JQIMBaseMsgView::create<T>(cg::Rect(0, y, ui::Screen::mainScreen().bounds().width(), row - 20), msg);
    host->addSubview(bubble);
    driver().settle();
    return bubble;
  }
  static std::vector<std::string> opened() { return ui::URLOpener::shared().openedURLs(); }

  jqimsb::Bundle bundle;
  uitest::Screen screen;
  ui::ViewControllerPtr root;
  std::shared_ptr<EventHost> host;
};

inline std::shared_ptr<JQIMMessage> textMessage(const std::string& text, bool own, int64_t state = JQIMMsgStateAcked) {
  auto m = std::make_shared<JQIMMessage>();
  m->setMessageId("t-" + text);
  m->setType(JQIMMsgTypeTxt);
  m->setText(text);
  m->setIsSender(own);
  m->setState(state);
  m->setFromUser(std::string(own ? "me" : "adviser01"));
  m->setToUser(std::string(own ? "adviser01" : "me"));
  return m;
}

// The screen rectangle of a range of the label's text (its first line's part).
inline cg::Rect screenRectOf(const kits::RichTextLabel& label, size_t location, size_t length) {
  auto rects = label.textLayout()->rectsForRange(location, length);
  if (rects.empty()) return cg::Rect();
  cg::Rect r = rects.front();
  const cg::Point o = label.textOrigin();
  r.origin.x += o.x;
  r.origin.y += o.y;
  return label.convertRectToView(r, nullptr);
}

inline cg::Point centre(const cg::Rect& r) { return cg::Point(r.midX(), r.midY()); }

// Where the text first occurs in the string, in UTF-16 units (the text's own indexing).
inline size_t utf16Find(const cg::AttributedString& text, const std::string& part) {
  const std::string s = text.string();
  const size_t at = s.find(part);
  if (at == std::string::npos) return std::string::npos;
  return cg::AttributedString(s.substr(0, at)).length();
}

inline size_t utf16Length(const std::string& s) { return cg::AttributedString(s).length(); }

// A chat screen's taps on the app's own links (tap raises the screen's event with the
// address): each reaches the router as its link payload and pushes no page screen; a number
// the router refuses or does not know is told in a tip. The router is a recorder here.
inline void expectNativeLinksGoToTheRouter(ui::TestDriver& driver, ui::NavigationController& nav,
                                           const std::function<void(const std::string&)>& tap) {
  std::vector<std::pair<int64_t, std::string>> routed;
  kvxSetRouterHandler([&](int64_t m, const ns::Value& w, const ns::Value&) { routed.push_back({m, w.stringValue()}); });
  const auto top = nav.topViewController();
  tap("http://action:12051/?stockcode=600001");
  tap("HTTP://TRADEACTION:3921/?x=1");
  driver.advance(1);
  EXPECT_EQ(routed,
            (std::vector<std::pair<int64_t, std::string>>{{3100, "12051/?stockcode=600001"}, {3102, "3921/?x=1"}}));
  EXPECT_EQ(nav.topViewController(), top);
  const std::pair<kvxLinkOutcome, std::string> told[] = {{kvxLinkOutcome::Unknown, JQIMNativeLinkUnknownText(12150)},
                                                         {kvxLinkOutcome::Refused, JQIMNativeLinkRefusedText(12150)}};
  for (const auto& [outcome, text] : told) {
    SCOPED_TRACE(text);
    kvxSetLinkHandler([outcome](const kvxNativeLink& link, kvxLinkCaller caller, const ns::Value&) {
      EXPECT_EQ(caller, kvxLinkCaller::Message);
      EXPECT_EQ(link.number, 12150);
      return outcome;
    });
    tap("http://action:12150/?a=1");
    driver.advance(0.1);
    EXPECT_TRUE(driver.findByText(text));
    EXPECT_EQ(nav.topViewController(), top);
    driver.advance(3);  // the tip goes
  }
  kvxSetLinkHandler(nullptr);
  // A router host spelt otherwise is no link and no page: refused and told, never looked up.
  routed.clear();
  for (const char* link : {"http://action/CARD3", "http://action.:10061/A05", "HTTP://TRADEACTION./x"}) {
    SCOPED_TRACE(link);
    const uint64_t lookups = net::resolverLookupCount();
    tap(link);
    driver.advance(0.1);
    EXPECT_TRUE(driver.findByText(kvxAddressNotOpenedText));
    EXPECT_EQ(nav.topViewController(), top);
    EXPECT_EQ(net::resolverLookupCount(), lookups);
    driver.advance(3);  // the tip goes
  }
  EXPECT_TRUE(routed.empty());
  kvxSetRouterHandler(nullptr);
}

}  // namespace jqimct
