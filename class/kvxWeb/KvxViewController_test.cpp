// The local page hub through the test driver against the local servers: the channel's
// server address, typed paths and links, and its two back states.
#include "KvxViewController.h"

#include "kvxWebScreenSimSupport_test.h"

#include <gtest/gtest.h>

#include "KVXUIBaseTitleView.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Pasteboard.h"
#include "ui/Window.h"

namespace {

// Shows a new hub for each test. The opener's record is shared, so it is reset first and then
// lists only the links of the current test.
struct HubTest : kvxwebtest::ScreenOnSimTest {
  std::shared_ptr<KvxViewController> hub;
  void SetUp() override {
    ScreenOnSimTest::SetUp();
    ui::URLOpener::resetForTests();
    hub = std::make_shared<KvxViewController>();
    showScreen(hub, true);
  }
  void TearDown() override {
    hub.reset();
    // The servers are shared instances that would otherwise outlive the test.
    kvxlocalHTTPServer::freeShareInstance();
    ScreenOnSimTest::TearDown();
  }
  // Taps the real button, so its wiring is tested along with onClickUrl.
  void typeAndOpen(const std::string& text) {
    hub->_textview->setText(text);
    screen.driver.tap(hub->okButton.get());
    screen.driver.settle();
  }
  std::shared_ptr<kvxUIWebView> hubPage() const { return hub->pWebView->getCurWebView(); }
  // Loading takes time, so this waits for a page that has finished. The path check keeps a
  // finished page at another address from counting.
  bool hubLoaded(const std::string& path) {
    return until([&] { return hubPage() && !hubPage()->isLoading() && hubPage()->URL().find(path) != std::string::npos; });
  }
  std::string portOf(int32_t bit) { return std::to_string(kvxlocalHTTPServer::getShareInstance(bit)->port()); }
};

TEST_F(HubTest, SegmentsShowTheirChannelsServer) {
  EXPECT_EQ(hub->kvxTitleView()->titleLab() ? hub->kvxTitleView()->titleLab()->text() : hub->nsTitle(), "设置地址");
  EXPECT_EQ(hub->segmentControl->selectedSegmentIndex(), 1);
  EXPECT_TRUE(hub->pWebView->isHidden());
  png("hub_form");
  struct Case {
    int64_t index;
    int32_t bit;
  } cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 16}, {4, 32}};
  for (const auto& c : cases) {
    hub->segmentControl->setSelectedSegmentIndex(c.index);
    // Called directly, so the test does not depend on whether setting the index in code sends the
    // change event.
    hub->OnSegmentControl();
    EXPECT_EQ(hub->_weblable->text(), "localhost:" + portOf(c.bit)) << c.index;
  }
  // Valid indexes run from 0 to 4, so 5 is the first one past the end.
  EXPECT_EQ(KvxViewController::channelOfSegment(5), -1);
}

TEST_F(HubTest, PathsWithAndWithoutTheSlashGiveTheSameAddress) {
  // Segment 1 is selected from the start, so this puts the address of channel 2 in the label,
  // which the typed path is joined to.
  hub->OnSegmentControl();
  typeAndOpen("/kh/index.htm");
  ASSERT_TRUE(hubLoaded("/kh/index.htm"));
  EXPECT_FALSE(hub->pWebView->isHidden());
  const std::string first = hubPage()->URL();
  // Compared as a prefix, so the address may carry more after the path.
  EXPECT_EQ(first.rfind("http://localhost:" + portOf(2) + "/kh/index.htm", 0), 0u) << first;
  png("hub_page");
  // The page covers the confirm button; the form has to be back before the next tap can reach it.
  hub->OnSetButton(*hub->okButton);
  typeAndOpen("kh/index.htm");
  ASSERT_TRUE(hubLoaded("/kh/index.htm"));
  EXPECT_EQ(hubPage()->URL().rfind("http://localhost:" + portOf(2) + "/kh/index.htm", 0), 0u);
}

TEST_F(HubTest, ActionLinksInCapitalsGoToTheRouterAsTyped) {
  typeAndOpen("HTTP://ACTION:3201/?Code=600000");
  typeAndOpen("http://TradeAction:3818/?A=1");
  // The prefixes match in any case, while Code and A reach the router as they were typed.
  EXPECT_EQ(routed, (std::vector<std::string>{"3100:3201/?Code=600000", "3102:3818/?A=1"}));
  EXPECT_TRUE(hub->pWebView->isHidden());
  // An empty text does nothing.
  typeAndOpen("");
  EXPECT_EQ(routed.size(), 2u);
}

TEST_F(HubTest, BrowserOpenLeavesTheAppOnlyForWebAddresses) {
  typeAndOpen("http://browseropen:https://example.org/a");
  typeAndOpen("http://browseropen:tel:10086");
  typeAndOpen("http://browseropen:file:///etc/passwd");
  EXPECT_EQ(ui::URLOpener::shared().openedURLs(), std::vector<std::string>{"https://example.org/a"});
  // The two refused links must not end up in the web view either.
  EXPECT_TRUE(hub->pWebView->isHidden());
}

TEST_F(HubTest, BackHidesThePageThenLeaves) {
  typeAndOpen("/kh/index.htm");
  ASSERT_TRUE(hubLoaded("/kh/index.htm"));
  // The page covers the form's buttons: back comes from the title bar.
  hub->OnReturnBack();
  screen.driver.settle();
  EXPECT_TRUE(hub->pWebView->isHidden());
  EXPECT_TRUE(screen.driver.findByText("设置地址"));
  // The hub is still on the stack: the first back only hid the page.
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  // Back on the form: the hub leaves (no router case handles the framework's back number).
  hub->OnReturnBack();
  // The pop is animated, so time has to pass before the stack is counted.
  screen.driver.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(routed.empty());
}

}  // namespace
