/*
 * Drives the base screen controller inside a tab bar with two navigation stacks and checks the
 * outcome in the stacks, the opened-screen queue g_ayOpenedVC, the shared layout size, the theme
 * index and the numbers handed to the router. The fixture builds that tree and installs recording
 * handlers, and push() and showTab() then move the screens. Buttons are either tapped through the
 * screen driver or passed bare to OnToolbarMenuClick, with the tag carrying the number under test.
 * Transitions and overlays take time, so the driver's clock has to move before their result is
 * read. Device facts are shared by the whole process, so a test that changes them saves a copy
 * first and puts it back at the end.
 */
#include "KVXUIBaseViewController.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "BDIUtilities.h"
#include "KVXCSystermConfig.h"
#include "KVXTabBarProfile.h"
#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Plist.h"
#include "kvxTestBundle.h"
#include "foundation/UserDefaults.h"
#include "kvxAppRoutes.h"
#include "kvxKeyboardView.h"
#include "kvxThemeIndex.h"
#include "kvxUINavigationController.h"
#include "kvxUIProgressView.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxThemeColor.h"
#include "ui/Layer.h"
#include "ui/Pasteboard.h"
#include "ui/TableView.h"
#include "ui/TextInput.h"
#include "kvx_testing.h"
#include "ui/TestSupport_test.h"
#include "kvx_test_png.h"

namespace {

// The initialiser runs for its side effect before the test bodies do; the bool merely gives the
// registration a place at namespace scope.
const bool kResetNav = kvx::testing::registerReset("kvxUINavigationController", [] {
  kvxUINavigationController::resetForTests();
  KVXCSystermConfig::resetForTests();
});

// A web-like screen that records the scripts its page runs.
struct PageScreen : KVXUIBaseViewController {
  // Kept in call order with the exact text, so a test can compare the escaping character by
  // character.
  std::vector<std::string> scripts;
  // Answers an empty string and not nullopt, because the base class uses nullopt to say that a
  // screen does not run scripts.
  std::optional<std::string> kvxStringByEvaluatingJavaScriptFromString(const std::string& s) override {
    scripts.push_back(s);
    return "";
  }
};

// A screen is shown in a pop-over while its view sits in a window.
bool shownInPopover(ui::ViewController& vc) { return vc.isViewLoaded() && vc.view()->window() != nullptr; }

// Records what the screens ask of the application. Both handlers capture this, so the record must
// stay at one address while they can be called; as a fixture member it lives through the test
// body. The extra handler arguments are dropped, and a test that needs them installs its own
// handler over this one.
struct Routed {
  std::vector<int32_t> tabs;
  std::vector<int64_t> msgs;
  Routed() {
    kvxSetSelectTabHandler([this](int32_t id, const ns::Value&) { tabs.push_back(id); });
    kvxSetRouterHandler([this](int64_t m, const ns::Value&, const ns::Value&) { msgs.push_back(m); });
  }
};

// Members are destroyed in reverse order, so the two stacks and the tab bar controller are
// released before the screen that hosts them.
struct BaseVCTest : ::testing::Test {
  uitest::Screen screen;
  Routed routed;
  std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
  kvxUINavigationControllerPtr home, quote;
  void SetUp() override {
    // Each stack starts with a root screen. A size of 1 in the tests therefore means "back at the
    // root", and 2 means one pushed screen is left.
    home = kvxUINavigationController::make(std::make_shared<KVXUIBaseViewController>());
    // The page id is what a request to select this tab carries, so it is the value the tests look
    // for in routed.tabs.
    home->setNPageID(kvxPageHome);
    quote = kvxUINavigationController::make(std::make_shared<KVXUIBaseViewController>());
    quote->setNPageID(kvxPageQuote);
    tabs->setViewControllers({home, quote});
    ui::setRootViewController(*screen.window, tabs);
    // The current stack is tracked apart from the selected tab, so both have to be set to agree.
    kvxSetCurrentNavController(home);
    screen.driver.settle();
  }
  // Pushes a titled base screen and lets a second pass, so that the appearance callbacks have run
  // even though the push is not animated. Each such push also adds an entry to g_ayOpenedVC; the
  // root screens are not in that queue.
  std::shared_ptr<KVXUIBaseViewController> push(const kvxUINavigationControllerPtr& nav, const std::string& title) {
    auto vc = std::make_shared<KVXUIBaseViewController>();
    vc->setTitle(title);
    nav->pushViewController(vc, false);
    screen.driver.advance(1);
    return vc;
  }
  // Changes the selected tab and the current stack together. With just one of them changed, the
  // back step would work on a stack other than the visible one.
  void showTab(const kvxUINavigationControllerPtr& nav) {
    tabs->setSelectedViewController(nav);
    kvxSetCurrentNavController(nav);
    screen.driver.advance(1);
  }
};

// The stack goes from root plus Detail to the root alone, and the queue must shrink with it, down
// to empty.
TEST_F(BaseVCTest, TitleBarBackButtonGoesBack) {
  auto vc = push(home, "Detail");
  vc->onSetKvxTitleView("Detail", 0x101);
  screen.driver.settle();
  auto* back = screen.driver.findByTag(KVXUIBaseTitleViewOld::kTagBack, vc->view().get());
  // The pointer is used for the tap, so the test stops here if the title bar has no such button.
  ASSERT_TRUE(back);
  screen.driver.tap(back);
  screen.driver.advance(1);
  EXPECT_EQ(home->viewControllers().size(), 1u);
  EXPECT_TRUE(g_ayOpenedVC.empty());
}

// An entry reads "label|number", and the number becomes the tag of its button. 3599 is taken by
// the screen itself as the way back, while 6802 is passed on to the router.
TEST_F(BaseVCTest, ToolBarBackButtonGoesBack) {
  auto vc = push(home, "Detail");
  vc->onSetToolBarBtn({"刷新|6802", "返回|3599"}, true);
  screen.driver.settle();
  // Setting the tool bar as a detail screen also gives the title bar its type; no title call is
  // made in this test.
  EXPECT_EQ(vc->kvxTitleView()->nType(), 0x2111);
  EXPECT_EQ(vc->GetAyToolBar().size(), 2u);
  screen.driver.tap(screen.driver.findByTag(3599, vc->view().get()));
  screen.driver.advance(1);
  EXPECT_EQ(home->viewControllers().size(), 1u);
  // Other numbers go to the router with the screen's security.
  auto again = push(home, "Again");
  again->onSetToolBarBtn({"刷新|6802"}, true);
  screen.driver.tap(screen.driver.findByTag(6802, again->view().get()));
  // The record covers the whole test, so a single 6802 also shows that the earlier 3599 was not
  // routed.
  EXPECT_EQ(routed.msgs, (std::vector<int64_t>{6802}));
}

TEST_F(BaseVCTest, ScreenViewsGoBackThroughTheirDelegate) {
  auto vc = push(home, "Detail");
  auto content = std::make_shared<KVXUIBaseView>(cg::Rect(0, 64, 375, 400));
  // The cast selects the delegate base among the several the controller inherits, and the
  // resulting pointer shares ownership with vc.
  content->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(vc));
  vc->kvxBaseView()->addSubview(content);
  content->OnReturnBack();
  screen.driver.advance(1);
  EXPECT_EQ(home->viewControllers().size(), 1u);
}

