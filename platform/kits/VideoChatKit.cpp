/*
 * Plays the part of a video chat service: each call is recorded, a script set by the test decides
 * the outcome, and short text lines go to a server over a real socket. Results do not come back as
 * return values but as kVideoChatNotification on the main queue, with an "event" name;
 * relayNotification turns such a dictionary into a delegate call. The expected order is Connect,
 * Login, EnterRoom, then opening a remote user's camera, which starts the scripted agent. Kit-wide
 * data and the connection have separate mutexes, which are never held together.
 */
#include "kits/VideoChatKit.h"

#include <mutex>
#include <utility>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/NotificationCenter.h"
#include "graphics/Context.h"
#include "net/AsyncSocket.h"
#include "ui/Controls.h"

namespace kits {

namespace {

// What outlives a single kit object: the script, the call record and the instance itself. The
// mutex guards the other three fields.
struct KitState {
  std::mutex mutex;
  VideoChatScript script;
  std::vector<VideoChatCall> calls;
  std::shared_ptr<VideoChatKit> instance;
};

KitState& kitState() {
  // Created once and never deleted, so callbacks that run late in the process, during static
  // destruction, still find it.
  static KitState* s = new KitState();
  return *s;
}

void record(std::string name, std::vector<ns::Value> args = {}) {
  auto& s = kitState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.calls.push_back({std::move(name), std::move(args)});
}

// Returns a copy, so a caller works with one consistent script even if a test replaces it
// meanwhile.
VideoChatScript script() {
  auto& s = kitState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.script;
}

// The kit's notification, on the main queue in the order posted.
void post(ns::Dictionary info) {
  // Queued even when the caller is already on the main queue. Observers therefore run after the
  // kit call has moved on and never under a lock the caller holds.
  gcd::async(gcd::mainQueue(), [info = std::move(info)] {
    ns::NotificationCenter::defaultCenter().postNotificationName(kVideoChatNotification, ns::Value(), info);
  });
}

ns::Data bytesOf(const std::string& s) { return ns::Data(s.begin(), s.end()); }

// A missing key or a value that is not a number reads as 0, so a "connect" event without "success"
// counts as a failed connection.
int32_t int32Of(const ns::Dictionary& d, const char* key) {
  const ns::Value* v = d.find(key);
  return v && v->isNumber() ? static_cast<int32_t>(v->integerValue()) : 0;
}

}  // namespace

// Gives the call as one line for comparison: the name, a space, then the arguments parted by
// commas. EnterRoom with room 12 becomes "EnterRoom 12, ***", and an empty value, such as a null
// video target, becomes "nil".
std::string VideoChatCall::text() const {
  std::string out = name;
  for (size_t i = 0; i < args.size(); ++i) {
    out += i == 0 ? " " : ", ";
    // The second argument of these two calls is the password; it is masked whatever it holds.
    const bool secret = (name == "Login" || name == "EnterRoom") && i == 1;
    const ns::Value& a = args[i];
    if (secret) out += "***";
    else if (a.isText()) out += a.stringValue();
    else if (a.isNumber()) out += std::to_string(a.integerValue());
    else if (a.isObject() && a.object()) out += a.object()->className();
    else out += "nil";
  }
  return out;
}

// The connection and the room; shared with the socket's callbacks, which may outlive a reset.
struct VideoChatKit::Impl : net::AsyncSocketDelegate, std::enable_shared_from_this<VideoChatKit::Impl> {
  // Guards the fields below. Methods copy out what they need and release it before any socket
  // call, and methods that take it themselves, such as login and startAgent, must be called
  // without it because it is not recursive.
  std::mutex mutex;
  std::weak_ptr<VideoChatNotifyMessageDelegate> notify;
  std::weak_ptr<VideoChatStateChangeDelegate> state;
  std::weak_ptr<VideoChatTransDataDelegate> trans;
  std::weak_ptr<VideoChatTextMsgDelegate> text;
  net::AsyncSocketPtr socket;
  bool connecting = false, connected = false, loggedIn = false, inRoom = false;
  // The name from a Login made while the connection was still being set up. It is used once on
  // success and dropped by a failure, a new Connect or a Logout.
  std::optional<std::string> pendingLogin;
  int32_t roomId = 0;
  uint64_t generation = 0;  // the agent's steps of an earlier room do nothing
  std::weak_ptr<VideoChatLocalVideoSink> localSink;
  // Made by SetVideoPos for user -1, started and stopped by UserCameraControl, and also let go by
  // Logout.
  std::shared_ptr<CaptureSession> localSession;
  // Where each remote user's picture goes. The views are held weakly, so one that has gone away is
  // simply not painted.
  std::map<int32_t, std::weak_ptr<ui::ImageView>> remoteViews;

