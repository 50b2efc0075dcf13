#pragma once
// The messaging core's tests against prosody: a bundle whose engine configuration points
// at the test server and trusts its CA, the reachability probe on, the test clock.
// The test's own thread, which is the main thread: the waits serve the main loop (at most
// 15 seconds), and the server is shared by every case of the program.
// Example:
//   std::string conf = jqimEngineConfig(5222, "localhost", "");
//   auto im = JQIMManager::shareInstance();
//   jqimLogOutAndWait(im);  // in a case's tear-down
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <fstream>
#include <iterator>

#include "JQIMSDKConfig.h"
#include "JQTestBundle.h"
#include "ProsodyTestServer.h"
#include "XMPPStream.h"
#include "dispatch/Clock.h"

class JQIMProsodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = xmpp::ProsodyTestServer::shared();
    if (!server->running()) server->start();  // an earlier test may have stopped it
    if (!server->running()) GTEST_SKIP() << server->lastError();
    // No friends or requests left by another case (the server lives for the whole program).
    server->clearUserData();
    auto ca = server->caCertificate();
    bundle.put("test-ca.pem", std::string(ca.begin(), ca.end()));
    bundle.put("JQIMSDKConfiguration.xml",
               "<?xml version='1.0'?><config><item key='xmppUrl' value='127.0.0.1:" + std::to_string(server->port()) +
                   "'/><item key='xmppDomain' value='" + server->domain() +
                   "'/><item key='xmppCACertificate' value='test-ca.pem'/><item key='isNeedDB' value='0'/></config>");
    JQIMSDKConfig::resetForTests();
    xmpp::XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
  }
  void TearDown() override { xmpp::XMPPStream::resetReachabilityProbe(); }

  static bool waitFor(const std::function<bool()>& pred) {
    return gcd::runMainLoopUntil(pred, std::chrono::seconds(15));
  }

  gcd::TestClockScope clock;
  JQTestBundle bundle;
  xmpp::ProsodyTestServer* server = nullptr;
};

#include "JQIMDBManager.h"
#include "JQIMManager.h"
#include "foundation/NotificationCenter.h"

// Logs out and serves the main queue until the logout has ended (the server has closed the
// stream and the manager let go of the user's store), so that nothing of it lands in a later
// case: a case's tear-down uses it.
inline void jqimLogOutAndWait(const std::shared_ptr<JQIMManager>& im) {
  if (!im) return;
  auto done = std::make_shared<bool>(false);
  im->loginOut([done](const JQIMResultVoRef&) { *done = true; });
  gcd::runMainLoopUntil([done] { return *done; }, std::chrono::seconds(15));
}

// A listener that keeps every report it gets, in order, by operation name. Base: the listener
// interface it records for (a module's own, derived from the engine's, adds its reports).
template <class Base = JQIMManagerDelegate>
class JQIMRecordingListenerOf : public Base {
 public:
  std::vector<std::string> ops;
  std::vector<JQIMStatusRef> statuses;
  std::vector<JQIMMessageRef> received, userMessages, sent, read;
  std::vector<JQIMError> sendErrors;
  std::vector<std::pair<std::string, double>> progress;
  std::vector<JQIMConverseList> converses;
  std::vector<JQIMNotifyRef> notifications;
  int interruptions = 0;
  std::set<JQIMListenerOp> only;  // empty: responds to all
  bool respondsTo(JQIMListenerOp op) const override { return only.empty() || only.count(op) > 0; }
  void didReceiveServerStatus(const JQIMStatusRef& s) override {
    ops.push_back("status");
    statuses.push_back(s);
  }
  void didReceiveMessage(const JQIMMessageRef& m) override {
    ops.push_back("message");
    received.push_back(m);
  }
  void didReceiveUserMessage(const JQIMMessageRef& m) override {
    ops.push_back("userMessage");
    userMessages.push_back(m);
  }
  void didSendMessage(const JQIMMessageRef& m, const JQIMError& e) override {
    ops.push_back("sent");
    sent.push_back(m);
    sendErrors.push_back(e);
  }
  void didReadMessage(const JQIMMessageRef& m, const JQIMError&) override {
    ops.push_back("read");
    read.push_back(m);
  }
  void didReceiveUploadProcess(const JQIMMessageRef& m, double p) override {
    ops.push_back("progress");
    progress.emplace_back(m->messageId(), p);
  }
  void didReceiveConverse(const JQIMConverseList& rows) override {
    ops.push_back("converse");
    converses.push_back(rows);
  }
  void didReceiveNotification(const JQIMNotifyRef& n) override {
    ops.push_back("notification");
    notifications.push_back(n);
  }
  void didReceiveFriendGroupList(const JQIMUserGroupList&) override { ops.push_back("friendGroups"); }
  void didReceiveMessageClean(const ns::Value& v) override {
    ops.push_back("clean");
    EXPECT_TRUE(v.isNull());
  }
  void didReceiveAppInterruption() override {
    ops.push_back("interruption");
    ++interruptions;
  }
};
using JQIMRecordingListener = JQIMRecordingListenerOf<>;

