/*
 * Drives the answer callbacks on a real panel and on the fixed-content delegate, then compares the
 * alert log and what the kits' test doubles recorded. The panel comes from a subclass that counts
 * Tencent Weibo posts instead of making them. Alerts accumulate in the log during a test, so
 * checks read the newest record or compare the size before and after a call. Taps go through the
 * alert's buttons, which covers the tag dispatch as well as the texts.
 */
#include "kvxShareAnswers.h"

#include "KVXShareContentDelegate.h"
#include "kvxShareTestSupport_test.h"

namespace {

using sharetest::ShareFixture;

// The panel, counting the posts its Tencent Weibo continuation would make.
class CountingSharePanel : public KVXShareView {
 public:
  int posts = 0;
  void share2TCWeiboPicContent() override { ++posts; }
};

struct ShareAnswersTest : ShareFixture {
  std::shared_ptr<CountingSharePanel> panel;
  void SetUp() override {
    // The base set-up comes first because the panel is built in the screen's window.
    ShareFixture::SetUp();
    panel = std::make_shared<CountingSharePanel>();
    panel->initWithTitle("分享到", std::static_pointer_cast<ui::View>(screen.window));
    // These values reappear in the expectations below: "t" as title, "d" as description or
    // summary, and the address as url.
    ns::Dictionary info;
    info.set("title", ns::Value("t"));
    info.set("message", ns::Value("d"));
    info.set("url", ns::Value("https://a.example/x"));
    panel->setShareInfo(info);
  }
  void dismissAlerts() {
    for (auto& a : ui::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(a->cancelButtonIndex(), false);
    settle();
  }
};

TEST_F(ShareAnswersTest, QQResultCodesAsATable) {
  // A null text means that the code must stay silent, as for success (0), 7 and the unknown 99.
  const std::pair<int32_t, const char*> cases[] = {
      {0, nullptr}, {7, nullptr}, {1, "未安装手Q"}, {2, "API接口不支持"}, {3, "发送参数错误"}, {4, "发送参数错误"},
      {5, "发送参数错误"}, {6, "App未注册"}, {-1, "发送失败"}, {99, nullptr}};
  for (const auto& [code, text] : cases) {
    // Dismissing an alert does not shorten the log, so each row measures its own growth: exactly
    // one record for a code with a text, none otherwise.
    const size_t before = kvxShareShownAlerts().size();
    panel->handleSendResult(code);
    if (!text) {
      EXPECT_EQ(kvxShareShownAlerts().size(), before) << code;
      continue;
    }
    ASSERT_EQ(kvxShareShownAlerts().size(), before + 1) << code;
    EXPECT_EQ(kvxShareShownAlerts().back().title, "错误");
    EXPECT_EQ(kvxShareShownAlerts().back().message, text);
    EXPECT_EQ(ui::AlertView::visibleAlerts().back()->buttonTitleAtIndex(0), "取消");
    // Clears the screen so that the next row's visibleAlerts().back() is the alert of that row.
    dismissAlerts();
  }
}

TEST_F(ShareAnswersTest, AQQZoneShareReportsTheKitsCode) {
  // Forces the kit's result, so the test covers the path from share2QQZone through
  // handleSendResult to the alert.
  kits::QQApiInterface::setResultForTesting(kits::EQQAPIAPPNOTREGISTED);
  panel->share2QQZone();
  EXPECT_EQ(lastAlertText(), "App未注册");
}

TEST_F(ShareAnswersTest, WeChatsContentRequestIsAnsweredWithTheAppExtendObjectAfterOK) {
  panel->onReq({kits::WXReqKind::GetMessage, {}, ""});
  ASSERT_FALSE(kvxShareShownAlerts().empty());
  EXPECT_EQ(kvxShareShownAlerts().back().title, "微信请求App提供内容");
  EXPECT_EQ(kvxShareShownAlerts().back().tag, 1000);
  // Showing the alert must not answer WeChat yet; the response appears only after the tap, through
  // clickedButtonAtIndex and respAppContent.
  EXPECT_TRUE(kits::WXApi::sentResponses().empty());
  tapAlertButton("OK");
  ASSERT_EQ(kits::WXApi::sentResponses().size(), 1u);
  const auto& resp = kits::WXApi::sentResponses()[0];
  EXPECT_FALSE(resp.bText);
  EXPECT_EQ(resp.message.title, "t");
  EXPECT_EQ(resp.message.description, "d");
  const auto& ext = std::get<kits::WXAppExtendObject>(resp.message.mediaObject);
  EXPECT_EQ(ext.extInfo, "<xml>extend info</xml>");
  EXPECT_EQ(ext.url, "https://a.example/x");
  // The attached file is 102400 zero bytes, that is 100 x 1024.
  EXPECT_EQ(ext.fileData, ns::Data(102400, 0));
}

TEST_F(ShareAnswersTest, WeChatsOtherRequestsAndResponses) {
  kits::WXBaseReq show{kits::WXReqKind::ShowMessage, {}, "ext"};
  show.message.title = "T";
  show.message.description = "D";
  // Twelve bytes of thumbnail must come out as "12 bytes": the text reports the size, not the
  // data.
  show.message.thumbData = ns::Data(12, 1);
  panel->onReq(show);
  EXPECT_EQ(kvxShareShownAlerts().back().title, "微信请求App显示内容");
  EXPECT_EQ(lastAlertText(), "标题：T \n内容：D \n附带信息：ext \n缩略图:12 bytes\n\n");
  panel->onReq({kits::WXReqKind::LaunchFromWX, {}, ""});
  EXPECT_EQ(lastAlertText(), "这是从微信启动的消息");
  // Both calls with kind Other must leave this count unchanged.
  const size_t n = kvxShareShownAlerts().size();
  panel->onReq({kits::WXReqKind::Other, {}, ""});
  panel->onResp({kits::WXRespKind::Other, 0});
  EXPECT_EQ(kvxShareShownAlerts().size(), n);
  // The code is printed as it is, sign included, so -2 gives "errcode:-2".
  panel->onResp({kits::WXRespKind::SendMessage, -2});
  EXPECT_EQ(kvxShareShownAlerts().back().title, "发送媒体消息结果");
  EXPECT_EQ(lastAlertText(), "errcode:-2");
}

TEST_F(ShareAnswersTest, QQLoginEventsAndTheTopicThatFollowsALogin) {
  // This is the object the panel itself consults: the token set on it below changes what the
  // panel's tencentDidLogin does.
  auto oauth = KVXShareObject::tencentOAuthWithAppID("", {});
  ASSERT_TRUE(oauth);
  panel->tencentDidLogin();
  EXPECT_EQ(lastAlertText(), "登录不成功 没有获取accesstoken");
  EXPECT_TRUE(oauth->sharedTopics().empty());
  oauth->setAccessTokenForTesting("tok");
  panel->tencentDidLogin();
  // The topic is recorded even though the kit refuses it, so the content can be checked along with
  // the failure alert. Once the answer is set to true, the same login ends in "分享成功".
  ASSERT_EQ(oauth->sharedTopics().size(), 1u);
  EXPECT_EQ(oauth->sharedTopics()[0].title, "t");
  EXPECT_EQ(oauth->sharedTopics()[0].comment, "t");
  EXPECT_EQ(oauth->sharedTopics()[0].summary, "d");
  EXPECT_EQ(oauth->sharedTopics()[0].url, "https://a.example/x");
  EXPECT_EQ(kvxShareShownAlerts().back().title, "api调用失败");
  EXPECT_EQ(lastAlertText(), "可能授权已过期，请重新获取");
  oauth->setAddShareAnswerForTesting(true);
  panel->tencentDidLogin();
  EXPECT_EQ(lastAlertText(), "分享成功");
  panel->tencentDidNotLogin(true);
  EXPECT_EQ(lastAlertText(), "用户取消登录");
  panel->tencentDidNotLogin(false);
  EXPECT_EQ(lastAlertText(), "登录失败");
  panel->tencentDidNotNetWork();
  EXPECT_EQ(lastAlertText(), "无网络连接，请设置网络");
}

TEST_F(ShareAnswersTest, OnlyContinueAfterTheAuthorisationPosts) {
  panel->DidAuthFinished();
  EXPECT_EQ(lastAlertText(), "授权成功");
  EXPECT_EQ(kvxShareShownAlerts().back().tag, 1001);
  // Cancel is index 0 and must not post; "继续发表" is index 1 and raises the counter to 1.
  tapAlertButton("取消");
  EXPECT_EQ(panel->posts, 0);
  panel->DidAuthFinished();
  tapAlertButton("继续发表");
  EXPECT_EQ(panel->posts, 1);
  // The other Tencent Weibo events are plain messages.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { panel->DidAuthRefreshed(); }, "重刷授权成功"},
      {[&] { panel->DidAuthRefreshFail(); }, "重刷授权失败"},
      {[&] { panel->DidAuthFailWithError(); }, "授权出错"},
      {[&] { panel->didReceiveRawData(ns::Data{'{', '}'}, 3); }, "已分享"},
      {[&] { panel->didFailWithError("{code=5}", 3); }, "refresh token error, errcode = {code=5}"},
      {[&] { panel->request_didFailWithError("timed out"); }, "timed out"},
  };
  // The row order matters: the title checked after the loop belongs to the last row, the failed
  // request.
  for (const auto& [fire, text] : cases) {
    fire();
    EXPECT_EQ(lastAlertText(), text);
  }
  EXPECT_EQ(kvxShareShownAlerts().back().title, "请求异常");
  const size_t n = kvxShareShownAlerts().size();
  panel->DidAuthCanceled();
  EXPECT_EQ(kvxShareShownAlerts().size(), n);
}

TEST_F(ShareAnswersTest, TheFixedContentDelegateSharesTheAppsNameAndHomePage) {
  setting("kvxShareAppName", ns::Value("演示"));
  setting("kvxShareHomePage", ns::Value("https://home.example/"));
  setting("kvxQQAppID", ns::Value("1100000001"));
  // The settings are in place before the reset, so the authorisation object obtained afterwards
  // carries the configured id even though "x" is asked for.
  KVXShareObject::resetForTests();
  auto d = KVXShareContentDelegate::shareDelegate();
  EXPECT_EQ(d, KVXShareContentDelegate::shareDelegate());
  EXPECT_EQ(KVXShareObject::tencentOAuthWithAppID("x", {})->appId(), "1100000001");

  d->sendWeixinAppContentwithScene(kits::WXSceneTimeline);
  // The kit records a request before its answer counts, so the message can be inspected although
  // the send was refused.
  ASSERT_EQ(kits::WXApi::sentRequests().size(), 1u);
  const auto& m = kits::WXApi::sentRequests()[0].message;
  EXPECT_EQ(m.title, "演示");
  EXPECT_EQ(m.description, "演示");
  EXPECT_EQ(std::get<kits::WXAppExtendObject>(m.mediaObject).url, "https://home.example/");
  EXPECT_EQ(lastAlertText(), "尚未安装微信");  // the kit refused
  kits::WXApi::setAnswerForTesting(true);
  // With the kit now accepting, respAppContent must send its response without adding an alert.
  const size_t n = kvxShareShownAlerts().size();
  d->respAppContent();
  EXPECT_EQ(kits::WXApi::sentResponses().size(), 1u);
  EXPECT_EQ(kvxShareShownAlerts().size(), n);

  d->share2QQZone();
  const auto& news = std::get<kits::QQApiNewsObject>(kits::QQApiInterface::sentRequests().back().req.message);
  EXPECT_EQ(news.url, "https://home.example/");
  EXPECT_EQ(news.title, "演示");
  EXPECT_EQ(lastAlertText(), "未安装手Q");
  d->share2Weibo();
  EXPECT_EQ(kits::WeiboSDK::sentRequests().back().message.text, "演示 https://home.example/");
  // The two texts differ in spacing: the Weibo message has one space before the address, this
  // content has two.
  EXPECT_EQ(d->tcWeiboPostParams().find("content")->stringValue(), "演示  https://home.example/");
}

TEST_F(ShareAnswersTest, TheFixedContentDefaultsAreTheMainTitleAndTheDefaultShareAddress) {
  EXPECT_EQ(KVXShareContentDelegate::displayName(), "KVX证券");
  // The address is looked up on each call: "lumivest" while nothing is configured, then the new
  // setting without any reset.
  EXPECT_EQ(KVXShareContentDelegate::homePage(), "lumivest");
  setting("kvxDefaultShareURL", ns::Value("https://share.example/"));
  EXPECT_EQ(KVXShareContentDelegate::homePage(), "https://share.example/");
}

}  // namespace