  void writeLine(const net::AsyncSocketPtr& s, const std::string& line) {
    // Does nothing without a socket, so calls made before Connect or after Logout are recorded but
    // send nothing. The newline marks the end of each command.
    if (s) s->writeData(bytesOf(line + "\n"), 10, 0);
  }

  // Under no lock.
  void login(const std::string& name) {
    net::AsyncSocketPtr s;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // The local copy keeps the socket alive for the write even if a Logout on another thread
      // lets go of it.
      s = socket;
    }
    writeLine(s, "LOGIN " + name);
    const VideoChatScript sc = script();
    {
      std::lock_guard<std::mutex> lock(mutex);
      // The script decides the outcome; the line sent to the server is not answered or waited for.
      loggedIn = sc.loginError == 0;
    }
    // A refused login reports user -1 with the script's error code.
    post({{"event", "login"}, {"userId", sc.loginError == 0 ? sc.loginUserId : -1}, {"errorCode", sc.loginError}});
  }

  void socketDidConnectToHost(const net::AsyncSocketPtr& s, const std::string&, uint16_t) override {
    std::optional<std::string> name;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // A callback from a socket that Connect has replaced or Logout has given up must not change
      // the state of the present connection.
      if (s != socket) return;
      connecting = false;
      connected = true;
      // Taken in the same locked step that sets connected. A Login from another thread is thus
      // either found here or sees the open connection, and is neither lost nor sent twice.
      name = std::exchange(pendingLogin, std::nullopt);
    }
    // Reads tell when the server side closes the link.
    s->readDataWithTimeout(-1, 0);
    // Posted before the held login runs, so observers hear of the connection first and the login
    // second.
    post({{"event", "connect"}, {"success", 1}});
    if (name) login(*name);
  }
  // The content is ignored. Another read is started each time because a pending read is what
  // reveals that the server closed the link.
  void socketDidReadData(const net::AsyncSocketPtr& s, const net::Bytes&, int64_t) override { s->readDataWithTimeout(-1, 0); }
  void socketDidDisconnect(const net::AsyncSocketPtr& s, const std::optional<net::SocketError>& err) override {
    bool wasConnecting = false, wasConnected = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (s != socket) return;  // the owner's own close (logout)
      // Both flags are read before they are cleared below, since they decide which event is
      // posted.
      wasConnecting = connecting;
      wasConnected = connected;
      socket.reset();
      connecting = connected = loggedIn = inRoom = false;
      pendingLogin.reset();
      ++generation;
    }
    // A link that never opened is a failed "connect"; one that was open is a "linkClose", with
    // code 0 when the socket gave no error.
    if (wasConnecting) post({{"event", "connect"}, {"success", 0}});
    else if (wasConnected) post({{"event", "linkClose"}, {"errorCode", err ? static_cast<int32_t>(err->code) : 0}});
  }

  // Schedules the scripted steps for the first user of the room, who acts as the agent. Delays all
  // count from this call and not from the step before: steps at 1 and 3 seconds fire at 1 and 3.
  // An empty room schedules nothing.
  void startAgent() {
    const VideoChatScript sc = script();
    if (sc.roomUsers.empty()) return;
    uint64_t gen;
    {
      std::lock_guard<std::mutex> lock(mutex);
      gen = generation;
    }
    const int32_t agent = sc.roomUsers.front();
    // The waiting timers hold no strong reference, so they do not keep the connection alive after
    // the kit is gone.
    std::weak_ptr<Impl> weak = shared_from_this();
    for (const auto& step : sc.agent) {
      gcd::after(gcd::seconds(step.afterSeconds), gcd::mainQueue(), [weak, gen, step, agent, me = sc.loginUserId] {
        auto self = weak.lock();
        if (!self) return;
        {
          std::lock_guard<std::mutex> lock(self->mutex);
          // LeaveRoom, Logout, Connect and a lost link each raise the generation. Leaving and
          // entering again within a step's delay therefore drops the old step, although inRoom is
          // true once more.
          if (self->generation != gen || !self->inRoom) return;
        }
        // A step with user 0 speaks for the agent: with room users 1001 and 1002 it comes from
        // 1001.
        const int32_t who = step.userId ? step.userId : agent;
        switch (step.kind) {
          case VideoChatAgentStep::Kind::Text:
            post({{"event", "text"}, {"from", who}, {"to", me}, {"secret", 0}, {"text", step.text}});
            break;
          case VideoChatAgentStep::Kind::TransBuffer:
            post({{"event", "transBuffer"}, {"userId", who}, {"data", bytesOf(step.text)}});
            break;
          case VideoChatAgentStep::Kind::TransBufferEx:
            post({{"event", "transBufferEx"}, {"userId", who}, {"data", bytesOf(step.text)}, {"wParam", 0},
                  {"lParam", 0}, {"taskId", 0}});
            break;
          case VideoChatAgentStep::Kind::UserEnter:
            post({{"event", "userEnter"}, {"userId", who}});
            break;
          case VideoChatAgentStep::Kind::UserLeave:
            post({{"event", "userLeave"}, {"userId", who}});
            break;
          case VideoChatAgentStep::Kind::LinkClose:
            // Only the notification is posted; the socket and the connection flags stay as they
            // are.
            post({{"event", "linkClose"}, {"errorCode", 1}});
            break;
        }
      });
    }
  }
};