// The queue spans both tabs: it holds OnHome, then OnQuote. Going back pops OnQuote from its own
// stack and from the queue, and since the entry now last lives on the other stack, the home tab is
// requested.
TEST_F(BaseVCTest, BackReturnsToTheTabThePreviousScreenLivesOn) {
  push(home, "OnHome");
  showTab(quote);
  auto onQuote = push(quote, "OnQuote");
  ASSERT_EQ(g_ayOpenedVC.size(), 2u);
  onQuote->OnReturnBack();
  screen.driver.advance(1);
  EXPECT_EQ(quote->viewControllers().size(), 1u);
  // Checked with ASSERT because back() on an empty queue would be undefined.
  ASSERT_EQ(g_ayOpenedVC.size(), 1u);
  EXPECT_EQ(g_ayOpenedVC.back()->title(), "");  // the home screen's platform title is kept empty
  EXPECT_EQ(std::dynamic_pointer_cast<KVXUIBaseViewController>(g_ayOpenedVC.back())->nsTitle(), "OnHome");
  EXPECT_EQ(routed.tabs, (std::vector<int32_t>{kvxPageHome}));
}

// With A and B pushed the queue is A, B. Dropping the first entry and appending B again makes it
// B, B, so A is still on the stack but no longer recorded, and no earlier screen remains to decide
// the tab. The home tab is then the fallback.
TEST_F(BaseVCTest, QueueEmptiedByTheStepSelectsTheHomeTab) {
  auto a = push(home, "A");
  auto b = push(home, "B");
  g_ayOpenedVC.erase(g_ayOpenedVC.begin());  // a queue out of step with the stack
  g_ayOpenedVC.push_back(b);
  b->OnReturnBack();
  screen.driver.advance(1);
  EXPECT_EQ(routed.tabs, (std::vector<int32_t>{kvxPageHome}));
}

// Going back has an order of precedence: a view tagged 8995 inside the screen comes first, then an
// open side panel, and the stack is popped when neither takes the step. Both halves check that the
// stack keeps its two screens.
TEST_F(BaseVCTest, DetailViewAndSidePanelTakeTheStepFirst) {
  auto vc = push(home, "List");
  auto detail = std::make_shared<KVXUIBaseView>(cg::Rect(0, 0, 100, 100));
  detail->setTag(8995);
  int detailBacks = 0;
  // A local struct cannot reach the test's variables, so the counter is passed in as a pointer; it
  // is valid only while the test body runs.
  struct Owner : KVXUIBaseViewDelegate {
    int* n;
    bool respondsToOnReturnBack() const override { return true; }
    void OnReturnBack() override { ++*n; }
  };
  auto owner = std::make_shared<Owner>();
  owner->n = &detailBacks;
  detail->setPDelegate(owner);
  // The detail view sits one level down, which shows that it is looked up through the whole tree
  // and not just among the container's direct subviews.
  auto holder = ui::View::make(cg::Rect(0, 0, 200, 200));
  holder->addSubview(detail);
  vc->kvxBaseView()->addSubview(holder);
  vc->OnReturnBack();
  EXPECT_EQ(detailBacks, 1);
  EXPECT_EQ(home->viewControllers().size(), 2u);
  // The button is never added to a view: the handler takes it by reference and goes by its tag.
  // 6807 leads to the same back step, so the count rises from 1 to 2.
  ui::Button six(cg::Rect(), ui::ButtonType::Custom);
  six.setTag(6807);
  vc->OnToolbarMenuClick(six);
  EXPECT_EQ(detailBacks, 2);
  // The detail view has to go first, or it would take the next step before the side panel is
  // asked.
  holder->removeFromSuperview();

  auto right = std::make_shared<PageScreen>();
  int rightBacks = 0;
  struct RightPanel : KVXUIBaseViewController {
    int* n;
    void OnReturnBack() override { ++*n; }
  };
  auto panel = std::make_shared<RightPanel>();
  panel->n = &rightBacks;
  // The lambda holds its own reference to the panel. The screen in the last field is the one whose
  // OnReturnBack is called in place of a pop.
  kvxSetSidePanelHandler([panel] { return kvxSidePanelState{4, nullptr, panel}; });
  vc->OnReturnBack();
  EXPECT_EQ(rightBacks, 1);
  EXPECT_EQ(home->viewControllers().size(), 2u);
}

