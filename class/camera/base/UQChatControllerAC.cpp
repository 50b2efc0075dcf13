/*
 * Runs the screen of one video call from waiting in line to handing over a verdict. Once the view
 * has loaded, it polls the queue server until a reply assigns a room, then connects, logs in and
 * enters that room, with each kit callback starting the next step. Timers bound the waiting and
 * put up alerts whose confirmation ends the call. Endings meet in finish, which stops the
 * queueing, and dismissWith, which releases the kit and reports to the delegate. The kit is shared
 * between screens, so its teardown runs on one serial queue, and a new screen waits for that queue
 * before using it. initChatWithDelegate has to run before the view loads, because it creates the
 * service and the state that the later steps read.
 */
#include "UQChatControllerAC.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "UQChatSettings.h"
#include "UQGLRecord.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "dispatch/QueueHold.h"
#include "foundation/Log.h"
#include "foundation/LogBits.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "graphics/Text.h"
#include "kvxSelector.h"
#include "net/Reachability.h"
#include "ui/ApplicationDelegate.h"
#include "ui/TextInput.h"
#include "ui/Window.h"

namespace {

// showAlert stores one of these on the alert, and clickedButtonAtIndex switches on it to decide
// how the call ends.
constexpr int64_t kTagCountDown = 101, kTagFailure = 102, kTagHangUp = 104, kTagTips = 105, kTagForced = 106;
constexpr const char* kNetworkFailure = "您的网络异常，请重新排队！";
// Kept free on both sides of the top label: setTopText takes it twice from the view width.
constexpr double kTopLabInset = 10;

cg::Color uqButtonBlue() { return cg::Color::rgb255(0, 155, 231); }

// The kit's teardowns, one after the other; a new call starts on the kit only after them.
gcd::QueuePtr uqTeardownQueue() {
  static gcd::QueuePtr q = gcd::createSerialQueue("com.kvx.uqchat.teardown");
  return q;
}
// Teardowns queued but not finished. Atomic because endVideo raises it before queueing, while the
// teardown queue lowers it after Logout.
std::atomic<int>& uqPendingTeardowns() {
  static std::atomic<int> n{0};
  return n;
}

// One counter for every call screen.
size_t& uqCameraIndex() {
  static size_t i = 0;
  return i;
}

// Keeps empty pieces and returns at least one entry, so callers may read index 0 unchecked: "a::b"
// gives "a", "", "b", and an empty text gives one empty piece.
std::vector<std::string> uqSplit(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    size_t next = s.find(sep, at);
    out.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) return out;
    at = next + 1;
  }
}

// Text that does not decode is passed on as it came instead of being lost.
std::string uqDecoded(const std::string& s) { return ns::percentDecode(s).value_or(s); }

std::string uqTextOf(const ns::Data& d) { return std::string(d.begin(), d.end()); }

// The marker must be present, so callers test for it first. Without it, find returns npos, the
// addition wraps round to the marker's length less one, and the cut would land at an unrelated
// place.
std::string uqAfter(const std::string& text, const std::string& marker) {
  return text.substr(text.find(marker) + marker.size());
}

}  // namespace

UQChatControllerAC::UQChatControllerAC() = default;

