/*
 * Keeps an in-process record behind the share kits: a send appends a copy of its request and then
 * returns the scripted result, so a refused send is recorded as well. The WeChat, QQ and Weibo
 * statics share the state behind shareKit(), while a TencentOAuth keeps its topics and its answer
 * in the object itself. The getters of sent requests return the live vectors, so a later send or
 * reset changes what they show and can invalidate references to elements.
 */
#include "ShareKit.h"

#include "ChatKit.h"
#include "dispatch/TestReset.h"

namespace kits {
namespace {

struct ShareKitState {
  std::vector<SendMessageToWXReq> wxRequests;
  std::vector<GetMessageFromWXResp> wxResponses;
  bool wxAnswer = false;
  std::vector<QQSentRequest> qqRequests;
  QQApiSendResultCode qqResult = EQQAPIQQNOTINSTALLED;
  std::vector<WBSendMessageToWeiboRequest> wbRequests;
  bool wbAnswer = false;
};
// Built on first use, so it is ready whatever order the static initialisers of different files run
// in.
ShareKitState& shareKit() {
  static ShareKitState s;
  return s;
}
// Registered during static initialisation. TencentOAuth objects are not touched by these resets,
// and the app id handed to ChatKit is not cleared here.
[[maybe_unused]] const bool kShareKitReset = gcd::registerTestReset("kits share", [] {
  WXApi::resetForTests();
  QQApiInterface::resetForTests();
  WeiboSDK::resetForTests();
});

}  // namespace

bool WXApi::registerApp(const std::string& appId) { return ChatKit::shared(ChatKit::Which::WeChat).registerApp(appId); }
// A scripted acceptance counts as installed too: after setAnswerForTesting(true) this is true even
// if ChatKit reports no app.
bool WXApi::isWXAppInstalled() { return ChatKit::shared(ChatKit::Which::WeChat).isAppInstalled() || shareKit().wxAnswer; }
bool WXApi::sendReq(const SendMessageToWXReq& req) {
  shareKit().wxRequests.push_back(req);
  return shareKit().wxAnswer;
}
bool WXApi::sendResp(const GetMessageFromWXResp& resp) {
  shareKit().wxResponses.push_back(resp);
  return shareKit().wxAnswer;
}
const std::vector<SendMessageToWXReq>& WXApi::sentRequests() { return shareKit().wxRequests; }
const std::vector<GetMessageFromWXResp>& WXApi::sentResponses() { return shareKit().wxResponses; }
void WXApi::setAnswerForTesting(bool accepted) { shareKit().wxAnswer = accepted; }
void WXApi::resetForTests() {
  shareKit().wxRequests.clear();
  shareKit().wxResponses.clear();
  shareKit().wxAnswer = false;
}

QQApiSendResultCode QQApiInterface::sendReq(const SendMessageToQQReq& req) {
  shareKit().qqRequests.push_back({QQTarget::Friend, req});
  return shareKit().qqResult;
}
QQApiSendResultCode QQApiInterface::SendReqToQZone(const SendMessageToQQReq& req) {
  shareKit().qqRequests.push_back({QQTarget::QZone, req});
  return shareKit().qqResult;
}
const std::vector<QQSentRequest>& QQApiInterface::sentRequests() { return shareKit().qqRequests; }
void QQApiInterface::setResultForTesting(QQApiSendResultCode code) { shareKit().qqResult = code; }
void QQApiInterface::resetForTests() {
  shareKit().qqRequests.clear();
  // The default has to be set by name, since a zero would mean EQQAPISENDSUCESS.
  shareKit().qqResult = EQQAPIQQNOTINSTALLED;
}

TencentOAuth::TencentOAuth(std::string appId, std::weak_ptr<TencentSessionDelegate> delegate)
    : appId_(std::move(appId)), delegate_(std::move(delegate)) {}

bool TencentOAuth::addShareWithParams(const TCAddShareDic& params) {
  topics_.push_back(params);
  return addShareAnswer_;
}

bool WeiboSDK::sendRequest(const WBSendMessageToWeiboRequest& req) {
  shareKit().wbRequests.push_back(req);
  return shareKit().wbAnswer;
}
const std::vector<WBSendMessageToWeiboRequest>& WeiboSDK::sentRequests() { return shareKit().wbRequests; }
void WeiboSDK::setAnswerForTesting(bool accepted) { shareKit().wbAnswer = accepted; }
void WeiboSDK::resetForTests() {
  shareKit().wbRequests.clear();
  shareKit().wbAnswer = false;
}

}  // namespace kits
