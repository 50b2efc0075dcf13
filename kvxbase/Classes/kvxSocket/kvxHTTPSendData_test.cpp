/*
 * Drives requests against a channel double and a recording delegate, covering the ways a request
 * ends: its answer, a time-out, a lost connection, a refusal, a cancel or the reset. The double
 * never delivers anything itself; a test plays the channel by calling OnCommNotify or
 * OnRecvMessage on the request. Tests that depend on elapsed time create a TestClockScope first
 * and move the clock by hand, so timers fire at exact seconds without sleeping. The choice of
 * time-out is checked separately, without a channel.
 */
#include "kvxHTTPSendData.h"

#include <gtest/gtest.h>

#include "dispatch/Clock.h"
#include "foundation/NotificationCenter.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxWire.h"
#include "kvxResourcePath.h"
#include "kvxTestBundle.h"
#include "kvx_testing.h"

using namespace std::chrono_literals;

namespace {

const bool kHTTPSendDataReset = kvx::testing::registerReset("kvxHTTPSendData", [] { kvxHTTPSendData::resetForTests(); });

// A channel double: records sends and receivers; a test delivers answers.
struct FakeChannel : kvxCommChannel {
  // Non-zero means accepted and 0 refused; 7 also lets a test tell the channel's own result from
  // the 1 that a parked request returns.
  uint64_t result = 7;
  std::vector<ns::Dictionary> sent;
  std::vector<std::shared_ptr<kvxSocketDataDelegate>> receivers;
  void addObj(const std::shared_ptr<kvxSocketDataDelegate>& r) override { receivers.push_back(r); }
  void removeObj(const std::shared_ptr<kvxSocketDataDelegate>& r) override {
    std::erase_if(receivers, [&](auto& x) { return x == r; });
  }
  // Records the dictionary before returning result, so a refused send is counted in sent too; the
  // "refused once connected" case depends on that.
  uint64_t onSendDataAction(const std::string& action, ns::Dictionary& dict, bool) override {
    dict.set("Action", action);
    sent.push_back(dict);
    return result;
  }
  int64_t getSession() const override { return 1; }
  bool down = false;  // no connection, one coming
  int asked = 0;
  // True tells the request to stay parked until event 2. The double does not raise that event, so
  // the tests do.
  bool awaitConnection() override {
    ++asked;
    return down;
  }
};

struct Delegate : kvxHTTPSendDataDelegate {
  std::vector<ns::Dictionary> answered, failed;
  std::vector<int32_t> types;
  // Returning a value keeps the request from falling back to the two-argument OnCommNotify.
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>&, int64_t,
                                       const ns::Dictionary& sendData) override {
    answered.push_back(sendData);
    return 1;
  }
  std::optional<bool> onSenddataError(const ns::Dictionary& d, int32_t type) override {
    failed.push_back(d);
    types.push_back(type);
    return true;
  }
};

// Builds an answer with a single field: the name's length in one byte, the name, the value's
// length in four bytes, then the value. For "other" that is 1 + 5 + 4 + 5 = 15 bytes.
std::shared_ptr<kvxNewMSParse> answerWith(const std::string& reqno) {
  ns::Data u;
  kvxwire::putU8(u, 5);
  kvxwire::putBytes(u, "Reqno", 5);
  kvxwire::putU32(u, uint32_t(reqno.size()));
  kvxwire::putBytes(u, reqno.data(), reqno.size());
  auto a = std::make_shared<kvxNewMSParse>();
  a->setActionAns2016(u);
  return a;
}