VideoChatKit::VideoChatKit() : impl_(std::make_shared<Impl>()) {}

VideoChatKit::~VideoChatKit() {
  net::AsyncSocketPtr s;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    s = std::move(impl_->socket);
  }
  // The member is already empty, so the socket's disconnect callback no longer matches it and
  // posts no linkClose.
  if (s) s->disconnect();
}

void VideoChatKit::InitSDK(int32_t option) { record("InitSDK", {option}); }

std::shared_ptr<VideoChatKit> VideoChatKit::getInstance() {
  // Recorded before the lock is taken, because record locks the same mutex, which is not
  // recursive.
  record("getInstance");
  auto& s = kitState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.instance) s.instance = std::make_shared<VideoChatKit>();
  return s.instance;
}

void VideoChatKit::setNotifyMessageDelegate(std::weak_ptr<VideoChatNotifyMessageDelegate> d) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->notify = std::move(d);
}
void VideoChatKit::setStateChangeDelegate(std::weak_ptr<VideoChatStateChangeDelegate> d) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->state = std::move(d);
}
void VideoChatKit::setTransDataDelegate(std::weak_ptr<VideoChatTransDataDelegate> d) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->trans = std::move(d);
}
void VideoChatKit::setTextMsgDelegate(std::weak_ptr<VideoChatTextMsgDelegate> d) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->text = std::move(d);
}