// The "SDK_MSGCOUNT_CHANGE" totals posted while it lives, in order.
class JQIMCountWatch {
 public:
  JQIMCountWatch() {
    ns::NotificationCenter::defaultCenter().addObserver(
        this,
        [this](const ns::Notification& n) {
          std::lock_guard<std::mutex> l(mu_);
          counts_.push_back(n.userInfo.get("count").stringValue());
        },
        "SDK_MSGCOUNT_CHANGE");
  }
  ~JQIMCountWatch() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
  std::vector<std::string> counts() const {
    std::lock_guard<std::mutex> l(mu_);
    return counts_;
  }

 private:
  mutable std::mutex mu_;
  std::vector<std::string> counts_;
};

// The engine's configuration file for a server on that port, with storage on, the
// receive pause off and the given extra items.
inline std::string jqimEngineConfig(uint16_t port, const std::string& domain, const std::string& extra) {
  return "<?xml version='1.0'?><config><item key='xmppUrl' value='127.0.0.1:" + std::to_string(port) +
         "'/><item key='xmppDomain' value='" + domain + "'/><item key='isNeedDB' value='1'/>"
         "<item key='chatReceivePause' value='0'/><item key='isNeedMessageReceipt' value='1'/>" + extra + "</config>";
}

// The shipped schema migrations and default user settings, for tests with storage on.
inline void jqimUseShippedStore(JQTestBundle& bundle) {
  const std::filesystem::path resources = kvx::testing::sourceDir() / "resources";
  JQIMDBSettings db = JQIMDBManager::settings();
  db.assetsPath = (resources / "JQIMSDKAssets.bundle").string();
  JQIMDBManager::setSettings(db);
  std::ifstream defaults(resources / "JQIMSDKUserSet.plist", std::ios::binary);
  bundle.put("JQIMSDKUserSet.plist",
             std::string((std::istreambuf_iterator<char>(defaults)), std::istreambuf_iterator<char>()));
}

// The engine on the test prosody with storage on: its configuration (trusting the test CA,
// with the extra items) and the shipped store.
inline void jqimUseEngineOnProsody(JQTestBundle& bundle, const xmpp::ProsodyTestServer& server,
                                   const std::string& extra = {}) {
  bundle.put("JQIMSDKConfiguration.xml",
             jqimEngineConfig(server.port(), server.domain(), "<item key='xmppCACertificate' value='test-ca.pem'/>" + extra));
  JQIMSDKConfig::resetForTests();
  jqimUseShippedStore(bundle);
}

#include "kvx_test_process.h"

