// The channel objects against the simulator on loopback: registry, send path with its head
// fields, routing, session errors, time-outs, refresh and keep-alive (timers on the test clock).
#include "kvxMoblieStockComm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include <unistd.h>

#include "KVXServerListDeal.h"
#include "SimServer.h"
#include "device/Device.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "kvxChannelActions.h"
#include "kvxGCDDataSocket.h"
#include "kvxKeyChain.h"
#include "kvxMobileInitParams.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSocketTestPeer.h"
#include "kvxTestBundle.h"
#include "kvx_testing.h"
#include "kvx_test_queues.h"
#include "net/Reachability.h"
#include "net/TestServers.h"

using namespace std::chrono_literals;

namespace {

const bool kMoblieStockCommReset = kvx::testing::registerReset("kvxMoblieStockComm_test", [] {
  g_nConnectMode.store(0);
  kvxSetReachabilityMonitor(nullptr);
  net::Reachability::setStatusForTesting(std::nullopt);
  kvxMobileInitParams::resetForTests();
  kvxResetResourceCachesForTests();
  g_bTestServerMode.store(false);
  kvxMoblieStockComm::setTradeLoginProvider(nullptr);
  kvxMoblieStockComm::setAccountTokenProvider(nullptr);
  kvxNewMSParse::setCommTokenStore(nullptr);
});

// The account layer as the trade head sees it: one login of token kind 0 and a token table.
struct Session {
  std::map<std::pair<uint64_t, uint64_t>, std::string> tokens;
  std::vector<std::shared_ptr<kvxNewReqno>> stored;  // request numbers of the kept tokens
  std::vector<std::string> storedTokens;
  void install(std::optional<kvxMoblieStockComm::TradeLogin> login) {
    kvxMoblieStockComm::setTradeLoginProvider(
        [login](int32_t kind) { return kind == 0 ? login : std::nullopt; });
    kvxMoblieStockComm::setAccountTokenProvider([this](uint64_t kind, uint64_t slot) {
      auto it = tokens.find({kind, slot});
      return it == tokens.end() ? std::string() : it->second;
    });
    kvxNewMSParse::setCommTokenStore([this](const kvxNewMSParse& a) {
      stored.push_back(kvxNewReqno::reqnoWithString(a.GetByName("Reqno").value_or("")));
      storedTokens.push_back(a.GetToken());
    });
  }
};

bool moblieStockCommUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10000ms) {
  return gcd::runMainLoopUntil(pred, limit);
}

struct Receiver : ns::Object, kvxSocketDataDelegate {
  std::vector<std::shared_ptr<kvxNewMSParse>> answers;
  std::vector<int64_t> events;
  std::atomic<int> refreshes{0};
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& a, int64_t) override {
    answers.push_back(a);
    return 1;
  }
  std::optional<uint64_t> OnRecvMessage_andSession(int64_t e, const ns::Data&, int64_t) override {
    events.push_back(e);
    return 1;
  }
  std::optional<uint64_t> OnRequestData(uint64_t, uint64_t) override {
    ++refreshes;
    return 0;
  }
};

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.start()) << sim.lastError();
    writeTable(sim.address());
    g_nConnectMode.store(1);
  }
  void writeTable(const std::string& list, const std::string& extra = "") {
    bundle.table("kvxappserver", "\"kvxserver_maxnum\" = \"6\";\n\"kvxserver_3\" = \"0\";\n\"kvxserver_list\" = \"" +
                                     list + "\";\n\"kvxver\" = \"1.01.001\";\n" + extra);
    kvxResetResourceCachesForTests();
  }
  std::shared_ptr<Receiver> receiver(const std::shared_ptr<kvxMoblieStockComm>& ch) {
    auto r = std::make_shared<Receiver>();
    ch->addObj(r);
    return r;
  }

  kvx::testing::TestBundle bundle;
  kvxsim::Server sim;
};

// A receiver that gives the channel up when its connection fails, as a one-shot sender does.
struct FreeingReceiver : Receiver {
  std::weak_ptr<kvxMoblieStockComm> channel;
  std::optional<uint64_t> OnRecvMessage_andSession(int64_t e, const ns::Data& d, int64_t s) override {
    Receiver::OnRecvMessage_andSession(e, d, s);
    if (auto ch = channel.lock(); ch && e == 16) ch->freeSocketComm();
    return 1;
  }
};

TEST_F(ChannelTest, AFailedConnectReachesEverySenderEvenWhenOneFreesTheChannel) {
  net::Reachability::setStatusForTesting(net::NotReachable);
  kvxSetReachabilityMonitor(net::Reachability::reachabilityForInternetConnection());
  uint16_t port = 0;
  int fd = net::testing::listenLoopback(1, &port);
  ::close(fd);  // nobody listens there now
  writeTable("127.0.0.1:" + std::to_string(port));
  auto ch = kvxMoblieStockComm::getShareInstance(2);
  auto first = std::make_shared<FreeingReceiver>();
  first->channel = ch;
  ch->addObj(first);
  auto second = receiver(ch);
  ch->onInitGCDDataSocket();
  ASSERT_TRUE(moblieStockCommUntil([&] { return !first->events.empty(); }));
  EXPECT_TRUE(moblieStockCommUntil([&] { return !second->events.empty(); }));
  EXPECT_FALSE(ch->bCanSend());
  EXPECT_EQ(first->events, (std::vector<int64_t>{16}));
  EXPECT_EQ(second->events, (std::vector<int64_t>{16}));
  net::Reachability::resetForTesting();
}

TEST_F(ChannelTest, OneSharedChannelPerBitEachWithItsQueue) {
  EXPECT_EQ(kvxMoblieStockComm::getInstance(1), nullptr);
  auto hq = kvxMoblieStockComm::getSharehqInstance();
  EXPECT_EQ(kvxMoblieStockComm::getShareInstance(1), hq);
  auto jy = kvxMoblieStockComm::getShareInstance();
  EXPECT_NE(hq, jy);
  EXPECT_EQ(hq->mobileCommQueue()->label(), "com.kvx.mscomm.1");
  EXPECT_EQ(jy->mobileCommQueue()->label(), "com.kvx.mscomm.2");
  auto zx = kvxCommChannel::getShareInstance(4);
  EXPECT_EQ(zx, kvxMoblieStockComm::getzxInstance());
  kvxMoblieStockComm::freeSharehqInstance();
  EXPECT_EQ(kvxMoblieStockComm::gethqInstance(), nullptr);
}

TEST_F(ChannelTest, RegistryKeepsOneEntryAndWorksFromTheChannelQueue) {
  auto ch = kvxMoblieStockComm::getShareInstance(2);
  auto r = std::make_shared<Receiver>();
  ch->addObj(r);
  ch->addObj(r);
  ch->addObj(nullptr);
  EXPECT_EQ(ch->receiverCount(), 1u);
  ch->removeObj(std::make_shared<Receiver>());
  EXPECT_EQ(ch->receiverCount(), 1u);
  auto other = std::make_shared<Receiver>();
  gcd::sync(ch->mobileCommQueue(), [&] {
    ch->addObj(other);
    ch->removeObj(r);
  });
  EXPECT_TRUE(ch->hasReceiver(other->kvxReceiverKey()));
  EXPECT_FALSE(ch->hasReceiver(r->kvxReceiverKey()));
}

