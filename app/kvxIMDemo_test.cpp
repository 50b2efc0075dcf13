#include "kvxIMDemo.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "JQIMSDKConfig.h"
#include "kvxAppTestSupport_test.h"
#include "kvx_testing.h"
#include "net/TestPeerProcess.h"

namespace {

// Sends the text to 127.0.0.1:port and returns what comes back until the text `until`
// appears, the peer closes or five seconds pass.
std::string imDemoExchange(uint16_t port, const std::string& text, const std::string& until) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  std::string got;
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
    if (fd >= 0) ::close(fd);
    return got;
  }
  kvxPollUntil([&] {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return true;
    got.append(buf, static_cast<size_t>(n));
    return got.find(until) != std::string::npos;
  }, 5);
  ::close(fd);
  return got;
}

uint16_t imDemoPortOf(const std::string& address) {
  return static_cast<uint16_t>(std::atoi(address.substr(address.rfind(':') + 1).c_str()));
}

class kvxIMDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mark = "imdemo-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ::setenv("KVX_TEST_MARK", mark.c_str(), 1);
    ::setenv("KVX_IMSIM_DIR", (kvx::testing::sourceDir() / "tools/imsim").c_str(), 1);
  }
  void TearDown() override {
    demo.stop();
    ::unsetenv("KVX_TEST_MARK");
    ::unsetenv("KVX_IMSIM_DIR");
  }
  std::string item(const char* key) const { return demo.items().get(key).stringValue(); }

  std::string mark;
  kvxIMDemo demo;
};

TEST_F(kvxIMDemoTest, StartsTheServersAndPointsTheEngineAtThem) {
  demo.start("", "");
  // The XMPP server: on the loopback, STARTTLS required, with the CA made under the home.
  const std::string xmpp = item("xmppUrl");
  ASSERT_EQ(xmpp.rfind("127.0.0.1:", 0), 0u) << xmpp;
  const std::string features = imDemoExchange(
      imDemoPortOf(xmpp),
      "<?xml version='1.0'?><stream:stream to='im.kvx.test' xmlns='jabber:client' "
      "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>",
      "</stream:features>");
  EXPECT_NE(features.find("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/></starttls>"), std::string::npos)
      << features;
  const std::string ca = item("xmppCACertificate");
  EXPECT_EQ(ca, kvxIMDemo::folder() + "/tls/ca.pem");
  EXPECT_TRUE(std::filesystem::exists(ca));
  struct stat st {};
  ASSERT_EQ(::stat((kvxIMDemo::folder() + "/tls").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);

  // The HTTP server: every messaging address is its function path; the binding answers.
  const std::string fn = item("sj1generalUrl");
  ASSERT_EQ(fn.rfind("http://127.0.0.1:", 0), 0u) << fn;
  for (const char* key : {"generalUrl", "ofHttpUrl", "httpPushUrl"}) EXPECT_EQ(item(key), fn) << key;
  EXPECT_EQ(item("fileUpDownUrl") + "/fn", fn);
  const uint16_t httpPort = imDemoPortOf(fn.substr(0, fn.size() - 3));
  const std::string body = "funcNo=1102899&app_key=kvxmobile";
  const std::string reply = imDemoExchange(httpPort,
                                           "POST /fn HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                           "application/x-www-form-urlencoded\r\nContent-Length: " +
                                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body,
                                           "}");
  EXPECT_NE(reply.find("\"uid\": \"kvxdemo\""), std::string::npos) << reply;

  // The engine reads them as its configuration.
  auto config = JQIMSDKConfig::shareInstance();
  EXPECT_EQ(config->getConfigByKey("sj1generalUrl"), fn);
  EXPECT_EQ(config->xmppPort(), imDemoPortOf(xmpp));
  EXPECT_EQ(config->xmppCACertificate(), ca);

  // The broker, when one is installed; the push channel is off otherwise.
  if (kvxProgramInstalled("mosquitto")) {
    EXPECT_EQ(item("openMqtt"), "1");
    EXPECT_FALSE(imDemoExchange(imDemoPortOf(item("mqttUrl")), std::string("\x10\x0c\x00\x04MQTT\x04\x02\x00\x3c\x00\x00", 14),
                                std::string("\x20", 1))
                     .empty());
  } else {
    EXPECT_EQ(item("openMqtt"), "0");
  }
  EXPECT_GE(kvxMarkedProcesses(mark).size(), 2u);
  demo.stop();
  EXPECT_TRUE(kvxPollUntil([&] { return kvxMarkedProcesses(mark).empty(); }, 10));
}

// The broker's port is chosen before the broker runs. Found free and let go, it could be
// given to another program's server (a second app's broker) before this broker binds it.
TEST_F(kvxIMDemoTest, TheBrokersPortIsKeptForItFromBeforeItStarts) {
  if (!kvxProgramInstalled("mosquitto")) GTEST_SKIP() << "mosquitto is not installed";
  demo.launch("", "");
  const uint16_t port = demo.brokerPort();
  ASSERT_NE(port, 0);
  EXPECT_FALSE(net::testing::loopbackPortFree(port));
  demo.finish();
  ASSERT_EQ(item("openMqtt"), "1");
  EXPECT_EQ(imDemoPortOf(item("mqttUrl")), port);
  EXPECT_FALSE(net::testing::loopbackPortFree(port));
}

namespace {

// An MQTT 3.1.1 client on a loopback connection, enough for the broker's checks.
class imDemoMqttClient {
 public:
  imDemoMqttClient(uint16_t port, const std::string& user, const std::string& password) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    std::string body = field("MQTT") + std::string{4, char(0x02 | (user.empty() ? 0 : 0xC0)), 0, 60} +
                       field("probe-" + std::to_string(++made_));
    if (!user.empty()) body += field(user) + field(password);
    send(std::string{0x10, char(body.size())} + body);
    accepted_ = waitFor(std::string{0x20, 2, 0, 0});  // CONNACK, accepted
  }
  ~imDemoMqttClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool accepted() const { return accepted_; }
  bool subscribe(const std::string& topic) {
    send(std::string{char(0x82), char(2 + 2 + topic.size() + 1), 0, 1} + field(topic) + std::string(1, '\0'));
    return waitFor(std::string{char(0x90), 3, 0, 1});
  }
  // At QoS 1: the broker's PUBACK means it has routed the message.
  bool publish(const std::string& topic, const std::string& text) {
    send(std::string{0x32, char(2 + topic.size() + 2 + text.size())} + field(topic) + std::string{0, 2} + text);
    return waitFor(std::string{0x40, 2, 0, 2});
  }
  // Waits for the bytes; all that came so far stays readable.
  bool waitFor(const std::string& bytes) {
    auto arrived = [&] {
      if (got_.find(bytes) != std::string::npos) return true;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) return false;
      char buf[4096];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return true;  // closed: nothing more comes
      got_.append(buf, static_cast<size_t>(n));
      return got_.find(bytes) != std::string::npos;
    };
    kvxPollUntil(arrived, 5);
    return got_.find(bytes) != std::string::npos;
  }
  const std::string& received() const { return got_; }

 private:
  static std::string field(const std::string& s) { return std::string{char(s.size() >> 8), char(s.size() & 0xff)} + s; }
  void send(const std::string& s) { (void)!::send(fd_, s.data(), s.size(), MSG_NOSIGNAL); }
  int fd_ = -1;
  bool accepted_ = false;
  std::string got_;
  static inline int made_ = 0;  // each client its own id: a second one would take the first's session
};

}  // namespace

