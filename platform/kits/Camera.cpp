#include "kits/Camera.h"

#include <algorithm>

#include "dispatch/TestReset.h"
#include "graphics/Context.h"

namespace kits {

namespace {

struct CameraState {
  std::mutex mutex;
  bool present = false;
  CameraAuthorization authorization = CameraAuthorization::Authorized;
  cg::ImagePtr frame;
  std::vector<std::weak_ptr<CaptureSession>> sessions;  // the running ones
};

CameraState& cameraState() {
  static CameraState* s = new CameraState();
  return *s;
}

[[maybe_unused]] const bool kCameraReset = gcd::registerTestReset("kits camera", [] { CaptureDevice::resetForTesting(); });

}  // namespace

// --- device ---

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.present || mediaType != kMediaTypeVideo) return nullptr;
  return std::make_shared<CaptureDevice>("com.kvx.camera.back", "Back Camera");
}

CameraAuthorization CaptureDevice::authorizationStatusForMediaType(const std::string&) {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.authorization;
}

void CaptureDevice::setCameraForTesting(bool present) {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.present = present;
}

void CaptureDevice::setAuthorizationForTesting(CameraAuthorization status) {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.authorization = status;
}

void CaptureDevice::setFrameForTesting(cg::ImagePtr frame) {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.frame = std::move(frame);
}

cg::ImagePtr CaptureDevice::frameForTesting() {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.frame;
}

void CaptureDevice::resetForTesting() {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.present = false;
  s.authorization = CameraAuthorization::Authorized;
  s.frame = nullptr;
  s.sessions.clear();
}

// --- input ---

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::deviceInputWithDevice(const std::shared_ptr<CaptureDevice>& device,
                                                                              CaptureError* error) {
  auto fail = [error](int64_t code, const char* text) {
    if (error) *error = CaptureError{code, text};
    return nullptr;
  };
  if (!device) return fail(-11814, "Cannot Record: no camera is available");
  const auto status = CaptureDevice::authorizationStatusForMediaType(kMediaTypeVideo);
  if (status == CameraAuthorization::Denied || status == CameraAuthorization::Restricted)
    return fail(-11852, "Cannot use Back Camera: this app is not authorized to use the camera");
  return std::make_shared<CaptureDeviceInput>(device);
}

// --- metadata output ---

void CaptureMetadataOutput::setMetadataObjectsDelegate(std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate,
                                                       gcd::QueuePtr queue) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = std::move(delegate);
  queue_ = queue ? std::move(queue) : gcd::mainQueue();
}

std::vector<std::string> CaptureMetadataOutput::availableMetadataObjectTypes() const {
  std::shared_ptr<CaptureSession> session;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    session = session_.lock();
  }
  if (!session || !session->hasInput()) return {};
  return {kMetadataObjectTypeQRCode, kMetadataObjectTypeEAN13Code};
}

void CaptureMetadataOutput::setMetadataObjectTypes(std::vector<std::string> types) {
  std::lock_guard<std::mutex> lock(mutex_);
  types_ = std::move(types);
}

std::vector<std::string> CaptureMetadataOutput::metadataObjectTypes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return types_;
}

gcd::QueuePtr CaptureMetadataOutput::metadataObjectsCallbackQueue() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_;
}

bool CaptureMetadataOutput::deliver(const std::vector<MetadataObject>& objects) {
  std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate;
  gcd::QueuePtr queue;
  std::vector<MetadataObject> wanted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (delegate_.expired() || !queue_) return false;
    for (const auto& o : objects)
      if (std::find(types_.begin(), types_.end(), o.type) != types_.end()) wanted.push_back(o);
    delegate = delegate_;
    queue = queue_;
  }
  if (wanted.empty()) return false;
  gcd::async(queue, [delegate, wanted] {
    if (auto d = delegate.lock()) d->captureOutput_didOutputMetadataObjects(wanted);
  });
  return true;
}

// --- session ---

CaptureSession::~CaptureSession() = default;

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return input && inputs_.empty();
}

void CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input) {
  if (!canAddInput(input)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  inputs_.push_back(input);
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureMetadataOutput>& output) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return output && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

void CaptureSession::addOutput(const std::shared_ptr<CaptureMetadataOutput>& output) {
  if (!canAddOutput(output)) return;
  {
    std::lock_guard<std::mutex> lock(output->mutex_);
    output->session_ = std::static_pointer_cast<CaptureSession>(shared_from_this());
  }
  std::lock_guard<std::mutex> lock(mutex_);
  outputs_.push_back(output);
}

bool CaptureSession::hasInput() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !inputs_.empty();
}

void CaptureSession::startRunning() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without an input there is no picture to read.
    if (running_ || inputs_.empty()) return;
    running_ = true;
    hasRun_ = true;
  }
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sessions.push_back(std::static_pointer_cast<CaptureSession>(shared_from_this()));
}

void CaptureSession::stopRunning() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    running_ = false;
  }
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::erase_if(s.sessions, [this](const std::weak_ptr<CaptureSession>& w) {
    auto p = w.lock();
    return !p || p.get() == this;
  });
}

bool CaptureSession::isRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

bool CaptureSession::hasRun() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return hasRun_;
}

size_t CaptureSession::deliverCodesForTesting(const std::vector<MetadataObject>& objects) {
  std::vector<std::shared_ptr<CaptureSession>> running;
  {
    auto& s = cameraState();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const auto& w : s.sessions)
      if (auto p = w.lock()) running.push_back(p);
  }
  size_t told = 0;
  for (const auto& session : running) {
    std::vector<std::shared_ptr<CaptureMetadataOutput>> outputs;
    {
      std::lock_guard<std::mutex> lock(session->mutex_);
      if (!session->running_) continue;
      outputs = session->outputs_;
    }
    for (const auto& o : outputs)
      if (o->deliver(objects)) ++told;
  }
  return told;
}

size_t CaptureSession::deliverQRCodesForTesting(const std::vector<std::string>& texts) {
  std::vector<MetadataObject> objects;
  for (const auto& t : texts) objects.push_back({kMetadataObjectTypeQRCode, t});
  return deliverCodesForTesting(objects);
}

size_t CaptureSession::runningSessionCount() {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  size_t n = 0;
  for (const auto& w : s.sessions)
    if (!w.expired()) ++n;
  return n;
}

// --- preview ---

CaptureVideoPreviewLayer::Shown CaptureVideoPreviewLayer::shownNow() const {
  if (!session_ || !session_->hasRun()) return {};
  const bool running = session_->isRunning();
  return {true, running || !haveFrozen_ ? CaptureDevice::frameForTesting() : frozen_};
}

bool CaptureVideoPreviewLayer::dynamicContentChanged() const {
  if (!drawn_) return true;
  const Shown now = shownNow();
  return now.any != drawn_->any || now.frame != drawn_->frame;
}

void CaptureVideoPreviewLayer::dynamicContentDrawn() { drawn_ = shownNow(); }

void CaptureVideoPreviewLayer::renderDynamicContent(cg::Context& ctx) {
  if (!session_ || !session_->hasRun()) return;
  // Running: what the camera sees now; stopped: the picture it saw last.
  const bool running = session_->isRunning();
  if (running || !haveFrozen_) {
    frozen_ = CaptureDevice::frameForTesting();
    haveFrozen_ = true;
  }
  const cg::Rect b = bounds();
  ctx.saveGState();
  ctx.setFillColor(cg::Color::rgb255(24, 26, 30));
  ctx.fillRect(b);
  if (const auto& frame = frozen_) {
    const cg::Size s = frame->size();
    if (s.width > 0 && s.height > 0) {
      // Aspect fill: the picture covers the layer, cut at the longer side.
      const double k = std::max(b.size.width / s.width, b.size.height / s.height);
      const cg::Size d{s.width * k, s.height * k};
      ctx.clipToRect(b);
      ctx.drawImage(*frame, cg::Rect(b.midX() - d.width / 2, b.midY() - d.height / 2, d.width, d.height));
    }
  }
  ctx.restoreGState();
}

}  // namespace kits
