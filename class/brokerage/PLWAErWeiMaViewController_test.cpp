// The QR scanner on the camera stand-in: the overlay on the four screen sizes (window,
// dimming, corner bars, texts, back button) with pixel probes, the first code of a picture
// handed to the block once on "ScanQRCodeQueue" with the camera stopped, back before a read,
// no camera or access refused, swipe-back given back on leaving, the scan line on the test
// clock, and the framework screens' scan button through the installed factory.
#include "PLWAErWeiMaViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "PLWAGraphicsView.h"
#include "PLWATestSupport_test.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "graphics/Context.h"
#include "ui/Gesture.h"
#include "ui/Layer.h"
#include "ui/ViewController.h"

namespace {

using plwatest::RectsNear;

// What the block heard, from whichever queue it ran on.
struct Heard {
  std::mutex mutex;
  std::vector<std::string> texts, queues;
  void add(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    texts.push_back(text);
    queues.push_back(gcd::currentQueueLabel());
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex);
    return texts.size();
  }
};

// A light picture with a QR code off the centre (outside the drawn window), as the camera sees it.
cg::ImagePtr plwaCameraPicture() {
  cg::BitmapContext ctx(cg::Size(750, 1334), 1, true);
  ctx.setFillColor(cg::Color::rgb255(196, 188, 170));
  ctx.fillRect(cg::Rect(0, 0, 750, 1334));
  ctx.setFillColor(cg::Color::rgb255(150, 120, 90));
  ctx.fillRect(cg::Rect(0, 1000, 750, 334));
  if (auto qr = PLWAQRCodeImage("https://example.com/plwa", 8)) {
    ctx.setFillColor(cg::Color::white());
    ctx.fillRect(cg::Rect(60, 80, 260, 260));
    ctx.drawImage(*qr, cg::Rect(80, 100, 220, 220));
  }
  return ctx.makeImage();
}

struct PLWAScannerTest : ::testing::Test {
  std::unique_ptr<plwatest::Screen> screen;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
  std::shared_ptr<PLWAErWeiMaViewController> scanner;
  std::shared_ptr<Heard> heard = std::make_shared<Heard>();
  std::vector<std::string> logged;

  void SetUp() override {
    ns::setLogSink([this](std::string_view line) { logged.emplace_back(line); });
  }
  void TearDown() override {
    ns::setLogSink(nullptr);
    kits::CaptureDevice::resetForTesting();
  }
  void show(const plwatest::ScreenSize& size = plwatest::kScreenSizes[1]) {
    plwatest::useScreenSize(size);
    screen.reset();  // first: the old screen's clock scope, ending, would end the new one's test clock
    screen = std::make_unique<plwatest::Screen>();
    nav = std::make_shared<ui::NavigationController>(root);
    nav->setNavigationBarHidden(true, false);
    ui::setRootViewController(*screen->window, nav);
    screen->driver.settle();
  }
  // The opener's way: the block, the bottom bar hidden, pushed without animation.
  void open() {
    scanner = std::make_shared<PLWAErWeiMaViewController>();
    std::weak_ptr<Heard> h = heard;
    scanner->setResultBlocks([h](const std::string& text) {
      if (auto s = h.lock()) s->add(text);
    });
    scanner->hidesBottomBarWhenPushed = true;
    nav->pushViewController(scanner, false);
    screen->driver.advance(0.1);
  }
  ui::View* base() const { return scanner->kvxBaseView().get(); }
  ui::Label* label(const std::string& text) const {
    return dynamic_cast<ui::Label*>(screen->driver.findByText(text, base()));
  }
  // The subviews of the base view with this frame and colour.
  int viewsAt(const cg::Rect& r, const cg::Color& c) const {
    int n = 0;
    for (const auto& v : base()->subviews()) {
      const cg::Rect f = v->frame();
      if (std::fabs(f.origin.x - r.origin.x) < 1e-6 && std::fabs(f.origin.y - r.origin.y) < 1e-6 &&
          std::fabs(f.size.width - r.size.width) < 1e-6 && std::fabs(f.size.height - r.size.height) < 1e-6 &&
          v->backgroundColor() == c)
        ++n;
    }
    return n;
  }
  ui::Button* backButton() const {
    for (const auto& v : base()->subviews())
      if (auto* b = dynamic_cast<ui::Button*>(v.get())) return b;
    return nullptr;
  }
};

