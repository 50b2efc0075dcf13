/*
 * Logs the shared manager in and out against the fixture's server and checks the status codes that
 * a registered listener collects, in order: 0, 106, 106. Reports arrive through a queue, so the
 * test waits for each one before reading it.
 */
#include "JQIMManager.h"

#include "JQIMCoreTestSupport_test.h"

namespace {

class Listener : public JQIMManagerDelegate {
 public:
  std::vector<int64_t> codes;
  // Overriding the code-only form is enough, because the base's status-object form passes its code
  // on to it.
  void didReceiveServerStatus(int64_t code) override { codes.push_back(code); }
};

using JQIMManagerTest = JQIMProsodyTest;

TEST_F(JQIMManagerTest, LoginReachesTheListenersAndLogoutEndsIt) {
  ASSERT_TRUE(server->registerUser("mia", "pw"));
  auto listener = std::make_shared<Listener>();
  auto m = JQIMManager::shareInstance();
  m->registerDelegate(listener);
  // The account is registered as "mia", yet this login must succeed and the stored name must keep
  // the capital.
  m->loginWithUserName("Mia", "pw");
  ASSERT_TRUE(waitFor([&] { return !listener->codes.empty(); }));
  EXPECT_EQ(listener->codes[0], 0);
  EXPECT_TRUE(m->isAuthenticate());
  EXPECT_EQ(JQIMSDKHelper::getLoginUserName(), "Mia");
  EXPECT_EQ(JQIMSDKHelper::getLoginUserPassword(), "pw");
  EXPECT_EQ(JQIMSDKConfig::shareInstance()->xmppDomain(), server->domain());
  EXPECT_TRUE(JQIMSDKUserSet::shareInstance()->hasConfigs());
  m->loginOut();
  ASSERT_TRUE(waitFor([&] { return listener->codes.size() == 2; }));
  EXPECT_EQ(listener->codes[1], 106);
  // Not connected: the facade answers by itself.
  m->loginOut();
  ASSERT_TRUE(waitFor([&] { return listener->codes.size() == 3; }));
  EXPECT_EQ(listener->codes[2], 106);
}

}  // namespace
