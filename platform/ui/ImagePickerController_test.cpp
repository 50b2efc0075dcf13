// The image picker: sources that exist, the camera's shutter for a photo and for a movie,
// the refused camera, cancel, and a test's answer; the delegate hears once.
#include "ImagePickerController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "TestSupport_test.h"
#include "ViewController.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "graphics/Image.h"
#include "kvx_testing.h"

using namespace ui;

namespace {

struct PickerAnswers : ImagePickerControllerDelegate {
  int finished = 0, cancelled = 0;
  ImagePickerMediaInfo last;
  void imagePickerControllerDidFinishPickingMedia(ImagePickerController&, const ImagePickerMediaInfo& info) override {
    ++finished;
    last = info;
  }
  void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancelled; }
};

struct PickerFixture : ::testing::Test {
  uitest::Screen s;
  ViewControllerPtr root = std::make_shared<ViewController>();
  std::shared_ptr<PickerAnswers> answers = std::make_shared<PickerAnswers>();
  void SetUp() override {
    ImagePickerController::resetForTests();
    setRootViewController(*s.window, root);
    s.driver.settle();
  }
  void TearDown() override { ImagePickerController::resetForTests(); }
  std::shared_ptr<ImagePickerController> present(bool movie) {
    auto p = std::make_shared<ImagePickerController>();
    p->sourceType = ImagePickerSourceType::Camera;
    if (movie) {
      p->mediaTypes = {kImagePickerMediaTypeMovie};
      p->cameraCaptureMode = ImagePickerCameraCaptureMode::Video;
    }
    p->setDelegate(answers);
    root->presentViewController(p, true);
    s.driver.advance(1);
    return p;
  }
};

}  // namespace

TEST_F(PickerFixture, SourcesFollowTheMachine) {
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
  ImagePickerController::setCameraAvailableForTesting(true);
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
  EXPECT_TRUE(ImagePickerController::isCameraDeviceAvailable(ImagePickerCameraDevice::Rear));
}

TEST_F(PickerFixture, ShutterTakesTheScenesPictureOnce) {
  ImagePickerController::setCameraAvailableForTesting(true);
  auto scene = cg::Image::withColor(cg::Color::green(), {64, 48});
  ImagePickerController::setCameraSceneForTesting(scene);
  auto p = present(false);
  EXPECT_EQ(root->presentedViewController(), p);
  s.driver.tap(p->shutterButton().get());
  EXPECT_EQ(answers->finished, 1);
  EXPECT_EQ(answers->last.mediaType, kImagePickerMediaTypeImage);
  EXPECT_EQ(answers->last.originalImage, scene);
  EXPECT_EQ(answers->last.editedImage, nullptr);
  s.driver.tap(p->shutterButton().get());
  p->cancel();
  EXPECT_EQ(answers->finished, 1);
  EXPECT_EQ(answers->cancelled, 0);
  EXPECT_EQ(root->presentedViewController(), p) << "the presenter dismisses it";
}

TEST_F(PickerFixture, MovieModeRecordsBetweenTwoPressesIntoAFile) {
  ImagePickerController::setCameraAvailableForTesting(true);
  auto p = present(true);
  s.driver.tap(p->shutterButton().get());
  EXPECT_TRUE(p->isRecording());
  EXPECT_EQ(answers->finished, 0);
  s.driver.advance(2);
  s.driver.tap(p->shutterButton().get());
  EXPECT_FALSE(p->isRecording());
  ASSERT_EQ(answers->finished, 1);
  EXPECT_EQ(answers->last.mediaType, kImagePickerMediaTypeMovie);
  ASSERT_TRUE(answers->last.mediaURL);
  EXPECT_TRUE(ns::FileManager::fileExists(*answers->last.mediaURL));
}

TEST_F(PickerFixture, RefusedCameraShowsANoticeAndOnlyCancels) {
  ImagePickerController::setCameraAvailableForTesting(true);
  ImagePickerController::setCameraAccessForTesting(false);
  auto p = present(false);
  EXPECT_EQ(p->noticeLabel()->text(), "此应用没有权限访问您的相机");
  EXPECT_FALSE(p->shutterButton()->isEnabled());
  p->takePicture();
  EXPECT_EQ(answers->finished, 0);
  s.driver.tap(p->cancelButton().get());
  EXPECT_EQ(answers->cancelled, 1);
}

TEST_F(PickerFixture, ATestAnswersAsTheUserWould) {
  auto p = present(false);
  ImagePickerMediaInfo info;
  info.mediaType = kImagePickerMediaTypeMovie;
  info.mediaURL = std::string("/tmp/x.mov");
  p->finishPickingForTesting(info);
  p->cancelForTesting();
  EXPECT_EQ(answers->finished, 1);
  EXPECT_EQ(answers->cancelled, 0);
  EXPECT_TRUE(p->hasAnswered());
  EXPECT_EQ(answers->last.mediaURL, std::optional<std::string>("/tmp/x.mov"));
}

// The library shows the bundle's demo album; a tap picks that picture, and a picker shown
// again answers again.
TEST_F(PickerFixture, TheLibraryShowsTheDemoAlbumAndATapPicksAPicture) {
  ::setenv("KVX_BUNDLE_DIR", (kvx::testing::sourceDir() / "resources").c_str(), 1);
  ns::Bundle::resetForTests();
  auto p = std::make_shared<ImagePickerController>();
  p->sourceType = ImagePickerSourceType::PhotoLibrary;
  p->allowsEditing = true;
  p->setDelegate(answers);
  root->presentViewController(p, true);
  s.driver.advance(1);
  const auto paths = ImagePickerController::libraryPhotoPaths();
  ASSERT_FALSE(paths.empty());
  ASSERT_EQ(p->libraryButtons().size(), std::min<size_t>(paths.size(), 8));
  s.driver.tap(p->libraryButtons()[1].get());
  EXPECT_EQ(answers->finished, 1);
  ASSERT_TRUE(answers->last.originalImage);
  EXPECT_EQ(answers->last.editedImage, answers->last.originalImage);
  EXPECT_EQ(answers->last.originalImage->size(), cg::Image::fromFile(paths[1])->size());
  root->dismissViewControllerAnimated(false);
  root->presentViewController(p, false);
  s.driver.tap(p->libraryButtons()[0].get());
  EXPECT_EQ(answers->finished, 2);
  root->dismissViewControllerAnimated(false);
  ::unsetenv("KVX_BUNDLE_DIR");
  ns::Bundle::resetForTests();
}
