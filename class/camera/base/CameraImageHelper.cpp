#include "CameraImageHelper.h"

#include "KVXUIMessageBox.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "ui/Layer.h"

namespace {
std::shared_ptr<CameraImageHelper>& shared() {
  static std::shared_ptr<CameraImageHelper> s;
  return s;
}
std::mutex& sharedMutex() {
  static std::mutex m;
  return m;
}
[[maybe_unused]] const bool kCameraHelperReset =
    gcd::registerTestReset("CameraImageHelper", [] { CameraImageHelper::resetForTesting(); });
}  // namespace

CameraImageHelper::CameraImageHelper() {
  session_ = std::make_shared<kits::CaptureSession>();
  session_->setSessionPreset(kits::kSessionPresetPhoto);
  auto input = kits::CaptureDeviceInput::deviceInputWithDevice(
      kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo), nullptr);
  // Without a camera the session gets neither input nor output: stills stay empty.
  if (!input) return;
  session_->addInput(input);
  output_ = std::make_shared<kits::CaptureStillImageOutput>();
  output_->outputSettings = {{kits::kVideoCodecKey, kits::kVideoCodecJPEG}};
  session_->addOutput(output_);
}

std::shared_ptr<CameraImageHelper> CameraImageHelper::sharedInstance() {
  std::lock_guard<std::mutex> lock(sharedMutex());
  if (!shared()) shared() = std::make_shared<CameraImageHelper>();
  return shared();
}

void CameraImageHelper::resetForTesting() {
  std::shared_ptr<CameraImageHelper> old;
  {
    std::lock_guard<std::mutex> lock(sharedMutex());
    old = std::move(shared());
    shared().reset();
  }
  if (old && old->session()) old->session()->stopRunning();
}

std::shared_ptr<kits::CaptureSession> CameraImageHelper::session() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return session_;
}

std::shared_ptr<kits::CaptureStillImageOutput> CameraImageHelper::captureOutput() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return output_;
}

cg::ImagePtr CameraImageHelper::currentImage() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return image_;
}

void CameraImageHelper::setImage(cg::ImagePtr image) {
  std::lock_guard<std::mutex> lock(mutex_);
  image_ = std::move(image);
}

void CameraImageHelper::startRunning() {
  if (auto s = sharedInstance()->session()) s->startRunning();
}
void CameraImageHelper::stopRunning() {
  if (auto s = sharedInstance()->session()) s->stopRunning();
}
cg::ImagePtr CameraImageHelper::image() { return sharedInstance()->currentImage(); }
void CameraImageHelper::CaptureStillImage() { sharedInstance()->Captureimage(); }
void CameraImageHelper::CaptureImageWithFaceDetech() { sharedInstance()->CaptureimageForFaceDetech(); }
void CameraImageHelper::embedPreviewInView(ui::View& view) { sharedInstance()->embedPreview(view); }
void CameraImageHelper::changePreviewOrientation(ui::InterfaceOrientation o) { sharedInstance()->changeOrientation(o); }
void CameraImageHelper::Flip() { sharedInstance()->OnFlip(); }
void CameraImageHelper::FlipBack(bool back) { sharedInstance()->OnFlipBack(back); }
bool CameraImageHelper::isCapturingStillImage() {
  auto out = sharedInstance()->captureOutput();
  return out && out->isCapturingStillImage();
}

void CameraImageHelper::embedPreview(ui::View& view) {
  auto s = session();
  if (!s) return;
  if (!preview_) {
    preview_ = std::make_shared<kits::CaptureVideoPreviewLayer>(s);
    preview_->setFrame(view.bounds());
  }
  preview_->videoGravity = kits::kLayerVideoGravityResizeAspectFill;
  // Moved from any earlier view.
  preview_->removeFromSuperlayer();
  view.layer()->addSublayer(preview_);
}

void CameraImageHelper::changeOrientation(ui::InterfaceOrientation o) {
  if (!preview_) return;
  ui::Layer::withoutActions([&] {
    if (o == ui::InterfaceOrientation::LandscapeLeft) {
      g_orientation = 1;
      preview_->connection()->setVideoOrientation(kits::CaptureVideoOrientation::LandscapeLeft);
    } else if (o == ui::InterfaceOrientation::LandscapeRight) {
      g_orientation = 0;
      preview_->connection()->setVideoOrientation(kits::CaptureVideoOrientation::LandscapeRight);
    }
  });
}

std::shared_ptr<kits::CaptureDevice> CameraImageHelper::cameraWithPosition(kits::CaptureDevicePosition position) {
  for (const auto& d : kits::CaptureDevice::devicesWithMediaType(kits::kMediaTypeVideo))
    if (d->position() == position) return d;
  return nullptr;
}

void CameraImageHelper::switchTo(kits::CaptureDevicePosition position) {
  auto s = session();
  if (!s) return;
  // Only the first input with video is looked at.
  std::shared_ptr<kits::CaptureDeviceInput> current;
  for (const auto& in : s->inputs())
    if (in->device() && in->device()->hasMediaType(kits::kMediaTypeVideo)) {
      current = in;
      break;
    }
  if (!current) return;
  auto input = kits::CaptureDeviceInput::deviceInputWithDevice(cameraWithPosition(position), nullptr);
  if (!input) return;
  s->beginConfiguration();
  s->removeInput(current);
  if (s->canAddInput(input))
    s->addInput(input);
  else
    s->addInput(current);
  s->commitConfiguration();
}

void CameraImageHelper::OnFlip() {
  auto s = session();
  if (!s || s->inputs().empty()) return;
  const bool front = s->inputs().front()->device()->position() == kits::CaptureDevicePosition::Front;
  switchTo(front ? kits::CaptureDevicePosition::Back : kits::CaptureDevicePosition::Front);
}

void CameraImageHelper::OnFlipBack(bool back) {
  switchTo(back ? kits::CaptureDevicePosition::Back : kits::CaptureDevicePosition::Front);
}

void CameraImageHelper::Captureimage() { capture(true); }
void CameraImageHelper::CaptureimageForFaceDetech() { capture(false); }

void CameraImageHelper::capture(bool retag) {
  auto out = captureOutput();
  auto s = session();
  if (!out || !s) return;
  std::shared_ptr<kits::CaptureConnection> connection = out->connectionWithMediaType(kits::kMediaTypeVideo);
  const bool front = !s->inputs().empty() && s->inputs().front()->device()->position() == kits::CaptureDevicePosition::Front;
  const auto tag = front ? cg::ImageOrientation::Down : (g_orientation == 1 ? cg::ImageOrientation::Down : cg::ImageOrientation::Up);
  std::weak_ptr<CameraImageHelper> weak = std::static_pointer_cast<CameraImageHelper>(shared_from_this());
  out->captureStillImageAsynchronouslyFromConnection(connection, [weak, retag, tag](const kits::SampleBuffer* sample,
                                                                                    const kits::CaptureError* error) {
    auto self = weak.lock();
    if (!self) return;
    self->setImage(nullptr);
    if (error || !sample || !sample->isValid()) return;
    auto decoded = cg::Image::fromData(kits::CaptureStillImageOutput::jpegStillImageNSDataRepresentation(*sample));
    if (!decoded) return;
    self->setImage(retag ? decoded->withOrientation(tag, 1) : decoded);
  });
}

void CameraImageHelper::ShowError() {
  kvxShowMessage("拍摄照片失败，请重新拍摄");
  setImage(nullptr);
}
