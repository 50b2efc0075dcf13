#include "SimPushInfo.h"

#include <gtest/gtest.h>

#include "SimServer.h"

namespace {

TEST(SimPushInfo, TheSignOutNamesItsAccount) {
  EXPECT_TRUE(kvxsim::isPushInfoFunction(44801));
  EXPECT_FALSE(kvxsim::isPushInfoFunction(44800));
  kvxsim::Request r;
  r.action = 44801;
  r.fields.set("Account", "310000123456");
  auto ok = kvxsim::pushInfoAnswer(r);
  EXPECT_EQ(ok.kind, kvxsim::Answer::Kind::Reply);
  EXPECT_FALSE(ok.fields.contains("ErrorNo"));  // the server adds "0"
  r.fields.set("Account", "");
  EXPECT_EQ(kvxsim::pushInfoAnswer(r).fields.get("ErrorNo"), ns::Value("-1"));
  r.fields.clear();
  EXPECT_EQ(kvxsim::pushInfoAnswer(r).fields.get("ErrorMessage"), ns::Value("no account"));
}

}  // namespace