const cg::Color kLine = cg::Color::rgb255(0, 209, 211);

TEST_F(PLWAScannerTest, TheOverlayOnEveryScreenSize) {
  kits::CaptureDevice::setCameraForTesting(true);
  kits::CaptureDevice::setFrameForTesting(plwaCameraPicture());
  for (const auto& size : plwatest::kScreenSizes) {
    SCOPED_TRACE(size.name);
    show(size);
    open();
    ASSERT_TRUE(scanner->isViewLoaded());
    const cg::Rect b = base()->bounds();
    const double W = b.size.width, H = b.size.height;
    const double X0 = (W - 250) / 2, Y0 = (H - 250) / 2;
    EXPECT_PRED_FORMAT2(RectsNear, scanner->scanWindow(), cg::Rect(X0, Y0, 250, 250));
    // The base view covers the screen, so the window is in the middle of it.
    const cg::Rect onScreen = base()->convertRectToView(b, nullptr);
    EXPECT_PRED_FORMAT2(RectsNear, onScreen, cg::Rect(0, 0, size.width, size.height));
    EXPECT_TRUE(!scanner->kvxTitleView() || scanner->kvxTitleView()->isHidden());

    const cg::Color dim = cg::Color::black().withAlpha(0.3);
    EXPECT_EQ(viewsAt(cg::Rect(0, 0, W, Y0), dim), 1);
    EXPECT_EQ(viewsAt(cg::Rect(0, Y0 + 250, W, Y0), dim), 1);
    EXPECT_EQ(viewsAt(cg::Rect(0, Y0, X0, 250), dim), 1);
    EXPECT_EQ(viewsAt(cg::Rect(X0 + 250, Y0, W, 250), dim), 1);
    const cg::Rect bars[] = {{X0 - 10, Y0 - 10, 2, 17},   {X0 - 10, Y0 - 10, 17, 2},  {X0 + 260, Y0 - 10, 2, 17},
                             {X0 + 243, Y0 - 10, 17, 2},  {X0 - 10, Y0 + 243, 2, 17}, {X0 - 10, Y0 + 260, 17, 2},
                             {X0 + 260, Y0 + 243, 2, 17}, {X0 + 245, Y0 + 260, 17, 2}};
    for (const auto& r : bars) EXPECT_EQ(viewsAt(r, kLine), 1) << r.origin.x << ", " << r.origin.y;
    ASSERT_TRUE(scanner->lineView());
    EXPECT_EQ(scanner->lineView()->backgroundColor(), kLine);
    EXPECT_DOUBLE_EQ(scanner->lineView()->frame().size.width, 250);
    EXPECT_DOUBLE_EQ(scanner->lineView()->frame().size.height, 2);

    auto* title = label("扫一扫");
    ASSERT_TRUE(title);
    EXPECT_PRED_FORMAT2(RectsNear, title->frame(), cg::Rect(X0, 22, 250, 30));
    EXPECT_DOUBLE_EQ(title->font().pointSize(), 20);
    EXPECT_EQ(title->textColor(), cg::Color::white());
    EXPECT_EQ(title->textAlignment(), cg::TextAlignment::Center);
    auto* hint = label("将二维码放入框内，即可自动扫描");
    ASSERT_TRUE(hint);
    EXPECT_PRED_FORMAT2(RectsNear, hint->frame(), cg::Rect(X0, Y0 + 263, 250, 30));
    EXPECT_DOUBLE_EQ(hint->font().pointSize(), 16);
    auto* back = backButton();
    ASSERT_TRUE(back);
    EXPECT_PRED_FORMAT2(RectsNear, back->frame(), cg::Rect(10, 22, 40, 35));
    EXPECT_TRUE(back->imageForState(ui::ControlStateNormal));
    EXPECT_TRUE(back->imageForState(ui::ControlStateHighlighted));

    // The preview over the whole view, on the base view's layer, aspect fill, running.
    ASSERT_TRUE(scanner->videoPreviewLayer());
    EXPECT_EQ(scanner->videoPreviewLayer()->superlayer(), base()->layer().get());
    EXPECT_EQ(scanner->videoPreviewLayer()->videoGravity, kits::kLayerVideoGravityResizeAspectFill);
    EXPECT_PRED_FORMAT2(RectsNear, scanner->videoPreviewLayer()->frame(), scanner->view()->layer()->bounds());
    ASSERT_TRUE(scanner->captureSession());
    EXPECT_TRUE(scanner->captureSession()->isRunning());
    EXPECT_TRUE(scanner->isReading());

    // Pixels: the corner bar in the line colour; the picture inside the window clear, and
    // darkened by 0.3 black outside it.
    screen->driver.advance(0.2);
    auto shot = screen->driver.renderScreen(1);
    ASSERT_TRUE(shot);
    auto at = [&](double x, double y) { return shot->pixelAt(static_cast<int>(x), static_cast<int>(y)); };
    const cg::Pixel bar = at(X0 - 9, Y0 - 4);
    EXPECT_NEAR(bar.r, 0, 2);
    EXPECT_NEAR(bar.g, 209, 2);
    EXPECT_NEAR(bar.b, 211, 2);
    // A point of plain picture inside the window and one of the same colour outside (left of it).
    const cg::Pixel inside = at(X0 + 200, Y0 + 220), outside = at(X0 / 2, Y0 + 220);
    EXPECT_NEAR(outside.r, inside.r * 0.7, 3);
    EXPECT_NEAR(outside.g, inside.g * 0.7, 3);
    EXPECT_NEAR(outside.b, inside.b * 0.7, 3);
    screen->png(std::string("plwa_scanner_") + size.name);
    scanner->back(*back);
    screen->driver.advance(1);
    scanner.reset();
  }
}

