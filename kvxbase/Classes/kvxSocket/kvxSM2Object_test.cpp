#include "kvxSM2Object.h"

#include <gtest/gtest.h>

#include <thread>

#include "kvxGCDDataSocket.h"
#include "kvxSocketTestPeer.h"
#include "foundation/Log.h"
#include "foundation/Plist.h"
#include "kvxWire.h"
#include "kvx_testing.h"

using namespace kvxtest;
using namespace std::chrono_literals;

namespace {

bool sm2ObjectUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 5000ms) {
  return gcd::runMainLoopUntil(pred, limit);
}

// A channel double for the agreement request.
struct RecordingChannel : kvxCommChannel {
  std::vector<ns::Dictionary> sent;
  void addObj(const std::shared_ptr<kvxSocketDataDelegate>&) override {}
  void removeObj(const std::shared_ptr<kvxSocketDataDelegate>&) override {}
  uint64_t onSendDataAction(const std::string&, ns::Dictionary& d, bool) override {
    sent.push_back(d);
    return 3;
  }
  int64_t getSession() const override { return 2; }
};

struct ResultSink : kvxSM2ObjectDelegate {
  std::vector<int64_t> results;
  std::optional<bool> kvxSM2Result(int64_t s) override {
    results.push_back(s);
    return true;
  }
};

std::shared_ptr<kvxNewMSParse> answer16(int64_t key, std::initializer_list<std::pair<std::string, std::string>> f) {
  ns::Data u;
  auto put = [&](const std::string& k, const std::string& v) {
    kvxwire::putU8(u, uint8_t(k.size()));
    kvxwire::putBytes(u, k.data(), k.size());
    kvxwire::putU32(u, uint32_t(v.size()));
    kvxwire::putBytes(u, v.data(), v.size());
  };
  put("Reqno", kvxMakeReqno(key, 0));
  put("Action", "16");
  for (auto& [k, v] : f) put(k, v);
  auto a = std::make_shared<kvxNewMSParse>();
  a->setActionAns2016(u);
  return a;
}

class SM2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    channel = std::make_shared<RecordingChannel>();
    kvxCommChannel::setShareProvider([this](int32_t) { return channel; });
  }
  void TearDown() override { kvxCommChannel::setShareProvider(nullptr); }
  std::shared_ptr<RecordingChannel> channel;
};

TEST_F(SM2Test, RequestFieldsAndAFreshPairPerConnection) {
  auto o = std::make_shared<kvxSM2Object>();
  o->createTempPublicKey();
  ns::Data x = o->dataTempPublicKeyX();
  ASSERT_EQ(x.size(), 32u);
  o->createTempPublicKey();
  EXPECT_EQ(o->dataTempPublicKeyX(), x);  // a pair already held is kept
  o->DealSM2WithTimeOut(-1, 2);
  ASSERT_EQ(channel->sent.size(), 1u);
  const ns::Dictionary& d = channel->sent[0];
  EXPECT_EQ(d.get("Action"), ns::Value("16"));
  EXPECT_EQ(d.get("step"), ns::Value("1"));
  EXPECT_EQ(d.get("Step"), ns::Value("1"));
  EXPECT_EQ(d.get("KeyIndex").stringValue().empty(), false);
  EXPECT_EQ(d.get("kx1"), ns::Value(kvxSM2Object::getStringFromHex(x)));
  EXPECT_EQ(d.get("ky1").stringValue().size(), 64u);
  EXPECT_FALSE(d.contains("kx0"));  // nothing stored yet
  EXPECT_EQ(kvxReqnoCallerKey(d.get("Reqno").stringValue()), o->kvxReceiverKey());
  EXPECT_EQ(kvxReqnoNumber(d.get("Reqno").stringValue()), 0);
  o->ClearData();
  EXPECT_TRUE(o->dataTempPublicKeyX().empty());
  EXPECT_FALSE(o->isValid());
  EXPECT_TRUE(o->dataSecrectKey().empty());
}