TEST(kvxHTTPSendData, SendsWaitsAndEndsOnItsAnswer) {
  auto ch = std::make_shared<FakeChannel>();
  auto del = std::make_shared<Delegate>();
  std::vector<std::string> finish;
  auto tok = ns::NotificationCenter::defaultCenter().addObserverForName(
      "KVXNotifi_OnFinishLoad", ns::Value(), {}, [&](const ns::Notification& n) { finish.push_back(n.object.stringValue()); });
  EXPECT_EQ(kvxHTTPSendData::socketSendData(ch, 5, "16", ns::Dictionary{{"x", "1"}}, del), 7u);
  ASSERT_EQ(ch->sent.size(), 1u);
  std::string reqno = ch->sent[0].get("Reqno").stringValue();
  EXPECT_EQ(kvxReqnoNumber(reqno), 1);
  ASSERT_EQ(ch->receivers.size(), 1u);
  auto req = std::static_pointer_cast<kvxHTTPSendData>(ch->receivers[0]);
  EXPECT_EQ(kvxReqnoCallerKey(reqno), req->kvxReceiverKey());
  EXPECT_EQ(req->state(), kvxHTTPSendData::kWaiting);
  // A foreign number is turned down with 0 and leaves the request waiting, which is why the right
  // number is still accepted next.
  EXPECT_EQ(req->OnCommNotify(answerWith("other"), 1), 0u);
  EXPECT_EQ(req->OnCommNotify(answerWith(reqno), 1), 1u);
  EXPECT_EQ(req->state(), kvxHTTPSendData::kDone);
  EXPECT_TRUE(ch->receivers.empty());
  ASSERT_EQ(del->answered.size(), 1u);
  EXPECT_EQ(del->answered[0].get("x"), ns::Value("1"));
  // The end of the load is posted without an object, which reads as an empty string here.
  EXPECT_EQ(finish, (std::vector<std::string>{"ShowIndicator=1", ""}));
  // The observer captures finish by reference, so it has to go before that vector does.
  ns::NotificationCenter::defaultCenter().removeObserver(tok);
}

TEST(kvxHTTPSendData, ResetEndsWaitingRequestsAndFreesTheirChannels) {
  gcd::TestClockScope clock;
  auto ch = std::make_shared<FakeChannel>();
  auto del = std::make_shared<Delegate>();
  ASSERT_NE(kvxHTTPSendData::socketSendData(ch, 5, "16", ns::Dictionary{{"x", "1"}}, del), 0u);
  ASSERT_EQ(ch->receivers.size(), 1u);
  // Weak, so that the test does not itself keep the request alive and spoil the expiry checks
  // below.
  std::weak_ptr<kvxSocketDataDelegate> req = ch->receivers[0];
  // The request owns its channel and the channel holds the waiting request: after a reset
  // both go once nobody else holds the channel.
  std::weak_ptr<FakeChannel> weak = ch;
  kvxHTTPSendData::resetForTests();
  EXPECT_TRUE(ch->receivers.empty());
  ch.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(req.expired());
  // Ended without telling the delegate.
  EXPECT_TRUE(del->failed.empty());
}

TEST(kvxHTTPSendData, RefusedEmptyOrActionless) {
  auto ch = std::make_shared<FakeChannel>();
  auto del = std::make_shared<Delegate>();
  ch->result = 0;
  EXPECT_EQ(kvxHTTPSendData::socketSendData(ch, 5, "16", ns::Dictionary{{"x", "1"}}, del), 0u);
  EXPECT_TRUE(ch->receivers.empty());
  // A refusal is told by the returned 0 alone; the delegate hears nothing.
  EXPECT_TRUE(del->failed.empty());
  ch->result = 7;
  // Drops the refused send recorded above, so the final check covers only the calls that must not
  // reach the channel.
  ch->sent.clear();
  auto req = std::make_shared<kvxHTTPSendData>();
  EXPECT_EQ(req->socketSendData(ch, 1), 0u);  // empty dictionary
  req->setSendData(ns::Dictionary{{"Action", ""}});
  EXPECT_EQ(req->socketSendData(ch, 1), 0u);
  EXPECT_EQ(req->socketSendData(nullptr, 1), 0u);
  EXPECT_TRUE(ch->sent.empty());
}

