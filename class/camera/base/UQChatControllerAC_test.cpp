// The video call screen against the simulator's queue service and room server over loopback,
// on the test clock: whole scripted witnesses (queue, room, connect and login, the steps at
// the server, the agent, the four streams, captions, the verdict in both forms after the
// dismissal), the failures with their alerts (one at a time), the hang-up, the teardown at
// the kit, the request URLs and their escaping, and the mended faults: the 1 s pace of a
// turn without a usable room, verdicts only from the agent with "SYS:", a new call waiting
// for the teardown of the one before. PNGs of the wait screen with a position, the call with
// a caption and the countdown alert.
#include "UQChatControllerAC.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kvxSelector.h"
#include "kvxWitnessTestSupport_test.h"
#include "net/TestServers.h"

namespace {

using witnesstest::WitnessFixture;
using R = kvxsim::WitnessReply;
using namespace std::chrono_literals;

struct CallTest : WitnessFixture {
  // The kit calls after the first one with this prefix.
  std::vector<std::string> callsFrom(const std::string& prefix) const {
    auto all = kitCalls();
    auto it = std::find_if(all.begin(), all.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    return std::vector<std::string>(it, all.end());
  }
  void agentSays(const std::string& text, int32_t from = 7) {
    kits::VideoChatKit::postEventForTesting({{"event", "text"}, {"from", from}, {"to", 42}, {"secret", 0}, {"text", text}});
    until([] { return true; });
    gcd::drainMainQueue();
    screen->driver.settle();
  }
  void agentBuffer(const std::string& text, bool extended, int32_t from = 7) {
    ns::Dictionary d{{"event", extended ? "transBufferEx" : "transBuffer"}, {"userId", from},
                     {"data", ns::Data(text.begin(), text.end())}};
    kits::VideoChatKit::postEventForTesting(d);
    gcd::drainMainQueue();
    screen->driver.settle();
  }
  // Each step is its own request, so steps sent close together can arrive in either order.
  std::vector<std::string> sortedSteps() {
    auto steps = queue.steps();
    std::sort(steps.begin(), steps.end());
    return steps;
  }
  void press(int64_t index) {
    auto a = alert();
    ASSERT_TRUE(a);
    a->pressButtonAtIndex(index);
    screen->driver.settle();
  }
};

TEST_F(CallTest, AWholeWitnessFromTheQueueToTheVerdict) {
  queue.setLineUpScript({R::noStaff(), R::position(3), R::position(2), R::position(-1), R::room("3012")});
  open();
  ASSERT_TRUE(waitShown());
  ASSERT_TRUE(until([&] { return status() == "当前无坐席服务，您可稍后进行视频见证或选择继续等待"; }));
  EXPECT_EQ(call->result, "-1");
  gcd::drainMainQueue();
  EXPECT_EQ(lineUps(), 1u);  // the next one only after a second
  ASSERT_TRUE(nextLineUp(1));
  ASSERT_TRUE(until([&] { return status() == "您当前排在第3位"; }));
  png("witness_wait_position3");
  ASSERT_TRUE(nextLineUp(2));
  ASSERT_TRUE(until([&] { return status() == "您当前排在第2位"; }));
  ASSERT_TRUE(nextLineUp(3));
  ASSERT_TRUE(until([&] { return status() == "等待坐席同意，请稍后..."; }));
  ASSERT_TRUE(nextLineUp(4));

  // The room: connect and login at the room server, the room entered, the agent there.
  ASSERT_TRUE(until([&] { return call->startVideoFlag; }));
  EXPECT_EQ(call->roomId, "3012");
  EXPECT_EQ(call->selfUserid, 42);
  EXPECT_EQ(call->remoteUserId, 7);
  EXPECT_EQ(call->topLab->text(), "我的客服号:坐席007");
  // Off the edge, on a dark backing no wider than the screen: readable on a light picture.
  EXPECT_GT(call->topLab->frame().minX(), 0);
  EXPECT_LE(call->topLab->frame().maxX(), call->view()->frame().width());
  EXPECT_GT(call->topLab->frame().width(), 0);
  ASSERT_TRUE(call->topLab->backgroundColor());
  EXPECT_GT(call->topLab->backgroundColor()->a, 0);
  ASSERT_TRUE(queue.waitForRoomLines(2, 5s));
  EXPECT_EQ(queue.roomLines()[0], "LOGIN user10001");
  EXPECT_EQ(queue.roomLines()[1], "ENTER 3012");
  ASSERT_TRUE(queue.waitForRequests(5, 5s, "501303"));
  EXPECT_EQ(sortedSteps(), (std::vector<std::string>{"1", "2", "4", "6", "8"}));
  const auto step = queue.requests("501303")[0];
  EXPECT_EQ(step.jsessionid, "S1");
  EXPECT_EQ(step.value("user_id"), "10001");
  EXPECT_EQ(step.value("branch_id"), "0101");
  EXPECT_EQ(step.value("biz_type"), "1");
  EXPECT_EQ(lineUps(), 5u);  // no line-up after the room

  const std::vector<std::string> streams = {
      "EnumVideoCapture", "SelectVideoCapture kvx Test Capture", "SetSDKOptionInt 35, 0", "SetSDKOptionInt 40, 0",
      "SetSDKOptionInt 92, 1", "UserSpeakControl -1, 1", "SetVideoPos -1, UQChatControllerAC, 0, 0, 0, 0",
      "UserCameraControl -1, 1", "UserSpeakControl 7, 1", "SetVideoPos 7, UIImageView, 0, 0, 0, 0",
      "UserCameraControl 7, 1"};
  EXPECT_EQ(callsFrom("EnumVideoCapture"), streams);
  const auto calls = kitCalls();
  EXPECT_EQ(calls[0], "InitSDK 0");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Login user10001, ***"), calls.end());
  EXPECT_EQ(kits::VideoChatKit::callsForTesting()[3].args[1], ns::Value("246810"));  // the login password setting
  EXPECT_NE(std::find(calls.begin(), calls.end(), "EnterRoom 3012, ***"), calls.end());

  // The wait screen is gone; the customer's camera below, the agent's pattern above.
  ASSERT_TRUE(until([&] { return call->localVideoSurface && call->remoteVideoSurface->image(); }));
  EXPECT_FALSE(waitShown());
  EXPECT_EQ(call->localVideoSurface->frame(), cg::Rect(0, 333.5, 375, 333.5 - 60));
  EXPECT_EQ(call->remoteVideoSurface->image(), kits::VideoChatKit::testPattern());

  // Captions: each clears itself 8 s on, whatever came after it.
  agentSays("USR:0:请您手持身份证正面对准镜头");
  EXPECT_EQ(call->bottomLab->text(), "客服:请您手持身份证正面对准镜头");
  EXPECT_GT(call->bottomLab->frame().height(), 10);
  EXPECT_NEAR(call->bottomLab->frame().maxY(), 333.5 - 0, 1e-6);
  png("witness_call_caption");
  advance(5);
  agentSays("USR:0:FORCE_MSG:只显示字幕");  // both: only the caption
  EXPECT_EQ(call->bottomLab->text(), "客服:FORCE_MSG:只显示字幕");
  EXPECT_FALSE(alert());
  advance(3);
  EXPECT_EQ(call->bottomLab->text(), "");  // the first caption's clear
  EXPECT_EQ(call->bottomLab->frame(), cg::Rect());
  agentSays("FANOUT_MSG:群发通知");
  EXPECT_EQ(call->bottomLab->text(), "客服:群发通知");
  agentSays("");
  agentSays("随便说说");
  EXPECT_EQ(call->bottomLab->text(), "客服:群发通知");

  // The verdict: the extended form, decoded; reported after the dismissal.
  agentBuffer("SYS:0|%E8%A7%81%E8%AF%81%E9%80%9A%E8%BF%87", true);
  EXPECT_TRUE(opener->reports.empty());
  ASSERT_TRUE(dismissed());
  ASSERT_EQ(opener->reports.size(), 1u);
  EXPECT_EQ(opener->reports[0].result, "SYS:0|见证通过");
  EXPECT_EQ(opener->reports[0].userId, "10001");
  EXPECT_FALSE(opener->reports[0].isDone);
  EXPECT_EQ(opener->reports[0].statusCode, "-1");

  // The teardown at the kit, in order; the recorder gone; no queue-cancel (no abnormal end).
  UQChatControllerAC::drainTeardownsForTesting();
  EXPECT_EQ(callsFrom("SendTextMessage"),
            (std::vector<std::string>{"SendTextMessage 7, 0, SYS:10002", "UserSpeakControl -1, 0",
                                      "UserCameraControl -1, 0", "UserSpeakControl 7, 0", "UserCameraControl 7, 0",
                                      "LeaveRoom -1", "Logout"}));
  EXPECT_FALSE(UQGLRecord::currentShared());
  EXPECT_FALSE(call->kit);
  EXPECT_TRUE(call->alertViewFlag);
  ASSERT_TRUE(queue.waitForRoomLines(5, 5s));
  EXPECT_EQ(queue.roomLines()[4], "LOGOUT");
  EXPECT_TRUE(queue.requests("501302").empty());
  // Nothing the queue server or the video service keeps secret reached the log.
  for (const std::string& secret : {std::string("jsessionid"), std::string("S1?"), std::string("246810"), sim.address()})
    EXPECT_FALSE(log.has(secret)) << secret;
}

TEST_F(CallTest, ThePlainVerdictAndVerdictsFromOthersOrWithoutSYS) {
  untilInCall();
  agentBuffer("SYS:1", false, 8);      // not the agent of the call
  agentBuffer("通过", false);          // no "SYS:"
  agentBuffer("通过|%E5%A5%BD", true);  // no "SYS:" in the extended form either
  EXPECT_TRUE(call->presentingViewController());
  agentBuffer("SYS:1&ID:9:%E6%AD%A3%E5%B8%B8", false);
  ASSERT_TRUE(dismissed());
  ASSERT_EQ(opener->reports.size(), 1u);
  EXPECT_EQ(opener->reports[0].result, "SYS:1&ID:9:%E6%AD%A3%E5%B8%B8");  // the plain form is kept as sent
}

TEST_F(CallTest, ExtendedVerdicts) {
  struct Case {
    const char* text;
    std::optional<std::string> verdict;
  } cases[] = {
      {"SYS:0|%E9%80%9A%E8%BF%87", "SYS:0|通过"},
      {"SYS:0|", "SYS:0|"},
      {"SYS:0|a|b", "SYS:0|a"},
      {"SYS:1:%E5%A5%BD&ID:2:%E6%98%AF", "SYS:1:好&ID:2:是"},
      {"SYS:1", "SYS:1:"},           // fewer than three fields: the missing ones empty
      {"SYS:1&X", "SYS:1:&X::"},
      {"SYS:1:%ZZ", "SYS:1:%ZZ"},   // a broken escape is kept as written
      {"OK:1|x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(UQChatControllerAC::extendedVerdict(c.text), c.verdict) << c.text;
}

TEST_F(CallTest, RequestURLsAndTheirEscaping) {
  auto c = std::make_shared<UQChatControllerAC>();
  c->initChatWithDelegate(opener, "http://h/q;jsessionid=S?", "u 1", "张三&李四", "b/01", 3);
  EXPECT_EQ(c->lineUpURL(),
            "http://h/q;jsessionid=S?funcNo=501301&user_id=u%201&user_name=%E5%BC%A0%E4%B8%89%26%E6%9D%8E%E5%9B%9B"
            "&branch_id=b%2F01&origin=2&level=1&biz_type=3");
  c->aExit = 1;
  EXPECT_EQ(c->cancelURL(), "http://h/q;jsessionid=S?funcNo=501302&user_id=u%201&branch_id=b%2F01&origin=2&level=1&abnormal_exit=1");
  EXPECT_EQ(c->stepURL("8"), "http://h/q;jsessionid=S?funcNo=501303&user_id=u%201&branch_id=b%2F01&step_desc=8&biz_type=3");
  // Every character of the list is escaped; letters, digits, "-", "." and "_" are not.
  const std::string escaped = ":/?#[]@!$ &'()*+,;=\"<>%{}|\\^~`";
  for (char ch : escaped) {
    char want[4];
    std::snprintf(want, sizeof want, "%%%02X", static_cast<unsigned char>(ch));
    EXPECT_EQ(UQChatControllerAC::encodeToPercentEscapeString(std::string(1, ch)), want) << ch;
  }
  EXPECT_EQ(UQChatControllerAC::encodeToPercentEscapeString("Az09-._"), "Az09-._");
  EXPECT_EQ(UQChatControllerAC::encodeToPercentEscapeString("\n\x7f"), "%0A%7F");
  EXPECT_EQ(UQChatControllerAC::encodeToPercentEscapeString("样"), "%E6%A0%B7");
  EXPECT_EQ(c->level, "1");
  EXPECT_EQ(c->origin, "ios");
  EXPECT_EQ(c->nCountDown, 20);
  EXPECT_EQ(c->bType, 3);
}

TEST_F(CallTest, ConnectOrLoginFailuresCountDownAndLeaveTheQueueAbnormally) {
  uint16_t closedPort = 0;
  ::close(net::testing::listenLoopback(1, &closedPort));
  struct Case {
    const char* what;
    R room;
    int32_t loginError;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"a refused port", R::roomAt("127.0.0.1:" + std::to_string(closedPort) + ":3012"), 0, {"1", "2", "3"}},
      {"a refused login", R::room("3012"), 7, {"1", "2", "4", "5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    queue.clearRecord();
    queue.setLineUpScript({c.room});
    auto script = kits::VideoChatKit::scriptForTesting();
    script.loginError = c.loginError;
    kits::VideoChatKit::setScriptForTesting(script);
    open();
    ASSERT_TRUE(until([&] { return call->isCallExit && call->aExit == 1; }));
    ASSERT_TRUE(queue.waitForRequests(c.steps.size(), 5s, "501303"));
    EXPECT_EQ(sortedSteps(), c.steps);
    // 20 ticks of the countdown in the agent line, then the alert.
    for (int tick = 20; tick >= 1; --tick) {
      advance(1);
      EXPECT_EQ(call->topLab->text(), std::to_string(tick));
    }
    EXPECT_FALSE(alert());
    advance(1);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message, "视频连接失败，请稍后再试！");
    EXPECT_EQ(alert()->tag(), 101);
    if (c.loginError == 0) png("witness_countdown_alert");
    advance(3);
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);  // ticks do nothing while it is up
    press(0);
    ASSERT_TRUE(dismissed());
    ASSERT_TRUE(queue.waitForRequests(1, 5s, "501302"));
    EXPECT_EQ(queue.requests("501302")[0].value("abnormal_exit"), "1");
    EXPECT_TRUE(opener->reports.empty());
    UQChatControllerAC::drainTeardownsForTesting();
    call.reset();
  }
}

TEST_F(CallTest, NoVideoWithinFifteenSecondsOfConnectAndLogin) {
  net::testing::LoopbackServer hanging([](int) {}, false, 0);
  ASSERT_TRUE(hanging.fillBacklog());  // a connect there never completes
  queue.setLineUpScript({R::roomAt("127.0.0.1:" + std::to_string(hanging.port()) + ":3012")});
  open();
  ASSERT_TRUE(until([&] { return call->isConnecting; }));
  advance(14);
  EXPECT_FALSE(alert());
  advance(1.2);
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->message, "视频连接失败，请重新排队！");
  EXPECT_EQ(alert()->tag(), 102);
  press(0);
  ASSERT_TRUE(dismissed());
  EXPECT_TRUE(opener->reports.empty());
}

TEST_F(CallTest, LinkClosedNetworkLossAndOneAlertAtATime) {
  untilInCall();
  queue.closeRoomConnections();
  ASSERT_TRUE(until([&] { return alert() != nullptr; }));
  EXPECT_EQ(alert()->message, "您的网络异常，请重新排队！");
  EXPECT_EQ(alert()->tag(), 102);
  // The network goes too: no second alert while the first is up.
  net::Reachability::setStatusForTesting(net::NotReachable);
  advance(3.1);
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  // A verdict that arrives while an alert is up still ends and reports.
  agentBuffer("SYS:0|ok", true);
  ASSERT_TRUE(dismissed());
  ASSERT_EQ(opener->reports.size(), 1u);
  EXPECT_EQ(opener->reports[0].result, "SYS:0|ok");
}

TEST_F(CallTest, NetworkLossWhileQueueing) {
  queue.setLineUpScript({R::position(4)});
  open();
  ASSERT_TRUE(until([&] { return status() == "您当前排在第4位"; }));
  net::Reachability::setStatusForTesting(net::NotReachable);
  advance(3);
  ASSERT_TRUE(until([&] { return alert() != nullptr; }));
  EXPECT_EQ(alert()->message, "网络断线，请重新开始视频见证！");
  EXPECT_EQ(alert()->buttonTitleAtIndex(0), "确定");
  press(0);
  ASSERT_TRUE(dismissed());
  EXPECT_TRUE(opener->reports.empty());
}

TEST_F(CallTest, HangUpConfirmationAndForcedMessages) {
  untilInCall();
  screen->driver.tap(call->endBut.get());
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->message, "确定要挂断视频见证吗");
  EXPECT_EQ(alert()->tag(), 104);
  EXPECT_EQ(alert()->buttonTitleAtIndex(0), "确定");
  EXPECT_EQ(alert()->buttonTitleAtIndex(1), "取消");
  EXPECT_EQ(call->result, "1");
  press(1);  // 取消: the call goes on, its status stays "1"
  EXPECT_FALSE(call->alertViewFlag);
  EXPECT_TRUE(call->presentingViewController());

