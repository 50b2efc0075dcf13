// The preview recorder on the camera stand-in: one shared instance, set up once ("Already
// capturing"), the preview shown only once capture starts, the front and back switch, the
// movie copied to Documents/<name>.mp4 (kept in the temporary file without a name or with a
// refused one), and the recorder gone after closeCamera.
#include "UQGLRecord.h"

#include <gtest/gtest.h>

#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "kvxWitnessTestSupport_test.h"
#include "ui/IdleTimer.h"

namespace {

using witnesstest::LogCapture;

// Each test starts with both cameras and no recorder. The recorder is shared by the process, so
// without closeCamera one test's capture would carry over into the next.
struct RecordTest : ::testing::Test {
  // Test time moves only through advance, so a two-second recording needs no real waiting.
  gcd::TestClockScope clock;
  std::shared_ptr<ui::View> preview = std::make_shared<ui::View>(cg::Rect(0, 0, 200, 160));
  void SetUp() override { kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::BackAndFront); }
  void TearDown() override { UQGLRecord::closeCamera(); }
  // Counts camera layers only; the text layer that startPreview adds beside each one is left out.
  size_t previewLayers() const {
    size_t n = 0;
    for (const auto& l : preview->layer()->sublayers())
      if (std::dynamic_pointer_cast<kits::CaptureVideoPreviewLayer>(l)) ++n;
    return n;
  }
  static std::string docs(const std::string& file) { return ns::documentsDirectory() + "/" + file; }
  static std::string temp() { return ns::temporaryDirectory() + "/TEMP_FILE.MOV"; }
  // Records two seconds and waits for the finish event (the capture runs once it has a preview).
  void record(const std::shared_ptr<UQGLRecord>& rec) {
    rec->setPreview(preview);
    rec->startRecording();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(rec->m_captureMovieFileOutput);
    EXPECT_TRUE(rec->m_captureMovieFileOutput->isRecording());
    clock.advance(gcd::seconds(2));
    rec->stopRecording();
    // The copy to the documents folder runs on the movie queue. Without waiting for it the file
    // checks that follow would race with it.
    kits::CaptureMovieFileOutput::drainMovieQueueForTesting();
  }
};

TEST_F(RecordTest, OneSharedRecorderSetUpOnceWithItsPreviewOnceCaptureRuns) {
  LogCapture log;
  auto rec = UQGLRecord::shareGLRecord();
  EXPECT_EQ(UQGLRecord::init(), rec);
  EXPECT_TRUE(rec->m_frontCamera);
  EXPECT_FALSE(rec->m_started);
  rec->setPreview(preview);
  EXPECT_EQ(previewLayers(), 0u);  // only remembered until capture starts
  // Turned off first, so the check after the start proves that startVideoCapture set it.
  ui::setIdleTimerDisabled(false);
  rec->startVideoCapture();
  EXPECT_TRUE(ui::isIdleTimerDisabled());
  ASSERT_TRUE(rec->m_captureSession);
  EXPECT_TRUE(rec->m_captureSession->isRunning());
  EXPECT_EQ(rec->m_captureSession->sessionPreset(), kits::kSessionPreset352x288);
  EXPECT_EQ(rec->m_captureDevice->position(), kits::CaptureDevicePosition::Front);
  EXPECT_EQ(previewLayers(), 1u);
  ASSERT_TRUE(rec->textLayer);
  // The text layer takes the view's width, 200, but has a fixed height of 80, whatever the view's
  // own 160.
  EXPECT_EQ(rec->textLayer->frame(), cg::Rect(0, 0, 200, 80));
  EXPECT_EQ(rec->textLayer->foregroundColor(), cg::Color::red());
  rec->setVideoText("请正视镜头");
  EXPECT_EQ(rec->textLayer->string(), "请正视镜头");
  EXPECT_TRUE(rec->recordsVideo());

  // Holding the old session keeps its address from being reused, so the pointer comparisons below
  // are reliable and its stopped state can still be read.
  auto session = rec->m_captureSession;
  rec->startVideoCapture();
  EXPECT_TRUE(log.has("Already capturing"));
  EXPECT_EQ(rec->m_captureSession, session);
  EXPECT_EQ(previewLayers(), 1u);

  // The same camera again changes nothing; the back camera builds the capture afresh.
  EXPECT_TRUE(rec->setFrontCamera());
  EXPECT_EQ(rec->m_captureSession, session);
  EXPECT_TRUE(rec->setBackCamera());
  // A new session shows a real rebuild: setBackCamera drops the old capture before it starts
  // another.
  EXPECT_NE(rec->m_captureSession, session);
  EXPECT_FALSE(session->isRunning());
  EXPECT_EQ(rec->m_captureDevice->position(), kits::CaptureDevicePosition::Back);
  EXPECT_TRUE(rec->setFrontCamera());
  EXPECT_EQ(rec->m_captureDevice->position(), kits::CaptureDevicePosition::Front);

  rec->setPreview(nullptr);
  // setPreview with null pauses the session without releasing it, so it is still there to ask.
  EXPECT_FALSE(rec->m_captureSession->isRunning());
  UQGLRecord::closeCamera();
  EXPECT_FALSE(UQGLRecord::currentShared());
  // rec still holds the discarded recorder, so the new one cannot have the same address.
  EXPECT_NE(UQGLRecord::shareGLRecord(), rec);  // a fresh one
}

