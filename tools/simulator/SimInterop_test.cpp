// The client's data socket against the simulator: two readings of the same frames, written
// apart, must agree (2013 with and without compression, proxy POSTs, the SM2 agreement and
// the 2016 frame under its key).
#include <gtest/gtest.h>

#include <algorithm>

#include "SimServer.h"
#include "dispatch/Queue.h"
#include "kvxBodyCoder.h"
#include "kvxChannelActions.h"
#include "kvxCipherSettings.h"
#include "kvxGCDDataSocket.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSM2Object.h"
#include "kvxSocketTestPeer.h"
#include "kvx_testing.h"
#include "net/ProxySettings.h"

using namespace std::chrono_literals;

namespace {

// Puts back the process-wide state that the tests below change: connect mode, SM2 switch and
// loader, share provider, proxy and cipher settings. A test that changes another global needs its
// reset added here, or the change carries over into later tests.
const bool kSimInteropReset = kvx::testing::registerReset("SimInterop", [] {
  g_nConnectMode.store(0);
  g_bSupportSM2.store(false);
  kvxCommChannel::setShareProvider(nullptr);
  kvxSM2Object::resetForTests();
  net::resetSystemProxySettingsForTesting();
  kvxSetBodyEncodeForm(true, 2013);
  kvxResetCipherSettings();
});

// Waits by running the main loop, so work queued there goes on during the wait.
bool until(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10000ms) {
  return gcd::runMainLoopUntil(pred, limit);
}

using kvxtest::Receiver;
using Channel = kvxtest::TestChannel;

// Exactly one event 2 is required: a second one makes this false again, so a channel that reports
// it twice does not pass as connected.
bool connected(const Channel& ch) {
  return std::count(ch.events.begin(), ch.events.end(), 2) == 1;
}

// Sends function 300 with the field q and checks that the echo comes back to the receiver.
void roundTrip(Channel& ch, Receiver& rec, const std::string& q) {
  // The trace shows the length only, as q can be thousands of characters long.
  SCOPED_TRACE(q.size());
  // Without this, the answer of an earlier round trip would end the wait below at once.
  rec.answers.clear();
  // The request number is made from the receiver and 5; the answer must carry both back, which
  // IsIphoneKey checks below.
  ns::Dictionary d{{"Reqno", kvxMakeReqno(rec, 5)}, {"q", q}};
  EXPECT_NE(ch.onSendDataAction("300", d, false), 0u);
  // A failed ASSERT leaves only this helper, so the calling test goes on to its next step.
  ASSERT_TRUE(until([&] { return !rec.answers.empty(); }));
  auto& a = rec.answers.front();
  EXPECT_TRUE(a->IsIphoneKey(rec.kvxReceiverKey(), 5));
  EXPECT_EQ(a->GetAction(), 300);
  EXPECT_EQ(a->GetErrorNo(), 0);
  EXPECT_EQ(a->GetByName("echo"), q);
}

// The reply uses the field "echo" while the request uses "q", so a request handed back unchanged
// would not satisfy roundTrip.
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
  // One short and one long text, in this order: the checks on r[0] and r[1] below rely on it, the
  // short one going plain and the 3000 characters compressed.
  for (const std::string& q : {std::string("small"), std::string(3000, 'q')}) roundTrip(*ch, *rec, q);
  // The probe right after the connect step, and the keep-alive function.
  ns::Dictionary ka;
  EXPECT_NE(ch->onSendDataAction(kvxActionKeepAlive, ka, false), 0u);
  // Waits for one request of function 46, so the keep-alive has reached the server before the test
  // ends.
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 46));
  EXPECT_GE(sim.probeCount(), 1u);
  auto r = sim.requests(300);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_FALSE(r[0].compressed);
  EXPECT_TRUE(r[1].compressed);
  // Whatever the server noted as an error fails the test, even if the round trips themselves
  // succeeded.
  for (auto& e : sim.errors()) ADD_FAILURE() << e;
}

TEST(SimInterop, DataSocketInProxyMode) {
  // Empty settings replace the system's own, so the result does not depend on the proxy of the
  // machine running the test.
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
  // The header is looked up in lower case and must name the simulator's own address.
  EXPECT_EQ(r[0].httpHeaders["host"], sim.address());
  for (auto& e : sim.errors()) ADD_FAILURE() << e;
}

TEST(SimInterop, Sm2AgreementThen2016OnTheTradeChannel) {
  g_nConnectMode.store(1);
  g_bSupportSM2.store(true);
  kvxsim::Sm2Keys k = kvxsim::fixtureSm2Keys();
  // The loader is held in static state and called later, so it captures the keys by value. It
  // hands the client the same fixture keys in the client's own struct.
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
  // The provider is global and outlives this scope; a shared pointer in it would keep the channel
  // alive after the test. It also ignores its argument and returns this one channel for any
  // number.
  std::weak_ptr<Channel> weak = ch;
  kvxCommChannel::setShareProvider([weak](int32_t) -> std::shared_ptr<kvxCommChannel> { return weak.lock(); });
  auto rec = std::make_shared<Receiver>();
  ch->addObj(rec);
  ASSERT_TRUE(ch->socket->onConnect());
  ASSERT_TRUE(until([&] { return connected(*ch); }));
  // Checked before any function 300 is sent: once connected, the channel must already be on the
  // 2016 protocol and the server must hold an agreed key.
  EXPECT_TRUE(ch->socket->bIs2016Protocol());
  EXPECT_TRUE(sim.agreedKey(1).has_value());
  for (const std::string& q : {std::string("small"), std::string(3000, 'q')}) roundTrip(*ch, *rec, q);
  auto r = sim.requests(300);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].kind, kvxsim::FrameKind::F2016);
  EXPECT_TRUE(r[1].compressed);
  for (auto& e : sim.errors()) ADD_FAILURE() << e;
}

