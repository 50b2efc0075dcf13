/*
 * Tests the camera kit end to end: a fake camera is set through static switches on CaptureDevice,
 * a session is wired from an input and an output or preview, and frames, codes, stills or movie
 * events are read back through delegates that record what arrived. Device settings and scenes are
 * shared by the whole process, so a test sets the cameras it needs before it makes inputs.
 * Deliveries reach nobody until startRunning and end at stopRunning. Callbacks come on dispatch
 * queues, so tests pump the main loop or drain a queue before they check, and guard records with a
 * mutex where the queue is not the main one. Time-driven parts run on a test clock that the test
 * advances by hand.
 */
#include "kits/Camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "graphics/Context.h"

using namespace std::chrono_literals;

namespace {

// Records what a metadata output reports. The texts of all reports are joined into one list, while
// queues gets one entry per report, so calls() counts reports and not codes: two codes in one
// report give two texts and one call. The mutex is needed because reports come on the delegate's
// queue while the test reads from its own thread.
struct CodeReader : kits::CaptureMetadataOutputObjectsDelegate {
  std::mutex m;
  std::vector<std::string> texts, queues;
  void captureOutput_didOutputMetadataObjects(const std::vector<kits::MetadataObject>& objects) override {
    std::lock_guard<std::mutex> lock(m);
    for (const auto& o : objects) texts.push_back(o.stringValue);
    queues.push_back(gcd::currentQueueLabel());
  }
  size_t calls() {
    std::lock_guard<std::mutex> lock(m);
    return queues.size();
  }
};

// Wires a session, a metadata output and a reader, and keeps all three alive for the test. It
// neither chooses the code types nor starts the session; each test does that itself, which lets it
// check the state before either step.
struct CameraSetup {
  std::shared_ptr<kits::CaptureSession> session = std::make_shared<kits::CaptureSession>();
  std::shared_ptr<kits::CaptureMetadataOutput> output = std::make_shared<kits::CaptureMetadataOutput>();
  std::shared_ptr<CodeReader> reader = std::make_shared<CodeReader>();
  explicit CameraSetup(const std::shared_ptr<kits::CaptureDeviceInput>& input) {
    // A null input is left out, which gives a session with an output but no camera.
    if (input) session->addInput(input);
    session->addOutput(output);
    output->setMetadataObjectsDelegate(reader, gcd::createSerialQueue("ScanTestQueue"));
  }
};

// Goes through the ways to end up without an input: no camera, a null device, a media type the
// camera does not have, and refused access. The first check needs a process in which no camera has
// been set yet.
TEST(KitsCamera, NoCameraOrRefusedAccessGivesNoInput) {
  EXPECT_FALSE(kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo));
  kits::CaptureError error;
  EXPECT_FALSE(kits::CaptureDeviceInput::deviceInputWithDevice(nullptr, &error));
  EXPECT_NE(error.code, 0);
  EXPECT_FALSE(error.description.empty());

  kits::CaptureDevice::setCameraForTesting(true);
  auto camera = kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo);
  ASSERT_TRUE(camera);
  EXPECT_FALSE(kits::CaptureDevice::defaultDeviceWithMediaType("soun"));
  kits::CaptureDevice::setAuthorizationForTesting(kits::CameraAuthorization::Denied);
  // Cleared so that the text checked below comes from the refused access and not from the null
  // device above.
  error = {};
  EXPECT_FALSE(kits::CaptureDeviceInput::deviceInputWithDevice(camera, &error));
  EXPECT_NE(error.description.find("not authorized"), std::string::npos);

  // A session without input does not run and reads nothing.
  CameraSetup setup(nullptr);
  // Asking for QR codes is accepted even here, but the list of available types stays empty because
  // types become available through an input.
  setup.output->setMetadataObjectTypes({kits::kMetadataObjectTypeQRCode});
  EXPECT_TRUE(setup.output->availableMetadataObjectTypes().empty());
  setup.session->startRunning();
  EXPECT_FALSE(setup.session->isRunning());
  EXPECT_EQ(kits::CaptureSession::deliverQRCodesForTesting({"x"}), 0u);
}

