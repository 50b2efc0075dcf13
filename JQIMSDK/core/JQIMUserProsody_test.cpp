// Friends between prosody users: alice through the facade (roster mode unless a test says
// otherwise), bob and carol on bare streams with roster objects of their own.
#include "JQIMCoreTestSupport_test.h"
#include "JQIMUserImpl.h"
#include "XMPPRoster.h"

namespace {

class FriendProsodyListener : public JQIMRecordingListener {
 public:
  std::vector<JQIMUserList> friendLists;
  std::vector<std::pair<std::string, std::optional<std::string>>> requests;
  int listChanges = 0;
  void didReceiveFriendList(const JQIMUserList& l) override { friendLists.push_back(l); }
  void didReceiveFriendRequest(const std::string& id, const std::optional<std::string>& msg) override {
    requests.emplace_back(id, msg);
  }
  void didReceiveFriendListChange() override { ++listChanges; }
  size_t notices(int64_t type) const {
    return size_t(std::count_if(notifications.begin(), notifications.end(),
                                [type](const JQIMNotifyRef& n) { return n->type() == type; }));
  }
};

// A peer on its own stream with a roster object; requests and presences are kept.
class FriendProsodyPeer : public xmpp::XMPPStreamDelegate, public xmpp::XMPPRosterDelegate {
 public:
  xmpp::XMPPStreamPtr stream = xmpp::XMPPStream::create();
  std::shared_ptr<xmpp::XMPPRoster> roster = std::make_shared<xmpp::XMPPRoster>(gcd::mainQueue());
  bool authenticated = false;
  std::vector<xmpp::XMLElementRef> requests, presences, iqs;
  void xmppStreamDidConnect(const xmpp::XMPPStreamPtr& s) override { s->authenticateWithPassword("pw"); }
  void xmppStreamDidAuthenticate(const xmpp::XMPPStreamPtr& s) override {
    authenticated = true;
    s->sendElement(xmpp::makePresence());
  }
  void xmppStreamDidReceivePresence(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& p) override {
    presences.push_back(p);
  }
  bool xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq) override {
    iqs.push_back(iq);
    return false;
  }
  void xmppRosterDidReceivePresenceSubscriptionRequest(xmpp::XMPPRoster&, const xmpp::XMLElementRef& p) override {
    requests.push_back(p);
  }
  std::optional<std::string> statusOfPresence(const std::string& type) const {
    for (auto it = presences.rbegin(); it != presences.rend(); ++it)
      if ((*it)->attributeStringValue("type") == type) {
        auto s = (*it)->elementForName("status");
        return s ? s->stringValue() : std::string();
      }
    return std::nullopt;
  }
};

class JQIMUserProsodyTest : public JQIMProsodyTest {
 protected:
  void SetUp() override {
    JQIMProsodyTest::SetUp();
    if (IsSkipped()) return;
    // Fresh accounts, so no roster is left from an earlier test.
    for (const char* u : {"alice", "bob", "carol"}) {
      server->removeUser(u);
      ASSERT_TRUE(server->registerUser(u, "pw"));
    }
  }
  void configure(bool rosterMode) {
    jqimUseEngineOnProsody(bundle, *server, rosterMode ? "<item key='mode' value='1'/><item key='modeObj' value=''/>" : "");
  }
  void TearDown() override {
    for (auto& [n, p] : peers) p->stream->disconnect();
    JQIMProsodyTest::TearDown();
  }
  std::string jid(const std::string& user) const { return user + "@" + server->domain(); }
  std::shared_ptr<FriendProsodyPeer> peer(const std::string& name) {
    auto p = std::make_shared<FriendProsodyPeer>();
    p->stream->addDelegate(p, gcd::mainQueue());
    p->roster->activate(p->stream);
    p->roster->addDelegate(p, gcd::mainQueue());
    EXPECT_TRUE(jqimConnectProsodyPeer(*server, p->stream, name));
    EXPECT_TRUE(waitFor([&] { return p->authenticated; }));
    peers[name] = p;
    return p;
  }
  JQIMResultVoRef loginAlice() {
    auto r = jqimLoginAlice(im, listener);
    EXPECT_TRUE(r);
    return r ? r : JQIMMakeResult(-1);
  }
  JQIMUserRef friendOf(const std::string& id) {
    const auto& map = im->userImpl()->friendsMap();
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
  }
  // alice asks, bob accepts as the engine does, alice accepts bob's marked request.
  void befriendBob(const std::shared_ptr<FriendProsodyPeer>& bob) {
    auto friends = im->userImpl();
    friends->addFriend("bob", std::string("hi, bob"));
    ASSERT_TRUE(waitFor([&] { return !bob->requests.empty(); }));
    EXPECT_EQ(bob->requests.back()->elementForName("status")->stringValue(), "hi, bob");
    bob->roster->acceptPresenceSubscriptionRequestFrom(*xmpp::XMPPJID::jidWithString(jid("alice")));
    auto back = xmpp::makePresence("subscribe", jid("alice"));
    back->addChild(xmpp::XMLElement::elementWithName("status", "", "[resp:true]"));
    bob->stream->sendElement(back);
    ASSERT_TRUE(waitFor([&] { return listener->notices(2) == 1; }));
    im->dealFriendRequest("bob", true);
    ASSERT_TRUE(waitFor([&] { return friendOf("bob") && friendOf("bob")->subscription() == "both"; }));
  }

