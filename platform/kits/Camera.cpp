/*
 * Plays the part of a camera: test settings choose the devices, pictures and failures, and capture
 * sessions hand them to their outputs as a real one would. A device becomes an input, a session
 * joins the input to its outputs, and starting it registers the session and may start a frame
 * clock. Frames, codes, stills and movie reports then reach delegates or handlers asynchronously
 * on dispatch queues. One mutex-guarded state holds what cameras share, while sessions and outputs
 * have locks of their own. The preview layer reads the same scenes and keeps the last picture once
 * its session stops.
 */
#include "kits/Camera.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "dispatch/Clock.h"
#include "dispatch/TestReset.h"
#include "foundation/FileManager.h"
#include "graphics/Context.h"

namespace kits {

namespace {

// Settings of one camera position. They live in the shared state and not in the device object,
// because each device query makes new objects and the settings must outlast them.
struct Focus {
  cg::Point point{0.5, 0.5};
  CaptureFocusMode mode = CaptureFocusMode::AutoFocus;
  // Counts every accepted focus call, also one that sets the value already there.
  int changes = 0;
  CaptureFlashMode flash = CaptureFlashMode::Off;
  CaptureTorchMode torch = CaptureTorchMode::Off;
};

// One mutex guards all fields. It is not recursive, so code holding it must not call the public
// CaptureDevice functions that take it again. Session and output mutexes are released before this
// one is taken, and the other way round, which leaves no lock order to get wrong.
struct CameraState {
  std::mutex mutex;
  CameraSet cameras = CameraSet::None;
  CameraAuthorization authorization = CameraAuthorization::Authorized;
  // Switches for provoked failures, read when an input is made or a device is locked. The third
  // one tells whether the back camera has a flash and torch.
  bool inputFailure = false, lockFailure = false, flashAndTorch = true;
  // Plain test picture, used for stills and the preview when there is no scene. It is not sent to
  // video outputs.
  cg::ImagePtr frame;
  std::vector<std::weak_ptr<CaptureSession>> sessions;  // the running ones
  std::vector<CameraScene> scenes;
  // Makes the scenes when first needed (see setScenesForTesting).
  std::function<std::vector<CameraScene>()> makeScenes;
  // With 0 frames per second no frame clock starts, and video frames come only when a test
  // delivers them. The last value is the dispatch-clock time at which the first scene began.
  double secondsPerScene = 3600, framesPerSecond = 0, scenesFrom = 0;
  // Scripted results, used from the front, one for each still that gets as far as taking a
  // picture. When they run out, stills succeed.
  std::deque<StillOutcome> stills;
  // Indexed by the device position cast to int, so positions must stay within 0 to 2.
  Focus focus[3];
};

CameraState& cameraState() {
  // Made on first use and never destroyed, so static initialisers may use it and late queue blocks
  // still find it during exit.
  static CameraState* s = new CameraState();
  return *s;
}

// Registered during static initialisation. The lambda puts off the reset itself until the test
// support runs it.
[[maybe_unused]] const bool kCameraReset = gcd::registerTestReset("kits camera", [] { CaptureDevice::resetForTesting(); });

// The camera's own queues: the frame clock and the still completions.
gcd::QueuePtr frameQueue() {
  // The three queues are serial and separate: blocks keep their order within one, and a slow still
  // handler does not hold up frames or movie reports.
  static gcd::QueuePtr q = gcd::createSerialQueue("com.kvx.camera.frames");
  return q;
}
gcd::QueuePtr stillQueue() {
  static gcd::QueuePtr q = gcd::createSerialQueue("com.kvx.camera.still");
  return q;
}
gcd::QueuePtr movieQueue() {
  static gcd::QueuePtr q = gcd::createSerialQueue("com.kvx.camera.movie");
  return q;
}

// Under the state's lock: scenes given by their maker are made now, once.
void makeScenesLocked(CameraState& s) {
  if (!s.makeScenes) return;
  // The maker is taken out before it is called, so it runs once even when it returns no scenes. It
  // runs under the state's lock and therefore must not call back into CaptureDevice.
  auto make = std::move(s.makeScenes);
  // A moved-from std::function has no specified content, so it is cleared explicitly for the test
  // at the top.
  s.makeScenes = nullptr;
  s.scenes = make();
  // Scenes without a frame are dropped here, which lets the preview use a scene's frame without
  // checking it.
  std::erase_if(s.scenes, [](const CameraScene& c) { return !c.frame; });
}

// Under the state's lock.
std::optional<CameraScene> sceneNowLocked(CameraState& s) {
  makeScenesLocked(s);
  if (s.scenes.empty()) return std::nullopt;
  // Not below zero, because a negative value cast to size_t would give a meaningless index.
  const double elapsed = std::max(0.0, gcd::monotonicNow() - s.scenesFrom);
  // Guards the division against a zero or negative length.
  const double per = s.secondsPerScene > 0 ? s.secondsPerScene : 3600;
  // Scenes take turns and start over after the last. With 3 seconds each and 2 scenes, 7 seconds
  // give floor(2.33) = 2, and 2 % 2 = 0 shows the first scene again.
  const auto index = static_cast<size_t>(std::floor(elapsed / per)) % s.scenes.size();
  return s.scenes[index];
}

// Rounds first, then limits. Pure blue has a chroma value of 128 + 0.5 * 255 = 255.5, which rounds
// to 256 and would wrap to 0 without the limit.
uint8_t clampByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

CaptureError makeError(int64_t code, const char* text) { return CaptureError{code, text}; }

}  // namespace

// --- pixel buffer ---

PixelBuffer::PixelBuffer(int width, int height, std::vector<uint8_t> data)
    : width_(width), height_(height), data_(std::move(data)) {}

// Takes over a finished frame: a full plane of luma, then one of interleaved Cb and Cr at half
// size both ways. Returns nullptr unless both sides are positive, even and at most 8192, since
// each chroma pair covers a 2 by 2 block.
std::shared_ptr<const PixelBuffer> PixelBuffer::fromNV12(int width, int height, std::vector<uint8_t> data) {
  if (width <= 0 || height <= 0 || width % 2 || height % 2 || width > 8192 || height > 8192) return nullptr;
  // A 4 by 2 frame needs 8 luma and 4 chroma bytes, 12 in all. The plane offsets elsewhere rely on
  // this exact size.
  if (data.size() != static_cast<size_t>(width) * height * 3 / 2) return nullptr;
  return std::make_shared<PixelBuffer>(width, height, std::move(data));
}

// Draws the image at the wanted size and converts the pixels to NV12. The image is stretched to
// fill the frame, so a caller who wants its proportions kept must pass a size with the same ratio.
std::shared_ptr<const PixelBuffer> PixelBuffer::fromImage(const cg::Image& image, int width, int height) {
  if (width <= 0 || height <= 0 || width % 2 || height % 2 || width > 8192 || height > 8192) return nullptr;
  cg::BitmapContext ctx(cg::Size(width, height), 1, true);
  // Black underneath gives transparent parts of the image a defined colour.
  ctx.setFillColor(cg::Color::black());
  ctx.fillRect(cg::Rect(0, 0, width, height));
  ctx.drawImage(image, cg::Rect(0, 0, width, height));
  auto rgb = ctx.makeImage();
  if (!rgb || !rgb->surface()) return nullptr;
  cairo_surface_t* s = rgb->surface();
  // Cairo must finish pending drawing before the pixels are read directly.
  cairo_surface_flush(s);
  const unsigned char* base = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // Rows are found by the stride, which may be wider than the pixels need. A pixel is a native
  // 32-bit word with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
  auto at = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * stride)[x]; };
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  std::vector<uint8_t> out(w * h * 3 / 2);
  // Full-range BT.601, as the camera's "420f" frames carry it.
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      const uint32_t p = at(static_cast<int>(x), static_cast<int>(y));
      const double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      out[y * w + x] = clampByte(0.299 * r + 0.587 * g + 0.114 * b);
    }
  uint8_t* uv = out.data() + w * h;
  for (size_t y = 0; y < h; y += 2)
    for (size_t x = 0; x < w; x += 2) {
      // One chroma pair stands for four pixels, so their colours are averaged first. Even sides
      // ensure that x + 1 and y + 1 stay inside the picture.
      double r = 0, g = 0, b = 0;
      for (size_t dy = 0; dy < 2; ++dy)
        for (size_t dx = 0; dx < 2; ++dx) {
          const uint32_t p = at(static_cast<int>(x + dx), static_cast<int>(y + dy));
          r += (p >> 16) & 0xFF;
          g += (p >> 8) & 0xFF;
          b += p & 0xFF;
        }
      r /= 4, g /= 4, b /= 4;
      // A row of pairs is as wide as a luma row, w bytes, so the even x serves directly as the
      // offset of Cb, with Cr right after it. Grey gives 128 for both, as the weights in each line
      // add up to zero.
      uv[(y / 2) * w + x] = clampByte(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
      uv[(y / 2) * w + x + 1] = clampByte(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
    }
  return std::make_shared<PixelBuffer>(width, height, std::move(out));
}

const uint8_t* PixelBuffer::baseAddressOfPlane(int plane) const {
  if (data_.empty()) return nullptr;
  // Plane 0 is luma; any other number gives the chroma plane, which starts width * height bytes
  // in.
  return plane == 0 ? data_.data() : data_.data() + static_cast<size_t>(width_) * height_;
}

// Converts back to RGB on the first call and keeps the result. Later calls return the same object,
// and the preview depends on that: it compares image pointers to see whether the picture changed.
cg::ImagePtr PixelBuffer::image() const {
  // Frames are shared between threads, so the conversion is guarded to run once. If cairo cannot
  // make the surface, the image stays null and is not tried again.
  std::call_once(imageOnce_, [this] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      return;
    }
    unsigned char* base = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const size_t w = static_cast<size_t>(width_);
    const uint8_t* luma = data_.data();
    const uint8_t* uv = data_.data() + w * static_cast<size_t>(height_);
    for (int y = 0; y < height_; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride);
      for (int x = 0; x < width_; ++x) {
        const double Y = luma[static_cast<size_t>(y) * w + x];
        // Four neighbouring pixels share a pair. With a width of 8, pixel (5, 3) reads the pair at
        // 1 * 8 + 2 * 2 = 12.
        const size_t c = static_cast<size_t>(y / 2) * w + static_cast<size_t>(x / 2) * 2;
        const double cb = uv[c] - 128.0, cr = uv[c + 1] - 128.0;
        row[x] = 0xFF000000u | (uint32_t(clampByte(Y + 1.402 * cr)) << 16) |
                 (uint32_t(clampByte(Y - 0.344136 * cb - 0.714136 * cr)) << 8) | clampByte(Y + 1.772 * cb);
      }
    }
    // Tells cairo that the pixels were written behind its back, so that it drops anything cached.
    cairo_surface_mark_dirty(s);
    image_ = std::make_shared<cg::Image>(s, 1);
    // Gives up this function's own reference to the surface.
    cairo_surface_destroy(s);
  });
  return image_;
}

