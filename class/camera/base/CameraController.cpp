/*
 * Turns a press of the shutter button into a card reading handed to the result screen. The still
 * output supplies a connection, the capture comes back as a sample, and its JPEG bytes go to the
 * main queue, where deliver() decodes, turns upright and reads them. addOutputs() has to run
 * before the first press, or there is no connection and the press is just logged. The callbacks
 * hold the controller weakly, so a picture arriving after it is gone is dropped.
 */
#include "CameraController.h"

#include "ISIDReaderResultViewController.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "kits/ProgressHUD.h"

// Height 480 returns before scale1 is set, so scale1 keeps its former value there. For 375 by 667
// the scale is 1.171875 and the frame about (35.2, 93.75, 304.7, 487.5); at height 812 the top
// moves down to 114.375.
cg::Rect CameraController::guideFrame(double W, double H) {
  if (H == 480) return cg::Rect(30, 70, 270, 351);
  scale1 = W / 320;
  const double s = scale1;
  if (H == 568) return cg::Rect(30, 80, 260 * s, 416 * s);
  if (H == 812) return cg::Rect(30 * s, 80 * s * 1.22, 260 * s, 416 * s);
  return cg::Rect(30 * s, 80 * s, 260 * s, 416 * s);
}

void CameraController::addOutputs(kits::CaptureSession& session) {
  stillImageOutput = std::make_shared<kits::CaptureStillImageOutput>();
  stillImageOutput->outputSettings = {{kits::kVideoCodecKey, kits::kVideoCodecJPEG}};
  if (session.canAddOutput(stillImageOutput)) session.addOutput(stillImageOutput);
}

void CameraController::afterBackButton() {
  const cg::Rect G = sRect;
  shutterButton = std::make_shared<ui::Button>(cg::Rect(G.minX() + G.width() / 2 - 25, G.maxY() + 10, 50, 50));
  shutterButton->setImage(cg::Image::named("capture_button.png"), ui::ControlStateNormal);
  std::weak_ptr<CameraController> weak = std::static_pointer_cast<CameraController>(shared_from_this());
  shutterButton->addTarget(this, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->shutterCamera();
  }, ui::ControlEventTouchUpInside);
  view()->addSubview(shutterButton);
}

cg::ImagePtr CameraController::fixOrientation(const cg::ImagePtr& image) {
  return image ? image->withOrientation(cg::ImageOrientation::Up, 1) : nullptr;
}

void CameraController::shutterCamera() {
  auto connection = stillImageOutput ? stillImageOutput->connectionWithMediaType(kits::kMediaTypeVideo) : nullptr;
  if (!connection) {
    ns::logLine("take photo failed!");
    return;
  }
  std::weak_ptr<CameraController> weak = std::static_pointer_cast<CameraController>(shared_from_this());
  stillImageOutput->captureStillImageAsynchronouslyFromConnection(
      connection, [weak](const kits::SampleBuffer* sample, const kits::CaptureError* error) {
        // A capture without a picture changes nothing; the customer may press again.
        if (error || !sample || !sample->isValid()) return;
        auto jpeg = kits::CaptureStillImageOutput::jpegStillImageNSDataRepresentation(*sample);
        // The bytes are taken out of the sample first, so the sample is not needed after the
        // callback; deliver() touches views and therefore runs on the main queue.
        gcd::async(gcd::mainQueue(), [weak, jpeg = std::move(jpeg)] {
          if (auto self = weak.lock()) self->deliver(jpeg);
        });
      });
}

void CameraController::deliver(const std::vector<uint8_t>& jpeg) {
  auto picture = fixOrientation(cg::Image::fromData(jpeg));
  if (!picture) return;
  // The still is read as a scan is: what it shows goes to the editor; a still without a
  // card is told and the camera stays for another.
  auto read = kvxRecognizeIDCardPicture(*picture);
  if (!read) {
    kits::makeToast(*view(), kvxIDCardNotFoundText, 2, kits::ToastPosition::Center);
    return;
  }
  if (auto* nav = navigationController())
    ISIDReaderResultViewController::pushFor(*nav, *read, positivePic(), webView(), pageHost());
}