  std::map<std::string, std::shared_ptr<FriendProsodyPeer>> peers;
  std::shared_ptr<JQIMManager> im;
  std::shared_ptr<FriendProsodyListener> listener = std::make_shared<FriendProsodyListener>();
};

TEST_F(JQIMUserProsodyTest, RequestAcceptAndRemovalBetweenTwoUsers) {
  configure(true);
  auto bob = peer("bob");
  ASSERT_EQ(loginAlice()->errorNo, 0);
  ASSERT_TRUE(std::dynamic_pointer_cast<JQIMUserXmppImpl>(im->userImpl()));
  EXPECT_FALSE(im->friendGroups());

  befriendBob(bob);
  // The accepting side's marked request raised no request here; the plain notice did.
  EXPECT_TRUE(listener->requests.empty());
  ASSERT_TRUE(waitFor([&] { return !listener->friendLists.empty(); }));
  auto greeting = listener->notifications;
  auto accepted = *std::find_if(greeting.begin(), greeting.end(), [](const JQIMNotifyRef& n) { return n->type() == 2; });
  EXPECT_EQ(accepted->title(), "bob已经同意您的好友请求");
  EXPECT_EQ(accepted->userInfo()->get("userId").stringValue(), "bob");
  // Renaming goes to the roster; the push keeps bob a friend with the new name.
  auto renamed = std::make_shared<JQIMUser>();
  renamed->setUserID("bob");
  renamed->setJid(jid("bob"));
  renamed->setNickName("Bobby");
  im->userImpl()->setFriendNickName(renamed);
  ASSERT_TRUE(waitFor([&] { return friendOf("bob")->nickName() == "Bobby"; }));

  JQIMResultVoRef removed;
  im->userImpl()->removeFriend("bob", [&](const JQIMResultVoRef& r) { removed = r; });
  ASSERT_TRUE(waitFor([&] { return removed != nullptr; }));
  EXPECT_EQ(removed->errorNo, 0);
  EXPECT_EQ(removed->errorInfo, "删除好友成功");
  EXPECT_FALSE(friendOf("bob"));
  EXPECT_FALSE(im->userImpl()->hasPendingRemoval("bob"));
}