// --- device ---

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devicesWithMediaType(const std::string& mediaType) {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<std::shared_ptr<CaptureDevice>> out;
  if (mediaType != kMediaTypeVideo || s.cameras == CameraSet::None) return out;
  // The back camera comes first, which makes it the default device. Objects are new on every call:
  // two for the same camera share focus, flash and torch, but each has its own configuration lock.
  out.push_back(std::make_shared<CaptureDevice>("com.kvx.camera.back", "Back Camera", CaptureDevicePosition::Back));
  if (s.cameras == CameraSet::BackAndFront)
    out.push_back(std::make_shared<CaptureDevice>("com.kvx.camera.front", "Front Camera", CaptureDevicePosition::Front));
  return out;
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
  auto all = devicesWithMediaType(mediaType);
  return all.empty() ? nullptr : all.front();
}

CameraAuthorization CaptureDevice::authorizationStatusForMediaType(const std::string&) {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.authorization;
}

// Marks this object as open for configuration; the focus, flash and torch setters do nothing
// without it. It is a flag and not a mutex: a second call also succeeds, and one unlock ends both.
bool CaptureDevice::lockForConfiguration(CaptureError* error) {
  {
    auto& s = cameraState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.lockFailure) {
      if (error) *error = makeError(-11817, "Cannot lock the camera for configuration");
      return false;
    }
  }
  locked_.store(true);
  return true;
}

