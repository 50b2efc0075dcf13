// The automatic scan on the camera and recognition stand-ins: the guide frame and preview on
// four screens, the crop rectangle the kit gets, the outline drawn only for a positive code
// with four points (replaced, never doubled, gone for code 0), instruction and silhouette by
// side, tap-to-focus, recognition stopping the camera and pushing the editor once, the kit
// prepared anew after coming back, the session cleared on the main queue only while away,
// and PNGs of the scan with its outline and dimming.
#include "CardViewController.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ISIDReaderResultViewController.h"
#include "kvxIDCardCapture.h"
#include "kvxIDCardDemo.h"
#include "ui/ProgressOverlay.h"
#include "foundation/Log.h"
#include "kvxCameraTestSupport_test.h"

namespace {

using camtest::Screen;

kits::IDCardAnswer answer(int64_t code, std::vector<cg::Point> points, bool recognised = false,
                          std::map<std::string, std::string> items = {}) {
  return kits::IDCardAnswer{code, std::move(points), recognised, std::move(items)};
}

struct ScanTest : ::testing::Test {
  camtest::Bundle bundle;
  std::unique_ptr<Screen> screen;
  std::shared_ptr<CardViewController> scan;
  std::shared_ptr<camtest::Page> page = std::make_shared<camtest::Page>();
  ~ScanTest() override { kvxSetIDCardSideHook({}); }  // the demo's, when a case installed it