TEST_F(PLWAScannerTest, TheFirstCodeReachesTheBlockOnceOnTheScanQueueAndStopsTheCamera) {
  kits::CaptureDevice::setCameraForTesting(true);
  kits::CaptureDevice::setFrameForTesting(plwaCameraPicture());
  show();
  open();
  ASSERT_TRUE(scanner->captureSession());
  auto session = scanner->captureSession();
  EXPECT_EQ(kits::CaptureSession::runningSessionCount(), 1u);
  // The output reads QR codes only, on the serial queue "ScanQRCodeQueue".
  EXPECT_EQ(kits::CaptureSession::deliverCodesForTesting({{"org.iso.Code128", "12345"}}), 0u);
  // Two codes in one picture (the first outside the drawn window): the first is read.
  EXPECT_EQ(kits::CaptureSession::deliverQRCodesForTesting({"https://example.com/plwa", "second"}), 1u);
  ASSERT_TRUE(plwatest::until([&] { return heard->count() == 1; }));
  {
    std::lock_guard<std::mutex> lock(heard->mutex);
    EXPECT_EQ(heard->texts[0], "https://example.com/plwa");
    EXPECT_EQ(heard->queues[0], "ScanQRCodeQueue");
  }
  EXPECT_FALSE(session->isRunning());
  EXPECT_FALSE(scanner->isReading());
  EXPECT_EQ(kits::CaptureSession::runningSessionCount(), 0u);
  // Later pictures are not read: the camera is off.
  EXPECT_EQ(kits::CaptureSession::deliverQRCodesForTesting({"again"}), 0u);
  screen->driver.advance(1);
  EXPECT_EQ(heard->count(), 1u);
  // The screen stays with the frozen picture until its opener pops it.
  EXPECT_EQ(nav->topViewController().get(), static_cast<ui::ViewController*>(scanner.get()));
  ASSERT_TRUE(scanner->videoPreviewLayer());
  EXPECT_TRUE(scanner->videoPreviewLayer()->session()->hasRun());
  screen->png("plwa_scanner_read_375x667");
}

