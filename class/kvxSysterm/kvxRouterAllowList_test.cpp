// What pages, app links and pushed details may reach through the router.
#include "kvxRouterAllowList.h"

#include <gtest/gtest.h>

#include "kvxSystermTestSupport_test.h"

namespace {

using namespace systest;
using A = kvxOutsideAccess;

TEST(kvxOutsideAccessOf, TheRoutersOwnRowsSayIt) {
  // The whole table's numbers: the app's tests of the table (kvxScreenRoutes_test.cpp).
  const std::pair<int64_t, A> cases[] = {
      {3230, A::Screen},        {3101, A::Screen},       {3599, A::PageFunction},  {10049, A::PageFunction},
      {10302, A::PageFunction}, {3802, A::PageFunction}, {10090, A::PageFunction}, {10074, A::Confirm},
      {1901, A::Confirm},       {5811, A::Confirm},      {0, A::Dropped},          {3100, A::Dropped},
      {6808, A::Dropped},       {99999, A::Dropped},     {1964, A::Screen},        {3413, A::PageFunction},
      {1074, A::Dropped},
  };
  for (auto [n, a] : cases) EXPECT_EQ(kvxOutsideAccessOf(n), a) << n;
  EXPECT_EQ(kvxOutsideConfirmText(5811), "页面请求退出手机号登录，确定继续？");
  EXPECT_EQ(kvxOutsideConfirmText(10090), "页面请求退出当前交易账号，确定继续？");
}

TEST(kvxOutsideMayRun, ByOrigin) {
  registerScreenFoldersOutsideStandIn();
  EXPECT_TRUE(kvxOutsideMayRun(kvxMsgOrigin::Internal, 6808));
  EXPECT_TRUE(kvxOutsideMayRun(kvxMsgOrigin::AppLink, 12100));
  EXPECT_FALSE(kvxOutsideMayRun(kvxMsgOrigin::AppLink, 10074));
  EXPECT_FALSE(kvxOutsideMayRun(kvxMsgOrigin::Push, 10049));
  EXPECT_TRUE(kvxOutsideMayRun(kvxMsgOrigin::Page, 10049));
  EXPECT_TRUE(kvxOutsideMayRun(kvxMsgOrigin::Page, 10074));  // after its box
  EXPECT_FALSE(kvxOutsideMayRun(kvxMsgOrigin::Page, 6808));
  EXPECT_TRUE(kvxOutsideNeedsConfirm(10090, "logintype=1&&quittrade=1"));
  EXPECT_FALSE(kvxOutsideNeedsConfirm(10090, "logintype=1&&quittrade=0"));
  EXPECT_FALSE(kvxOutsideNeedsConfirm(10090, ""));
  EXPECT_TRUE(kvxIsWebAddress("HTTPS://x"));
  EXPECT_FALSE(kvxIsWebAddress("httpx://x"));
  EXPECT_FALSE(kvxIsWebAddress("help/index.htm"));
}

// Through the router: the page functions a fake later layer registers are reached or not.
struct AllowListTest : RouterFixture {
  std::vector<int64_t> reached;
  void SetUp() override {
    RouterFixture::SetUp();
    registerQuoteMenuStandIn();
    registerScreen("kvxWebViewController");
    registerView("kvxBaseUIWebView");
    kvxRegisterClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:", [](const ns::Array& a) {
      return ns::Value("http://127.0.0.1:8080/" + a.at(0).text());
    });
    // The application hook records every number it is asked for (but the addresses, which
    // the router handles itself) and takes none.
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      if (a.at(0).integerValue() != 3230) reached.push_back(a.at(0).integerValue());
      return ns::Value(0);
    });
  }
  std::shared_ptr<FakeView> pageView() { return std::dynamic_pointer_cast<FakeView>(kvxCreateObject("kvxBaseUIWebView")); }
  std::shared_ptr<KVXUIMessageBox> topBox() {
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? nullptr : boxes.back();
  }
};

TEST_F(AllowListTest, AppLinksOpenScreensOnly) {
  KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::AppLink, 3100, ns::Value("12100"), ns::Value());
  KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::AppLink, 3100, ns::Value("10074/?clearall=1"), ns::Value());
  KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::Push, 3100, ns::Value("10049/?show=1"), ns::Value());
  KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::AppLink, 6808, ns::Value(), ns::Value());
  EXPECT_EQ(reached, (std::vector<int64_t>{12100, 12002}));  // 12100 goes on to its menu inside the app
  // An internal sender reaches anything.
  send(6808);
  EXPECT_EQ(reached.back(), 6808);
}

TEST_F(AllowListTest, AppLinksAndPushesLoadNoWebAddress) {
  KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::AppLink, 3100, ns::Value("3230/?http://evil.example/x"), ns::Value());
  KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::Push, 3100, ns::Value("10061/?url=https%3A%2F%2Fevil.example"), ns::Value());
  // A page link hidden in an address is a web address too.
  KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::AppLink, 3230, ns::Value("http://action:10074/?clearall=1"), ns::Value());
  EXPECT_TRUE(reached.empty());
  EXPECT_EQ(madeCount("kvxWebViewController"), 0u);
  // A local page from an app link opens.
  KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::AppLink, 3100, ns::Value("3230/?help/index.htm"), ns::Value());
  settle();
  auto web = lastMade("kvxWebViewController");
  ASSERT_TRUE(web);
  EXPECT_EQ(web->arg("setWebURL:").text(), "http://127.0.0.1:8080/help/index.htm");
  EXPECT_EQ(home->topViewController(), web);
}