  // The agent's forced message comes whatever else is up, and its 确定 ends the call.
  agentSays("FORCE_MSG:请保持在镜头前");
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->message, "请保持在镜头前");
  EXPECT_EQ(alert()->tag(), 106);
  EXPECT_FALSE(call->alertViewFlag);
  agentBuffer("SYS:0|%E9%80%9A%E8%BF%87", true);
  ASSERT_TRUE(dismissed());
  ASSERT_EQ(opener->reports.size(), 1u);
  EXPECT_EQ(opener->reports[0].statusCode, "1");
}

TEST_F(CallTest, HangingUpEndsWithoutReport) {
  untilInCall();
  screen->driver.tap(call->endBut.get());
  press(0);
  ASSERT_TRUE(dismissed());
  EXPECT_TRUE(call->isCallExit);
  EXPECT_TRUE(opener->reports.empty());
  UQChatControllerAC::drainTeardownsForTesting();
  EXPECT_EQ(kitCalls().back(), "Logout");
}

TEST_F(CallTest, AnEndWhileTheScreenStillSlidesInClosesItOnceShown) {
  queue.setLineUpScript({R::error(-999, "见证已撤销", true)});
  call = std::make_shared<UQChatControllerAC>();
  call->initChatWithDelegate(opener, host(), "10004", "样例 客户", "0101", 1);
  screen->nav->presentViewController(call, true);
  // The test clock stands: the slide has not ended when the queue's answer is in.
  ASSERT_TRUE(until([&] { return call->result == "-999"; }));
  EXPECT_TRUE(call->isBeingPresented());
  ASSERT_TRUE(dismissed());
  EXPECT_TRUE(opener->reports.empty());
}