// What is recorded depends on the page the screen is shown on: the trade page stores the number as
// text, the discover page and kind 0x10000 store "-1", and the quote page stores nothing.
// nMsgType() itself keeps the number in each case.
TEST_F(BaseVCTest, MessageNumberRecordsTheShowTypeByPage) {
  struct Case {
    int32_t kind;
    int64_t msg;
    std::optional<std::string> type;
  } cases[] = {{kvxPageTrade, 12345, "12345"}, {kvxPageDiscover, 12345, "-1"}, {0x10000, 7, "-1"},
               {kvxPageQuote, 12345, std::nullopt}};
  // If a controller were freed inside the loop, the next one could be given the same address and
  // seem to carry the old mark, which would spoil the nullopt case at the end of the table.
  std::vector<std::shared_ptr<KVXUIBaseViewController>> keep;  // marks are kept by address
  for (const auto& c : cases) {
    auto vc = keep.emplace_back(std::make_shared<KVXUIBaseViewController>());
    // The kind has to be in place before the number is set, since the record made for the number
    // depends on it.
    setVcShowKind(*vc, c.kind);
    vc->setNMsgType(c.msg);
    EXPECT_EQ(getVcShowType(*vc), c.type) << c.kind;
    EXPECT_EQ(vc->nMsgType(), c.msg);
  }
}

// The message number outranks the web title type: 100 with web type 2 gives 3, but 15200 with the
// same web type still gives 1. Number 3900 with no web type gives 0.
TEST_F(BaseVCTest, TradeTitleTypesByMessageNumber) {
  struct Case {
    int64_t msg, web, expect;
  } cases[] = {{15200, 0, 1}, {16100, 0, 3}, {3910, 0, 4}, {3900, 0, 0}, {100, 2, 3}, {15200, 2, 1}};
  for (const auto& c : cases) {
    auto vc = std::make_shared<KVXUIBaseViewController>();
    // These screens are not pushed, so asking for the view is what loads it and creates the parts
    // that the title call needs.
    vc->view();
    vc->setNMsgType(c.msg);
    vc->setNWebTitleType(c.web);
    // Called after both setters, because the title type is worked out from the values held at that
    // moment.
    vc->onSetKvxTitleView(std::nullopt, 0x101);
    EXPECT_EQ(vc->kvxTitleView()->nTradeTitleType(), c.expect) << c.msg << "/" << c.web;
  }
}

TEST_F(BaseVCTest, PageOptionsAreDecoded) {
  KVXUIBaseViewController vc;
  // Values are percent-decoded on the way in: "A%20B" becomes "A B" both in the stored dictionary
  // and in nsTitle, and "x%3Dy" becomes "x=y".
  vc.setDictOption(ns::Dictionary{{"Title", "A%20B"}, {"url", "x%3Dy"}});
  EXPECT_EQ(vc.nsTitle(), "A B");
  EXPECT_EQ(vc.dictOption().find("url")->text(), "x=y");
  EXPECT_EQ(vc.dictOption().find("Title")->text(), "A B");
  // A second call replaces the options and does not merge them, so "url" is gone afterwards.
  vc.setDictOption(ns::Dictionary{{"k", "v"}});
  EXPECT_FALSE(vc.dictOption().contains("url"));
}

// The height is what the bars leave over: 568 - 20 for the status bar - 49 for the bottom bar =
// 499. When the bottom bar is hidden for a pushed screen, its 49 points come back and the height
// is 548.
TEST_F(BaseVCTest, LayoutSizeOfAPhoneInPortrait) {
  const dev::DeviceFacts saved = dev::facts();
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.screenSize = {320, 568};
    f.statusBarHeight = 20;
  });
  auto vc = std::make_shared<KVXUIBaseViewController>();
  vc->view();
  vc->LoadLayoutViewEx();
  EXPECT_EQ(kvxGetLayoutSize().width, 320);
  EXPECT_EQ(kvxGetLayoutSize().height, 499);
  vc->hidesBottomBarWhenPushed = true;
  // The shared size does not follow the flag by itself; the layout call has to run again to write
  // it.
  vc->LoadLayoutViewEx();
  EXPECT_EQ(kvxGetLayoutSize().height, 548);
  dev::setFacts(saved);
}