void CaptureDevice::unlockForConfiguration() { locked_.store(false); }

void CaptureDevice::setFocusPointOfInterest(cg::Point p) {
  // Without the configuration lock the call is ignored and not counted as a change.
  if (!locked_.load()) return;
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto& f = s.focus[static_cast<int>(position_)];
  f.point = p;
  ++f.changes;
}

void CaptureDevice::setFocusMode(CaptureFocusMode mode) {
  if (!locked_.load()) return;
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto& f = s.focus[static_cast<int>(position_)];
  f.mode = mode;
  ++f.changes;
}

bool CaptureDevice::hasFlash() const {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Only the back camera can have a flash, and only while the test setting says so.
  return position_ == CaptureDevicePosition::Back && s.flashAndTorch;
}

bool CaptureDevice::hasTorch() const { return hasFlash(); }

void CaptureDevice::setFlashMode(CaptureFlashMode mode) {
  // hasFlash takes the state's mutex itself, so it has to be asked before the lock below.
  if (!locked_.load() || !hasFlash()) return;
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.focus[static_cast<int>(position_)].flash = mode;
}

void CaptureDevice::setTorchMode(CaptureTorchMode mode) {
  if (!locked_.load() || !hasTorch()) return;
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.focus[static_cast<int>(position_)].torch = mode;
}

CaptureFlashMode CaptureDevice::flashMode() const {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.focus[static_cast<int>(position_)].flash;
}

CaptureTorchMode CaptureDevice::torchMode() const {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.focus[static_cast<int>(position_)].torch;
}

void CaptureDevice::setFlashAndTorchForTesting(bool present) {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.flashAndTorch = present;
}

cg::Point CaptureDevice::focusPointOfInterest() const {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.focus[static_cast<int>(position_)].point;
}

CaptureFocusMode CaptureDevice::focusMode() const {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.focus[static_cast<int>(position_)].mode;
}

int CaptureDevice::focusChangesForTesting(CaptureDevicePosition position) {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.focus[static_cast<int>(position)].changes;
}

void CaptureDevice::setCameraForTesting(bool present) { setCamerasForTesting(present ? CameraSet::Back : CameraSet::None); }

void CaptureDevice::setCamerasForTesting(CameraSet cameras) {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.cameras = cameras;
}

void CaptureDevice::setAuthorizationForTesting(CameraAuthorization status) {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.authorization = status;
}

void CaptureDevice::setInputFailureForTesting(bool fail) {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.inputFailure = fail;
}