TEST_F(AllowListTest, PageFunctionsAskFirstWhereTheyChangeMuch) {
  auto page = pageView();
  send(3100, ns::Value("10049/?show=0"), ns::Value(page));  // a page function: runs at once
  EXPECT_EQ(reached, std::vector<int64_t>{});                 // (10049 is translated on the spot)
  send(3100, ns::Value("10074/?clearall=1"), ns::Value(page));
  EXPECT_TRUE(reached.empty());
  auto box = topBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->m_nsContent(), "页面请求清除本机保存的文件，确定继续？");
  box->OnButtonClick(box->ButtonCancel().get());
  settle();
  EXPECT_TRUE(reached.empty());
  send(3100, ns::Value("10074/?clearall=1"), ns::Value(page));
  topBox()->OnButtonClick(topBox()->ButtonOK().get());
  settle();
  EXPECT_EQ(reached, std::vector<int64_t>{10074});
}

TEST_F(AllowListTest, ALinkInsideAPageAddressIsCheckedAgain) {
  auto page = pageView();
  // The page's address holds another page link: the number it reaches needs the box too.
  send(3230, ns::Value("http://action:5811"), ns::Value(page));
  EXPECT_TRUE(reached.empty());
  ASSERT_TRUE(topBox());
  topBox()->OnButtonClick(topBox()->ButtonOK().get());
  settle();
  EXPECT_EQ(reached, std::vector<int64_t>{5811});
  // A number no page may reach is dropped, also one level down.
  send(3230, ns::Value("http://action:6808"), ns::Value(page));
  send(3100, ns::Value("3100/?6808"), ns::Value(page));
  EXPECT_EQ(reached, std::vector<int64_t>{5811});
  // 10090 asks only when it logs trading out first.
  send(3100, ns::Value("10090/?logintype=1&&url=a.htm"), ns::Value(page));
  EXPECT_EQ(reached.back(), 10090);
  EXPECT_EQ(KVXUIMessageBox::shownBoxCount(), 0);
  send(3100, ns::Value("10090/?logintype=1&&quittrade=1&&url=a.htm"), ns::Value(page));
  EXPECT_EQ(reached.size(), 2u);
  EXPECT_EQ(topBox()->m_nsContent(), "页面请求退出当前交易账号，确定继续？");
}

TEST_F(AllowListTest, AnyNumberSentInsideAnOutsideScopeIsChecked) {
  // What a page's native action or its confirmed box hands the router: the number itself,
  // not a link payload, with the page's origin in scope.
  struct Case {
    kvxMsgOrigin origin;
    int64_t number;
    bool runs;
  } cases[] = {
      {kvxMsgOrigin::Page, 6808, false},     // for no outside caller
      {kvxMsgOrigin::Page, 8814, false},
      {kvxMsgOrigin::Page, 10002, true},     // a page function
      {kvxMsgOrigin::Push, 10002, false},    // a page function, but not for pushes
      {kvxMsgOrigin::AppLink, 6808, false},
      {kvxMsgOrigin::Internal, 6808, true},  // the app itself
  };
  for (const auto& c : cases) {
    reached.clear();
    {
      kvxMsgOriginScope scope(c.origin);
      send(c.number, ns::Value(), ns::Value(pageView()));
    }
    EXPECT_EQ(!reached.empty() && reached.front() == c.number, c.runs) << kvxMsgOriginName(c.origin) << " " << c.number;
  }
  // A number that asks first asks here too, and runs only after the box.
  reached.clear();
  {
    kvxMsgOriginScope scope(kvxMsgOrigin::Page);
    send(10074, ns::Value("clearall=1"), ns::Value(pageView()));
  }
  EXPECT_TRUE(reached.empty());
  ASSERT_TRUE(topBox());
  topBox()->OnButtonClick(topBox()->ButtonOK().get());
  settle();
  EXPECT_EQ(reached, std::vector<int64_t>{10074});
}

TEST_F(AllowListTest, AMessagesLinkOpensScreensOnlyAndSaysWhatCameOfIt) {
  using O = kvxLinkOutcome;
  struct Case {
    const char* link;
    kvxMsgOrigin origin;
    O outcome;
    std::vector<int64_t> reached;
  } cases[] = {
      {"http://action:12100", kvxMsgOrigin::Message, O::Ran, {12100, 12002}},    // a screen the quote part takes
      {"HTTP://ACTION:12150/?a=1", kvxMsgOrigin::Message, O::Unknown, {12150}},  // a screen number nobody takes
      {"http://action:99998",
       kvxMsgOrigin::Message,
       O::Unknown,
       {}},  // ... nor says is for outside callers: not handed on
      {"http://action:6808/?a=1", kvxMsgOrigin::Message, O::Refused, {}},      // for no outside caller
      {"http://action:10049/?show=1", kvxMsgOrigin::Message, O::Refused, {}},  // for pages only
      {"http://action:10049/?show=0", kvxMsgOrigin::Page, O::Ran, {}},         // ... which run it
      {"http://action:10061/?url=https%3A%2F%2Fevil.example", kvxMsgOrigin::Message, O::Refused, {}},
      {"http://action:", kvxMsgOrigin::Message, O::Unknown, {}},
      {"https://www.kvx.test/a", kvxMsgOrigin::Message, O::NotALink, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    reached.clear();
    EXPECT_EQ(KVXUIBaseVCMsg::OpenLink(kvxParseNativeLink(c.link), c.origin, ns::Value()), c.outcome);
    EXPECT_EQ(reached, c.reached);
  }
  EXPECT_EQ(madeCount("kvxWebViewController"), 0u);
  // A number that asks first counts as run: the user decides.
  EXPECT_EQ(
      KVXUIBaseVCMsg::OpenLink(kvxParseNativeLink("http://action:10074/?clearall=1"), kvxMsgOrigin::Page, ns::Value()),
      O::Ran);
  EXPECT_TRUE(topBox());
}

}  // namespace