TEST_F(ChannelTest, RemoveFromAllTakesReceiversOffEveryChannelAndReleasesThem) {
  auto hq = kvxMoblieStockComm::getSharehqInstance();
  auto jy = kvxMoblieStockComm::getShareInstance();
  auto own = kvxMoblieStockComm::create(4);  // a channel outside the shared table
  auto a = std::make_shared<Receiver>(), b = std::make_shared<Receiver>(), stays = std::make_shared<Receiver>();
  for (auto& ch : {hq, jy, own}) {
    ch->addObj(a);
    ch->addObj(stays);
  }
  hq->addObj(b);
  std::weak_ptr<Receiver> weakA = a, weakB = b;
  kvxMoblieStockComm::removeObjFromAll({a, b});
  kvxMoblieStockComm::removeObjFromAll({});
  a.reset();
  b.reset();
  EXPECT_TRUE(weakA.expired());
  EXPECT_TRUE(weakB.expired());
  for (auto& ch : {hq, jy, own}) {
    EXPECT_EQ(ch->receiverCount(), 1u);
    EXPECT_TRUE(ch->hasReceiver(stays->kvxReceiverKey()));
  }
  own->freeSocketComm();
}

TEST_F(ChannelTest, TradeRequestCarriesActionCommonAndTradeHeadAndItsAnswerReturns) {
  sim.answer(300, {{"Name", "ok"}, {"Token", "NEWTOKEN"}});
  Session session;
  session.tokens[{0, 3}] = "TOK3";
  session.install(kvxMoblieStockComm::TradeLogin{3, "A123"});
  auto ch = kvxMoblieStockComm::getShareInstance(2);
  auto r = receiver(ch);
  auto other = receiver(ch);
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*r, 7)}, {"code", "600000"}};
  ch->onSendDataAction("300", d);
  ASSERT_TRUE(moblieStockCommUntil([&] { return !r->answers.empty(); }));
  EXPECT_TRUE(other->answers.empty());
  EXPECT_EQ(r->answers[0]->GetByName("Name"), "ok");
  EXPECT_FALSE(ch->hasSendObject(d.get("Reqno").text()));

  auto reqs = sim.requests(300);
  ASSERT_EQ(reqs.size(), 1u);
  const ns::Dictionary& f = reqs[0].fields;
  EXPECT_EQ(f.get("Cfrom").text(), "kvx.iphone");
  EXPECT_EQ(f.get("TFrom").text(), "iphone");
  EXPECT_EQ(f.get("IphoneKey").text(), std::to_string(r->kvxReceiverKey()));
  EXPECT_EQ(f.get("kvxversion").text(), "2.0");
  EXPECT_EQ(f.get("newindex").text(), "1");
  EXPECT_EQ(f.get("Account").text(), "A123");
  EXPECT_EQ(f.get("Token").text(), "TOK3");
  EXPECT_EQ(f.get("IMEI").text().size(), 32u);
  EXPECT_EQ(f.get("IMEI").text(), f.get("MobileCode").text());
  EXPECT_FALSE(f.contains("kvxshowprocess"));
  auto reqno = kvxNewReqno::reqnoWithString(d.get("Reqno").text());
  EXPECT_EQ(reqno->getTokenIndex(), 3);
  EXPECT_EQ(reqno->getIphoneKey(), r->kvxReceiverKey());
  EXPECT_EQ(d.get("kvxshowprocess").text(), "1");
  // The accepted answer's token goes to the account layer with the slot the request named.
  EXPECT_TRUE(session.stored.empty());
  EXPECT_TRUE(r->answers[0]->IsIphoneKey(r->kvxReceiverKey(), 7));
  ASSERT_EQ(session.stored.size(), 1u);
  EXPECT_EQ(session.storedTokens[0], "NEWTOKEN");
  EXPECT_EQ(session.stored[0]->getTokenKind(), 0);
  EXPECT_EQ(session.stored[0]->getTokenIndex(), 3);
}

// Without the account layer there is no login and no token: slot 0, an empty token.
TEST(CommHead, TradeHeadWithoutTheAccountLayer) {
  ns::Dictionary d{{"Reqno", kvxMakeReqno(1, 1)}, {"Action", "300"}};
  kvxMoblieStockComm::AddCommJYHead(d);
  EXPECT_EQ(d.get("Token").text(), "");
  EXPECT_FALSE(d.contains("Account"));
  EXPECT_EQ(kvxNewReqno::reqnoWithString(d.get("Reqno").text())->getTokenIndex(), 0);
}

TEST_F(ChannelTest, HeadFieldsByChannelAndFunction) {
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  struct Case {
    int32_t bit;
    std::string action;
    bool common, trade, mobile;
  } cases[] = {{1, "300", true, false, false}, {4, "300", true, false, true},
               {2, "300", true, true, true},   {2, kvxActionKeepAlive, false, false, false}, {1, kvxActionFile, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bit) + "/" + c.action);
    ns::Dictionary d{{"Reqno", kvxMakeReqno(1, 1)}};
    kvxMoblieStockComm::getShareInstance(c.bit)->onSendDataAction(c.action, d, false);
    EXPECT_EQ(d.get("Action").text(), c.action);
    EXPECT_EQ(d.get("kvxshowprocess").text(), "0");
    EXPECT_EQ(d.contains("Cfrom"), c.common);
    EXPECT_EQ(d.contains("IMEI"), c.trade);
    EXPECT_EQ(d.get("MobileCode").stringValue() == "13800000000", c.mobile);
  }
  ns::Dictionary keep{{"Reqno", kvxMakeReqno(1, 1)}, {"Token", ""}, {"tokentype", "2"}};
  std::string before = keep.get("Reqno").text();
  kvxMoblieStockComm::AddCommJYHead(keep);
  EXPECT_EQ(keep.get("Reqno").text(), before);
  ns::Dictionary noToken{{"Reqno", kvxMakeReqno(1, 1)}, {"needToken", "0"}, {"Action", "20106"}};
  Session session;
  session.install(kvxMoblieStockComm::TradeLogin{0, "A1"});
  kvxMoblieStockComm::AddCommJYHead(noToken);
  EXPECT_FALSE(noToken.contains("Token"));
  EXPECT_FALSE(noToken.contains("Account"));
}

TEST(CommHead, ClientInfoBeforeAnyDeviceIdentifier) {
  kvxMobileInitParams::getShareInstance()->setG_nsUpVersion("9.1");
  ns::Dictionary d;
  kvxMoblieStockComm::AddClientInfo(d);
  EXPECT_EQ(d.get("ClientInfo").text(), "/qxdulx/" + dev::systemVersion() + "/9.1/" + dev::facts().model);
  ns::Dictionary head;
  kvxMoblieStockComm::AddCommHead(head);
  EXPECT_EQ(head.get("IphoneKey").text(), "0");
  EXPECT_EQ(head.get("ClientVersion").text(), "9.1");
}

