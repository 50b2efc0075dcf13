#pragma once
// The video-chat kit as the video witness uses it: connect to the video server a room
// assignment names, log in, enter the room, open and close the customer's and the agent's
// microphones and cameras, place their video, send text, leave, log out. No call service is
// behind it on the desktop: Connect opens a real TCP connection to the address (so a refused
// port fails as it would) and the kit writes one line per room operation on it ("LOGIN
// <name>", "ENTER <room>", "TEXT <user> <text>", "LEAVE <room>", "LOGOUT"; never a
// password); what the server side "answers" (the user id of the login, the room's users,
// what the agent says and decides) comes from a script that a test or the demo sets. The
// customer's video is the camera stand-in's capture (SetVideoPos hands the receiver the
// session); the agent's picture is a test pattern drawn into the image view placed for him.
//
// Events do not reach the listeners directly: as the real kit does, the kit posts its
// notification (kVideoChatNotification, the event in the user information) on the main
// queue, and the owner hands that user information back to relayNotification, which calls
// the listeners there. Every call is recorded in order (passwords masked in the texts).
//
// Promises: events on the main queue, in the order the kit made them; listeners held
// weakly; every operation may be called from any queue (the teardown of a call runs on a
// background queue); every timer of the script on the dispatch clock.
//
//   kits::VideoChatKit::InitSDK(0);
//   auto kit = kits::VideoChatKit::getInstance();
//   kit->setNotifyMessageDelegate(screen);                      // and the three other roles
//   center.addObserver(screen.get(), [kit](const ns::Notification& n) { kit->relayNotification(n.userInfo); },
//                      kits::kVideoChatNotification);
//   kit->Connect("127.0.0.1", 5080);                            // OnVideoChatConnect(true)
//   kit->Login("user10001", password);                          // OnVideoChatLogin(id, 0)
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Image.h"
#include "kits/Camera.h"

namespace kits {

// The kit's own notification; its user information holds "event" and the event's values.
inline constexpr const char* kVideoChatNotification = "kvxVideoChatKitNotification";

// Connection and room events.
class VideoChatNotifyMessageDelegate {
 public:
  virtual ~VideoChatNotifyMessageDelegate() = default;
  virtual void OnVideoChatConnect(bool /*success*/) {}
  virtual void OnVideoChatLogin(int32_t /*userId*/, int32_t /*errorCode*/) {}
  virtual void OnVideoChatEnterRoom(int32_t /*roomId*/, int32_t /*errorCode*/) {}
  virtual void OnVideoChatOnlineUser(int32_t /*userCount*/, int32_t /*roomId*/) {}
  virtual void OnVideoChatUserEnterRoom(int32_t /*userId*/) {}
  virtual void OnVideoChatUserLeaveRoom(int32_t /*userId*/) {}
  virtual void OnVideoChatLinkClose(int32_t /*errorCode*/) {}
};

// Media state changes.
class VideoChatStateChangeDelegate {
 public:
  virtual ~VideoChatStateChangeDelegate() = default;
  virtual void OnVideoChatMicStateChange(int32_t /*userId*/, bool /*open*/) {}
  virtual void OnVideoChatCameraStateChange(int32_t /*userId*/, int32_t /*state*/) {}
  virtual void OnVideoChatActiveStateChange(int32_t /*userId*/, int32_t /*state*/) {}
  virtual void OnVideoChatP2PConnectState(int32_t /*userId*/, int32_t /*state*/) {}
  virtual void OnVideoChatVideoSizeChange(int32_t /*userId*/, int32_t /*width*/, int32_t /*height*/) {}
};

// Transparent data.
class VideoChatTransDataDelegate {
 public:
  virtual ~VideoChatTransDataDelegate() = default;
  virtual void OnVideoChatTransFile(int32_t /*userId*/, const std::string& /*fileName*/, const std::string& /*tempFilePath*/,
                                    int32_t /*fileLength*/, int32_t /*wParam*/, int32_t /*lParam*/, int32_t /*taskId*/) {}
  virtual void OnVideoChatTransBuffer(int32_t /*userId*/, const ns::Data& /*data*/) {}
  virtual void OnVideoChatTransBufferEx(int32_t /*userId*/, const ns::Data& /*data*/, int32_t /*wParam*/,
                                        int32_t /*lParam*/, int32_t /*taskId*/) {}
  virtual void OnVideoChatSDKFilterData(const ns::Data& /*data*/) {}
};

// Text messages.
class VideoChatTextMsgDelegate {
 public:
  virtual ~VideoChatTextMsgDelegate() = default;
  virtual void OnVideoChatTextMessage(int32_t /*fromUserId*/, int32_t /*toUserId*/, bool /*secret*/,
                                      const std::string& /*text*/) {}
};

// What SetVideoPos places the customer's own video on: it gets the capture once placed and
// hears when it is gone (on the main queue).
class VideoChatLocalVideoSink {
 public:
  virtual ~VideoChatLocalVideoSink() = default;
  virtual void OnLocalVideoInit(const std::shared_ptr<CaptureSession>& session) = 0;
  virtual void OnLocalVideoRelease() = 0;
};

// One call on the kit as made.
struct VideoChatCall {
  std::string name;
  std::vector<ns::Value> args;
  // "Name arg, arg"; password arguments as "***".
  std::string text() const;
};

// What the agent does once his camera is opened (the start of the two-way video).
struct VideoChatAgentStep {
  enum class Kind { Text, TransBuffer, TransBufferEx, UserEnter, UserLeave, LinkClose };
  double afterSeconds = 0;
  Kind kind = Kind::Text;
  std::string text;     // the message or the buffer's bytes
  int32_t userId = 0;   // 0: the agent (the room's first user)
};

// The server side of a call.
struct VideoChatScript {
  int32_t loginUserId = 10001;  // the customer's id on the video server
  int32_t loginError = 0;
  int32_t enterRoomError = 0;
  std::vector<int32_t> roomUsers;  // the others in the room; the first is the agent
  std::map<int32_t, std::string> userNames;
  std::vector<VideoChatAgentStep> agent;
};

class VideoChatKit : public ns::Object {
 public:
  std::string className() const override { return "VideoChatKit"; }
  static void InitSDK(int32_t option);
  // The shared kit object.
  static std::shared_ptr<VideoChatKit> getInstance();

