// The share row through the router, with a recording fake of the share panel: what 10055
// hands the panel.
#include "kvxShareRoutes.h"

#include <gtest/gtest.h>

#include "KVXCSystermConfig.h"
#include "kvxOwnTableTestSupport_test.h"

namespace {

using namespace systest;

// The row is registered anew after the base set-up, so the test sends through the real table.
struct ShareRoutesTest : owntest::OwnTableTest {
  void SetUp() override {
    OwnTableTest::SetUp();
    kvxRegisterShareScreenRoutes();
  }
};

TEST_F(ShareRoutesTest, ShareDropsTheCheckKeyOrSharesTheDefault) {
  KVXCSystermConfig::getShareClass()->setStrMainTitle("Main");
  // With the check key dropped nothing is left, so the panel gets the defaults, the main title as
  // both title and message.
  send(10055, ns::Value("KVXREQUESTCRC=1"));
  // The key matches in lower case too, and the empty piece is skipped; one parameter remains and
  // no default joins it.
  send(10055, ns::Value("&kvxrequestcrc=1&&title=t%20x"));
  KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"kvxDefaultShareURL", ns::Value("http://s.example")}});
  send(10055);
  ASSERT_EQ(shared.size(), 3u);
  EXPECT_EQ(shared[0]["url"], ns::Value("lumivest"));
  EXPECT_EQ(shared[0]["title"], ns::Value("Main"));
  EXPECT_EQ(shared[0]["message"], ns::Value("Main"));
  EXPECT_EQ(shared[1].size(), 1u);
  EXPECT_EQ(shared[1]["title"], ns::Value("t x"));
  EXPECT_EQ(shared[2]["url"], ns::Value("http://s.example"));
}

}  // namespace