TEST_F(CallTest, CancellingInTheQueueAndTheQueueEndingTheWitness) {
  queue.setLineUpScript({R::position(2)});
  open();
  ASSERT_TRUE(until([&] { return status() == "您当前排在第2位"; }));
  screen->driver.tap(call->waitCtl->connBut.get());
  ASSERT_TRUE(dismissed());
  ASSERT_TRUE(queue.waitForRequests(1, 5s, "501302"));
  EXPECT_EQ(queue.requests("501302")[0].value("abnormal_exit"), "0");
  const size_t asked = lineUps();
  advance(2);
  gcd::drainMainQueue();
  EXPECT_EQ(lineUps(), asked);  // no line-up after the end
  EXPECT_TRUE(opener->reports.empty());
  UQChatControllerAC::drainTeardownsForTesting();
  EXPECT_EQ(kitCalls().back(), "Logout");  // never connected: the kit only logs out
  call.reset();

  // -999 ends the witness at once, without alert or report.
  queue.setLineUpScript({R::error(-999, "见证已撤销", true)});
  open("10002");
  ASSERT_TRUE(until([&] { return call->result == "-999"; }));
  EXPECT_FALSE(alert());
  ASSERT_TRUE(dismissed());
  EXPECT_TRUE(opener->reports.empty());
  call.reset();

  // Any other error: its text (or the default) under tag 102; polling stops.
  queue.setLineUpScript({R::error(-5, "")});
  open("10003");
  ASSERT_TRUE(until([&] { return alert() != nullptr; }));
  EXPECT_EQ(alert()->message, "您的网络异常，请重新排队！");
  EXPECT_EQ(call->aExit, 1);
  advance(2);
  gcd::drainMainQueue();
  EXPECT_EQ(queue.requests("501301").size(), 1u + asked + 1u);
  press(0);
  ASSERT_TRUE(dismissed());
}