TEST_F(SM2Test, StoredPairIsSentAsThePreviousPair) {
  auto o = std::make_shared<kvxSM2Object>();
  o->setNSession(2);
  o->createTempPublicKey();
  std::string x = kvxSM2Object::getStringFromHex(o->dataTempPublicKeyX());
  o->saveSuccData();
  // Another channel's entry stays in the file.
  auto other = std::make_shared<kvxSM2Object>();
  other->setNSession(4);
  other->createTempPublicKey();
  other->saveSuccData();

  auto next = std::make_shared<kvxSM2Object>();
  next->createTempPublicKey();
  next->DealSM2WithTimeOut(-1, 2);
  ASSERT_EQ(channel->sent.size(), 1u);
  EXPECT_EQ(channel->sent[0].get("kx0"), ns::Value(x));
  EXPECT_EQ(channel->sent[0].get("ky0").stringValue().size(), 64u);
  auto stored = ns::readPlistFile(kvxSM2Object::storedPairPath());
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->dictionary().contains("2"));
  EXPECT_TRUE(stored->dictionary().contains("4"));
  // Stored values are protected, not the hexadecimal text.
  EXPECT_NE((*stored)["2"]["x"].stringValue(), x);
}

TEST_F(SM2Test, AnswerHandling) {
  auto sink = std::make_shared<ResultSink>();
  auto make = [&](int32_t session) {
    auto o = std::make_shared<kvxSM2Object>();
    o->setKvxDelegate(sink);
    o->setNSession(session);
    o->createTempPublicKey();
    return o;
  };
  std::string hex64(64, 'a');
  {
    auto o = make(2);
    // Not the agreement's answer: nothing changes.
    EXPECT_EQ(o->OnCommNotify(answer16(o->kvxReceiverKey() + 1, {}), 0), 0u);
    EXPECT_TRUE(sink->results.empty());
  }
  {
    auto o = make(1);  // off the trade channel any answer counts
    EXPECT_EQ(o->OnCommNotify(answer16(o->kvxReceiverKey(), {{"ErrorNo", "-1"}}), 0), 1u);
    EXPECT_EQ(o->getCurrentStatus(), 3);
  }
  struct Case {
    std::initializer_list<std::pair<std::string, std::string>> fields;
    int64_t status;
  };
  const Case cases[] = {
      {{{"ErrorNo", "-209101"}}, 1},
      {{{"ErrorNo", "-5"}}, 2},
      {{{"kx2", hex64}, {"ky2", hex64}}, 2},                               // SB missing
      {{{"kx2", hex64.substr(1)}, {"ky2", hex64}, {"SB", hex64}}, 2},      // 63 digits
      {{{"kx2", hex64 + "0"}, {"ky2", hex64}, {"SB", hex64}}, 2},          // 65 digits
      {{{"kx2", std::string(64, 'g')}, {"ky2", hex64}, {"SB", hex64}}, 2},  // not hexadecimal
      {{{"kx2", hex64}, {"ky2", hex64}, {"SB", hex64}}, 1},                // computation fails
  };
  for (const Case& c : cases) {
    sink->results.clear();
    auto o = make(2);
    o->OnCommNotify(answer16(o->kvxReceiverKey(), c.fields), 0);
    EXPECT_EQ(o->getCurrentStatus(), c.status);
    EXPECT_EQ(sink->results, std::vector<int64_t>{c.status});
    EXPECT_FALSE(o->isValid());
  }
}

TEST_F(SM2Test, NoChannelMeansFailureNotAnEndlessWait) {
  kvxCommChannel::setShareProvider(nullptr);
  auto sink = std::make_shared<ResultSink>();
  auto o = std::make_shared<kvxSM2Object>();
  o->setKvxDelegate(sink);
  o->DealSM2WithTimeOut(5, 1);
  EXPECT_EQ(sink->results, std::vector<int64_t>{2});
}