// The notification centre knows this object by its address, so the registration must go before the
// memory does.
UQChatControllerAC::~UQChatControllerAC() {
  countDownTime.cancel();
  if (service) service->cancelAllRequest();
  if (observing_) ns::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<UQChatControllerAC> UQChatControllerAC::self() {
  return std::static_pointer_cast<UQChatControllerAC>(sharedSelf());
}

// Uses shared_from_this, so the object must already be owned by a shared_ptr; it cannot be called
// from the constructor. It also resets the flags and sets the failure countdown to 20.
void UQChatControllerAC::initChatWithDelegate(std::weak_ptr<ns::Object> d, const std::string& host, const std::string& uid,
                                              const std::string& name, const std::string& org, int64_t userType) {
  delegate = std::move(d);
  hostUrl = host;
  userId = uid;
  nickName = name;
  orgId = org;
  bType = userType;
  level = "1";
  origin = "ios";
  result.clear();
  roomId.clear();
  service = UQChatService::initWithDelegate(std::static_pointer_cast<UQChatControllerAC>(shared_from_this()), host);
  startVideoFlag = alertViewFlag = needWaiting = bNotifyFlag = isCancelLineUp = isCallExit = isConnecting = false;
  nCountDown = 20;
  aExit = 0;
}

// --- view ---

void UQChatControllerAC::viewDidLoad() {
  // Systems before 7 get a 20 point shift, which is also taken off the heights below.
  const double t = dev::systemVersionNumber() >= 7 ? 0 : 20;
  view()->setFrame(ui::Screen::mainScreen().bounds());
  view()->setBackgroundColor(cg::Color::darkGray());
  const double W = view()->frame().width(), H = view()->frame().height();
  waitCtl = std::make_shared<UQChatWaitCtl>();
  waitCtl->setDelegate(self());

  remoteVideoSurface = std::make_shared<ui::ImageView>(cg::Rect(0, t, W, H * 0.5));
  bottomLab = std::make_shared<ui::Label>(cg::Rect(0, 0, W, 42));
  bottomLab->setBackgroundColor(cg::Color::rgb255(60, 60, 60, 0.5));
  bottomLab->setFont(cg::Font::boldSystemFont(12));
  bottomLab->setTextColor(cg::Color::white());
  bottomLab->setTextAlignment(cg::TextAlignment::Center);
  bottomLab->setNumberOfLines(0);
  bottomLab->setCenter(cg::Point(remoteVideoSurface->frame().width() / 2, remoteVideoSurface->frame().height() - 11 - t));
  showServerStr("您好，见证开始了，请不要随意挂断或者离开");
  remoteVideoSurface->addSubview(bottomLab);

  // Inset from the edge on the captions' dark backing: white alone is lost on a light picture.
  topLab = std::make_shared<ui::Label>(cg::Rect(kTopLabInset, 20, 0, 22));
  topLab->setBackgroundColor(cg::Color::rgb255(60, 60, 60, 0.5));
  topLab->setFont(cg::Font::systemFont(12));
  topLab->setTextColor(cg::Color::white());
  topLab->setTextAlignment(cg::TextAlignment::Center);
  topLab->setNumberOfLines(0);
  remoteVideoSurface->addSubview(topLab);
  view()->addSubview(remoteVideoSurface);

  // The local picture fills the gap between the remote picture and the button. With H = 568 and t
  // = 0, the remote one covers 0 to 284, the local one 284 to 508, and the button starts at 508.
  localViewframe = cg::Rect(view()->frame().x(), H * 0.5, W, H * 0.5 - 60 - t);

  endBut = ui::Button::buttonWithType(ui::ButtonType::Custom);
  endBut->setTitle("挂  断", ui::ControlStateNormal);
  endBut->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  endBut->titleLabel()->setFont(cg::Font::systemFont(20));
  endBut->setFrame(cg::Rect(20, H - 60 - t, W - 40, 54));
  endBut->setBackgroundColor(uqButtonBlue());
  // The handler holds the screen weakly; a strong pointer would form a cycle through the button
  // that the screen owns.
  std::weak_ptr<UQChatControllerAC> weak = self();
  endBut->addTarget(this, [weak](ui::Control&, const ui::Event*) {
    if (auto s = weak.lock()) s->doEndBut();
  }, ui::ControlEventTouchUpInside);
  view()->addSubview(endBut);

  showWait();
  // A teardown of an earlier call may still be at the shared kit: start on it after that.
  if (uqPendingTeardowns().load() == 0) {
    setUpKit();
    return;
  }
  // The queue is serial, so this block runs after the teardowns already in it, then hops back to
  // the main queue for the set-up. Until then kit is unset, which is why other methods test it.
  gcd::async(uqTeardownQueue(), [weak] {
    gcd::async(gcd::mainQueue(), [weak] {
      // The user may have hung up during the wait; a cancelled screen must not take hold of the
      // kit.
      if (auto s = weak.lock(); s && !s->isCancelLineUp) s->setUpKit();
    });
  });
}

// Needs the shared kit free of earlier teardowns. The delegates are set before begin, so the
// callbacks have a receiver by the time a room is assigned.
void UQChatControllerAC::setUpKit() {
  kits::VideoChatKit::InitSDK(0);
  std::weak_ptr<UQChatControllerAC> weak = self();
  // Registered under this, the same key registNotifyHandle uses, so a single removeObserver call
  // drops both and one observing_ flag covers them.
  ns::NotificationCenter::defaultCenter().addObserver(this, [weak](const ns::Notification& n) {
    auto s = weak.lock();
    if (s && s->kit) s->kit->relayNotification(n.userInfo);
  }, kits::kVideoChatNotification);
  observing_ = true;
  kit = kits::VideoChatKit::getInstance();
  kit->setNotifyMessageDelegate(self());
  kit->setStateChangeDelegate(self());
  kit->setTransDataDelegate(self());
  kit->setTextMsgDelegate(self());
  begin();
  result = "-1";
}

void UQChatControllerAC::showWait() {
  if (waitCtl) view()->addSubview(waitCtl->view());
}

void UQChatControllerAC::hidWait() {
  if (waitCtl && waitCtl->isViewLoaded()) waitCtl->view()->removeFromSuperview();
}

// Puts the newest line on top: adding "a" and then "b" leaves ">b" above ">a". Without a log view
// the line is dropped.
void UQChatControllerAC::addlog(const std::string& line) {
  if (!logView) return;
  logView->setText(">" + line + "\n" + logView->text());
}

// --- the queue ---

std::string UQChatControllerAC::encodeToPercentEscapeString(const std::string& text) {
  return ns::percentEncode(text, "-._");
}

// The host is joined directly to "funcNo=", so it must already end in whatever introduces the
// query. The free texts are percent-encoded so that an "&" or "=" in a name cannot split a
// parameter.
std::string UQChatControllerAC::lineUpURL() const {
  return hostUrl + "funcNo=501301&user_id=" + encodeToPercentEscapeString(userId) +
         "&user_name=" + encodeToPercentEscapeString(nickName) + "&branch_id=" + encodeToPercentEscapeString(orgId) +
         "&origin=2&level=1&biz_type=" + std::to_string(bType);
}

// abnormal_exit carries aExit, which is 0 until a line-up request, a connect or a login fails and
// sets it to 1.
std::string UQChatControllerAC::cancelURL() const {
  return hostUrl + "funcNo=501302&user_id=" + encodeToPercentEscapeString(userId) +
         "&branch_id=" + encodeToPercentEscapeString(orgId) + "&origin=2&level=1&abnormal_exit=" + std::to_string(aExit);
}

std::string UQChatControllerAC::stepURL(const std::string& step) const {
  return hostUrl + "funcNo=501303&user_id=" + encodeToPercentEscapeString(userId) +
         "&branch_id=" + encodeToPercentEscapeString(orgId) + "&step_desc=" + encodeToPercentEscapeString(step) +
         "&biz_type=" + std::to_string(bType);
}

// Starts two independent loops: the line-up requests, which renew themselves after each waiting
// reply, and a network check every 3 s.
void UQChatControllerAC::begin() {
  needWaiting = true;
  isDone = false;
  waitCtl->changeStateToConnected(true);
  waitCtl->updateNoticeStr("正在连接服务器...");
  startLineingUp();
  std::weak_ptr<UQChatControllerAC> weak = self();
  netStatusTime = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(3), gcd::seconds(3), [weak] {
    if (auto s = weak.lock()) s->checkNetStatus();
  });
}