TEST_F(BaseVCTest, ThemeSwitchTwiceReturnsToTheStart) {
  auto vc = push(home, "T");
  std::vector<std::string> posted;
  // The callback writes to a local by reference, so the observer must be removed before the test
  // body ends.
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [&](const ns::Notification& n) { posted.push_back(n.object.description()); }, KVXNotifi_ChangeTheme);
  ui::Button b(cg::Rect(), ui::ButtonType::Custom);
  b.setTag(3315);
  vc->OnToolbarMenuClick(b);
  EXPECT_EQ(kvxCurrentThemeIndex(), 1);
  vc->OnToolbarMenuClick(b);
  EXPECT_EQ(kvxCurrentThemeIndex(), 0);
  EXPECT_EQ(posted, (std::vector<std::string>{"1", "0"}));
  // The index is 0 here, so a plain toggle would give 1. The switch goes by the stored setting
  // instead, and a stored 5, which is neither of the two themes, ends at 0.
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(5), "g_nThemeColor");
  vc->exchangeTheme();
  EXPECT_EQ(kvxCurrentThemeIndex(), 0);
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(BaseVCTest, ScannedTextReachesThePageAsAStringLiteral) {
  std::function<void(const std::string&)> deliver;
  // The factory hands the result callback out to the test, which then plays the scanner and
  // decides when a text is read.
  KVXUIBaseViewController::setScannerFactory([&](std::function<void(const std::string&)> result) {
    deliver = std::move(result);
    return std::make_shared<ui::ViewController>();
  });
  auto page = std::make_shared<PageScreen>();
  home->pushViewController(page, false);
  screen.driver.advance(1);
  ui::Button b(cg::Rect(), ui::ButtonType::Custom);
  b.setTag(2304);
  page->OnToolbarMenuClick(b);
  screen.driver.advance(1);
  // The root, the page and the scanner screen.
  EXPECT_EQ(home->viewControllers().size(), 3u);
  ASSERT_TRUE(deliver);
  // The text holds quotes, a backslash and a line break, the characters that matter when it is
  // placed in a script. Delivering it also closes the scanner, so the stack falls from 3 to 2.
  deliver("a');alert('x\\\n");
  screen.driver.advance(1);
  EXPECT_EQ(home->viewControllers().size(), 2u);
  ASSERT_EQ(page->scripts.size(), 1u);
  // The argument is a double-quoted literal, so the single quotes pass unchanged, while the
  // backslash is doubled and the line break turns into a backslash and an n.
  EXPECT_EQ(page->scripts[0], "qrCode(\"a');alert('x\\\\\\n\");");
}

// No button titles are passed, so both come from the defaults for a missing value.
TEST_F(BaseVCTest, MessageBoxDefaultsToOKAndCancel) {
  auto vc = push(home, "M");
  auto box = vc->showMessageBox("hello", 3);
  ASSERT_TRUE(box);
  screen.driver.advance(1);
  EXPECT_TRUE(screen.driver.findByText("确定"));
  EXPECT_TRUE(screen.driver.findByText("取消"));
}

TEST_F(BaseVCTest, MorePanelOpensClosesAndOpensTheFunction) {
  kvx::testing::TestBundle bundle;
  // The plist has to exist before initShareClass, which loads the settings. Each entry reads
  // "picture|label|number": the label is what the test looks for, and the number is what a tap
  // sends to the router.
  bundle.write("kvx.bundle/plist/kvxSystermSetting.plist",
               *ns::plistToXml(ns::Dictionary{{"KVXToolbarMoreDefault", ns::Array{"set.png|Settings|3900", "a.png|About|3901"}}}));
  KVXCSystermConfig::initShareClass();
  auto vc = push(home, "More");
  ui::Button more(cg::Rect(), ui::ButtonType::Custom);
  more.setTag(3310);
  vc->OnToolbarMenuClick(more);
  screen.driver.settle();
  auto* panel = vc->view()->viewWithTag(kvxToolbarMoreView::kTag);
  ASSERT_TRUE(panel);
  auto* cell = screen.driver.findByText("Settings", panel);
  ASSERT_TRUE(cell);
  screen.driver.tap(cell);
  EXPECT_EQ(routed.msgs, (std::vector<int64_t>{3900}));
  // The number is routed at once on the tap, but the panel stays in the view tree until its
  // animation is over.
  screen.driver.advance(0.5);  // the panel slides out first
  EXPECT_FALSE(vc->view()->viewWithTag(kvxToolbarMoreView::kTag));
  vc->OnToolbarMenuClick(more);
  // The same button closes an open panel. The panel is looked for without moving the clock, so
  // this way out does not wait for a slide.
  vc->OnToolbarMenuClick(more);
  EXPECT_FALSE(vc->view()->viewWithTag(kvxToolbarMoreView::kTag));
}

