// The account-opening pages' functions in the application hook's part: the loading
// animation, the account-opening page, text messages, the video witness and the photo, with
// recording fakes of their screens on the test clock.
#include "kvxPageRoutes.h"

#include <gtest/gtest.h>

#include "KVXUIMessageBox.h"
#include "kits/MessageCompose.h"
#include "kvxRouterAllowList.h"
#include "kvxSystermTestSupport_test.h"
#include "kvxUIBaseVCOtherMsg.h"
#include "ui/Alert.h"

namespace {

using namespace systest;

const bool kResetPageHookComposer =
    kvx::testing::registerReset("kvxPageHookRoutes_test", [] { kits::MessageComposeViewController::resetForTests(); });

struct PageHookTest : RouterFixture {
  void SetUp() override {
    RouterFixture::SetUp();
    kvxRegisterPageScreenRoutes();
    for (const char* n : {"QuvelWebViewController", "kvxCameraViewController", "UQChatControllerAC"}) registerScreen(n);
    kvxRegisterClass("QuvelWebViewNavigationViewController", "UINavigationController",
                     [] { return std::make_shared<FakeNav>("QuvelWebViewNavigationViewController"); });
    registerObject("LoadingGifManager");
  }
  static int64_t hook(int64_t n, const ns::Value& w = ns::Value(), const ns::Value& l = ns::Value()) {
    return kvxUIBaseVCOtherMsg::OnMsg(n, w, l);
  }
};

TEST_F(PageHookTest, PagesMayAskForTheFunctionsAndAnyCallerForTheAccountOpeningPage) {
  using A = kvxOutsideAccess;
  for (auto [n, a] : {std::pair{8801, A::PageFunction},
                      {8810, A::Screen},
                      {10020, A::PageFunction},
                      {10050, A::PageFunction},
                      {10051, A::PageFunction}})
    EXPECT_EQ(kvxOutsideAccessOf(n), a) << n;
}

TEST_F(PageHookTest, LoadingAnimationAndAccountOpeningPage) {
  auto manager = kvxCreateObjectAs<FakeObject>("LoadingGifManager");
  kvxRegisterClassSelector("LoadingGifManager", "sharedManager", [&](const ns::Array&) { return ns::Value(manager); });
  EXPECT_EQ(hook(8801, ns::Value("show=1")), 1);
  EXPECT_EQ(hook(8801, ns::Value("show=0")), 1);
  ASSERT_EQ(manager->calls.size(), 2u);
  EXPECT_EQ(manager->calls[0].selector, "show");
  EXPECT_EQ(manager->calls[1].selector, "hide");

  EXPECT_EQ(hook(8810, ns::Value("url=https%3A%2F%2Fkh.example%2Fopen%3Furl%3Dx")), 0);  // the router goes on
  auto page = lastMade("QuvelWebViewController");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->arg("initWithUrl:"), ns::Value("https://kh.example/open?x"));
  EXPECT_EQ(page->navigationController()->className(), "QuvelWebViewNavigationViewController");
  EXPECT_EQ(tabs->presentedViewController().get(), page->navigationController());

  // Never this machine (its cookie ignores ports), however spelled; nor a web address an app
  // link or a push names.
  const size_t made = madeCount("QuvelWebViewController");
  for (const char* url : {"url=http://localhost:8002/kh.html", "url=http%3A%2F%2F127.0.0.1%3A8004%2F",
                          "url=http://localhost:8002\\@kh.example/", "url=http://0x7f.1:8002/",
                          // without a page nothing is presented
                          "", "url="})
    EXPECT_EQ(hook(8810, ns::Value(url)), 0) << url;
  {
    kvxMsgOriginScope scope(kvxMsgOrigin::AppLink);
    EXPECT_EQ(hook(8810, ns::Value("url=https%3A%2F%2Fkh.example%2Fopen")), 0);
  }
  EXPECT_EQ(madeCount("QuvelWebViewController"), made);
}