TEST(kvxKeyFromHex64, Shapes) {
  EXPECT_TRUE(kvxKeyFromHex64(std::string(32, 'A') + std::string(32, 'f')));
  EXPECT_FALSE(kvxKeyFromHex64(std::string(62, 'a')));
  EXPECT_FALSE(kvxKeyFromHex64(""));
}

// Over loopback: the agreement runs after connect and the connection completes on its result.
class SM2LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nConnectMode.store(1);
    g_bSupportSM2.store(true);
    if (getenv("KVX_TRACE")) ns::setLogFlags(0x2f);
  }
  void TearDown() override {
    g_bSupportSM2.store(false);
    g_nConnectMode.store(0);
    kvxCommChannel::setShareProvider(nullptr);
  }
};

TEST_F(SM2LoopbackTest, QuoteChannelCompletesOnAnyAnswer) {
  std::mutex m;
  std::vector<Request2013> seen;
  std::atomic<int> probes{0};
  net::testing::LoopbackServer server([&](int fd) {
    WireFrame f;
    while (readFrame(fd, f)) {
      if (f.body.empty()) {
        probes++;
        continue;
      }
      Request2013 r;
      if (!parse2013(f.body, r)) return;
      {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(r);
      }
      Bytes a = answer2013(r.action, r.reqno, "", {{"ErrorNo", "-1"}});
      net::testing::sendAll(fd, a.data(), a.size());
    }
  });
  auto ch = TestChannel::make(1, "127.0.0.1", server.port());
  kvxCommChannel::setShareProvider([ch](int32_t) { return ch; });
  ch->socket->onConnect();
  ASSERT_TRUE(sm2ObjectUntil([&] { return std::count(ch->events.begin(), ch->events.end(), 2) == 1; }));
  EXPECT_TRUE(ch->socket->isConnected());
  std::lock_guard<std::mutex> lock(m);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].action, 16);
  EXPECT_EQ(field(seen[0], "kx1").size(), 64u);
  EXPECT_EQ(field(seen[0], "Step"), "1");
  EXPECT_EQ(ch->socket->kvxSM2Object_()->getCurrentStatus(), 3);
}

TEST_F(SM2LoopbackTest, TradeChannelSpeaks2016AndAnAnswerWithoutKeysClosesAndRetries) {
  Bytes hk = kvxSM4HandshakeKey();
  std::mutex m;
  std::vector<std::string> kx1s;
  std::atomic<int> conns{0};
  net::testing::LoopbackServer server([&](int fd) {
    conns++;
    WireFrame f;
    while (readFrame(fd, f)) {
      if (f.magic[0] != 0xE0 || f.magic[1] != 0x07) continue;  // the probe stays a 2013 head
      uint16_t action = 0;
      std::vector<std::pair<std::string, std::string>> fields;
      if (!parse2016(f.body, hk, action, fields)) return;
      std::string reqno;
      for (auto& [k, v] : fields) {
        if (k == "Reqno") reqno = v;
        if (k == "kx1") {
          std::lock_guard<std::mutex> lock(m);
          kx1s.push_back(v);
        }
      }
      Bytes a = answer2016(action, {{"Reqno", reqno}, {"kx2", std::string(64, '1')}}, hk);
      net::testing::sendAll(fd, a.data(), a.size());
    }
  });
  auto ch = TestChannel::make(2, "127.0.0.1", server.port());
  kvxCommChannel::setShareProvider([ch](int32_t) { return ch; });
  ASSERT_TRUE(ch->socket->bIs2016Protocol());
  ch->socket->onConnect();
  ASSERT_TRUE(sm2ObjectUntil([&] {
    std::lock_guard<std::mutex> lock(m);
    return kx1s.size() >= 2;
  }));
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(kx1s[0].size(), 64u);
  EXPECT_NE(kx1s[0], kx1s[1]);  // every connection agrees with a fresh pair
  EXPECT_GE(conns.load(), 2);
  EXPECT_EQ(std::count(ch->events.begin(), ch->events.end(), 2), 0);
  ch->socket->freeDataSocket();
}

}  // namespace