// The two body coders, written apart, read each other's bodies in every form and type.
TEST(SimInterop, BodyCodersReadEachOther) {
  // No cipher settings are applied here, so the client's defaults and the simulator's default
  // configuration have to match.
  const kvxsim::CipherConfig c = kvxsim::defaultCipherConfig();
  struct Form {
    bool encode;
    int16_t protocol;
    // 2013 bodies are salted whether encode is set or not; 2016 bodies only when it is set.
    bool salted;
  } forms[] = {{true, 2013, true}, {false, 2013, true}, {true, 2016, true}, {false, 2016, false}};
  for (const Form& f : forms) {
    // The client's coder takes its form from this global setting, while the simulator's gets it as
    // an argument on each call. The two must be changed together.
    kvxSetBodyEncodeForm(f.encode, f.protocol);
    for (int type : {0, 1, 2}) {
      // Lengths below, equal to and one past a multiple of 16, and a longer one.
      for (size_t len : {1u, 16u, 33u, 700u}) {
        SCOPED_TRACE(testing::Message() << "salted " << f.salted << " type " << type << " len " << len);
        ns::Data plain(len);
        // The type shifts the pattern: type 1 starts 1, 8, 15, type 2 starts 2, 9, 16.
        for (size_t i = 0; i < len; ++i) plain[i] = static_cast<uint8_t>(i * 7 + type);
        // Both directions are checked, client to simulator and then back, so an error the two
        // halves of one coder share cannot cancel itself out.
        ns::Data fromClient = kvxencodeddata(plain, type);
        std::string error;
        EXPECT_EQ(kvxsim::decodeBody(fromClient.data(), fromClient.size(), type, f.salted, c, &error), plain)
            << error;
        auto fromServer = kvxsim::encodeBody(plain, type, f.salted, c);
        ASSERT_TRUE(fromServer);
        EXPECT_EQ(kvxdecodeddata(fromServer->data(), fromServer->size(), type), plain);
      }
    }
  }
}

// One deployment dictionary of key material sets both peers; the channel then talks to the
// server under it, the SM2 agreement under the changed handshake key included.
TEST(SimInterop, OneConfigurationSetsBothPeers) {
  ns::Dictionary keys{{kKvxBodySaltedKey, "90817263544536271809918273645546"},
                      {kKvxBodySaltPositions, ns::Array{31, 0, 15, 16}},
                      {kKvxBodyMasks, ns::Array{0xA5, 0x00, 0xFF}},
                      {kKvxSM4HandshakeKey, "00112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0"}};
  // Changes the client's global settings; the simulator gets the same dictionary through its
  // options, which have to be filled before the server is constructed.
  ASSERT_TRUE(kvxApplyCipherSettings(keys));
  kvxsim::Options o;
  std::string error;
  auto ciphers = kvxsim::cipherConfigFrom(keys, kvxsim::defaultCipherConfig(), &error);
  ASSERT_TRUE(ciphers) << error;
  o.ciphers = *ciphers;

  g_nConnectMode.store(1);
  kvxsim::Server sim(o);
  ASSERT_TRUE(sim.start());
  echo(sim);
  auto ch = Channel::make(1, "127.0.0.1", sim.port());
  auto rec = std::make_shared<Receiver>();
  ch->addObj(rec);
  ASSERT_TRUE(ch->socket->onConnect());
  ASSERT_TRUE(until([&] { return connected(*ch); }));
  for (const std::string& q : {std::string("small"), std::string(3000, 'q')}) roundTrip(*ch, *rec, q);
  // Read once before the agreement starts, so errors of the plain channel show up even if a later
  // ASSERT ends the test.
  for (auto& e : sim.errors()) ADD_FAILURE() << e;

  // The agreement request goes under the handshake key of both peers' configuration.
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
  // A second channel to the same running server, made only after SM2 is switched on; the first one
  // connected without it.
  auto trade = Channel::make(2, "127.0.0.1", sim.port());
  std::weak_ptr<Channel> weak = trade;
  kvxCommChannel::setShareProvider([weak](int32_t) -> std::shared_ptr<kvxCommChannel> { return weak.lock(); });
  auto rec2 = std::make_shared<Receiver>();
  trade->addObj(rec2);
  ASSERT_TRUE(trade->socket->onConnect());
  ASSERT_TRUE(until([&] { return connected(*trade); }));
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 16));
  // An empty error on the function 16 request shows that the server could read it under the
  // configured handshake key.
  EXPECT_TRUE(sim.requests(16)[0].error.empty()) << sim.requests(16)[0].error;
  roundTrip(*trade, *rec2, "after the agreement");
  for (auto& e : sim.errors()) ADD_FAILURE() << e;
}

}  // namespace