TEST_F(PageHookTest, TextMessages) {
  kits::MessageComposeViewController::setAvailableForTesting(false);
  EXPECT_EQ(hook(10020, ns::Value("content=hi&&mobilecode=10086")), 0);
  settle();
  auto alert = std::dynamic_pointer_cast<ui::AlertController>(tabs->presentedViewController());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message, "iOS版本过低（iOS4.0以后）");
  ASSERT_EQ(alert->actions().size(), 2u);
  EXPECT_EQ(alert->actions()[0]->title, "确定");
  EXPECT_EQ(alert->actions()[1]->title, "取消");
  alert->pressAction(0);
  settle();

  kits::MessageComposeViewController::setAvailableForTesting(true);
  EXPECT_EQ(hook(10020, ns::Value("content=hi&&mobilecode=10086")), 0);
  settle();
  alert = std::dynamic_pointer_cast<ui::AlertController>(tabs->presentedViewController());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "该设备没有发送短信的功能~");
  ASSERT_EQ(alert->actions().size(), 1u);
  alert->pressAction(0);
  settle();

  kits::MessageComposeViewController::setCanSendTextForTesting(true);
  EXPECT_EQ(hook(10020, ns::Value("content=%E4%BD%A0%E5%A5%BD&&mobilecode=10086")), 0);
  settle();
  auto composer = std::dynamic_pointer_cast<kits::MessageComposeViewController>(tabs->presentedViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->body, "你好");
  EXPECT_EQ(composer->recipients, std::vector<std::string>{"10086"});
  composer->send();  // the top screen, its delegate, closes it and tells the result
  settle();
  EXPECT_EQ(tabs->presentedViewController(), nullptr);
  auto boxes = KVXUIMessageBox::shownBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back()->m_nsContent(), "发送成功");
}

TEST_F(PageHookTest, VideoWitnessAndPhotoCapture) {
  EXPECT_EQ(hook(10048), 1);
  EXPECT_EQ(hook(10050, ns::Value("type=1&&hostUrl=%3F%3Fhttps%3A%2F%2Fq.example%2Fq%3F&&jsessionIdpram=S1&&userId=u&&"
                                  "nickName=n&&orgId=o")),
            1);
  auto call = lastMade("UQChatControllerAC");
  ASSERT_TRUE(call);
  auto args = call->last("initChatWithDelegate:hostUrl:userId:nickName:orgId:userType:");
  ASSERT_EQ(args.size(), 6u);
  EXPECT_EQ(args[0].object(), home->topViewController());
  EXPECT_EQ(args[1], ns::Value("https://q.example/q;jsessionid=S1?"));
  EXPECT_EQ(args[2], ns::Value("u"));
  EXPECT_EQ(args[5], ns::Value(1));  // no user type: 1
  EXPECT_EQ(tabs->presentedViewController(), call);
  tabs->dismissViewControllerAnimated(false);
  settle();

  // Any other type is a photo capture with the same parameters.
  EXPECT_EQ(hook(10050, ns::Value("type=2&&url=back.htm%3Ftype%3D1%26val%3Dup.do")), 1);
  auto camera = lastMade("kvxCameraViewController");
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->arg("setNPicType:"), ns::Value(1));  // "url" is read raw: no "?" before its first "&"
  tabs->dismissViewControllerAnimated(false);
  settle();
  struct Case {
    const char* params;
    int64_t kind;
    const char* up;
    const char* back;
  };
  const Case cases[] = {
      {"url=back.htm?type=1&val=up.do", 0, "up.do", "back.htm?type=1"},
      {"url=back.htm?type=2&val=up.do", 1, "up.do", "back.htm?type=2"},
      {"url=back.htm&val=up.do", 1, "up.do", "back.htm"},
      {"url=back.htm?x=1&&type=1", 1, "", "back.htm?x=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    EXPECT_EQ(hook(10051, ns::Value(c.params)), 1);
    auto cam = lastMade("kvxCameraViewController");
    EXPECT_EQ(cam->arg("setNPicType:"), ns::Value(c.kind));
    EXPECT_EQ(cam->arg("setNsURL:").stringValue(), c.up);
    EXPECT_EQ(cam->arg("setBackURL:"), ns::Value(c.back));
    EXPECT_EQ(cam->arg("setKvxDelegate:").object(), home->topViewController());
    tabs->dismissViewControllerAnimated(false);
    settle();
  }
}

}  // namespace