void CaptureDevice::setLockFailureForTesting(bool fail) {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.lockFailure = fail;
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

void CaptureDevice::setScenesForTesting(std::vector<CameraScene> scenes, double secondsPerScene, double framesPerSecond) {
  // Wraps the ready list in a maker so that both overloads share one path; scenes without a frame
  // are then dropped on first use here too.
  setScenesForTesting([scenes = std::move(scenes)] { return scenes; }, secondsPerScene, framesPerSecond);
}

void CaptureDevice::setScenesForTesting(std::function<std::vector<CameraScene>()> make, double secondsPerScene,
                                        double framesPerSecond) {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Old scenes go at once, while the new ones wait until a scene is asked for or a session starts.
  // The scene clock restarts now and not when they are made.
  s.scenes.clear();
  s.makeScenes = std::move(make);
  s.secondsPerScene = secondsPerScene;
  s.framesPerSecond = framesPerSecond;
  s.scenesFrom = gcd::monotonicNow();
}

std::optional<CameraScene> CaptureDevice::currentSceneForTesting() {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return sceneNowLocked(s);
}

void CaptureDevice::scriptStillsForTesting(std::vector<StillOutcome> outcomes) {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Replaces outcomes left over from an earlier script.
  s.stills.assign(outcomes.begin(), outcomes.end());
}

// Puts back the initial settings. Sessions are forgotten, not stopped: one with a frame clock
// keeps ticking but finds no scene to deliver.
void CaptureDevice::resetForTesting() {
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.cameras = CameraSet::None;
  s.authorization = CameraAuthorization::Authorized;
  s.inputFailure = s.lockFailure = false;
  s.flashAndTorch = true;
  s.frame = nullptr;
  s.sessions.clear();
  s.scenes.clear();
  s.makeScenes = nullptr;
  s.secondsPerScene = 3600;
  s.framesPerSecond = 0;
  s.stills.clear();
  for (auto& f : s.focus) f = Focus{};
}

// --- input ---

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::deviceInputWithDevice(const std::shared_ptr<CaptureDevice>& device,
                                                                              CaptureError* error) {
  auto fail = [error](int64_t code, const char* text) {
    if (error) *error = CaptureError{code, text};
    return nullptr;
  };
  // Checks run in a fixed order: missing device, then permission, then the provoked failure. The
  // first that applies sets the error.
  if (!device) return fail(-11814, "Cannot Record: no camera is available");
  // Asked before the lock below, because the call takes the same mutex. Only a denied or
  // restricted status refuses the input.
  const auto status = CaptureDevice::authorizationStatusForMediaType(kMediaTypeVideo);
  if (status == CameraAuthorization::Denied || status == CameraAuthorization::Restricted)
    return fail(-11852, "Cannot use Back Camera: this app is not authorized to use the camera");
  {
    auto& s = cameraState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.inputFailure) return fail(-11800, "Cannot Open Camera: the camera is in use");
  }
  return std::make_shared<CaptureDeviceInput>(device);
}

// --- outputs ---

std::shared_ptr<CaptureSession> CaptureOutput::session() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The session owns its outputs and they refer back weakly, so the pair does not keep itself
  // alive. Null before the output is added and after the session is gone.
  return session_.lock();
}

std::shared_ptr<CaptureConnection> CaptureOutput::connectionWithMediaType(const std::string& mediaType) const {
  auto s = session();
  // The connection exists for callers only while the output is in a session that has an input.
  // Removing the input makes later still requests fail.
  if (!s || !s->hasInput() || mediaType != kMediaTypeVideo) return nullptr;
  return connection_;
}

void CaptureMetadataOutput::setMetadataObjectsDelegate(std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate,
                                                       gcd::QueuePtr queue) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = std::move(delegate);
  // A null queue means the main queue.
  queue_ = queue ? std::move(queue) : gcd::mainQueue();
}

std::vector<std::string> CaptureMetadataOutput::availableMetadataObjectTypes() const {
  auto s = session();
  if (!s || !s->hasInput()) return {};
  return {kMetadataObjectTypeQRCode, kMetadataObjectTypeEAN13Code, kMetadataObjectTypeEAN8Code,
          kMetadataObjectTypeCode128Code};
}

cg::Rect CaptureMetadataOutput::rectOfInterest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rectOfInterest_;
}

void CaptureMetadataOutput::setRectOfInterest(const cg::Rect& rect) {
  std::lock_guard<std::mutex> lock(mutex_);
  rectOfInterest_ = rect;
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

// Filters the codes by wanted type and area and queues one report. True means that a report was
// queued; the delegate may still be gone when it runs.
bool CaptureMetadataOutput::deliver(const std::vector<MetadataObject>& objects) {
  std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate;
  gcd::QueuePtr queue;
  std::vector<MetadataObject> wanted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (delegate_.expired() || !queue_) return false;
    for (const auto& o : objects) {
      if (std::find(types_.begin(), types_.end(), o.type) == types_.end()) continue;
      // Codes without bounds pass whatever the area of interest.
      if (o.bounds && !rectOfInterest_.contains(*o.bounds)) continue;
      wanted.push_back(o);
    }
    delegate = delegate_;
    queue = queue_;
  }
  // An empty report is passed on when it was sent empty, but not when the filter removed
  // everything.
  if (wanted.empty() && !objects.empty()) return false;
  gcd::async(queue, [delegate, wanted] {
    if (auto d = delegate.lock()) d->captureOutput_didOutputMetadataObjects(wanted);
  });
  return true;
}

