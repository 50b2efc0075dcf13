// The still shot: guide frames on four screens (and the scan's on the same screen), the
// shutter under the frame, one still handed to the page as getImage('<Base64>','<side>')
// (a 702 x 540 JPEG, no line breaks) before the screen pops; a side text with quotes stays
// inside its literal; no connection logs "take photo failed!"; a failed still changes nothing.
#include "CameraController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CardViewController.h"
#include "ISIDReaderResultViewController.h"
#include "kvxIDCardDemo.h"
#include "foundation/Log.h"
#include "kvxBase64.h"
#include "kvxCameraTestSupport_test.h"

namespace {

using camtest::Screen;

struct StillTest : ::testing::Test {
  camtest::Bundle bundle;
  std::unique_ptr<Screen> screen;
  std::shared_ptr<CameraController> still;
  std::shared_ptr<web::WebView> page;
  std::vector<std::string> logged;

  void SetUp() override { ns::setLogSink([this](std::string_view line) { logged.emplace_back(line); }); }
  void TearDown() override { ns::setLogSink(nullptr); }
  void show(double w, double h, const std::string& side = "1") {
    camtest::useScreenSize(w, h);
    screen.reset();
    screen = std::make_unique<Screen>();
    page = std::make_shared<web::WebView>(cg::Rect(0, 0, w, h));
    page->setHeadless(true);
    still = std::make_shared<CameraController>();
    still->setPositivePic(side);
    still->setWebView(page);
    screen->nav->pushViewController(still, false);
    screen->driver.settle();
  }
  bool ready() {
    return screen->until([&] {
      auto s = still->captureSession();
      return s && s->isRunning() && still->shutterButton;
    });
  }
};

TEST_F(StillTest, GuideFramesDifferFromTheScansOnlyWhereTheyShould) {
  camtest::useDemoCamera();
  struct Case {
    double w, h;
    cg::Rect guide;
  } cases[] = {
      {320, 480, cg::Rect(30, 70, 270, 351)},
      {320, 568, cg::Rect(30, 80, 260, 416)},
      {375, 667, cg::Rect(30 * 375 / 320.0, 93.75, 260 * 375 / 320.0, 416 * 375 / 320.0)},
      {375, 812, cg::Rect(30 * 375 / 320.0, 114.375, 260 * 375 / 320.0, 416 * 375 / 320.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    show(c.w, c.h);
    ASSERT_TRUE(ready());
    EXPECT_NEAR(still->sRect.minY(), c.guide.minY(), 1e-9);
    EXPECT_NEAR(still->sRect.minX(), c.guide.minX(), 1e-9);
    EXPECT_NEAR(still->sRect.width(), c.guide.width(), 1e-9);
    EXPECT_NEAR(still->sRect.height(), c.guide.height(), 1e-9);
    const cg::Rect G = still->sRect;
    EXPECT_EQ(still->shutterButton->frame(), cg::Rect(G.minX() + G.width() / 2 - 25, G.maxY() + 10, 50, 50));
    EXPECT_EQ(still->stillImageOutput->outputSettings.at(kits::kVideoCodecKey), kits::kVideoCodecJPEG);
    // No frames and no scan line on this road.
    EXPECT_EQ(still->borderView->subviews().size(), 4u);
  }
  // The scan on the same 812-point screen puts the frame higher.
  auto scan = std::make_shared<CardViewController>();
  screen->nav->pushViewController(scan, false);
  ASSERT_TRUE(screen->until([&] { return scan->borderView != nullptr; }));
  EXPECT_NEAR(scan->sRect.minY(), 93.75, 1e-9);
}

// The still is read as a scan's frame is: the editor shows what it read, and its 核对无误
// sends the picture with the fields and returns to the page; a still of no card is told
// and the camera stays for another.
TEST_F(StillTest, TheShutterReadsTheStillAndTheEditorSendsItsFields) {
  camtest::DemoReader reader;
  show(320, 568, "1");
  ASSERT_TRUE(ready());
  // The camera sees no card (the demo showed one as the screen opened).
  auto nothing = cg::Image::withColor(cg::Color::rgb255(40, 90, 40), {1280, 720});
  kits::CaptureDevice::setScenesForTesting(
      {{kits::PixelBuffer::fromImage(*nothing, 1280, 720), nothing->jpegData(0.9)}}, 3600, 15);
  screen->driver.tap(still->shutterButton.get());
  screen->driver.advance(1);  // the still's outcome has been handled by then
  screen->driver.settle();
  EXPECT_TRUE(page->evaluatedScripts().empty());
  EXPECT_EQ(screen->nav->topViewController(), still);
  EXPECT_NE(screen->driver.findByText(kvxIDCardNotFoundText), nullptr);
  kits::CaptureDevice::setScenesForTesting({kvxIDCardDemo::scene(true)}, 3600, 15);
  screen->png("idcard_still_shot");
  screen->driver.tap(still->shutterButton.get());
  ASSERT_TRUE(screen->until([&] {
    return std::dynamic_pointer_cast<ISIDReaderResultViewController>(screen->nav->topViewController()) != nullptr;
  }));
  auto editor = std::dynamic_pointer_cast<ISIDReaderResultViewController>(screen->nav->topViewController());
  screen->driver.advance(1);
  EXPECT_EQ(editor->validDateText->text(), "2020.01.01-2040.01.01");
  screen->driver.tap(editor->comfiBtn.get());
  screen->driver.advance(1);
  ASSERT_FALSE(page->evaluatedScripts().empty());
  const std::string script = page->evaluatedScripts().back();
  ASSERT_EQ(script.rfind("getImageByOCR(\"", 0), 0u) << script.substr(0, 40);
  EXPECT_NE(script.find("\",\"1\","), std::string::npos);
  EXPECT_NE(script.find("示范市公安局演示分局"), std::string::npos);
  auto jpeg = kvxdataFromBase64String(script.substr(15, script.find('"', 15) - 15));
  ASSERT_TRUE(jpeg);
  auto picture = cg::Image::fromData(*jpeg);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 702);
  EXPECT_EQ(picture->pixelHeight(), 540);
  EXPECT_EQ(screen->nav->topViewController(), screen->root);
}

TEST_F(StillTest, WithoutAConnectionItLogsAndStays) {
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::None);
  show(320, 568);
  ASSERT_TRUE(screen->until([&] { return still->shutterButton != nullptr; }));
  screen->driver.tap(still->shutterButton.get());
  screen->driver.advance(1);
  EXPECT_NE(std::find_if(logged.begin(), logged.end(), [](const std::string& l) {
              return l.find("take photo failed!") != std::string::npos;
            }), logged.end());
  EXPECT_TRUE(page->evaluatedScripts().empty());
  EXPECT_EQ(screen->nav->topViewController(), still);
}

TEST_F(StillTest, AStillWithoutAPictureChangesNothing) {
  camtest::DemoReader reader;
  camtest::useDemoCamera();
  show(320, 568);
  ASSERT_TRUE(ready());
  kits::CaptureDevice::scriptStillsForTesting({kits::StillOutcome::Error, kits::StillOutcome::InvalidBuffer});
  for (int i = 0; i < 2; ++i) {
    screen->driver.tap(still->shutterButton.get());
    screen->driver.advance(1);  // the still's outcome has been handled by then
    screen->driver.settle();
  }
  EXPECT_TRUE(page->evaluatedScripts().empty());
  EXPECT_EQ(screen->nav->topViewController(), still);
  // The next press delivers (to the editor of what it read).
  screen->driver.tap(still->shutterButton.get());
  ASSERT_TRUE(screen->until([&] {
    return std::dynamic_pointer_cast<ISIDReaderResultViewController>(screen->nav->topViewController()) != nullptr;
  }));
}

}  // namespace