// A queue server that takes the line-up and never answers: after the time-out (60 s of the
// test clock) the customer is told in the app's words, 确定 leaves the call, and the answer
// the server sends after all reaches nobody.
TEST_F(CallTest, ASilentQueueServerEndsInTheAppsWordsAndItsLateAnswerIsIgnored) {
  R silent = R::room("3012");
  silent.hold = "silent queue";
  queue.setLineUpScript({R::position(3), silent});
  auto held = sim.hold("silent queue");
  open();
  ASSERT_TRUE(until([&] { return status() == "您当前排在第3位"; }));
  ASSERT_TRUE(nextLineUp(1));
  ASSERT_TRUE(sim.waitForHeld("silent queue", 1, 5s));
  advance(59);
  gcd::drainMainQueue();
  EXPECT_FALSE(alert()) << "told before the time-out";
  EXPECT_EQ(status(), "您当前排在第3位");
  advance(1.5);
  ASSERT_TRUE(until([&] { return alert() != nullptr; }));
  EXPECT_EQ(alert()->message, "您的网络异常，请重新排队！");
  EXPECT_EQ(alert()->tag(), 102);
  png("witness_queue_silent");
  press(0);
  ASSERT_TRUE(dismissed());
  const size_t asked = lineUps();

  held.release();
  ASSERT_TRUE(sim.waitForSent("silent queue", 1, 5s));
  advance(2);
  gcd::drainMainQueue();
  EXPECT_FALSE(alert());
  EXPECT_EQ(lineUps(), asked);
  EXPECT_FALSE(call->isConnecting) << "the late room was taken up";
  EXPECT_TRUE(opener->reports.empty());
}