// Turns one notification into at most one delegate call. The delegates are made strong under the
// lock and called without it, so a delegate may call straight back into the kit, for example
// EnterRoom from its login report.
void VideoChatKit::relayNotification(const ns::Dictionary& info) {
  std::shared_ptr<VideoChatNotifyMessageDelegate> notify;
  std::shared_ptr<VideoChatStateChangeDelegate> state;
  std::shared_ptr<VideoChatTransDataDelegate> trans;
  std::shared_ptr<VideoChatTextMsgDelegate> text;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    notify = impl_->notify.lock();
    state = impl_->state.lock();
    trans = impl_->trans.lock();
    text = impl_->text.lock();
  }
  const ns::Value* e = info.find("event");
  // A dictionary without a text "event" is ignored, and so is a name that matches none of the
  // branches below.
  if (!e || !e->isText()) return;
  const std::string event = e->stringValue();
  auto i = [&](const char* key) { return int32Of(info, key); };
  // Missing or wrongly typed data becomes an empty block, and the delegate is still called.
  auto data = [&]() -> ns::Data {
    const ns::Value* v = info.find("data");
    return v && v->isData() ? v->data() : ns::Data();
  };
  if (event == "connect") {
    if (notify) notify->OnVideoChatConnect(i("success") != 0);
  } else if (event == "login") {
    if (notify) notify->OnVideoChatLogin(i("userId"), i("errorCode"));
  } else if (event == "enterRoom") {
    if (notify) notify->OnVideoChatEnterRoom(i("roomId"), i("errorCode"));
  } else if (event == "onlineUser") {
    if (notify) notify->OnVideoChatOnlineUser(i("count"), i("roomId"));
  } else if (event == "userEnter") {
    if (notify) notify->OnVideoChatUserEnterRoom(i("userId"));
  } else if (event == "userLeave") {
    if (notify) notify->OnVideoChatUserLeaveRoom(i("userId"));
  } else if (event == "linkClose") {
    if (notify) notify->OnVideoChatLinkClose(i("errorCode"));
  } else if (event == "text") {
    const ns::Value* t = info.find("text");
    if (text) text->OnVideoChatTextMessage(i("from"), i("to"), i("secret") != 0, t && t->isText() ? t->stringValue() : "");
  } else if (event == "transBuffer") {
    if (trans) trans->OnVideoChatTransBuffer(i("userId"), data());
  } else if (event == "transBufferEx") {
    if (trans) trans->OnVideoChatTransBufferEx(i("userId"), data(), i("wParam"), i("lParam"), i("taskId"));
  } else if (event == "transFile") {
    // No call of the kit posts this event; a test can send it with postEventForTesting. Names that
    // are missing or not text are passed on as empty strings.
    const ns::Value* name = info.find("fileName");
    const ns::Value* path = info.find("tempFilePath");
    if (trans)
      trans->OnVideoChatTransFile(i("userId"), name && name->isText() ? name->stringValue() : "",
                                  path && path->isText() ? path->stringValue() : "", i("fileLength"), i("wParam"),
                                  i("lParam"), i("taskId"));
  } else if (event == "filterData") {
    if (trans) trans->OnVideoChatSDKFilterData(data());
  } else if (event == "micState") {
    if (state) state->OnVideoChatMicStateChange(i("userId"), i("open") != 0);
  } else if (event == "cameraState") {
    if (state) state->OnVideoChatCameraStateChange(i("userId"), i("state"));
  } else if (event == "activeState") {
    if (state) state->OnVideoChatActiveStateChange(i("userId"), i("state"));
  } else if (event == "videoSize") {
    if (state) state->OnVideoChatVideoSizeChange(i("userId"), i("width"), i("height"));
  } else if (event == "p2p") {
    if (state) state->OnVideoChatP2PConnectState(i("userId"), i("state"));
  }
}

void VideoChatKit::Connect(const std::string& address, int32_t port) {
  record("Connect", {address, port});
  auto impl = impl_;
  net::AsyncSocketPtr old;
  net::AsyncSocketPtr s = net::AsyncSocket::create(impl, gcd::mainQueue());
  {
    std::lock_guard<std::mutex> lock(impl->mutex);
    // The new socket is in place before the old one is closed, so the old one's disconnect
    // callback is ignored instead of being reported as a lost link.
    old = std::exchange(impl->socket, s);
    impl->connecting = true;
    impl->connected = impl->loggedIn = impl->inRoom = false;
    impl->pendingLogin.reset();
    ++impl->generation;
  }
  if (old) old->disconnect();
  net::SocketError err;
  // The range is checked before the port is narrowed to 16 bits, where 70000 would turn into 4464.
  // A bad port never reaches the socket.
  if (port <= 0 || port > 65535 || !s->connectToHost(address, static_cast<uint16_t>(port), kConnectTimeoutSeconds, &err)) {
    {
      std::lock_guard<std::mutex> lock(impl->mutex);
      // The lock was free during the attempt, so another Connect may have put in its own socket;
      // only this call's socket is taken back.
      if (impl->socket == s) {
        impl->socket.reset();
        impl->connecting = false;
      }
    }
    // The same event as for an attempt that fails later, so observers need to handle one form of
    // failure.
    post({{"event", "connect"}, {"success", 0}});
  }
}

void VideoChatKit::Login(const std::string& userName, const std::string& password) {
  record("Login", {userName, password});
  bool now = false;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->connecting) {
      // Held until the socket connects, with no event yet. A second Login in this time replaces
      // the first name.
      impl_->pendingLogin = userName;
      return;
    }
    now = impl_->connected;
  }
  // With no connection open or under way the answer is still an event, user -1 with kNotConnected,
  // and nothing is sent.
  if (now) impl_->login(userName);
  else post({{"event", "login"}, {"userId", -1}, {"errorCode", kNotConnected}});
}

