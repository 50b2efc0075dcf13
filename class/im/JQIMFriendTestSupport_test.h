#pragma once
// Shared by the friend and request screen tests: alice logged in on the test prosody (its
// HTTP side on the HTTP test server), with bob and carol as fresh prosody users on streams of
// their own that keep what reaches them, and bob stored as alice's friend.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "JQIMAccountTestSupport_test.h"
#include "JQIMCoreTestSupport_test.h"
#include "JQIMDBManager.h"
#include "JQIMSDKConfig.h"
#include "XMPPRoster.h"
#include "ui/Alert.h"

namespace jqimft {

// A prosody user on a plain stream with a roster object: presences and messages are kept.
class Peer : public xmpp::XMPPStreamDelegate, public xmpp::XMPPRosterDelegate {
 public:
  xmpp::XMPPStreamPtr stream = xmpp::XMPPStream::create();
  std::shared_ptr<xmpp::XMPPRoster> roster = std::make_shared<xmpp::XMPPRoster>(gcd::mainQueue());
  bool authenticated = false;
  std::vector<xmpp::XMLElementRef> presences, messages;
  void xmppStreamDidConnect(const xmpp::XMPPStreamPtr& s) override { s->authenticateWithPassword("pw"); }
  void xmppStreamDidAuthenticate(const xmpp::XMPPStreamPtr& s) override {
    authenticated = true;
    s->sendElement(xmpp::makePresence());
  }
  void xmppStreamDidReceivePresence(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& p) override {
    presences.push_back(p);
  }
  void xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& m) override {
    messages.push_back(m);
  }
  size_t presencesOfType(const std::string& type) const {
    return size_t(std::count_if(presences.begin(), presences.end(), [&](const xmpp::XMLElementRef& p) {
      return p->attributeStringValue("type").value_or("") == type;
    }));
  }
  // A chat text to `to` in the engine's body form.
  void sendText(const std::string& to, const std::string& id, const std::string& text, const std::string& from) {
    ns::Dictionary body{{"from", from}, {"to", "alice"}, {"nickname", from}, {"ext", ns::Dictionary{}}};
    body.set("bodies", ns::Array{ns::Value(ns::Dictionary{{"type", "txt"}, {"msg", text}})});
    auto m = xmpp::XMLElement::elementWithName("message");
    m->addAttribute("type", "chat");
    m->addAttribute("to", to);
    m->addAttribute("id", id);
    m->addChild(xmpp::XMLElement::elementWithName("body", "", *ns::toJson(ns::Value(body)).text));
    stream->sendElement(m);
  }
};

class FriendScreenTest : public jqimat::AccountScreenTest {
 protected:
  void SetUp() override {
    jqimat::AccountScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Fresh rosters for every test.
    for (const char* u : {"alice", "bob", "carol"}) {
      server->removeUser(u);
      ASSERT_TRUE(server->registerUser(u, "pw"));
    }
    ui::resetAlertsForTests();
  }
  void TearDown() override {
    for (auto& [n, p] : peers) p->stream->disconnect();
    jqimat::AccountScreenTest::TearDown();
  }
  // The roster is the friend list (prosody pushes roster changes only to a resource that
  // asked for the roster, which this mode does after login). Before login().
  void useRosterMode() {
    fixture.putRoot("JQIMSDKConfiguration.xml",
                    jqimEngineConfig(server->port(), server->domain(),
                                     "<item key='xmppCACertificate' value='test-ca.pem'/><item key='generalUrl' value='" +
                                         sim->base() + "/fn'/><item key='fileUpDownUrl' value='" + sim->base() +
                                         "'/><item key='appkey' value='k'/><item key='mode' value='1'/>"
                                         "<item key='modeObj' value=''/>"));
    JQIMSDKConfig::resetForTests();
    JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
    JQIMManager::resetForTests();
  }
  std::string jid(const std::string& user) const { return user + "@" + server->domain(); }
  std::shared_ptr<Peer> peer(const std::string& name) {
    auto p = std::make_shared<Peer>();
    p->stream->addDelegate(p, gcd::mainQueue());
    // Asks for its roster, so the server counts it interested in subscription changes.
    p->roster->setAutoFetchRoster(true);
    p->roster->activate(p->stream);
    p->roster->addDelegate(p, gcd::mainQueue());
    EXPECT_TRUE(jqimConnectProsodyPeer(*server, p->stream, name));
    EXPECT_TRUE(waitFor([&] { return p->authenticated; }));
    peers[name] = p;
    return p;
  }
  // A friend as the friend list stores it (the configured "default" kind).
  JQIMUserRef storedFriend(const std::string& id, const std::string& nickname, const std::string& remark = "") {
    auto u = std::make_shared<JQIMUser>();
    u->setUserID(id);
    u->setJid(jid(id));
    u->setNickName(nickname);
    u->setRemark(remark);
    u->setUserType(JQIMSDKConfig::shareInstance()->getUserType("default"));
    JQIMDBManager::shareInstance()->insertUser(u);
    return u;
  }
  static std::shared_ptr<ui::AlertView> lastAlert() {
    auto shown = ui::AlertView::visibleAlerts();
    return shown.empty() ? nullptr : shown.back();
  }
  static std::string replyOf(int errorNo, const std::string& info) {
    return *ns::toJson(ns::Value(ns::Dictionary{
                           {"json", ns::Dictionary{{"error_no", std::to_string(errorNo)}, {"error_info", info},
                                                   {"results", ns::Array{}}}}}))
                .text;
  }

  std::map<std::string, std::shared_ptr<Peer>> peers;
};

}  // namespace jqimft