void CaptureVideoDataOutput::setSampleBufferDelegate(std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate,
                                                     gcd::QueuePtr queue) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = std::move(delegate);
  queue_ = queue ? std::move(queue) : gcd::mainQueue();
}

gcd::QueuePtr CaptureVideoDataOutput::sampleBufferCallbackQueue() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_;
}

// Queues a frame for the delegate and returns whether it was taken. The delegate is called outside
// the mutex, so it may change the output's settings from within the call.
bool CaptureVideoDataOutput::deliver(const PixelBufferPtr& frame, double seconds) {
  std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate;
  gcd::QueuePtr queue;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (delegate_.expired() || !queue_ || !frame) return false;
    delegate = delegate_;
    queue = queue_;
  }
  // Must come before the busy flag is set: returning afterwards would leave it set, with no block
  // to clear it.
  if (!connection_->isEnabled()) return false;
  // The delegate still holds the frame before: a late frame is dropped.
  if (busy_->exchange(true) && alwaysDiscardsLateVideoFrames) {
    dropped_.fetch_add(1);
    return false;
  }
  auto self = std::static_pointer_cast<CaptureVideoDataOutput>(shared_from_this());
  // The block holds the flag itself, along with the output and the connection, so all three last
  // until it has run.
  auto busy = busy_;
  auto connection = connection_;
  gcd::async(queue, [self, delegate, frame, seconds, busy, connection] {
    if (auto d = delegate.lock()) {
      SampleBuffer sample;
      sample.imageBuffer = frame;
      sample.presentationSeconds = seconds;
      d->captureOutput_didOutputSampleBuffer(*self, sample, *connection);
    }
    // Cleared even when the delegate is gone; otherwise every later frame would count as late.
    busy->store(false);
  });
  return true;
}

// Decides the result at once, on the caller's thread, and reports it later on the still queue. The
// picture is therefore of the scene at the time of the request, not of the report.
void CaptureStillImageOutput::captureStillImageAsynchronouslyFromConnection(
    const std::shared_ptr<CaptureConnection>& connection, StillHandler handler) {
  if (!handler) return;
  // Raised before any check and lowered after the handler returns, so failed requests also count
  // as capturing until they are reported.
  capturing_->fetch_add(1);
  auto session = this->session();
  std::optional<CaptureError> error;
  SampleBuffer sample;
  // Only this output's own connection is accepted, and it must be enabled.
  if (!connection || connection != connectionWithMediaType(kMediaTypeVideo) || !connection->isEnabled()) {
    error = makeError(-11800, "The operation could not be completed: no active and enabled video connection");
  } else if (!session || !session->isRunning()) {
    error = makeError(-11803, "Cannot Record: the session is not running");
  } else {
    StillOutcome outcome = StillOutcome::Picture;
    std::optional<CameraScene> scene;
    cg::ImagePtr picture;
    {
      auto& s = cameraState();
      std::lock_guard<std::mutex> lock(s.mutex);
      // A scripted outcome is used up only here, so requests refused for their connection or
      // session leave the script untouched.
      if (!s.stills.empty()) {
        outcome = s.stills.front();
        s.stills.pop_front();
      }
      scene = sceneNowLocked(s);
      picture = s.frame;
    }
    if (outcome == StillOutcome::Error) {
      error = makeError(-11800, "The operation could not be completed");
    } else if (outcome == StillOutcome::InvalidBuffer) {
      // No error is reported in this case: the handler gets a sample marked invalid, from which
      // the JPEG function below returns no bytes.
      sample.valid = false;
    } else if (scene && !scene->still.empty()) {
      // A scene's ready-made JPEG goes out byte for byte; without one its frame is encoded.
      sample.jpeg = scene->still;
    } else if (scene && scene->frame) {
      if (auto img = scene->frame->image()) sample.jpeg = img->jpegData(0.9);
    } else {
      // A camera that sees nothing in particular: the test picture, or a dark one.
      if (!picture) picture = cg::Image::withColor(cg::Color::rgb255(24, 26, 30), cg::Size(1280, 720));
      sample.jpeg = picture->jpegData(0.9);
    }
  }
  auto capturing = capturing_;
  gcd::after(gcd::seconds(kStillSeconds), stillQueue(), [handler = std::move(handler), error, sample, capturing] {
    // The handler gets exactly one non-null pointer. Both point into this block, so it must copy
    // what it wants to keep.
    handler(error ? nullptr : &sample, error ? &*error : nullptr);
    capturing->fetch_sub(1);
  });
}