  void show(double w, double h, const std::string& side = "0") {
    camtest::useScreenSize(w, h);
    screen.reset();
    screen = std::make_unique<Screen>();
    scan = std::make_shared<CardViewController>();
    scan->setPositivePic(side);
    scan->setPageHost(page);
    screen->nav->pushViewController(scan, false);
    screen->driver.settle();
  }
  bool scanning() {
    return screen->until([&] {
      auto s = scan->captureSession();
      return s && s->isRunning() && scan->previewLayer;
    });
  }
  // One camera frame through the kit, its answer drawn.
  void frame() {
    const size_t before = kits::IDCardKit::callsForTesting().size();
    ASSERT_EQ(kits::CaptureSession::deliverVideoFrameForTesting(), 1u);
    ASSERT_TRUE(screen->until([&] { return kits::IDCardKit::callsForTesting().size() == before + 1; }));
    gcd::sync(scan->videoDataOutputQueue, [] {});
    screen->driver.settle();
  }
  size_t outlines() const {
    size_t n = 0;
    for (const auto& l : scan->previewLayer->sublayers())
      if (auto shape = std::dynamic_pointer_cast<ui::ShapeLayer>(l))
        if (shape->strokeColor && *shape->strokeColor == cg::Color::rgb255(0, 174, 255)) ++n;
    return n;
  }
};

TEST_F(ScanTest, GuideFramesAndPreviewOnFourScreens) {
  camtest::useDemoCamera();
  struct Case {
    double w, h;
    cg::Rect guide;
    double previewHeight, scale;
  } cases[] = {
      // 480 high: the frame sets no scale; placing the portrait silhouette sets it to W / 320.
      {320, 480, cg::Rect(30, 70, 260, 338), 320 * 1280 / 720.0, 1},
      {320, 568, cg::Rect(30, 80, 260, 416), 320 * 1280 / 720.0, 1},
      {375, 667, cg::Rect(30 * 375 / 320.0, 93.75, 260 * 375 / 320.0, 416 * 375 / 320.0), 375 * 1280 / 720.0, 375 / 320.0},
      {375, 812, cg::Rect(30 * 375 / 320.0, 93.75, 260 * 375 / 320.0, 416 * 375 / 320.0), 375 * 1280 / 720.0 * 1.2, 375 / 320.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    show(c.w, c.h);
    ASSERT_TRUE(scanning());
    EXPECT_NEAR(scan->sRect.minX(), c.guide.minX(), 1e-9);
    EXPECT_NEAR(scan->sRect.minY(), c.guide.minY(), 1e-9);
    EXPECT_NEAR(scan->sRect.width(), c.guide.width(), 1e-9);
    EXPECT_NEAR(scan->sRect.height(), c.guide.height(), 1e-9);
    EXPECT_EQ(scan->borderView->frame(), scan->sRect);
    EXPECT_NEAR(scan->previewLayer->frame().height(), c.previewHeight, 1e-9);
    EXPECT_EQ(scan->previewLayer->frame().width(), c.w);
    EXPECT_EQ(scan->previewLayer->videoGravity, kits::kLayerVideoGravityResizeAspect);
    EXPECT_EQ(scan->captureSession()->sessionPreset(), kits::kSessionPreset1280x720);
    EXPECT_EQ(scan->videoDataOutput->pixelFormatType(), 875704422u);
    EXPECT_TRUE(scan->videoDataOutput->alwaysDiscardsLateVideoFrames);
    EXPECT_EQ(scan->videoDataOutputQueue->label(), "VideoDataOutputQueue");
    // The guide view lies on the preview, with its four corner marks and the scan line.
    EXPECT_EQ(scan->borderView->layer()->superlayer(), scan->previewLayer.get());
    EXPECT_EQ(scan->borderView->subviews().size(), 5u);
    ASSERT_TRUE(scan->scanNetImageView);
    EXPECT_FALSE(scan->scanNetImageView->layer()->animationKeys().empty());
    EXPECT_EQ(scan->scanNetImageView->frame(), cg::Rect(0, 0, scan->sRect.width(), 241));
    EXPECT_DOUBLE_EQ(scan->scale1, c.scale);
    EXPECT_EQ(scan->backButton->frame(), cg::Rect(scan->sRect.minX() - 15, 30, 40, 40));
  }
}

TEST_F(ScanTest, TheKitGetsTheGuideFramesRectangleAndTheOutlineFollowsItsCodes) {
  camtest::useDemoCamera();
  const auto corners = kvxIDCardDemo::cardCorners();
  kits::IDCardKit::setAnswersForTesting({answer(1, corners), answer(1, corners), answer(0, {}),
                                         answer(2, {{300, 100}, {900, 100}, {900, 600}}), answer(1, corners)});
  show(320, 568);
  ASSERT_TRUE(scanning());
  frame();
  // 320 wide: k = 720 / 320; the guide frame (30, 80, 260, 416) in frame pixels.
  auto calls = kits::IDCardKit::callsForTesting();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].crop, cg::Rect(180, 67.5, 936, 585));
  EXPECT_EQ(calls[0].width, 1280);
  EXPECT_EQ(calls[0].pixelFormat, kits::kPixelFormat420YpCbCr8BiPlanarFullRange);
  ASSERT_TRUE(scan->cardBorderLayer);
  EXPECT_EQ(outlines(), 1u);
  EXPECT_FALSE(scan->cardBorderLayer->fillColor);
  // The frame pixel (px, py) is at (Wp - py Wp / 720, px Hp / 1280) of the preview.
  const auto& els = scan->cardBorderLayer->path->elements();
  ASSERT_GE(els.size(), 4u);
  const double Hp = scan->previewLayer->bounds().height();
  EXPECT_NEAR(els[0].p[0].x, 320 - 90 * 320 / 720.0, 1e-9);
  EXPECT_NEAR(els[0].p[0].y, 232 * Hp / 1280, 1e-9);
  screen->png("idcard_scan_outline");
  frame();  // again: replaced, not doubled
  EXPECT_EQ(outlines(), 1u);
  frame();  // code 0: gone
  EXPECT_EQ(outlines(), 0u);
  EXPECT_FALSE(scan->cardBorderLayer);
  frame();  // a card with three points: nothing drawn
  EXPECT_EQ(outlines(), 0u);
  frame();
  EXPECT_EQ(outlines(), 1u);