// The head's keychain values are kept between requests; every change through the keychain
// (a save, a delete, the store switch, the device identifier made) shows in the next head.
TEST(CommHead, KeychainValuesFollowEveryChange) {
  auto head = [] {
    ns::Dictionary d{{"Reqno", kvxMakeReqno(1, 1)}};
    kvxMoblieStockComm::AddCommHead(d);
    return d;
  };
  EXPECT_FALSE(head().contains("uniqueid"));
  kvxKeyChain::save("com.kvx.uniqueid", ns::Value("U-1"));
  EXPECT_EQ(head().get("uniqueid").text(), "U-1");
  kvxKeyChain::save("com.kvx.uniqueid", ns::Value("U-2"));
  EXPECT_EQ(head().get("uniqueid").text(), "U-2");
  kvxKeyChain::delete_("com.kvx.uniqueid");
  kvxKeyChain::deleteEx("com.kvx.uniqueid", true);
  EXPECT_FALSE(head().contains("uniqueid"));

  // Off, load() reads only the mirror.
  kvxKeyChain::saveEx("com.kvx.uniqueid", ns::Value("chain"), false);
  kvxKeyChain::deleteEx("com.kvx.uniqueid", true);
  EXPECT_EQ(head().get("uniqueid").text(), "chain");
  g_bUseChainData = false;
  EXPECT_FALSE(head().contains("uniqueid"));
  g_bUseChainData = true;
  EXPECT_EQ(head().get("uniqueid").text(), "chain");

  const std::string before = head().get("ClientInfo").text();
  const std::string id = kvxMoblieStockComm::kvxDeviceIdentifier();
  ASSERT_FALSE(id.empty());
  EXPECT_NE(head().get("ClientInfo").text(), before);
  EXPECT_NE(head().get("ClientInfo").text().find("/" + id + "/"), std::string::npos);
}

TEST(CommHead, TokenFormatAndDeviceIdentifier) {
  EXPECT_FALSE(kvxIsTokenFormat(std::string(10, 'a')));
  EXPECT_TRUE(kvxIsTokenFormat(std::string(11, 'a')));
  EXPECT_TRUE(kvxIsTokenFormat(std::string(40, 'Z')));
  EXPECT_FALSE(kvxIsTokenFormat(std::string(41, '1')));
  EXPECT_FALSE(kvxIsTokenFormat("abcdef-123456"));
  kvxKeyChain::saveEx("kvxIMEI", ns::Value("ABCD-1234-EF56-7890"), false);
  EXPECT_EQ(kvxMoblieStockComm::kvxDeviceIdentifier(), "ABCD1234EF567890");
  EXPECT_EQ(kvxKeyChain::loadEx("kvxIMEI", false).text(), "ABCD1234EF567890");
}

TEST_F(ChannelTest, AResendableRequestSentBeforeTheConnectionGoesOutOnce) {
  // The home page's two requests (28001, 44001) carry the resend flag and are the first a
  // fresh quote channel sends.
  for (int action : {28001, 44001}) {
    sim.answer(action, {{"x", "1"}});
    sim.answer(301, {{"x", "2"}});
    auto ch = kvxMoblieStockComm::getShareInstance(1);
    auto r = receiver(ch);
    ns::Dictionary d{{"Reqno", kvxMakeReqno(*r, 1)}, {"kvxIphoneReSend", "1"}};
    ch->onSendDataAction(std::to_string(action), d, false);
    ASSERT_TRUE(moblieStockCommUntil([&] { return !r->answers.empty(); })) << action;
    // A later request on the same connection: whatever was written before it came first.
    ns::Dictionary later{{"Reqno", kvxMakeReqno(*r, 2)}};
    ch->onSendDataAction("301", later, false);
    ASSERT_TRUE(moblieStockCommUntil([&] { return sim.requestCount(301) >= 1 && r->answers.size() >= 2; })) << action;
    EXPECT_EQ(sim.requestCount(action), 1u) << action;
    kvxMoblieStockComm::freeAllCommInstance();
    sim.clearRecord();
  }
}

TEST_F(ChannelTest, UnknownCallerKeyReachesEveryReceiver) {
  sim.answer(301, {{"x", "1"}});
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  auto a = receiver(ch), b = receiver(ch);
  ns::Dictionary d{{"Reqno", kvxMakeReqno(987654321, 1)}};
  ch->onSendDataAction("301", d);
  ASSERT_TRUE(moblieStockCommUntil([&] { return !a->answers.empty() && !b->answers.empty(); }));
}

TEST_F(ChannelTest, UnreachableNetworkAnswersAtOnceAndWritesNothing) {
  net::Reachability::setStatusForTesting(0);
  kvxSetReachabilityMonitor(net::Reachability::reachabilityForInternetConnection());
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  auto r = receiver(ch);
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*r, 2)}};
  EXPECT_EQ(ch->onSendDataAction("300", d), 0u);
  ASSERT_TRUE(moblieStockCommUntil([&] { return !r->answers.empty(); }));
  EXPECT_EQ(r->answers[0]->GetErrorNo(), -10001);
  EXPECT_EQ(r->answers[0]->GetErrorMessage(), "网络连接断开!");
  EXPECT_EQ(ch->sendObjectCount(), 0u);
  EXPECT_EQ(sim.requestCount(300), 0u);
}

TEST_F(ChannelTest, SessionErrorOf20401ClearsTheMobileAndIsStillRouted) {
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  sim.onFunction(20401, [](const kvxsim::Request&) { return kvxsim::Answer::error(-202008, "请重新登录"); });
  std::string posted;
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [&](const ns::Notification& n) { posted = n.object.stringValue(); }, KVXNotifi_CheckUserLoginFail);
  auto ch = kvxMoblieStockComm::getShareInstance(4);
  auto r = receiver(ch);
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*r, 1)}};
  ch->onSendDataAction("20401", d);
  ASSERT_TRUE(moblieStockCommUntil([&] { return !r->answers.empty(); }));
  EXPECT_EQ(posted, "请重新登录");
  EXPECT_EQ(kvxKeyChain::load("com.kvx.logmobile").stringValue(), "");
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(ChannelTest, BadgeClearingFunctionsAreWholeNumbers) {
  int badge = -1, pushes = 0;
  kvxMoblieStockComm::setBadgeNumberHook([&](int64_t n) { badge = static_cast<int>(n); });
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification&) { ++pushes; },
                                                      kvxGetPushMessage);
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  auto r = receiver(ch);
  for (const char* a : {"4104", "41048", "41046"}) {
    sim.answer(std::atoi(a), {});
    ns::Dictionary d{{"Reqno", kvxMakeReqno(*r, 1)}};
    ch->onSendDataAction(a, d);
  }
  ASSERT_TRUE(moblieStockCommUntil([&] { return r->answers.size() == 3; }));
  EXPECT_EQ(badge, 0);
  EXPECT_EQ(pushes, 2);
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(ChannelTest, OverdueRequestTimesOutOnTheTestClockEvenUnderSteadyTraffic) {
  gcd::TestClockScope clock;
  sim.onFunction(500, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  sim.answer(501, {});
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  auto r = receiver(ch);
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*r, 1)}, {"kvxtimeout", "5"}};
  ch->onSendDataAction("500", d);
  ns::Dictionary never{{"Reqno", kvxMakeReqno(*r, 2)}, {"kvxtimeout", "-1"}};
  ch->onSendDataAction("500", never);
  ASSERT_TRUE(sim.waitForRequests(2, 5s, 500));
  // A request every half second: the check keeps running all the same.
  for (int i = 0; i < 12; ++i) {
    ns::Dictionary busy{{"Reqno", kvxMakeReqno(*r, 100 + i)}};
    ch->onSendDataAction("501", busy);
    clock.advance(500ms);
    gcd::drainMainQueue();
  }
  ASSERT_TRUE(moblieStockCommUntil([&] {
    for (auto& a : r->answers)
      if (a->GetErrorNo() == -10000) return true;
    return false;
  }));
  int timeouts = 0;
  for (auto& a : r->answers)
    if (a->GetErrorNo() == -10000) {
      ++timeouts;
      EXPECT_EQ(a->GetErrorMessage(), "网络请求超时!");
      EXPECT_TRUE(a->IsIphoneKey(r->kvxReceiverKey(), 1));
    }
  EXPECT_EQ(timeouts, 1);
  EXPECT_TRUE(ch->hasSendObject(never.get("Reqno").text()));
}

