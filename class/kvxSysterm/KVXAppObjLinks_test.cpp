#include "KVXAppObj.h"

#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxResourcePath.h"
#include "kvxThemeIndex.h"

namespace {

using namespace apptest;

struct AppLinksTest : AppFixture {
  std::shared_ptr<systest::FakeObject> appDelegate;
  std::vector<std::string> partnerLinks, themeObjects;

  void SetUp() override {
    AppFixture::SetUp();
    KVXAppObj::setMainInterfaceBuilder([](KVXAppObj&) {});
    systest::registerObject("kvxMobileAppAppDelegate");
    kvxRegisterSelector("kvxMobileAppAppDelegate", "urlschme:options:", [this](ns::Object&, const ns::Array& a) {
      partnerLinks.push_back(a.at(0).stringValue());
      return ns::Value();
    });
    appDelegate = kvxCreateObjectAs<systest::FakeObject>("kvxMobileAppAppDelegate");
    obj()->setAppDelegate(appDelegate);
    ns::NotificationCenter::defaultCenter().addObserver(
        this, [this](const ns::Notification& n) { themeObjects.push_back(n.object.stringValue()); },
        KVXNotifi_ChangeTheme);
  }
  void TearDown() override {
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    kvxSetCurrentThemeIndex(0);
  }
  static std::shared_ptr<KVXAppObj> obj() { return KVXAppObj::getShareInstance(); }
  void enterMainInterface() {
    obj()->kvxAppObjCallAppViewControl();
    screen.driver.advance(0.31);
    ASSERT_TRUE(obj()->bInitApplication());
  }
};

TEST_F(AppLinksTest, ALinkDuringStartUpIsHandledOnceAfterIt) {
  EXPECT_TRUE(obj()->kvxHandleOpenURL("kvx://12100"));
  EXPECT_TRUE(routed.empty());
  enterMainInterface();
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 12100);
  screen.driver.advance(1);
  EXPECT_EQ(routed.size(), 1u);
}

TEST_F(AppLinksTest, OnlyTheExactSchemeOpensAnything) {
  enterMainInterface();
  for (const char* url : {"KVX://12100", "Kvx://12100", "kvxx://12100", "http://12100", "kvx12100"})
    EXPECT_TRUE(obj()->kvxHandleOpenURL(url)) << url;
  EXPECT_TRUE(routed.empty());
  obj()->kvxHandleOpenURL("kvx://12100");
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 12100);
}

TEST_F(AppLinksTest, TheSkinParameterForcesTheSchemeAndTellsTheTheme) {
  enterMainInterface();
  KVXAppObj::InitThemeColor(0, false);  // a scheme saved for this version already
  obj()->kvxHandleOpenURL("kvx://12100/?skinType=1");
  EXPECT_EQ(kvxCurrentThemeIndex(), 1);
  EXPECT_EQ(kvxLoadDictionaryPlist("BackgroundColorSet")->get("BgColorIndex").stringValue(), "1");
  EXPECT_EQ(themeObjects, std::vector<std::string>{"12100/?skinType=1"});
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 12100);
  // "ui" when "skinType" is empty; nothing when both are.
  obj()->kvxHandleOpenURL("kvx://12100/?skinType=&&ui=0");
  EXPECT_EQ(kvxCurrentThemeIndex(), 0);
  obj()->kvxHandleOpenURL("kvx://12100/?skinType=&&ui=");
  EXPECT_EQ(themeObjects.size(), 2u);
}

TEST_F(AppLinksTest, PartnerLinksGoToTheDelegateAndNeverToTheRouter) {
  enterMainInterface();
  obj()->kvxHandleOpenURL("kvx://12100/?from=com.brelo.app");
  obj()->kvxHandleOpenURL("kvx://com.brelo");
  EXPECT_EQ(partnerLinks, (std::vector<std::string>{"kvx://12100/?from=com.brelo.app", "kvx://com.brelo"}));
  EXPECT_TRUE(routed.empty());
}

TEST_F(AppLinksTest, LinksReachOnlyScreensThroughTheAllowList) {
  enterMainInterface();
  // Clearing files is a page function that needs a confirmation: never from a link.
  obj()->kvxHandleOpenURL("kvx://10074/?clearall=1");
  EXPECT_TRUE(routed.empty());
}

TEST_F(AppLinksTest, HomeScreenShortcuts) {
  std::vector<int32_t> selected;
  kvxSetSelectTabHandler([&](int32_t page, const ns::Value&) { selected.push_back(page); });
  obj()->kvxOpen3DTouch(3404);
  obj()->kvxOpen3DTouch(3408);
  obj()->kvxOpen3DTouch(3999);
  ASSERT_EQ(numbers(), (std::vector<int64_t>{12100, 3302}));
  obj()->kvxOpen3DTouch(3701);
  EXPECT_EQ(selected, std::vector<int32_t>{0x10004});
  EXPECT_EQ(routed.size(), 2u);
}

}  // namespace