TEST(KitsCamera, RunningSessionsGetTheCodesOfTheirTypesOnTheirQueue) {
  kits::CaptureDevice::setCameraForTesting(true);
  auto input = kits::CaptureDeviceInput::deviceInputWithDevice(
      kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo), nullptr);
  ASSERT_TRUE(input);
  CameraSetup setup(input);
  auto types = setup.output->availableMetadataObjectTypes();
  ASSERT_NE(std::find(types.begin(), types.end(), kits::kMetadataObjectTypeQRCode), types.end());
  setup.output->setMetadataObjectTypes({kits::kMetadataObjectTypeQRCode});
  EXPECT_EQ(kits::CaptureSession::deliverQRCodesForTesting({"before"}), 0u);  // not running yet
  setup.session->startRunning();
  EXPECT_EQ(kits::CaptureSession::runningSessionCount(), 1u);
  // The result counts reports handed on, not codes. Three codes go in, the EAN-13 one is filtered
  // out because only QR was asked for, and the two QR codes travel in one report, so the result is
  // 1.
  EXPECT_EQ(kits::CaptureSession::deliverCodesForTesting(
                {{kits::kMetadataObjectTypeEAN13Code, "6901234567892"}, {kits::kMetadataObjectTypeQRCode, "https://a/1"},
                 {kits::kMetadataObjectTypeQRCode, "https://a/2"}}),
            1u);
  // The report is handed over on another queue, so it may not have arrived when the delivery call
  // returns. The wait ends as soon as it is there and fails the test after five seconds.
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return setup.reader->calls() == 1; }, 5s));
  {
    // Locked only after the wait, since calls() takes the same non-recursive mutex, and released
    // at the end of the block so that the reader can record again.
    std::lock_guard<std::mutex> lock(setup.reader->m);
    EXPECT_EQ(setup.reader->texts, (std::vector<std::string>{"https://a/1", "https://a/2"}));
    EXPECT_EQ(setup.reader->queues, std::vector<std::string>{"ScanTestQueue"});
  }
  // Only EAN codes in the picture: nothing for a QR reader.
  EXPECT_EQ(kits::CaptureSession::deliverCodesForTesting({{kits::kMetadataObjectTypeEAN13Code, "1"}}), 0u);

  setup.session->stopRunning();
  EXPECT_FALSE(setup.session->isRunning());
  EXPECT_EQ(kits::CaptureSession::runningSessionCount(), 0u);
  EXPECT_EQ(kits::CaptureSession::deliverQRCodesForTesting({"after"}), 0u);
}

TEST(KitsCamera, ThePreviewShowsThePictureOnceRunAndFreezesItWhenStopped) {
  kits::CaptureDevice::setCameraForTesting(true);
  auto session = std::make_shared<kits::CaptureSession>();
  session->addInput(kits::CaptureDeviceInput::deviceInputWithDevice(
      kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo), nullptr));
  auto preview = std::make_shared<kits::CaptureVideoPreviewLayer>(session);
  preview->setFrame(cg::Rect(0, 0, 40, 20));
  EXPECT_EQ(preview->session(), session);
  // Before the first run the layer draws nothing at all, so the pixel is transparent. Once running
  // without a frame set by the test, it is opaque and dark, which is why alpha tells the two
  // states apart.
  EXPECT_EQ(preview->renderToBitmap(1)->pixelAt(20, 10).a, 0);
  session->startRunning();
  auto dark = preview->renderToBitmap(1)->pixelAt(20, 10);
  EXPECT_EQ(dark.a, 255);
  EXPECT_LT(dark.r, 40);
  // A frame of the test's own, aspect-filled.
  kits::CaptureDevice::setFrameForTesting(cg::Image::withColor(cg::Color::rgb255(0, 200, 0), {10, 10}));
  // The corner point proves filling rather than fitting. A 10 x 10 frame in a 40 x 20 layer is
  // scaled by 4 to 40 x 40 and cropped, so (2, 2) is covered; fitted, it would be 20 x 20 in the
  // middle, from x = 10 to 30, and miss that point.
  auto green = preview->renderToBitmap(1)->pixelAt(2, 2);
  EXPECT_GT(green.g, 150);
  EXPECT_LT(green.r, 50);
  session->stopRunning();
  // The camera gets a red frame after the stop, so a preview that still read the camera would turn
  // red here.
  kits::CaptureDevice::setFrameForTesting(cg::Image::withColor(cg::Color::rgb255(200, 0, 0), {10, 10}));
  auto frozen = preview->renderToBitmap(1)->pixelAt(2, 2);
  EXPECT_GT(frozen.g, 150);  // the last picture, not the camera's new one
  EXPECT_LT(frozen.r, 50);
}

}  // namespace

// The ID-card capture's parts of the camera: cameras at both positions, inputs that fail,
// presets, NV12 frames for video-data outputs on their own queue (late ones dropped), JPEG
// stills with scripted failures, the preview of the frame, and focus.