TEST_F(ChannelTest, TimeOutIsNotReportedBeforeItIsDue) {
  gcd::TestClockScope clock;
  sim.onFunction(500, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  auto r = receiver(ch);
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*r, 1)}, {"kvxtimeout", "5"}};
  ch->onSendDataAction("500", d);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 500));
  clock.advance(4s);
  gcd::drainMainQueue();
  EXPECT_TRUE(r->answers.empty());
  clock.advance(2s);
  ASSERT_TRUE(moblieStockCommUntil([&] { return !r->answers.empty(); }));
  EXPECT_EQ(r->answers[0]->GetErrorNo(), -10000);
}

// A request without its own time-out has the strings table's (30 s here), read once and
// kept as seconds for every later request.
TEST_F(ChannelTest, RequestsWithoutATimeOutHaveTheTablesOne) {
  gcd::TestClockScope clock;
  sim.onFunction(500, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  auto r = receiver(ch);
  for (int i = 1; i <= 2; ++i) {
    ns::Dictionary d{{"Reqno", kvxMakeReqno(*r, i)}};
    ch->onSendDataAction("500", d);
  }
  ASSERT_TRUE(sim.waitForRequests(2, 5s, 500));
  // The server keeps answering other requests meanwhile: it is alive, only these wait.
  sim.answer(501, {});
  auto other = std::make_shared<Receiver>();
  ch->addObj(other);
  for (int i = 0; i < 29; ++i) {
    ns::Dictionary busy{{"Reqno", kvxMakeReqno(*other, 100 + i)}};
    ch->onSendDataAction("501", busy);
    ASSERT_TRUE(moblieStockCommUntil([&] { return other->answers.size() == static_cast<size_t>(i + 1); }));
    clock.advance(1s);
  }
  gcd::drainMainQueue();
  EXPECT_TRUE(r->answers.empty());
  EXPECT_EQ(ch->sendObjectCount(), 2u);
  clock.advance(2s);
  ASSERT_TRUE(moblieStockCommUntil([&] { return r->answers.size() == 2; }));
  for (auto& a : r->answers) EXPECT_EQ(a->GetErrorNo(), -10000);
  sim.removeFunction(501);
}

// A server that takes requests and sends nothing back (a stopped process: its socket stays
// open) is told down by the answer deadline, on every channel: the waiting requests end,
// the connection is made again, and it stays told down until the server answers on it.
class SilentServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvxsim::Options o;
    o.answerProbe = false;
    o.answerKeepAlive = false;
    sim = std::make_unique<kvxsim::Server>(o);
    ASSERT_TRUE(sim->start()) << sim->lastError();
    bundle.table("kvxappserver", "\"kvxserver_maxnum\" = \"6\";\n\"kvxserver_3\" = \"0\";\n\"kvxserver_list\" = \"" +
                                     sim->address() + "\";\n\"kvxver\" = \"1.01.001\";\n");
    kvxResetResourceCachesForTests();
    g_nConnectMode.store(1);
    sim->onFunction(500, [this](const kvxsim::Request&) {
      return silent.load() ? kvxsim::Answer::ignore() : kvxsim::Answer::reply({{"ok", "1"}});
    });
    token = ns::NotificationCenter::defaultCenter().addObserverForName(
        kvxSocketLinkstate, ns::Value(), gcd::mainQueue(), [this](const ns::Notification& n) {
          const ns::Dictionary* d = n.object.ifDictionary();
          if (d && d->find("session") && d->find("sessionflag"))
            told.emplace_back(d->find("session")->integerValue(), d->find("sessionflag")->integerValue());
        });
  }
  void TearDown() override {
    ns::NotificationCenter::defaultCenter().removeObserver(token);
    kvxMoblieStockComm::resetForTests();
  }
  // What the link state of the bit last told.
  int64_t lastTold(int32_t bit) const {
    for (auto it = told.rbegin(); it != told.rend(); ++it)
      if (it->first == bit) return it->second;
    return -1;
  }
  std::string toldText() const {
    std::string t;
    for (auto& [b, f] : told) t += std::to_string(b) + ":" + std::to_string(f) + " ";
    return t;
  }
  bool toldSince(size_t from, int32_t bit, int64_t flag) const {
    for (size_t i = from; i < told.size(); ++i)
      if (told[i].first == bit && told[i].second == flag) return true;
    return false;
  }

  kvx::testing::TestBundle bundle;
  std::unique_ptr<kvxsim::Server> sim;
  std::atomic<bool> silent{true};
  ns::ObserverToken token{};
  std::vector<std::pair<int64_t, int64_t>> told;
};

