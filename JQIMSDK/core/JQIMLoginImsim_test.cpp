// The login module against the scripted server of tools/imsim: what prosody is not made to
// do (the four-field PLAIN, DIGEST-MD5, the old digest login, a 409 refusal, silence, a
// drop). The stream runs without TLS here, so the policy allows the password in clear.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "JQIMCoreTestSupport_test.h"
#include "JQIMLoginManagerImpl.h"
#include "TestServers.h"
#include "kvx_test_process.h"

namespace {

using namespace std::chrono_literals;

class Imsim {
 public:
  explicit Imsim(std::vector<std::string> args) : child_(withScript(std::move(args))) {}
  uint16_t port() const { return child_.firstLinePort(); }

 private:
  static std::vector<std::string> withScript(std::vector<std::string> args) {
    args.insert(args.begin(), {"python3", kvx::testing::sourceDir().string() + "/tools/imsim/imsim.py"});
    return args;
  }
  kvx::testing::ChildProcess child_;
};

class Statuses : public JQIMLoginManagerDelegate {
 public:
  std::vector<std::pair<int32_t, std::string>> got;
  void didReceiveServerStatus(const JQIMStatusRef& s) override { got.emplace_back(s->statusCode(), *s->statusInfo()); }
};

class JQIMLoginImsimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xmpp::XMPPStream::setReachabilityProbe([](const std::string&) { return std::optional<bool>(true); });
  }
  void TearDown() override { xmpp::XMPPStream::resetReachabilityProbe(); }
  void configure(uint16_t port, bool allowClear = true) {
    bundle.put("JQIMSDKConfiguration.xml",
               "<?xml version='1.0'?><config><item key='xmppUrl' value='127.0.0.1:" + std::to_string(port) +
                   "'/><item key='xmppDomain' value='im.kvx.test'/><item key='xmppRequireTLS' value='0'/>"
                   "<item key='xmppAllowPasswordInClear' value='" + (allowClear ? "1" : "0") +
                   "'/><item key='isNeedDB' value='0'/></config>");
    JQIMSDKConfig::resetForTests();
    login = JQIMLoginManagerImpl::initWithDelegate(rec);
    login->activate(stream);
  }
  // The demo server's stream: TLS required, the password only under it, the CA given by
  // absolute path.
  void configureTls(uint16_t port, const std::string& caPath) {
    bundle.put("JQIMSDKConfiguration.xml",
               "<?xml version='1.0'?><config><item key='xmppUrl' value='127.0.0.1:" + std::to_string(port) +
                   "'/><item key='xmppDomain' value='im.kvx.test'/><item key='xmppRequireTLS' value='1'/>"
                   "<item key='xmppAllowPasswordInClear' value='0'/><item key='xmppCACertificate' value='" + caPath +
                   "'/><item key='isNeedDB' value='0'/></config>");
    JQIMSDKConfig::resetForTests();
    login = JQIMLoginManagerImpl::initWithDelegate(rec);
    login->activate(stream);
  }
  bool waitFor(const std::function<bool()>& pred) { return gcd::runMainLoopUntil(pred, 15s); }

  gcd::TestClockScope clock;
  JQTestBundle bundle;
  std::shared_ptr<Statuses> rec = std::make_shared<Statuses>();
  xmpp::XMPPStreamPtr stream = xmpp::XMPPStream::create();
  std::shared_ptr<JQIMLoginManagerImpl> login;
};

TEST_F(JQIMLoginImsimTest, MechanismsTheServerChecks) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> loginType;
    const char* password;
    int32_t code;
    xmpp::AuthMechanism mechanism;
  };
  const std::vector<Case> cases = {
      {{"--mode", "plain", "--login-type", "2"}, "2", "pw", 0, xmpp::AuthMechanism::Plain},
      {{"--mode", "plain", "--login-type", "2"}, std::nullopt, "pw", 101, xmpp::AuthMechanism::Plain},
      {{"--mode", "plain"}, std::string(), "pw", 0, xmpp::AuthMechanism::Plain},
      {{"--mode", "digest"}, "2", "pw", 0, xmpp::AuthMechanism::DigestMD5},
      {{"--mode", "digest"}, std::nullopt, "bad", 101, xmpp::AuthMechanism::DigestMD5},
      {{"--mode", "legacy"}, std::nullopt, "pw", 0, xmpp::AuthMechanism::LegacyDigest},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    Imsim sim(cases[i].args);
    ASSERT_NE(sim.port(), 0);
    rec->got.clear();
    stream = xmpp::XMPPStream::create();
    configure(sim.port());
    login->loginWithUserName("Alice", cases[i].password, cases[i].loginType);
    ASSERT_TRUE(waitFor([&] { return !rec->got.empty(); })) << i;
    EXPECT_EQ(rec->got[0].first, cases[i].code) << i;
    EXPECT_EQ(stream->lastAuthMechanism(), cases[i].mechanism) << i;
    login->disConnect();
  }
}