  // The dimming: outside the guide frame the picture is darker than inside.
  auto shot = screen->driver.renderScreen(1);
  auto inside = shot->pixelAt(160, 300), outside = shot->pixelAt(10, 300);
  EXPECT_GT(inside.r + inside.g + inside.b, 2 * (outside.r + outside.g + outside.b));
  // The instruction runs down the right of the guide frame, turned a quarter turn.
  EXPECT_EQ(scan->tipTitle->text(), "请将人像面放入框内，并调整好光线，不要有阴影或反光");
  EXPECT_EQ(scan->tipTitle->textColor(), cg::Color::rgb255(235, 89, 76));
  const cg::Rect tip = scan->tipTitle->frame();
  EXPECT_NEAR(tip.width(), 30, 1e-6);
  EXPECT_NEAR(tip.height(), 416, 1e-6);
  EXPECT_NEAR(tip.minX(), 290, 1e-6);
}

TEST_F(ScanTest, InstructionAndSilhouetteBySide) {
  camtest::useDemoCamera();
  struct Case {
    std::string side;
    bool emblem;
  } cases[] = {{"1", true}, {"0", false}, {"", false}, {"x", false}};
  for (const auto& c : cases) {
    show(320, 568, c.side);
    ASSERT_TRUE(scanning());
    SCOPED_TRACE(c.side);
    EXPECT_EQ(scan->tipTitle->text(), c.emblem ? "请将国徽面放入框内，并调整好光线，不要有阴影或反光"
                                               : "请将人像面放入框内，并调整好光线，不要有阴影或反光");
    ASSERT_TRUE(scan->IDCardImage->image());
    EXPECT_EQ(scan->IDCardImage->image()->imageOrientation(), cg::ImageOrientation::Right);
    EXPECT_EQ(scan->IDCardImage->image()->surface(),
              cg::Image::named(c.emblem ? "IDCardImageB.png" : "IDCardImageF.png")->surface());
    const cg::Rect G = scan->sRect;
    const cg::Rect want = c.emblem ? cg::Rect(G.maxX() - 70 - 30, G.minY() + 20, 70, 70)
                                   : cg::Rect(G.maxX() - 160 - 40, G.maxY() - 110 - 60, 140, 140);
    EXPECT_EQ(scan->IDCardImage->frame(), want);
  }
  camtest::useDemoCamera(true);
  show(375, 812, "1");
  ASSERT_TRUE(scanning());
  screen->png("idcard_scan_emblem_812");
}

TEST_F(ScanTest, ATapFocusesAgain) {
  camtest::useDemoCamera();
  show(375, 667);
  ASSERT_TRUE(scanning());
  const int after = kits::CaptureDevice::focusChangesForTesting(kits::CaptureDevicePosition::Back);
  EXPECT_EQ(after, 2);  // point and mode, once during set-up
  EXPECT_EQ(kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo)->focusMode(),
            kits::CaptureFocusMode::ContinuousAutoFocus);
  screen->driver.tapAt({200, 500});
  EXPECT_EQ(kits::CaptureDevice::focusChangesForTesting(kits::CaptureDevicePosition::Back), 4);
}

