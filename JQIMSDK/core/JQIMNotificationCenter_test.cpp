// The notification centre's permission test and device token: the printable token text,
// the stored token read once, and the empty token while notifications are not allowed.
#include "JQIMNotificationCenter.h"

#include <gtest/gtest.h>

#include "JQIMCacheHelper.h"
#include "ui/UserNotificationSettings.h"

namespace {

// Holds no state of its own; a test of this suite that needs another app state, permission or
// delegate sets it in its own body.
class JQIMNotificationCenterTest : public ::testing::Test {};

}  // namespace

// The text is lower-case hex with a space after each group of four bytes except the last: 32 bytes
// give 64 digits and 7 spaces, 71 characters.
TEST_F(JQIMNotificationCenterTest, TokenText) {
  ns::Data token;
  // Neighbouring bytes differ, so a swapped or dropped byte would show. The cast wraps the last
  // one: 31 * 8 + 10 is 258, stored as 0x02.
  for (int i = 0; i < 32; ++i) token.push_back(static_cast<uint8_t>(i * 8 + 0xa));
  std::string text = JQIMNotificationCenter::tokenText(token);
  EXPECT_EQ(text.size(), 71u);
  // Two groups with their spaces make 18 characters; the leading 0a shows that a byte below 0x10
  // keeps its zero.
  EXPECT_EQ(text.substr(0, 18), "0a121a22 2a323a42 ");
  EXPECT_NE(text.back(), ' ');
  EXPECT_EQ(JQIMNotificationCenter::tokenText({0xab, 0x01}), "ab01");
  EXPECT_EQ(JQIMNotificationCenter::tokenText({}), "");
}

TEST_F(JQIMNotificationCenterTest, StoredTokenAndPermission) {
  auto center = JQIMNotificationCenter::shareInstance();
  EXPECT_EQ(center, JQIMNotificationCenter::shareInstance());
  EXPECT_TRUE(JQIMNotificationCenter::isAllowedNotification());
  EXPECT_EQ(center->cacheToken(), std::nullopt);  // never stored

  center->didRegisterForRemoteNotification(ns::Data(32, 0xff));
  // An assertion that ends the test, because the next lines dereference the optional.
  ASSERT_TRUE(center->cacheToken());
  EXPECT_EQ(center->cacheToken()->size(), 71u);
  EXPECT_EQ(JQIMCacheHelper::valueForKey(kJQIMCachePushTokenKey), ns::Value(*center->cacheToken()));

  // A new instance reads the stored text.
  JQIMNotificationCenter::resetForTests();
  // The reset dropped the instance that received the token, so this text can only come from what
  // was stored under kJQIMCachePushTokenKey.
  EXPECT_EQ(JQIMNotificationCenter::shareInstance()->cacheToken()->size(), 71u);

  ui::setCurrentUserNotificationTypes(0);
  EXPECT_FALSE(JQIMNotificationCenter::isAllowedNotification());
  // Without permission the result is an empty text, not nullopt, which stands for a token that was
  // never stored.
  EXPECT_EQ(JQIMNotificationCenter::shareInstance()->cacheToken(), "");
  // The token is back at its full 71 characters with no new registration: losing permission hides
  // the stored text and does not erase it.
  ui::setCurrentUserNotificationTypes(4);
  EXPECT_EQ(JQIMNotificationCenter::shareInstance()->cacheToken()->size(), 71u);
}

#include <cstdlib>
#include <ctime>

#include "JQIMCoreTestSupport_test.h"
#include "JQIMSDKHelper.h"
#include "JQIMSDKUserSet.h"
#include "SystemServices.h"
#include "dispatch/Clock.h"
#include "foundation/NotificationCenter.h"
#include "ui/ApplicationDelegate.h"

