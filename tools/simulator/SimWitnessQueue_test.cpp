#include "SimWitnessQueue.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "foundation/Json.h"

namespace {

using namespace std::chrono_literals;

int witnessConnect(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// One GET with "Connection: close": the whole reply.
std::string witnessGet(uint16_t port, const std::string& target) {
  int fd = witnessConnect(port);
  if (fd < 0) return {};
  const std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  (void)!::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
  std::string got;
  char buf[4096];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 3000) > 0) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return got;
}

struct WitnessQueueTest : ::testing::Test {
  kvxsim::Server sim;
  kvxsim::WitnessQueue queue{sim};
  void SetUp() override { ASSERT_TRUE(sim.start()) << sim.lastError(); }
  std::string lineUp(const std::string& user, const std::string& session = "S1") {
    return witnessGet(sim.port(), std::string(kvxsim::kSimWitnessPath) + ";jsessionid=" + session +
                                      "?funcNo=501301&user_id=" + user + "&user_name=%E6%A0%B7&branch_id=0101&origin=2&level=1&biz_type=1");
  }
  static std::string body(const std::string& reply) {
    size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
  }
  static ns::Value json(const std::string& reply) {
    auto r = ns::parseJson(body(reply));
    return r ? *r.value : ns::Value();
  }
};

TEST_F(WitnessQueueTest, TheDemoLineUpGoesInTurnPerUserAndStartsAgainAfterLeaving) {
  std::vector<std::string> seen;
  for (int i = 0; i < 10; ++i) {
    ns::Value v = json(lineUp("u1"));
    ASSERT_TRUE(v.isDictionary());
    EXPECT_EQ(v.dictionary().get("error_no"), ns::Value("0"));
    const ns::Dictionary row = v.dictionary().get("results").array().at(0).dictionary();
    std::string s = row.get("staff_exist").stringValue() + " " + std::to_string(row.get("queue_location").integerValue());
    if (const ns::Value* room = row.find("server_roomNo")) s += " " + room->stringValue();
    seen.push_back(s);
  }
  const std::string room = "127.0.0.1:" + std::to_string(queue.roomPort()) + ":3012";
  EXPECT_EQ(seen, (std::vector<std::string>{"false 0", "true 3", "true 3", "true 2", "true 2", "true 1", "true -1",
                                            "true -1", "true 0 " + room, "true 0 " + room}));
  // Another user has his own turn; leaving the queue starts it again.
  EXPECT_EQ(json(lineUp("u2")).dictionary().get("results").array().at(0).dictionary().get("staff_exist"), ns::Value("false"));
  ns::Value left = json(witnessGet(sim.port(), "/witness/queue;jsessionid=S1?funcNo=501302&user_id=u1&branch_id=0101&origin=2&level=1&abnormal_exit=1"));
  EXPECT_EQ(left.dictionary().get("results").array().at(0).dictionary().get("flag"), ns::Value("true"));
  EXPECT_EQ(json(lineUp("u1")).dictionary().get("results").array().at(0).dictionary().get("staff_exist"), ns::Value("false"));

  auto all = queue.requests();
  ASSERT_EQ(all.size(), 13u);
  EXPECT_EQ(all[0].jsessionid, "S1");
  EXPECT_EQ(all[0].path, kvxsim::kSimWitnessPath);
  EXPECT_EQ(all[0].value("user_name"), "样");
  EXPECT_EQ(queue.requests("501302").at(0).value("abnormal_exit"), "1");
}

// A queue that keeps the service hours the page states lines nobody up outside them, in
// the app's words, and lines up from the start again once they begin.
TEST_F(WitnessQueueTest, OutsideTheServiceHoursNobodyIsLinedUp) {
  kvxsim::Market market;
  queue.keepServiceHours(market);
  const struct {
    kvxsim::MarketTime at;
    bool open;
  } cases[] = {
      {{20261228, 8, 59}, false}, {{20261228, 9, 0}, true},    {{20261228, 15, 59}, true},
      {{20261228, 16, 0}, false}, {{20261228, 23, 33}, false}, {{20261227, 10, 0}, false},  // a Sunday
      {{20270101, 10, 0}, false},                                                           // New Year's Day
  };
  bool wasClosed = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.date) + " " + std::to_string(c.at.hour) + ":" + std::to_string(c.at.minute));
    market.setTime(c.at);
    EXPECT_EQ(kvxsim::WitnessQueue::inServiceHours(c.at), c.open);
    const ns::Value v = json(lineUp("u1"));
    ASSERT_TRUE(v.isDictionary());
    if (c.open) {
      EXPECT_EQ(v.dictionary().get("error_no"), ns::Value("0"));
      // After closed hours the turn begins at the script's start: no agent for a moment.
      if (wasClosed) {
        EXPECT_EQ(v.dictionary().get("results").array().at(0).dictionary().get("staff_exist"), ns::Value("false"));
      }
    } else {
      EXPECT_NE(v.dictionary().get("error_no"), ns::Value("0"));
      EXPECT_EQ(v.dictionary().get("error_info").stringValue(), kvxsim::kSimWitnessServiceHoursInfo);
    }
    wasClosed = !c.open;
  }
}

