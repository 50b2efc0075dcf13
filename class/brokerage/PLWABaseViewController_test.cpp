// The brokerage base screen and its header on the four screen sizes, through the ui test
// driver: the status strip, the header kinds, the content area, the white scheme at every
// load, the back and search buttons; and the news screen's link rule.
#include "PLWABaseViewController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "PLWANewsWebViewController.h"
#include "PLWATestSupport_test.h"
#include "PLWATheme.h"
#include "ui/ViewController.h"

namespace {

using plwatest::RectsNear;

// A screen that takes the right (search) button for itself.
struct PLWASearchingScreen : PLWABaseViewController {
  int searches = 0;
  void clickedHeaderWithButton(ui::Button& b) override {
    // Counts only the right button and hands the rest to the base, so the back button still pops
    // this screen.
    if (&b == navBarView()->rightButton().get()) ++searches;
    else PLWABaseViewController::clickedHeaderWithButton(b);
  }
};

// Holds one simulated screen at a time, with a navigation controller on a plain root, so that a
// pushed screen has something to pop back to.
struct PLWABaseScreenTest : ::testing::Test {
  std::unique_ptr<plwatest::Screen> screen;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();

  void show(const plwatest::ScreenSize& size) {
    plwatest::useScreenSize(size);
    screen.reset();  // first: the old screen's clock scope, ending, would end the new one's test clock
    screen = std::make_unique<plwatest::Screen>();
    nav = std::make_shared<ui::NavigationController>(root);
    nav->setNavigationBarHidden(true, false);
    ui::setRootViewController(*screen->window, nav);
    screen->driver.settle();
  }
  // Pushes without animation and settles, so the returned screen has been loaded and its pieces
  // can be read at once.
  template <class T>
  std::shared_ptr<T> push() {
    auto vc = std::make_shared<T>();
    nav->pushViewController(vc, false);
    screen->driver.settle();
    return vc;
  }
};

TEST_F(PLWABaseScreenTest, PiecesOnEveryScreenSize) {
  // The rows are matched to kScreenSizes by index and must keep its order. The title font is width
  // × s / 375, where s is 14 up to 568 high and otherwise ⌊height × 17 / 667⌋.
  struct Expect {
    double strip, bottomFree, titleFont, switchHeight;
  } expects[] = {
      {20, 0, 320 * 14 / 375.0, 23},            // 320 × 568
      {20, 0, 17, 28},                          // 375 × 667
      {44, 34, 375 * 20 / 375.0, 34},           // 375 × 812: ⌊812 × 17 / 667⌋ = 20, ⌊812 × 28 / 667⌋ = 34
      {20, 0, 414 * 22 / 375.0, 37},            // 414 × 896: 22 and 37
  };
  for (size_t i = 0; i < std::size(plwatest::kScreenSizes); ++i) {
    const auto& size = plwatest::kScreenSizes[i];
    const auto& e = expects[i];
    SCOPED_TRACE(size.name);
    show(size);
    // Starts from another scheme, so that finding 1 after the push proves the load switched it.
    PLWATheme::defaultTheme().setThemeStyle(0);
    auto vc = push<PLWASearchingScreen>();
    // The screen is already loaded here, so the title goes straight into the label.
    vc->setTitlename("资讯");
    const double W = size.width, H = size.height;
    EXPECT_EQ(PLWATheme::defaultTheme().themeStyle(), 1);
    EXPECT_EQ(vc->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_PRED_FORMAT2(RectsNear, vc->statusView()->frame(), cg::Rect(0, 0, W, e.strip));
    EXPECT_PRED_FORMAT2(RectsNear, vc->navBarView()->frame(), cg::Rect(0, e.strip, W, 44));
    // For 375 × 812 this is y = 44 + 44 = 88 and height 812 - 44 - 44 - 34 = 690.
    EXPECT_PRED_FORMAT2(RectsNear, vc->contentView()->frame(),
                        cg::Rect(0, e.strip + 44, W, H - e.strip - 44 - e.bottomFree));
    EXPECT_TRUE(vc->contentView()->pagingEnabled);
    EXPECT_FALSE(vc->contentView()->showsHorizontalScrollIndicator);
    EXPECT_EQ(vc->statusView()->backgroundColor(), PLWAThemeColorOfType(PLWAColorTypeHeaderColor));
    EXPECT_EQ(vc->contentView()->backgroundColor(), PLWAThemeColorOfType(PLWAColorTypeBgColor));
    EXPECT_EQ(vc->view()->backgroundColor(), cg::Color::white());

    auto& header = *vc->navBarView();
    EXPECT_EQ(header.headerType(), 1);
    ASSERT_TRUE(header.titleLabel());
    EXPECT_FALSE(header.mySegmentController());
    EXPECT_EQ(header.titleLabel()->text(), "资讯");
    EXPECT_NEAR(header.titleLabel()->font().pointSize(), e.titleFont, 1e-9);
    const double side = 59.0 / 375 * W;
    EXPECT_PRED_FORMAT2(RectsNear, header.titleLabel()->frame(), cg::Rect(side, 0, W - 2 * side, 44));
    EXPECT_EQ(header.titleLabel()->textColor(), PLWAThemeColorOfType(PLWAColorTypeHeaderTitleColor));
    EXPECT_PRED_FORMAT2(RectsNear, header.leftButton()->frame(), cg::Rect(0, 0, 44, 44));
    EXPECT_PRED_FORMAT2(RectsNear, header.rightButton()->frame(), cg::Rect(W - 44, 0, 44, 44));
    EXPECT_EQ(header.leftButton()->imageForState(ui::ControlStateNormal), PLWAThemeImageOfType(PLWAImageTypeBack));
    EXPECT_EQ(header.rightButton()->imageForState(ui::ControlStateNormal), PLWAThemeImageOfType(PLWAImageTypeSearch));
    screen->png(std::string("plwa_base_screen_") + size.name);
    // Probes: the header is the header colour, the content area the background colour,
    // and the white title ink lies in the middle of the header.
    auto bmp = screen->driver.renderScreen(1);
    // At scale 1 a pixel is a point. The probe sits 80 left of the centre, beside the short title
    // and, even at 320 wide where x is 80, beyond the 44-point back button.
    const auto headerInk = bmp->pixelAt(static_cast<int>(W / 2 - 80), static_cast<int>(e.strip + 5));
    EXPECT_GT(headerInk.r, 150);
    EXPECT_LT(headerInk.g, 80);
    const auto content = bmp->pixelAt(static_cast<int>(W / 2), static_cast<int>(H / 2));
    EXPECT_EQ(content.r, 244);
    EXPECT_EQ(content.b, 247);
    // Scans a 40 × 24 patch around the header's centre. Green tells title from ground: the header
    // colour stays below 80 and white ink exceeds 200, so one such pixel is enough.
    bool whiteInk = false;
    for (int x = static_cast<int>(W / 2 - 20); x < static_cast<int>(W / 2 + 20); ++x)
      for (int y = static_cast<int>(e.strip + 10); y < static_cast<int>(e.strip + 34); ++y)
        whiteInk = whiteInk || bmp->pixelAt(x, y).g > 200;
    EXPECT_TRUE(whiteInk);

    // Kind 4: the two-item switch and no title.
    header.setHeaderType(4);
    EXPECT_FALSE(header.titleLabel());
    ASSERT_TRUE(header.mySegmentController());
    auto& seg = *header.mySegmentController();
    const double sw = W * 200 / 375;
    // At 375 × 667 the switch is 200 × 28, placed at x = 87.5 and y = 8.
    EXPECT_PRED_FORMAT2(RectsNear, seg.frame(), cg::Rect((W - sw) / 2, (44 - e.switchHeight) / 2, sw, e.switchHeight));
    EXPECT_EQ(seg.numberOfSegments(), 2u);
    EXPECT_EQ(seg.titleForSegment(0), "1");
    EXPECT_EQ(seg.titleForSegment(1), "2");
    EXPECT_EQ(seg.selectedSegmentIndex(), 0);
    // With no label in kind 4, the screen only stores the text.
    vc->setTitlename("看不见");  // nothing visible changes
    EXPECT_FALSE(screen->driver.findByText("看不见"));
    screen->driver.settle();
    screen->png(std::string("plwa_base_switch_") + size.name);

    // Other kinds: the buttons only.
    for (int32_t kind : {0, 2, 3, 5}) {
      header.setHeaderType(kind);
      EXPECT_FALSE(header.titleLabel()) << kind;
      EXPECT_FALSE(header.mySegmentController()) << kind;
      EXPECT_EQ(header.subviews().size(), 3u) << kind;  // background, left, right
    }
    nav.reset();
    screen.reset();
  }
}

TEST_F(PLWABaseScreenTest, LeftPopsRightGoesToTheScreenAndTheSwitchReports) {
  show(plwatest::kScreenSizes[1]);
  auto plain = push<PLWABaseViewController>();
  // Time is advanced before the check, so that a pop started by this tap would have shown itself.
  screen->driver.tap(plain->navBarView()->rightButton().get());  // not overridden: nothing
  screen->driver.advance(1);
  EXPECT_EQ(nav->topViewController(), plain);
  // The base handler pops with animation, hence the advance before the top screen is read.
  screen->driver.tap(plain->navBarView()->leftButton().get());
  screen->driver.advance(1);
  EXPECT_EQ(nav->topViewController(), root);

  auto searching = push<PLWASearchingScreen>();
  // The override counts the tap and doesn't pass it on, so this screen stays on top.
  screen->driver.tap(searching->navBarView()->rightButton().get());
  EXPECT_EQ(searching->searches, 1);
  EXPECT_EQ(nav->topViewController(), searching);

  // The switch reports its selection to the header's delegate.
  struct Segments : PLWAHeaderViewDelegate {
    std::vector<int64_t> selected;
    void selectedSegmentControlIndex(int64_t i) override { selected.push_back(i); }
  };
  // The header keeps only a weak reference, so this variable must hold the delegate alive; a
  // temporary would be gone before the switch reported.
  auto segments = std::make_shared<Segments>();
  auto& header = *searching->navBarView();
  header.setHeaderType(4);
  // Takes the place of the screen as delegate, so from here on header taps no longer reach it.
  header.setDelegate(segments);
  auto& seg = *header.mySegmentController();
  seg.setSelectedSegmentIndex(1);
  // The event is sent by hand after the index is set. The expected list has a single entry, so
  // setting the index must not report by itself.
  seg.sendActionsForControlEvents(ui::ControlEventValueChanged);
  EXPECT_EQ(segments->selected, std::vector<int64_t>{1});
  // Its selected title is drawn in the header colour on white.
  screen->driver.settle();
  auto bmp = screen->driver.renderScreen(1);
  const cg::Rect f = seg.convertRectToView(seg.bounds(), nullptr);
  // Six points in from the right edge at mid-height lies in the second, selected segment, clear of
  // both the outline and the centred title, so the pixel shows pure fill.
  const auto fill = bmp->pixelAt(static_cast<int>(f.maxX() - 6), static_cast<int>(f.midY()));
  EXPECT_GT(fill.g, 240);  // the selected segment: white

  // Without a delegate a tap is ignored.
  header.setDelegate({});
  screen->driver.tap(header.leftButton().get());
  screen->driver.advance(1);
  EXPECT_EQ(nav->topViewController(), searching);
}

// The scheme is matched without regard to case, and http alone isn't enough: the hosts action and
// TradeAction are refused although their scheme is allowed. An empty address is refused as well.
TEST(PLWANewsWebViewController, OnlyHttpAndHttpsPagesAndNoPseudoLinks) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"http://news.example.com/a.html", true},
      {"HTTPS://news.example.com/a.html", true},
      {"https://other.example.org/", true},
      {"tel:95555", false},
      {"sms:10086", false},
      {"mailto:a@b.c", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"kvx://ui=1", false},
      {"weixin://dl", false},
      {"about:blank", false},
      {"http://action:12051/?code=600000", false},
      {"http://TradeAction:10111/?", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(PLWANewsWebViewController::allowsNavigation(c.url), c.allowed) << c.url;
}

}  // namespace