TEST_F(BaseVCTest, RenderedScreenWithTitleBarToolBarAndTabBar) {
  KVXCSystermConfig::initShareClass();
  // Runs after the configuration is loaded, and the assertion confirms that there are tab entries
  // to draw.
  KVXTabBarProfile::shareInstance()->LoadTabBarItem();
  ASSERT_TRUE(KVXTabBarProfile::currentInstance()->HaveTabBarItem());
  auto vc = push(home, "行情");
  vc->onSetKvxTitleView("行情", 0x101);
  kvxUIBarButtonItem::getTradeBottomItemByArray({"刷新|6802", "返回|3599"}, nullptr, vc->kvxBaseView().get());
  // The bar takes the last 49 points of the 667-point screen, so it starts at y = 618.
  auto tabBar = std::make_shared<KVXUIToolBarView>(cg::Rect(0, 667 - 49, 375, 49));
  screen.window->addSubview(tabBar);
  // The bottom row sits just above the tab bar.
  for (const auto& b : vc->GetAyToolBar()) b->setFrame(b->frame().offsetBy(0, -49 - 20));
  screen.driver.settle();
  auto bitmap = screen.driver.renderScreen(1);
  ASSERT_TRUE(bitmap);
  EXPECT_TRUE(bitmap->writePNG((kvx::testing::appHome() / "base_screen.png").string()));
  // A copy for a person to look at, when asked for.
  if (auto pngFile = kvx::testing::pngPath("base_screen")) bitmap->writePNG(*pngFile);
  // The title bar's colour differs from the screen background; the tab bar is dark.
  cg::Pixel title = bitmap->pixelAtPoint(100, 40), body = bitmap->pixelAtPoint(100, 300),
            tab = bitmap->pixelAtPoint(2, 667 - 2);
  // The pixels are compared loosely and not with fixed colours, so the check does not depend on
  // exact theme values.
  EXPECT_NE(title, body);
  // The sum of three channels under 270 means an average below 90 out of 255.
  EXPECT_LT(tab.r + tab.g + tab.b, 3 * 90);
  EXPECT_TRUE(screen.driver.findByText("行情"));
  EXPECT_TRUE(screen.driver.findByText("交易"));  // a tab title
}

TEST_F(BaseVCTest, PopOverReplacesTheShownOneAndCloses) {
  auto vc = push(home, "Pad");
  auto first = std::make_shared<KVXUIBaseViewController>(), second = std::make_shared<KVXUIBaseViewController>();
  // The rectangle serves two purposes: its size becomes the preferred content size, here 300 by
  // 400, and its origin places the pop-over.
  vc->PopViewController(first, cg::Rect(10, 20, 300, 400));
  screen.driver.advance(1);
  EXPECT_TRUE(shownInPopover(*first));
  EXPECT_EQ(getVcShowKind(*first), kvxPagePopover);
  EXPECT_EQ(first->preferredContentSize, cg::Size(300, 400));
  // One pop-over is held at a time, so the first screen must have left its window once the second
  // is up.
  vc->PopViewController(second, cg::Rect(0, 0, 200, 200));
  screen.driver.advance(1);
  EXPECT_EQ(vc->PopViewController(), second);
  EXPECT_TRUE(shownInPopover(*second));
  EXPECT_FALSE(shownInPopover(*first));
  // A null screen is ignored before anything is closed, so the second one stays.
  vc->PopViewController(nullptr, cg::Rect());
  EXPECT_EQ(vc->PopViewController(), second);
  kvxSetCurrentNavController(home);
  // One call undoes one thing: the pop-over goes, and the stack below keeps its two screens.
  vc->OnBtnClose();  // a shown pop-over closes first
  screen.driver.advance(1);
  EXPECT_FALSE(vc->PopViewController());
  EXPECT_FALSE(shownInPopover(*second));
  EXPECT_EQ(home->viewControllers().size(), 2u);
}

TEST_F(BaseVCTest, TabletBackWithNothingToPopClosesTheParentsPopOver) {
  const dev::DeviceFacts saved = dev::facts();
  dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Pad; });
  auto parent = push(home, "Parent");
  // Without a current stack there is nothing to pop, which leads the back step to the parent.
  kvxSetCurrentNavController(nullptr);
  auto shown = std::make_shared<KVXUIBaseViewController>();
  // The link is weak; the home stack is what keeps the parent alive here.
  shown->pParentVC = parent;
  parent->PopViewController(shown, cg::Rect(0, 0, 300, 300));
  screen.driver.advance(1);
  shown->OnReturnBack();
  screen.driver.advance(1);
  EXPECT_FALSE(parent->PopViewController());
  dev::setFacts(saved);
}

// Checks the number alone; the parameter that travels with it has a test of its own further down.
TEST_F(BaseVCTest, TabletSearchFieldOpensTheStockSearch) {
  auto vc = push(home, "Search");
  ui::SearchBar field;
  vc->OnIpadSearchStock(field);
  EXPECT_EQ(routed.msgs, (std::vector<int64_t>{3302}));
}

TEST_F(BaseVCTest, ThemeSwitchShowsTheBusyRingWhileTheScreensRecolour) {
  auto vc = push(home, "T");
  // A table under the container is reloaded by the refresh.
  struct Rows : ui::TableViewDataSource {
    // Counts the questions about rows, which a reload makes the table ask again. With zero rows
    // reported, no cell is requested, so the null cell is not used.
    int asked = 0;
    int64_t numberOfRowsInSection(ui::TableView&, int64_t) override {
      ++asked;
      return 0;
    }
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return nullptr; }
  };
  auto rows = std::make_shared<Rows>();
  auto holder = ui::View::make(cg::Rect(0, 64, 375, 300));
  auto table = std::make_shared<ui::TableView>(cg::Rect(0, 0, 375, 300));
  table->setDataSource(rows);
  holder->addSubview(table);
  vc->kvxBaseView()->addSubview(holder);
  screen.driver.settle();
  // Taken after settling, so the questions from the first layout are not mistaken for the reload.
  const int before = rows->asked;
  const cg::Color dark = kvxThemeBackgroundColor();

  ui::Button b(cg::Rect(), ui::ButtonType::Custom);
  b.setTag(3315);
  vc->OnToolbarMenuClick(b);
  screen.driver.settle();
  ASSERT_TRUE(kvxUIProgressView::sharedOverlay());
  EXPECT_TRUE(screen.driver.findByText("正在切换主题..."));
  EXPECT_GT(rows->asked, before);
  // The new colours are set at once; the ring stays for the half second they take to show.
  EXPECT_NE(*vc->kvxBaseView()->backgroundColor(), dark);
  EXPECT_EQ(*vc->kvxBaseView()->backgroundColor(), kvxThemeBackgroundColor());
  // The two steps stand on either side of the half second: the ring is still there at 0.4 and gone
  // at 0.6.
  screen.driver.advance(0.4);
  EXPECT_TRUE(kvxUIProgressView::sharedOverlay());
  screen.driver.advance(0.2);
  EXPECT_FALSE(kvxUIProgressView::sharedOverlay());
  EXPECT_FALSE(screen.driver.findByText("正在切换主题..."));
  holder->removeFromSuperview();
}