void VideoChatKit::EnterRoom(int32_t roomId, const std::string& password) {
  record("EnterRoom", {roomId, password});
  const VideoChatScript sc = script();
  net::AsyncSocketPtr s;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (!impl_->loggedIn) {
      // Posting under the lock is possible because post only queues the notification.
      post({{"event", "enterRoom"}, {"roomId", roomId}, {"errorCode", kNotConnected}});
      return;
    }
    s = impl_->socket;
    // A refused entry also clears the flag, so a user who was in another room counts as outside
    // afterwards.
    impl_->inRoom = sc.enterRoomError == 0;
    // Kept for LeaveRoom, which may be called with -1 instead of a number.
    impl_->roomId = roomId;
  }
  impl_->writeLine(s, "ENTER " + std::to_string(roomId));
  // The entry result is queued first and the head count second, and the count follows only a
  // successful entry.
  post({{"event", "enterRoom"}, {"roomId", roomId}, {"errorCode", sc.enterRoomError}});
  if (sc.enterRoomError == 0)
    post({{"event", "onlineUser"}, {"count", static_cast<int32_t>(sc.roomUsers.size())}, {"roomId", roomId}});
}

std::vector<int32_t> VideoChatKit::GetOnlineUser() const {
  record("GetOnlineUser");
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Outside a room the list is empty, whatever users the script names.
    if (!impl_->inRoom) return {};
  }
  return script().roomUsers;
}

std::string VideoChatKit::GetUserName(int32_t userId) const {
  record("GetUserName", {userId});
  const VideoChatScript sc = script();
  auto it = sc.userNames.find(userId);
  return it == sc.userNames.end() ? std::string() : it->second;
}

std::vector<std::string> VideoChatKit::EnumVideoCapture() const {
  record("EnumVideoCapture");
  return {kTestCaptureName};
}

void VideoChatKit::SelectVideoCapture(const std::string& device) { record("SelectVideoCapture", {device}); }

void VideoChatKit::SetSDKOptionInt(int32_t option, int32_t value) { record("SetSDKOptionInt", {option, value}); }

void VideoChatKit::UserSpeakControl(int32_t userId, int32_t open) {
  record("UserSpeakControl", {userId, open});
  // Any value but 0 is reported as 1. The event follows for every user id, with no need to be
  // connected or in a room.
  post({{"event", "micState"}, {"userId", userId}, {"open", open ? 1 : 0}});
}

void VideoChatKit::SetVideoPos(int32_t userId, const ns::ObjectRef& target, int32_t left, int32_t top, int32_t right,
                               int32_t bottom) {
  record("SetVideoPos", {userId, target ? ns::Value(target) : ns::Value(), left, top, right, bottom});
  // User -1 is the local side, whose picture comes from a capture session; other ids only have
  // their view remembered until their camera is opened.
  if (userId != -1) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // A target that is not an image view is stored as an empty reference. It still replaces the
    // user's earlier view, so nothing is painted for that user.
    impl_->remoteViews[userId] = std::dynamic_pointer_cast<ui::ImageView>(target);
    return;
  }
  auto sink = std::dynamic_pointer_cast<VideoChatLocalVideoSink>(target);
  if (!sink) return;
  // The customer's camera: the front one when the machine has it.
  std::shared_ptr<CaptureDevice> device;
  // The loop does not stop at a match, so with several front cameras the last one listed is used.
  for (const auto& d : CaptureDevice::devicesWithMediaType(kMediaTypeVideo))
    if (d->position() == CaptureDevicePosition::Front) device = d;
  if (!device) device = CaptureDevice::defaultDeviceWithMediaType(kMediaTypeVideo);
  auto session = std::make_shared<CaptureSession>();
  session->setSessionPreset(kSessionPreset352x288);
  CaptureError error;
  // Without a usable camera the session simply has no input; it is still kept and handed to the
  // sink.
  if (auto input = CaptureDeviceInput::deviceInputWithDevice(device, &error)) session->addInput(input);
  std::shared_ptr<CaptureSession> old;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Swapped under the lock and stopped after it, so the camera of an earlier target does not run
    // on beside the new one.
    old = std::exchange(impl_->localSession, session);
    impl_->localSink = sink;
  }
  if (old) old->stopRunning();
  std::weak_ptr<VideoChatLocalVideoSink> weak = sink;
  // The sink receives a session that this call has not started; UserCameraControl for user -1
  // starts it. The block owns the session but not the sink, so a sink gone by then is skipped.
  gcd::async(gcd::mainQueue(), [weak, session] {
    if (auto s = weak.lock()) s->OnLocalVideoInit(session);
  });
}