void UQChatControllerAC::startLineingUp() {
  // finish sets isCancelLineUp, so a retry that was already scheduled by nextLineUp fires without
  // sending anything.
  if (isCancelLineUp || !service) return;
  service->requestForLineingUp(lineUpURL());
}

void UQChatControllerAC::stopLineingUp() {
  if (service) service->requestForCancelLineingUp(cancelURL());
}

// Step codes used here: 1 room assigned, 2 connect and login requested, 3 connect failed, 4
// connected, 5 login failed, 6 room entry requested, 7 room entry failed, 8 video starting.
void UQChatControllerAC::writeLogDescription(const std::string& step) {
  if (service) service->writeLogWithDescription(stepURL(step));
}

// Holds the screen weakly, so a pending retry does not keep a closed one alive.
void UQChatControllerAC::nextLineUp(double seconds) {
  std::weak_ptr<UQChatControllerAC> weak = self();
  gcd::after(gcd::seconds(seconds), gcd::mainQueue(), [weak] {
    if (auto s = weak.lock()) s->startLineingUp();
  });
}

// Takes one poll's reply. Waiting replies update the notice and schedule the next poll; a usable
// room ends the polling and starts the connection; an error sets aExit and either ends the call or
// shows an alert.
void UQChatControllerAC::chatServiceRequestLineUp(const ns::Value& reply, const std::optional<std::string>& error) {
  if (!error) {
    // A reply can still arrive after the call was ended, and it must not restart the polling.
    if (isCancelLineUp) return;
    const ns::Dictionary row = reply.isDictionary() ? reply.dictionary() : ns::Dictionary();
    if (row.get("staff_exist").stringValue() != "true") {
      waitCtl->updateNoticeStr("当前无坐席服务，您可稍后进行视频见证或选择继续等待");
      nextLineUp(1);
      return;
    }
    // Below 0 means waiting for an agent to accept, above 0 is the place in line, and 0 is the
    // customer's turn. A value of 3 shows 3 and asks again in a second; 0 goes on to the room.
    const int64_t location = row.get("queue_location").integerValue();
    if (location < 0) {
      waitCtl->updateNoticeStr("等待坐席同意，请稍后...");
      nextLineUp(1);
      return;
    }
    if (location > 0) {
      waitCtl->updateNotice(ns::Value(location));
      nextLineUp(1);
      return;
    }
    // The customer's turn: the room assignment. Asking again keeps the 1 s pace, so a
    // turn without a usable room does not flood the queue server.
    const ns::Value* assigned = row.find("server_roomNo");
    if (!assigned) {
      nextLineUp(1);
      return;
    }
    // The first two pieces go to Connect and the third is the room: "a:80:12" connects to "a" with
    // 80 and keeps "12" for OnVideoChatLogin to enter.
    const std::vector<std::string> fields = uqSplit(assigned->stringValue(), ':');
    if (fields.size() < 3) return;
    selfUserid = -1;
    roomId = fields[2];
    ns::logLine("房间号:" + roomId);
    if (roomId.empty() || isConnecting) {
      ns::logLine("未获取正常的房间号");
      nextLineUp(1);
      return;
    }
    // Stays set until finish, so a second assignment cannot open another connection meanwhile.
    isConnecting = true;
    writeLogDescription("1");
    waitCtl->updateNoticeStr("正在连接视频...");
    if (kit) {
      kit->Connect(fields[0], static_cast<int32_t>(ns::textIntegerValue(fields[1])));
      kit->Login("user" + userId, uqchat::loginPassword());
    }
    writeLogDescription("2");
    std::weak_ptr<UQChatControllerAC> weak = self();
    // A one-shot limit of 15 s for getting from here to a running video. startVideo cancels it on
    // success, startCount when the countdown takes over, and OnVideoChatLinkClose when the link
    // drops.
    vConnectedTime = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(15), gcd::kOneShot, [weak] {
      if (auto s = weak.lock()) s->showVideoConnectedFailed();
    });
    return;
  }
  aExit = 1;
  // This particular code closes the screen straight away, without an alert to confirm.
  if (reply.isNumber() && reply.integerValue() == -999) {
    result = "-999";
    endE();
    return;
  }
  if (alertViewFlag) return;
  showAlert("", error->empty() ? kNetworkFailure : *error, kTagFailure);
}