namespace {

// A landscape picture: the left half red, the right half blue, a white band at the top.
cg::ImagePtr halves(int w, int h) {
  cg::BitmapContext ctx(cg::Size(w, h), 1, true);
  ctx.setFillColor(cg::Color::rgb255(220, 30, 30));
  ctx.fillRect(cg::Rect(0, 0, w / 2.0, h));
  ctx.setFillColor(cg::Color::rgb255(30, 30, 220));
  ctx.fillRect(cg::Rect(w / 2.0, 0, w / 2.0, h));
  // Painted last because it has to cover both halves. It is a quarter of the height: in a 64 x 36
  // picture it takes rows 0 to 8, so samples of red and blue must lie at row 9 or below.
  ctx.setFillColor(cg::Color::white());
  ctx.fillRect(cg::Rect(0, 0, w, h / 4.0));
  return ctx.makeImage();
}

// Each channel may differ by at most 29, and alpha is not compared. The slack is needed because
// converting to NV12 and back rounds values and shares colour between neighbouring pixels, so
// exact equality would fail.
bool nearColour(cg::Pixel p, int r, int g, int b) {
  return std::abs(p.r - r) < 30 && std::abs(p.g - g) < 30 && std::abs(p.b - b) < 30;
}

// Gives an input for the first camera at the position. The result is null both when no camera is
// there and when the input is refused, and the error is not passed on, so tests that care about
// the reason call deviceInputWithDevice themselves.
std::shared_ptr<kits::CaptureDeviceInput> inputAt(kits::CaptureDevicePosition position) {
  for (const auto& d : kits::CaptureDevice::devicesWithMediaType(kits::kMediaTypeVideo))
    if (d->position() == position) return kits::CaptureDeviceInput::deviceInputWithDevice(d, nullptr);
  return nullptr;
}

// Records the queue and width of each frame, with width 0 for a sample without an image. A test
// can set hold to keep the delegate busy inside its callback, which makes later frames late. It
// must clear hold again, or the callback spins forever and blocks its serial queue.
struct FrameCounter : kits::CaptureVideoDataOutputSampleBufferDelegate {
  std::mutex m;
  std::vector<std::string> queues;
  std::vector<int> widths;
  std::atomic<bool> hold{false};
  void captureOutput_didOutputSampleBuffer(kits::CaptureVideoDataOutput&, const kits::SampleBuffer& sample,
                                           kits::CaptureConnection&) override {
    while (hold.load()) std::this_thread::yield();
    // Taken only after the hold has ended. Spinning with the mutex held would block count() on the
    // test's thread.
    std::lock_guard<std::mutex> lock(m);
    queues.push_back(gcd::currentQueueLabel());
    widths.push_back(sample.imageBuffer ? sample.imageBuffer->width() : 0);
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(m);
    return queues.size();
  }
};

}  // namespace

TEST(KitsCamera, CamerasAtBothPositionsAndInputsThatFail) {
  EXPECT_TRUE(kits::CaptureDevice::devicesWithMediaType(kits::kMediaTypeVideo).empty());
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::Back);
  ASSERT_EQ(kits::CaptureDevice::devicesWithMediaType(kits::kMediaTypeVideo).size(), 1u);
  EXPECT_FALSE(inputAt(kits::CaptureDevicePosition::Front));
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::BackAndFront);
  auto all = kits::CaptureDevice::devicesWithMediaType(kits::kMediaTypeVideo);
  ASSERT_EQ(all.size(), 2u);
  // The order matters: the back camera comes first and is also the default one. Other tests rely
  // on this when they take index 0 as the back camera.
  EXPECT_EQ(all[0]->position(), kits::CaptureDevicePosition::Back);
  EXPECT_EQ(all[1]->position(), kits::CaptureDevicePosition::Front);
  EXPECT_EQ(kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo)->position(),
            kits::CaptureDevicePosition::Back);
  EXPECT_TRUE(all[1]->hasMediaType(kits::kMediaTypeVideo));

  kits::CaptureDevice::setInputFailureForTesting(true);
  kits::CaptureError error;
  EXPECT_FALSE(kits::CaptureDeviceInput::deviceInputWithDevice(all[0], &error));
  EXPECT_NE(error.code, 0);
  // Switched off again before the next part, because inputAt would otherwise return null for both
  // cameras.
  kits::CaptureDevice::setInputFailureForTesting(false);

  // One camera at a time: switching takes the input out first.
  auto session = std::make_shared<kits::CaptureSession>();
  auto back = inputAt(kits::CaptureDevicePosition::Back), front = inputAt(kits::CaptureDevicePosition::Front);
  session->addInput(back);
  // With the back camera's input still in the session, a second input is refused. That is why the
  // removal has to come before the add in the configuration block below.
  EXPECT_FALSE(session->canAddInput(front));
  session->beginConfiguration();
  session->removeInput(back);
  session->addInput(front);
  session->commitConfiguration();
  ASSERT_EQ(session->inputs().size(), 1u);
  EXPECT_EQ(session->inputs()[0]->device()->position(), kits::CaptureDevicePosition::Front);

  for (const char* preset : {kits::kSessionPresetPhoto, kits::kSessionPreset1280x720, kits::kSessionPreset352x288}) {
    EXPECT_TRUE(session->canSetSessionPreset(preset));
    session->setSessionPreset(preset);
    EXPECT_EQ(session->sessionPreset(), preset);
  }
  EXPECT_FALSE(session->canSetSessionPreset("AVCaptureSessionPreset8K"));
  // Setting an unsupported preset changes nothing: the last one set by the loop, 352x288, stays in
  // force.
  session->setSessionPreset("AVCaptureSessionPreset8K");
  EXPECT_EQ(session->sessionPreset(), kits::kSessionPreset352x288);
}