TEST_F(WitnessQueueTest, ScriptedAnswersInEveryForm) {
  using K = kvxsim::WitnessReply::Kind;
  queue.setLineUpScript({kvxsim::WitnessReply::error(-999, "排队已结束"), kvxsim::WitnessReply::error(-999, "结束", true),
                         kvxsim::WitnessReply::of(K::NoErrorNo), kvxsim::WitnessReply::of(K::EmptyResults),
                         kvxsim::WitnessReply::of(K::NotJson), kvxsim::WitnessReply::of(K::Status500),
                         kvxsim::WitnessReply::turnWithoutRoom(), kvxsim::WitnessReply::roomAt("127.0.0.1:5000:")});
  ns::Value a = json(lineUp("u"));
  EXPECT_EQ(a.dictionary().get("error_no"), ns::Value(-999));
  EXPECT_EQ(a.dictionary().get("error_info"), ns::Value("排队已结束"));
  EXPECT_EQ(json(lineUp("u")).dictionary().get("error_no"), ns::Value("-999"));
  ns::Value c = json(lineUp("u"));
  EXPECT_FALSE(c.dictionary().find("error_no"));
  EXPECT_EQ(c.dictionary().get("results").array().size(), 1u);
  EXPECT_TRUE(json(lineUp("u")).dictionary().get("results").array().empty());
  const std::string notJson = lineUp("u");
  EXPECT_NE(notJson.find("200 OK"), std::string::npos);
  EXPECT_FALSE(ns::parseJson(body(notJson)));
  const std::string failed = lineUp("u");
  EXPECT_NE(failed.find("HTTP/1.1 500"), std::string::npos);
  EXPECT_TRUE(ns::parseJson(body(failed)));  // a body that parses all the same
  EXPECT_FALSE(json(lineUp("u")).dictionary().get("results").array().at(0).dictionary().find("server_roomNo"));
  EXPECT_EQ(json(lineUp("u")).dictionary().get("results").array().at(0).dictionary().get("server_roomNo"),
            ns::Value("127.0.0.1:5000:"));

  // Steps are recorded in order; their answers can fail too.
  for (const char* step : {"1", "2", "4"})
    witnessGet(sim.port(), std::string("/witness/queue;jsessionid=S1?funcNo=501303&user_id=u&branch_id=0101&step_desc=") + step +
                               "&biz_type=1");
  queue.setStepReply(kvxsim::WitnessReply::error(-3, "记录失败"));
  EXPECT_EQ(json(witnessGet(sim.port(), "/witness/x;jsessionid=S1?funcNo=501303&step_desc=6")).dictionary().get("error_no"),
            ns::Value(-3));
  EXPECT_EQ(queue.steps(), (std::vector<std::string>{"1", "2", "4", "6"}));
}

TEST_F(WitnessQueueTest, TheRoomServerRecordsLinesAndClosesItsLinks) {
  int fd = witnessConnect(queue.roomPort());
  ASSERT_GE(fd, 0);
  const std::string lines = "LOGIN user10001\nENTER 3012\nTEXT 7 SYS:10002\n";
  (void)!::send(fd, lines.data(), lines.size(), MSG_NOSIGNAL);
  ASSERT_TRUE(queue.waitForRoomLines(3, 3000ms));
  EXPECT_EQ(queue.roomLines(), (std::vector<std::string>{"LOGIN user10001", "ENTER 3012", "TEXT 7 SYS:10002"}));
  EXPECT_EQ(queue.roomConnectionCount(), 1u);
  queue.closeRoomConnections();
  pollfd p{fd, POLLIN, 0};
  char c;
  ASSERT_GT(::poll(&p, 1, 3000), 0);
  EXPECT_EQ(::recv(fd, &c, 1, 0), 0);  // closed by the server
  ::close(fd);
}

}  // namespace