// --- alerts ---

void UQChatControllerAC::showAlert(const std::string& title, const std::string& message, int64_t tag,
                                   std::vector<std::string> others) {
  // The flag keeps ordinary alerts from stacking, as most callers test it first. A forced message
  // neither tests nor sets it, so it can appear over another alert.
  if (tag != kTagForced) alertViewFlag = true;
  auto alert = std::make_shared<ui::AlertView>(title, message, std::static_pointer_cast<ui::AlertViewDelegate>(self()),
                                               std::string("确定"), std::move(others));
  alert->setTag(tag);
  alert->show();
}

void UQChatControllerAC::clickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
  alertViewFlag = false;
  // Index 0 is the confirming button. The extra button of the hang-up question lands here and just
  // frees the alert flag.
  if (index != 0) return;
  switch (alert.tag()) {
    case kTagCountDown:
    case kTagFailure:
      endE();
      break;
    case kTagHangUp:
    case kTagForced:
      endE();
      isCallExit = true;
      break;
    case kTagTips:
      // The two calls differ in effect. The first starts the dismissal; the second runs with
      // isCallExit set, so finish sends the cancel request for the place in line and then returns
      // because the dismissal is under way.
      endE();
      isCallExit = true;
      endE();
      break;
    default:
      break;
  }
}

void UQChatControllerAC::checkNetStatus() {
  auto reach = net::Reachability::reachabilityWithHostName(uqchat::netCheckHost());
  if (reach->currentReachabilityStatus() != net::NotReachable) return;
  // Stopped before the alert, so a lost network is reported at most once instead of every 3 s.
  netStatusTime.cancel();
  if (alertViewFlag) return;
  showAlert("", "网络断线，请重新开始视频见证！", kTagFailure);
}

// Gives a failed step time to recover: a later success callback cancels the countdown. The
// connection limit is dropped so that two timers do not report the same failure, and an earlier
// countdown is replaced, not doubled. nCountDown is not reset, so a restart goes on from where the
// last one stopped.
void UQChatControllerAC::startCount() {
  vConnectedTime.cancel();
  countDownTime.cancel();
  std::weak_ptr<UQChatControllerAC> weak = self();
  countDownTime = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(1), gcd::seconds(1), [weak] {
    if (auto s = weak.lock()) s->showCountDown();
  });
}

// Runs once a second. From 20, the first twenty ticks show 20 down to 1 and the next one raises
// the alert. If another alert is open, the later ticks try again until it is closed.
void UQChatControllerAC::showCountDown() {
  if (nCountDown >= 1) {
    ns::logIf(kvxLogBitTrace, "show Count Down=" + std::to_string(nCountDown));
    setTopText(std::to_string(nCountDown));
    --nCountDown;
    return;
  }
  if (alertViewFlag) return;
  showAlert("", "视频连接失败，请稍后再试！", kTagCountDown);
}

void UQChatControllerAC::showVideoConnectedFailed() {
  if (alertViewFlag) return;
  showAlert("", "视频连接失败，请重新排队！", kTagFailure);
}

void UQChatControllerAC::doEndBut() {
  showAlert("", "确定要挂断视频见证吗", kTagHangUp, {"取消"});
  result = "1";
}

// --- the kit's events ---