TEST_F(JQIMLoginImsimTest, NoPasswordInClearWithoutThePolicy) {
  Imsim sim({"--mode", "plain"});
  configure(sim.port(), /*allowClear=*/false);
  login->loginWithUserName("alice", "pw");
  // PLAIN is passed over on a plain stream; DIGEST-MD5 is tried instead, which this script
  // offers but does not run.
  ASSERT_TRUE(waitFor([&] { return stream->lastAuthMechanism() == xmpp::AuthMechanism::DigestMD5; }));
  EXPECT_TRUE(rec->got.empty());
}

TEST_F(JQIMLoginImsimTest, RegistrationRefusedWith409) {
  Imsim sim({"--mode", "register409"});
  configure(sim.port());
  login->registerUser("alice", "pw");
  ASSERT_TRUE(waitFor([&] { return !rec->got.empty(); }));
  EXPECT_EQ(rec->got[0], std::make_pair(110, std::string("已经存在注册用户")));
  EXPECT_FALSE(login->isRegister());
}

TEST_F(JQIMLoginImsimTest, SilenceTimesOutAndADropIsReported) {
  {
    Imsim sim({"--mode", "silent"});
    configure(sim.port());
    login->loginWithUserName("alice", "pw");  // sets the connect's time-out before it returns
    clock.advance(10s);
    ASSERT_TRUE(waitFor([&] { return !rec->got.empty(); }));
    EXPECT_EQ(rec->got[0], std::make_pair(103, std::string("连接服务器超时")));
  }
  Imsim sim({"--mode", "drop"});
  rec->got.clear();
  stream = xmpp::XMPPStream::create();
  configure(sim.port());
  login->loginWithUserName("alice", "pw");
  ASSERT_TRUE(waitFor([&] { return rec->got.size() >= 2; }));
  EXPECT_EQ(rec->got[0].first, 0);
  EXPECT_EQ(rec->got[1], std::make_pair(100, std::string("服务器连接异常")));
}

TEST_F(JQIMLoginImsimTest, DemoServerOverStartTlsWithTheCAItMade) {
  // The demo user's password comes from the environment, as the app hands it over.
  ::setenv("KVX_IM_DEMO_PASSWORD", "demo-test-pw", 1);
  const std::string tls = (kvx::testing::appHome() / "tls").string(), other = (kvx::testing::appHome() / "other").string();
  {
    // A CA of another run: the server's certificate does not chain to it.
    Imsim made({"--mode", "demo", "--tls-dir", other});
    ASSERT_NE(made.port(), 0);
  }
  Imsim sim({"--mode", "demo", "--tls-dir", tls});
  ASSERT_NE(sim.port(), 0);
  struct Case {
    std::string ca;
    const char* password;
    bool loggedIn;
  };
  const std::vector<Case> cases = {
      {tls + "/ca.pem", "demo-test-pw", true},
      {tls + "/ca.pem", "wrong", false},
      {other + "/ca.pem", "demo-test-pw", false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    rec->got.clear();
    stream = xmpp::XMPPStream::create();
    configureTls(sim.port(), cases[i].ca);
    login->loginWithUserName("kvxdemo", cases[i].password);
    ASSERT_TRUE(waitFor([&] { return !rec->got.empty(); })) << i;
    EXPECT_EQ(rec->got[0].first == 0, cases[i].loggedIn) << i << " " << rec->got[0].second;
    if (cases[i].loggedIn) { EXPECT_TRUE(stream->isSecure()) << i; }
    login->disConnect();
  }
  // The key stays with its owner.
  struct stat st {};
  ASSERT_EQ(::stat((tls + "/server.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  ::unsetenv("KVX_IM_DEMO_PASSWORD");
}

// The app hands the demo server a listening socket and logs in at once: on a fresh home the
// server is still making its CA when the login sets its stream up, and the client waits in
// the socket's queue. The CA is read when TLS starts, so the login succeeds.
TEST_F(JQIMLoginImsimTest, ALoginStartedBeforeTheServerMadeItsCASucceeds) {
  ::setenv("KVX_IM_DEMO_PASSWORD", "demo-test-pw", 1);
  const std::string tls = (kvx::testing::appHome() / "tls-late").string();
  ASSERT_NE(::access((tls + "/ca.pem").c_str(), F_OK), 0);
  uint16_t port = 0;
  const int fd = net::testing::listenLoopback(16, &port);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::fcntl(fd, F_SETFD, 0), 0);  // the server's to inherit
  configureTls(port, tls + "/ca.pem");
  login->loginWithUserName("kvxdemo", "demo-test-pw");
  // Only now the server starts (the socket is its descriptor fd), and makes its CA.
  Imsim sim({"--mode", "demo", "--tls-dir", tls, "--listen-fd", std::to_string(fd)});
  ::close(fd);
  ASSERT_NE(sim.port(), 0);
  ASSERT_TRUE(waitFor([&] { return !rec->got.empty(); }));
  EXPECT_EQ(rec->got[0].first, 0) << rec->got[0].second;
  EXPECT_TRUE(stream->isSecure());
  login->disConnect();
  ::unsetenv("KVX_IM_DEMO_PASSWORD");
}

}  // namespace