TEST(kvxHTTPSendData, TimeOutAndConnectionFailure) {
  gcd::TestClockScope clock;
  auto ch = std::make_shared<FakeChannel>();
  auto del = std::make_shared<Delegate>();
  kvxHTTPSendData::socketSendData(ch, 0, "16", ns::Dictionary{{"x", "1"}}, del);  // 0 means 30 s
  // One second short of the default 30; the next advance reaches it exactly.
  clock.advance(29s);
  EXPECT_TRUE(del->failed.empty());
  clock.advance(1s);
  ASSERT_EQ(del->types, std::vector<int32_t>{0});
  EXPECT_TRUE(ch->receivers.empty());

  auto req = std::make_shared<kvxHTTPSendData>();
  req->setSendData(ns::Dictionary{{"Action", "16"}});
  req->setKvxdelegate(del);
  req->setOptionData(ns::Value("opt"));
  req->socketSendData(ch, 10);
  // This request was sent without a connect wait, so event 2 finds nothing parked and changes
  // nothing.
  req->OnRecvMessage(2, {});
  EXPECT_EQ(del->types.size(), 1u);
  req->OnRecvMessage(16, {});
  ASSERT_EQ(del->types, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(del->failed[1].get("kvxOptionData"), ns::Value("opt"));
  clock.advance(20s);  // the timer was stopped
  EXPECT_EQ(del->types.size(), 2u);
}

}  // namespace