TEST_F(PLWAScannerTest, BackBeforeAReadMeansTheBlockIsNeverCalled) {
  kits::CaptureDevice::setCameraForTesting(true);
  show();
  open();
  auto session = scanner->captureSession();
  ASSERT_TRUE(session);
  auto* back = backButton();
  ASSERT_TRUE(back);
  screen->driver.tap(back);
  screen->driver.advance(1);
  EXPECT_EQ(nav->topViewController(), root);
  EXPECT_FALSE(session->isRunning());
  EXPECT_EQ(kits::CaptureSession::deliverQRCodesForTesting({"late"}), 0u);
  // Straight at the delegate, as a picture in flight when back was tapped.
  scanner->captureOutput_didOutputMetadataObjects({{kits::kMetadataObjectTypeQRCode, "in flight"}});
  screen->driver.advance(1);
  EXPECT_EQ(heard->count(), 0u);
}

TEST_F(PLWAScannerTest, NoCameraOrAccessRefusedShowsTheOverlayAloneAndBackWorks) {
  for (int refused = 0; refused < 2; ++refused) {
    SCOPED_TRACE(refused ? "refused" : "no camera");
    logged.clear();
    kits::CaptureDevice::setCameraForTesting(refused != 0);
    if (refused) kits::CaptureDevice::setAuthorizationForTesting(kits::CameraAuthorization::Denied);
    show();
    open();
    EXPECT_FALSE(scanner->captureSession());
    EXPECT_FALSE(scanner->videoPreviewLayer());
    EXPECT_FALSE(scanner->isReading());
    EXPECT_TRUE(label("扫一扫"));
    EXPECT_TRUE(label("将二维码放入框内，即可自动扫描"));
    EXPECT_TRUE(scanner->lineView());
    bool said = false;
    for (const auto& l : logged) said = said || l.find(refused ? "not authorized" : "no camera") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_FALSE(scanner->startReading());
    screen->driver.advance(0.5);
    if (!refused) screen->png("plwa_scanner_no_camera_375x667");
    screen->driver.tap(backButton());
    screen->driver.advance(1);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(heard->count(), 0u);
    scanner.reset();
    kits::CaptureDevice::resetForTesting();
  }
}

TEST_F(PLWAScannerTest, SwipeBackIsOffWhileShownAndBackAsItWasAfterLeaving) {
  kits::CaptureDevice::setCameraForTesting(true);
  show();
  auto* pop = nav->interactivePopGestureRecognizer();
  ASSERT_TRUE(pop);
  ASSERT_TRUE(pop->isEnabled());
  open();
  EXPECT_FALSE(pop->isEnabled());
  screen->driver.tap(backButton());
  screen->driver.advance(1);
  EXPECT_EQ(nav->topViewController(), root);
  EXPECT_TRUE(pop->isEnabled());

  // Popped by its opener after a read.
  open();
  EXPECT_FALSE(pop->isEnabled());
  kits::CaptureSession::deliverQRCodesForTesting({"x"});
  ASSERT_TRUE(plwatest::until([&] { return heard->count() == 1; }));
  nav->popViewControllerAnimated(false);
  screen->driver.advance(1);
  EXPECT_TRUE(pop->isEnabled());

  // A controller that had it off keeps it off.
  pop->setEnabled(false);
  open();
  screen->driver.tap(backButton());
  screen->driver.advance(1);
  EXPECT_FALSE(pop->isEnabled());
  pop->setEnabled(true);

  // A screen pushed over the scanner: the scanner does not leave, swipe-back stays off
  // until it does.
  open();
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  screen->driver.advance(0.5);
  EXPECT_FALSE(pop->isEnabled());
  nav->popViewControllerAnimated(false);
  screen->driver.advance(0.5);
  EXPECT_FALSE(pop->isEnabled());
  nav->popViewControllerAnimated(false);
  screen->driver.advance(0.5);
  EXPECT_TRUE(pop->isEnabled());
}