TEST(KitsCamera, NV12FramesKeepThePictureAndRefuseBadSizes) {
  auto picture = halves(64, 36);
  auto frame = kits::PixelBuffer::fromImage(*picture, 64, 36);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->pixelFormatType(), 875704422u);
  // One byte of brightness per pixel, then one pair of colour bytes per 2 x 2 block: 64 * 36 =
  // 2304 plus 32 * 18 * 2 = 1152, together 3456.
  ASSERT_EQ(frame->nv12Data().size(), 64u * 36 * 3 / 2);
  // The colour plane has half as many columns, but two bytes for each, so 32 * 2 gives the same 64
  // bytes per row as the brightness plane.
  EXPECT_EQ(frame->bytesPerRowOfPlane(1), 64u);
  auto again = kits::PixelBuffer::fromNV12(64, 36, frame->nv12Data());
  ASSERT_TRUE(again);
  auto rgb = again->image();
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->pixelWidth(), 64);
  EXPECT_TRUE(nearColour(rgb->pixelAt(10, 30), 220, 30, 30));
  EXPECT_TRUE(nearColour(rgb->pixelAt(50, 30), 30, 30, 220));
  EXPECT_TRUE(nearColour(rgb->pixelAt(30, 2), 255, 255, 255));
  EXPECT_FALSE(kits::PixelBuffer::fromNV12(64, 36, std::vector<uint8_t>(100)));
  // The buffer has exactly the size the formula gives, 63 * 36 * 3 / 2 = 3402, so it is the odd
  // width that gets refused: 63 columns cannot be split into pairs. The line above covers the
  // other case, a good size with too few bytes.
  EXPECT_FALSE(kits::PixelBuffer::fromNV12(63, 36, std::vector<uint8_t>(63 * 36 * 3 / 2)));
  EXPECT_FALSE(kits::PixelBuffer::fromImage(*picture, 0, 36));
}

TEST(KitsCamera, VideoDataOutputsGetTheFrameOnTheirQueueAndLateFramesAreDropped) {
  // The clock is never advanced in this test, so the frames counted below are the ones it delivers
  // by hand.
  gcd::TestClockScope clock;
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::Back);
  kits::CaptureDevice::setScenesForTesting({{kits::PixelBuffer::fromImage(*halves(128, 72), 128, 72), {}}});
  auto session = std::make_shared<kits::CaptureSession>();
  session->addInput(inputAt(kits::CaptureDevicePosition::Back));
  auto output = std::make_shared<kits::CaptureVideoDataOutput>();
  auto counter = std::make_shared<FrameCounter>();
  auto queue = gcd::createSerialQueue("VideoDataOutputQueue");
  output->setSampleBufferDelegate(counter, queue);
  session->addOutput(output);
  EXPECT_EQ(output->pixelFormatType(), kits::kPixelFormat420YpCbCr8BiPlanarFullRange);
  EXPECT_TRUE(output->connectionWithMediaType(kits::kMediaTypeVideo));
  EXPECT_EQ(kits::CaptureSession::deliverVideoFrameForTesting(), 0u);  // not running
  session->startRunning();
  EXPECT_EQ(kits::CaptureSession::deliverVideoFrameForTesting(), 1u);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return counter->count() == 1; }, 5s));
  {
    std::lock_guard<std::mutex> lock(counter->m);
    EXPECT_EQ(counter->queues[0], "VideoDataOutputQueue");
    EXPECT_EQ(counter->widths[0], 128);
  }
  // The count rises inside the callback, before the callback returns. An empty block on the same
  // serial queue runs only after that return; without it the next frame could still find the
  // delegate busy and be dropped.
  gcd::sync(queue, [] {});  // the delivery has ended
  // The delegate still holds a frame: the next ones are dropped.
  counter->hold = true;
  EXPECT_EQ(kits::CaptureSession::deliverVideoFrameForTesting(), 1u);
  EXPECT_EQ(kits::CaptureSession::deliverVideoFrameForTesting(), 0u);
  EXPECT_EQ(kits::CaptureSession::deliverVideoFrameForTesting(), 0u);
  // Only the two frames that met a busy delegate count as dropped. The delivery before
  // startRunning also returned 0 but is not in this number.
  EXPECT_EQ(output->droppedFrameCount(), 2u);
  // Must come before the wait, since the held frame is counted only once the spinning ends.
  counter->hold = false;
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return counter->count() == 2; }, 5s));
  gcd::sync(queue, [] {});
  // A disabled connection takes nothing; a stopped session delivers nothing.
  output->connectionWithMediaType(kits::kMediaTypeVideo)->setEnabled(false);
  EXPECT_EQ(kits::CaptureSession::deliverVideoFrameForTesting(), 0u);
  output->connectionWithMediaType(kits::kMediaTypeVideo)->setEnabled(true);
  session->stopRunning();
  EXPECT_EQ(kits::CaptureSession::deliverVideoFrameForTesting(), 0u);
}

