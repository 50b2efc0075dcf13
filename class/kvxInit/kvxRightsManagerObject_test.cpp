#include "kvxRightsManagerObject.h"

#include "kvxInitTestSupport_test.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"

namespace {

using namespace inittest;

struct RightsTest : StartFixture {
  void SetUp() override {
    StartFixture::SetUp();
    servers(false);
  }
};

TEST_F(RightsTest, TheFourRequestsGoOnTheInformationChannel) {
  kvxKeyChain::saveEx("com.kvx.uniqueid", ns::Value("U-9"), false);
  auto rights = kvxRightsManagerObject::getShareInstance();
  EXPECT_EQ(rights->nSessionType(), 4);
  EXPECT_TRUE(kvxMoblieStockComm::getInstance(4)->hasReceiver(rights->kvxReceiverKey()));
  kvxRightsManagerObject::kvxRequestRights({{"Level2", "1"}});
  kvxRightsManagerObject::kvxLoginUniqueID();
  kvxRightsManagerObject::kvxLoginOutUniqueID();
  kvxRightsManagerObject::kvxRequestOnLine();
  for (int f : {41094, 42020, 44801, 42004}) ASSERT_TRUE(sim.waitForRequests(1, 5s, f)) << f;
  std::string reqno = kvxMakeReqno(*rights, 0);
  EXPECT_EQ(sim.requests(41094)[0].fields.get("Level2").text(), "1");
  EXPECT_EQ(sim.requests(41094)[0].reqno, reqno);
  for (int f : {42020, 44801, 42004}) {
    EXPECT_EQ(sim.requests(f)[0].fields.get("uniqueid").text(), "U-9") << f;
    EXPECT_EQ(sim.requests(f)[0].reqno, reqno) << f;
  }
}

TEST_F(RightsTest, NothingWithoutAUniqueIdButRightsAlwaysGo) {
  // The file store's value does not count: the id is read from the keychain itself.
  kvxKeyChain::saveEx("com.kvx.uniqueid", ns::Value("FILE-ONLY"), true);
  kvxKeyChain::saveEx("com.kvx.uniqueid", ns::Value(""), false);
  EXPECT_FALSE(kvxRightsManagerObject::getShareInstance()->sendWithUniqueId("42020"));
  kvxRightsManagerObject::kvxLoginOutUniqueID();
  kvxRightsManagerObject::kvxRequestOnLine();
  kvxRightsManagerObject::kvxRequestRights({});
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 41094));
  EXPECT_EQ(sim.requestCount(42020) + sim.requestCount(44801) + sim.requestCount(42004), 0u);
}

TEST_F(RightsTest, AGivenReqnoReplacesTheManagersOwn) {
  kvxRightsManagerObject::kvxRequestRights({{"Reqno", "other=1"}});
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 41094));
  EXPECT_EQ(sim.requests(41094)[0].reqno, "other=1");
}

TEST_F(RightsTest, OnlyAnswersNamingTheManagerAreTaken) {
  auto rights = kvxRightsManagerObject::getShareInstance();
  struct Case {
    std::string reqno;
    const char* action;
    uint64_t taken;
  } cases[] = {{kvxMakeReqno(*rights, 0), "42020", 1}, {kvxMakeReqno(*rights, 0), "1", 1},
               {kvxMakeReqno(rights->kvxReceiverKey() + 1000, 0), "42020", 0}};
  for (const auto& c : cases) {
    auto a = std::make_shared<kvxNewMSParse>();
    a->setDictvalue({{"REQNO", c.reqno}, {"ACTION", c.action}});
    EXPECT_EQ(rights->OnCommNotify(a, 0), c.taken) << c.reqno;
  }
}

}  // namespace
