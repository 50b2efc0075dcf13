// The photo overlay and its camera: take / review / retake / confirm as a table of taps
// (failed stills included), the front camera and the "down" tag for picture kind 3, the
// outlines of kinds 0 and 1, the outline placed by the process-wide layout size, a zero
// frame that builds nothing, and a PNG of the overlay in review.
#include "kvxCameraView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CameraImageHelper.h"
#include "KVXUIBaseViewController.h"
#include "kvxCameraTestSupport_test.h"

namespace {

struct Heard : kvxCameraViewDelegate {
  std::vector<cg::ImagePtr> pictures;
  int backs = 0;
  void kvxCameraView_didFinishWithInfo(kvxCameraView&, const std::shared_ptr<cg::Image>& picture) override {
    pictures.push_back(picture);
  }
  void onBack() override { ++backs; }
};

// The layout size of a 320 x 568 phone without a bottom bar: 320 x 548.
void useLayout320x548() {
  auto vc = std::make_shared<KVXUIBaseViewController>();
  vc->view();
  vc->hidesBottomBarWhenPushed = true;
  vc->LoadLayoutViewEx();
}

struct CameraViewTest : ::testing::Test {
  camtest::Bundle bundle;
  std::unique_ptr<camtest::Screen> screen;
  std::shared_ptr<kvxCameraView> cam;
  std::shared_ptr<Heard> heard = std::make_shared<Heard>();

  void SetUp() override {
    dev::modifyFacts([](dev::DeviceFacts& f) {
      f.screenSize = {320, 568};
      f.statusBarHeight = 20;
    });
    screen = std::make_unique<camtest::Screen>();
    useLayout320x548();
  }
  void make(int32_t kind, const cg::Rect& frame = cg::Rect(0, 64, 320, 504)) {
    cam = std::make_shared<kvxCameraView>();
    cam->setDelegate(heard);
    screen->window->addSubview(cam);
    cam->nPicType = kind;
    cam->setFrame(frame);
    screen->driver.settle();
  }
  std::shared_ptr<kits::CaptureSession> session() { return CameraImageHelper::sharedInstance()->session(); }
  void tapLeft() { screen->driver.tap(cam->BtnLeft.get()); }
  void tapRight() { screen->driver.tap(cam->BtnRight.get()); }
};

TEST_F(CameraViewTest, TakeReviewRetakeAndConfirmAsATable) {
  camtest::useDemoCamera();
  make(1);
  ASSERT_TRUE(session()->isRunning());
  EXPECT_EQ(cam->BtnLeft->currentTitle(), "返回");
  EXPECT_EQ(cam->BtnRight->currentTitle(), "拍照");
  EXPECT_EQ(cam->btnShutter, cam->BtnRight);
  enum Tap { Left, Right, FailNext };
  struct Step {
    Tap tap;
    int nType;
    const char* left;
    const char* right;
    size_t pictures;
    bool running;
    bool outline;
  } steps[] = {
      {Right, 1, "重拍", "确定", 0, false, false},    // take: reviewed, camera stopped
      {Right, 1, "重拍", "确定", 1, false, false},    // confirm
      {Right, 1, "重拍", "确定", 2, false, false},    // confirm again: the same picture again
      {Left, 0, "取消", "拍照", 2, true, true},       // retake: preview, camera back
      {FailNext, 0, "取消", "拍照", 2, true, false},  // a still that fails: back to preview (outline stays off)
      {Right, 1, "重拍", "确定", 2, false, false},    // take again
  };
  for (const auto& s : steps) {
    if (s.tap == FailNext) {
      kits::CaptureDevice::scriptStillsForTesting({kits::StillOutcome::Error});
      tapRight();
    } else {
      s.tap == Left ? tapLeft() : tapRight();
    }
    screen->driver.advance(1);
    SCOPED_TRACE(std::string(s.left) + "/" + s.right);
    EXPECT_EQ(cam->nType, s.nType);
    EXPECT_EQ(cam->BtnLeft->currentTitle(), s.left);
    EXPECT_EQ(cam->BtnRight->currentTitle(), s.right);
    EXPECT_EQ(heard->pictures.size(), s.pictures);
    EXPECT_EQ(session()->isRunning(), s.running);
    EXPECT_EQ(cam->sfzImageView->superview().get() == cam.get(), s.outline);
    const cg::Color shutter = s.nType == 1 ? cg::Color::red() : cg::Color::rgb255(34, 135, 214);
    EXPECT_EQ(cam->BtnRight->backgroundColor(), shutter);
  }
  ASSERT_EQ(heard->pictures.size(), 2u);
  EXPECT_EQ(heard->pictures[0], heard->pictures[1]);
  // A back-camera still keeps the sensor's landscape picture, tagged up.
  EXPECT_EQ(heard->pictures[0]->imageOrientation(), cg::ImageOrientation::Up);
  EXPECT_EQ(heard->pictures[0]->pixelWidth(), 1280);
  screen->png("camera_overlay_review");
}

TEST_F(CameraViewTest, AStillThatFailsLeavesNoPictureAndInvalidBuffersToo) {
  camtest::useDemoCamera();
  make(1);
  for (auto outcome : {kits::StillOutcome::Error, kits::StillOutcome::InvalidBuffer}) {
    kits::CaptureDevice::scriptStillsForTesting({outcome});
    tapRight();
    screen->driver.advance(1);
    EXPECT_EQ(cam->nType, 0);
    EXPECT_EQ(cam->BtnLeft->currentTitle(), "取消");
    EXPECT_FALSE(CameraImageHelper::image());
    EXPECT_TRUE(session()->isRunning());
  }
  // Without a camera at all: no picture either, and the overlay stays usable.
  CameraImageHelper::resetForTesting();
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::None);
  make(1);
  tapRight();
  screen->driver.advance(1);
  EXPECT_EQ(cam->nType, 0);
  EXPECT_TRUE(heard->pictures.empty());
}

