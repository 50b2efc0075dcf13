#include "kits/Camera.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "dispatch/Queue.h"
#include "graphics/Context.h"

using namespace std::chrono_literals;

namespace {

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

struct CameraSetup {
  std::shared_ptr<kits::CaptureSession> session = std::make_shared<kits::CaptureSession>();
  std::shared_ptr<kits::CaptureMetadataOutput> output = std::make_shared<kits::CaptureMetadataOutput>();
  std::shared_ptr<CodeReader> reader = std::make_shared<CodeReader>();
  explicit CameraSetup(const std::shared_ptr<kits::CaptureDeviceInput>& input) {
    if (input) session->addInput(input);
    session->addOutput(output);
    output->setMetadataObjectsDelegate(reader, gcd::createSerialQueue("ScanTestQueue"));
  }
};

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
  error = {};
  EXPECT_FALSE(kits::CaptureDeviceInput::deviceInputWithDevice(camera, &error));
  EXPECT_NE(error.description.find("not authorized"), std::string::npos);

  // A session without input does not run and reads nothing.
  CameraSetup setup(nullptr);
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
  EXPECT_EQ(kits::CaptureSession::deliverCodesForTesting(
                {{kits::kMetadataObjectTypeEAN13Code, "6901234567892"}, {kits::kMetadataObjectTypeQRCode, "https://a/1"},
                 {kits::kMetadataObjectTypeQRCode, "https://a/2"}}),
            1u);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return setup.reader->calls() == 1; }, 5s));
  {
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
  EXPECT_EQ(preview->renderToBitmap(1)->pixelAt(20, 10).a, 0);
  session->startRunning();
  auto dark = preview->renderToBitmap(1)->pixelAt(20, 10);
  EXPECT_EQ(dark.a, 255);
  EXPECT_LT(dark.r, 40);
  // A frame of the test's own, aspect-filled.
  kits::CaptureDevice::setFrameForTesting(cg::Image::withColor(cg::Color::rgb255(0, 200, 0), {10, 10}));
  auto green = preview->renderToBitmap(1)->pixelAt(2, 2);
  EXPECT_GT(green.g, 150);
  EXPECT_LT(green.r, 50);
  session->stopRunning();
  kits::CaptureDevice::setFrameForTesting(cg::Image::withColor(cg::Color::rgb255(200, 0, 0), {10, 10}));
  auto frozen = preview->renderToBitmap(1)->pixelAt(2, 2);
  EXPECT_GT(frozen.g, 150);  // the last picture, not the camera's new one
  EXPECT_LT(frozen.r, 50);
}

}  // namespace