std::vector<uint8_t> CaptureStillImageOutput::jpegStillImageNSDataRepresentation(const SampleBuffer& sampleBuffer) {
  if (!sampleBuffer.valid) return {};
  return sampleBuffer.jpeg;
}

// --- movie output ---

namespace {
std::string moviePath(const std::string& url) {
  constexpr std::string_view scheme = "file://";
  return url.rfind(scheme, 0) == 0 ? url.substr(scheme.size()) : url;
}
}  // namespace

void CaptureMovieFileOutput::startRecordingToOutputFileURL(const std::string& fileURL,
                                                           std::shared_ptr<CaptureFileOutputRecordingDelegate> delegate) {
  auto self = std::static_pointer_cast<CaptureMovieFileOutput>(shared_from_this());
  auto s = session();
  if (!s || !s->isRunning() || fileURL.empty()) {
    // A refusal is reported asynchronously as a finish with an error, with no start before it.
    gcd::async(movieQueue(), [self, delegate, fileURL] {
      const CaptureError error = makeError(-11803, "Cannot Record: the session is not running");
      if (delegate) delegate->captureOutput_didFinishRecordingToOutputFileAtURL(*self, fileURL, &error);
    });
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A start during a recording is ignored without a report; the first recording goes on.
    if (recording_) return;
    recording_ = true;
    url_ = fileURL;
    // Held strongly until the recording stops, so the delegate lives to hear the end.
    delegate_ = delegate;
    startedAt_ = gcd::monotonicNow();
  }
  // The movie queue is serial, so a start report queued before the finish is also told before it.
  gcd::async(movieQueue(), [self, delegate, fileURL] {
    if (delegate) delegate->captureOutput_didStartRecordingToOutputFileAtURL(*self, fileURL);
  });
}

void CaptureMovieFileOutput::stopRecording() {
  std::shared_ptr<CaptureFileOutputRecordingDelegate> delegate;
  std::string url;
  double seconds = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!recording_) return;
    // Cleared under the lock, so when the caller and the ending session both stop the recording,
    // only the first writes a file and reports.
    recording_ = false;
    delegate = std::move(delegate_);
    url = url_;
    // Measured now, so time spent waiting in the queue does not lengthen the movie.
    seconds = std::max(0.0, gcd::monotonicNow() - startedAt_);
  }
  auto self = std::static_pointer_cast<CaptureMovieFileOutput>(shared_from_this());
  gcd::async(movieQueue(), [self, delegate, url, seconds] {
    char body[160];
    // The file is a short text, not video. After 2.5 seconds it says seconds=2.500 and frames=75,
    // counting 30 frames a second.
    std::snprintf(body, sizeof body, "%s\nseconds=%.3f\nframes=%ld\n", kPlaceholderHeader, seconds,
                  std::lround(seconds * 30));
    const std::string path = moviePath(url);
    std::optional<CaptureError> error;
    if (!ns::writeFile(path, std::string_view(body), true))
      error = makeError(-11823, "Cannot Save: the movie file could not be written");
    if (delegate) delegate->captureOutput_didFinishRecordingToOutputFileAtURL(*self, url, error ? &*error : nullptr);
  });
}

bool CaptureMovieFileOutput::isRecording() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return recording_;
}

std::string CaptureMovieFileOutput::outputFileURL() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Still gives the last recording's URL after it has stopped.
  return url_;
}

double CaptureMovieFileOutput::recordedDurationSeconds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return recording_ ? std::max(0.0, gcd::monotonicNow() - startedAt_) : 0;
}

// Returns once the reports and file writes queued earlier are done. Calling it from a block on the
// movie queue would wait for itself.
void CaptureMovieFileOutput::drainMovieQueueForTesting() { gcd::sync(movieQueue(), [] {}); }

// --- session ---

CaptureSession::~CaptureSession() = default;

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A session takes one input at a time; the old one must be removed before another is added.
  return input && inputs_.empty();
}

void CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input) {
  // The check takes the session's mutex itself, so it cannot move below the lock.
  if (!canAddInput(input)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  inputs_.push_back(input);
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase(inputs_, input);
}

std::vector<std::shared_ptr<CaptureDeviceInput>> CaptureSession::inputs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inputs_;
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureOutput>& output) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return output && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

void CaptureSession::addOutput(const std::shared_ptr<CaptureOutput>& output) {
  if (!canAddOutput(output)) return;
  {
    // The output's lock ends with this block, before the session's own is taken, so the two are
    // not held together.
    std::lock_guard<std::mutex> lock(output->mutex_);
    output->session_ = std::static_pointer_cast<CaptureSession>(shared_from_this());
  }
  std::lock_guard<std::mutex> lock(mutex_);
  outputs_.push_back(output);
}

std::vector<std::shared_ptr<CaptureOutput>> CaptureSession::outputs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return outputs_;
}

bool CaptureSession::hasInput() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !inputs_.empty();
}