namespace {

// The test clock at a UTC day (the device's time zone is UTC here) and the app in the
// background, where local notifications are shown.
class JQIMLocalNotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied into a string before setenv, which may invalidate the pointer getenv
    // returned. The optional keeps an unset TZ apart from an empty one, so that TearDown can unset
    // it again.
    const char* tz = std::getenv("TZ");
    savedTz = tz ? std::optional<std::string>(tz) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    ui::AppEvents::shared().setApplicationState(ui::ApplicationState::Background);
    jqimUseShippedStore(bundle);
    JQIMSDKHelper::setLoginUserName("alice");
    set = JQIMSDKUserSet::shareInstance();
    set->initConfig();
    // The starting point for each test: content and sound on, night mode off. Tests change only
    // the settings they are about.
    set->setIsShowNotifyContent(true);
    set->setIsOpenSound(true);
    set->setIsOpenHarassMode(false);
  }
  void TearDown() override {
    if (savedTz) {
      ::setenv("TZ", savedTz->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  // Everything scheduled so far. The list grows over a test, so later checks compare sizes instead
  // of expecting an empty list.
  const std::vector<ui::LocalNotification>& shown() const {
    return ui::AppEvents::shared().scheduledLocalNotifications();
  }

  // Declared first, so the test clock is in place before the other members are built and goes
  // after them.
  gcd::TestClockScope clock;
  JQTestBundle bundle;
  std::optional<std::string> savedTz;
  std::shared_ptr<JQIMSDKUserSet> set;
};

}  // namespace

// The posts come at 0, 300 and 600 ms. A delay of 700 ms counted from each post alone would show
// the first at 700 and the second at 1000, yet at 1299 nothing is shown and at 1300 only the third
// is. Each post therefore replaces the one still waiting, whatever its title.
TEST_F(JQIMLocalNotificationTest, ABurstShowsOnlyTheLastAfterTheDelay) {
  auto center = JQIMNotificationCenter::shareInstance();
  center->postLocalNotification("alice", "one", {});
  clock.advance(std::chrono::milliseconds(300));
  center->postLocalNotification("alice", "two", {});
  clock.advance(std::chrono::milliseconds(300));
  center->postLocalNotification("bob", "three", ns::Dictionary{{"k", "v"}});
  clock.advance(std::chrono::milliseconds(699));
  EXPECT_TRUE(shown().empty());
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].alertBody, "bob:three");
  EXPECT_EQ(shown()[0].alertAction, "滑动解锁，查看消息");
  EXPECT_EQ(shown()[0].soundName, ui::LocalNotificationDefaultSoundName);
  EXPECT_EQ(shown()[0].userInfo.get("k").stringValue(), "v");
}

TEST_F(JQIMLocalNotificationTest, SettingsAndStateDecideWhatIsShown) {
  set->setIsShowNotifyContent(false);
  set->setIsOpenSound(false);
  auto center = JQIMNotificationCenter::shareInstance();
  center->postLocalNotification("alice", "secret text", {});
  // One second is well past the 700 ms delay, so whatever is going to be shown has been shown by
  // now.
  clock.advance(std::chrono::seconds(1));
  ASSERT_EQ(shown().size(), 1u);
  // With content hidden a fixed text stands in for both title and body, so neither the sender nor
  // the message appears.
  EXPECT_EQ(shown()[0].alertBody, "收到一条消息");
  EXPECT_EQ(shown()[0].soundName, "");
  // Never while in front, nor when notifications are not allowed.
  ui::AppEvents::shared().setApplicationState(ui::ApplicationState::Active);
  center->postLocalNotification("a", "b", {});
  clock.advance(std::chrono::seconds(1));
  // The app goes back to the background only after the delay has run out, so the post above was in
  // front for its whole wait. The next one then fails on permission alone.
  ui::AppEvents::shared().setApplicationState(ui::ApplicationState::Background);
  ui::setCurrentUserNotificationTypes(0);
  center->postLocalNotification("a", "b", {});
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(shown().size(), 1u);
}

