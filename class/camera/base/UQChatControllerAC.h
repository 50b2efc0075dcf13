#pragma once
// The video witness of remote account opening: a full-screen modal screen that lines the
// customer up for a witness agent through the queue service while the wait screen covers it,
// then, once the queue hands out a room ("address:port:room"), connects to that video server
// through the video-chat kit, logs in, enters the room, streams the customer's camera and
// microphone to the agent and shows the agent's video and captions, and ends on the agent's
// verdict, the user's hang-up or a failure. Only the verdict is reported to the opener
// (jqChatDelegateResult, after the dismissal); every other end just dismisses.
//
// Every queue request is the host ("<hostUrl>;jsessionid=<id>?") followed by its query, each
// value escaped by encodeToPercentEscapeString; the host is never logged, nor are the video
// service's passwords (settings, UQChatSettings.h).
//
// Promises: main queue only, every timer on the dispatch clock; at most one failure alert at
// a time (the agent's forced message aside); verdicts only from the agent in the room and
// only with "SYS:"; the kit's teardown runs on a background queue after the dismissal, and a
// new call waits for it before it touches the shared kit.
//
//   auto call = std::make_shared<UQChatControllerAC>();
//   call->initChatWithDelegate(opener, "https://q.example/servlet;jsessionid=S1?", "10001", "样例",
//                              "0101", 1);
//   opener->presentViewController(call, true);   // queues at once
//   // ... opener->jqChatDelegateResult("SYS:0|通过", "10001", false, "-1") after the dismissal
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UQChatService.h"
#include "UQChatWaitCtl.h"
#include "dispatch/Timer.h"
#include "kits/VideoChatKit.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/ViewController.h"

// How the call screen reports the agent's verdict to its opener.
class UQChatResultDelegate {
 public:
  virtual ~UQChatResultDelegate() = default;
  virtual void jqChatDelegateResult(const std::string& result, const std::string& userId, bool isDone,
                                    const std::string& statusCode) = 0;
};