TEST_F(ScanTest, RecognitionStopsTheCameraPushesTheEditorOnceAndComingBackPreparesAnew) {
  camtest::useDemoCamera();
  const auto corners = kvxIDCardDemo::cardCorners();
  kits::IDCardKit::setAnswersForTesting({answer(1, corners), answer(1, corners, true, kvxIDCardDemo::items(false)),
                                         answer(1, corners, true, kvxIDCardDemo::items(false))});
  show(320, 568);
  ASSERT_TRUE(scanning());
  EXPECT_EQ(kits::IDCardKit::prepareCountForTesting(), 1u);
  frame();
  auto session = scan->captureSession();
  ASSERT_EQ(kits::CaptureSession::deliverVideoFrameForTesting(), 1u);
  ASSERT_TRUE(screen->until([&] { return screen->nav->topViewController() != scan; }));
  EXPECT_FALSE(session->isRunning());
  auto editor = std::dynamic_pointer_cast<ISIDReaderResultViewController>(screen->nav->topViewController());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->positivePic(), "0");
  EXPECT_EQ(editor->infoDic.at("kCardItem1"), "样例");
  ASSERT_TRUE(editor->originImage);
  EXPECT_EQ(editor->originImage->pixelWidth(), 1280);
  EXPECT_EQ(scan->navigationItem()->backBarButtonItem->title, "返回");
  // The scan has gone: its session is stopped and then cleared on the main queue.
  ASSERT_TRUE(screen->until([&] { return !scan->captureSession(); }));
  EXPECT_EQ(screen->nav->viewControllers().size(), 3u);  // one editor, whatever frames came late

  // Back from the editor: the kit prepares again and scanning restarts on a new session.
  screen->nav->popViewControllerAnimated(false);
  screen->driver.settle();
  ASSERT_TRUE(scanning());
  EXPECT_EQ(kits::IDCardKit::prepareCountForTesting(), 2u);
  EXPECT_NE(scan->captureSession(), session);
  EXPECT_TRUE(scan->scanNetImageView);
}

TEST_F(ScanTest, ComingBackBeforeTheStopHasClearedKeepsTheRestartedSession) {
  camtest::useDemoCamera();
  show(320, 568);
  ASSERT_TRUE(scanning());
  auto session = scan->captureSession();
  // Away and back within one turn of the main queue: the stop is queued before the start,
  // and the clearing after the stop finds the screen visible again.
  scan->viewWillDisappear(false);
  scan->viewDidDisappear(false);
  scan->viewWillAppear(false);
  scan->viewDidAppear(false);
  ASSERT_TRUE(screen->until([&] { return session->isRunning(); }));
  gcd::sync(gcd::createSerialQueue("idle"), [] {});
  screen->driver.settle();
  EXPECT_EQ(scan->captureSession(), session);
  EXPECT_EQ(kits::IDCardKit::prepareCountForTesting(), 1u);
}

TEST_F(ScanTest, WithoutACameraThePreviewStaysBlackAndNothingArrives) {
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::None);
  show(320, 568);
  ASSERT_TRUE(screen->until([&] { return scan->previewLayer != nullptr; }));
  EXPECT_FALSE(scan->captureSession()->hasInput());
  EXPECT_EQ(kits::CaptureSession::deliverVideoFrameForTesting(), 0u);
  // The back button leaves.
  screen->driver.tap(scan->backButton.get());
  screen->driver.settle();
  EXPECT_EQ(screen->nav->topViewController(), screen->root);
}

// The demo camera turns its card on a clock; each scan still starts on the side it asks for,
// whenever it is opened.
TEST_F(ScanTest, TheDemoCardShowsTheSideAskedForWhenAScanOpens) {
  kvxIDCardDemo::install(8);
  for (const std::string side : {"1", "0", "0", "1"}) {
    SCOPED_TRACE(side);
    show(375, 667, side);
    auto now = kits::CaptureDevice::currentSceneForTesting();
    ASSERT_TRUE(now && now->frame);
    EXPECT_EQ(now->frame->attachments.at(kvxIDCardDemo::kSideAttachment), side == "1" ? "emblem" : "portrait");
    screen->driver.advance(9);  // the other face, as the demo turns the card
    now = kits::CaptureDevice::currentSceneForTesting();
    ASSERT_TRUE(now && now->frame);
    EXPECT_EQ(now->frame->attachments.at(kvxIDCardDemo::kSideAttachment), side == "1" ? "portrait" : "emblem");
    screen->nav->popViewControllerAnimated(false);
    screen->driver.settle();
  }
}

