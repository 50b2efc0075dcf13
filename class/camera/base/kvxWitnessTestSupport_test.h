#pragma once
// Shared by the video-witness tests: the simulator with its queue service on loopback, the
// screen on the test clock, the kit's script, an opener that records the verdicts, the log,
// and helpers that pump the main loop until a condition holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KVXCSystermConfig.h"
#include "SimServer.h"
#include "SimWitnessQueue.h"
#include "UQChatControllerAC.h"
#include "UQChatSettings.h"
#include "UQGLRecord.h"
#include "foundation/Log.h"
#include "foundation/LogBits.h"
#include "kits/VideoChatKit.h"
#include "kvxCameraTestSupport_test.h"
#include "net/Reachability.h"
#include "ui/Alert.h"

namespace witnesstest {

using namespace std::chrono_literals;

// The opener: the verdicts it is told, in order.
struct Opener : ns::Object, UQChatResultDelegate {
  struct Report {
    std::string result, userId;
    bool isDone;
    std::string statusCode;
  };
  std::vector<Report> reports;
  void jqChatDelegateResult(const std::string& r, const std::string& u, bool d, const std::string& s) override {
    reports.push_back({r, u, d, s});
  }
};

// Every log line, kept.
struct LogCapture {
  std::mutex m;
  std::vector<std::string> lines;
  LogCapture() {
    ns::setLogSink([this](std::string_view l) {
      std::lock_guard<std::mutex> lock(m);
      lines.emplace_back(l);
    });
  }
  ~LogCapture() { ns::setLogSink(nullptr); }
  std::string all() {
    std::lock_guard<std::mutex> lock(m);
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
  }
  bool has(const std::string& part) { return all().find(part) != std::string::npos; }
};

// The trace bit of the log on for a scope (the markers the service writes each second).
struct TraceLog {
  int32_t was = ns::logFlags();
  TraceLog() { ns::setLogFlags(was | kvxLogBitTrace); }
  ~TraceLog() { ns::setLogFlags(was); }
};

struct WitnessFixture : ::testing::Test {
  camtest::Bundle bundle;
  LogCapture log;
  kvxsim::Server sim;
  kvxsim::WitnessQueue queue{sim};
  std::unique_ptr<camtest::Screen> screen;
  std::shared_ptr<Opener> opener = std::make_shared<Opener>();
  std::shared_ptr<UQChatControllerAC> call;

  void SetUp() override {
    camtest::useScreenSize(375, 667);
    ASSERT_TRUE(sim.start()) << sim.lastError();
    kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::BackAndFront);
    kits::CaptureDevice::setScenesForTesting({kvxIDCardDemo::scene(false)});
    net::Reachability::setStatusForTesting(net::ReachableViaWiFi);
    // The deployment's passwords, as the system settings give them.
    auto config = KVXCSystermConfig::getShareClass();
    ns::Dictionary d = config->pDict() ? *config->pDict() : ns::Dictionary();
    d.set(uqchat::kLoginPasswordKey, "246810");
    d.set(uqchat::kRoomPasswordKey, "8");
    config->setPDict(d);
    kits::VideoChatScript script;
    script.loginUserId = 42;
    script.roomUsers = {7};
    script.userNames = {{7, "坐席007"}};
    kits::VideoChatKit::setScriptForTesting(script);
    screen = std::make_unique<camtest::Screen>();
  }
  void TearDown() override {
    // Whatever is still on screen goes before the server.
    while (auto a = alert()) a->dismissWithClickedButtonIndex(-1, false);
    if (call && call->presentingViewController()) call->dismissViewControllerAnimated(false);
    call.reset();
    UQChatControllerAC::holdTeardownsForTesting(false);  // a case stopped while holding them
    UQChatControllerAC::drainTeardownsForTesting();
    screen.reset();
    net::Reachability::setStatusForTesting(std::nullopt);
  }
  std::string host(const std::string& session = "S1") const {
    return "http://" + sim.address() + kvxsim::kSimWitnessPath + ";jsessionid=" + session + "?";
  }
  // Presents a new call screen for user 10001.
  std::shared_ptr<UQChatControllerAC> open(const std::string& user = "10001") {
    call = std::make_shared<UQChatControllerAC>();
    call->initChatWithDelegate(opener, host(), user, "样例 客户", "0101", 1);
    screen->nav->presentViewController(call, true);
    screen->driver.advance(0.6);
    return call;
  }
  // Runs the main loop (real time, the test clock still) until pred holds.
  bool until(const std::function<bool()>& pred, double seconds = 10) {
    return gcd::runMainLoopUntil([&] {
      screen->driver.settle();
      return pred();
    }, std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
  }
  // Moves the test clock on, then lets what that started come in.
  void advance(double seconds) { screen->driver.advance(seconds); }
  size_t lineUps() const { return queue.requests("501301").size(); }
  std::string status() const { return call->waitCtl->queueLab->text(); }
  bool waitShown() const { return call->waitCtl->isViewLoaded() && call->waitCtl->view()->superview() != nullptr; }
  static std::shared_ptr<ui::AlertView> alert() {
    auto all = ui::AlertView::visibleAlerts();
    return all.empty() ? nullptr : all.back();
  }
  // The queue answers line-ups one after the other, each after a 1 s pause.
  bool nextLineUp(size_t before) {
    advance(1);
    return until([&] { return lineUps() > before; });
  }
  // Lines up until the call has started its video (the default script: room 3012 at once)
  // and the room server holds the kit's connection (what closing the room's links closes).
  void untilInCall() {
    queue.setLineUpScript({kvxsim::WitnessReply::room("3012")});
    open();
    ASSERT_TRUE(until([&] { return call->startVideoFlag && !waitShown(); }));
    ASSERT_TRUE(until([&] { return call->localVideoSurface != nullptr; }));
    ASSERT_TRUE(until([&] { return queue.roomConnectionCount() >= 1; }));
  }
  bool dismissed() {
    advance(0.6);
    return until([&] { return !call->presentingViewController(); });
  }
  std::vector<std::string> kitCalls() const { return kits::VideoChatKit::callTextsForTesting(); }
  void png(const std::string& name) {
    screen->driver.settle();
    screen->png(name);
  }
};

}  // namespace witnesstest
