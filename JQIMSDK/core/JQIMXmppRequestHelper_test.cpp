/*
 * Checks request ids, answer routing, time-outs and cancellation against a test server with a
 * clock moved by hand. The fixture logs a user in first and then builds the helper on the same
 * stream, since post drops requests while the stream is not connected. The tests then post
 * requests and compare what the callbacks recorded with the number still pending.
 */
#include "JQIMXmppRequestHelper.h"

#include <set>

#include "JQIMCoreTestSupport_test.h"
#include "JQIMElementFactory.h"
#include "JQIMLoginManagerImpl.h"

namespace {

using namespace std::chrono_literals;

class Quiet : public JQIMLoginManagerDelegate {
 public:
  // Starts at -1 so that the wait for 0 in login cannot pass before a status has arrived.
  int last = -1;
  void didReceiveServerStatus(const JQIMStatusRef& s) override { last = s->statusCode(); }
};

class JQIMXmppRequestHelperTest : public JQIMProsodyTest {
 protected:
  void login() {
    ASSERT_TRUE(server->registerUser("rita", "pw"));
    loginImpl = JQIMLoginManagerImpl::initWithDelegate(status);
    loginImpl->activate(stream);
    loginImpl->loginWithUserName("rita", "pw");
    ASSERT_TRUE(waitFor([&] { return status->last == 0; }));
    helper = JQIMXmppRequestHelper::initWithXmppStream(stream);
  }
  // Builds a get to the server whose query namespace decides the outcome; the id is already set on
  // return, so a test can read it before posting.
  std::shared_ptr<JQIMXmppRequestVo> request(const std::string& ns) {
    auto iq = xmpp::makeIQ("get", "", server->domain());
    iq->addChild(xmpp::XMLElement::elementWithName("query", ns));
    auto r = std::make_shared<JQIMXmppRequestVo>();
    r->setIq(iq);
    return r;
  }

  xmpp::XMPPStreamPtr stream = xmpp::XMPPStream::create();
  std::shared_ptr<Quiet> status = std::make_shared<Quiet>();
  std::shared_ptr<JQIMLoginManagerImpl> loginImpl;
  std::shared_ptr<JQIMXmppRequestHelper> helper;
};

TEST(JQIMXmppRequestVo, EachIqGetsAFreshDecimalId) {
  std::set<std::string> ids;
  for (int i = 0; i < 50; ++i) {
    JQIMXmppRequestVo r;
    auto iq = JQIMElementFactory::getAddGroupMemeberElement({}, "r");
    r.setIq(iq);
    std::string id = *iq->attributeStringValue("id");
    EXPECT_NE(id, "JQIMAddGroupMemeberIQ");
    // Either "0" alone or digits without a leading zero, the form std::to_string gives.
    EXPECT_TRUE(id == "0" || (id[0] != '0' && id.find_first_not_of("0123456789") == std::string::npos)) << id;
    EXPECT_LT(std::stoull(id), 4294967295ull);
    ids.insert(id);
  }
  // Leaves room for chance: 50 draws make 1225 pairs over about 4.29 billion values, so even one
  // repeat is very unlikely.
  EXPECT_GT(ids.size(), 45u);
}

TEST_F(JQIMXmppRequestHelperTest, AnswersReachTheirOwnCallbackOnce) {
  login();
  std::vector<std::pair<int, int64_t>> got;
  auto info = request("http://jabber.org/protocol/disco#info");
  auto bad = request("jabber:iq:expand:nothing");
  // 99 stands for a null result, which keeps a time-out apart from success (0) and an error answer
  // (-1).
  helper->post(info, [&](const JQIMResultVoRef& r) { got.emplace_back(1, r ? r->errorNo : 99); });
  helper->post(bad, [&](const JQIMResultVoRef& r) { got.emplace_back(2, r ? r->errorNo : 99); });
  ASSERT_TRUE(waitFor([&] { return got.size() == 2; }));
  // The two answers may come in either order.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::pair<int, int64_t>>{{1, 0}, {2, -1}}));
  EXPECT_EQ(helper->pendingCount(), 0u);
  // Goes past the 60 s limit to show that the timers of answered requests add no second call.
  clock.advance(61s);
  EXPECT_EQ(got.size(), 2u);

  // A request with a registered id is not an answer.
  auto fake = xmpp::makeIQ("set", *info->iq()->attributeStringValue("id"));
  EXPECT_FALSE(helper->xmppStreamDidReceiveIQ(stream, fake));
}

TEST_F(JQIMXmppRequestHelperTest, UnsentRequestsEndByTimeOutAndCancelledOnesNever) {
  login();
  xmpp::XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(false); });
  int timedOut = 0, called = 0;
  helper->post(request("http://jabber.org/protocol/disco#info"), [&](const JQIMResultVoRef& r) {
    if (!r) ++timedOut;
  });
  // 59 s is just short of kTimeout; one more second reaches exactly 60 and ends the request.
  clock.advance(59s);
  EXPECT_EQ(timedOut, 0);
  clock.advance(1s);
  EXPECT_EQ(timedOut, 1);

  helper->post(request("a"), [&](const JQIMResultVoRef&) { ++called; });
  helper->post(request("b"), [&](const JQIMResultVoRef&) { ++called; });
  EXPECT_EQ(helper->pendingCount(), 2u);
  helper->cancelAllRequets();
  clock.advance(61s);
  // The timers of both cancelled requests have run out by now without a call.
  EXPECT_EQ(called, 0);

  // Not connected: nothing is sent, nothing comes back.
  auto offline = JQIMXmppRequestHelper::initWithXmppStream(xmpp::XMPPStream::create());
  offline->post(request("c"), [&](const JQIMResultVoRef&) { ++called; });
  EXPECT_EQ(offline->pendingCount(), 0u);
}

}  // namespace
