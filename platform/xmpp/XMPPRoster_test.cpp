/*
 * Runs XMPPRoster against a real test server on the local host, with the two users xa and xb. Each
 * RosterPeer is delegate of both its stream and its roster and appends what it hears to vectors on
 * the main queue. The tests call a roster method, then let the main loop run until the expected
 * stanza is recorded, on the caller's side or the other user's. Each step builds on the
 * subscription state the previous one reached, so the waits between them can't be dropped.
 */
#include "XMPPRoster.h"

#include <gtest/gtest.h>

#include <chrono>

#include "ProsodyTestServer.h"
#include "dispatch/Clock.h"

namespace xmpp {
namespace {

using namespace std::chrono_literals;

// Keeps the main loop turning while it waits, because the peers' callbacks are queued there; a
// plain sleep on this thread would hold them back. Returns false when 15 seconds pass first.
bool rosterWaitFor(const std::function<bool()>& pred) { return gcd::runMainLoopUntil(pred, 15s); }

// A logged-in user with a roster object, keeping requests, presences, iqs and what it sent.
class RosterPeer : public XMPPStreamDelegate, public XMPPRosterDelegate {
 public:
  XMPPStreamPtr stream = XMPPStream::create();
  std::shared_ptr<XMPPRoster> roster = std::make_shared<XMPPRoster>(gcd::mainQueue());
  bool authenticated = false;
  std::vector<XMLElementRef> requests, presences, iqs, sent;
  void xmppStreamDidConnect(const XMPPStreamPtr& s) override { s->authenticateWithPassword("pw"); }
  void xmppStreamDidAuthenticate(const XMPPStreamPtr& s) override {
    authenticated = true;
    // Initial presence makes this resource available; the server delivers subscription requests
    // only to available resources.
    s->sendElement(makePresence());
  }
  void xmppStreamDidReceivePresence(const XMPPStreamPtr&, const XMLElementRef& p) override { presences.push_back(p); }
  bool xmppStreamDidReceiveIQ(const XMPPStreamPtr&, const XMLElementRef& iq) override {
    iqs.push_back(iq);
    // Recording must not claim the iq: answering roster pushes is the job of the roster object
    // under test.
    return false;
  }
  void xmppStreamDidSendIQ(const XMPPStreamPtr&, const XMLElementRef& e) override { sent.push_back(e); }
  void xmppStreamDidSendPresence(const XMPPStreamPtr&, const XMLElementRef& e) override { sent.push_back(e); }
  void xmppRosterDidReceivePresenceSubscriptionRequest(XMPPRoster&, const XMLElementRef& p) override {
    requests.push_back(p);
  }
  // The roster items of the iqs of that type received so far, as "jid subscription name".
  std::vector<std::string> items(const std::string& type) const {
    std::vector<std::string> out;
    for (const auto& iq : iqs) {
      auto q = iq->elementForName("query", kRosterNamespace);
      if (!q || iq->attributeStringValue("type") != type) continue;
      // An item without a name keeps the blank before it: xb@im with subscription "to" becomes
      // "xb@im to ". The expected strings in the tests end in that blank for this reason.
      for (const auto& i : q->elementsForName("item"))
        out.push_back(i->attributeStringValue("jid").value_or("") + " " + i->attributeStringValue("subscription").value_or("") +
                      " " + i->attributeStringValue("name").value_or(""));
    }
    return out;
  }
  // Looks only at pushes (type "set"), not at the fetched roster. The iqs pile up, so this stays
  // true once the item was seen, even after a later push changed it.
  bool got(const std::string& item) const {
    auto all = items("set");
    return std::find(all.begin(), all.end(), item) != all.end();
  }
};

// Gives each test two fresh accounts on a shared server and closes the streams afterwards. Without
// a running server the tests are skipped, not failed.
class XMPPRosterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = ProsodyTestServer::shared();
    if (!server->running()) GTEST_SKIP() << server->lastError();
    // Reports the host as reachable whatever network the test machine has.
    XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
    for (const char* u : {"xa", "xb"}) {
      // The server outlives a single test, so deleting the user first clears the roster and
      // subscriptions an earlier test left behind.
      server->removeUser(u);
      ASSERT_TRUE(server->registerUser(u, "pw"));
    }
  }
  void TearDown() override {
    for (auto& p : peers) p->stream->disconnect();
    // The probe is set through a static function and would otherwise stay in force for later
    // tests.
    XMPPStream::resetReachabilityProbe();
  }
  std::string jid(const std::string& u) const { return u + "@" + server->domain(); }
  // Returns a peer that is already logged in. Fetch flag, module and delegates are set up before
  // connecting, since the login callbacks fire during the wait below and the roster reads its flag
  // at that moment.
  std::shared_ptr<RosterPeer> peer(const std::string& name, bool fetch) {
    auto p = std::make_shared<RosterPeer>();
    p->roster->setAutoFetchRoster(fetch);
    p->roster->activate(p->stream);
    p->roster->addDelegate(p, gcd::mainQueue());
    p->stream->addDelegate(p, gcd::mainQueue());
    p->stream->setMyJID(*XMPPJID::jidWithString(jid(name) + "/t"));
    p->stream->setHostName("127.0.0.1");
    p->stream->setHostPort(server->port());
    XMPPSecurityPolicy policy;
    // Makes the test server's own CA the anchor, so its certificate can pass the TLS check.
    policy.anchorCertificates = {server->caCertificate()};
    p->stream->setSecurityPolicy(policy);
    // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(p->stream->connectWithTimeout(10.0));
    EXPECT_TRUE(rosterWaitFor([&] { return p->authenticated; }));
    peers.push_back(p);
    return p;
  }