void UQChatControllerAC::OnVideoChatConnect(bool success) {
  if (success) {
    countDownTime.cancel();
    waitCtl->updateNoticeStr("正在登陆视频服务...");
    writeLogDescription("4");
    return;
  }
  // A failure does not end the call here; the countdown does if nothing recovers. Setting
  // isCallExit makes finish tell the queue server, and aExit marks that request as abnormal.
  ns::logLine("-----------------connect fail------------");
  startCount();
  isCallExit = true;
  aExit = 1;
  writeLogDescription("3");
}

// The room number was stored by the line-up reply, so entering relies on that reply having come
// first.
void UQChatControllerAC::OnVideoChatLogin(int32_t uid, int32_t errorCode) {
  if (errorCode == 0) {
    countDownTime.cancel();
    waitCtl->updateNoticeStr("正在进入房间...");
    selfUserid = uid;
    if (kit) kit->EnterRoom(static_cast<int32_t>(ns::textIntegerValue(roomId)), uqchat::roomPassword());
    writeLogDescription("6");
    return;
  }
  writeLogDescription("5");
  startCount();
  isCallExit = true;
  aExit = 1;
}

void UQChatControllerAC::OnVideoChatEnterRoom(int32_t, int32_t errorCode) {
  if (errorCode != 0) {
    writeLogDescription("7");
    startCount();
    return;
  }
  countDownTime.cancel();
  waitCtl->updateNoticeStr("进入房间...");
  // A missing kit yields an empty list and leaves through the branch below, so kit is set wherever
  // it is used after that.
  const std::vector<int32_t> users = kit ? kit->GetOnlineUser() : std::vector<int32_t>();
  if (users.empty()) {
    startCount();
    return;
  }
  waitCtl->updateNoticeStr("开始视频见证...");
  // The first user listed is taken as the agent. The verdict callbacks accept data from this id
  // alone, and the video calls address it.
  remoteUserId = users.front();
  updateTopNumStr(kit->GetUserName(remoteUserId));
  ns::logLine("远端 userid=" + std::to_string(remoteUserId));
  startVideo();
}

void UQChatControllerAC::OnVideoChatOnlineUser(int32_t, int32_t) { addlog("已获取在线用户信息"); }

void UQChatControllerAC::OnVideoChatUserEnterRoom(int32_t uid) {
  const std::string name = kit ? kit->GetUserName(uid) : std::string();
  ns::logLine("用户" + std::to_string(uid) + "进入房间- 用户[" + name + "]进入房间");
  remoteUserId = uid;
}

void UQChatControllerAC::OnVideoChatUserLeaveRoom(int32_t uid) {
  ns::logLine("用户" + std::to_string(uid) + "离开房间");
  startCount();
}

void UQChatControllerAC::OnVideoChatLinkClose(int32_t) {
  // Without this, the 15 s limit could raise a second failure alert once the first is closed.
  vConnectedTime.cancel();
  if (!alertViewFlag) showAlert("", kNetworkFailure, kTagFailure);
  ns::logLine("网络断开");
}

void UQChatControllerAC::OnVideoChatMicStateChange(int32_t uid, bool) {
  ns::logLine("[" + std::to_string(uid) + "]的mic状态改变");
}
void UQChatControllerAC::OnVideoChatCameraStateChange(int32_t uid, int32_t state) {
  ns::logLine("[" + std::to_string(uid) + "]摄像头状态改变为[" + std::to_string(state) + "]");
}
void UQChatControllerAC::OnVideoChatActiveStateChange(int32_t uid, int32_t state) {
  ns::logLine("[" + std::to_string(uid) + "]状态改变为[" + std::to_string(state) + "]");
}
void UQChatControllerAC::OnVideoChatVideoSizeChange(int32_t uid, int32_t w, int32_t h) {
  ns::logLine("[" + std::to_string(uid) + "]摄像头尺寸调整为(" + std::to_string(w) + "," + std::to_string(h) + ")");
}
void UQChatControllerAC::OnVideoChatP2PConnectState(int32_t, int32_t state) {
  static const char* const lines[] = {"当前无连接", "TCP-P2P连接建立", "UDP-P2P连接建立", "UDP&TCP-P2P连接建立"};
  // The range test keeps the index inside the four texts; other states are ignored.
  if (state >= 0 && state <= 3) addlog(lines[state]);
}
void UQChatControllerAC::OnVideoChatTransFile(int32_t, const std::string&, const std::string&, int32_t, int32_t, int32_t,
                                              int32_t) {
  addlog("有文件传输...");
}
void UQChatControllerAC::OnVideoChatSDKFilterData(const ns::Data&) { addlog("收到服务器数据"); }