TEST_F(ScanTest, TheDemoReadsBothSidesAndNoPersonalDataReachesTheLogOrTheAppHome) {
  std::vector<std::string> logged;
  ns::setLogSink([&](std::string_view line) { logged.emplace_back(line); });
  camtest::DemoReader reader;
  for (const std::string side : {"0", "1"}) {
    SCOPED_TRACE(side);
    kits::CaptureDevice::setScenesForTesting({kvxIDCardDemo::scene(side == "1")}, 3600, 15);
    show(320, 568, side);
    // The frames flow on the camera's clock; the demo kit finds the card, then reads it.
    ASSERT_TRUE(screen->until([&] { return std::dynamic_pointer_cast<ISIDReaderResultViewController>(
                                               screen->nav->topViewController()) != nullptr; }, 20));
    auto editor = std::dynamic_pointer_cast<ISIDReaderResultViewController>(screen->nav->topViewController());
    screen->driver.advance(1);
    EXPECT_FALSE(ui::ProgressOverlay::isVisible());  // the side asked for was read
    screen->driver.tap(editor->comfiBtn.get());
    screen->driver.advance(1);
    EXPECT_EQ(screen->nav->topViewController(), screen->root);
  }
  ASSERT_EQ(page->scripts.size(), 2u);
  EXPECT_NE(page->scripts[0].find("990101200001010011"), std::string::npos);
  EXPECT_NE(page->scripts[1].find("2020.01.01-2040.01.01"), std::string::npos);
  ns::setLogSink(nullptr);
  const std::string home = camtest::allFilesText(kvx::testing::appHome());
  for (bool emblem : {false, true})
    for (const auto& [key, value] : kvxIDCardDemo::items(emblem)) {
      if (value.size() < 6) continue;  // sex, ethnic group: too short to search for
      for (const auto& line : logged) EXPECT_EQ(line.find(value), std::string::npos) << key << ": " << line;
      EXPECT_EQ(home.find(value), std::string::npos) << key;
    }
}

}  // namespace

namespace {

// The demo reads a picture of its card, on the desk or alone, whichever way it was taken;
// an album photo of something else, or a plain picture, holds no card.
TEST(IDCardDemoPictures, TheDemoCardIsKnownInAPictureAndNothingElseIs) {
  ::setenv("KVX_BUNDLE_DIR", (kvx::testing::sourceDir() / "resources").c_str(), 1);
  camtest::DemoReader reader;
  const auto album = kvx::testing::sourceDir() / "resources" / "DemoPhotos" / "相机胶卷";
  struct Case {
    const char* name;
    cg::ImagePtr picture;
    std::optional<bool> emblem;
  } cases[] = {
      {"the portrait side on the desk", kvxIDCardDemo::picture(false), false},
      {"the emblem side on the desk", kvxIDCardDemo::picture(true), true},
      {"the still of the emblem side", cg::Image::fromData(kvxIDCardDemo::still(true)), true},
      {"the album's photo of the portrait side", cg::Image::fromFile((album / "07.png").string()), false},
      {"the album's photo of the emblem side", cg::Image::fromFile((album / "08.png").string()), true},
      {"an album landscape", cg::Image::fromFile((album / "01.png").string()), std::nullopt},
      {"a plain green picture", cg::Image::withColor(cg::Color::rgb255(40, 90, 40), {1280, 720}), std::nullopt},
      {"a white sheet", cg::Image::withColor(cg::Color::white(), {640, 480}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.picture);
    auto read = kvxRecognizeIDCardPicture(*c.picture);
    ASSERT_EQ(read.has_value(), c.emblem.has_value());
    if (!read) continue;
    EXPECT_EQ(read->items, kvxIDCardDemo::items(*c.emblem));
    ASSERT_TRUE(read->image);
  }
  // The kit is left as it was found: unprepared.
  EXPECT_FALSE(kits::IDCardKit::shared().isPrepared());
}

}  // namespace