TEST_F(CallTest, ATurnWithoutAUsableRoomAsksAgainAfterASecond) {
  witnesstest::TraceLog trace;  // the reply's marker tells it was taken
  queue.setLineUpScript({R::turnWithoutRoom(), R::roomAt("127.0.0.1:5000:"), R::roomAt("127.0.0.1:5000"), R::position(1)});
  open();
  ASSERT_TRUE(until([&] { return lineUps() == 1 && log.has("#######22222222"); }));
  gcd::drainMainQueue();
  EXPECT_EQ(lineUps(), 1u);  // not at once
  ASSERT_TRUE(nextLineUp(1));
  ASSERT_TRUE(until([&] { return log.has("未获取正常的房间号"); }));
  gcd::drainMainQueue();
  EXPECT_EQ(lineUps(), 2u);
  EXPECT_FALSE(call->isConnecting);
  ASSERT_TRUE(nextLineUp(2));
  // Two fields only: polling stops, the screen keeps its last status.
  advance(3);
  gcd::drainMainQueue();
  EXPECT_EQ(lineUps(), 3u);
  EXPECT_EQ(status(), "正在连接服务器...");
}

TEST_F(CallTest, ANewCallWaitsForTheTeardownOfTheOneBefore) {
  untilInCall();
  // A slow kit: the first call's teardown is still at it when the next witness opens.
  UQChatControllerAC::holdTeardownsForTesting(true);
  agentBuffer("SYS:0|ok", true);
  ASSERT_TRUE(dismissed());
  EXPECT_EQ(UQChatControllerAC::pendingTeardownsForTesting(), 1);
  kits::VideoChatKit::clearCallsForTesting();
  queue.setLineUpScript({R::position(1)});
  open("10009");
  EXPECT_FALSE(call->kit);
  EXPECT_TRUE(kitCalls().empty());  // nothing at the kit before the teardown is done
  EXPECT_TRUE(waitShown());
  UQChatControllerAC::holdTeardownsForTesting(false);
  ASSERT_TRUE(until([&] { return status() == "您当前排在第1位"; }));
  const auto calls = kitCalls();
  const auto logout = std::find(calls.begin(), calls.end(), "Logout");
  const auto init = std::find(calls.begin(), calls.end(), "InitSDK 0");
  ASSERT_NE(logout, calls.end());
  ASSERT_NE(init, calls.end());
  EXPECT_LT(logout - calls.begin(), init - calls.begin());
  EXPECT_TRUE(call->kit);
  EXPECT_EQ(call->result, "-1");
}

TEST_F(CallTest, TheRouterMakesItByName) {
  kvxRegistryScope scope;
  kvxRegisterVideoWitnessScreens();
  auto made = kvxCreateObjectAs<UQChatControllerAC>("UQChatControllerAC");
  ASSERT_TRUE(made);
  EXPECT_TRUE(kvxperformSelectorWithArguments(made.get(), "initChatWithDelegate:hostUrl:userId:nickName:orgId:userType:",
                                              {ns::Value(std::static_pointer_cast<ns::Object>(opener)), ns::Value(host()),
                                               ns::Value("10001"), ns::Value("样例"), ns::Value(), ns::Value(2)}));
  EXPECT_EQ(made->hostUrl, host());
  EXPECT_EQ(made->userId, "10001");
  EXPECT_EQ(made->orgId, "");
  EXPECT_EQ(made->bType, 2);
  EXPECT_EQ(made->delegate.lock(), opener);
  EXPECT_FALSE(made->shouldAutorotate());
}

}  // namespace
