/*
 * Turns the kits' callbacks into alerts. The callbacks that report something end in showAlert,
 * which shows the alert with alertDelegate() as its delegate and appends a record to one
 * process-wide log that tests read. The alert's tag is what links a callback to the later tap:
 * clickedButtonAtIndex compares it to choose between share2TCWeiboPicContent and respAppContent,
 * both left to the subclass. A QQ login with a token resumes its share directly, without a tap.
 */
#include "kvxShareAnswers.h"

#include "dispatch/TestReset.h"
#include "kvxFormatFill.h"
#include "kvxLogFile.h"

namespace {

// The vector is a function-local static, so it is constructed on first use whatever the order in
// which other static objects are initialised.
std::vector<kvxShareAlertRecord>& shareAlertLog() {
  static std::vector<kvxShareAlertRecord> log;
  return log;
}
// The constant exists only so that its initialiser registers the reset at start-up; the log would
// otherwise carry records from one test into the next.
[[maybe_unused]] const bool kShareAlertLogReset = gcd::registerTestReset("kvxShareAnswers", [] { shareAlertLog().clear(); });

}  // namespace

const std::vector<kvxShareAlertRecord>& kvxShareShownAlerts() { return shareAlertLog(); }

void kvxShareAnswers::showAlert(const std::string& title, const std::string& message, const std::string& button,
                                int64_t tag, std::vector<std::string> others) {
  auto alert = std::make_shared<ui::AlertView>(title, message, alertDelegate(), button, std::move(others));
  alert->setTag(tag);
  alert->show();
  shareAlertLog().push_back({title, message, tag});
}

void kvxShareAnswers::onReq(const kits::WXBaseReq& req) {
  switch (req.kind) {
    case kits::WXReqKind::GetMessage:
      // Nothing is sent back here: the tag makes the tap on this alert call respAppContent, which
      // gives the answer.
      showAlert("微信请求App提供内容", "微信请求App提供内容，App要调用sendResp:GetMessageFromWXResp返回给微信", "OK",
                kWXContentAlertTag);
      break;
    case kits::WXReqKind::ShowMessage:
      showAlert("微信请求App显示内容",
                kvxFillPlaceholders("标题：%@ \n内容：%@ \n附带信息：%@ \n缩略图:%@ bytes\n\n",
                                    {req.message.title, req.message.description, req.messageExt,
                                     std::to_string(req.message.thumbData.size())}),
                "OK");
      break;
    case kits::WXReqKind::LaunchFromWX:
      showAlert("从微信启动", "这是从微信启动的消息", "OK");
      break;
    case kits::WXReqKind::Other:
      break;
  }
}

void kvxShareAnswers::onResp(const kits::WXBaseResp& resp) {
  if (resp.kind != kits::WXRespKind::SendMessage) return;
  showAlert("发送媒体消息结果", "errcode:" + std::to_string(resp.errCode), "OK");
}

void kvxShareAnswers::handleSendResult(int32_t code) {
  const char* text = nullptr;
  // Codes without a text of their own leave before showAlert: 3, 4 and 5 share one message, while
  // 0, 7 and an unknown 99 show nothing.
  switch (code) {
    case kits::EQQAPIQQNOTINSTALLED: text = "未安装手Q"; break;
    case kits::EQQAPIQQNOTSUPPORTAPI: text = "API接口不支持"; break;
    case kits::EQQAPIMESSAGETYPEINVALID:
    case kits::EQQAPIMESSAGECONTENTNULL:
    case kits::EQQAPIMESSAGECONTENTINVALID: text = "发送参数错误"; break;
    case kits::EQQAPIAPPNOTREGISTED: text = "App未注册"; break;
    case kits::EQQAPISENDFAILD: text = "发送失败"; break;
    default: return;  // success, the asynchronous share and unknown codes
  }
  showAlert("错误", text, "取消");
}

void kvxShareAnswers::tencentDidLogin() {
  kvxLogIf(kvxLogBitTrace, "QQ login succeeded");
  auto oauth = tencentOAuth();
  // A login can be reported without a token; that case and a null authorisation object both fall
  // through to the failure message, so no topic is sent.
  if (oauth && !oauth->accessToken().empty()) {
    sendQQZoneTopic();
    return;
  }
  showMessage("登录不成功 没有获取accesstoken");
}

void kvxShareAnswers::tencentDidNotLogin(bool cancelled) { showMessage(cancelled ? "用户取消登录" : "登录失败"); }
void kvxShareAnswers::tencentDidNotNetWork() { showMessage("无网络连接，请设置网络"); }

void kvxShareAnswers::didReceiveRawData(const ns::Data& data, int64_t reqNo) {
  // The check avoids building the string when tracing is off; only the size of the answer is
  // logged, not its content.
  if (kvxLogEnabled(kvxLogBitTrace))
    kvxLogIf(kvxLogBitTrace,
             "Tencent Weibo answer " + std::to_string(reqNo) + ": " + std::to_string(data.size()) + " bytes");
  showMessage("已分享");
}
void kvxShareAnswers::didFailWithError(const std::string& userInfo, int64_t) {
  showMessage(kvxFillPlaceholders("refresh token error, errcode = %@", {userInfo}));
}
void kvxShareAnswers::DidAuthRefreshed() {
  kvxLogIf(kvxLogBitTrace, "Tencent Weibo authorisation succeeded");
  showMessage("重刷授权成功");
}
void kvxShareAnswers::DidAuthRefreshFail() { showMessage("重刷授权失败"); }
void kvxShareAnswers::DidAuthFinished() {
  kvxLogIf(kvxLogBitTrace, "Tencent Weibo authorisation succeeded");
  showAuthMessage();
}
void kvxShareAnswers::DidAuthFailWithError() { showMessage("授权出错"); }
void kvxShareAnswers::request_didFinishLoadingWithResult(const std::string& d) { showAlert("收到网络回调", d, "确定"); }
void kvxShareAnswers::request_didFailWithError(const std::string& d) { showAlert("请求异常", d, "确定"); }

void kvxShareAnswers::showMessage(const std::string& text) { showAlert("", text, "确定"); }
void kvxShareAnswers::showAuthMessage() { showAlert("", "授权成功", "取消", kTCAuthAlertTag, {"继续发表"}); }
void kvxShareAnswers::showInvalidTokenOrOpenIDMessage() { showAlert("api调用失败", "可能授权已过期，请重新获取", "OK"); }

void kvxShareAnswers::clickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
  // Index 0 is the cancel button, so for the authorisation alert only "继续发表", index 1, posts. The
  // content alert has a single button, so its index is not looked at.
  if (alert.tag() == kTCAuthAlertTag && index == 1) share2TCWeiboPicContent();
  else if (alert.tag() == kWXContentAlertTag) respAppContent();
}