// Quiet hours cover 23:30 and 7:59 and end exactly at 8:00; 22:59 is still outside them. The last
// two cases repeat night times with the setting off, which shows that the hour alone silences
// nothing.
TEST_F(JQIMLocalNotificationTest, NightModeKeepsTheNightQuiet) {
  struct Case {
    int seconds;  // since midnight UTC
    bool nightMode;
    bool shown;
  };
  const Case cases[] = {
      {23 * 3600 + 30 * 60, true, false}, {7 * 3600 + 59 * 60, true, false}, {8 * 3600, true, true},
      {22 * 3600 + 59 * 60, true, true},  {23 * 3600 + 30 * 60, false, true}, {3 * 3600, false, true},
  };
  auto center = JQIMNotificationCenter::shareInstance();
  size_t before = 0;
  for (const auto& c : cases) {
    // An absolute time counted from the clock's start, so a case may lie earlier in the day than
    // the one before it, as 7:59 does after 23:30.
    clock->setNow(gcd::kDefaultTestClockStart + c.seconds);
    set->setIsOpenHarassMode(c.nightMode);
    center->postLocalNotification("t", "b", {});
    clock.advance(std::chrono::seconds(1));
    // The list is never emptied between cases, so growth since the last case tells whether this
    // one was shown.
    EXPECT_EQ(shown().size() > before, c.shown) << c.seconds << " night mode " << c.nightMode;
    before = shown().size();
  }
}

TEST_F(JQIMNotificationCenterTest, ARemoteNotificationInFrontIsPostedElseReported) {
  std::vector<ns::Dictionary> reported;
  JQIMNotificationCenter::setClickReportHook([&](const ns::Dictionary& p) { reported.push_back(p); });
  int posted = 0;
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification&) { ++posted; },
                                                      kJQIMDidReceiveRemoteNotification);
  auto center = JQIMNotificationCenter::shareInstance();
  ui::AppEvents::shared().setApplicationState(ui::ApplicationState::Active);
  center->didReceiveRemoteNotification(ns::Dictionary{{"messageid", "m1"}});
  EXPECT_EQ(posted, 1);
  EXPECT_TRUE(reported.empty());
  // Inactive does not count as in front: the payload goes to the report hook and observers hear
  // nothing.
  ui::AppEvents::shared().setApplicationState(ui::ApplicationState::Inactive);
  center->didReceiveRemoteNotification(ns::Dictionary{{"messageid", "m2"}});
  EXPECT_EQ(posted, 1);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].get("messageid").stringValue(), "m2");
  // The observer's lambda refers to the local counter, so it has to go before the counter does.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(JQIMNotificationCenterTest, StartRegistersForTheThreeTypesAndTheTokenIsKept) {
  ui::AppEvents::shared().setRemoteTokenProvider([] { return std::optional<ns::Data>(ns::Data{0xab, 0x01}); });
  struct TokenForwarder : ui::ApplicationDelegate {
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const ns::Data& t) override {
      JQIMNotificationCenter::shareInstance()->didRegisterForRemoteNotification(t);
    }
  };
  // Kept in a local for the rest of the test, so the delegate stays alive even if the setter does
  // not own it.
  auto forwarder = std::make_shared<TokenForwarder>();
  ui::AppEvents::shared().setDelegate(forwarder);
  JQIMNotificationCenter::shareInstance()->start();
  // 7 is the bits 1, 2 and 4 together. The vector comparison also fixes the order: settings first,
  // then the remote registration.
  EXPECT_EQ(kits::RemoteNotifications::calls(), (std::vector<std::string>{"settings:7", "remote"}));
  EXPECT_EQ(ui::AppEvents::shared().remoteNotificationTypes(), 7u);
  // The token arrives through the main queue, so the queue must run before the cache is read.
  gcd::drainMainQueue();
  EXPECT_EQ(JQIMNotificationCenter::shareInstance()->cacheToken(), "ab01");
  // A delegate that registers by itself takes over.
  struct SelfRegistering : JQIMNotificationCenterDelegate {
    int asked = 0;
    void registerForRemoteNotification() override { ++asked; }
  };
  auto own = std::make_shared<SelfRegistering>();
  JQIMNotificationCenter::shareInstance()->setDelegate(own);
  JQIMNotificationCenter::shareInstance()->registerForRemoteNotification();
  EXPECT_EQ(own->asked, 1);
  // Still the two calls made by start: with a delegate of its own the centre asked it once and
  // made no system registration itself.
  EXPECT_EQ(kits::RemoteNotifications::calls().size(), 2u);
  JQIMNotificationCenter::shareInstance()->stop();
  EXPECT_FALSE(ui::AppEvents::shared().isRegisteredForRemoteNotifications());
}