// Runs both failures on one recorder. The second start reaches the input step only because the
// first left no device behind, and it must clear its own device in turn.
TEST_F(RecordTest, NoCameraOrARefusedInputLeavesItWithoutCapture) {
  LogCapture log;
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::None);
  auto rec = UQGLRecord::shareGLRecord();
  rec->setPreview(preview);
  rec->startVideoCapture();
  EXPECT_TRUE(log.has("Failed to get valide capture device"));
  EXPECT_FALSE(rec->m_captureSession);
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::BackAndFront);
  kits::CaptureDevice::setInputFailureForTesting(true);
  rec->startVideoCapture();
  EXPECT_TRUE(log.has("Failed to get video input"));
  EXPECT_FALSE(rec->m_captureDevice);
  EXPECT_EQ(previewLayers(), 0u);
  // The switch belongs to the device class and SetUp does not reset it, so it would fail later
  // tests if left on.
  kits::CaptureDevice::setInputFailureForTesting(false);
}

TEST_F(RecordTest, TheMovieGoesToDocumentsUnderItsNameAndStaysWithoutOne) {
  auto rec = UQGLRecord::shareGLRecord();
  EXPECT_EQ(UQGLRecord::tempFileURL(), "file://" + temp());
  // The temporary file has a fixed name, so a leftover from an earlier recording would make the
  // check after record pass by itself.
  ns::FileManager::removeItem(temp());
  record(rec);
  // No name: the recording stays where it was made.
  EXPECT_TRUE(ns::FileManager::fileExists(temp()));
  EXPECT_FALSE(rec->m_captureSession);  // stopRecording stops capture too

  // A stale file under this name shows that finishing a named movie clears it from the documents
  // folder.
  ns::writeFile(docs("temp.mp4"), std::string_view("old"));
  rec->setVideoFileName("witness-10001");
  record(rec);
  // With a name set, the temporary file is gone after the copy, unlike in the unnamed run above.
  EXPECT_FALSE(ns::FileManager::fileExists(temp()));
  EXPECT_FALSE(ns::FileManager::fileExists(docs("temp.mp4")));
  auto text = ns::readFileText(docs("witness-10001.mp4"));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->rfind(kits::CaptureMovieFileOutput::kPlaceholderHeader, 0), 0u);
  // The two seconds advanced in record come through to the text of the copied file, so this is the
  // new recording and not an older file.
  EXPECT_NE(text->find("seconds=2.000"), std::string::npos);

  // resetRecording ends the movie and keeps capture.
  rec->startRecording();
  // Only the movie output is told to stop, so the session checked below is the one startRecording
  // built; stopRecording would have released it.
  rec->resetRecording();
  kits::CaptureMovieFileOutput::drainMovieQueueForTesting();
  EXPECT_TRUE(rec->m_captureSession);
  EXPECT_TRUE(ns::FileManager::fileExists(docs("witness-10001.mp4")));
}

TEST_F(RecordTest, NamesThatWouldLeaveTheDocumentsFolderAreRefused) {
  struct Case {
    std::string name;
    bool ok;
  };
  // The NUL case gives its length, 3, because a plain literal would end at the NUL and become "a",
  // an accepted name. "x..y" would stay in the folder but falls under the plain search for "..".
  const Case cases[] = {{"a", true},      {"视频-1", true},      {"v.1", true},   {"", false},
                        {"../x", false},  {"a/b", false},        {"..", false},   {"/etc/x", false},
                        {std::string("a\0b", 3), false}, {"x..y", false}};
  for (const auto& c : cases) EXPECT_EQ(UQGLRecord::isAcceptableFileName(c.name), c.ok) << c.name;

  auto rec = UQGLRecord::shareGLRecord();
  ns::FileManager::removeItem(temp());
  rec->setVideoFileName("../escape");
  // A refused name is stored as no name, so the recording below takes the same way as an unnamed
  // one and stays in the temporary file.
  EXPECT_EQ(rec->videoFileName(), "");
  record(rec);
  EXPECT_TRUE(ns::FileManager::fileExists(temp()));
  // Looks one level above the documents folder, where the refused name would have put the movie.
  EXPECT_FALSE(ns::FileManager::fileExists(ns::documentsDirectory() + "/../escape.mp4"));
}

TEST_F(RecordTest, ConnectionsByMediaType) {
  auto a = std::make_shared<kits::CaptureConnection>();
  // The null entry comes first to show that it is skipped and does not end the search.
  EXPECT_EQ(UQGLRecord::connectionWithMediaType(kits::kMediaTypeVideo, {nullptr, a}), a);
  EXPECT_FALSE(UQGLRecord::connectionWithMediaType("soun", {a}));
  EXPECT_FALSE(UQGLRecord::connectionWithMediaType(kits::kMediaTypeVideo, {}));
  EXPECT_EQ(UQGLRecord::cameraAtPosition(kits::CaptureDevicePosition::Back)->position(), kits::CaptureDevicePosition::Back);
  // Leaves a back camera only, so the search for a front one finds no match and falls through to
  // the default device.
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::Back);
  // No front camera: the default one.
  EXPECT_EQ(UQGLRecord::cameraAtPosition(kits::CaptureDevicePosition::Front)->position(), kits::CaptureDevicePosition::Back);
}

}  // namespace