TEST_F(CameraViewTest, KindThreeTakesTheFrontCameraHidesTheFrameAndTagsTheStillDown) {
  camtest::useDemoCamera();
  make(3);
  ASSERT_FALSE(session()->inputs().empty());
  EXPECT_EQ(session()->inputs()[0]->device()->position(), kits::CaptureDevicePosition::Front);
  EXPECT_TRUE(cam->frameImageView->isHidden());
  EXPECT_EQ(cam->sfzImageView->image(), cg::Image::named("idcard2.png"));
  tapRight();
  screen->driver.advance(1);
  tapRight();
  ASSERT_EQ(heard->pictures.size(), 1u);
  EXPECT_EQ(heard->pictures[0]->imageOrientation(), cg::ImageOrientation::Down);
}

TEST_F(CameraViewTest, OutlinesByKindAndPlacedByTheLayoutSize) {
  camtest::useDemoCamera();
  struct Case {
    int32_t kind;
    const char* outline;
    bool frameHidden;
    kits::CaptureDevicePosition camera;
  } cases[] = {{0, "idcard3.png", false, kits::CaptureDevicePosition::Back},
               {1, "idcard2.png", false, kits::CaptureDevicePosition::Back},
               {3, "idcard2.png", true, kits::CaptureDevicePosition::Front}};
  for (const auto& c : cases) {
    // The view's own size does not matter: the layout size places the outline.
    make(c.kind, cg::Rect(0, 0, 300, 400));
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(cam->sfzImageView->image());
    EXPECT_EQ(cam->sfzImageView->image(), cg::Image::named(c.outline));
    EXPECT_EQ(cam->sfzImageView->frame(), cg::Rect(36, 21, 248, 393));
    EXPECT_DOUBLE_EQ(cam->sfzImageView->alpha(), 0.18);
    EXPECT_EQ(cam->frameImageView->isHidden(), c.frameHidden);
    EXPECT_EQ(session()->inputs()[0]->device()->position(), c.camera);
    cam->removeFromSuperview();
  }
  // The bar: buttons 40 high, 5 below the preview host, each (w - 30) / 2 wide.
  make(1, cg::Rect(0, 64, 320, 504));
  EXPECT_EQ(cam->imageView->frame(), cg::Rect(0, 0, 320, 454));
  EXPECT_EQ(cam->BtnLeft->frame(), cg::Rect(10, 459, 145, 40));
  EXPECT_EQ(cam->BtnRight->frame(), cg::Rect(165, 459, 145, 40));
  // A later layout moves them.
  cam->setFrame(cg::Rect(0, 64, 320, 404));
  EXPECT_EQ(cam->BtnRight->frame(), cg::Rect(165, 359, 145, 40));
}

TEST_F(CameraViewTest, AZeroFrameBuildsNothingAndStartsNoCamera) {
  camtest::useDemoCamera();
  for (const cg::Rect& r : {cg::Rect(0, 0, 0, 400), cg::Rect(0, 0, 320, 0), cg::Rect::null()}) {
    auto v = std::make_shared<kvxCameraView>();
    v->setFrame(r);
    EXPECT_FALSE(v->BtnRight);
    EXPECT_FALSE(v->imageView);
  }
  EXPECT_EQ(kits::CaptureSession::runningSessionCount(), 0u);
}

TEST_F(CameraViewTest, BackInPreviewStopsTheCameraWithOrWithoutADelegate) {
  camtest::useDemoCamera();
  make(1);
  tapLeft();
  EXPECT_FALSE(session()->isRunning());
  EXPECT_EQ(heard->backs, 1);
  heard.reset();
  CameraImageHelper::startRunning();
  tapLeft();  // the delegate is gone: only the camera stops
  EXPECT_FALSE(session()->isRunning());
}

TEST_F(CameraViewTest, TheCaptureSourceReplacesTheCamera) {
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::None);
  auto mine = cg::Image::withColor(cg::Color::rgb255(10, 200, 10), cg::Size(40, 30));
  kvxCameraView::setCaptureSource([mine](int64_t kind) { return kind == 1 ? mine : nullptr; });
  make(1);
  tapRight();
  screen->driver.advance(1);
  tapRight();
  ASSERT_EQ(heard->pictures.size(), 1u);
  EXPECT_EQ(heard->pictures[0], mine);
  kvxCameraView::setCaptureSource(nullptr);
}

}  // namespace