void VideoChatKit::UserCameraControl(int32_t userId, int32_t open) {
  record("UserCameraControl", {userId, open});
  if (userId == -1) {
    std::shared_ptr<CaptureSession> session;
    std::weak_ptr<VideoChatLocalVideoSink> sink;
    {
      std::lock_guard<std::mutex> lock(impl_->mutex);
      session = impl_->localSession;
      sink = impl_->localSink;
      // Closing forgets both session and sink, so opening the local camera again needs another
      // SetVideoPos first. The copies taken above still serve the stop and the release report.
      if (!open) {
        impl_->localSession.reset();
        impl_->localSink.reset();
      }
    }
    if (open && session) session->startRunning();
    if (!open) {
      if (session) session->stopRunning();
      // The release is reported only when there was a session: a second close in a row gives the
      // cameraState event alone.
      if (session)
        gcd::async(gcd::mainQueue(), [sink] {
          if (auto s = sink.lock()) s->OnLocalVideoRelease();
        });
    }
    post({{"event", "cameraState"}, {"userId", userId}, {"state", open ? 2 : 0}});
    return;
  }
  std::weak_ptr<ui::ImageView> view;
  bool agentOpens = false;
  const VideoChatScript sc = script();
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (auto it = impl_->remoteViews.find(userId); it != impl_->remoteViews.end()) view = it->second;
    // Only the first user in the script's room starts the agent, and only while in the room: with
    // 1001 and 1002, opening 1001 starts it and opening 1002 just shows the picture.
    agentOpens = open && impl_->inRoom && !sc.roomUsers.empty() && sc.roomUsers.front() == userId;
  }
  // The view is looked up again on the main queue, where it is changed. Closing the camera clears
  // its image.
  gcd::async(gcd::mainQueue(), [view, open] {
    if (auto v = view.lock()) v->setImage(open ? testPattern() : nullptr);
  });
  post({{"event", "cameraState"}, {"userId", userId}, {"state", open ? 2 : 0}});
  // Called after the lock is released, because startAgent takes it again. Each opening schedules
  // the whole set of steps anew.
  if (agentOpens) impl_->startAgent();
}

void VideoChatKit::SendTextMessage(int32_t userId, int32_t secret, const std::string& text) {
  record("SendTextMessage", {userId, secret, text});
  net::AsyncSocketPtr s;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    s = impl_->socket;
  }
  // A message "hello" to user 1001 goes out as "TEXT 1001 hello"; the secret flag stays in the
  // record only.
  impl_->writeLine(s, "TEXT " + std::to_string(userId) + " " + text);
}

void VideoChatKit::LeaveRoom(int32_t roomId) {
  record("LeaveRoom", {roomId});
  net::AsyncSocketPtr s;
  int32_t room = roomId;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    s = impl_->socket;
    // -1 stands for the room entered last: after EnterRoom with 7 the line sent is "LEAVE 7".
    if (roomId == -1) room = impl_->roomId;
    impl_->inRoom = false;
    // Steps of the agent still waiting for their time now belong to an old generation and do
    // nothing.
    ++impl_->generation;
  }
  impl_->writeLine(s, "LEAVE " + std::to_string(room));
}

void VideoChatKit::Logout() {
  record("Logout");
  net::AsyncSocketPtr s;
  std::shared_ptr<CaptureSession> session;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Taken out first, so the close below is not reported as a lost link; a Logout posts no event
    // at all.
    s = std::exchange(impl_->socket, nullptr);
    session = std::exchange(impl_->localSession, nullptr);
    impl_->localSink.reset();
    impl_->connecting = impl_->connected = impl_->loggedIn = impl_->inRoom = false;
    impl_->pendingLogin.reset();
    impl_->remoteViews.clear();
    ++impl_->generation;
  }
  if (session) session->stopRunning();
  if (s) {
    impl_->writeLine(s, "LOGOUT");
    // Closes only once the queued LOGOUT line has been written; a plain disconnect could drop it.
    s->disconnectAfterWriting();
  }
}