// Markers are searched anywhere in the text and the first match in this order wins; what follows
// the marker is shown. "FORCE_MSG:x" raises an alert "x" whose confirmation ends the call, the
// other two become captions, and unmarked text is dropped.
void UQChatControllerAC::OnVideoChatTextMessage(int32_t, int32_t, bool, const std::string& text) {
  if (text.find("USR:0:") != std::string::npos) {
    ShowServerStr(uqAfter(text, "USR:0:"));
    return;
  }
  if (text.empty()) return;
  if (text.find("FORCE_MSG:") != std::string::npos) {
    showAlert("", uqAfter(text, "FORCE_MSG:"), kTagForced);
  } else if (text.find("FANOUT_MSG:") != std::string::npos) {
    ShowServerStr(uqAfter(text, "FANOUT_MSG:"));
  }
}

// A verdict counts only from the agent of the call and only as a "SYS:" text: a stray
// buffer from another member must not end the witness.
void UQChatControllerAC::OnVideoChatTransBuffer(int32_t uid, const ns::Data& data) {
  const std::string text = uqTextOf(data);
  ns::logLine("transBuffer callback");
  if (uid != remoteUserId || text.find("SYS:") == std::string::npos) return;
  end(text);
}

void UQChatControllerAC::OnVideoChatTransBufferEx(int32_t uid, const ns::Data& data, int32_t, int32_t, int32_t) {
  ns::logLine("transBuff Ex callback");
  if (uid != remoteUserId) return;
  if (auto verdict = extendedVerdict(uqTextOf(data))) end(*verdict);
}

// Rebuilds a verdict with its last field percent-decoded, or returns nothing without "SYS:".
// "SYS:1|%41" becomes "SYS:1|A", and "SYS:1:%41&SYS:2" becomes "SYS:1:A&SYS:2:". Splitting comes
// before decoding, so an encoded separator inside a value does not cut it. Fields beyond the
// second, or the third in the "&" form, are dropped.
std::optional<std::string> UQChatControllerAC::extendedVerdict(const std::string& text) {
  if (text.find("SYS:") == std::string::npos) return std::nullopt;
  if (text.find('|') != std::string::npos) {
    const auto fields = uqSplit(text, '|');
    return fields[0] + "|" + uqDecoded(fields.size() > 1 ? fields[1] : "");
  }
  std::string out;
  for (const auto& item : uqSplit(text, '&')) {
    // Items with fewer than three fields keep the missing ones empty.
    const auto f = uqSplit(item, ':');
    if (!out.empty()) out += "&";
    out += f[0] + ":" + (f.size() > 1 ? f[1] : "") + ":" + uqDecoded(f.size() > 2 ? f[2] : "");
  }
  return out;
}

void UQChatControllerAC::OnLocalVideoInit(const std::shared_ptr<kits::CaptureSession>& session) {
  // A repeated init replaces the preview; without the removal the old layer would stay under the
  // new one.
  if (localVideoSurface) localVideoSurface->removeFromSuperlayer();
  localVideoSurface = std::make_shared<kits::CaptureVideoPreviewLayer>(session);
  localVideoSurface->setFrame(localViewframe);
  localVideoSurface->setBackgroundColor(cg::Color::darkGray());
  view()->layer()->addSublayer(localVideoSurface);
  endBut->setEnabled(true);
  endBut->setBackgroundColor(uqButtonBlue());
}

void UQChatControllerAC::OnLocalVideoRelease() { localVideoSurface.reset(); }

// --- the call ---

void UQChatControllerAC::startVideo() {
  if (startVideoFlag || !kit) return;
  startVideoFlag = true;
  const auto devices = kit->EnumVideoCapture();
  if (devices.empty()) {
    ns::logLine("该设备没有摄像头");
  } else {
    kit->SelectVideoCapture(devices.back());
    ns::logLine("切换摄像头为:" + devices.back());
  }
  writeLogDescription("8");
  kit->SetSDKOptionInt(35, 0);
  kit->SetSDKOptionInt(40, 0);
  kit->SetSDKOptionInt(92, 1);
  kit->UserSpeakControl(-1, 1);
  kit->SetVideoPos(-1, self(), 0, 0, 0, 0);
  kit->UserCameraControl(-1, 1);
  kit->UserSpeakControl(remoteUserId, 1);
  kit->SetVideoPos(remoteUserId, remoteVideoSurface, 0, 0, 0, 0);
  kit->UserCameraControl(remoteUserId, 1);
  // The call is up: the wait screen goes, and the connection limit must go too, or it would raise
  // a failure alert during a live call.
  hidWait();
  vConnectedTime.cancel();
}

void UQChatControllerAC::updateTopNumStr(const std::optional<std::string>& name) {
  if (name) setTopText("我的客服号:" + *name);
}