TEST_F(SilentServerTest, IsToldDownAtTheDeadlineAndUpOnceItAnswersAgain) {
  for (int32_t bit : {1, 2, 4}) {
    SCOPED_TRACE(bit);
    gcd::TestClockScope clock;
    silent = true;
    auto ch = kvxMoblieStockComm::getShareInstance(bit);
    auto r = std::make_shared<Receiver>();
    ch->addObj(r);
    ch->onInitGCDDataSocket();
    ASSERT_TRUE(moblieStockCommUntil([&] { return !r->events.empty(); }));
    auto socket = ch->dataSocket();
    ASSERT_TRUE(socket);
    ns::Dictionary d{{"Reqno", kvxMakeReqno(*r, 1)}};
    ch->onSendDataAction("500", d);
    ASSERT_TRUE(sim->waitForRequests(1, 5s, 500));
    const double deadline = kvxMoblieStockComm::answerDeadline();
    EXPECT_GE(deadline, kvxMoblieStockComm::kMinAnswerDeadline);
    EXPECT_LT(deadline, 30);  // well before the request's own time-out
    ASSERT_TRUE(moblieStockCommUntil([&] { return lastTold(bit) == kvxGCDDataSocket::kConnected; }));
    const size_t from = told.size();
    clock.advance(gcd::seconds(deadline - 1));
    ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
    EXPECT_TRUE(r->answers.empty());
    EXPECT_EQ(socket->connectCount(), 1);
    clock.advance(2s);
    ASSERT_TRUE(moblieStockCommUntil([&] { return !r->answers.empty() && socket->connectCount() == 2; }));
    EXPECT_EQ(r->answers[0]->GetErrorNo(), kvxErrorTimeOut);
    EXPECT_EQ(r->answers[0]->GetErrorMessage(), "网络请求超时!");
    EXPECT_TRUE(r->answers[0]->IsIphoneKey(r->kvxReceiverKey(), 1));
    EXPECT_TRUE(toldSince(from, bit, kvxGCDDataSocket::kFailed));
    // Connected again, to a server that still says nothing: told as connecting, not up.
    ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
    EXPECT_TRUE(socket->awaitingServer());
    EXPECT_NE(socket->getSoketNetWorkState(), uint32_t{kvxGCDDataSocket::kConnected});
    EXPECT_FALSE(toldSince(from, bit, kvxGCDDataSocket::kConnected)) << toldText();
    // Still silent: the next request ends at the next deadline, once.
    ns::Dictionary again{{"Reqno", kvxMakeReqno(*r, 2)}};
    ch->onSendDataAction("500", again);
    ASSERT_TRUE(sim->waitForRequests(2, 5s, 500));
    clock.advance(gcd::seconds(deadline + 1));
    ASSERT_TRUE(moblieStockCommUntil([&] { return r->answers.size() == 2 && socket->lossCount() == 2; }));
    EXPECT_EQ(r->answers[1]->GetErrorNo(), kvxErrorTimeOut);
    // Made again at the same address at once (not taken for a server that drops connections).
    ASSERT_TRUE(moblieStockCommUntil([&] { return socket->connectCount() == 3 && socket->isConnected(); }));
    EXPECT_FALSE(toldSince(from, bit, kvxGCDDataSocket::kConnected)) << toldText();
    // It answers again: up on the first bytes.
    silent = false;
    ns::Dictionary back{{"Reqno", kvxMakeReqno(*r, 3)}};
    ch->onSendDataAction("500", back);
    ASSERT_TRUE(moblieStockCommUntil([&] { return r->answers.size() == 3; }));
    EXPECT_EQ(r->answers[2]->GetErrorNo(), 0);
    EXPECT_TRUE(r->answers[2]->IsIphoneKey(r->kvxReceiverKey(), 3));
    EXPECT_TRUE(moblieStockCommUntil([&] { return lastTold(bit) == kvxGCDDataSocket::kConnected; })) << toldText();
    EXPECT_FALSE(socket->awaitingServer());
    EXPECT_EQ(socket->getSoketNetWorkState(), uint32_t{kvxGCDDataSocket::kConnected});
    ch->removeObj(r);
    kvxMoblieStockComm::resetForTests();
    sim->clearRecord();
  }
}

// A connection with nothing waiting is never closed for being quiet, however long.
TEST_F(SilentServerTest, AQuietConnectionWithNothingWaitingStaysUp) {
  gcd::TestClockScope clock;
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  auto r = std::make_shared<Receiver>();
  ch->addObj(r);
  silent = false;
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*r, 1)}};
  ch->onSendDataAction("500", d);
  ASSERT_TRUE(moblieStockCommUntil([&] { return r->answers.size() == 1; }));
  auto socket = ch->dataSocket();
  for (int i = 0; i < 5; ++i) clock.advance(gcd::seconds(kvxMoblieStockComm::answerDeadline()));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(socket->connectCount(), 1);
  EXPECT_EQ(socket->lossCount(), 0);
  EXPECT_EQ(lastTold(1), kvxGCDDataSocket::kConnected);
  ch->removeObj(r);
}

// Bytes the server sends after a request was written (another request's answer here; a
// keep-alive's or the probe's the same) count the request's silence from them on; they do
// not take the request out of the count: once the server stays quiet for the deadline after
// them, the connection is closed and the request ended.
TEST_F(SilentServerTest, BytesAfterAWaitingRequestMoveItsDeadlineOnAndTheConnectionStillCloses) {
  gcd::TestClockScope clock;
  sim->answer(501, {});
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  auto r = std::make_shared<Receiver>();
  ch->addObj(r);
  ch->onInitGCDDataSocket();
  ASSERT_TRUE(moblieStockCommUntil([&] { return !r->events.empty(); }));
  auto socket = ch->dataSocket();
  ns::Dictionary waiting{{"Reqno", kvxMakeReqno(*r, 1)}};
  ch->onSendDataAction("500", waiting);
  ASSERT_TRUE(sim->waitForRequests(1, 5s, 500));
  clock.advance(2s);
  ns::Dictionary answered{{"Reqno", kvxMakeReqno(*r, 2)}};
  ch->onSendDataAction("501", answered);
  ASSERT_TRUE(moblieStockCommUntil([&] { return r->answers.size() == 1; }));
  const double deadline = kvxMoblieStockComm::answerDeadline();
  // Past the deadline counted from the write, short of it counted from the answer.
  clock.advance(gcd::seconds(deadline - 1));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(r->answers.size(), 1u);
  EXPECT_EQ(socket->connectCount(), 1);
  clock.advance(2s);
  ASSERT_TRUE(moblieStockCommUntil([&] { return r->answers.size() == 2 && socket->connectCount() == 2; }));
  EXPECT_EQ(r->answers[1]->GetErrorNo(), kvxErrorTimeOut);
  EXPECT_TRUE(r->answers[1]->IsIphoneKey(r->kvxReceiverKey(), 1));
  EXPECT_EQ(socket->lossCount(), 1);
  ch->removeObj(r);
}

// A channel closed at the deadline keeps reconnecting by itself until its server answers,
// with nothing asking: its server, silent, then ends (its kernel held the connection made
// again), the socket's one retry is refused and its fail-over leaves the only address; once
// the server is back on its port the channel is connected again within the longest pause.
TEST_F(SilentServerTest, AChannelClosedAtTheDeadlineComesBackByItselfAfterItsServerEnded) {
  gcd::TestClockScope clock;
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  auto r = std::make_shared<Receiver>();
  ch->addObj(r);
  ch->onInitGCDDataSocket();
  ASSERT_TRUE(moblieStockCommUntil([&] { return !r->events.empty(); }));
  auto socket = ch->dataSocket();
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*r, 1)}};
  ch->onSendDataAction("500", d);
  ASSERT_TRUE(sim->waitForRequests(1, 5s, 500));
  clock.advance(gcd::seconds(kvxMoblieStockComm::answerDeadline() + 1));
  ASSERT_TRUE(moblieStockCommUntil([&] { return !r->answers.empty() && socket->connectCount() == 2; }));
  ASSERT_TRUE(moblieStockCommUntil([&] { return socket->isConnected() && socket->awaitingServer(); }));
  sim->stop();
  // The connection lost, then the retry refused (a second apart at most).
  for (int i = 0; i < 5 && !(socket->lossCount() >= 3 && !socket->isConnecting()); ++i) {
    ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
    clock.advance(1s);
    moblieStockCommUntil([&] { return socket->lossCount() >= 3 && !socket->isConnecting(); }, 200ms);
  }
  ASSERT_GE(socket->lossCount(), 3);
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  ASSERT_FALSE(socket->isConnected());
  silent = false;
  ASSERT_TRUE(sim->start()) << sim->lastError();
  for (int i = 0; i < 4 && socket->connectCount() < 3; ++i) {
    clock.advance(gcd::seconds(kvxMoblieStockComm::kMaxReconnectPause));
    moblieStockCommUntil([&] { return socket->connectCount() >= 3; }, 500ms);
  }
  ASSERT_TRUE(moblieStockCommUntil([&] { return socket->connectCount() >= 3 && socket->isConnected(); }));
  ns::Dictionary back{{"Reqno", kvxMakeReqno(*r, 2)}};
  ch->onSendDataAction("500", back);
  ASSERT_TRUE(moblieStockCommUntil([&] { return r->answers.size() == 2; }));
  EXPECT_EQ(r->answers[1]->GetErrorNo(), 0);
  EXPECT_TRUE(moblieStockCommUntil([&] { return lastTold(1) == kvxGCDDataSocket::kConnected; })) << toldText();
  ch->removeObj(r);
}