TEST(KitsCamera, TheFrameClockHandsFramesOnTheDispatchClock) {
  gcd::TestClockScope clock;
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::Back);
  kits::CaptureDevice::setScenesForTesting({{kits::PixelBuffer::fromImage(*halves(64, 36), 64, 36), {}}}, 3600, 10);
  auto session = std::make_shared<kits::CaptureSession>();
  session->addInput(inputAt(kits::CaptureDevicePosition::Back));
  auto output = std::make_shared<kits::CaptureVideoDataOutput>();
  auto counter = std::make_shared<FrameCounter>();
  output->setSampleBufferDelegate(counter, gcd::createSerialQueue("VideoDataOutputQueue"));
  session->addOutput(output);
  session->startRunning();
  // Five steps of 100 ms bring five frames, one per step.
  for (int i = 0; i < 5; ++i) clock.advance(100ms);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return counter->count() == 5; }, 5s));
  session->stopRunning();
  // At the pace above, a second would bring ten more frames if the session still ran, so an
  // unchanged count shows that stopping also ends the frame clock.
  clock.advance(1s);  // a frame due meanwhile has reached its queue's delegate by now
  EXPECT_EQ(counter->count(), 5u);
}

// Scenes given by a maker are made once, when the camera first runs, and a later list of
// scenes replaces a maker that never ran.
TEST(KitsCamera, ScenesFromAMakerAreMadeOnceWhenTheCameraFirstRuns) {
  gcd::TestClockScope clock;
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::Back);
  // Shared and captured by value, so the counter stays valid for as long as the camera keeps a
  // copy of the maker, even past the end of this test.
  auto made = std::make_shared<std::atomic<int>>(0);
  auto maker = [made] {
    ++*made;
    return std::vector<kits::CameraScene>{{kits::PixelBuffer::fromImage(*halves(64, 36), 64, 36), {}}};
  };
  kits::CaptureDevice::setScenesForTesting(maker, 3600, 10);
  // Handing over the maker does not call it; the call comes with startRunning, and neither the
  // frames nor the stop below add another.
  EXPECT_EQ(made->load(), 0);
  auto session = std::make_shared<kits::CaptureSession>();
  session->addInput(inputAt(kits::CaptureDevicePosition::Back));
  auto output = std::make_shared<kits::CaptureVideoDataOutput>();
  auto counter = std::make_shared<FrameCounter>();
  output->setSampleBufferDelegate(counter, gcd::createSerialQueue("VideoDataOutputQueue"));
  session->addOutput(output);
  session->startRunning();
  EXPECT_EQ(made->load(), 1);
  for (int i = 0; i < 3; ++i) clock.advance(100ms);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return counter->count() == 3; }, 5s));
  ASSERT_TRUE(kits::CaptureDevice::currentSceneForTesting());
  session->stopRunning();
  EXPECT_EQ(made->load(), 1);

  kits::CaptureDevice::setScenesForTesting(maker, 3600, 10);
  // The empty list replaces the maker set just above before any session ran, so the maker is not
  // called a second time and the count stays at 1.
  kits::CaptureDevice::setScenesForTesting(std::vector<kits::CameraScene>{}, 3600, 10);
  EXPECT_FALSE(kits::CaptureDevice::currentSceneForTesting());
  EXPECT_EQ(made->load(), 1);
  // A maker whose scenes have no frame leaves the camera without scenes.
  kits::CaptureDevice::setScenesForTesting([] { return std::vector<kits::CameraScene>{{nullptr, {}}}; }, 3600, 10);
  EXPECT_FALSE(kits::CaptureDevice::currentSceneForTesting());
}

