// The image picker: sources that exist, the library's grid and crop screen, the camera's
// shutter for a photo and for a movie, the refused camera, cancel, and a test's answer; the
// delegate hears once.
#include "ImagePickerController.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport_test.h"
#include "ViewController.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "graphics/Image.h"
#include "kvx_testing.h"

using namespace ui;

namespace {

// Counts the two callbacks separately, so a test can see both a repeated answer and one of the
// wrong kind.
struct PickerAnswers : ImagePickerControllerDelegate {
  int finished = 0, cancelled = 0;
  ImagePickerMediaInfo last;
  void imagePickerControllerDidFinishPickingMedia(ImagePickerController&, const ImagePickerMediaInfo& info) override {
    ++finished;
    // Copied because the picker passes a reference to an info that usually lives on its own stack.
    last = info;
  }
  void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancelled; }
};

struct PickerFixture : ::testing::Test {
  uitest::Screen s;
  ViewControllerPtr root = std::make_shared<ViewController>();
  // The fixture must own this, as the picker keeps only a weak reference and would otherwise
  // answer nobody.
  std::shared_ptr<PickerAnswers> answers = std::make_shared<PickerAnswers>();
  void SetUp() override {
    // Reset before as well as after each test, so camera flags set by a test outside this fixture
    // cannot leak in.
    ImagePickerController::resetForTests();
    setRootViewController(*s.window, root);
    s.driver.settle();
  }
  void TearDown() override { ImagePickerController::resetForTests(); }
  // Set the camera flags and the scene before calling this; the shutter's enabled state is fixed
  // when the view loads. Without an available camera the picker still appears, with its shutter
  // disabled.
  std::shared_ptr<ImagePickerController> present(bool movie) {
    auto p = std::make_shared<ImagePickerController>();
    p->sourceType = ImagePickerSourceType::Camera;
    if (movie) {
      p->mediaTypes = {kImagePickerMediaTypeMovie};
      p->cameraCaptureMode = ImagePickerCameraCaptureMode::Video;
    }
    p->setDelegate(answers);
    root->presentViewController(p, true);
    // Moves the driver past the animated presentation before a test taps anything.
    s.driver.advance(1);
    return p;
  }
};

}  // namespace

TEST_F(PickerFixture, SourcesFollowTheMachine) {
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
  // Holds only because SetUp put the camera back to absent.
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
  // Compares the image handles, not pixels: the picker must pass on the very scene that was set.
  EXPECT_EQ(answers->last.originalImage, scene);
  // allowsEditing is off by default, so no edited picture may appear.
  EXPECT_EQ(answers->last.editedImage, nullptr);
  // Both the second press and the cancel come after the answer, and neither may reach the
  // delegate.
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
  // The first press only starts the recording; the answer has to wait for the stop.
  EXPECT_EQ(answers->finished, 0);
  s.driver.advance(2);
  s.driver.tap(p->shutterButton().get());
  EXPECT_FALSE(p->isRecording());
  // Asserted, since the checks below read the info that this answer left behind.
  ASSERT_EQ(answers->finished, 1);
  EXPECT_EQ(answers->last.mediaType, kImagePickerMediaTypeMovie);
  // The path is set only if the file was written, and it must be present before it is
  // dereferenced.
  ASSERT_TRUE(answers->last.mediaURL);
  EXPECT_TRUE(ns::FileManager::fileExists(*answers->last.mediaURL));
}

TEST_F(PickerFixture, RefusedCameraShowsANoticeAndOnlyCancels) {
  // The camera is made available so that refused access alone explains the disabled shutter.
  ImagePickerController::setCameraAvailableForTesting(true);
  ImagePickerController::setCameraAccessForTesting(false);
  auto p = present(false);
  EXPECT_EQ(p->noticeLabel()->text(), "此应用没有权限访问您的相机");
  EXPECT_FALSE(p->shutterButton()->isEnabled());
  // Called directly because a disabled button would hide whether takePicture makes its own access
  // check.
  p->takePicture();
  EXPECT_EQ(answers->finished, 0);
  s.driver.tap(p->cancelButton().get());
  EXPECT_EQ(answers->cancelled, 1);
}

TEST_F(PickerFixture, ATestAnswersAsTheUserWould) {
  // No camera is available here, which shows that a test's answer does not depend on one. The path
  // below need not exist either, since the picker only passes it on.
  auto p = present(false);
  ImagePickerMediaInfo info;
  info.mediaType = kImagePickerMediaTypeMovie;
  info.mediaURL = std::string("/tmp/x.mov");
  p->finishPickingForTesting(info);
  // Comes second on purpose: the finish has used up the answer, so the cancel count stays 0.
  p->cancelForTesting();
  EXPECT_EQ(answers->finished, 1);
  EXPECT_EQ(answers->cancelled, 0);
  EXPECT_TRUE(p->hasAnswered());
  EXPECT_EQ(answers->last.mediaURL, std::optional<std::string>("/tmp/x.mov"));
}