  void setNotifyMessageDelegate(std::weak_ptr<VideoChatNotifyMessageDelegate> d);
  void setStateChangeDelegate(std::weak_ptr<VideoChatStateChangeDelegate> d);
  void setTransDataDelegate(std::weak_ptr<VideoChatTransDataDelegate> d);
  void setTextMsgDelegate(std::weak_ptr<VideoChatTextMsgDelegate> d);
  // The user information of the kit's notification, turned into the listeners' event.
  // Unknown or malformed events are dropped.
  void relayNotification(const ns::Dictionary& userInfo);

  void Connect(const std::string& address, int32_t port);
  // Sent once connected (at once when already); without a connection under way the login
  // fails with kNotConnected.
  void Login(const std::string& userName, const std::string& password);
  void EnterRoom(int32_t roomId, const std::string& password);
  // The other users in the room once entered.
  std::vector<int32_t> GetOnlineUser() const;
  std::string GetUserName(int32_t userId) const;
  // The capture sources: one test source.
  std::vector<std::string> EnumVideoCapture() const;
  void SelectVideoCapture(const std::string& device);
  void SetSDKOptionInt(int32_t option, int32_t value);
  void UserSpeakControl(int32_t userId, int32_t open);
  // userId -1: target a VideoChatLocalVideoSink, handed the camera stand-in's capture (352 x
  // 288, the front camera when there is one); another user: target an image view that shows
  // that user's picture while his camera is open.
  void SetVideoPos(int32_t userId, const ns::ObjectRef& target, int32_t left, int32_t top, int32_t right, int32_t bottom);
  void UserCameraControl(int32_t userId, int32_t open);
  void SendTextMessage(int32_t userId, int32_t secret, const std::string& text);
  void LeaveRoom(int32_t roomId);
  void Logout();

  static constexpr int32_t kNotConnected = 100;
  // A connect that has not completed by then fails (on the dispatch clock).
  static constexpr double kConnectTimeoutSeconds = 30;
  static constexpr const char* kTestCaptureName = "kvx Test Capture";
  // The agent's picture.
  static cg::ImagePtr testPattern();

  // Tests and the demo.
  static void setScriptForTesting(VideoChatScript script);
  static VideoChatScript scriptForTesting();
  static std::vector<VideoChatCall> callsForTesting();
  static std::vector<std::string> callTextsForTesting();
  static void clearCallsForTesting();
  // Posts an event as the kit would, on the main queue: {"event": "text", "from": 7, ...}.
  static void postEventForTesting(ns::Dictionary userInfo);
  static bool isConnectedForTesting();
  static void resetForTesting();

  VideoChatKit();
  ~VideoChatKit() override;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace kits
