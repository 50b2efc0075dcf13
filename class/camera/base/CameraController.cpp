#include "CameraController.h"

#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "kvxBase64.h"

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

std::string CameraController::pageScript(const std::string& base64, const std::string& side) {
  return "getImage(" + kvxJSStringLiteral(base64) + "," + kvxJSStringLiteral(side) + ")";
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
        gcd::async(gcd::mainQueue(), [weak, jpeg = std::move(jpeg)] {
          if (auto self = weak.lock()) self->deliver(jpeg);
        });
      });
}

void CameraController::deliver(const std::vector<uint8_t>& jpeg) {
  auto picture = fixOrientation(cg::Image::fromData(jpeg));
  if (!picture) return;
  const std::string base64 = kvxbase64EncodedString(kvxCompressImage(*picture, 702, 540, 1.0));
  const std::string script = pageScript(base64, positivePic());
  if (webView())
    webView()->evaluateJavaScript(script);
  else if (auto host = pageHost())
    host->ImageByOCR(script);
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(false);
}