TEST(KitsCamera, StillsAreTheScenesJpegOrFailAsScripted) {
  gcd::TestClockScope clock;
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::Back);
  // Kept as bytes because the check at the end compares them exactly: the scene's still has to
  // come through as it is, not encoded anew.
  const auto still = halves(160, 90)->jpegData(0.9);
  kits::CaptureDevice::setScenesForTesting({{kits::PixelBuffer::fromImage(*halves(64, 36), 64, 36), still}});
  auto session = std::make_shared<kits::CaptureSession>();
  auto output = std::make_shared<kits::CaptureStillImageOutput>();
  EXPECT_EQ(output->outputSettings.at(kits::kVideoCodecKey), kits::kVideoCodecJPEG);
  session->addOutput(output);
  EXPECT_FALSE(output->connectionWithMediaType(kits::kMediaTypeVideo));  // no input yet
  session->addInput(inputAt(kits::CaptureDevicePosition::Back));
  auto connection = output->connectionWithMediaType(kits::kMediaTypeVideo);
  ASSERT_TRUE(connection);

  struct Got {
    std::mutex m;
    std::vector<std::string> outcomes, queues;
    std::vector<std::vector<uint8_t>> data;
  };
  // The completion handlers hold their own reference, because they run later on the still queue.
  // The two lambdas below capture by reference instead, which is fine as they are only called
  // within this test.
  auto got = std::make_shared<Got>();
  auto take = [&] {
    output->captureStillImageAsynchronouslyFromConnection(connection, [got](const kits::SampleBuffer* sample,
                                                                            const kits::CaptureError* error) {
      std::lock_guard<std::mutex> lock(got->m);
      got->queues.push_back(gcd::currentQueueLabel());
      // The error comes first and validity second, so the JPEG data is taken only from a sample
      // that is present and valid.
      if (error) {
        got->outcomes.push_back("error");
      } else if (!sample || !sample->isValid()) {
        got->outcomes.push_back("invalid");
      } else {
        got->outcomes.push_back("picture");
        got->data.push_back(kits::CaptureStillImageOutput::jpegStillImageNSDataRepresentation(*sample));
      }
    });
  };
  auto count = [&] {
    std::lock_guard<std::mutex> lock(got->m);
    return got->outcomes.size();
  };
  // A session that is not running does not refuse at once: the output counts as capturing, and the
  // error arrives only after the still time has passed.
  take();  // not running
  EXPECT_TRUE(output->isCapturingStillImage());
  clock.advance(gcd::seconds(kits::CaptureStillImageOutput::kStillSeconds));
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return count() == 1; }, 5s));
  session->startRunning();
  // Each capture uses up one scripted outcome, and once the script is empty the scene's still is
  // given. The three captures below therefore end as error, invalid and picture, after the error
  // from before the start.
  kits::CaptureDevice::scriptStillsForTesting({kits::StillOutcome::Error, kits::StillOutcome::InvalidBuffer});
  for (int i = 0; i < 3; ++i) {
    take();
    // Lets one still finish before the next is asked for, so the captures do not overlap.
    clock.advance(gcd::seconds(kits::CaptureStillImageOutput::kStillSeconds));
  }
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return count() == 4 && !output->isCapturingStillImage(); }, 5s));
  // Held to the end of the test, so count() must not be called from here on: it would lock the
  // same mutex twice. The last wait uses its own flag for that reason.
  std::lock_guard<std::mutex> lock(got->m);
  EXPECT_EQ(got->outcomes, (std::vector<std::string>{"error", "error", "invalid", "picture"}));
  EXPECT_EQ(got->queues.back(), "com.kvx.camera.still");
  ASSERT_EQ(got->data.size(), 1u);
  EXPECT_EQ(got->data[0], still);
  // Another output's connection is refused.
  auto other = std::make_shared<kits::CaptureStillImageOutput>();
  bool refused = false;
  other->captureStillImageAsynchronouslyFromConnection(connection, [&](const kits::SampleBuffer*, const kits::CaptureError* e) {
    refused = e != nullptr;
  });
  clock.advance(1s);
  // The handler writes to a local variable by reference, so the test has to wait for it before
  // that variable goes out of scope.
  EXPECT_TRUE(gcd::runMainLoopUntil([&] { return refused; }, 5s));
}

TEST(KitsCamera, ThePreviewShowsTheFrameTurnedForAPortraitConnection) {
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::Back);
  // Landscape 64 x 36: white band along the top, red left, blue right.
  kits::CaptureDevice::setScenesForTesting({{kits::PixelBuffer::fromImage(*halves(64, 36), 64, 36), {}}});
  auto session = std::make_shared<kits::CaptureSession>();
  session->addInput(inputAt(kits::CaptureDevicePosition::Back));
  auto preview = std::make_shared<kits::CaptureVideoPreviewLayer>(session);
  preview->videoGravity = kits::kLayerVideoGravityResizeAspect;
  // Has exactly the shape of the turned picture, so there are no bars at the edges. The 9 rows of
  // white become columns 27 to 35, the red half becomes rows 0 to 31 and the blue half rows 32 to
  // 63.
  preview->setFrame(cg::Rect(0, 0, 36, 64));
  session->startRunning();
  // A quarter turn clockwise: the top band runs down the right side, red is on top.
  auto shot = preview->renderToBitmap(1);
  EXPECT_TRUE(nearColour(shot->pixelAt(33, 32), 255, 255, 255));
  EXPECT_TRUE(nearColour(shot->pixelAt(10, 10), 220, 30, 30));
  EXPECT_TRUE(nearColour(shot->pixelAt(10, 54), 30, 30, 220));
  preview->connection()->setVideoOrientation(kits::CaptureVideoOrientation::LandscapeRight);
  EXPECT_TRUE(preview->dynamicContentChanged());
  // Fitting 64 x 36 into 36 x 64 scales by 36 / 64 = 0.5625, which makes the picture 20.25 high
  // and starts it at about row 21.9. The white band is about 5 rows high and ends near 26.9, so
  // row 26 is white, while row 5 lies above the picture.
  auto flat = preview->renderToBitmap(1);
  // Unturned and fitted: a band of picture across the middle, dark above it.
  EXPECT_TRUE(nearColour(flat->pixelAt(5, 26), 255, 255, 255));
  EXPECT_LT(flat->pixelAt(5, 5).r, 40);
}

