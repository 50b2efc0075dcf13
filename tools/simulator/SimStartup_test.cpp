#include "SimStartup.h"
#include "SimTestRequest.h"
#include "SimMarketMenu.h"

#include <gtest/gtest.h>

#include "SimServer.h"

namespace {

TEST(SimStartup, AnswersTheStartUpFunctions) {
  struct Case {
    int action;
    ns::Dictionary fields;
    bool ok;
  } cases[] = {{20190, {}, true},  {44802, {}, true}, {41094, {}, true},
               {42020, {}, false}, {42020, {{"uniqueid", "U"}}, true}, {42004, {{"uniqueid", "U"}}, true}};
  for (const auto& c : cases) {
    EXPECT_TRUE(kvxsim::isStartupFunction(c.action));
    auto a = kvxsim::startupAnswer(kvxsim::simRequest(c.action, c.fields));
    // A success carries no error number or a positive one.
    bool ok = !a.fields.contains("ErrorNo") || a.fields.get("ErrorNo").integerValue() > 0;
    EXPECT_EQ(ok, c.ok) << c.action;
  }
  EXPECT_EQ(kvxsim::startupAnswer(kvxsim::simRequest(44802)).fields.get("uniqueid").text(), kvxsim::kSimUniqueId);
  // The menu comes whole unless the client's stored volume is current.
  EXPECT_NE(kvxsim::startupAnswer(kvxsim::simRequest(20190)).fields.get("Grid").text(), "");
  EXPECT_EQ(kvxsim::startupAnswer(kvxsim::simRequest(20190, {{"Volume", kvxsim::kSimMenuVolume}})).fields.get("Grid").text(), "");
  EXPECT_EQ(kvxsim::startupAnswer(kvxsim::simRequest(48137)).fields.get("RESPONSEMSG").text(), R"({"results":{"isCollectData":"0"}})");
  EXPECT_FALSE(kvxsim::isStartupFunction(44801));
}

}  // namespace