class UQChatControllerAC : public ui::ViewController,
                           public kits::VideoChatNotifyMessageDelegate,
                           public kits::VideoChatStateChangeDelegate,
                           public kits::VideoChatTransDataDelegate,
                           public kits::VideoChatTextMsgDelegate,
                           public kits::VideoChatLocalVideoSink,
                           public UQChatServiceDelegate,
                           public UQChatWaitDelegate,
                           public ui::AlertViewDelegate {
 public:
  std::string className() const override { return "UQChatControllerAC"; }
  UQChatControllerAC();
  ~UQChatControllerAC() override;

  // The opener (an object answering UQChatResultDelegate, or the by-name operation
  // "jqChatDelegateResult:forUserId:isDone:statusCode:"), the host and the customer.
  void initChatWithDelegate(std::weak_ptr<ns::Object> delegate, const std::string& hostUrl, const std::string& userId,
                            const std::string& nickName, const std::string& orgId, int64_t userType);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  bool shouldAutorotate() const override { return false; }

  // The wait screen's cancel.
  bool endRequest() override;
  bool endConn() override;
  // One line-up reply.
  void chatServiceRequestLineUp(const ns::Value& result, const std::optional<std::string>& error) override;

  // The kit's events.
  void OnVideoChatConnect(bool success) override;
  void OnVideoChatLogin(int32_t userId, int32_t errorCode) override;
  void OnVideoChatEnterRoom(int32_t roomId, int32_t errorCode) override;
  void OnVideoChatOnlineUser(int32_t userCount, int32_t roomId) override;
  void OnVideoChatUserEnterRoom(int32_t userId) override;
  void OnVideoChatUserLeaveRoom(int32_t userId) override;
  void OnVideoChatLinkClose(int32_t errorCode) override;
  void OnVideoChatMicStateChange(int32_t userId, bool open) override;
  void OnVideoChatCameraStateChange(int32_t userId, int32_t state) override;
  void OnVideoChatActiveStateChange(int32_t userId, int32_t state) override;
  void OnVideoChatP2PConnectState(int32_t userId, int32_t state) override;
  void OnVideoChatVideoSizeChange(int32_t userId, int32_t width, int32_t height) override;
  void OnVideoChatTransFile(int32_t userId, const std::string& fileName, const std::string& tempFilePath,
                            int32_t fileLength, int32_t wParam, int32_t lParam, int32_t taskId) override;
  void OnVideoChatTransBuffer(int32_t userId, const ns::Data& data) override;
  void OnVideoChatTransBufferEx(int32_t userId, const ns::Data& data, int32_t wParam, int32_t lParam,
                                int32_t taskId) override;
  void OnVideoChatSDKFilterData(const ns::Data& data) override;
  void OnVideoChatTextMessage(int32_t fromUserId, int32_t toUserId, bool secret, const std::string& text) override;
  void OnLocalVideoInit(const std::shared_ptr<kits::CaptureSession>& session) override;
  void OnLocalVideoRelease() override;

  void clickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

  void begin();
  void startLineingUp();
  void stopLineingUp();
  void writeLogDescription(const std::string& step);
  // UTF-8 percent-encoding that leaves only letters, digits, "-", "." and "_".
  static std::string encodeToPercentEscapeString(const std::string& text);
  // The three request URLs.
  std::string lineUpURL() const;
  std::string cancelURL() const;
  std::string stepURL(const std::string& step) const;
  void checkNetStatus();
  void startCount();
  void showCountDown();
  void showVideoConnectedFailed();
  void startVideo();
  void updateTopNumStr(const std::optional<std::string>& name);
  // The line above the agent's video, its backing as wide as its text.
  void setTopText(const std::string& text);
  void showServerStr(const std::optional<std::string>& text);
  void ShowServerStr(const std::optional<std::string>& text);
  void clearServerMsg();
  void showWait();
  void hidWait();
  void addlog(const std::string& line);
  void doEndBut();
  void end(const std::string& verdict);
  void endE();
  void doChangeCam();
  void registNotifyHandle();
  void showTipsAlert();
  // The verdict of an extended buffer's text (nullopt without "SYS:").
  static std::optional<std::string> extendedVerdict(const std::string& text);

  // Fields, in the system's order.
  std::weak_ptr<ns::Object> delegate;
  std::shared_ptr<kits::VideoChatKit> kit;
  std::shared_ptr<UQChatService> service;
  std::shared_ptr<kits::CaptureVideoPreviewLayer> localVideoSurface;
  std::shared_ptr<ui::ImageView> remoteVideoSurface;
  std::shared_ptr<ui::TextView> logView;  // none is made: the lines go nowhere
  std::shared_ptr<UQChatWaitCtl> waitCtl;
  bool needWaiting = false;
  bool isDone = false;
  bool startVideoFlag = false;
  bool alertViewFlag = false;
  bool hasBranch = false;
  bool bNotifyFlag = false;
  std::string result;
  std::string hostUrl, userId, nickName, orgId;
  std::string level, origin;
  std::string roomId;
  std::string phoneModel;
  gcd::TimerSource waitTime, countDownTime, branchTime, netStatusTime, vConnectedTime;
  std::shared_ptr<ui::Label> topLab, bottomLab;
  std::shared_ptr<ui::Button> endBut;
  int32_t nCountDown = 20;
  int32_t aExit = 0;
  bool isCancelLineUp = false;
  bool isCallExit = false;
  bool isConnecting = false;
  cg::Rect localViewframe;
  int32_t selfUserid = 0;
  int32_t remoteUserId = 0;
  int64_t bType = 1;

  // Tests: teardowns queued and not yet finished.
  static int pendingTeardownsForTesting();
  // Tests: waits until every queued teardown has finished.
  static void drainTeardownsForTesting();
  // Tests: teardowns not yet begun wait until released (a slow kit); the test clock does not
  // wait for them meanwhile.
  static void holdTeardownsForTesting(bool hold);

 private:
  void setUpKit();
  void showAlert(const std::string& title, const std::string& message, int64_t tag,
                 std::vector<std::string> others = {});
  void finish(std::optional<std::string> verdict);
  void dismissWith(std::optional<std::string> verdict);
  void stopTimers();
  void endVideo();
  void nextLineUp(double seconds);
  std::shared_ptr<UQChatControllerAC> self();
  bool observing_ = false;
  bool dismissing_ = false;
  // An end that came while the screen was still sliding in: it closes once it is shown.
  std::optional<std::optional<std::string>> endWhenShown_;
};

// Registers "UQChatControllerAC" by name with "initChatWithDelegate:hostUrl:userId:nickName:
// orgId:userType:" (delegate, host, user id, name, branch, business type), as the page router
// makes it for message 10050.
void kvxRegisterVideoWitnessScreens();