  gcd::TestClockScope clock;
  ProsodyTestServer* server = nullptr;
  std::vector<std::shared_ptr<RosterPeer>> peers;
};

// Walks a's item for b through "to", "to" with a name, "both" and "remove", waiting for the push
// of each state before the next request.
TEST_F(XMPPRosterTest, SubscriptionAcceptRenameAndRemovalBetweenTwoUsers) {
  auto a = peer("xa", true);
  auto b = peer("xb", true);
  // The fetch after login: an empty roster.
  ASSERT_TRUE(rosterWaitFor([&] {
    return std::any_of(a->iqs.begin(), a->iqs.end(), [](const XMLElementRef& iq) {
      return iq->attributeStringValue("type") == "result" && iq->elementForName("query", kRosterNamespace);
    });
  }));
  const size_t sentBefore = a->sent.size();
  // One address with a resource and one without: both reduce to a's own bare address, so neither
  // call may send anything.
  a->roster->subscribePresenceToUser(*XMPPJID::jidWithString(jid("xa") + "/other"));
  a->roster->removeUser(*XMPPJID::jidWithString(jid("xa")));
  EXPECT_EQ(a->sent.size(), sentBefore);

  // The resource is there to be dropped: the stanza recorded below must be addressed to the bare
  // JID.
  a->roster->subscribePresenceToUser(*XMPPJID::jidWithString(jid("xb") + "/desk"));
  ASSERT_TRUE(rosterWaitFor([&] { return !b->requests.empty(); }));
  // The sender hears of its write on its own queue: that may come after the peer has the
  // request.
  EXPECT_TRUE(rosterWaitFor([&] {
    return std::any_of(a->sent.begin(), a->sent.end(), [&](const XMLElementRef& e) {
      return e->attributeStringValue("type") == "subscribe" && e->attributeStringValue("to") == jid("xb");
    });
  }));
  b->roster->acceptPresenceSubscriptionRequestFrom(*XMPPJID::jidWithString(jid("xa")));
  // "to" means that a now receives b's presence, but not the reverse.
  ASSERT_TRUE(rosterWaitFor([&] { return a->got(jid("xb") + " to "); }));
  // The accepting side did not add the requester.
  EXPECT_FALSE(b->got(jid("xa") + " both "));

  a->roster->setNickname("Bee", *XMPPJID::jidWithString(jid("xb")));
  ASSERT_TRUE(rosterWaitFor([&] { return a->got(jid("xb") + " to Bee"); }));
  // Pushes were answered: the server reported no error.
  for (const auto& iq : a->iqs) EXPECT_NE(iq->attributeStringValue("type"), "error");

  // Subscribed both ways, so the marked "unsubscribed" cancels something and is delivered.
  b->roster->subscribePresenceToUser(*XMPPJID::jidWithString(jid("xa")));
  ASSERT_TRUE(rosterWaitFor([&] { return !a->requests.empty(); }));
  a->roster->acceptPresenceSubscriptionRequestFrom(*XMPPJID::jidWithString(jid("xb")));
  // Removing before "both" is reached would leave no subscription from b for the "unsubscribed" to
  // cancel.
  ASSERT_TRUE(rosterWaitFor([&] { return a->got(jid("xb") + " both Bee"); }));
  a->roster->removeUser(*XMPPJID::jidWithString(jid("xb")), std::string("[delete]"));
  ASSERT_TRUE(rosterWaitFor([&] { return a->got(jid("xb") + " remove "); }));
  // Checked on b's side, to show that the server passes the status text on with the presence.
  ASSERT_TRUE(rosterWaitFor([&] {
    return std::any_of(b->presences.begin(), b->presences.end(), [](const XMLElementRef& p) {
      auto s = p->elementForName("status");
      return p->attributeStringValue("type") == "unsubscribed" && s && s->stringValue() == "[delete]";
    });
  }));
}

// The server hands subscription answers only to resources that fetched the roster.
TEST_F(XMPPRosterTest, RefusalReachesTheAsker) {
  auto a = peer("xa", true);
  // No fetch for b: a subscription request reaches an available resource without it, and only a
  // has to receive an answer.
  auto b = peer("xb", false);
  a->roster->subscribePresenceToUser(*XMPPJID::jidWithString(jid("xb")));
  ASSERT_TRUE(rosterWaitFor([&] { return !b->requests.empty(); }));
  b->roster->rejectPresenceSubscriptionRequestFrom(*XMPPJID::jidWithString(jid("xa")));
  ASSERT_TRUE(rosterWaitFor([&] {
    return std::any_of(a->presences.begin(), a->presences.end(),
                       [](const XMLElementRef& p) { return p->attributeStringValue("type") == "unsubscribed"; });
  }));
}

}  // namespace
}  // namespace xmpp
