// The client's data socket against the simulator: two readings of the same frames, written
// apart, must agree (2013 with and without compression, proxy POSTs, the SM2 agreement and
// the 2016 frame under its key).
#include <gtest/gtest.h>

#include <algorithm>

#include "SimServer.h"
#include "dispatch/Queue.h"
#include "kvxGCDDataSocket.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSM2Object.h"
#include "kvxSocketTestPeer.h"
#include "kvx_testing.h"
#include "net/ProxySettings.h"

using namespace std::chrono_literals;

namespace {

const bool kReset = kvx::testing::registerReset("SimInterop", [] {
  g_nConnectMode.store(0);
  g_bSupportSM2.store(false);
  kvxCommChannel::setShareProvider(nullptr);
  kvxSM2Object::resetForTests();
  net::resetSystemProxySettingsForTesting();
});

bool until(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10000ms) {
  return gcd::runMainLoopUntil(pred, limit);
}

using kvxtest::Receiver;
using Channel = kvxtest::TestChannel;

bool connected(const Channel& ch) {
  return std::count(ch.events.begin(), ch.events.end(), 2) == 1;
}

// Sends function 300 with the field q and checks that the echo comes back to the receiver.
void roundTrip(Channel& ch, Receiver& rec, const std::string& q) {
  SCOPED_TRACE(q.size());
  rec.answers.clear();
  ns::Dictionary d{{"Reqno", kvxMakeReqno(rec, 5)}, {"q", q}};
  EXPECT_NE(ch.onSendDataAction("300", d, false), 0u);
  ASSERT_TRUE(until([&] { return !rec.answers.empty(); }));
  auto& a = rec.answers.front();
  EXPECT_TRUE(a->IsIphoneKey(rec.kvxReceiverKey(), 5));
  EXPECT_EQ(a->GetAction(), 300);
  EXPECT_EQ(a->GetErrorNo(), 0);
  EXPECT_EQ(a->GetByName("echo"), q);
}

void echo(kvxsim::Server& sim) {
  sim.onFunction(300, [](const kvxsim::Request& r) {
    return kvxsim::Answer::reply({{"echo", r.fields.get("q").text()}});
  });
}

TEST(SimInterop, DataSocketOver2013) {
  g_nConnectMode.store(1);
  kvxsim::Server sim;
  ASSERT_TRUE(sim.start());
  echo(sim);
  auto ch = Channel::make(1, "127.0.0.1", sim.port());
  auto rec = std::make_shared<Receiver>();
  ch->addObj(rec);
  ASSERT_TRUE(ch->socket->onConnect());
  ASSERT_TRUE(until([&] { return connected(*ch); }));
  for (const std::string& q : {std::string("small"), std::string(3000, 'q')}) roundTrip(*ch, *rec, q);
  // The probe right after the connect step, and the keep-alive function.
  ns::Dictionary ka;
  EXPECT_NE(ch->onSendDataAction("46", ka, false), 0u);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 46));
  EXPECT_GE(sim.probeCount(), 1u);
  auto r = sim.requests(300);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_FALSE(r[0].compressed);
  EXPECT_TRUE(r[1].compressed);
  for (auto& e : sim.errors()) ADD_FAILURE() << e;
}

TEST(SimInterop, DataSocketInProxyMode) {
  net::setSystemProxySettingsForTesting(net::ProxySettings{});
  g_nConnectMode.store(2);
  kvxsim::Server sim;
  ASSERT_TRUE(sim.start());
  echo(sim);
  auto ch = Channel::make(1, "127.0.0.1", sim.port());
  auto rec = std::make_shared<Receiver>();
  ch->addObj(rec);
  EXPECT_TRUE(ch->socket->onConnect());
  ASSERT_TRUE(until([&] { return connected(*ch); }));
  roundTrip(*ch, *rec, std::string(2000, 'p'));
  auto r = sim.requests(300);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].viaHttp);
  EXPECT_EQ(r[0].httpHeaders["host"], sim.address());
  for (auto& e : sim.errors()) ADD_FAILURE() << e;
}

TEST(SimInterop, Sm2AgreementThen2016OnTheTradeChannel) {
  g_nConnectMode.store(1);
  g_bSupportSM2.store(true);
  kvxsim::Sm2Keys k = kvxsim::fixtureSm2Keys();
  kvxSM2Object::setConfigLoader([k] {
    kvxSM2StaticKeys s;
    s.keyIndex = k.keyIndex;
    s.clientPrivateKey = *kvxsim::hexBytes(k.clientPrivate, 32);
    s.clientPublicKeyX = *kvxsim::hexBytes(k.clientX, 32);
    s.clientPublicKeyY = *kvxsim::hexBytes(k.clientY, 32);
    s.serverPublicKeyX = *kvxsim::hexBytes(k.serverX, 32);
    s.serverPublicKeyY = *kvxsim::hexBytes(k.serverY, 32);
    s.iDA = k.iDA;
    s.iDB = k.iDB;
    return s;
  });
  kvxsim::Server sim;
  ASSERT_TRUE(sim.start());
  echo(sim);
  auto ch = Channel::make(2, "127.0.0.1", sim.port());
  std::weak_ptr<Channel> weak = ch;
  kvxCommChannel::setShareProvider([weak](int32_t) -> std::shared_ptr<kvxCommChannel> { return weak.lock(); });
  auto rec = std::make_shared<Receiver>();
  ch->addObj(rec);
  ASSERT_TRUE(ch->socket->onConnect());
  ASSERT_TRUE(until([&] { return connected(*ch); }));
  EXPECT_TRUE(ch->socket->bIs2016Protocol());
  EXPECT_TRUE(sim.agreedKey(1).has_value());
  for (const std::string& q : {std::string("small"), std::string(3000, 'q')}) roundTrip(*ch, *rec, q);
  auto r = sim.requests(300);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].kind, kvxsim::FrameKind::F2016);
  EXPECT_TRUE(r[1].compressed);
  for (auto& e : sim.errors()) ADD_FAILURE() << e;
}

}  // namespace