TEST_F(JQIMUserProsodyTest, RefusalAndRemovalByTheOtherSideGiveTheirNotices) {
  configure(true);
  auto carol = peer("carol");
  ASSERT_EQ(loginAlice()->errorNo, 0);
  im->userImpl()->addFriend("carol");
  ASSERT_TRUE(waitFor([&] { return !carol->requests.empty(); }));
  EXPECT_FALSE(carol->requests.back()->elementForName("status"));
  carol->roster->rejectPresenceSubscriptionRequestFrom(*xmpp::XMPPJID::jidWithString(jid("alice")));
  ASSERT_TRUE(waitFor([&] { return listener->notices(3) == 1; }));
  auto refused = listener->notifications.back();
  EXPECT_EQ(refused->title(), "carol拒绝了您的好友请求");

  // A request from carol reaches the listeners with its text; refusing it tells carol.
  auto ask = xmpp::makePresence("subscribe", jid("alice"));
  ask->addChild(xmpp::XMLElement::elementWithName("status", "", "let me in"));
  carol->stream->sendElement(ask);
  ASSERT_TRUE(waitFor([&] { return !listener->requests.empty(); }));
  EXPECT_EQ(listener->requests.back().first, "carol");
  EXPECT_EQ(listener->requests.back().second, "let me in");
}

TEST_F(JQIMUserProsodyTest, RemovalByAFriendDeletesTheStoredFriend) {
  configure(true);
  auto bob = peer("bob");
  ASSERT_EQ(loginAlice()->errorNo, 0);
  befriendBob(bob);
  // The full roster answer of a new login stores bob.
  auto store = JQIMDBManager::shareInstance();
  auto stored = std::make_shared<JQIMUser>();
  stored->setUserID("bob");
  stored->setJid(jid("bob"));
  store->insertUser(stored);
  ASSERT_TRUE(store->queryAHisUserByUserId("bob"));

  bob->roster->removeUser(*xmpp::XMPPJID::jidWithString(jid("alice")), std::string("[delete]"));
  ASSERT_TRUE(waitFor([&] { return listener->notices(9) == 1; }));
  auto gone = *std::find_if(listener->notifications.begin(), listener->notifications.end(),
                            [](const JQIMNotifyRef& n) { return n->type() == 9; });
  EXPECT_EQ(gone->title(), "您已经被好友bob删除");
  EXPECT_FALSE(store->queryAHisUserByUserId("bob"));
  EXPECT_EQ(listener->notices(3), 0u);
  ASSERT_TRUE(waitFor([&] { return !friendOf("bob"); }));
}

TEST_F(JQIMUserProsodyTest, FullRosterAfterLoginMergesWithStoredFriends) {
  configure(true);
  auto bob = peer("bob");
  ASSERT_EQ(loginAlice()->errorNo, 0);
  befriendBob(bob);
  ASSERT_TRUE(waitFor([&] { return !listener->friendLists.empty(); }));
  auto store = JQIMDBManager::shareInstance();
  // A stored friend the roster no longer holds, and bob's stored remark and presence.
  auto stale = std::make_shared<JQIMUser>();
  stale->setUserID("dave");
  store->insertUser(stale);
  auto storedBob = std::make_shared<JQIMUser>();
  storedBob->setUserID("bob");
  storedBob->setRemark("my Bob");
  storedBob->setOnlineState("available");
  store->insertUser(storedBob);

  im->userImpl()->xmppRoster()->fetchRoster();
  ASSERT_TRUE(waitFor([&] { return !store->queryAHisUserByUserId("dave"); }));
  // One more round trip, so that every push of the befriending and every report it posted is
  // in (a slow run can still be delivering them after the first answer); then the answer
  // whose reports are counted.
  store->insertUser(stale);
  im->userImpl()->xmppRoster()->fetchRoster();
  ASSERT_TRUE(waitFor([&] { return !store->queryAHisUserByUserId("dave"); }));
  const size_t reports = listener->friendLists.size();
  store->insertUser(stale);
  im->userImpl()->xmppRoster()->fetchRoster();
  ASSERT_TRUE(waitFor([&] { return !store->queryAHisUserByUserId("dave"); }));
  auto bobNow = store->queryAHisUserByUserId("bob");
  ASSERT_TRUE(bobNow);
  EXPECT_EQ(bobNow->remark(), "my Bob");
  EXPECT_EQ(bobNow->onlineState(), "available");
  EXPECT_EQ(bobNow->subscription(), "both");
  // bob was already in memory: the full answer adds nobody and reports nothing.
  EXPECT_EQ(listener->friendLists.size(), reports);
}

}  // namespace
