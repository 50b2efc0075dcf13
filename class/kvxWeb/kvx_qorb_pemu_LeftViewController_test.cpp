// The side panels in the side-menu container over the tab bar, on the test clock with
// headless page views: the page for the login state, the room left for the main screen,
// the push-message script and pushes that only pass while the container allows them.
#include "kvx_qorb_pemu_LeftViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "KVXAppObj.h"
#include "KVXUIBaseTabBarViewController.h"
#include "WZGuideViewController.h"
#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "kvxAppRoutes.h"
#include "kvxMineViewController.h"
#include "kvxResourcePath.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxMineViewController.h"
#include "kvxTestBundle.h"
#include "kvxUINavigationController.h"
#include "kvxWebScreenTestSupport_test.h"
#include "kvxMineViewController.h"
#include "kvxWebViewController.h"
#include "kvx_testing.h"
#include "kvxlocalHTTPServer.h"
#include "ui/SideMenu.h"

namespace {

// The constant exists for its initializer, which registers the reset when the program starts. The
// reset drops the navigation state, the routes and the app object, all of which start() sets up or
// relies on and which would otherwise carry over between tests.
const bool kSidePanelResets = kvx::testing::registerReset("kvx_qorb_pemu_LeftViewController", [] {
  kvxUINavigationController::resetForTests();
  kvxResetAppRoutesForTests();
  KVXAppObj::freeShareInstance();
});

// The two states map to different files, so a test can tell from the loaded address which key was
// used.
constexpr const char* kSidePanelTable =
    "\"kvxurl_left_nologin\" = \"personal/guest.html\";\n\"kvxurl_left_login\" = \"personal/index.html\";\n";

// The tab's screen, counting the appearance calls it gets.
struct SidePanelMainScreen : ui::ViewController {
  // Tests mostly compare against a count taken just before the step they check, since start()
  // already puts this screen on display.
  int willAppear = 0, didDisappear = 0;
  void viewWillAppear(bool animated) override {
    ui::ViewController::viewWillAppear(animated);
    ++willAppear;
  }
  void viewDidDisappear(bool animated) override {
    ui::ViewController::viewDidDisappear(animated);
    ++didDisappear;
  }
};

// Builds the tab bar, both panel navigations and the container around them. A test calls start()
// first, because the members below are empty until then.
struct SidePanelTest : kvxWebScreenTest {
  std::shared_ptr<KVXUIBaseTabBarViewController> tabs;
  std::shared_ptr<SidePanelMainScreen> mainScreen;
  std::shared_ptr<kvxUINavigationController> mainNav;
  std::shared_ptr<ui::SideMenuContainer> menu;