// Fits the dark backing to the text, with 12 points to spare and capped at the view width less
// both insets. In a 320 wide view the cap is 300: a text 100.2 wide gives 113, one 295 wide gives
// 300. Empty text gives width 0, which hides the backing.
void UQChatControllerAC::setTopText(const std::string& text) {
  topLab->setText(text);
  const double most = view()->frame().width() - 2 * kTopLabInset;
  const double w =
      text.empty()
          ? 0
          : std::min(
                most,
                cg::sizeWithFont(text, topLab->font(), cg::Size(most, 22), cg::LineBreakMode::CharWrap).width + 12);
  topLab->setFrame(cg::Rect(kTopLabInset, topLab->frame().origin.y, std::ceil(w), topLab->frame().height()));
}

// Sets a caption that stays until replaced or cleared. The label grows upwards from the bottom of
// the remote picture: at a picture height of 284, a text 15 high gives a label from 259 to 284.
void UQChatControllerAC::showServerStr(const std::optional<std::string>& text) {
  if (!text) return;
  const cg::Size size = cg::sizeWithFont(*text, bottomLab->font(), view()->frame().size, cg::LineBreakMode::CharWrap);
  bottomLab->setFrame(
      cg::Rect(0, remoteVideoSurface->frame().height() - size.height - 10, view()->frame().width(), size.height + 10));
  bottomLab->setText(*text);
}

// The agent's variant of showServerStr: it adds a prefix and a timed clear. The names differ only
// in the case of the first letter.
void UQChatControllerAC::ShowServerStr(const std::optional<std::string>& text) {
  if (!text) return;
  showServerStr(*text);
  bottomLab->setText("客服:" + *text);
  // Each caption clears itself 8 s on; a later caption does not withdraw an earlier clear.
  std::weak_ptr<UQChatControllerAC> weak = self();
  gcd::after(gcd::seconds(8), gcd::mainQueue(), [weak] {
    if (auto s = weak.lock()) s->clearServerMsg();
  });
}

void UQChatControllerAC::clearServerMsg() {
  bottomLab->setText("");
  // The empty frame takes the dark backing away as well; showServerStr sets a new frame for the
  // next caption.
  bottomLab->setFrame(cg::Rect());
}

void UQChatControllerAC::doChangeCam() {
  if (!kit) return;
  const auto devices = kit->EnumVideoCapture();
  if (devices.empty()) {
    ns::logLine("该设备没有摄像头");
    return;
  }
  size_t& i = uqCameraIndex();
  // Steps first and tests afterwards, so an index left over from a longer device list also falls
  // back to 0. With two cameras it goes 0, 1, 0.
  if (++i >= devices.size()) i = 0;
  kit->SelectVideoCapture(devices[i]);
  ns::logLine("切换摄像头为:" + devices[i]);
}

void UQChatControllerAC::registNotifyHandle() {
  std::weak_ptr<UQChatControllerAC> weak = self();
  ns::NotificationCenter::defaultCenter().addObserver(this, [weak](const ns::Notification&) {
    if (auto s = weak.lock()) s->showTipsAlert();
  }, ui::ApplicationWillEnterForegroundNotification);
  observing_ = true;
}

// Runs when the app returns to the foreground. The message to the agent depends on someone being
// in the room, the alert on bNotifyFlag; neither depends on the other.
void UQChatControllerAC::showTipsAlert() {
  if (kit && !kit->GetOnlineUser().empty()) {
    kit->SendTextMessage(remoteUserId, 0, "SYS:10002");
    ns::logLine("10002 msg sended");
  }
  if (!bNotifyFlag) return;
  netStatusTime.cancel();
  showAlert("提示", "视频排队中切换或退出导致您排队失效，请重新点击申请排队", kTagTips);
}

// --- the end ---

bool UQChatControllerAC::endRequest() {
  isCallExit = true;
  return true;
}

bool UQChatControllerAC::endConn() {
  ns::logLine("用户断开");
  endE();
  return true;
}

void UQChatControllerAC::end(const std::string& verdict) { finish(verdict); }
// Closes without a verdict, in which case dismissWith does not call the delegate.
void UQChatControllerAC::endE() { finish(std::nullopt); }

// The part above the dismissing_ test runs on every call, the rest once, so the first ending
// decides the verdict and a later one is dropped. Pending requests are cancelled before
// stopLineingUp, since the other order would cancel the cancel request itself.
void UQChatControllerAC::finish(std::optional<std::string> verdict) {
  ns::logLine("video end begain");
  isCancelLineUp = true;
  isConnecting = false;
  if (service) service->cancelAllRequest();
  if (isCallExit) stopLineingUp();
  if (dismissing_) return;
  dismissing_ = true;
  // A queue may end the witness before the screen has finished sliding in; the platform
  // ignores a dismissal then, and the user would be left on a dead call screen.
  if (isBeingPresented()) {
    endWhenShown_ = std::move(verdict);
    return;
  }
  dismissWith(std::move(verdict));
}