namespace {

TEST(kvxHTTPSendData, TimeOutChoice) {
  kvx::testing::TestBundle bundle;
  struct Case {
    const char* name;
    ns::Dictionary fields;
    double seconds;
  };
  // Evaluated before the bundle gets its "kvxapphttp" table, so the built-in "30" applies. The
  // "own" case shows that a request's "kvxtimeout" wins even when both page fields are set.
  std::vector<Case> defaults = {
      {"request default", {{"Action", "1"}}, 30},
      {"page default", {{"kvxhttpstring", "9"}, {"urlsession", "2"}}, 30},
      {"own", {{"kvxtimeout", "5"}, {"kvxhttpstring", "9"}, {"urlsession", "2"}}, 5},
      {"zero means 30", {{"kvxtimeout", "0"}}, 30},
  };
  for (const auto& c : defaults) EXPECT_EQ(kvxHTTPSendData::timeoutFor(c.fields), c.seconds) << c.name;
  bundle.table("kvxapphttp", "\"kvxserver_pagedown_timeout\" = \"12\";\n\"kvxserver_request_timeout\" = \"7\";\n");
  // The lookups above ran without the table, so cached resources are dropped before it is read.
  kvxResetResourceCachesForTests();
  EXPECT_EQ(kvxHTTPSendData::timeoutFor({{"Action", "1"}}), 7);
  EXPECT_EQ(kvxHTTPSendData::timeoutFor({{"kvxhttpstring", "9"}, {"urlsession", "2"}}), 12);
  // Only both page fields make a page-file request.
  EXPECT_EQ(kvxHTTPSendData::timeoutFor({{"kvxhttpstring", "9"}}), 7);
  // The request's own value beats the table's 7 and keeps its fraction.
  EXPECT_EQ(kvxHTTPSendData::timeoutFor({{"kvxtimeout", "2.5"}}), 2.5);
  kvxResetResourceCachesForTests();
}

// The time-out is delivered on the main queue, where answers arrive: an answer that was
// queued first wins, and the time-out then finds the request ended.
TEST(kvxHTTPSendData, TimeOutAndAnswerMeetOnTheMainQueue) {
  gcd::TestClockScope clock;
  auto ch = std::make_shared<FakeChannel>();
  auto del = std::make_shared<Delegate>();
  kvxHTTPSendData::socketSendData(ch, 1, "16", ns::Dictionary{{"x", "1"}}, del);
  auto req = std::static_pointer_cast<kvxHTTPSendData>(ch->receivers.at(0));
  std::string reqno = ch->sent.at(0).get("Reqno").stringValue();
  // Queued before the clock moves, so the answer stands ahead of the time-out that falls due at 1
  // s.
  gcd::async(gcd::mainQueue(), [req, reqno] { req->OnCommNotify(answerWith(reqno), 1); });
  clock.advance(1s);
  gcd::drainMainQueue();
  // The sum rejects both outcomes arriving as well as neither.
  EXPECT_EQ(del->answered.size() + del->failed.size(), 1u);
}

// With a connect wait, a channel without a connection is waited for: event 2 sends the
// request once, the outcome reaches the delegate once, and an asker gone drops it.
TEST(kvxHTTPSendData, AConnectWaitSendsOnTheReconnectOrEndsAsAConnectionFailure) {
  gcd::TestClockScope clock;
  struct Case {
    const char* name;
    // Runs once the request is parked, at the start of a 3 s connect wait and with a 5 s time-out
    // still to come.
    std::function<void(kvxHTTPSendData&, FakeChannel&)> meanwhile;
    size_t sent;                 // requests the channel got
    std::vector<int32_t> types;  // failures the delegate heard
  } cases[] = {
      {"connected within the wait",
       [&](kvxHTTPSendData& r, FakeChannel&) {
         clock.advance(2s);
         r.OnRecvMessage(2, {});
         r.OnRecvMessage(2, {});  // a second connect sends nothing more
       },
       1,
       {}},
      {"down past the wait", [&](kvxHTTPSendData&, FakeChannel&) { clock.advance(3s); }, 0, {1}},
      {"network gone meanwhile",
       [&](kvxHTTPSendData& r, FakeChannel&) {
         r.OnRecvMessage(16, {});
         // Goes past the connect wait to show that its timer was stopped and adds no second
         // failure.
         clock.advance(3s);
       },
       0,
       {1}},
      {"refused once connected",
       [&](kvxHTTPSendData& r, FakeChannel& ch) {
         // Set only after parking, so the refusal comes from the send that event 2 starts. The
         // asker already holds a non-zero result, so the delegate has to be told, as type 1.
         ch.result = 0;
         r.OnRecvMessage(2, {});
         clock.advance(3s);
       },
       1,
       {1}},
      {"asker gone",
       [&](kvxHTTPSendData& r, FakeChannel&) {
         // Cancelling is silent: neither the connect nor the end of the wait that follows may send
         // or report anything.
         EXPECT_TRUE(r.cancelAwaitingConnection());
         r.OnRecvMessage(2, {});
         clock.advance(3s);
       },
       0,
       {}},
  };
  for (const auto& c : cases) {
    auto ch = std::make_shared<FakeChannel>();
    ch->down = true;
    auto del = std::make_shared<Delegate>();
    auto req = std::make_shared<kvxHTTPSendData>();
    req->setSendData(ns::Dictionary{{"Action", "16"}});
    req->setKvxdelegate(del);
    req->setConnectWait(3);
    // Non-zero although nothing has gone out yet: the request is accepted and its outcome will
    // come through the delegate.
    EXPECT_NE(req->socketSendData(ch, 5), 0u) << c.name;
    EXPECT_EQ(ch->asked, 1) << c.name;
    EXPECT_TRUE(ch->sent.empty()) << c.name;
    EXPECT_TRUE(req->awaitingConnection()) << c.name;
    // An answer under its number before it went is not its answer.
    EXPECT_EQ(req->OnCommNotify(answerWith(req->sendData().get("Reqno").stringValue()), 1), 0u) << c.name;
    c.meanwhile(*req, *ch);
    EXPECT_EQ(ch->sent.size(), c.sent) << c.name;
    EXPECT_EQ(del->types, c.types) << c.name;
    EXPECT_TRUE(del->answered.empty()) << c.name;
    EXPECT_FALSE(req->awaitingConnection()) << c.name;
    if (c.sent == 1 && c.types.empty()) {
      // Sent on the reconnect, it waits for its answer with its own time-out.
      EXPECT_EQ(req->state(), kvxHTTPSendData::kWaiting) << c.name;
      // The 5 s count from the send at 2 s, not from the original call, so the time-out falls due
      // 7 s into the case.
      clock.advance(5s);
      EXPECT_EQ(del->types, std::vector<int32_t>{0}) << c.name;
    }
    EXPECT_TRUE(ch->receivers.empty()) << c.name;
  }
  // A channel with its connection (or one being made) takes the request at once.
  auto ch = std::make_shared<FakeChannel>();
  auto del = std::make_shared<Delegate>();
  auto req = std::make_shared<kvxHTTPSendData>();
  req->setSendData(ns::Dictionary{{"Action", "16"}});
  req->setKvxdelegate(del);
  req->setConnectWait(3);
  // With down false the channel asks for no waiting, so the request is transmitted within the call
  // and the result is the channel's 7, not the 1 of a parked request.
  EXPECT_EQ(req->socketSendData(ch, 5), 7u);
  EXPECT_EQ(ch->sent.size(), 1u);
  EXPECT_FALSE(req->awaitingConnection());
}

}  // namespace