// A peer's stream to the prosody test server as <name>@<domain>/peer, trusting the test CA;
// false when the connection could not start.
inline bool jqimConnectProsodyPeer(xmpp::ProsodyTestServer& server, const xmpp::XMPPStreamPtr& stream,
                                   const std::string& name) {
  stream->setMyJID(*xmpp::XMPPJID::jidWithString(name + "@" + server.domain() + "/peer"));
  stream->setHostName("127.0.0.1");
  stream->setHostPort(server.port());
  xmpp::XMPPSecurityPolicy policy;
  policy.anchorCertificates = {server.caCertificate()};
  stream->setSecurityPolicy(policy);
  return stream->connectWithTimeout(10.0);
}

// alice logs in through the shared facade, which reports to the listener; the login's result
// (null when none came).
inline JQIMResultVoRef jqimLoginAlice(std::shared_ptr<JQIMManager>& im,
                                      const std::shared_ptr<JQIMManagerDelegate>& listener) {
  im = JQIMManager::shareInstance();
  im->registerDelegate(listener);
  JQIMResultVoRef result;
  im->loginWithUserName("alice", "pw", [&result](const JQIMResultVoRef& r) { result = r; });
  gcd::runMainLoopUntil([&] { return result != nullptr; }, std::chrono::seconds(15));
  return result;
}

// The scripted XMPP server (tools/imsim, chat mode, user alice with password "pw") with those
// further arguments, and the engine's configuration pointed at it without TLS, storage on,
// with the shipped store and the extra items.
inline std::unique_ptr<kvx::testing::ChildProcess> jqimStartImsim(JQTestBundle& bundle,
                                                                  const std::vector<std::string>& extraArgs,
                                                                  const std::string& extraConfig) {
  std::vector<std::string> args{"python3", kvx::testing::sourceDir().string() + "/tools/imsim/imsim.py", "--mode",
                                "chat",    "--user", "alice", "--password", "pw"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  auto sim = std::make_unique<kvx::testing::ChildProcess>(args);
  bundle.put("JQIMSDKConfiguration.xml",
             jqimEngineConfig(sim->firstLinePort(), "im.kvx.test",
                              "<item key='xmppRequireTLS' value='0'/><item key='xmppAllowPasswordInClear' value='1'/>" +
                                  extraConfig));
  JQIMSDKConfig::resetForTests();
  jqimUseShippedStore(bundle);
  return sim;
}

// The scripted XMPP server of jqimStartImsim playing `script` (stanzas it sends after the
// client's first presence, one a line) and `answers` (trigger text, reply with {id}).
inline std::unique_ptr<kvx::testing::ChildProcess> jqimStartScriptedImsim(
    JQTestBundle& bundle, const std::vector<std::string>& script,
    const std::vector<std::pair<std::string, std::string>>& answers) {
  std::string text, answerText;
  for (const auto& line : script) text += line + "\n";
  for (const auto& [trigger, reply] : answers) answerText += trigger + "\t" + reply + "\n";
  bundle.put("imsim-script.txt", text);
  bundle.put("imsim-answers.txt", answerText);
  return jqimStartImsim(bundle,
                        {"--script", (bundle.dir / "imsim-script.txt").string(), "--answers",
                         (bundle.dir / "imsim-answers.txt").string()},
                        "");
}

// Tests against the scripted server: the stanzas it sends after the client's first presence
// (one a line), its answers (trigger text, reply with {id}), and alice logged in through the
// facade, reporting to the listener.
template <class Listener>
class JQIMImsimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xmpp::XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
  }
  void TearDown() override { xmpp::XMPPStream::resetReachabilityProbe(); }
  static bool waitFor(const std::function<bool()>& pred) {
    return gcd::runMainLoopUntil(pred, std::chrono::seconds(15));
  }
  void start(const std::vector<std::string>& script, const std::vector<std::pair<std::string, std::string>>& answers) {
    sim = jqimStartScriptedImsim(bundle, script, answers);
    auto result = jqimLoginAlice(im, listener);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->errorNo, 0) << result->errorInfo.value_or("");
  }

  gcd::TestClockScope clock;
  JQTestBundle bundle;
  std::unique_ptr<kvx::testing::ChildProcess> sim;
  std::shared_ptr<JQIMManager> im;
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};
