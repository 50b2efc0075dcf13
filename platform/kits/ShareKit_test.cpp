/*
 * Checks that the share kits record what they are given and return the default or the scripted
 * answer. The tests clear nothing themselves, so their counts of one need the kits' registered
 * resets to run in between: the first test leaves a QQ request that would otherwise make the
 * second test's count two.
 */
#include "ShareKit.h"

#include <gtest/gtest.h>

#include "ChatKit.h"

namespace {

using namespace kits;

TEST(ShareKit, WithoutTheAppsEveryKitRecordsAndRefuses) {
  EXPECT_TRUE(WXApi::registerApp("wx01"));
  EXPECT_EQ(ChatKit::shared(ChatKit::Which::WeChat).registeredAppId(), "wx01");
  EXPECT_FALSE(WXApi::isWXAppInstalled());
  WXMediaMessage m;
  m.title = "t";
  m.mediaObject = WXWebpageObject{"https://a.example/x"};
  // Refused but still recorded, which the count and the fields read back below confirm.
  EXPECT_FALSE(WXApi::sendReq({false, m, WXSceneTimeline}));
  ASSERT_EQ(WXApi::sentRequests().size(), 1u);
  EXPECT_EQ(WXApi::sentRequests()[0].scene, WXSceneTimeline);
  EXPECT_EQ(std::get<WXWebpageObject>(WXApi::sentRequests()[0].message.mediaObject).webpageUrl, "https://a.example/x");
  EXPECT_EQ(QQApiInterface::sendReq({QQApiWPAObject{"10001"}, std::nullopt, std::nullopt}), EQQAPIQQNOTINSTALLED);
  EXPECT_FALSE(WeiboSDK::sendRequest({}));
  EXPECT_EQ(WeiboSDK::sentRequests().size(), 1u);
  TencentOAuth oauth("1105", {});
  EXPECT_FALSE(oauth.addShareWithParams({"t", "t", "s", {}, "u"}));
  EXPECT_EQ(oauth.sharedTopics().size(), 1u);
}

TEST(ShareKit, ScriptedAnswersAndTargets) {
  WXApi::setAnswerForTesting(true);
  EXPECT_TRUE(WXApi::sendResp({}));
  EXPECT_EQ(WXApi::sentResponses().size(), 1u);
  // Differs from the default code, so the result below can only come from the script.
  QQApiInterface::setResultForTesting(EQQAPIAPPNOTREGISTED);
  EXPECT_EQ(QQApiInterface::SendReqToQZone({QQApiNewsObject{"u", "t", "d", {}}, std::nullopt, std::nullopt}),
            EQQAPIAPPNOTREGISTED);
  ASSERT_EQ(QQApiInterface::sentRequests().size(), 1u);
  EXPECT_EQ(QQApiInterface::sentRequests()[0].target, QQTarget::QZone);
}

}  // namespace