// Nothing is collected between these two calls: each change to the session takes effect at once.
void CaptureSession::beginConfiguration() {}
void CaptureSession::commitConfiguration() {}

bool CaptureSession::canSetSessionPreset(const std::string& preset) const {
  return preset == kSessionPresetHigh || preset == kSessionPresetPhoto || preset == kSessionPreset1280x720 ||
         preset == kSessionPreset352x288;
}

void CaptureSession::setSessionPreset(const std::string& preset) {
  // An unknown preset is ignored and the old one stays.
  if (!canSetSessionPreset(preset)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  preset_ = preset;
}

std::string CaptureSession::sessionPreset() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return preset_;
}

// Starts the session and, when it has a video output and the scenes have a frame rate, a frame
// clock. The session must be owned by a shared_ptr, as it registers itself through
// shared_from_this.
void CaptureSession::startRunning() {
  bool hasVideo = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without an input there is no picture to read.
    if (running_ || inputs_.empty()) return;
    running_ = true;
    // Stays set after a stop, which is how the preview tells a stopped session from one that never
    // ran.
    hasRun_ = true;
    // Looked at only now: a video output added while the session runs starts no clock.
    for (const auto& o : outputs_) hasVideo = hasVideo || std::dynamic_pointer_cast<CaptureVideoDataOutput>(o) != nullptr;
  }
  double fps = 0;
  {
    auto& s = cameraState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sessions.push_back(std::static_pointer_cast<CaptureSession>(shared_from_this()));
    // Scenes waiting for their maker must be made first, or the list would look empty and no clock
    // would start.
    makeScenesLocked(s);
    if (!s.scenes.empty()) fps = s.framesPerSecond;
  }
  if (hasVideo && fps > 0) {
    // The session owns the clock, so the timer must hold it weakly or neither would ever be freed.
    std::weak_ptr<CaptureSession> weak = std::static_pointer_cast<CaptureSession>(shared_from_this());
    // 25 frames per second give an interval of 0.04 seconds, also before the first frame.
    const gcd::Duration interval = gcd::seconds(1 / fps);
    gcd::TimerSource clock(frameQueue(), interval, interval, [weak] {
      auto self = weak.lock();
      if (!self) return;
      std::optional<CameraScene> scene = CaptureDevice::currentSceneForTesting();
      if (scene && scene->frame) self->deliverFrame(scene->frame, gcd::monotonicNow(), nullptr);
    });
    std::lock_guard<std::mutex> lock(mutex_);
    // The mutex was released meanwhile, so the session may have been stopped; a clock stored then
    // would tick on.
    if (running_) frameClock_ = std::move(clock);
  }
}

void CaptureSession::stopRunning() {
  gcd::TimerSource clock;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    running_ = false;
    // Moved out so that it can be cancelled without the mutex, which a tick also takes in
    // deliverFrame. A tick already under way finds the session not running and delivers nothing.
    clock = std::move(frameClock_);
  }
  clock.cancel();
  // A recording ends with its session.
  for (const auto& o : outputs())
    if (auto movie = std::dynamic_pointer_cast<CaptureMovieFileOutput>(o)) movie->stopRecording();
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Also clears out entries of sessions that no longer exist.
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

void CaptureSession::deliverFrame(const PixelBufferPtr& frame, double seconds, size_t* taken) {
  std::vector<std::shared_ptr<CaptureOutput>> outputs;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    // Works on a copy, so outputs are called without the session's mutex and may ask the session
    // about itself.
    outputs = outputs_;
  }
  for (const auto& o : outputs)
    if (auto video = std::dynamic_pointer_cast<CaptureVideoDataOutput>(o))
      if (video->deliver(frame, seconds) && taken) ++*taken;
}

namespace {
// Turns the weak entries into owning pointers, so the sessions stay alive while a test delivers to
// them without the state's lock.
std::vector<std::shared_ptr<CaptureSession>> runningSessions() {
  std::vector<std::shared_ptr<CaptureSession>> running;
  auto& s = cameraState();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const auto& w : s.sessions)
    if (auto p = w.lock()) running.push_back(p);
  return running;
}
}  // namespace

size_t CaptureSession::deliverCodesForTesting(const std::vector<MetadataObject>& objects) {
  size_t told = 0;
  for (const auto& session : runningSessions()) {
    std::vector<std::shared_ptr<CaptureOutput>> outputs;
    {
      std::lock_guard<std::mutex> lock(session->mutex_);
      // The session may have stopped since the list was taken.
      if (!session->running_) continue;
      outputs = session->outputs_;
    }
    for (const auto& o : outputs)
      if (auto meta = std::dynamic_pointer_cast<CaptureMetadataOutput>(o))
        if (meta->deliver(objects)) ++told;
  }
  return told;
}

size_t CaptureSession::deliverQRCodesForTesting(const std::vector<std::string>& texts) {
  std::vector<MetadataObject> objects;
  // Without bounds these codes are not limited by an output's area of interest, but the output
  // must still want the QR type.
  for (const auto& t : texts) objects.push_back({kMetadataObjectTypeQRCode, t, std::nullopt});
  return deliverCodesForTesting(objects);
}