namespace {

// A library of plain pictures, w x h each, as a source lists them.
std::vector<ImagePickerLibraryPhoto> plainLibrary(const std::vector<cg::Color>& colours, int w, int h) {
  std::vector<ImagePickerLibraryPhoto> out;
  for (size_t i = 0; i < colours.size(); ++i) {
    auto picture = cg::Image::withColor(colours[i], cg::Size(w, h));
    // Thumbnail and picture return the same image, and each closure holds a handle that keeps it
    // alive after this function returns.
    out.push_back({"p" + std::to_string(i), [picture] { return picture; }, [picture] { return picture; }});
  }
  return out;
}

struct LibraryFixture : PickerFixture {
  void TearDown() override {
    // resetForTests keeps the library source, so it has to be removed by hand or the next test
    // would list these photos. The nullptr makes the stored function empty.
    ImagePickerController::setPhotoLibrarySource(nullptr);
    PickerFixture::TearDown();
  }
  // Install the source first: the picker asks for its photos once, while loading its view.
  std::shared_ptr<ImagePickerController> presentLibrary(bool editing) {
    auto p = std::make_shared<ImagePickerController>();
    p->sourceType = ImagePickerSourceType::PhotoLibrary;
    p->allowsEditing = editing;
    p->setDelegate(answers);
    root->presentViewController(p, true);
    s.driver.advance(1);
    return p;
  }
};

}  // namespace

TEST_F(LibraryFixture, TheLibraryListsItsPhotosAndATapPicksTheOriginal) {
  ImagePickerController::setPhotoLibrarySource(
      [] { return std::optional(plainLibrary({cg::Color::red(), cg::Color::green(), cg::Color::blue()}, 40, 20)); });
  auto p = presentLibrary(false);
  ASSERT_EQ(p->photoButtons().size(), 3u);
  EXPECT_LT(p->photoButtons()[0]->frame().x(), p->photoButtons()[1]->frame().x());
  // Taps the last of three colours, so the blue checked below proves that the cell kept its own
  // index.
  s.driver.tap(p->photoButtons()[2].get());
  ASSERT_EQ(answers->finished, 1);
  ASSERT_TRUE(answers->last.originalImage);
  // Compared with a threshold rather than an exact value, which leaves room for colour conversion.
  EXPECT_GT(answers->last.originalImage->pixelAt(5, 5).b, 200);
  EXPECT_EQ(answers->last.editedImage, nullptr);
  EXPECT_EQ(answers->last.mediaType, kImagePickerMediaTypeImage);
}

TEST_F(LibraryFixture, WithEditingTheCropScreenGivesTheMiddleSquareOrGoesBack) {
  ImagePickerController::setPhotoLibrarySource(
      [] { return std::optional(plainLibrary({cg::Color::red(), cg::Color::green()}, 60, 30)); });
  auto p = presentLibrary(true);
  s.driver.tap(p->photoButtons()[0].get());
  EXPECT_TRUE(p->isEditingPhoto());
  EXPECT_EQ(answers->finished, 0);
  // Two buttons carry this title, the picker's and the crop screen's. The cancelled count of 0
  // below shows that the crop screen's was pressed.
  s.driver.tap(s.driver.findByText("取消"));
  EXPECT_FALSE(p->isEditingPhoto());
  EXPECT_EQ(answers->cancelled, 0);
  // A different photo from the first tap, so a picture left over from the abandoned crop would
  // show up as red instead of green.
  s.driver.tap(p->photoButtons()[1].get());
  ASSERT_TRUE(p->isEditingPhoto());
  s.driver.tap(s.driver.findByText("选取"));
  ASSERT_EQ(answers->finished, 1);
  ASSERT_TRUE(answers->last.originalImage && answers->last.editedImage);
  EXPECT_EQ(answers->last.originalImage->pixelWidth(), 60);
  // The middle square takes the shorter side of 60 x 30, and its centre is (15, 15).
  EXPECT_EQ(answers->last.editedImage->pixelWidth(), 30);
  EXPECT_EQ(answers->last.editedImage->pixelHeight(), 30);
  EXPECT_GT(answers->last.editedImage->pixelAt(15, 15).g, 200);
  // Answered once: further taps do nothing.
  s.driver.tap(p->photoButtons()[0].get());
  EXPECT_EQ(answers->finished, 1);
}

TEST_F(LibraryFixture, ARefusedOrEmptyLibrarySaysSo) {
  // nullopt stands for refused access, while the engaged but empty vector further down stands for
  // a library without photos; each has its own notice.
  ImagePickerController::setPhotoLibrarySource([] { return std::optional<std::vector<ImagePickerLibraryPhoto>>(); });
  auto refused = presentLibrary(false);
  EXPECT_TRUE(refused->photoButtons().empty());
  EXPECT_EQ(refused->noticeLabel()->text(), "此应用没有权限访问您的照片");
  // The first picker has to go before the same root presents the second.
  root->dismissViewControllerAnimated(false);
  ImagePickerController::setPhotoLibrarySource([] { return std::optional(std::vector<ImagePickerLibraryPhoto>()); });
  auto empty = presentLibrary(false);
  EXPECT_EQ(empty->noticeLabel()->text(), "没有照片");
  // Cancel still answers.
  s.driver.tap(empty->cancelButton().get());
  EXPECT_EQ(answers->cancelled, 1);
}

// A picker made once and presented again answers again.
TEST_F(LibraryFixture, APickerPresentedAgainAnswersAgain) {
  ImagePickerController::setPhotoLibrarySource(
      [] { return std::optional(plainLibrary({cg::Color::red(), cg::Color::green()}, 40, 20)); });
  auto p = presentLibrary(false);
  s.driver.tap(p->photoButtons()[1].get());
  EXPECT_EQ(answers->finished, 1);
  root->dismissViewControllerAnimated(false);
  // The same object, so its view and cells are reused; viewWillAppear clears the answered flag and
  // lets it answer again.
  root->presentViewController(p, false);
  s.driver.tap(p->photoButtons()[0].get());
  EXPECT_EQ(answers->finished, 2);
  // Red is the first photo and the earlier answer was green, so this is the new picture and not
  // the old info.
  EXPECT_GT(answers->last.originalImage->pixelAt(5, 5).r, 200);
  root->dismissViewControllerAnimated(false);
}
