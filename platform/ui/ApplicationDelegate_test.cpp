/*
 * Drives the shared AppEvents with a delegate that writes a short string for the calls it
 * overrides, then compares the whole list, so a missing, extra or misplaced call fails the test.
 * The fixture installs a new delegate before each test and keeps it alive, since AppEvents holds
 * it only weakly. Answers that come through the main queue appear in the list only after the test
 * drains that queue.
 */
#include "ApplicationDelegate.h"

#include <gtest/gtest.h>

#include "TestSupport_test.h"

namespace {

// The strings carry the arguments worth checking, such as the URL and its source. A test changes
// answer and newer to choose the next reply; the older URL handler has a fixed reply of false.
struct Recording : ui::ApplicationDelegate {
  std::vector<std::string> calls;
  bool answer = true;
  std::optional<bool> newer = true;
  bool didFinishLaunchingWithOptions(ui::Application&, const std::optional<ns::Dictionary>& o) override {
    calls.push_back(o ? "launch+options" : "launch");
    return answer;
  }
  std::optional<bool> openURL(ui::Application&, const std::string& url, const ns::Dictionary& o) override {
    calls.push_back("open " + url + " " + o.get(ui::OpenURLOptionsSourceApplicationKey).stringValue());
    return newer;
  }
  std::optional<bool> openURL_sourceApplication(ui::Application&, const std::string& url, const std::string& src,
                                                const ns::Value&) override {
    calls.push_back("older " + url + " " + src);
    return false;
  }
  void applicationWillResignActive(ui::Application&) override { calls.push_back("resign"); }
  void applicationDidEnterBackground(ui::Application&) override {
    // Writes "?" when the state is not yet Background, so the expected list also checks that the
    // state changes before this call.
    calls.push_back(ui::AppEvents::shared().applicationState() == ui::ApplicationState::Background ? "background" : "?");
  }
  void applicationWillEnterForeground(ui::Application&) override { calls.push_back("foreground"); }
  void applicationDidBecomeActive(ui::Application&) override { calls.push_back("active"); }
  void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const ns::Data& t) override {
    calls.push_back("token " + std::to_string(t.size()));
  }
  void didFailToRegisterForRemoteNotificationsWithError(ui::Application&, const std::string&) override {
    calls.push_back("token failed");
  }
};

struct AppEventsTest : ::testing::Test {
  uitest::Screen screen;
  std::shared_ptr<Recording> d = std::make_shared<Recording>();
  void SetUp() override { ui::AppEvents::shared().setDelegate(d); }
};

TEST_F(AppEventsTest, TheLaunchURLOpensOnlyAfterAYes) {
  ns::Dictionary o{{ui::LaunchOptionsURLKey, "kvx://a"}, {ui::LaunchOptionsSourceApplicationKey, "com.x"}};
  EXPECT_TRUE(ui::AppEvents::shared().launch(o));
  EXPECT_EQ(d->calls, (std::vector<std::string>{"launch+options", "open kvx://a com.x", "active"}));
  EXPECT_EQ(ui::AppEvents::shared().applicationState(), ui::ApplicationState::Active);
  // The second launch starts from an empty list: after a NO the same options open no URL, yet the
  // delegate still hears that it became active.
  d->calls.clear();
  d->answer = false;
  EXPECT_FALSE(ui::AppEvents::shared().launch(o));
  EXPECT_EQ(d->calls, (std::vector<std::string>{"launch+options", "active"}));
}

TEST_F(AppEventsTest, TheOlderHandlerAnswersWhenTheNewerDoesNot) {
  d->newer = std::nullopt;
  // The false comes from the older handler. Its entry in the list shows it was asked second, with
  // the source taken out of the options.
  EXPECT_FALSE(ui::AppEvents::shared().openURL("kvx://b", {{ui::OpenURLOptionsSourceApplicationKey, "com.y"}}));
  EXPECT_EQ(d->calls, (std::vector<std::string>{"open kvx://b com.y", "older kvx://b com.y"}));
}

TEST_F(AppEventsTest, LifeCycleOrder) {
  ui::AppEvents::shared().enterBackground();
  ui::AppEvents::shared().enterForeground();
  EXPECT_EQ(d->calls, (std::vector<std::string>{"resign", "background", "foreground", "active"}));
}

TEST_F(AppEventsTest, WithoutADelegate) {
  // A null pointer replaces the fixture's delegate, so the defaults answer: YES to the launch, NO
  // to the URL, portrait for the window.
  ui::AppEvents::shared().setDelegate(nullptr);
  EXPECT_TRUE(ui::AppEvents::shared().launch(std::nullopt));
  EXPECT_FALSE(ui::AppEvents::shared().openURL("kvx://c", {}));
  EXPECT_EQ(ui::AppEvents::shared().supportedInterfaceOrientationsForWindow(nullptr), ui::InterfaceOrientationMaskPortrait);
}

}  // namespace

TEST_F(AppEventsTest, TerminationTellsTheDelegateThenPostsWillTerminateOnTheSameThread) {
  struct Terminating : Recording {
    void applicationWillTerminate(ui::Application&) override { calls.push_back("terminate"); }
  };
  auto t = std::make_shared<Terminating>();
  ui::AppEvents::shared().setDelegate(t);
  int posted = 0;
  ns::NotificationCenter::defaultCenter().addObserver(
      this,
      [&](const ns::Notification&) {
        // Checked inside the observer: the delegate's entry must already be there when the
        // notification arrives.
        EXPECT_EQ(t->calls, std::vector<std::string>{"terminate"});
        ++posted;
      },
      ui::ApplicationWillTerminateNotification);
  ui::AppEvents::shared().terminate();
  // The block refers to locals of this test, so it is removed before they go out of scope.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(posted, 1);
}

TEST_F(AppEventsTest, TheTokenProviderAnswersEachRegistrationLater) {
  auto& events = ui::AppEvents::shared();
  events.registerForRemoteNotifications(7);
  gcd::drainMainQueue();
  EXPECT_TRUE(d->calls.empty());  // no provider: no answer
  std::optional<ns::Data> token = ns::Data(32, 0xab);
  // The provider reads token by reference, so the reset further down turns its next answer into a
  // failure.
  events.setRemoteTokenProvider([&] { return token; });
  events.registerForRemoteNotifications(7);
  EXPECT_TRUE(d->calls.empty());  // never inside the call
  gcd::drainMainQueue();
  token.reset();
  events.registerForRemoteNotifications(7);
  gcd::drainMainQueue();
  EXPECT_EQ(d->calls, (std::vector<std::string>{"token 32", "token failed"}));
  EXPECT_TRUE(events.isRegisteredForRemoteNotifications());
  // Unregistering clears the types (7 becomes 0) but not the count, which includes the
  // registration made without a provider: 1 + 1 + 1 = 3.
  events.unregisterForRemoteNotifications();
  EXPECT_FALSE(events.isRegisteredForRemoteNotifications());
  EXPECT_EQ(events.remoteNotificationRegistrations(), 3);
}
