// The trade tab and the home page through the test driver with the local server's real
// trade pages in headless page views: the first load, the title switch and its settings,
// the login-state texts, the badge logo, the log-out question and the fading home title.
#include "kvxTradeMainViewController.h"

#include "kvxWebScreenSimSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>

#include "FileUtilities.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUserInfoDeal.h"
#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "kvxMineViewController.h"
#include "kvxMoblieStockComm.h"
#include "kvxResourcePath.h"
#include "kvxUIImagePrivate.h"
#include "kvxUINavigationController.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Window.h"

namespace {

// Initialising this constant registers the reset before any test runs. It covers the process-wide
// state these tests change or read: the shared user object, the badge number and the device
// values.
const bool kTradeTabResets = kvx::testing::registerReset("kvxTradeMainViewController", [] {
  kvxUserShareInstance::resetForTests();
  ui::Application::shared().setApplicationIconBadgeNumber(0);
  dev::resetForTests();
});

struct TradeTabTest : kvxwebtest::ScreenOnSimTest {
  std::shared_ptr<kvxTradeMainViewController> trade;

  void TearDown() override {
    // The fixture gives up its own reference to the screen before the server is freed, and the
    // base teardown comes last.
    trade.reset();
    // The screen's page made the local server; it lets go of its channel while that is still
    // the shared one.
    kvxlocalHTTPServer::freeShareInstance();
    ScreenOnSimTest::TearDown();
  }
  // Call this before showTrade, since the segments are read only when the switch is first built. A
  // failed assertion leaves just this helper, not the calling test.
  void settings(const ns::Dictionary& d) { ASSERT_TRUE(kvxSaveDictionaryPlist(d, "kvxQuoteTagSetting")); }
  // Two usable segments and one entry without "|", which the screen has to skip.
  static ns::Dictionary twoSegments() {
    return ns::Dictionary{{"quotesettings_trade", ns::Value(ns::Array{ns::Value("普通交易|65540"), ns::Value("融资融券|65541"),
                                                                      ns::Value("broken")})}};
  }
  // Builds a new screen each time. The non-zero nTitleType makes the first layout set the logo as
  // well.
  void showTrade() {
    trade = std::make_shared<kvxTradeMainViewController>();
    trade->nTitleType = 258;
    trade->nHasToolbar = 0;
    showScreen(trade);
  }
  // Counts the script over all page views the screen holds. Loading a home page may already have
  // run it, so tests compare a count taken before an action with one taken after.
  size_t goBacks() const {
    size_t n = 0;
    for (const auto& p : trade->pWebView->GetAyWebViews())
      n += static_cast<size_t>(std::count(p->evaluatedScripts().begin(), p->evaluatedScripts().end(), "GoBackOnLoad();"));
    return n;
  }
};

TEST_F(TradeTabTest, OpensTheTradeHomePageOnceAndTheSwitchChoosesTheCreditOne) {
  settings(twoSegments());
  // Starts from true so that the false expected below proves the screen reset the flag, not just
  // that false is its default.
  kvxUserShareInstance::shareInstance()->isSwithOn = true;
  showTrade();
  ASSERT_TRUE(loadedAt("/jy/jy_index.html"));
  // rfind with position 0 is a "starts with" test, so the address may carry something after the
  // path.
  EXPECT_EQ(page()->URL().rfind(kvxlocalHTTPServer::getLocalHttpUrl("/jy/jy_index.html"), 0), 0u) << page()->URL();
  EXPECT_FALSE(kvxUserShareInstance::shareInstance()->isSwithOn);
  // The switch: the items swapped, 200 wide, centred in the title bar; the broken item left out.
  ASSERT_TRUE(trade->pTitleSwitch);
  EXPECT_EQ(trade->pTitleSwitch->aySegItem(), (std::vector<std::string>{"65540|普通交易", "65541|融资融券"}));
  const cg::Rect tf = trade->kvxTitleView()->frame();
  EXPECT_DOUBLE_EQ(trade->pTitleSwitch->frame().size.width, 200);
  EXPECT_DOUBLE_EQ(trade->pTitleSwitch->frame().origin.x, tf.origin.x + (tf.size.width - 200) / 2);
  EXPECT_TRUE(trade->kvxTitleView()->fourthBtn() == nullptr || trade->kvxTitleView()->fourthBtn()->isHidden());
  EXPECT_DOUBLE_EQ(trade->pLeftView->frame().size.width, 15);
  png("trade_tab_first_segment");

  // Laid out again: no second load.
  auto first = page();
  trade->LoadLayoutView();
  screen.driver.settle();
  // The same page object and a single page view show that the second layout kept the loaded page.
  EXPECT_EQ(page(), first);
  EXPECT_EQ(trade->pWebView->GetAyWebViews().size(), 1u);

  const size_t before = goBacks();
  // Pressing the button through the switch exercises the whole path: switch, delegate call, new
  // address and shared flag.
  trade->pTitleSwitch->OnButtonClick(*trade->pTitleSwitch->pRightBtn());
  ASSERT_TRUE(loadedAt("/jy/rr_index.html"));
  EXPECT_TRUE(kvxUserShareInstance::shareInstance()->isSwithOn);
  // Greater than, not exactly one more: the tap runs the script itself, and the arriving home page
  // can run it again through canGoBackShown.
  EXPECT_GT(goBacks(), before);
  png("trade_tab_credit_segment");
  trade->pTitleSwitch->OnButtonClick(*trade->pTitleSwitch->pLeftBtn());
  ASSERT_TRUE(loadedAt("/jy/jy_index.html"));
  EXPECT_FALSE(kvxUserShareInstance::shareInstance()->isSwithOn);
}

TEST_F(TradeTabTest, TheSwitchTakesItsLookFromTheSettingsWithTheirDefaults) {
  ns::Dictionary d = twoSegments();
  // One size is stored as "0" and the other is left out, so both ways to the defaults of 15 and 18
  // are covered.
  d.set("titlefontoff", ns::Value("0"));
  d.set("borderwidth", ns::Value("0"));
  d.set("cornerradius", ns::Value("6"));
  settings(d);
  showTrade();
  auto& sw = *trade->pTitleSwitch;
  // The first segment is selected at the start, so the left button shows the "on" size and the
  // right one the "off" size.
  EXPECT_DOUBLE_EQ(sw.pLeftBtn()->titleLabel()->font().pointSize(), 18);   // selected
  EXPECT_DOUBLE_EQ(sw.pRightBtn()->titleLabel()->font().pointSize(), 15);  // normal
  // The radius of 6 is set, but with border 0 the frame call is skipped and the width stays 0.
  EXPECT_DOUBLE_EQ(sw.backView()->layer()->borderWidth(), 0);
  EXPECT_TRUE(sw.imageSep()->image());

  // The first screen is released and a new one built after saving, so the second look starts from
  // a new switch. The dictionary is only added to, which is why the radius of 6 still holds below.
  trade.reset();
  d.set("titlefontoff", ns::Value("13"));
  d.set("titlefonton", ns::Value("16"));
  d.set("borderwidth", ns::Value("1"));
  d.set("titleswitch", ns::Value("1"));
  // Both backgrounds are given because the separator width of 0.001 is set only when the pair is
  // complete.
  d.set("titlebackoff", ns::Value("10,20,30"));
  d.set("titlebackon", ns::Value("200,40,40"));
  settings(d);
  showTrade();
  auto& styled = *trade->pTitleSwitch;
  EXPECT_DOUBLE_EQ(styled.pLeftBtn()->titleLabel()->font().pointSize(), 16);
  EXPECT_DOUBLE_EQ(styled.pRightBtn()->titleLabel()->font().pointSize(), 13);
  EXPECT_DOUBLE_EQ(styled.backView()->layer()->borderWidth(), 1);
  EXPECT_DOUBLE_EQ(styled.backView()->layer()->cornerRadius(), 6);
  // "titleswitch" at "1" removes the separator picture that the first half, without that key, had
  // to show.
  EXPECT_FALSE(styled.imageSep()->image());
  EXPECT_DOUBLE_EQ(styled.fSepWidth, 0.001);
}

TEST_F(TradeTabTest, LoginStateTextsHideTheFourthButtonOnlyForAnOddMaskLoggedOut) {
  settings(twoSegments());
  showTrade();
  // Waits for the page, since the script counts below need a page to run in.
  ASSERT_TRUE(loadedAt("/jy/jy_index.html"));
  auto fourth = trade->kvxTitleView()->fourthBtn();
  ASSERT_TRUE(fourth);
  struct Case {
    std::string text;
    // The first two have an odd mask and state 0; then come logged in, an even mask, no "|" and
    // nothing after the "|".
    bool hides;
  } cases[] = {{"1|0", true}, {"3|0", true}, {"1|1", false}, {"2|0", false}, {"1", false}, {"1|", false}};
  for (const auto& c : cases) {
    // The handler only hides the button, so it is shown again before each case; otherwise "1|1"
    // would still find it hidden by "3|0".
    fourth->setHidden(false);
    const size_t before = goBacks();
    // Posting the notification, not calling the handler, also checks the observer added in
    // viewDidLoad. The checks follow directly, so they rely on delivery within the call.
    ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_ChangeLoginState, ns::Value(c.text));
    EXPECT_EQ(fourth->isHidden(), c.hides) << c.text;
    // Exactly one more run for each text, including those that don't parse.
    EXPECT_EQ(goBacks(), before + 1) << c.text;
  }
}

