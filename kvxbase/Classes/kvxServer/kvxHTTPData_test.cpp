#include "kvxHTTPData.h"

#include <gtest/gtest.h>

#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvx_testing.h"

namespace {

const bool kReset = kvx::testing::registerReset("kvxHTTPData", [] { kvxHTTPData::resetForTests(); });

TEST(kvxHTTPData, LocalValues) {
  auto s = kvxHTTPData::getShareInstance();
  EXPECT_EQ(s, kvxHTTPData::getShareInstance());
  s->setlocalValue("KVXTOKEN_1", std::string("t"));
  EXPECT_EQ(s->getlocalValue("KVXTOKEN_1"), "t");
  s->setlocalValue("KVXTOKEN_1", std::nullopt);
  EXPECT_FALSE(s->getlocalValue("KVXTOKEN_1"));
}

// The answers of the channel layer reach this store only through the hook it installs.
TEST(kvxHTTPData, AcceptedAnswerKeepsItsTokenForThePages) {
  kvxNewMSParse answer;
  answer.setDictvalue({{"REQNO", kvxMakeReqnoWithToken(77, 5, 3, 1, 0)}, {"TOKEN", "T1"}});
  EXPECT_FALSE(answer.IsIphoneKey(77, 6));
  EXPECT_FALSE(kvxHTTPData::getShareInstance()->getlocalValue("KVXTOKEN_3"));
  EXPECT_TRUE(answer.IsIphoneKey(77, 5));
  EXPECT_EQ(kvxHTTPData::getShareInstance()->getlocalValue("KVXTOKEN_3"), "T1");
}

}  // namespace