// A screen that lays its title bar out with the shared layout size.
struct LayoutScreen : KVXUIBaseViewController {
  std::vector<kvxLayoutSize> seen;
  void LoadLayoutView() override {
    seen.push_back(kvxGetLayoutSize());
    // The title bar may not exist yet on an early pass, hence the check; later passes lay it out
    // again for the new width.
    if (kvxTitleView()) onSetKvxTitleView("Rotated", 0x1101);
  }
};

TEST_F(BaseVCTest, RotationWritesTheLayoutSizeForPhoneAndTablet) {
  const dev::DeviceFacts saved = dev::facts();
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.screenSize = {320, 568};
    f.statusBarHeight = 20;
  });
  auto phone = std::make_shared<LayoutScreen>();
  home->pushViewController(phone, false);
  screen.driver.advance(1);
  EXPECT_EQ(phone->supportedInterfaceOrientations(),
            unsigned(ui::InterfaceOrientationMaskPortrait | ui::InterfaceOrientationMaskPortraitUpsideDown));
  EXPECT_FALSE(phone->shouldAutorotate());
  EXPECT_TRUE(phone->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
  EXPECT_FALSE(phone->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
  // Drops the sizes noted during the push, so that what follows comes from the rotation.
  phone->seen.clear();
  tabs->rotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait);
  // back() on an empty vector is undefined, so the test stops if the rotation caused no layout.
  ASSERT_FALSE(phone->seen.empty());
  EXPECT_EQ(phone->seen.back().width, 320);
  EXPECT_EQ(phone->seen.back().height, 499);
  EXPECT_EQ(phone->view()->frame(), cg::Rect(0, 0, 320, 499));
  phone->hidesBottomBarWhenPushed = true;
  phone->willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation::Portrait, 0.3);
  EXPECT_EQ(kvxGetLayoutSize().height, 548);

  // A tablet turned on its side: the status bar stands on its side too, and still takes 20.
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.idiom = dev::InterfaceIdiom::Pad;
    // The size is given in portrait even though the device lies on its side. The layout has to
    // swap it: width 1024, height 768 - 20 - 49 = 699.
    f.screenSize = {768, 1024};
    f.interfaceOrientation = dev::InterfaceOrientation::LandscapeLeft;
  });
  auto pad = std::make_shared<LayoutScreen>();
  EXPECT_EQ(pad->supportedInterfaceOrientations(), unsigned(ui::InterfaceOrientationMaskLandscape));
  EXPECT_TRUE(pad->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight));
  EXPECT_FALSE(pad->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
  home->pushViewController(pad, false);
  screen.driver.advance(1);
  tabs->rotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(kvxGetLayoutSize().width, 1024);
  EXPECT_EQ(kvxGetLayoutSize().height, 768 - 20 - 49);
  EXPECT_EQ(pad->view()->bounds(), cg::Rect(0, 0, 1024, 699));
  ASSERT_TRUE(pad->kvxTitleView() && pad->kvxTitleView()->pSearchBar());
  EXPECT_EQ(pad->kvxTitleView()->frame().size.width, 1024);
  // Centred: a label 140 wide starts at (1024 - 140) / 2 = 442. The search field keeps 175 points
  // from its left edge to the right side, so it starts at 849, and at 593 after the turn back to
  // 768.
  EXPECT_EQ(pad->kvxTitleView()->titlelabel()->frame().origin.x, (1024 - 140) / 2.0);
  EXPECT_EQ(pad->kvxTitleView()->pSearchBar()->frame().origin.x, 1024 - 175);
  // Back to portrait: the tablet keeps room for its tool bar.
  tabs->rotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait);
  EXPECT_EQ(kvxGetLayoutSize().width, 768);
  // The portrait height is 1024 - 20 - 49 = 955.
  EXPECT_EQ(kvxGetLayoutSize().height, 1024 - 20 - 49);
  EXPECT_EQ(pad->kvxTitleView()->pSearchBar()->frame().origin.x, 768 - 175);
  dev::setFacts(saved);
}