// Named pictures are read anew at each lookup, so two lookups of one name are equal only
// pixel for pixel. Both missing counts as a difference: the check would prove nothing.
bool tradeLogoIs(const cg::ImagePtr& shown, const char* name) {
  auto want = imageKvxNamed(name);
  // The sizes are compared first, so the loops below read both pictures only within their bounds.
  if (!shown || !want || shown->pixelWidth() != want->pixelWidth() || shown->pixelHeight() != want->pixelHeight())
    return false;
  for (int y = 0; y < want->pixelHeight(); ++y)
    for (int x = 0; x < want->pixelWidth(); ++x) {
      const auto a = shown->pixelAt(x, y), b = want->pixelAt(x, y);
      if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return false;
    }
  return true;
}

TEST_F(TradeTabTest, TheLogoFollowsTheBadgeAndTheRightItemAsksToLogOut) {
  settings(twoSegments());
  showTrade();
  auto logo = trade->kvxTitleView()->firstBtn();
  ASSERT_TRUE(logo);
  // The badge must be set before posting, because the handler reads the number from the
  // application.
  ui::Application::shared().setApplicationIconBadgeNumber(3);
  ns::NotificationCenter::defaultCenter().postNotificationName(kvxGetPushMessage);
  EXPECT_TRUE(tradeLogoIs(logo->backgroundImageForState(ui::ControlStateNormal), "KVXLogo+1.png"));
  // Also rules out that the two logos are the same picture, which would make the check above
  // meaningless.
  EXPECT_FALSE(tradeLogoIs(logo->backgroundImageForState(ui::ControlStateNormal), "KVXLogo.png"));
  ui::Application::shared().setApplicationIconBadgeNumber(0);
  trade->GetMessage();
  EXPECT_TRUE(tradeLogoIs(logo->backgroundImageForState(ui::ControlStateNormal), "KVXLogo.png"));

  // Any button will do, as the handler ignores its sender.
  ui::Button b;
  trade->OnRightItem(b);
  EXPECT_EQ(routed, std::vector<std::string>{"3100:10402/?context=确定退出当前登录账号？&&url="});
}