TEST_F(PLWAScannerTest, TheScanLineRunsDownTheWindowAgainAndAgain) {
  kits::CaptureDevice::setCameraForTesting(true);
  show();
  open();
  const cg::Rect win = scanner->scanWindow();
  auto lineY = [&] {
    auto p = scanner->lineView()->layer()->presentationValue("position");
    return p ? std::get<cg::Point>(*p).y - 1 : scanner->lineView()->frame().origin.y;
  };
  // Each run: 0.3 s of delay, then 2 s from the top edge to the bottom one (the ease in
  // and out puts it half way after half the time); then the next run from the top.
  double elapsed = 0.1;  // the push showed it at once
  auto at = [&](double t) {
    screen->driver.advance(t - elapsed);
    elapsed = t;
  };
  const double Y0 = win.origin.y, top = std::floor(Y0);
  at(0.2);
  EXPECT_NEAR(lineY(), Y0, 1e-6);
  at(1.3);
  EXPECT_NEAR(lineY(), Y0 + 125, 0.01);
  at(2.4);  // the first run has ended, the second is in its delay
  EXPECT_NEAR(lineY(), top, 1e-6);
  at(3.6);
  EXPECT_NEAR(lineY(), top + (win.maxY() - top) / 2, 0.01);
  // Still running after many runs.
  at(10 * 2.3 + 1.3);
  EXPECT_NEAR(lineY(), top + (win.maxY() - top) / 2, 0.01);
}

// A framework screen with its scan button; what its page script was given.
struct PLWAFrameworkScreen : KVXUIBaseViewController {
  std::vector<std::string> scripts;
  std::optional<std::string> kvxStringByEvaluatingJavaScriptFromString(const std::string& script) override {
    scripts.push_back(script);
    return std::string();
  }
};

TEST_F(PLWAScannerTest, InstalledItOpensFromTheFrameworkScreensScanButton) {
  kits::CaptureDevice::setCameraForTesting(true);
  PLWAErWeiMaViewController::install();
  show();
  auto screenVC = std::make_shared<PLWAFrameworkScreen>();
  nav->pushViewController(screenVC, false);
  screen->driver.settle();
  auto button = std::make_shared<ui::Button>(cg::Rect(0, 0, 40, 40));
  button->setTag(2304);
  screenVC->OnToolbarMenuClick(*button);
  screen->driver.advance(0.1);
  auto* opened = dynamic_cast<PLWAErWeiMaViewController*>(nav->topViewController().get());
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->hidesBottomBarWhenPushed);
  EXPECT_TRUE(opened->isReading());
  EXPECT_EQ(kits::CaptureSession::deliverQRCodesForTesting({"扫到的\"码\""}), 1u);
  ASSERT_TRUE(plwatest::until([&] { return !screenVC->scripts.empty(); }));
  screen->driver.advance(0.5);
  // Popped by the opener, the text handed to its page as a string literal.
  EXPECT_EQ(nav->topViewController().get(), static_cast<ui::ViewController*>(screenVC.get()));
  EXPECT_EQ(screenVC->scripts, std::vector<std::string>({"qrCode(\"扫到的\\\"码\\\"\");"}));
  KVXUIBaseViewController::setScannerFactory(nullptr);
}

}  // namespace