TEST(KitsCamera, FocusChangesOnlyUnderTheLock) {
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::Back);
  auto camera = kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo);
  ASSERT_TRUE(camera->isFocusPointOfInterestSupported());
  ASSERT_TRUE(camera->isFocusModeSupported(kits::CaptureFocusMode::ContinuousAutoFocus));
  camera->setFocusMode(kits::CaptureFocusMode::Locked);  // not locked: ignored
  EXPECT_EQ(kits::CaptureDevice::focusChangesForTesting(kits::CaptureDevicePosition::Back), 0);
  ASSERT_TRUE(camera->lockForConfiguration(nullptr));
  camera->setFocusPointOfInterest({0.5, 0.5});
  camera->setFocusMode(kits::CaptureFocusMode::ContinuousAutoFocus);
  camera->unlockForConfiguration();
  // The point and the mode count as one change each. The attempt without the lock is not counted.
  EXPECT_EQ(kits::CaptureDevice::focusChangesForTesting(kits::CaptureDevicePosition::Back), 2);
  // Another object of the same camera sees the settings.
  auto same = kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo);
  EXPECT_EQ(same->focusMode(), kits::CaptureFocusMode::ContinuousAutoFocus);
  kits::CaptureDevice::setLockFailureForTesting(true);
  kits::CaptureError error;
  EXPECT_FALSE(same->lockForConfiguration(&error));
  EXPECT_NE(error.code, 0);
}

namespace {
// Records start and end of recordings as text, including the queue they came on. An end with an
// error is told from a normal one only by its first word.
struct MovieEvents : kits::CaptureFileOutputRecordingDelegate {
  std::mutex m;
  std::vector<std::string> events;  // "start URL", "finish URL", "error URL"; each with its queue
  void captureOutput_didStartRecordingToOutputFileAtURL(kits::CaptureMovieFileOutput&, const std::string& url) override {
    std::lock_guard<std::mutex> lock(m);
    events.push_back("start " + url + " @" + gcd::currentQueueLabel());
  }
  void captureOutput_didFinishRecordingToOutputFileAtURL(kits::CaptureMovieFileOutput&, const std::string& url,
                                                         const kits::CaptureError* error) override {
    std::lock_guard<std::mutex> lock(m);
    events.push_back(std::string(error ? "error " : "finish ") + url + " @" + gcd::currentQueueLabel());
  }
  std::vector<std::string> seen() {
    // Drained before the mutex is taken, since the callbacks still waiting need that mutex; the
    // other way round the two would wait for each other. After the drain the copy returned holds
    // the events of the calls made so far.
    kits::CaptureMovieFileOutput::drainMovieQueueForTesting();
    std::lock_guard<std::mutex> lock(m);
    return events;
  }
};
}  // namespace

TEST(KitsCamera, MovieRecordingWritesAPlaceholderAndFinishesOnTheMovieQueue) {
  gcd::TestClockScope clock;
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::BackAndFront);
  const std::string dir = ::testing::TempDir() + "kvx_movie_test";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/TEMP_FILE.MOV";
  // A file left by an earlier run would make the check that a refused start writes nothing fail.
  std::filesystem::remove(path);
  auto session = std::make_shared<kits::CaptureSession>();
  auto movie = std::make_shared<kits::CaptureMovieFileOutput>();
  session->addInput(inputAt(kits::CaptureDevicePosition::Front));
  session->addOutput(movie);
  auto events = std::make_shared<MovieEvents>();

  // Not running: an error at once, no file.
  movie->startRecordingToOutputFileURL("file://" + path, events);
  EXPECT_FALSE(movie->isRecording());
  EXPECT_EQ(events->seen(), std::vector<std::string>{"error file://" + path + " @com.kvx.camera.movie"});
  EXPECT_FALSE(std::filesystem::exists(path));

  session->startRunning();
  movie->startRecordingToOutputFileURL("file://" + path, events);
  movie->startRecordingToOutputFileURL("file://" + dir + "/other.mov", events);  // one at a time
  EXPECT_TRUE(movie->isRecording());
  EXPECT_EQ(movie->outputFileURL(), "file://" + path);
  clock.advance(gcd::seconds(2));
  // The duration follows the test clock, so advancing by two seconds gives two seconds without
  // waiting.
  EXPECT_NEAR(movie->recordedDurationSeconds(), 2, 1e-6);
  movie->stopRecording();
  movie->stopRecording();  // nothing more
  EXPECT_FALSE(movie->isRecording());
  auto seen = events->seen();
  // One error from the refused start, then one start and one finish. The second start and the
  // second stop add no event, which is why the number is checked exactly.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1], "start file://" + path + " @com.kvx.camera.movie");
  EXPECT_EQ(seen[2], "finish file://" + path + " @com.kvx.camera.movie");
  std::ifstream in(path);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, kits::CaptureMovieFileOutput::kPlaceholderHeader);
  EXPECT_EQ(second, "seconds=2.000");
  EXPECT_FALSE(std::filesystem::exists(dir + "/other.mov"));

  // A stopped session ends the recording; a folder that is not there fails the finish.
  movie->startRecordingToOutputFileURL(dir + "/missing/x.mov", events);
  // No stopRecording here: stopping the session has to end the recording by itself. The list keeps
  // growing over the whole test, so two more events make five and the error is the last.
  session->stopRunning();
  seen = events->seen();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[4], "error " + dir + "/missing/x.mov @com.kvx.camera.movie");
  std::filesystem::remove_all(dir);
}