// The demo broker takes a local process's connection but routes nothing it publishes
// without this run's password, as the real platform's broker; a wrong password is refused
// at the connect.
TEST_F(kvxIMDemoTest, TheBrokerServesOnlyItsUserWithThisRunsPassword) {
  if (!kvxProgramInstalled("mosquitto")) GTEST_SKIP() << "mosquitto is not installed";
  demo.start("", "");
  ASSERT_EQ(item("openMqtt"), "1");
  const uint16_t port = imDemoPortOf(item("mqttUrl"));
  imDemoMqttClient reader(port, kvxIMDemoBrokerUser, demo.brokerPassword());
  ASSERT_TRUE(reader.accepted());
  ASSERT_TRUE(reader.subscribe("kvx/t"));
  EXPECT_FALSE(imDemoMqttClient(port, kvxIMDemoBrokerUser, "wrong").accepted());
  imDemoMqttClient stranger(port, "", "");
  ASSERT_TRUE(stranger.accepted());  // the app's own client-id connection is one of these
  ASSERT_TRUE(stranger.publish("kvx/t", "from-a-stranger"));
  imDemoMqttClient writer(port, kvxIMDemoBrokerUser, demo.brokerPassword());
  ASSERT_TRUE(writer.accepted());
  ASSERT_TRUE(writer.publish("kvx/t", "from-the-user"));
  // Routed in that order: the stranger's would have come first.
  ASSERT_TRUE(reader.waitFor("from-the-user"));
  EXPECT_EQ(reader.received().find("from-a-stranger"), std::string::npos);
  // Nothing of the password stays readable to others, nor in clear.
  const std::string users = kvxIMDemo::folder() + "/mosquitto.passwd";
  struct stat st {};
  ASSERT_EQ(::stat(users.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  std::ifstream in(users);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find(demo.brokerPassword()), std::string::npos);
  demo.stop();
}

TEST_F(kvxIMDemoTest, NamedServersAreUsedAndNothingStarts) {
  demo.start("im.example.test:5222", "http://h.example.test:8080/");
  EXPECT_EQ(item("xmppUrl"), "im.example.test:5222");
  EXPECT_EQ(item("generalUrl"), "http://h.example.test:8080/fn");
  EXPECT_EQ(item("fileUpDownUrl"), "http://h.example.test:8080");
  EXPECT_FALSE(demo.items().find("xmppCACertificate"));
  EXPECT_EQ(item("openMqtt"), "0");
  EXPECT_TRUE(kvxMarkedProcesses(mark).empty());
  EXPECT_FALSE(std::filesystem::exists(kvxIMDemo::folder() + "/imsim.log"));
}

TEST_F(kvxIMDemoTest, ServersThatDoNotStartLeaveMessagingOffline) {
  const auto empty = kvx::testing::appHome() / "no-scripts";
  std::filesystem::create_directories(empty);
  ::setenv("KVX_IMSIM_DIR", empty.c_str(), 1);
  ::testing::internal::CaptureStderr();
  demo.start("", "");
  const std::string said = ::testing::internal::GetCapturedStderr();
  // One line for each server that did not start, naming its log.
  size_t lines = 0;
  for (size_t at = 0; (at = said.find("messaging is offline\n", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 2u) << said;
  EXPECT_NE(said.find(kvxIMDemo::folder() + "/imsim.log"), std::string::npos) << said;
  EXPECT_NE(said.find(kvxIMDemo::folder() + "/imhttp.log"), std::string::npos) << said;
  // The engine is pointed where nothing answers, and trusts no CA of a server that is not there.
  EXPECT_EQ(item("xmppUrl").rfind("127.0.0.1:", 0), 0u);
  EXPECT_FALSE(demo.items().find("xmppCACertificate"));
  EXPECT_EQ(imDemoExchange(imDemoPortOf(item("xmppUrl")), "<x/>", ">"), "");
}

}  // namespace
