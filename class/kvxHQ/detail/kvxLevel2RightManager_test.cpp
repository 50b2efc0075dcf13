#include "kvxLevel2RightManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimAppServices.h"
#include "SimLevel2.h"
#include "foundation/Plist.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxKeyChain.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxResourcePath.h"
#include "kvxStatusBar.h"
#include "kvxStockInfo.h"
#include "ui/ApplicationDelegate.h"

namespace {

using namespace std::chrono_literals;

struct Level2RightsTest : detailtest::DetailFixture {
  std::vector<std::string> changes;
  ns::ObserverToken observer{};

  void SetUp() override {
    DetailFixture::SetUp();
    kvxLevel2RightObj::resetForTests();
    kvxKeyChain::saveEx("com.kvx.uniqueid", ns::Value("UID-L2"), false);
    kvxKeyChain::save("com.kvx.logmobile", ns::Value(std::string(kvxsim::kSimLevel2Mobile)));
    observer = ns::NotificationCenter::defaultCenter().addObserver(
        this, [this](const ns::Notification& n) { changes.push_back(n.object.stringValue()); },
        kvxLevel2RightsChanged);
  }
  void TearDown() override {
    ns::NotificationCenter::defaultCenter().removeObserver(observer);
    kvxLevel2RightManager::freeShareInstance();
    kvxLevel2RightObj::resetForTests();
    DetailFixture::TearDown();
  }
  // Pumps the main queue (answers and channel events arrive there) until the server has
  // this many requests of the function.
  bool asked(size_t n, int action) {
    return until([&] { return sim.requestCount(action) >= n; });
  }
  // The manager on the information channel, which opens with its first request; the
  // connection sends 20250 again.
  std::shared_ptr<kvxLevel2RightManager> connected() {
    auto m = kvxLevel2RightManager::getShareInstance();
    m->kvxLoginUniqueID();
    EXPECT_TRUE(asked(2, 20250));
    return m;
  }
  std::shared_ptr<kvxNewMSParse> answer(ns::Dictionary fields, const std::string& reqno) {
    ns::Dictionary upper;
    for (auto& [k, v] : fields) upper.set(ns::uppercaseString(k), v);
    upper.set("REQNO", reqno);
    auto a = std::make_shared<kvxNewMSParse>();
    a->setDictvalue(std::move(upper));
    return a;
  }
  ns::Dictionary rightsFile() {
    auto v = ns::readPlistFile(*kvxDocumentsPlistPath(kvxLevl2RightDataFile, false));
    return v && v->ifDictionary() ? *v->ifDictionary() : ns::Dictionary{};
  }
  std::string bannerText() {
    auto b = kvxStatusBar::sharedView();
    return b && b->stringLabel() ? b->stringLabel()->text() : "";
  }
};

TEST_F(Level2RightsTest, ConnectLogsInTheUniqueIdAndAnotherDevicesListLeadsToTheRightsQuery) {
  sim.answer(20250, {{"ACCOUNTLIST", "2|13000000001|;1|880001|"}, {"ErrorNo", "1"}});
  auto m = connected();
  EXPECT_EQ(sim.requests(20250)[0].fields.get("uniqueid").text(), "UID-L2");
  EXPECT_EQ(sim.requests(20250)[0].reqno, kvxMakeReqno(*m, 0));
  ASSERT_TRUE(asked(1, 41094));
  EXPECT_EQ(sim.requests(41094)[0].fields.get("accountlist").text(), std::string("2|") + kvxsim::kSimLevel2Mobile);
  // The simulator grants the demo number: switch on, notice "1", file written, timer on.
  ASSERT_TRUE(until([&] { return kvxLevel2RightObj::kvxLevel2HaveRights(); }));
  // Both log-ins (the first request's and the one the connection sends again) get the list
  // and each asks for the rights, so each grant says "1": the second may come after the first
  // has switched level 2 on.
  ASSERT_TRUE(asked(2, 41094));
  ASSERT_TRUE(until([&] { return changes.size() >= 2; }));
  EXPECT_EQ(changes, (std::vector<std::string>{"1", "1"}));
  ns::Dictionary rec = rightsFile().get("level2Data").dictionary();
  EXPECT_EQ(rec.get("accountCodeIndexKey").text(), "1");
  EXPECT_EQ(rec.get("accountIndexKey").text(), kvxsim::kSimLevel2Mobile);
  EXPECT_EQ(rec.get("lastDataKey").text(), "30");
  EXPECT_EQ(rec.get("accountTypeIndexKey").text(), "1");
  EXPECT_EQ(m->kvxGetLelv2Right(), rightsFile());
  EXPECT_TRUE(m->onLineTimerRunning());
  // Quote requests now ask for level 2.
  auto share = detailtest::detailStock("600001", 0x1101);
  EXPECT_TRUE(kvxUseLevel2Quote(share));
  // Every 15 seconds on the test clock the device reports online.
  screen.driver.advance(15.1);
  ASSERT_TRUE(asked(1, 42004));
  EXPECT_EQ(sim.requests(42004)[0].fields.get("uniqueid").text(), "UID-L2");
  screen.driver.advance(15);
  ASSERT_TRUE(asked(2, 42004));
  // The move to the background stops it.
  ns::NotificationCenter::defaultCenter().postNotificationName(ui::ApplicationDidEnterBackgroundNotification);
  EXPECT_FALSE(m->onLineTimerRunning());
  EXPECT_TRUE(kvxLevel2RightObj::kvxLevel2HaveRights());
}

TEST_F(Level2RightsTest, EveryReconnectionLogsTheUniqueIdInAgain) {
  connected();
  const size_t before = sim.requestCount(20250);
  const size_t accepted = sim.connectionCount();
  sim.closeConnections();
  // The client may have connected again before the closed count is seen.
  ASSERT_TRUE(until([&] { return sim.openConnections() == 0 || sim.connectionCount() > accepted; }));
  // A request opens the channel again (one sent before the channel saw the close is lost
  // with it, so ask until one gets through); the connection brings another 20250.
  auto m = kvxLevel2RightManager::getShareInstance();
  for (int i = 0; i < 10 && sim.requestCount(20250) <= before; ++i) {
    m->kvxRequestOnLine();
    // The channel connects at most once a second of the test clock.
    screen.driver.advance(1);
    until([&] { return sim.requestCount(20250) > before; }, 1s);
  }
  EXPECT_GT(sim.requestCount(20250), before);
}

TEST_F(Level2RightsTest, TheOwnAccountInTheListKicksOut) {
  struct Case {
    ns::Dictionary fields;
    std::string banner;
  } cases[] = {{{{"ACCOUNTLIST", std::string("1|x|;2|") + kvxsim::kSimLevel2Mobile + "|"}, {"MESSAGE", "已在别处登录"}},
                "已在别处登录"},
               {{{"ACCOUNTLIST", std::string("2|") + kvxsim::kSimLevel2Mobile + "|"}}, kvxLevel2KickOutText}};
  auto m = kvxLevel2RightManager::getShareInstance();
  for (const auto& c : cases) {
    kvxLevel2RightManager::kvxChangeLevel2Rights("1");
    changes.clear();
    ns::Dictionary f = c.fields;
    f.set("ACTION", "20250");
    f.set("ErrorNo", "1");
    EXPECT_EQ(m->OnCommNotify(answer(f, kvxMakeReqno(*m, 0)), 4), 1u);
    EXPECT_EQ(kvxLevel2RightObj::kvxIsLevel2Right(), 0);
    EXPECT_EQ(changes, std::vector<std::string>{"0"});
    EXPECT_EQ(bannerText(), c.banner);
  }
  EXPECT_EQ(sim.requestCount(41094), 0u);
}

TEST_F(Level2RightsTest, TheKickOutPushIsConfirmedAndClearsTheRightButKeepsTheNumber) {
  auto m = connected();
  kvxLevel2RightManager::kvxChangeLevel2Rights("1");
  m->kvxReqeustOnLineTimer();
  changes.clear();
  sim.push(20261, kvxsim::level2KickOut("", "MSG-7"));
  ASSERT_TRUE(until([&] { return !changes.empty(); }));
  EXPECT_EQ(changes, std::vector<std::string>{"0"});
  EXPECT_EQ(bannerText(), kvxLevel2KickOutText);
  EXPECT_FALSE(m->onLineTimerRunning());
  ASSERT_TRUE(asked(1, 20251));
  EXPECT_EQ(sim.requests(20251)[0].fields.get("accountindex").text(), "MSG-7");
  EXPECT_EQ(kvxKeyChain::load("com.kvx.logmobile").stringValue(), kvxsim::kSimLevel2Mobile);
  EXPECT_TRUE(rightsFile().empty());
  // After the push the next rights query still names the number.
  m->kvxRequestRights();
  ASSERT_TRUE(asked(1, 41094));
  EXPECT_EQ(sim.requests(41094).back().fields.get("accountlist").text(), std::string("2|") + kvxsim::kSimLevel2Mobile);
}

TEST_F(Level2RightsTest, TheLevel2LoginAsksWith44800AndItsCounter) {
  auto m = connected();
  kvxsim::AppServices services(sim);
  kvxLevel2RightManager::kvxGetLevel2RightWithDict({{"account", kvxsim::kSimLevel2Mobile}});
  ASSERT_TRUE(asked(1, 44800));
  EXPECT_EQ(m->nkvxReqNo(), 1);
  EXPECT_EQ(sim.requests(44800)[0].reqno, kvxMakeReqno(*m, 1));
  EXPECT_EQ(sim.requests(44800)[0].fields.get("uniqueid").text(), "UID-L2");
  ASSERT_TRUE(until([&] { return kvxLevel2RightObj::kvxLevel2HaveRights(); }));
  EXPECT_EQ(changes, std::vector<std::string>{"1"});
  // The logout names the mobile number.
  m->logoutLeve2Right();
  ASSERT_TRUE(asked(1, 44801));
  EXPECT_EQ(sim.requests(44801)[0].fields.get("account").text(), kvxsim::kSimLevel2Mobile);
}

TEST_F(Level2RightsTest, RightsAnswersByErrorNumberAndCaller) {
  auto m = kvxLevel2RightManager::getShareInstance();
  const std::string grant =
      "t|a|c|n|s|b|e|u|y\r\n1|139|level2|L2|0|2016-01-01 00:00:00|2016-01-31 12:00:00|x|9\r\n";
  struct Case {
    const char* name;
    const char* action;
    std::string reqno;
    const char* errorNo;
    std::string grid;
    uint64_t taken;
    int32_t right;          // after the answer, from a switch of 1
    bool notice;
    bool fileEmpty;
  } cases[] = {
      {"grant", "41094", kvxMakeReqno(*m, 0), "1", grant, 1, 1, true, false},
      {"no right (0)", "41094", kvxMakeReqno(*m, 0), "0", grant, 1, 0, false, true},
      {"time-out", "41094", kvxMakeReqno(*m, 0), "-10000", "", 1, 1, false, false},
      {"a stranger's", "41094", kvxMakeReqno(m->kvxReceiverKey() + 99, 0), "1", "", 0, 1, false, false},
      {"another code", "41094", kvxMakeReqno(*m, 0), "1", "t|a|c\r\n1|139|other\r\n", 1, 0, true, false},
      {"title row only", "41094", kvxMakeReqno(*m, 0), "1", "t|a|c\r\n", 1, 1, true, true},
      {"44800 stale counter", "44800", kvxMakeReqno(*m, 5), "1", "", 0, 1, false, false},
      {"42004 no right", "42004", kvxMakeReqno(*m, 0), "0", "", 1, 0, false, true},
  };
  for (const auto& c : cases) {
    kvxLevel2RightManager::kvxChangeLevel2Rights("1");
    m->saveLevel2Right({{"level2Data", ns::Dictionary{{"accountCodeIndexKey", "1"}}}});
    m->kvxReqeustOnLineTimer();
    changes.clear();
    ns::Dictionary f{{"ACTION", c.action}, {"ErrorNo", c.errorNo}};
    if (!c.grid.empty()) f.set("grid2", c.grid);
    EXPECT_EQ(m->OnCommNotify(answer(f, c.reqno), 4), c.taken) << c.name;
    EXPECT_EQ(kvxLevel2RightObj::kvxIsLevel2Right(), c.right) << c.name;
    EXPECT_EQ(changes.empty(), !c.notice) << c.name;
    EXPECT_EQ(rightsFile().empty(), c.fileEmpty) << c.name;
    // The timer lives exactly as long as the right.
    EXPECT_EQ(m->onLineTimerRunning(), c.right != 0) << c.name;
  }
}

TEST_F(Level2RightsTest, ColumnsDatesAndMissingCells) {
  EXPECT_EQ(kvxLevel2RightManager::dateTimeDifferenceWithStartTime("2016-01-01 00:00:00", "2016-01-31 12:00:00"), 30);
  EXPECT_EQ(kvxLevel2RightManager::dateTimeDifferenceWithStartTime("2016-01-01", "2016-01-31 12:00:00"), 0);
  auto m = kvxLevel2RightManager::getShareInstance();
  // Columns moved by the index fields; the code column past the row's end: "0".
  ns::Dictionary f{{"ACTION", "41094"},
                   {"ErrorNo", "1"},
                   {"ACCOUNT_INDEX", "0"},
                   {"CRTARCODE_INDEX", "40"},
                   {"CRTARNAME_INDEX", ""},
                   {"grid2", "h\r\nacc|x|x|name\r\n"}};
  m->OnCommNotify(answer(f, kvxMakeReqno(*m, 0)), 4);
  ns::Dictionary rec = rightsFile().get("level2Data").dictionary();
  EXPECT_EQ(rec.get("accountIndexKey").text(), "acc");
  EXPECT_EQ(rec.get("accountNameIndexKey").text(), "name");
  EXPECT_EQ(rec.get("accountCodeIndexKey").text(), "0");
  EXPECT_FALSE(rec.contains("lastDataKey"));
  EXPECT_EQ(kvxLevel2RightObj::kvxIsLevel2Right(), 0);
}

TEST_F(Level2RightsTest, WithoutAUniqueIdOnly44800Goes) {
  kvxKeyChain::saveEx("com.kvx.uniqueid", ns::Value(""), false);
  auto m = kvxLevel2RightManager::getShareInstance();
  m->kvxRequestRights();
  m->kvxLoginUniqueID();
  EXPECT_FALSE(m->onLineTimerRunning());
  m->kvxRequestOnLine();
  m->logoutLeve2Right();
  m->kvxConfigReciveMessageWihtMessageId("M");
  m->getLevl2RightWithDict({{"account", "1"}});
  ASSERT_TRUE(asked(1, 44800));
  EXPECT_FALSE(sim.requests(44800)[0].fields.contains("uniqueid"));
  for (int f : {41094, 20250, 42004, 44801, 20251}) EXPECT_EQ(sim.requestCount(f), 0u) << f;
}

}  // namespace