size_t CaptureSession::deliverEmptyReportForTesting() { return deliverCodesForTesting({}); }

size_t CaptureSession::deliverVideoFrameForTesting() {
  std::optional<CameraScene> scene = CaptureDevice::currentSceneForTesting();
  // Needs a scene; the plain test picture alone delivers no video frame.
  if (!scene || !scene->frame) return 0;
  size_t taken = 0;
  // All sessions get the same frame object. The count rises for each output that queued it, so
  // late drops and disabled connections do not count.
  for (const auto& session : runningSessions()) session->deliverFrame(scene->frame, gcd::monotonicNow(), &taken);
  return taken;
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

namespace {
// How a frame of the landscape sensor is turned for a connection's orientation.
cg::ImageOrientation tagFor(CaptureVideoOrientation o) {
  switch (o) {
    // The sensor's own direction is landscape right, which needs no turn; portrait is a quarter
    // turn. A value outside the enum is treated as portrait.
    case CaptureVideoOrientation::Portrait: return cg::ImageOrientation::Right;
    case CaptureVideoOrientation::PortraitUpsideDown: return cg::ImageOrientation::Left;
    case CaptureVideoOrientation::LandscapeRight: return cg::ImageOrientation::Up;
    case CaptureVideoOrientation::LandscapeLeft: return cg::ImageOrientation::Down;
  }
  return cg::ImageOrientation::Right;
}
}  // namespace

// Works out what drawing would show now without touching the frozen picture, following the same
// choice as renderDynamicContent. The two must change together, or the layer would miss redraws or
// repeat them.
CaptureVideoPreviewLayer::Shown CaptureVideoPreviewLayer::shownNow() const {
  if (!session_ || !session_->hasRun()) return {};
  const auto orientation = connection_->videoOrientation();
  if (session_->isRunning() || !haveFrozen_) {
    if (auto scene = CaptureDevice::currentSceneForTesting()) return {true, scene->frame->image(), orientation};
    return {true, CaptureDevice::frameForTesting(), orientation};
  }
  // The plain test picture is drawn unturned, so a fixed orientation is given for it and turning
  // the connection causes no redraw after the stop.
  return {true, frozen_, frozenIsFrame_ ? orientation : CaptureVideoOrientation::LandscapeRight};
}

bool CaptureVideoPreviewLayer::dynamicContentChanged() const {
  if (!drawn_) return true;
  const Shown now = shownNow();
  // Compares image pointers, not pixels. A frame returns its one cached image, so an unchanged
  // scene counts as unchanged.
  return now.any != drawn_->any || now.frame != drawn_->frame || now.orientation != drawn_->orientation;
}

void CaptureVideoPreviewLayer::dynamicContentDrawn() { drawn_ = shownNow(); }

void CaptureVideoPreviewLayer::renderDynamicContent(cg::Context& ctx) {
  if (!session_ || !session_->hasRun()) return;
  // Running: what the camera sees now; stopped: the picture it saw last.
  const bool running = session_->isRunning();
  // A session stopped before its first drawing has nothing frozen yet, so the current picture is
  // taken once and kept.
  if (running || !haveFrozen_) {
    if (auto scene = CaptureDevice::currentSceneForTesting()) {
      frozen_ = scene->frame->image();
      frozenIsFrame_ = true;
    } else {
      frozen_ = CaptureDevice::frameForTesting();
      frozenIsFrame_ = false;
    }
    haveFrozen_ = true;
  }
  const cg::Rect b = bounds();
  ctx.saveGState();
  ctx.setFillColor(backgroundColor().value_or(cg::Color::rgb255(24, 26, 30)));
  ctx.fillRect(b);
  cg::ImagePtr shown = frozen_;
  // Camera frames are landscape: the connection turns them for a portrait screen.
  if (shown && frozenIsFrame_) shown = shown->withOrientation(tagFor(connection_->videoOrientation()));
  if (shown) {
    const cg::Size s = shown->size();
    // An empty picture would divide by zero below, so only the background is drawn.
    if (s.width > 0 && s.height > 0) {
      // Aspect fill covers the layer, cut at the longer side; aspect fit shows all of it.
      const double kx = b.size.width / s.width, ky = b.size.height / s.height;
      // For a 720 by 1280 picture in a 320 by 480 layer the factors are 0.444 and 0.375. Fill
      // takes 0.444 and draws 320 by 569, losing about 44 at the top and bottom; fit takes 0.375
      // and draws 270 by 480, with 25 of background on each side.
      const double k = videoGravity == kLayerVideoGravityResizeAspect ? std::min(kx, ky) : std::max(kx, ky);
      const cg::Size d{s.width * k, s.height * k};
      ctx.clipToRect(b);
      ctx.drawImage(*shown, cg::Rect(b.midX() - d.width / 2, b.midY() - d.height / 2, d.width, d.height));
    }
  }
  ctx.restoreGState();
}

}  // namespace kits
