// The zoomable picture viewers: the preview's page (fit to the width, double-tap zoom, the
// single tap after the double tap's window, no late picture of another photo), the message
// picture screen against the HTTP test server's pictures, and the enlarging view with its
// saving.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMAvatarBrowseView.h"
#include "JQIMBrowserViewController.h"
#include "JQIMMessage.h"
#include "JQIMPhotoModel.h"
#include "JQIMPictureTestSupport_test.h"
#include "JQIMRouterEvent.h"
#include "JQMMulBrowserCell.h"

namespace {

using jqimpt::plainPicture;

// Counts the page's bar events.
class EventCatcher : public ui::View, public JQIMRouterEventResponder {
 public:
  explicit EventCatcher(const cg::Rect& frame) : ui::View(frame) {}
  int hides = 0;
  bool routerEventWithName(const std::string& name, const ns::Value&) override {
    // Adds 1 for a matching name and 0 for another. Every event is answered with true, so other
    // events are taken here without being counted.
    hides += name == "JQIMImageBrowersHideNavBarEvent";
    return true;
  }
};

class JQIMPictureViewersTest : public jqimpt::PictureScreen {
 protected:
  // Waits for work that needs both real time and the driver's time. Each round gives the main loop
  // up to 5 ms, then moves the driver on by 0.05 s; 400 rounds come to about 2 s of waiting and 20
  // s of driver time. A condition that is never met therefore ends in false instead of a hang.
  bool pump(const std::function<bool()>& pred, int steps = 400) {
    for (int i = 0; i < steps; ++i) {
      if (pred()) return true;
      if (waitFor(pred, 0.005)) return true;  // checked after each main-queue task
      driver().advance(0.05);
    }
    // The last advance may have met the condition after the loop's own checks, so it is asked once
    // more.
    return pred();
  }
  static JQIMPhotoModelRef photoOf(const cg::ImagePtr& picture) {
    auto p = std::make_shared<JQIMPhotoModel>();
    p->setOriginImage(picture);
    return p;
  }
  // A page of the screen's size on a catcher of its events.
  std::shared_ptr<JQMMulBrowserCell> page() {
    // The catcher has to be the page's superview: the page's bar events travel upwards and are
    // counted there.
    catcher = std::make_shared<EventCatcher>(root->view()->bounds());
    root->view()->addSubview(catcher);
    auto cell = JQMMulBrowserCell::create(catcher->bounds());
    catcher->addSubview(cell);
    driver().settle();
    return cell;
  }
  std::shared_ptr<EventCatcher> catcher;
};

TEST_F(JQIMPictureViewersTest, APageFitsItsPictureToTheWidthAndCentresIt) {
  auto cell = page();
  const cg::Rect b = cell->bounds();
  struct Case {
    int w, h;
    bool scrolls;
  };
  // On a page 375 points wide the heights come to 250, 7.5 and 1500 points. The first two fit and
  // are centred; the third is taller than the page and scrolls.
  for (const Case c : {Case{300, 200, false}, Case{1000, 20, false}, Case{100, 400, true}}) {
    cell->setModel(photoOf(plainPicture(cg::Color::red(), c.w, c.h)));
    ASSERT_TRUE(pump([&] { return cell->imageView()->image() != nullptr; }));
    const double h = b.width() * c.h / c.w;
    const cg::Rect f = cell->imageView()->frame();
    EXPECT_EQ(f.width(), b.width()) << c.w << "x" << c.h;
    EXPECT_NEAR(f.height(), h, 1e-9);
    if (c.scrolls) {
      // A picture taller than the page starts at the top, because centring it would put its upper
      // part at a negative y.
      EXPECT_EQ(f.minY(), 0);
      EXPECT_NEAR(cell->scrollView()->contentSize().height, h, 1e-9);
    } else {
      EXPECT_NEAR(f.midY(), b.height() / 2, 1e-9);
      EXPECT_EQ(cell->scrollView()->contentSize(), b.size);
    }
  }
  // The very wide one is a thin band in the middle.
  cell->setModel(photoOf(plainPicture(cg::Color::blue(), 1000, 20)));
  ASSERT_TRUE(pump([&] { return cell->imageView()->image() != nullptr; }));
  driver().settle();
  // The band is 7.5 points high, 3.75 on either side of the middle. The middle is therefore blue,
  // and a point 10 below it already shows the page's light background, told apart by its high red.
  EXPECT_GT(jqimsb::pixelAt(driver(), 100, b.height() / 2).b, 200);
  EXPECT_LT(jqimsb::pixelAt(driver(), 100, b.height() / 2).r, 50);
  EXPECT_GT(jqimsb::pixelAt(driver(), 100, b.height() / 2 + 10).r, 200);
}

TEST_F(JQIMPictureViewersTest, APageShowsOnlyItsOwnPhotosPicture) {
  auto cell = page();
  auto late = photoOf(plainPicture(cg::Color::red(), 300, 200));
  auto own = photoOf(plainPicture(cg::Color::green(), 300, 300));
  // The second photo is set with no turn of the main loop in between, so the first one's result
  // can arrive only after the page has moved on to the other.
  cell->setModel(late);
  cell->setModel(own);
  ASSERT_TRUE(pump([&] { return cell->imageView()->image() != nullptr; }));
  // The late photo's picture has been made and handed to the main queue by now.
  quiet();
  EXPECT_EQ(cell->imageView()->image(), own->originImage());
  EXPECT_EQ(cell->model(), own);
  // No photo: an empty page, and the own photo's picture does not come back on it.
  cell->setModel(own);
  // The same race with no successor: work begun for the own photo may still finish, and must find
  // that the page has let go of it.
  cell->setModel(nullptr);
  quiet();
  EXPECT_FALSE(cell->imageView()->image());
}

TEST_F(JQIMPictureViewersTest, ADoubleTapDoublesAroundThePointAndTheNextReturns) {
  auto cell = page();
  cell->setModel(photoOf(plainPicture(cg::Color::red(), 300, 300)));
  ASSERT_TRUE(pump([&] { return cell->imageView()->image() != nullptr; }));
  driver().settle();
  // (Far enough from the picture's edges for the zoomed rectangle to fit inside it.)
  const cg::Point tap(120, 333);
  // The picture's point under the finger.
  const cg::Point before = cell->imageView()->convertPointFromView(tap, nullptr);
  driver().tapAt(tap, 2);
  driver().advance(0.6);
  driver().settle();
  EXPECT_NEAR(cell->scrollView()->zoomScale(), 2, 1e-6);
  // The tapped point is now at the middle of the page, twice as large.
  const cg::Point mid = cell->imageView()->convertPointToView(before, nullptr);
  const cg::Rect page = cell->convertRectToView(cell->bounds(), nullptr);
  EXPECT_NEAR(mid.x, page.midX(), 1);
  EXPECT_NEAR(mid.y, page.midY(), 1);
  EXPECT_NEAR(cell->imageView()->frame().width(), 2 * page.width(), 1e-6);
  // By now 0.6 s have passed, longer than a single tap needs to be reported, so a zero means that
  // the double tap suppressed it and not that it is still pending.
  EXPECT_EQ(catcher->hides, 0);
  // The same gesture at zoom 2 goes back to 1; it does not double again to 4.
  driver().tapAt(tap, 2);
  driver().advance(0.6);
  driver().settle();
  EXPECT_NEAR(cell->scrollView()->zoomScale(), 1, 1e-6);
  EXPECT_EQ(catcher->hides, 0);
}

TEST_F(JQIMPictureViewersTest, ASingleTapHidesTheBarsOnlyOnceTheDoubleTapsWindowPassed) {
  auto cell = page();
  cell->setModel(photoOf(plainPicture(cg::Color::red(), 300, 300)));
  ASSERT_TRUE(pump([&] { return cell->imageView()->image() != nullptr; }));
  driver().tapAt(cg::Point(187, 300));
  // Still inside the time in which a second tap could follow, so nothing may be reported yet.
  // After another 0.5 s the tap must count as a single one.
  driver().advance(0.1);
  EXPECT_EQ(catcher->hides, 0);
  driver().advance(0.5);
  driver().settle();
  EXPECT_EQ(catcher->hides, 1);
}

// ---- the message picture screen ----

class JQIMBrowserScreenTest : public JQIMPictureViewersTest {
 protected:
  // Presents the viewer in a navigation controller, as its title and close button sit in the bar.
  // The message is set before the view appears, and 0.6 s lets the presentation finish before a
  // test measures frames.
  std::shared_ptr<JQIMBrowserViewController> show(const std::shared_ptr<JQIMImageMessage>& msg) {
    auto viewer = std::make_shared<JQIMBrowserViewController>();
    viewer->setImageMessage(msg);
    nav = std::make_shared<ui::NavigationController>(viewer);
    root->presentViewController(nav, true);
    driver().advance(0.6);
    driver().settle();
    return viewer;
  }
  // The ring has to sit directly in the viewer's view and be visible. One that was never added
  // counts as not shown, just like a hidden one.
  bool ringShown(JQIMBrowserViewController& v) {
    return v.progressView()->superviewPtr() == v.view().get() && !v.progressView()->isHidden();
  }
  std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(JQIMBrowserScreenTest, AMessageHoldingItsPictureShowsItAtOnceWithoutARing) {
  auto msg = std::make_shared<JQIMImageMessage>();
  msg->setFileName("held.jpg");
  // The message also has an address, of a green picture, so showing the red one it holds proves
  // that the held picture goes first.
  msg->setRemoteUrl("/files/picture/300x300/green.png");
  auto held = plainPicture(cg::Color::red(), 200, 100);
  msg->setOriginImage(held);
  ASSERT_TRUE(msg->originImage());
  auto viewer = show(msg);
  EXPECT_EQ(viewer->title(), "查看图片");
  ASSERT_TRUE(viewer->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(viewer->navigationItem()->rightBarButtonItem()->title, "关闭");
  EXPECT_EQ(viewer->navigationItem()->rightBarButtonItem()->style, ui::BarButtonItemStyle::Bordered);
  EXPECT_EQ(viewer->photoView()->image(), msg->originImage());
  EXPECT_FALSE(ringShown(*viewer));
  EXPECT_EQ(viewer->photoView()->frame(), viewer->view()->bounds());
  // "关闭" dismisses the navigation controller.
  driver().tap(driver().findByText("关闭"));
  driver().advance(0.6);
  driver().settle();
  EXPECT_FALSE(root->presentedViewController());
}

TEST_F(JQIMBrowserScreenTest, AMissingPictureLoadsUnderTheRingAboveTheMiddle) {
  auto msg = std::make_shared<JQIMImageMessage>();
  msg->setRemoteUrl("/files/slowpicture/300x300/blue.png");
  msg->setSecret("ps-blue.png");
  // Collects the log from before the load starts, so the check at the end covers what the whole
  // download wrote.
  jqimct::LogLines logs;
  // The rest of the body is kept back while the half-loaded ring is checked.
  auto held = hold("blue.png");
  auto viewer = show(msg);
  ASSERT_TRUE(ringShown(*viewer));
  const cg::Rect b = viewer->view()->bounds();
  EXPECT_EQ(viewer->progressView()->frame().size, cg::Size(50, 50));
  EXPECT_EQ(viewer->progressView()->center(), cg::Point(b.midX(), b.midY() - 64));
  // Progress above 0.4 but below 1 shows that the ring follows the bytes received and does not
  // jump from empty to full.
  ASSERT_TRUE(pump([&] { return viewer->progressView()->progress() > 0.4; }));
  EXPECT_LT(viewer->progressView()->progress(), 1);
  driver().settle();
  jqimsb::writePng(driver(), "chat_browser_screen_ring");
  held.release();
  ASSERT_TRUE(pump([&] { return viewer->photoView()->image() != nullptr; }));
  EXPECT_FALSE(ringShown(*viewer));
  EXPECT_EQ(viewer->photoView()->image()->size(), cg::Size(300, 300));
  for (const auto& line : logs.lines()) EXPECT_EQ(line.find("ps-"), std::string::npos) << line;
}

TEST_F(JQIMBrowserScreenTest, AnAddressOffTheFileServerLoadsNothing) {
  auto msg = std::make_shared<JQIMImageMessage>();
  // A peer's path that moves the host.
  msg->setRemoteUrl("@elsewhere.example/files/picture/30x30/red.png");
  msg->setSecret("s3cr3t");
  jqimct::LogLines logs;
  auto viewer = show(msg);
  EXPECT_FALSE(ringShown(*viewer));
  // Lets any transfer run to its end first, so the missing picture below cannot be one that is
  // merely late.
  quiet();
  EXPECT_FALSE(viewer->photoView()->image());
  // At least one line must name the screen, so the refusal leaves a trace, while no line may
  // contain the message's secret.
  bool told = false;
  for (const auto& line : logs.lines()) {
    told |= line.find("JQIMBrowserViewController") != std::string::npos;
    EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
  }
  EXPECT_TRUE(told);
}

// ---- the enlarging view ----

class JQIMAvatarBrowseTest : public JQIMPictureViewersTest {
 protected:
  // Sets the address, the small picture and the size before draw(), which starts the growth. The
  // small picture is 8 x 4 and the served one 64 x 32, so the size of the image tells which of
  // them is showing.
  std::shared_ptr<JQIMAvatarBrowseView> enlarge(const std::string& url, double w = 640, double h = 320) {
    auto v = std::make_shared<JQIMAvatarBrowseView>();
    v->setUrl(url);
    v->setPhotoData(plainPicture(cg::Color::gray(), 8, 4)->pngData());
    v->setWidth(w);
    v->setHeight(h);
    screen.window->addSubview(v);
    v->draw();
    return v;
  }
};

TEST_F(JQIMAvatarBrowseTest, ItGrowsToTheWidthAndATapShrinksItAway) {
  // The picture is kept back until the growth has been checked.
  auto held = hold("green.png");
  auto v = enlarge(pictureUrl("picture", "64x32", "green.png"));
  const cg::Rect s = ui::Screen::mainScreen().bounds();
  // 640 x 320 is twice as wide as high, so at full width the height is half of it: 187.5 on 375
  // points.
  const double l = s.width() / 2;
  EXPECT_EQ(v->frame(), s);
  EXPECT_EQ(v->scrollView()->maximumZoomScale, 3);
  // On an upright screen 2 * height / width is above 1, so the cap applies and the picture cannot
  // be pinched smaller than its full width.
  EXPECT_NEAR(v->scrollView()->minimumZoomScale, std::min(2 * s.height() / s.width(), 1.0), 1e-9);
  EXPECT_NEAR(v->offsetY(), (l - s.height()) / 2, 1e-9);
  EXPECT_EQ(v->scrollView()->contentSize(), cg::Size(s.width(), l));
  // The presentation frame is what is on screen at this moment. No time has passed yet, so it is
  // still the small starting square.
  EXPECT_EQ(v->imgView()->layer()->presentationFrame(), cg::Rect(50, 100, 10, 10));
  EXPECT_TRUE(v->activityIndicatorView()->isAnimating());
  // In the middle of the fade the opacity is strictly between its ends; a view that appeared at
  // once would already be at 1.
  driver().advance(0.15);
  EXPECT_GT(v->layer()->presentationDouble("opacity"), 0.05);
  EXPECT_LT(v->layer()->presentationDouble("opacity"), 0.95);
  driver().advance(0.2);
  driver().settle();
  EXPECT_EQ(v->imgView()->frame(), cg::Rect(0, 0, s.width(), l));
  EXPECT_DOUBLE_EQ(v->alpha(), 1);
  EXPECT_TRUE(v->activityIndicatorView()->isAnimating());
  held.release();
  ASSERT_TRUE(pump([&] { return !v->activityIndicatorView()->isAnimating(); }));
  driver().settle();
  EXPECT_EQ(v->imgView()->image()->size(), cg::Size(64, 32));
  jqimsb::writePng(driver(), "chat_avatar_browse");
  // A tap anywhere: 0.3 s of shrinking, then gone.
  driver().tapAt(cg::Point(30, 600));
  driver().advance(0.15);
  // Halfway through the shrinking the view is still in the window, as it is removed only when the
  // animation has ended.
  EXPECT_EQ(v->superview(), screen.window);
  EXPECT_LT(v->imgView()->layer()->presentationFrame().width(), s.width());
  driver().advance(0.2);
  driver().settle();
  EXPECT_FALSE(v->superview());
  EXPECT_EQ(v->imgView()->frame().size, cg::Size(10, 10));
}

TEST_F(JQIMAvatarBrowseTest, SavingOffersNothingWhileLoadingThenSaysWhatTheAlbumDid) {
  auto held = hold("blue.png");
  auto v = enlarge(pictureUrl("slowpicture", "64x32", "blue.png"));
  // Lets the growth finish, so that the press below meets the picture at its final place.
  driver().advance(0.35);
  driver().settle();
  ASSERT_TRUE(v->activityIndicatorView()->isAnimating());
  // On the picture, off the spinner in its middle.
  const cg::Point onPicture(187, 400);
  // Makes sure the press will reach the picture. If it met another view, the missing menu would
  // say nothing about the loading.
  ASSERT_TRUE(screen.window->hitTest(onPicture, nullptr) == v->imgView().get());
  driver().longPressAt(onPicture, 1.0);
  driver().settle();
  EXPECT_FALSE(driver().findByText("保存到手机"));
  held.release();
  ASSERT_TRUE(pump([&] { return !v->activityIndicatorView()->isAnimating(); }));
  struct Case {
    bool refused;
    const char* title;
    const char* message;
  };
  const Case cases[] = {{false, "恭喜", "成功保存到手机"},
                        {true, "失败", "请在iphone的“设置-隐私-照片”选项中，允许访问你的手机相册"}};
  for (const auto& c : cases) {
    // The album's answer is set before the menu is used, so one loop covers both endings on the
    // same view.
    kits::AssetsLibrary::setSaveFailureForTesting(c.refused ? std::optional<kits::AssetError>(kits::AssetError{-3311, "denied"})
                                                            : std::nullopt);
    // Compared as a difference, since the count may already include pictures saved earlier: a
    // success adds 1, a refusal 0.
    const int saved = kits::AssetsLibrary::savedCountForTesting();
    driver().longPressAt(onPicture, 1.0);
    driver().settle();
    ASSERT_TRUE(driver().findByText("保存到手机")) << c.title;
    EXPECT_TRUE(driver().findByText("取消"));
    driver().tap(driver().findByText("保存到手机"));
    ASSERT_TRUE(pump([&] { return alertTitled(c.title) != nullptr; })) << c.title;
    auto alert = alertTitled(c.title);
    EXPECT_EQ(alert->message, c.message);
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    EXPECT_FALSE(v->activityIndicatorView()->isAnimating());
    EXPECT_EQ(kits::AssetsLibrary::savedCountForTesting(), saved + (c.refused ? 0 : 1)) << c.title;
    driver().tap(driver().findByText("确定"));
    driver().advance(0.5);
    driver().settle();
  }
  // The setting is static and outlives this test, so it is cleared for those that follow.
  kits::AssetsLibrary::setSaveFailureForTesting(std::nullopt);
  // Neither the presses nor the alerts closed the enlarged picture.
  EXPECT_EQ(v->superview(), screen.window);
}

}  // namespace
