#pragma once
// Stand-ins of the share kits of the chat and social apps: WeChat's (WXApi with its
// message objects and scenes), QQ's (the authorisation object, the interface that sends to
// a friend, to QQ zone or opens a chat) and Weibo's. No such app exists on this platform:
// each kit records what it was asked to send, answers with the result a test (or the host)
// scripted, and by default reports that the app is not installed. The apps' own calls back
// into this app (requests from WeChat, QQ login events, Weibo responses) are what tests
// deliver to the delegates directly. Main queue only.
//
//   kits::WXMediaMessage m;
//   m.title = "上证指数";
//   m.mediaObject = kits::WXWebpageObject{"https://example.org/a"};
//   kits::WXApi::sendReq(kits::SendMessageToWXReq{false, m, kits::WXSceneTimeline});
//   kits::WXApi::sentRequests().back().scene;   // 1
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/Value.h"

namespace kits {

// --- WeChat ---

inline constexpr int32_t WXSceneSession = 0;
inline constexpr int32_t WXSceneTimeline = 1;

struct WXWebpageObject {
  std::string webpageUrl;
};
struct WXImageObject {
  ns::Data imageData;
};
struct WXAppExtendObject {
  std::string extInfo;
  std::string url;
  ns::Data fileData;
};
using WXMediaObject = std::variant<std::monostate, WXWebpageObject, WXImageObject, WXAppExtendObject>;

struct WXMediaMessage {
  std::string title;
  std::string description;
  ns::Data thumbData;
  WXMediaObject mediaObject;
};

struct SendMessageToWXReq {
  bool bText = false;
  WXMediaMessage message;
  int32_t scene = WXSceneSession;
};
struct GetMessageFromWXResp {
  bool bText = false;
  WXMediaMessage message;
};

// What WeChat asks of the app.
enum class WXReqKind { GetMessage, ShowMessage, LaunchFromWX, Other };
struct WXBaseReq {
  WXReqKind kind = WXReqKind::Other;
  WXMediaMessage message;  // ShowMessage: the content to show
  std::string messageExt;  // ShowMessage: the media object's extra information
};
// What WeChat answers the app.
enum class WXRespKind { SendMessage, Other };
struct WXBaseResp {
  WXRespKind kind = WXRespKind::Other;
  int32_t errCode = 0;
};

class WXApiDelegate {
 public:
  virtual ~WXApiDelegate() = default;
  virtual void onReq(const WXBaseReq& /*req*/) {}
  virtual void onResp(const WXBaseResp& /*resp*/) {}
};

class WXApi {
 public:
  // Recorded with the chat-app kit's registration; true.
  static bool registerApp(const std::string& appId);
  static bool isWXAppInstalled();
  // Recorded; the scripted answer (false while no app is installed).
  static bool sendReq(const SendMessageToWXReq& req);
  static bool sendResp(const GetMessageFromWXResp& resp);
  static const std::vector<SendMessageToWXReq>& sentRequests();
  static const std::vector<GetMessageFromWXResp>& sentResponses();
  // Tests: what sendReq and sendResp answer from now on.
  static void setAnswerForTesting(bool accepted);
  static void resetForTests();
};

// --- QQ ---

// Send result codes of the QQ interface.
enum QQApiSendResultCode : int32_t {
  EQQAPISENDSUCESS = 0,
  EQQAPIQQNOTINSTALLED = 1,
  EQQAPIQQNOTSUPPORTAPI = 2,
  EQQAPIMESSAGETYPEINVALID = 3,
  EQQAPIMESSAGECONTENTNULL = 4,
  EQQAPIMESSAGECONTENTINVALID = 5,
  EQQAPIAPPNOTREGISTED = 6,
  EQQAPIAPPSHAREASYNC = 7,
  EQQAPISENDFAILD = -1,
};

struct QQApiNewsObject {
  std::string url;
  std::string title;
  std::string description;
  ns::Data previewImageData;
};
struct QQApiImageObject {
  ns::Data data;
  ns::Data previewImageData;
  std::string title;
  std::string description;
};
struct QQApiImageArrayForQZoneObject {
  std::vector<ns::Data> imageDataArray;
  std::string title;
};
struct QQApiWPAObject {
  std::string uin;  // the QQ number to chat with
};
using QQApiObject = std::variant<std::monostate, QQApiNewsObject, QQApiImageObject, QQApiImageArrayForQZoneObject,
                                 QQApiWPAObject>;

struct SendMessageToQQReq {
  QQApiObject message;
  // The chat request's own title and text.
  std::optional<std::string> title;
  std::optional<std::string> text;
};

// Where a request went.
enum class QQTarget { Friend, QZone };
struct QQSentRequest {
  QQTarget target = QQTarget::Friend;
  SendMessageToQQReq req;
};

class QQApiInterface {
 public:
  static QQApiSendResultCode sendReq(const SendMessageToQQReq& req);
  static QQApiSendResultCode SendReqToQZone(const SendMessageToQQReq& req);
  static const std::vector<QQSentRequest>& sentRequests();
  // Tests: the code the next sends answer (by default "not installed").
  static void setResultForTesting(QQApiSendResultCode code);
  static void resetForTests();
};

class TencentSessionDelegate {
 public:
  virtual ~TencentSessionDelegate() = default;
  virtual void tencentDidLogin() {}
  virtual void tencentDidNotLogin(bool /*cancelled*/) {}
  virtual void tencentDidNotNetWork() {}
};

// The QQ-zone topic of a share.
struct TCAddShareDic {
  std::string title;
  std::string comment;
  std::string summary;
  std::vector<std::string> images;
  std::string url;
};

class TencentOAuth {
 public:
  TencentOAuth(std::string appId, std::weak_ptr<TencentSessionDelegate> delegate);
  const std::string& appId() const { return appId_; }
  const std::weak_ptr<TencentSessionDelegate>& sessionDelegate() const { return delegate_; }
  const std::string& accessToken() const { return accessToken_; }
  // Tests: the token a login left.
  void setAccessTokenForTesting(std::string t) { accessToken_ = std::move(t); }
  // Recorded; the scripted answer (false: refused, as with no login behind it).
  bool addShareWithParams(const TCAddShareDic& params);
  const std::vector<TCAddShareDic>& sharedTopics() const { return topics_; }
  void setAddShareAnswerForTesting(bool accepted) { addShareAnswer_ = accepted; }

 private:
  std::string appId_;
  std::weak_ptr<TencentSessionDelegate> delegate_;
  std::string accessToken_;
  std::vector<TCAddShareDic> topics_;
  bool addShareAnswer_ = false;
};

// --- Weibo ---

struct WBMessageObject {
  std::string text;
  ns::Data imageData;  // the picture of its image object
};
struct WBSendMessageToWeiboRequest {
  WBMessageObject message;
  ns::Dictionary userInfo;
};
struct WBBaseResponse {
  int32_t statusCode = 0;
  std::string description;
};

class WeiboSDKDelegate {
 public:
  virtual ~WeiboSDKDelegate() = default;
  virtual void didReceiveWeiboResponse(const WBBaseResponse& /*response*/) {}
};

class WeiboSDK {
 public:
  // Recorded; the scripted answer (false while no app is installed).
  static bool sendRequest(const WBSendMessageToWeiboRequest& req);
  static const std::vector<WBSendMessageToWeiboRequest>& sentRequests();
  static void setAnswerForTesting(bool accepted);
  static void resetForTests();
};

}  // namespace kits