TEST_F(ChannelTest, RefreshOnTheFourthTickWithTick3AndSetting10) {
  gcd::TestClockScope clock;
  g_nRequestTimer.store(3);
  kvxSetRefreshSetting(10);
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  auto r = receiver(ch);
  ch->onInitGCDDataSocket();
  ASSERT_TRUE(moblieStockCommUntil([&] { return !r->events.empty(); }));
  EXPECT_EQ(r->events[0], 2);
  EXPECT_TRUE(ch->isRefreshTimerRunning());
  for (int i = 0; i < 3; ++i) clock.advance(3s);
  EXPECT_FALSE(moblieStockCommUntil([&] { return r->refreshes.load() > 0; }, 50ms));
  clock.advance(3s);
  ASSERT_TRUE(moblieStockCommUntil([&] { return r->refreshes.load() == 1; }));
  for (int i = 0; i < 4; ++i) clock.advance(3s);
  ASSERT_TRUE(moblieStockCommUntil([&] { return r->refreshes.load() == 2; }));
}

TEST_F(ChannelTest, RefreshOffRunsNoTimer) {
  gcd::TestClockScope clock;
  g_nRequestTimer.store(0);
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  auto r = receiver(ch);
  ch->onInitGCDDataSocket();
  ASSERT_TRUE(moblieStockCommUntil([&] { return !r->events.empty(); }));
  EXPECT_FALSE(ch->isRefreshTimerRunning());
}

TEST_F(ChannelTest, KeepAliveRequests) {
  auto ch = kvxMoblieStockComm::getShareInstance(2);
  ch->OnRequestOnline();
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 46));
  EXPECT_EQ(ch->sendObjectCount(), 0u);
  EXPECT_FALSE(sim.requests(46)[0].fields.contains("Cfrom"));
  kvxMobileInitParams::getShareInstance()->setG_nsOnLineAction("20401");
  sim.answer(20401, {});
  ch->OnRequestOnline();
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 20401));
  auto req = sim.requests(20401)[0];
  EXPECT_EQ(req.fields.get("AccountIndex").text(), "9");
  EXPECT_EQ(kvxReqnoCallerKey(req.reqno), ch->kvxReceiverKey());
}

TEST_F(ChannelTest, LoadBalancingRequestWithoutFunctionNumberReportsAFailure) {
  kvxMobileInitParams::getShareInstance()->setG_nsJhAction("");
  std::string object;
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [&](const ns::Notification& n) { object = n.object.stringValue(); }, KVX_OnInitFinish);
  kvxMoblieStockComm::getShareInstance(8)->OnRequestJH();
  EXPECT_EQ(object, "KVXSysOnConnectFail_8");
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(ChannelTest, AddressNotificationReconnectsTheNamedChannels) {
  auto hq = kvxMoblieStockComm::getShareInstance(1);
  auto jy = kvxMoblieStockComm::getShareInstance(2);
  auto rh = receiver(hq), rj = receiver(jy);
  hq->onInitGCDDataSocket();
  jy->onInitGCDDataSocket();
  ASSERT_TRUE(moblieStockCommUntil([&] { return !rh->events.empty() && !rj->events.empty(); }));
  size_t before = sim.connectionCount();
  KVXServerListDeal::getShareClass()->SetServerOK(2);
  ASSERT_TRUE(moblieStockCommUntil([&] { return rj->events.size() >= 2; }));
  EXPECT_TRUE(sim.waitForConnections(before + 1, 5s));
  EXPECT_FALSE(moblieStockCommUntil([&] { return rh->events.size() >= 2; }, 200ms));
  KVXServerListDeal::getShareClass()->SetServerOK();
  EXPECT_TRUE(moblieStockCommUntil([&] { return rh->events.size() >= 2 && rj->events.size() >= 3; }));
}

TEST_F(ChannelTest, ConnectFailureMovesToTheNextAddress) {
  net::testing::RefusingPort refused;
  ASSERT_NE(refused.port(), 0);
  std::string dead = refused.address();
  writeTable(dead + "&" + sim.address());
  auto book = KVXServerListDeal::getShareClass();
  ASSERT_EQ(book->GetAddressInfo(2), dead);
  auto ch = kvxMoblieStockComm::getShareInstance(2);
  ch->onInitGCDDataSocket();
  ASSERT_TRUE(sim.waitForConnections(1, 10s));
  EXPECT_EQ(book->GetAddressInfo(2), sim.address());
}

TEST_F(ChannelTest, DroppedConnectionsMoveToTheNextAddress) {
  kvxsim::Server dropping;
  ASSERT_TRUE(dropping.start());
  dropping.setConnectionPolicy(kvxsim::ConnectionPolicy::CloseOnAccept);
  writeTable(dropping.address() + "&" + sim.address());
  auto ch = kvxMoblieStockComm::getShareInstance(4);
  ch->onInitGCDDataSocket();
  ASSERT_TRUE(sim.waitForConnections(1, 10s));
  EXPECT_GE(dropping.connectionCount(), 1u);
  EXPECT_EQ(KVXServerListDeal::getShareClass()->GetAddressInfo(4), sim.address());
}

TEST_F(ChannelTest, KeepAliveTimerOfTheSocketSendsTheConfiguredRequest) {
  gcd::TestClockScope clock;
  // An answer deadline beyond the jump below: the request sent at the connection may still be
  // on its way when the clock jumps, and a connection ended for it would take its timer along.
  const int tick = g_nRequestTimer.exchange(30);
  struct Restore {
    int tick;
    ~Restore() { g_nRequestTimer.store(tick); }
  } restore{tick};
  ASSERT_GT(kvxMoblieStockComm::answerDeadline(), 61);
  kvxMobileInitParams::getShareInstance()->setG_nsOnLineAction("20401");
  sim.answer(20401, {});
  auto ch = kvxMoblieStockComm::getShareInstance(2);
  auto r = receiver(ch);
  ch->onInitGCDDataSocket();
  ASSERT_TRUE(moblieStockCommUntil([&] { return !r->events.empty(); }));
  size_t atConnect = sim.requestCount(20401);
  clock.advance(std::chrono::seconds(61));
  ASSERT_TRUE(sim.waitForRequests(atConnect + 1, 5s, 20401));
}