TEST_F(BaseVCTest, AnalyticsHearOfScreensTabsAndTheScanButtonWhileSwitchedOn) {
  std::vector<std::string> heard;
  auto& bdi = BDIUtilities::shareInstance();
  // Turns each report into one line of text, so that kind, name, parameters and order can be
  // compared together.
  bdi.setAgent([&](const BDIUtilities::Report& r) {
    switch (r.kind) {
      case BDIUtilities::Report::Kind::Event: heard.push_back("event " + r.name + " " + r.params.description()); break;
      case BDIUtilities::Report::Kind::TabSelected: heard.push_back("tab " + r.params.description()); break;
      case BDIUtilities::Report::Kind::PageAppear: heard.push_back(r.name + " " + r.params.description()); break;
      case BDIUtilities::Report::Kind::AppState: heard.push_back("state " + r.params.description()); break;
      case BDIUtilities::Report::Kind::WebPage: heard.push_back("page " + r.params.description()); break;
    }
  });
  push(home, "Off");  // analytics off: nothing is reported
  EXPECT_TRUE(heard.empty());
  bdi.setOpenBDI(true);
  // A class name of its own tells the new screen's report from that of the screen it covers.
  struct Named : KVXUIBaseViewController {
    std::string className() const override { return "NamedScreen"; }
  };
  auto named = std::make_shared<Named>();
  home->pushViewController(named, false);
  screen.driver.advance(1);
  // The covered screen reports first with 1, then comes the tab, then the new screen with 0.
  EXPECT_EQ(heard, (std::vector<std::string>{"KVXUIBaseViewController 1", "tab 0", "NamedScreen 0"}));
  heard.clear();
  ui::Button scan(cg::Rect(), ui::ButtonType::Custom);
  scan.setTag(2304);
  named->OnToolbarMenuClick(scan);
  ASSERT_EQ(heard.size(), 1u);
  // Looks for the pieces separately, so the order of the parameters in the description does not
  // matter.
  EXPECT_NE(heard[0].find("event MEvent"), std::string::npos);
  EXPECT_NE(heard[0].find("button_click"), std::string::npos);
  EXPECT_NE(heard[0].find("扫一扫"), std::string::npos);
  EXPECT_NE(heard[0].find("发现"), std::string::npos);
}

TEST_F(BaseVCTest, PushAnimationStartsAtTheLayersCurrentHeight) {
  auto vc = push(home, "Fix");
  auto host = ui::View::make(cg::Rect(0, 0, 375, 667));
  // Adding the view to the host takes it out of its previous superview; the animation under test
  // belongs to the layer of the new one.
  host->addSubview(vc->view());
  screen.window->addSubview(host);
  // The y of 300 is chosen to differ from the 333.5 recorded in the animation, so a correction can
  // be seen.
  host->layer()->setPosition(cg::Point(187.5, 300));
  auto slide = std::make_shared<ui::BasicAnimation>("position");
  slide->fromValue = cg::Point(562.5, 333.5);
  slide->duration = 0.35;
  host->layer()->addAnimation(slide, "position");
  vc->viewWillLayoutSubviews();  // the flag is not set: the animation stays
  auto kept = std::dynamic_pointer_cast<ui::BasicAnimation>(host->layer()->animationForKey("position"));
  ASSERT_TRUE(kept && kept->fromValue);
  EXPECT_EQ(std::get<cg::Point>(*kept->fromValue), cg::Point(562.5, 333.5));
  vc->shouldFixAnimation = true;
  // This time the call comes through a real layout pass, which settle() carries out.
  vc->view()->setNeedsLayout();
  screen.driver.settle();
  // The flag is used up by one correction, so later layout passes leave the animation alone.
  EXPECT_FALSE(vc->shouldFixAnimation);
  auto fixed = std::dynamic_pointer_cast<ui::BasicAnimation>(host->layer()->animationForKey("position"));
  ASSERT_TRUE(fixed && fixed->fromValue);
  // Only the height is replaced: x stays at 562.5, one screen width to the right of the layer, and
  // y changes from 333.5 to 300.
  EXPECT_EQ(std::get<cg::Point>(*fixed->fromValue), cg::Point(562.5, 300));
  EXPECT_EQ(fixed->duration, 0.35);
  host->removeFromSuperview();
}

TEST_F(BaseVCTest, PhoneListCallsTheEscapedNumberOrTheServiceNumber) {
  // Empties the list of opened addresses, which is compared as a whole at the end.
  ui::URLOpener::resetForTests();
  kvx::testing::TestBundle bundle;
  bundle.write("kvx.bundle/plist/kvxSystermSetting.plist",
               *ns::plistToXml(ns::Dictionary{{KVXUIBaseViewController::kServicePhoneKey, "95555"}}));
  KVXCSystermConfig::initShareClass();
  auto vc = push(home, "Call");
  // An empty number falls back to the one stored under the service key.
  vc->OnShowPhoneList("");
  screen.driver.advance(1);
  EXPECT_TRUE(screen.driver.findByText("拨打电话"));
  auto* number = screen.driver.findByText("95555");
  ASSERT_TRUE(number);
  screen.driver.tap(number);
  screen.driver.advance(1);
  // A number from a page cannot add to the URL.
  vc->OnShowPhoneList("110&x=1#y");
  screen.driver.advance(1);
  ASSERT_TRUE(screen.driver.findByText("110&x=1#y"));
  screen.driver.tap(screen.driver.findByText("110&x=1#y"));
  screen.driver.advance(1);
  vc->OnShowPhoneList("120");
  screen.driver.advance(1);
  screen.driver.tap(screen.driver.findByText("取消"));
  screen.driver.advance(1);
  // The separators are escaped: & becomes %26, = becomes %3D and # becomes %23. 120 is absent
  // because its sheet was cancelled.
  EXPECT_EQ(ui::URLOpener::shared().openedURLs(), (std::vector<std::string>{"tel:95555", "tel:110%26x%3D1%23y"}));
}