TEST(KitsCameraFlashTorch, TheBackCameraTakesModesUnderTheLockOnly) {
  // Flash and torch modes are kept per camera for the whole process, so the test resets them
  // before it starts, to find the torch off, and again at the end, to leave nothing for later
  // tests.
  kits::CaptureDevice::resetForTesting();
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::BackAndFront);
  auto cams = kits::CaptureDevice::devicesWithMediaType(kits::kMediaTypeVideo);
  ASSERT_EQ(cams.size(), 2u);
  // References into the vector, so cams must keep its size while they are used.
  auto& back = cams[0];
  auto& front = cams[1];
  EXPECT_TRUE(back->hasFlash());
  EXPECT_TRUE(back->hasTorch());
  EXPECT_FALSE(front->hasFlash());
  EXPECT_FALSE(front->isTorchModeSupported(kits::CaptureTorchMode::Auto));
  back->setTorchMode(kits::CaptureTorchMode::On);  // no lock: ignored
  EXPECT_EQ(back->torchMode(), kits::CaptureTorchMode::Off);
  ASSERT_TRUE(back->lockForConfiguration(nullptr));
  back->setTorchMode(kits::CaptureTorchMode::Auto);
  back->setFlashMode(kits::CaptureFlashMode::Auto);
  back->unlockForConfiguration();
  EXPECT_EQ(back->torchMode(), kits::CaptureTorchMode::Auto);
  EXPECT_EQ(back->flashMode(), kits::CaptureFlashMode::Auto);
  // The setting belongs to the camera, not to the object.
  EXPECT_EQ(kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo)->flashMode(),
            kits::CaptureFlashMode::Auto);
  kits::CaptureDevice::setFlashAndTorchForTesting(false);
  // The object was made before the switch, yet it reports the new state: the answer is looked up
  // at each call and not stored in the object.
  EXPECT_FALSE(back->hasFlash());
  kits::CaptureDevice::resetForTesting();
}

TEST(KitsCameraMetadata, TheRectOfInterestAndEmptyReports) {
  kits::CaptureDevice::resetForTesting();
  kits::CaptureDevice::setCameraForTesting(true);
  // Needs no mutex, unlike the other recorders: its delegate queue is the main queue, which runs
  // while the test itself pumps the main loop.
  struct Reader : kits::CaptureMetadataOutputObjectsDelegate {
    std::vector<std::vector<kits::MetadataObject>> reports;
    void captureOutput_didOutputMetadataObjects(const std::vector<kits::MetadataObject>& o) override {
      reports.push_back(o);
    }
  };
  auto reader = std::make_shared<Reader>();
  auto session = std::make_shared<kits::CaptureSession>();
  session->addInput(kits::CaptureDeviceInput::deviceInputWithDevice(
      kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo), nullptr));
  auto output = std::make_shared<kits::CaptureMetadataOutput>();
  session->addOutput(output);
  // Compares the whole list, so the order of the types counts as well as their presence.
  EXPECT_EQ(output->availableMetadataObjectTypes(),
            (std::vector<std::string>{kits::kMetadataObjectTypeQRCode, kits::kMetadataObjectTypeEAN13Code,
                                      kits::kMetadataObjectTypeEAN8Code, kits::kMetadataObjectTypeCode128Code}));
  output->setMetadataObjectsDelegate(reader, gcd::mainQueue());
  output->setMetadataObjectTypes({kits::kMetadataObjectTypeQRCode});
  EXPECT_EQ(output->rectOfInterest(), cg::Rect(0, 0, 1, 1));
  // The rect uses fractions of the picture, and the default covers all of it. This one spans 0.25
  // to 0.75 both ways: the code at 0 to 0.1 lies outside, the one at 0.4 to 0.5 inside.
  output->setRectOfInterest(cg::Rect(0.25, 0.25, 0.5, 0.5));
  session->startRunning();
  // Outside the rect of interest: not read; inside, and without bounds: read.
  EXPECT_EQ(kits::CaptureSession::deliverCodesForTesting(
                {{kits::kMetadataObjectTypeQRCode, "out", cg::Rect(0.0, 0.0, 0.1, 0.1)}}),
            0u);
  EXPECT_EQ(kits::CaptureSession::deliverCodesForTesting(
                {{kits::kMetadataObjectTypeQRCode, "in", cg::Rect(0.4, 0.4, 0.1, 0.1)}, {kits::kMetadataObjectTypeQRCode, "any"}}),
            1u);
  // An empty report does reach the delegate, as an empty list. A delivery whose codes are all
  // filtered out, like the first one above, makes no report at all, so three deliveries give two
  // reports.
  EXPECT_EQ(kits::CaptureSession::deliverEmptyReportForTesting(), 1u);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return reader->reports.size() == 2; }, std::chrono::seconds(5)));
  ASSERT_EQ(reader->reports[0].size(), 2u);
  EXPECT_EQ(reader->reports[0][0].stringValue, "in");
  EXPECT_TRUE(reader->reports[1].empty());
  session->stopRunning();
  kits::CaptureDevice::resetForTesting();
}