// The picture shown for every remote camera. It is drawn once, even with several threads asking,
// and the same image is returned from then on.
cg::ImagePtr VideoChatKit::testPattern() {
  static std::once_flag once;
  static cg::ImagePtr pattern;
  std::call_once(once, [] {
    constexpr int W = 352, H = 288;
    cg::BitmapContext ctx(cg::Size(W, H), 1, true);
    // Seven bars over a strip of their complements and a dark foot (plain: a patch in it reads
    // as a fault of the picture, not as part of it).
    const cg::Color bars[] = {cg::Color::rgb255(192, 192, 192), cg::Color::rgb255(192, 192, 0),
                              cg::Color::rgb255(0, 192, 192),   cg::Color::rgb255(0, 192, 0),
                              cg::Color::rgb255(192, 0, 192),   cg::Color::rgb255(192, 0, 0),
                              cg::Color::rgb255(0, 0, 192)};
    // 352 / 7 is about 50.3, so bar edges fall between pixels. Each bar is drawn one unit wider to
    // leave no gap, and the next bar covers the excess.
    const double w = W / 7.0;
    for (int b = 0; b < 7; ++b) {
      ctx.setFillColor(bars[b]);
      ctx.fillRect(cg::Rect(b * w, 0, w + 1, H * 0.67));
      // The strip runs through the colours backwards: blue stands under the first, grey bar, and
      // the middle one, green, meets itself.
      ctx.setFillColor(bars[6 - b]);
      ctx.fillRect(cg::Rect(b * w, H * 0.67, w + 1, H * 0.08));
    }
    ctx.setFillColor(cg::Color::rgb255(16, 16, 16));
    // The heights add up without a gap: 0.67 and 0.08 make 0.75, which is 216 of 288 rows, and the
    // foot fills the last 72.
    ctx.fillRect(cg::Rect(0, H * 0.75, W, H * 0.25));
    pattern = ctx.makeImage();
  });
  return pattern;
}

void VideoChatKit::setScriptForTesting(VideoChatScript sc) {
  auto& s = kitState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Takes effect from the next call that reads the script; agent steps already scheduled carry
  // their own copies.
  s.script = std::move(sc);
}

VideoChatScript VideoChatKit::scriptForTesting() { return script(); }

std::vector<VideoChatCall> VideoChatKit::callsForTesting() {
  auto& s = kitState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.calls;
}

std::vector<std::string> VideoChatKit::callTextsForTesting() {
  std::vector<std::string> out;
  // Works on a copy of the record, so the texts are built without holding the lock.
  for (const auto& c : callsForTesting()) out.push_back(c.text());
  return out;
}

void VideoChatKit::clearCallsForTesting() {
  auto& s = kitState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.calls.clear();
}

// Takes the same path as the kit's own events, so the test must let the main queue run before
// observers hear it.
void VideoChatKit::postEventForTesting(ns::Dictionary userInfo) { post(std::move(userInfo)); }

bool VideoChatKit::isConnectedForTesting() {
  std::shared_ptr<VideoChatKit> kit;
  {
    auto& s = kitState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Read directly and not through getInstance, which would add a call to the record and create a
    // kit that was not there.
    kit = s.instance;
  }
  if (!kit) return false;
  std::lock_guard<std::mutex> lock(kit->impl_->mutex);
  return kit->impl_->connected;
}

void VideoChatKit::resetForTesting() {
  std::shared_ptr<VideoChatKit> kit;
  {
    auto& s = kitState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Moved out under the lock but released at the end of the function, after the lock is free. If
    // this was the last owner, the destructor then closes the socket; another holder keeps the old
    // kit alive.
    kit = std::move(s.instance);
    s.script = VideoChatScript{};
    s.calls.clear();
  }
}

namespace {
// Initialising this constant registers the reset, so that script, call record and instance can be
// cleared along with the other registered state.
[[maybe_unused]] const bool kVideoChatKitReset =
    gcd::registerTestReset("kits video chat", [] { VideoChatKit::resetForTesting(); });
}  // namespace

}  // namespace kits