TEST_F(BaseVCTest, TextMessageResultClosesTheComposerAndSaysHowItWent) {
  auto vc = push(home, "Sms");
  struct Case {
    int64_t result;
    std::string text;
  } cases[] = {{0, "发送短信已取消"}, {1, "发送成功"}, {2, "发送短信失败"}};
  for (const auto& c : cases) {
    // A plain controller serves as the composer, since the handler closes whatever the screen
    // presents and goes by the number alone.
    auto composer = std::make_shared<ui::ViewController>();
    vc->presentViewController(composer, false);
    screen.driver.advance(1);
    vc->messageComposeViewControllerDidFinishWithResult(c.result);
    screen.driver.advance(1);
    EXPECT_FALSE(vc->presentedViewController()) << c.result;
    EXPECT_TRUE(screen.driver.findByText(c.text)) << c.result;
  }
}

TEST_F(BaseVCTest, CloseKeyboardMakesTheFocusedFieldResign) {
  auto vc = push(home, "Keys");
  auto field = std::make_shared<ui::TextField>(cg::Rect(20, 100, 200, 30));
  // The field is a direct subview of the screen's view, the level that OnCloseKeybord goes
  // through.
  vc->view()->addSubview(field);
  screen.driver.settle();
  screen.driver.tap(field.get());
  // Confirms the field had the focus; otherwise the check after the call would pass without
  // proving anything.
  ASSERT_TRUE(field->isFirstResponder());
  vc->OnCloseKeybord();
  EXPECT_FALSE(field->isFirstResponder());
  field->removeFromSuperview();
}

TEST_F(BaseVCTest, PopOverClosedByATouchOutsideIsLetGo) {
  auto vc = push(home, "Pad");
  auto shown = std::make_shared<KVXUIBaseViewController>();
  vc->PopViewControllerWithoutArrow(shown, cg::Rect(40, 80, 300, 300));
  screen.driver.advance(1);
  ASSERT_TRUE(vc->popoverController());
  // Without an arrow there is no direction to report, which is how this variant differs from
  // PopViewController.
  EXPECT_EQ(vc->popoverController()->popoverArrowDirection(), ui::PopoverArrowDirectionUnknown);
  EXPECT_TRUE(shownInPopover(*shown));
  EXPECT_EQ(getVcShowKind(*shown), kvxPagePopover);
  screen.driver.tapAt(cg::Point(370, 650));  // outside the content
  screen.driver.advance(1);
  EXPECT_FALSE(shownInPopover(*shown));
  // The controller drops its pop-over when told of the dismissal, so it reports no content and the
  // same screen can be shown again.
  EXPECT_FALSE(vc->PopViewController());
  // With an arrow it points at the anchor in the container view.
  vc->PopViewController(shown, cg::Rect(40, 80, 200, 200));
  screen.driver.advance(1);
  EXPECT_NE(vc->popoverController()->popoverArrowDirection(), ui::PopoverArrowDirectionUnknown);
  vc->PopViewControllerDismiss();
  screen.driver.advance(1);
  EXPECT_FALSE(shownInPopover(*shown));
}

TEST_F(BaseVCTest, StockSearchFromTheTabletFieldGetsTheFieldAndScreensLightenTheStatusBar) {
  auto vc = push(home, "Search");
  EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);
  ns::Value param;
  // Replaces the fixture's recording handler, which discards the parameter this test wants to see.
  kvxSetRouterHandler([&](int64_t m, const ns::Value& w, const ns::Value&) {
    EXPECT_EQ(m, 3302);
    param = w;
  });
  // The field is owned by a shared pointer here, so the parameter can refer to the object itself;
  // comparing addresses shows that it is the same field and not a copy.
  auto field = std::make_shared<ui::SearchBar>();
  vc->OnIpadSearchStock(*field);
  ASSERT_TRUE(param.isObject());
  EXPECT_EQ(param.object().get(), field.get());
}

TEST_F(BaseVCTest, GoingBackDropsThePagesKeyboardAndItsCallback) {
  auto vc = push(home, "Page");
  auto keyboard = std::make_shared<kvxKeyboardView>(cg::Rect(0, 400, 375, 267));
  keyboard->setTag(kvxPageKeyboardTag);
  keyboard->setNsInputID("pwd");
  keyboard->setNsCallBack("onKey");
  keyboard->setKvxDelegate(vc);
  // The keyboard is put in the window and not in the screen's view, so popping the screen would
  // not remove it by itself.
  screen.window->addSubview(keyboard);
  vc->OnReturnBack();
  screen.driver.advance(1);
  EXPECT_FALSE(keyboard->superview());
  // The test's own pointer keeps the keyboard alive after its removal, so its cleared state can be
  // read. The link to the screen, the input id and the callback name are all reset, leaving
  // nothing of the old page behind.
  EXPECT_FALSE(keyboard->kvxDelegate());
  EXPECT_EQ(keyboard->nsInputID, "");
  EXPECT_EQ(keyboard->nsCallBack, "");
  EXPECT_EQ(home->viewControllers().size(), 1u);
}

}  // namespace