// A connect failure reports the overdue requests at once; the trade channel also ends, as
// -10001, those written on the lost connection (their answers cannot come any more), where
// the other channels let them run to their time-out.
TEST_F(ChannelTest, ConnectionLostWithTheNetworkReportsOverdueRequestsAtOnce) {
  for (int32_t bit : {1, 2}) {
    SCOPED_TRACE(bit);
    gcd::TestClockScope clock;  // the one-second check does not run by itself
    sim.onFunction(500, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
    auto ch = kvxMoblieStockComm::getShareInstance(bit);
    auto r = receiver(ch);
    ch->onInitGCDDataSocket();
    ASSERT_TRUE(moblieStockCommUntil([&] { return !r->events.empty(); }));
    ns::Dictionary due{{"Reqno", kvxMakeReqno(*r, 1)}, {"kvxtimeout", "0"}};
    ns::Dictionary later{{"Reqno", kvxMakeReqno(*r, 2)}, {"kvxtimeout", "30"}};
    ch->onSendDataAction("500", due);
    ch->onSendDataAction("500", later);
    ASSERT_TRUE(sim.waitForRequests(2, 5s, 500));
    std::string failed;
    ns::NotificationCenter::defaultCenter().addObserver(
        this, [&](const ns::Notification& n) { failed = n.object.stringValue(); }, KVX_OnInitFinish);
    net::Reachability::setStatusForTesting(0);
    kvxSetReachabilityMonitor(net::Reachability::reachabilityForInternetConnection());
    sim.closeConnections();
    const size_t reported = bit == 2 ? 2 : 1;
    ASSERT_TRUE(moblieStockCommUntil([&] { return r->answers.size() >= reported && r->events.size() >= 2; }));
    EXPECT_EQ(r->events.back(), 16);
    EXPECT_EQ(failed, "KVXSysOnConnectFail_" + std::to_string(bit));
    ASSERT_EQ(r->answers.size(), reported);
    EXPECT_TRUE(r->answers[0]->IsIphoneKey(r->kvxReceiverKey(), 1));
    EXPECT_EQ(r->answers[0]->GetErrorNo(), kvxErrorTimeOut);
    if (bit == 2) {
      EXPECT_TRUE(r->answers[1]->IsIphoneKey(r->kvxReceiverKey(), 2));
      EXPECT_EQ(r->answers[1]->GetErrorNo(), kvxErrorNetDown);
    }
    EXPECT_EQ(ch->hasSendObject(later.get("Reqno").text()), bit != 2);
    EXPECT_FALSE(ch->isRefreshTimerRunning());
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    sim.removeFunction(500);
    kvxMoblieStockComm::resetForTests();
    kvxSetReachabilityMonitor(nullptr);
    net::Reachability::resetForTesting();
    sim.clearRecord();
  }
}

// With the network up the trade channel reconnects by itself, and a request written on the
// lost connection ends at once; a resendable one stays outstanding.
TEST_F(ChannelTest, ALostTradeConnectionEndsItsRequestsAtOnceButNotAResendableOne) {
  gcd::TestClockScope clock;  // no time-out check runs by itself
  sim.onFunction(500, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  auto ch = kvxMoblieStockComm::getShareInstance(2);
  auto r = receiver(ch);
  ch->onInitGCDDataSocket();
  ASSERT_TRUE(moblieStockCommUntil([&] { return !r->events.empty(); }));
  ns::Dictionary plain{{"Reqno", kvxMakeReqno(*r, 1)}};
  ns::Dictionary kept{{"Reqno", kvxMakeReqno(*r, 2)}, {"kvxIphoneReSend", "1"}};
  ch->onSendDataAction("500", plain, false);
  ch->onSendDataAction("500", kept, false);
  ASSERT_TRUE(sim.waitForRequests(2, 5s, 500));
  sim.closeConnections();
  ASSERT_TRUE(moblieStockCommUntil([&] { return !r->answers.empty(); }));
  EXPECT_TRUE(r->answers[0]->IsIphoneKey(r->kvxReceiverKey(), 1));
  EXPECT_EQ(r->answers[0]->GetErrorNo(), kvxErrorNetDown);
  EXPECT_EQ(r->answers[0]->GetErrorMessage(), "网络连接断开!");
  // A resendable one may go again with the new connection: it waits for its answer. The
  // loss picked the requests it ends in one pass, and an answer (an end, a time-out) takes
  // its request off the outstanding ones before it goes out: still there, none is coming.
  EXPECT_TRUE(ch->hasSendObject(kept.get("Reqno").text()));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(r->answers.size(), 1u);
  EXPECT_TRUE(ch->hasSendObject(kept.get("Reqno").text()));
  sim.removeFunction(500);
}

// The server goes away and comes back on the same port: a receiver that asked is told the
// channel is back (event 2), the attempts meanwhile pausing longer and longer.
TEST_F(ChannelTest, AWaitingReceiverHearsTheTradeChannelBackAfterARestart) {
  gcd::TestClockScope clock;
  auto ch = kvxMoblieStockComm::getShareInstance(2);
  auto r = receiver(ch);
  ch->onInitGCDDataSocket();
  ASSERT_TRUE(moblieStockCommUntil([&] { return r->events.size() == 1; }));
  sim.stop();
  // The socket's own retry at the same address, then the address book's (one address).
  ASSERT_TRUE(moblieStockCommUntil([&] {
    clock.advance(1s);
    return !ch->dataSocket()->isConnected() && !ch->dataSocket()->isConnecting();
  }));
  // Without a receiver waiting nothing tries again.
  clock.advance(30s);
  EXPECT_FALSE(ch->dataSocket()->isConnecting());
  int64_t before = ch->dataSocket()->lossCount();
  for (int i = 0; i < 5; ++i) ch->askReconnect();  // many screens ask: one schedule
  for (int s = 0; s < 20; ++s) {
    clock.advance(1s);
    moblieStockCommUntil([&] { return !ch->dataSocket()->isConnecting(); }, 2000ms);
  }
  int64_t tries = ch->dataSocket()->lossCount() - before;
  // Pauses 1, 2, 4, 8, 8: six or so attempts in twenty seconds, never more than twenty.
  EXPECT_GE(tries, 3);
  EXPECT_LE(tries, 8);
  EXPECT_TRUE(ch->isWaitingForConnection());
  ASSERT_TRUE(sim.start()) << sim.lastError();
  ASSERT_TRUE(moblieStockCommUntil([&] {
    clock.advance(1s);
    return r->events.size() >= 2;
  }));
  EXPECT_EQ(r->events.back(), 2);
  EXPECT_FALSE(ch->isWaitingForConnection());
}

// The connection closes while the channel's queue is busy, so the channel still counts
// itself connected; a receiver whose request could not go out asks for a reconnect then:
// the wish is kept, and it hears the channel back once the server is.
TEST_F(ChannelTest, AReconnectAskedBeforeTheLossIsHeardIsKept) {
  gcd::TestClockScope clock;
  kvxtest::LogLinesWith received("接收数据");
  auto ch = kvxMoblieStockComm::getShareInstance(2);
  auto r = receiver(ch);
  ch->onInitGCDDataSocket();
  ASSERT_TRUE(moblieStockCommUntil([&] { return r->events.size() == 1; }));
  auto s = ch->dataSocket();
  ASSERT_TRUE(s);
  // The answer to the connect's probe in and handled: nothing else comes in meanwhile.
  ASSERT_TRUE(moblieStockCommUntil([&] { return received.count() >= 1; }));
  auto idle = std::make_shared<std::atomic<bool>>(false);
  gcd::async(s->dataSocketQueue(), [idle] { idle->store(true); });
  ASSERT_TRUE(moblieStockCommUntil([&] { return idle->load(); }));
  struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool holding = false, open = false;
    void release() {
      std::lock_guard<std::mutex> l(m);
      open = true;
      cv.notify_all();
    }
    ~Gate() { release(); }
  };
  auto gate = std::make_shared<Gate>();
  gcd::async(s->dataSocketQueue(), [gate] {
    std::unique_lock<std::mutex> l(gate->m);
    gate->holding = true;
    gate->cv.notify_all();
    gate->cv.wait(l, [&] { return gate->open; });
  });
  {
    std::unique_lock<std::mutex> l(gate->m);
    ASSERT_TRUE(gate->cv.wait_for(l, 10s, [&] { return gate->holding; }));
  }
  sim.stop();
  ASSERT_TRUE(moblieStockCommUntil([&] { return s->isDisConnected(); }));
  EXPECT_TRUE(s->isConnected());  // not heard yet
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*r, 1)}};
  EXPECT_EQ(ch->onSendDataAction("113", d, false), 0u);  // nothing to write it on
  ch->askReconnect();
  EXPECT_TRUE(ch->isWaitingForConnection());
  gate->release();
  ASSERT_TRUE(sim.start()) << sim.lastError();
  ASSERT_TRUE(moblieStockCommUntil([&] {
    clock.advance(1s);
    return r->events.size() >= 2 && r->events.back() == 2;
  }));
  EXPECT_FALSE(ch->isWaitingForConnection());
}