  void SetUp() override {
    kvxWebScreenTest::SetUp();
    // Panels are reached by class name, so the registrations come before start() has the tab bar
    // create them.
    kvxRegisterWebScreens();
    kvxRegisterTabBarController();
  }
  // The app's wrapping with the switches given, as the start-up does it.
  void start(bool left, bool right, const char* table = kSidePanelTable) {
    // A null table leaves the bundle as it is. The caches are reset afterwards so that the next
    // key lookup reads the table just written.
    if (table) bundle.table("kvxapphttp", table);
    kvxResetResourceCachesForTests();
    auto app = KVXAppObj::getShareInstance();
    // The switches live on the app object because the panels read them there, in viewWillAppear
    // and restoreOffsets.
    app->bLeftPanelEnabled = left;
    app->bRightPanelEnabled = right;
    tabs = std::make_shared<KVXUIBaseTabBarViewController>();
    // A dark main screen, so the strip the container keeps visible shows in the pictures.
    mainScreen = std::make_shared<SidePanelMainScreen>();
    mainScreen->view()->setBackgroundColor(cg::Color(0.2, 0.3, 0.45, 1));
    mainNav = kvxUINavigationController::make(mainScreen);
    tabs->setViewControllers({mainNav});
    kvxSetCurrentNavController(mainNav);
    // Creates the side navigations that the container takes in the next statement. A side switched
    // off gets no panel controller.
    tabs->initSideViewController(left, right);
    menu = std::make_shared<ui::SideMenuContainer>(tabs, tabs->pLeftNav, tabs->pRightNav);
    menu->setDelegate(tabs);
    // Only an enabled side gets a strip; a disabled one stays at offset 0, which the push test
    // checks after the return.
    if (left) menu->setSideOffset(ui::SideMenuSide::Left, KVXUIBaseTabBarViewController::kLeftSideOffset, false);
    if (right) menu->setSideOffset(ui::SideMenuSide::Right, KVXUIBaseTabBarViewController::kRightSideOffset, false);
    // The panels find the container through the app object. Without this step
    // kvxPushViewController would drop each push and restoreOffsets would do nothing.
    app->setSideMenuContainer(menu);
    app->setRootTabBarController(tabs);
    ui::setRootViewController(*screen.window, menu);
    // After settling and the extra half second the panels have loaded their views without having
    // been opened, so tests can read webView straight away.
    screen.driver.settle();
    screen.driver.advance(0.5);  // the panels preload
  }
  kvx_qorb_pemu_LeftViewController& panel(bool left) {
    // Valid only for a side that start() enabled, since the pointer is dereferenced without a
    // check.
    return dynamic_cast<kvx_qorb_pemu_LeftViewController&>(*(left ? tabs->leftVC : tabs->rightVC));
  }
  static std::string url(const std::string& path) { return kvxlocalHTTPServer::getLocalHttpUrl(path); }
  // The top page view of a panel's web view; an empty one before its first load.
  static web::WebView& page(kvxWebView& view) {
    // One blank page is shared by all calls, so an address check on a view that has loaded nothing
    // fails as an expectation instead of dereferencing null.
    static const auto none = std::make_shared<web::WebView>();
    auto top = view.getCurWebView();
    return top ? *top : *none;
  }
  // Looks for the path as a part of the address, because the local server's own prefix stands
  // before it.
  static bool loaded(kvxWebView& view, const std::string& path) { return page(view).URL().find(path) != std::string::npos; }
};

// Checks the page frames on both sides, then opens each side in turn and follows the main screen
// as it slides away.
TEST_F(SidePanelTest, EachSideLeavesItsPartOfTheMainScreenAndShowsTheLoggedOutPage) {
  start(true, true);
  const double w = screen.window->bounds().width();
  auto& left = panel(true);
  auto& right = panel(false);
  EXPECT_TRUE(left.bLeftView);
  EXPECT_FALSE(right.bLeftView);
  ASSERT_TRUE(left.webView && right.webView);
  EXPECT_EQ(left.webView->frame().origin.x, 0);
  // On a 375 point window this is 345 for the left page, and the right page below gets 105
  // starting at 270.
  EXPECT_EQ(left.webView->frame().width(), w - 30);
  EXPECT_EQ(right.webView->frame().origin.x, 270);
  EXPECT_EQ(right.webView->frame().width(), w - 270);
  EXPECT_TRUE(loaded(*left.webView, "personal/guest.html")) << page(*left.webView).URL();
  EXPECT_TRUE(loaded(*right.webView, "personal/guest.html"));
  // The tab bar opens a side through the container; 30 points of the main screen stay.
  kvxTell(tabs, "ShowLeftVC");
  // The extra 0.05 seconds carries the test clock past the end of the slide, so the final
  // positions are in place.
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  // The container reports 2 for an open left side, 4 for the right one further down, and 0 when
  // nothing is open.
  EXPECT_EQ(menu->openSideValue(), 2);
  EXPECT_DOUBLE_EQ(tabs->view()->frame().origin.x, w - 30);
  EXPECT_TRUE(left.bShowed);
  menu->closeSide(false);
  // The unanimated close delivers viewDidDisappear at once, so the flag is already down without
  // moving the clock.
  EXPECT_FALSE(left.bShowed);
  kvxTell(tabs, "ShowRightVC");
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  EXPECT_EQ(menu->openSideValue(), 4);
  // The main screen moves the other way for the right panel: at 375 points its x is -105, leaving
  // 270 points in view.
  EXPECT_DOUBLE_EQ(tabs->view()->frame().origin.x, -(w - 270));
}

TEST_F(SidePanelTest, WithoutTheLoggedOutPageTheViewIsEmptyOverItsFullBounds) {
  // The table exists but lacks the logged-out key, so pageAddress answers "" and viewDidLoad
  // returns before it narrows the frame or loads anything.
  start(true, false, "\"kvxurl_other\" = \"x.html\";\n");
  auto& left = panel(true);
  ASSERT_TRUE(left.webView);
  EXPECT_EQ(left.webView->frame(), left.view()->bounds());
  // The web view object is there, but with no address set it holds no page view.
  EXPECT_FALSE(left.webView->IsHaveWebView());
  EXPECT_FALSE(tabs->rightVC);
  kvxTell(tabs, "ShowRightVC");  // no right panel: nothing opens
  EXPECT_EQ(menu->openSideValue(), 0);
}

// Walks from the logged-in page to a linked page and then logs out, to show that the unwinding
// happens before the new load.
TEST_F(SidePanelTest, LoginStatesSwitchThePageAndLogoutReturnsToTheRootFirst) {
  start(true, false);
  auto& left = panel(true);
  left.kvxTradeLogIn();
  screen.driver.settle();
  EXPECT_TRUE(loaded(*left.webView, "personal/index.html"));
  // Following a link gives the page a further step of history, so the logout has something to
  // unwind.
  page(*left.webView).followLink(url("personal/detail.html"));
  screen.driver.settle();
  ASSERT_TRUE(loaded(*left.webView, "personal/detail.html"));
  left.kvxTradeLogOut();
  screen.driver.settle();
  EXPECT_TRUE(loaded(*left.webView, "personal/guest.html"));
  // The sub-page was left for the root before the logged-out page loaded over it.
  ASSERT_TRUE(page(*left.webView).canGoBack());
  // One step back shows the guest page again, because logout went back to the first page and
  // loaded the guest page on top of it. Without the unwinding this step would show the detail
  // page.
  page(*left.webView).goBack();
  screen.driver.settle();
  EXPECT_TRUE(loaded(*left.webView, "personal/guest.html")) << page(*left.webView).URL();
  // The tab bar's address forwarding reaches the right panel only when it exists.
  tabs->LoadWebURL_bLeft_(url("personal/news.html"), true);
  screen.driver.settle();
  EXPECT_TRUE(loaded(*left.webView, "personal/news.html"));
}

TEST_F(SidePanelTest, PushMessagesAskThePageForItsMessages) {
  start(true, false);
  auto& left = panel(true);
  auto count = [&] {
    // Counts exact matches on the top page view only, although the panel sends the script to all
    // page views it holds.
    const auto& s = page(*left.webView).evaluatedScripts();
    return std::count(s.begin(), s.end(), std::string("getMessage();"));
  };
  // Taken as a baseline, since loading and preloading may have run the script before this point.
  const auto before = count();
  // The count is checked with no clock step in between, so the notification has to reach the panel
  // within the post itself.
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxGetPushMessage", ns::Value());
  EXPECT_EQ(count(), before + 1);
  kvxTell(tabs, "ShowLeftVC");  // appearing asks again
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  // The second request comes from viewWillAppear, which asks on each appearance.
  EXPECT_EQ(count(), before + 2);
}

// Tries the same push twice with the left side open, first while the container takes touches and
// then while it ignores them, and then returns to the panel's root.
TEST_F(SidePanelTest, PushesPassOnlyWhileTheContainerAllowsAndWidenThePanel) {
  start(true, false);
  auto& left = panel(true);
  const double w = screen.window->bounds().width();
  menu->openSide(ui::SideMenuSide::Left, false);
  ASSERT_FALSE(menu->isClosed());
  ASSERT_FALSE(menu->ignoresTouches());
  auto dropped = std::make_shared<ui::ViewController>();
  // The side is open and takes touches, so neither condition for a push holds and the call is
  // dropped without an error.
  kvxTell(tabs->leftVC, "kvxPushViewController:animated:", {ns::Value(dropped), ns::Value(false)});
  EXPECT_EQ(tabs->pLeftNav->viewControllers().size(), 1u);
  // While the container ignores touches the push goes through and the panel covers the screen.
  menu->view()->setUserInteractionEnabled(false);
  auto pushed = std::make_shared<ui::ViewController>();
  kvxTell(tabs->leftVC, "kvxPushViewController:animated:", {ns::Value(pushed), ns::Value(false)});
  screen.driver.settle();
  EXPECT_EQ(tabs->pLeftNav->topViewController(), pushed);
  // With offset 0 the main screen's left edge sits at the full window width, so nothing of it
  // remains in view.
  EXPECT_EQ(menu->sideOffset(ui::SideMenuSide::Left), 0);
  EXPECT_DOUBLE_EQ(tabs->view()->frame().origin.x, w);
  menu->view()->setUserInteractionEnabled(true);
  // Back to the panel's own page: the left side gets its 30 points again, the disabled
  // right side no offset.
  left.OnReturnBack(false);
  screen.driver.settle();
  // The pop leaves one screen, which is the count at which OnReturnBack restores the offsets.
  EXPECT_EQ(tabs->pLeftNav->viewControllers().size(), 1u);
  EXPECT_EQ(menu->sideOffset(ui::SideMenuSide::Left), 30);
  // The push had set this side to 0 as well, and restoreOffsets passes over it because the right
  // panel is disabled.
  EXPECT_EQ(menu->sideOffset(ui::SideMenuSide::Right), 0);
  EXPECT_DOUBLE_EQ(tabs->view()->frame().origin.x, w - 30);
  png("side_panel");
}

TEST_F(SidePanelTest, OpeningSetsTheMainScreenAsideAndTheReturnBringsItBack) {
  start(true, false);
  auto& left = panel(true);
  // Lays out the bar items first, because the assertion below needs both the tool bar view and the
  // tab bar to exist.
  tabs->LayoutTabBarItem();
  ASSERT_TRUE(tabs->m_pToolBarView() && tabs->tabBar());
  auto& scroll = page(*left.webView).scrollView();
  // The content is made 3000 points tall so that 400 is a valid scroll position, and a later 0 can
  // only come from the opening.
  scroll.setContentSize(cg::Size(300, 3000));
  scroll.setContentOffset(cg::Point(0, 400), false);
  // Baselines for the appearance calls, so that the checks below count only what opening and
  // closing cause.
  const int appeared = mainScreen->willAppear, gone = mainScreen->didDisappear;
  kvxTell(tabs, "ShowLeftVC");
  // Before the slide ends: the main screen takes no touches and counts as gone; the page
  // is back at its top.
  EXPECT_EQ(mainScreen->didDisappear, gone + 1);
  EXPECT_FALSE(tabs->tabBar()->isUserInteractionEnabled());
  EXPECT_FALSE(tabs->m_pToolBarView()->isUserInteractionEnabled());
  EXPECT_FALSE(mainScreen->view()->isUserInteractionEnabled());
  // Read before the clock moves, so the scroll to the top belongs to the start of the opening and
  // not to its end.
  EXPECT_EQ(scroll.contentOffset().y, 0);
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  menu->closeSide(true);
  EXPECT_EQ(mainScreen->willAppear, appeared);  // not while the centre slides back
  EXPECT_FALSE(mainScreen->view()->isUserInteractionEnabled());
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  // The appearance call and the touches come back together, once the closing slide is over.
  EXPECT_EQ(mainScreen->willAppear, appeared + 1);
  // Closing adds no further disappearance: the one counted at the opening is matched by exactly
  // one appearance.
  EXPECT_EQ(mainScreen->didDisappear, gone + 1);
  EXPECT_TRUE(tabs->tabBar()->isUserInteractionEnabled());
  EXPECT_TRUE(tabs->m_pToolBarView()->isUserInteractionEnabled());
  EXPECT_TRUE(mainScreen->view()->isUserInteractionEnabled());
}

// Opening either side scrolls the left page, even though the panel coming into view here is the
// right one.
TEST_F(SidePanelTest, TheRightPanelOpeningAlsoScrollsTheLeftPage) {
  start(true, true);
  auto& scroll = page(*panel(true).webView).scrollView();
  scroll.setContentSize(cg::Size(300, 3000));
  scroll.setContentOffset(cg::Point(0, 400), false);
  kvxTell(tabs, "ShowRightVC");
  EXPECT_EQ(scroll.contentOffset().y, 0);
  // An absolute count works here because start() puts the main screen up without ever making it
  // disappear.
  EXPECT_EQ(mainScreen->didDisappear, 1);
  // Across to the left without the centre between: no second disappearance.
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  kvxTell(tabs, "ShowLeftVC");
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  // The main screen was already away when the left side took over from the right, so the count
  // stays at 1.
  EXPECT_EQ(mainScreen->didDisappear, 1);
}

// Opens right, left and left again: no help, help, then no help.
TEST_F(SidePanelTest, TheLeftSideOffersItsHelpOverlayOnce) {
  start(true, true);
  auto overlay = kvxUIHelperImageView::getShareInstance();
  // Asks first whether the overlay window was ever made, so the check also works before any help
  // has been shown.
  auto shown = [&] { return overlay->overlaywindowIfMade() && !overlay->overlaywindowIfMade()->isHidden(); };
  // The right side shows no help.
  kvxTell(tabs, "ShowRightVC");
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  // Confirms that the right panel's viewDidAppear did run, so the missing help is due to the side
  // and not to a panel that never appeared.
  EXPECT_TRUE(panel(false).bShowed);
  EXPECT_FALSE(shown());
  menu->closeSide(false);
  kvxTell(tabs, "ShowLeftVC");
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  ASSERT_TRUE(shown());
  // The default test screen is not 640x1136 pixels, so the general picture is the one chosen.
  EXPECT_EQ(overlay->nsImageName(), "kvx_Personal@2x.png");
  EXPECT_EQ(overlay->nsClassName(), "kvxPersonal-left");
  ASSERT_TRUE(overlay->pImageView()->image()) << "the shipped picture";
  screen.driver.advance(0.5);
  png("side_panel_help");
  // A tap dismisses the overlay; the half second after it leaves time for the overlay to go.
  screen.driver.tapAt(cg::Point(100, 100));
  screen.driver.advance(0.5);
  EXPECT_FALSE(shown());
  menu->closeSide(false);
  kvxTell(tabs, "ShowLeftVC");
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  // The same side opens and viewDidAppear asks for the help again, but a help already shown under
  // this name is not repeated.
  EXPECT_FALSE(shown());
}

TEST_F(SidePanelTest, TheHelpPictureFollowsTheScreenPixels) {
  struct Case {
    double w, h, scale;
    const char* picture;
  };
  // The first and third cases share 320x568 points and differ only in scale: 640x1136 pixels
  // against 960x1704. Only the first takes the tall picture, which shows that points alone do not
  // decide.
  for (const Case& c : {Case{320, 568, 2, "kvx_Personal-568h@2x.png"}, Case{375, 667, 2, "kvx_Personal@2x.png"},
                        Case{320, 568, 3, "kvx_Personal@2x.png"}, Case{414, 736, 3, "kvx_Personal@2x.png"}}) {
    dev::modifyFacts([&](dev::DeviceFacts& f) {
      f.screenSize = {c.w, c.h};
      f.screenScale = c.scale;
    });
    EXPECT_EQ(kvx_qorb_pemu_LeftViewController::helperPictureName(), c.picture) << c.w << "x" << c.h << "@" << c.scale;
  }
  // The device facts are shared by the whole test program, so they are put back for the tests that
  // follow.
  dev::resetForTests();
}

TEST_F(SidePanelTest, OrientationsArePortraitAndARotationSizesThePanelAsTheBaseScreenDoes) {
  start(true, false);
  auto& left = panel(true);
  using O = ui::InterfaceOrientation;
  struct Case {
    dev::InterfaceIdiom idiom;
    O o;
    bool allowed;
  };
  // The per-orientation answer depends on the device, portrait for the phone and landscape for the
  // tablet, while the mask checked in the loop stays the same for both.
  for (const Case& c : {Case{dev::InterfaceIdiom::Phone, O::Portrait, true}, Case{dev::InterfaceIdiom::Phone, O::PortraitUpsideDown, false},
                        Case{dev::InterfaceIdiom::Phone, O::LandscapeLeft, false}, Case{dev::InterfaceIdiom::Pad, O::LandscapeLeft, true},
                        Case{dev::InterfaceIdiom::Pad, O::LandscapeRight, true}, Case{dev::InterfaceIdiom::Pad, O::Portrait, false}}) {
    dev::modifyFacts([&](dev::DeviceFacts& f) { f.idiom = c.idiom; });
    EXPECT_EQ(left.shouldAutorotateToInterfaceOrientation(c.o), c.allowed)
        << static_cast<int>(c.idiom) << " " << static_cast<int>(c.o);
    EXPECT_EQ(left.supportedInterfaceOrientations(),
              unsigned{ui::InterfaceOrientationMaskPortrait | ui::InterfaceOrientationMaskPortraitUpsideDown});
    // Holds for each device and orientation in the table, including those the per-orientation
    // question allows.
    EXPECT_FALSE(left.shouldAutorotate());
  }
  // Clears the idiom left by the last case before a 375x667 phone with a 20 point status bar is
  // set up for the size checks.
  dev::resetForTests();
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.idiom = dev::InterfaceIdiom::Phone;
    f.screenSize = {375, 667};
    f.statusBarHeight = 20;
  });
  // Landscape on the phone: the screen's height becomes the width, the status bar comes
  // off the rest; the page keeps the strip for the main screen.
  left.willAnimateRotationToInterfaceOrientation(O::LandscapeLeft, 0.3);
  // The height of 355 is the portrait width 375 less the 20 points of status bar; the width of 667
  // is the portrait height.
  EXPECT_EQ(left.view()->frame(), cg::Rect(0, 0, 667, 355));
  EXPECT_EQ(left.view()->bounds(), cg::Rect(0, 0, 667, 355));
  EXPECT_EQ(kvxGetLayoutSize().width, 667);
  EXPECT_EQ(kvxGetLayoutSize().height, 355);
  // The web view is not laid out anew here: its flexible width follows the panel's view, so the 30
  // points set aside in viewDidLoad remain and the page is 637 wide.
  EXPECT_EQ(left.webView->frame().width(), 667 - 30);
  left.willAnimateRotationToInterfaceOrientation(O::Portrait, 0.3);
  EXPECT_EQ(left.view()->frame().width(), 375);
  // Turning back gives 345 again, so the strip neither grows nor shrinks over a full round of
  // rotations.
  EXPECT_EQ(left.webView->frame().width(), 375 - 30);
  dev::resetForTests();
}

}  // namespace
