// The hooks that tie the channels to the account layer: the trade head reads the current
// login and token table, and accepted answers refresh the token of their slot. Over the
// simulator on loopback, with the real login records and token table.
#include "kvxUserinfoComm.h"

#include <gtest/gtest.h>

#include "SimServer.h"
#include "dispatch/Clock.h"
#include "kvxGCDDataSocket.h"
#include "kvxJYLoginInfo.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxResourcePath.h"
#include "kvxTestBundle.h"
#include "kvxUserData.h"
#include "kvxUserinfoTestSupport_test.h"
#include "kvx_testing.h"

using namespace std::chrono_literals;

namespace {

const bool kUserinfoCommReset = kvx::testing::registerReset("kvxUserinfoComm_test", [] {
  g_nConnectMode.store(0);
  kvxResetResourceCachesForTests();
});

struct Receiver : ns::Object, kvxSocketDataDelegate {
  std::vector<std::shared_ptr<kvxNewMSParse>> answers;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& a, int64_t) override {
    answers.push_back(a);
    return 1;
  }
};

std::shared_ptr<kvxJYLoginInfo> loginOfKind0(const std::string& account, int64_t slot) {
  auto login = std::make_shared<kvxJYLoginInfo>();
  login->setNsAccount(account);
  login->setTokenIndex(slot);
  kvxJYLoginInfo::SetCurJYLoginInfo(0, login);
  return login;
}

}  // namespace

TEST(kvxUserinfoComm, TradeRequestCarriesTheLoginAndTokenAndItsAnswerRefreshesTheSlot) {
  kvxsim::Server sim;
  ASSERT_TRUE(sim.start()) << sim.lastError();
  kvx::testing::TestBundle bundle;
  bundle.table("kvxappserver", "\"kvxserver_maxnum\" = \"6\";\n\"kvxserver_3\" = \"0\";\n\"kvxserver_list\" = \"" +
                                   sim.address() + "\";\n\"kvxver\" = \"1.01.001\";\n");
  kvxResetResourceCachesForTests();
  g_nConnectMode.store(1);
  sim.answer(300, {{"Name", "ok"}, {"Token", "NEWTOKEN"}});
  loginOfKind0("A123", 3);
  kvxUserData::getShareClass()->setAccountToken("TOK3", 0, 3);

  auto ch = kvxMoblieStockComm::getShareInstance(2);
  auto r = std::make_shared<Receiver>();
  ch->addObj(r);
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*r, 7)}, {"code", "600000"}};
  ch->onSendDataAction("300", d);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !r->answers.empty(); }, 10000ms));

  auto reqs = sim.requests(300);
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].fields.get("Account").text(), "A123");
  EXPECT_EQ(reqs[0].fields.get("Token").text(), "TOK3");
  EXPECT_EQ(kvxNewReqno::reqnoWithString(d.get("Reqno").text())->getTokenIndex(), 3);
  EXPECT_EQ(kvxUserData::getShareClass()->getAccountTokenOfKind(0, 3), "TOK3");
  EXPECT_TRUE(r->answers[0]->IsIphoneKey(r->kvxReceiverKey(), 7));
  EXPECT_EQ(kvxUserData::getShareClass()->getAccountTokenOfKind(0, 3), "NEWTOKEN");
}

TEST(kvxUserinfoComm, TradeHeadFromTheCurrentLogin) {
  ns::Dictionary none{{"Reqno", kvxMakeReqno(1, 1)}, {"Action", "300"}};
  kvxMoblieStockComm::AddCommJYHead(none);
  EXPECT_FALSE(none.contains("Account"));
  EXPECT_EQ(none.get("Token").text(), "");

  loginOfKind0("A1", 2);
  kvxUserData::getShareClass()->setAccountToken("T2", 0, 2);
  ns::Dictionary d{{"Reqno", kvxMakeReqno(1, 1)}, {"Action", "300"}};
  kvxMoblieStockComm::AddCommJYHead(d);
  EXPECT_EQ(d.get("Account").text(), "A1");
  EXPECT_EQ(d.get("Token").text(), "T2");
  ns::Dictionary noToken{{"Reqno", kvxMakeReqno(1, 1)}, {"needToken", "0"}, {"Action", "20106"}};
  kvxMoblieStockComm::AddCommJYHead(noToken);
  EXPECT_FALSE(noToken.contains("Token"));
  EXPECT_FALSE(noToken.contains("Account"));
  // Another token kind has no login: slot 0 of that kind.
  kvxUserData::getShareClass()->setAccountToken("K1", 1, 0);
  ns::Dictionary credit{{"Reqno", kvxMakeReqno(1, 1)}, {"Action", "300"}, {"tokentype", "1"}};
  kvxMoblieStockComm::AddCommJYHead(credit);
  EXPECT_FALSE(credit.contains("Account"));
  EXPECT_EQ(credit.get("Token").text(), "K1");
}

// Which accepted answers refresh a token, and which slot they write.
TEST(kvxUserinfoComm, AcceptedAnswerTokenGoesToTheSlotOfItsRequestNumber) {
  struct Case {
    const char* name;
    std::string action, token;
    int32_t kind, slot;
    bool stored;
  } cases[] = {
      {"trade answer", "300", "N1", 0, 4, true},
      {"other kind", "300", "N2", 8, 1, true},
      {"empty token", "300", "", 0, 4, false},
      {"all trade logins 100", "100", "N3", 0, 4, false},
      {"all trade logins 104", "104", "N4", 0, 4, false},
      {"function 105", "105", "N5", 0, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvxUserData::resetForTests();
    kvxUserData::getShareClass()->setAccountToken("OLD", uint64_t(c.kind), uint64_t(c.slot));
    auto a = kvxtest::answer(
        {{"Action", c.action}, {"Token", c.token}, {"Reqno", kvxMakeReqnoWithToken(9, 1, c.kind, c.slot, 0)}});
    EXPECT_TRUE(a->IsIphoneKey(9, 1));
    EXPECT_EQ(kvxUserData::getShareClass()->getAccountTokenOfKind(uint64_t(c.kind), uint64_t(c.slot)),
              c.stored ? c.token : "OLD");
  }
}

TEST(kvxUserinfoComm, InstallingAgainKeepsOneStore) {
  kvxUserinfoInstallCommHooks();
  kvxUserinfoInstallCommHooks();
  kvxNewMSParse a;
  a.setDictvalue({{"ACTION", "300"}, {"TOKEN", "N"}, {"REQNO", kvxMakeReqnoWithToken(9, 1, 0, 5, 0)}});
  a.SetCommToken();
  EXPECT_EQ(kvxUserData::getShareClass()->getAccountTokenOfKind(0, 5), "N");
}