// A server that accepts and drops every connection at once, with screens asking and
// sending all the time: never more than one connect a second.
TEST_F(ChannelTest, ConnectsAtMostOnceASecondHoweverManyAsk) {
  gcd::TestClockScope clock;
  auto ch = kvxMoblieStockComm::getShareInstance(2);
  std::vector<std::shared_ptr<Receiver>> waiting;
  for (int i = 0; i < 20; ++i) waiting.push_back(receiver(ch));
  sim.setConnectionPolicy(kvxsim::ConnectionPolicy::CloseOnAccept);
  ch->onInitGCDDataSocket();
  const int seconds = 10;
  for (int step = 0; step < seconds * 10; ++step) {
    for (auto& w : waiting) {
      ns::Dictionary d{{"Reqno", kvxMakeReqno(*w, step + 1)}};
      ch->onSendDataAction("113", d, false);
      ch->askReconnect();
    }
    // The attempt on the wire, if any, has ended (the server closes what it accepts at once)
    // before the clock moves on; one the pause holds back waits for the clock.
    ASSERT_TRUE(moblieStockCommUntil([&] {
      auto s = ch->dataSocket();
      return !s || ((s->getSoketNetWorkState() & kvxGCDDataSocket::kConnecting) == 0 && !s->isConnected());
    })) << step;
    clock.advance(100ms);
  }
  EXPECT_GE(sim.connectionCount(), 2u);
  EXPECT_LE(sim.connectionCount(), static_cast<size_t>(seconds + 1));
}

TEST_F(ChannelTest, FreeSocketCommTwiceThenReconnects) {
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  ch->onInitGCDDataSocket();
  EXPECT_TRUE(ch->isTimeOutCheckRunning());
  ch->freeSocketComm();
  ch->freeSocketComm();
  EXPECT_FALSE(ch->bCanSend());
  EXPECT_EQ(ch->dataSocket(), nullptr);
  EXPECT_FALSE(ch->isTimeOutCheckRunning());
  ch->onInitGCDDataSocket();
  EXPECT_TRUE(ch->bCanSend());
  EXPECT_NE(ch->dataSocket(), nullptr);
}

// Removes itself from the channel when the refresh reaches it (on the channel queue).
struct Leaving : Receiver {
  std::weak_ptr<kvxMoblieStockComm> channel;
  std::weak_ptr<Leaving> self;
  std::optional<uint64_t> OnRequestData(uint64_t w, uint64_t l) override {
    Receiver::OnRequestData(w, l);
    if (auto c = channel.lock()) c->removeObj(self.lock());
    return 0;
  }
};

TEST_F(ChannelTest, ReceiverLeavingDuringTheRefreshPassDoesNotDeadlock) {
  g_nRequestTimer.store(3);
  kvxSetRefreshSetting(3);
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  auto leaving = std::make_shared<Leaving>();
  leaving->channel = ch;
  leaving->self = leaving;
  ch->addObj(leaving);
  auto stays = receiver(ch);
  ch->OnTimer();
  ASSERT_TRUE(moblieStockCommUntil([&] { return stays->refreshes.load() == 1; }));
  EXPECT_EQ(leaving->refreshes.load(), 1);
  EXPECT_FALSE(ch->hasReceiver(leaving->kvxReceiverKey()));
  EXPECT_EQ(ch->fTimeCount(), 1.0);
}

TEST_F(ChannelTest, VetoStopsTheSendAndARequestWithoutReqnoIsNotRecorded) {
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  kvxMoblieStockComm::setWillSendHook([](const kvxMoblieStockComm&, ns::Dictionary& d) {
    return d.get("veto").stringValue() != "1";
  });
  ns::Dictionary vetoed{{"Reqno", kvxMakeReqno(1, 1)}, {"veto", "1"}};
  EXPECT_EQ(ch->onSendDataAction("300", vetoed), 0u);
  EXPECT_TRUE(vetoed.contains("Cfrom"));
  EXPECT_EQ(ch->sendObjectCount(), 0u);
  ns::Dictionary plain{{"x", "1"}};
  ch->onSendDataAction("300", plain);
  EXPECT_EQ(ch->sendObjectCount(), 0u);
}

TEST_F(ChannelTest, GetAllInstanceLeavesTheLoadBalancingChannelAlone) {
  auto jh = kvxMoblieStockComm::getSharejhInstance();
  auto hq = kvxMoblieStockComm::getSharehqInstance();
  kvxMoblieStockComm::getAllInstance();
  EXPECT_NE(hq->dataSocket(), nullptr);
  EXPECT_EQ(jh->dataSocket(), nullptr);
}

TEST_F(ChannelTest, TestServerModeConnectsToTheTestAddress) {
  kvxsim::Server testSim;
  ASSERT_TRUE(testSim.start());
  auto book = KVXServerListDeal::getShareClass();
  book->SetTestServerList(testSim.address(), 1);
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  auto r = receiver(ch);
  ch->onInitGCDDataSocket();
  ASSERT_TRUE(moblieStockCommUntil([&] { return r->events.size() == 1; }));
  g_bTestServerMode.store(true);
  book->SetTestServerOK(62);
  ASSERT_TRUE(moblieStockCommUntil([&] { return r->events.size() == 2; }));
  EXPECT_EQ(ch->dataSocket()->hostport(), testSim.port());
  g_bTestServerMode.store(false);
}

}  // namespace