// Carries out a dismissal that finish had to put off. The stored verdict is cleared first, so a
// later appearance does not dismiss again.
void UQChatControllerAC::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  if (!endWhenShown_) return;
  auto verdict = std::move(*endWhenShown_);
  endWhenShown_.reset();
  // After the presentation has wholly ended (it is still marked as under way here).
  std::weak_ptr<UQChatControllerAC> weak = self();
  gcd::async(gcd::mainQueue(), [weak, verdict = std::move(verdict)]() mutable {
    if (auto me = weak.lock()) me->dismissWith(std::move(verdict));
  });
}

// The completion block holds the screen strongly, unlike the timers, so it lives until clean-up
// and report are done. Timers and kit are released before the delegate is called. A delegate with
// the typed interface gets a direct call; another gets the same four values through the selector
// name.
void UQChatControllerAC::dismissWith(std::optional<std::string> verdict) {
  auto me = self();
  dismissViewControllerAnimated(true, [me, verdict] {
    ns::logLine("控制器关闭。");
    me->stopTimers();
    me->endVideo();
    if (!verdict) return;
    auto d = me->delegate.lock();
    if (!d) return;
    if (auto* r = dynamic_cast<UQChatResultDelegate*>(d.get())) {
      r->jqChatDelegateResult(*verdict, me->userId, me->isDone, me->result);
      return;
    }
    kvxperformSelectorWithArguments(d.get(), "jqChatDelegateResult:forUserId:isDone:statusCode:",
                                    {ns::Value(*verdict), ns::Value(me->userId), ns::Value(me->isDone), ns::Value(me->result)});
  });
}

void UQChatControllerAC::stopTimers() {
  waitTime.cancel();
  countDownTime.cancel();
  branchTime.cancel();
  netStatusTime.cancel();
  vConnectedTime.cancel();
}

void UQChatControllerAC::endVideo() {
  ns::logLine("end video");
  needWaiting = false;
  alertViewFlag = true;  // no alert after this point
  // Read before the reset, because the teardown block needs to know whether the streams were
  // opened.
  const bool started = startVideoFlag;
  startVideoFlag = false;
  if (observing_) {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    observing_ = false;
  }
  // The recorder belongs to the main queue; a new call's wait screen makes a fresh one.
  UQGLRecord::closeCamera();
  // Takes the kit out of the screen, so a second call returns below and the teardown is queued
  // once.
  auto k = std::exchange(kit, nullptr);
  if (!k) return;
  const int32_t remote = remoteUserId;
  // Raised before queueing, so a new screen that loads before the block has run already sees it
  // and waits.
  uqPendingTeardowns().fetch_add(1);
  // Captures values and not the screen, which may be gone by then. The message goes out while
  // still in the room, then the streams close, then the room is left. Logout also runs without a
  // started video, since a connection or login may have been under way. The count drops last, when
  // the kit is free.
  gcd::async(uqTeardownQueue(), [k, started, remote] {
    if (started) {
      k->SendTextMessage(remote, 0, "SYS:10002");
      k->UserSpeakControl(-1, 0);
      k->UserCameraControl(-1, 0);
      k->UserSpeakControl(remote, 0);
      k->UserCameraControl(remote, 0);
      k->LeaveRoom(-1);
    }
    k->Logout();
    uqPendingTeardowns().fetch_sub(1);
  });
}

int UQChatControllerAC::pendingTeardownsForTesting() { return uqPendingTeardowns().load(); }

// An empty block run synchronously on the serial queue returns once the earlier teardowns have
// finished. Calling it from that queue itself would deadlock.
void UQChatControllerAC::drainTeardownsForTesting() { gcd::sync(uqTeardownQueue(), [] {}); }

void UQChatControllerAC::holdTeardownsForTesting(bool hold) { gcd::holdQueueForTests(uqTeardownQueue(), hold); }

// --- by name ---

void kvxRegisterVideoWitnessScreens() {
  kvxRegisterClass("UQChatControllerAC", "UIViewController", [] { return std::make_shared<UQChatControllerAC>(); });
  kvxRegisterSelector("UQChatControllerAC", "initChatWithDelegate:hostUrl:userId:nickName:orgId:userType:",
                      [](ns::Object& o, const ns::Array& a) {
                        // A missing or non-text argument becomes an empty string, so a short
                        // argument list does not read past its end; the user type falls back to 1.
                        auto text = [&](size_t i) { return i < a.size() && a[i].isText() ? a[i].stringValue() : std::string(); };
                        std::weak_ptr<ns::Object> opener;
                        if (!a.empty() && a[0].isObject()) opener = a[0].object();
                        dynamic_cast<UQChatControllerAC&>(o).initChatWithDelegate(
                            opener, text(1), text(2), text(3), text(4), a.size() > 5 ? a[5].integerValue() : 1);
                        return ns::Value();
                      });
}