TEST_F(TradeTabTest, HomePageTitleFadesInWithTheScrollAndThePageRunsUnderIt) {
  auto home = std::make_shared<kvxHomePageViewController>();
  home->nHasToolbar = 0;
  // The address is set before the screen is shown, so the first layout already has a page to load.
  home->setWebURL(base + "/web/links.htm");
  showScreen(home);
  ASSERT_TRUE(loadedAt("/web/links.htm"));
  auto title = home->kvxTitleView();
  EXPECT_DOUBLE_EQ(title->alpha(), 0);
  EXPECT_TRUE(title->titlelabel() == nullptr || title->titlelabel()->isHidden());
  // Repeats the rule used by the layout, so the test holds on either side of version 11.
  const double up = dev::systemVersionNumber() >= 11 ? 84 : 64;
  // Without the shift the page would start at the bar's lower edge; a bar ending at 64 with a
  // shift of 64 puts it at 0.
  EXPECT_DOUBLE_EQ(home->pWebView->frame().origin.y, title->frame().maxY() - up);
  EXPECT_FALSE(home->pWebView->_bShowProcess);
  // The buttons stay over the transparent bar.
  ASSERT_TRUE(title->firstBtn());
  // The button now belongs to the screen's view, so the bar's alpha of 0 no longer hides it.
  EXPECT_EQ(title->firstBtn()->superview().get(), home->view().get());
  struct Case {
    // Covers the top, the halfway point, the exact limit of 102 and an offset beyond it, where the
    // alpha must stay at 1.
    double offset, alpha;
  } cases[] = {{0, 0}, {51, 0.5}, {102, 1}, {300, 1}};
  auto& scroll = home->pWebView->getCurWebView()->scrollView();
  for (const auto& c : cases) {
    home->setTitleViewAlpaWithOffsetY(c.offset);
    EXPECT_DOUBLE_EQ(title->alpha(), c.alpha) << c.offset;
  }
  // The screen has several base classes, so the comparison uses its ScrollViewDelegate pointer,
  // which may differ from the object's own address.
  EXPECT_EQ(scroll.delegate().get(), dynamic_cast<ui::ScrollViewDelegate*>(home.get()));
  // The last case left the bar opaque, so it is set back to half for the picture.
  home->setTitleViewAlpaWithOffsetY(51);
  png("home_page_half_title");
}

}  // namespace

namespace {

TEST(TradeTabRegistration, TheWebTradeTabIsMadeByNameOnlyOnceRegistered) {
  kvxRegistryScope scope;
  kvxRegisterWebScreens();
  // Has to be checked before the trade registration below: the general web registration covers the
  // home page but leaves the trade screen out.
  EXPECT_FALSE(kvxCreateObject("kvxTradeMainViewController"));  // the native trade tab stays
  EXPECT_TRUE(std::dynamic_pointer_cast<kvxHomePageViewController>(kvxCreateObject("kvxHomePageViewController")));
  kvxRegisterTradeMainScreen();
  auto trade = kvxCreateObject("kvxTradeMainViewController");
  ASSERT_TRUE(std::dynamic_pointer_cast<kvxTradeMainViewController>(trade));
  // Sets the field by selector name, which works only if the registration also added the screen's
  // selectors.
  kvxperformSelector(trade, ns::Value("setNTitleType:"), ns::Value(258));
  EXPECT_EQ(std::dynamic_pointer_cast<kvxTradeMainViewController>(trade)->nTitleType, 258);
}

}  // namespace
