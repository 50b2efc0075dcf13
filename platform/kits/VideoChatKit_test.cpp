// The video-chat kit stand-in: a call through a loopback room server (the lines it writes,
// the events of its script, relayed from its notification on the main queue), the
// customer's capture and the agent's test pattern, a refused port, a link the server closes,
// and calls recorded in order with their passwords masked.
#include "kits/VideoChatKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "TestServers.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "ui/Controls.h"

using namespace std::chrono_literals;

namespace {

// Reads lines until the peer closes; keeps them.
struct RoomServer {
  std::mutex m;
  std::vector<std::string> lines;
  bool closeAfterLogin = false;
  net::testing::LoopbackServer server{[this](int fd) {
    std::string buf;
    char chunk[4096];
    while (net::testing::waitReadable(fd, 5000)) {
      ssize_t k = ::recv(fd, chunk, sizeof chunk, 0);
      if (k <= 0) return;
      buf.append(chunk, static_cast<size_t>(k));
      for (size_t nl; (nl = buf.find('\n')) != std::string::npos; buf.erase(0, nl + 1)) {
        std::lock_guard<std::mutex> lock(m);
        lines.push_back(buf.substr(0, nl));
        if (closeAfterLogin && lines.back().rfind("LOGIN", 0) == 0) {
          ::shutdown(fd, SHUT_RDWR);
          return;
        }
      }
    }
  }};
  std::vector<std::string> seen() {
    std::lock_guard<std::mutex> lock(m);
    return lines;
  }
};

struct Listener : kits::VideoChatNotifyMessageDelegate,
                  kits::VideoChatStateChangeDelegate,
                  kits::VideoChatTransDataDelegate,
                  kits::VideoChatTextMsgDelegate,
                  kits::VideoChatLocalVideoSink,
                  ns::Object {
  std::string className() const override { return "Listener"; }
  std::vector<std::string> events;
  std::shared_ptr<kits::CaptureSession> local;
  void OnVideoChatConnect(bool ok) override { events.push_back(ok ? "connect ok" : "connect failed"); }
  void OnVideoChatLogin(int32_t id, int32_t err) override {
    events.push_back("login " + std::to_string(id) + " " + std::to_string(err));
  }
  void OnVideoChatEnterRoom(int32_t room, int32_t err) override {
    events.push_back("room " + std::to_string(room) + " " + std::to_string(err));
  }
  void OnVideoChatOnlineUser(int32_t n, int32_t room) override {
    events.push_back("online " + std::to_string(n) + " " + std::to_string(room));
  }
  void OnVideoChatLinkClose(int32_t) override { events.push_back("link closed"); }
  void OnVideoChatUserLeaveRoom(int32_t id) override { events.push_back("left " + std::to_string(id)); }
  void OnVideoChatTextMessage(int32_t from, int32_t, bool, const std::string& t) override {
    events.push_back("text " + std::to_string(from) + " " + t);
  }
  void OnVideoChatTransBufferEx(int32_t from, const ns::Data& d, int32_t, int32_t, int32_t) override {
    events.push_back("bufferEx " + std::to_string(from) + " " + std::string(d.begin(), d.end()));
  }
  void OnLocalVideoInit(const std::shared_ptr<kits::CaptureSession>& s) override {
    local = s;
    events.push_back("local video");
  }
  void OnLocalVideoRelease() override { events.push_back("local video gone"); }
  bool has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

struct KitTest : ::testing::Test {
  gcd::TestClockScope clock;
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
  std::shared_ptr<kits::VideoChatKit> kit;
  void SetUp() override {
    kits::VideoChatKit::resetForTesting();
    kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::BackAndFront);
    kits::VideoChatKit::InitSDK(0);
    kit = kits::VideoChatKit::getInstance();
    kit->setNotifyMessageDelegate(listener);
    kit->setStateChangeDelegate(listener);
    kit->setTransDataDelegate(listener);
    kit->setTextMsgDelegate(listener);
    std::weak_ptr<kits::VideoChatKit> weak = kit;
    ns::NotificationCenter::defaultCenter().addObserver(this, [weak](const ns::Notification& n) {
      if (auto k = weak.lock()) k->relayNotification(n.userInfo);
    }, kits::kVideoChatNotification);
  }
  void TearDown() override {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    kits::VideoChatKit::resetForTesting();
    kits::CaptureDevice::resetForTesting();
  }
  // A bound for a machine under load, not a pace: the room server and the kit's threads may
  // wait seconds for a core.
  bool until(const std::function<bool()>& pred) { return gcd::runMainLoopUntil(pred, 30s); }
};

TEST_F(KitTest, ACallThroughTheRoomServer) {
  RoomServer room;
  kits::VideoChatScript script;
  script.loginUserId = 42;
  script.roomUsers = {7, 8};
  script.userNames = {{7, "客服007"}};
  script.agent = {{2, kits::VideoChatAgentStep::Kind::Text, "USR:0:您好", 0},
                  {5, kits::VideoChatAgentStep::Kind::TransBufferEx, "SYS:0|ok", 0}};
  kits::VideoChatKit::setScriptForTesting(script);

  kit->Connect("127.0.0.1", room.server.port());
  kit->Login("user10001", "135790");
  ASSERT_TRUE(until([&] { return listener->has("login 42 0"); }));
  EXPECT_EQ(listener->events, (std::vector<std::string>{"connect ok", "login 42 0"}));
  EXPECT_TRUE(kits::VideoChatKit::isConnectedForTesting());
  EXPECT_TRUE(kit->GetOnlineUser().empty());  // not in the room yet

  kit->EnterRoom(3012, "7");
  ASSERT_TRUE(until([&] { return listener->has("online 2 3012"); }));
  EXPECT_EQ(kit->GetOnlineUser(), (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(kit->GetUserName(7), "客服007");
  EXPECT_EQ(kit->GetUserName(8), "");
  EXPECT_EQ(kit->EnumVideoCapture(), std::vector<std::string>{kits::VideoChatKit::kTestCaptureName});

  // The customer's own video is the camera stand-in's capture at the small preset.
  kit->SetVideoPos(-1, listener, 0, 0, 0, 0);
  kit->UserCameraControl(-1, 1);
  ASSERT_TRUE(until([&] { return listener->local != nullptr; }));
  EXPECT_EQ(listener->local->sessionPreset(), kits::kSessionPreset352x288);
  ASSERT_EQ(listener->local->inputs().size(), 1u);
  EXPECT_EQ(listener->local->inputs()[0]->device()->position(), kits::CaptureDevicePosition::Front);
  EXPECT_TRUE(listener->local->isRunning());

  // The agent's surface shows the test pattern once his camera opens; his script runs from then.
  auto surface = std::make_shared<ui::ImageView>(cg::Rect(0, 0, 100, 80));
  kit->SetVideoPos(7, surface, 0, 0, 0, 0);
  kit->UserCameraControl(7, 1);
  ASSERT_TRUE(until([&] { return surface->image() != nullptr; }));
  EXPECT_EQ(surface->image(), kits::VideoChatKit::testPattern());
  const auto top = kits::VideoChatKit::testPattern()->pixelAt(2, 2);
  EXPECT_GT(top.r, 150);  // the first bar: light grey
  // The foot is dark from edge to edge: no bright patch in it.
  const auto& pattern = *kits::VideoChatKit::testPattern();
  int brightest = 0;
  for (int y = static_cast<int>(pattern.size().height * 0.76); y < static_cast<int>(pattern.size().height); y += 2)
    for (int x = 0; x < static_cast<int>(pattern.size().width); x += 2) {
      const auto p = pattern.pixelAt(x, y);
      brightest = std::max({brightest, int(p.r), int(p.g), int(p.b)});
    }
  EXPECT_LT(brightest, 48);
  clock.advance(gcd::seconds(2));
  ASSERT_TRUE(until([&] { return listener->has("text 7 USR:0:您好"); }));
  EXPECT_FALSE(listener->has("bufferEx 7 SYS:0|ok"));
  clock.advance(gcd::seconds(3));
  ASSERT_TRUE(until([&] { return listener->has("bufferEx 7 SYS:0|ok"); }));

  kit->SendTextMessage(7, 0, "SYS:10002");
  kit->UserCameraControl(-1, 0);
  kit->LeaveRoom(-1);
  kit->Logout();
  ASSERT_TRUE(until([&] { return room.seen().size() >= 5 && listener->has("local video gone"); }));
  EXPECT_EQ(room.seen(), (std::vector<std::string>{"LOGIN user10001", "ENTER 3012", "TEXT 7 SYS:10002", "LEAVE 3012",
                                                   "LOGOUT"}));
  EXPECT_FALSE(listener->local->isRunning());
  EXPECT_FALSE(kits::VideoChatKit::isConnectedForTesting());
  gcd::drainMainQueue();
  EXPECT_FALSE(listener->has("link closed"));  // the kit's own close

  // Every call in order; passwords never in the texts.
  const auto texts = kits::VideoChatKit::callTextsForTesting();
  const std::vector<std::string> expected = {
      "InitSDK 0", "getInstance", "Connect 127.0.0.1, " + std::to_string(room.server.port()), "Login user10001, ***",
      "GetOnlineUser", "EnterRoom 3012, ***", "GetOnlineUser", "GetUserName 7", "GetUserName 8", "EnumVideoCapture",
      "SetVideoPos -1, Listener, 0, 0, 0, 0", "UserCameraControl -1, 1", "SetVideoPos 7, UIImageView, 0, 0, 0, 0",
      "UserCameraControl 7, 1", "SendTextMessage 7, 0, SYS:10002", "UserCameraControl -1, 0", "LeaveRoom -1", "Logout"};
  EXPECT_EQ(texts, expected);
  for (const auto& t : texts) EXPECT_EQ(t.find("135790"), std::string::npos) << t;
  EXPECT_EQ(kits::VideoChatKit::callsForTesting()[3].args[1], ns::Value("135790"));
}

TEST_F(KitTest, ARefusedPortFailsTheConnectAndALoginWithoutConnectionFails) {
  uint16_t port = 0;
  const int fd = net::testing::listenLoopback(1, &port);
  ASSERT_GE(fd, 0);
  ::close(fd);  // nobody listens there now
  kit->Connect("127.0.0.1", port);
  kit->Login("user1", "x");
  ASSERT_TRUE(until([&] { return listener->has("connect failed"); }));
  gcd::drainMainQueue();
  EXPECT_EQ(listener->events, std::vector<std::string>{"connect failed"});  // the queued login goes with it

  kit->Login("user1", "x");
  kit->EnterRoom(1, "x");
  ASSERT_TRUE(until([&] { return listener->events.size() == 3; }));
  EXPECT_EQ(listener->events[1], "login -1 " + std::to_string(kits::VideoChatKit::kNotConnected));
  EXPECT_EQ(listener->events[2], "room 1 " + std::to_string(kits::VideoChatKit::kNotConnected));
  kit->Connect("127.0.0.1", 0);  // no such port
  ASSERT_TRUE(until([&] { return listener->events.size() == 4; }));
  EXPECT_EQ(listener->events[3], "connect failed");
}

TEST_F(KitTest, ALinkTheServerClosesIsReportedOnceAndMalformedEventsAreDropped) {
  RoomServer room;
  room.closeAfterLogin = true;
  kit->Connect("127.0.0.1", room.server.port());
  kit->Login("user1", "x");
  ASSERT_TRUE(until([&] { return listener->has("link closed"); }));
  gcd::drainMainQueue();
  EXPECT_EQ(std::count(listener->events.begin(), listener->events.end(), "link closed"), 1);
  EXPECT_FALSE(kits::VideoChatKit::isConnectedForTesting());

  // Unknown and malformed notifications are dropped.
  kit->relayNotification({{"event", "nothing"}});
  kit->relayNotification({{"userId", 3}});
  kit->relayNotification({{"event", "text"}, {"from", "x"}});
  EXPECT_EQ(listener->events.back(), "text 0 ");
}

}  // namespace
