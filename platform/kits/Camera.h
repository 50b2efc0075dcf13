#pragma once
// The camera and its capture sessions, as far as the scanners and the ID-card capture use
// them: the back and front cameras (none unless a test or the demo puts them in), inputs made
// from them (failing without a camera, with access refused, or when a test says so), sessions
// at the photo, 1280 x 720 and 352 x 288 presets with metadata outputs that report
// machine-read codes, video-data outputs of bi-planar 4:2:0 full-range ("420f") frames, JPEG
// still outputs, a preview layer, and focus. The desktop has no camera: what it "sees" is
// what a test or the demo hands it: codes for deliverCodesForTesting (each running
// session's metadata outputs get the codes of the types they asked for, on the queue their
// owner chose), and scenes: an NV12 frame and a JPEG still each, shown in turn. Video-data
// outputs get the current frame on their own serial queue, from deliverVideoFrameForTesting
// or from the camera's frame clock when a frame rate is set; a frame that comes while the
// output's delegate still holds the previous one is dropped when the output discards late
// frames. Stills come after kStillSeconds on the dispatch clock, on the camera's still queue,
// or fail as a test scripts them. The preview draws the current frame (turned for a
// portrait connection), the test's picture, or a dark picture once its session has run;
// after a stop the last picture stays (frozen).
//
// Promises: a stopped session delivers nothing more (a delivery already on its way to the
// queue still arrives); sessions are thread-safe to start and stop from any queue; outputs
// hold their delegates weakly; every timer is on the dispatch clock.
//
//   kits::CaptureError error;
//   auto input = kits::CaptureDeviceInput::deviceInputWithDevice(
//       kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo), &error);
//   if (!input) log(error.description);
//   auto session = std::make_shared<kits::CaptureSession>();
//   session->addInput(input);
//   auto output = std::make_shared<kits::CaptureVideoDataOutput>();
//   output->setSampleBufferDelegate(screen, gcd::createSerialQueue("VideoDataOutputQueue"));
//   session->addOutput(output);
//   session->setSessionPreset(kits::kSessionPreset1280x720);
//   session->startRunning();   // screen->captureOutput_didOutputSampleBuffer(...) per frame
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dispatch/Queue.h"
#include "dispatch/Timer.h"
#include "foundation/Value.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "ui/Layer.h"

namespace kits {

inline constexpr const char* kMediaTypeVideo = "vide";
inline constexpr const char* kMetadataObjectTypeQRCode = "org.iso.QRCode";
inline constexpr const char* kMetadataObjectTypeEAN13Code = "org.gs1.EAN-13";
inline constexpr const char* kMetadataObjectTypeEAN8Code = "org.gs1.EAN-8";
inline constexpr const char* kMetadataObjectTypeCode128Code = "org.iso.Code128";
inline constexpr const char* kLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
inline constexpr const char* kLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
inline constexpr const char* kSessionPresetHigh = "AVCaptureSessionPresetHigh";
inline constexpr const char* kSessionPresetPhoto = "AVCaptureSessionPresetPhoto";
inline constexpr const char* kSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";
inline constexpr const char* kSessionPreset352x288 = "AVCaptureSessionPreset352x288";
inline constexpr const char* kVideoCodecKey = "AVVideoCodecKey";
inline constexpr const char* kVideoCodecJPEG = "jpeg";
// '420f': luma plane, then interleaved Cb Cr at half resolution, values 0 to 255.
inline constexpr uint32_t kPixelFormat420YpCbCr8BiPlanarFullRange = 875704422;

// Numbered as the platform numbers them.
enum class CameraAuthorization : int32_t { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
enum class CaptureDevicePosition : int32_t { Unspecified = 0, Back = 1, Front = 2 };
enum class CaptureFocusMode : int32_t { Locked = 0, AutoFocus = 1, ContinuousAutoFocus = 2 };
enum class CaptureFlashMode : int32_t { Off = 0, On = 1, Auto = 2 };
enum class CaptureTorchMode : int32_t { Off = 0, On = 1, Auto = 2 };
enum class CaptureVideoOrientation : int32_t { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };
// Which cameras the machine has, for tests and the demo.
enum class CameraSet { None, Back, BackAndFront };
// How a scripted still ends: with the scene's picture, an error, or a buffer that is not valid.
enum class StillOutcome { Picture, Error, InvalidBuffer };

struct CaptureError {
  int64_t code = 0;
  std::string description;
};

// One NV12 frame: a luma plane of width x height bytes and an interleaved chroma plane of
// width x height / 2 bytes (even sides). Immutable once made; shared between queues.
class PixelBuffer {
 public:
  // nullptr for odd or empty sides or data of the wrong length.
  static std::shared_ptr<const PixelBuffer> fromNV12(int width, int height, std::vector<uint8_t> data);
  // The picture stretched to width x height and turned into full-range BT.601 NV12.
  static std::shared_ptr<const PixelBuffer> fromImage(const cg::Image& image, int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t pixelFormatType() const { return kPixelFormat420YpCbCr8BiPlanarFullRange; }
  const uint8_t* baseAddressOfPlane(int plane) const;
  size_t bytesPerRowOfPlane(int) const { return static_cast<size_t>(width_); }
  const std::vector<uint8_t>& nv12Data() const { return data_; }
  // The frame as RGB (made once), stored landscape as the sensor reads it.
  cg::ImagePtr image() const;
  // Texts the maker attached (a fixture's name, say).
  std::map<std::string, std::string> attachments;

  PixelBuffer(int width, int height, std::vector<uint8_t> data);

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> data_;
  mutable std::once_flag imageOnce_;
  mutable cg::ImagePtr image_;
};
using PixelBufferPtr = std::shared_ptr<const PixelBuffer>;

// What a capture hands its delegate: a frame (video data) or JPEG bytes (a still).
struct SampleBuffer {
  PixelBufferPtr imageBuffer;
  std::vector<uint8_t> jpeg;
  double presentationSeconds = 0;
  bool valid = true;
  bool isValid() const { return valid && (imageBuffer || !jpeg.empty()); }
};

// What the camera sees for a while: a frame and the still it takes of it (empty: the frame's
// picture as JPEG).
struct CameraScene {
  PixelBufferPtr frame;
  std::vector<uint8_t> still;
};

class CaptureDevice : public ns::Object {
 public:
  std::string className() const override { return "AVCaptureDevice"; }
  // The back camera, or nullptr when the machine has none (the default here).
  static std::shared_ptr<CaptureDevice> defaultDeviceWithMediaType(const std::string& mediaType);
  // Every camera, back first.
  static std::vector<std::shared_ptr<CaptureDevice>> devicesWithMediaType(const std::string& mediaType);
  static CameraAuthorization authorizationStatusForMediaType(const std::string& mediaType);
  const std::string& uniqueID() const { return uniqueID_; }
  const std::string& localizedName() const { return name_; }
  CaptureDevicePosition position() const { return position_; }
  bool hasMediaType(const std::string& mediaType) const { return mediaType == kMediaTypeVideo; }

  // Focus: both cameras take a point of interest and continuous auto-focus; changes need
  // the configuration lock. The settings belong to the camera, not to this object.
  bool isFocusPointOfInterestSupported() const { return true; }
  bool isFocusModeSupported(CaptureFocusMode) const { return true; }
  bool lockForConfiguration(CaptureError* error);
  void unlockForConfiguration();
  // Ignored without the lock.
  void setFocusPointOfInterest(cg::Point p);
  void setFocusMode(CaptureFocusMode mode);
  cg::Point focusPointOfInterest() const;
  CaptureFocusMode focusMode() const;

  // Flash and torch: the back camera has both (unless a test takes them away), the front
  // camera neither; every mode is offered where they exist. Changes need the configuration
  // lock and belong to the camera. Both start off.
  bool hasFlash() const;
  bool hasTorch() const;
  bool isFlashModeSupported(CaptureFlashMode) const { return hasFlash(); }
  bool isTorchModeSupported(CaptureTorchMode) const { return hasTorch(); }
  // Ignored without the lock or for a mode the camera does not support.
  void setFlashMode(CaptureFlashMode mode);
  void setTorchMode(CaptureTorchMode mode);
  CaptureFlashMode flashMode() const;
  CaptureTorchMode torchMode() const;

  // Tests and the demo: a camera is there (authorised unless said otherwise), or none.
  static void setCameraForTesting(bool present);
  static void setCamerasForTesting(CameraSet cameras);
  static void setAuthorizationForTesting(CameraAuthorization status);
  // Inputs of the cameras fail (as when another app holds the camera).
  static void setInputFailureForTesting(bool fail);
  // The configuration lock is refused.
  static void setLockFailureForTesting(bool fail);
  // The back camera has no flash and no torch.
  static void setFlashAndTorchForTesting(bool present);
  // How often the focus was set (point or mode, under the lock) on the camera at a position.
  static int focusChangesForTesting(CaptureDevicePosition position);
  // What the preview shows while a session runs without scenes (nullptr: a dark picture).
  static void setFrameForTesting(cg::ImagePtr frame);
  static cg::ImagePtr frameForTesting();
  // What the camera sees: each scene for secondsPerScene on the dispatch clock, in turn,
  // from now on. With framesPerSecond above 0 the camera's frame clock hands running
  // video-data outputs the current frame that often; with 0 only deliverVideoFrameForTesting does.
  static void setScenesForTesting(std::vector<CameraScene> scenes, double secondsPerScene = 3600,
                                  double framesPerSecond = 0);
  // The same, the scenes made by `make` (once, under the camera's lock) when a session first
  // runs or a scene is first asked for: a picture that costs to draw is drawn only by a run
  // that opens the camera. The scenes' clock starts now, as above.
  static void setScenesForTesting(std::function<std::vector<CameraScene>()> make, double secondsPerScene,
                                  double framesPerSecond);
  static std::optional<CameraScene> currentSceneForTesting();
  // Outcomes of the next stills, in turn; afterwards stills give the scene's picture.
  static void scriptStillsForTesting(std::vector<StillOutcome> outcomes);
  static void resetForTesting();

  CaptureDevice(std::string id, std::string name, CaptureDevicePosition position = CaptureDevicePosition::Back)
      : uniqueID_(std::move(id)), name_(std::move(name)), position_(position) {}

 private:
  std::string uniqueID_, name_;
  CaptureDevicePosition position_ = CaptureDevicePosition::Back;
  std::atomic<bool> locked_{false};
};

class CaptureDeviceInput : public ns::Object {
 public:
  std::string className() const override { return "AVCaptureDeviceInput"; }
  // An input of the device; nullptr with the error filled when there is no device or
  // access to it is refused.
  static std::shared_ptr<CaptureDeviceInput> deviceInputWithDevice(const std::shared_ptr<CaptureDevice>& device,
                                                                   CaptureError* error);
  const std::shared_ptr<CaptureDevice>& device() const { return device_; }
  explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> d) : device_(std::move(d)) {}

 private:
  std::shared_ptr<CaptureDevice> device_;
};

// One machine-read code of a picture; bounds, when a test gives them, in the camera's
// normalised coordinates (0 to 1, landscape as the sensor reads).
struct MetadataObject {
  MetadataObject() = default;
  MetadataObject(std::string t, std::string value, std::optional<cg::Rect> b = std::nullopt)
      : type(std::move(t)), stringValue(std::move(value)), bounds(std::move(b)) {}
  std::string type;
  std::string stringValue;
  std::optional<cg::Rect> bounds;
};

class CaptureMetadataOutputObjectsDelegate {
 public:
  virtual ~CaptureMetadataOutputObjectsDelegate() = default;
  // The codes of one picture, in the order the camera read them (on the delegate's queue);
  // an empty list when the camera reported a picture without a code it could read.
  virtual void captureOutput_didOutputMetadataObjects(const std::vector<MetadataObject>& objects) = 0;
};

class CaptureSession;

// A connection of an output (or the preview) to the session's video input.
class CaptureConnection : public ns::Object {
 public:
  std::string className() const override { return "AVCaptureConnection"; }
  bool isEnabled() const { return enabled_.load(); }
  void setEnabled(bool on) { enabled_.store(on); }
  CaptureVideoOrientation videoOrientation() const { return orientation_.load(); }
  void setVideoOrientation(CaptureVideoOrientation o) { orientation_.store(o); }
  const std::string& mediaType() const { return mediaType_; }

 private:
  std::atomic<bool> enabled_{true};
  std::atomic<CaptureVideoOrientation> orientation_{CaptureVideoOrientation::Portrait};
  std::string mediaType_ = kMediaTypeVideo;
};

// What a session feeds: metadata, video data or stills.
class CaptureOutput : public ns::Object {
 public:
  // The connection for the media type once the output is on a session with a video input;
  // nullptr otherwise.
  std::shared_ptr<CaptureConnection> connectionWithMediaType(const std::string& mediaType) const;

 protected:
  friend class CaptureSession;
  std::shared_ptr<CaptureSession> session() const;
  mutable std::mutex mutex_;
  std::weak_ptr<CaptureSession> session_;
  std::shared_ptr<CaptureConnection> connection_ = std::make_shared<CaptureConnection>();
};

class CaptureMetadataOutput : public CaptureOutput {
 public:
  std::string className() const override { return "AVCaptureMetadataOutput"; }
  void setMetadataObjectsDelegate(std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate, gcd::QueuePtr queue);
  // The types the camera can read once the output is on a session with an input.
  std::vector<std::string> availableMetadataObjectTypes() const;
  void setMetadataObjectTypes(std::vector<std::string> types);
  std::vector<std::string> metadataObjectTypes() const;
  gcd::QueuePtr metadataObjectsCallbackQueue() const;
  // The part of the picture codes are read in, normalised (0, 0, 1, 1: all of it); a code
  // whose bounds lie outside it is not reported.
  cg::Rect rectOfInterest() const;
  void setRectOfInterest(const cg::Rect& rect);

 private:
  friend class CaptureSession;
  // Posts the objects of its types (inside the rect of interest) to its delegate's queue;
  // an empty list is posted as it is. Whether anything was posted.
  bool deliver(const std::vector<MetadataObject>& objects);
  std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate_;
  gcd::QueuePtr queue_;
  std::vector<std::string> types_;
  cg::Rect rectOfInterest_{0, 0, 1, 1};
};

class CaptureVideoDataOutput;
class CaptureVideoDataOutputSampleBufferDelegate {
 public:
  virtual ~CaptureVideoDataOutputSampleBufferDelegate() = default;
  // One frame, on the delegate's queue; the buffer is the delegate's only during the call
  // unless it keeps the shared frame.
  virtual void captureOutput_didOutputSampleBuffer(CaptureVideoDataOutput& output, const SampleBuffer& sampleBuffer,
                                                   CaptureConnection& connection) = 0;
};

class CaptureVideoDataOutput : public CaptureOutput {
 public:
  std::string className() const override { return "AVCaptureVideoDataOutput"; }
  // The delegate's queue must be serial: frames are handed over one at a time.
  void setSampleBufferDelegate(std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate, gcd::QueuePtr queue);
  gcd::QueuePtr sampleBufferCallbackQueue() const;
  // Only "420f" is offered.
  void setPixelFormatType(uint32_t format) { pixelFormat_.store(format); }
  uint32_t pixelFormatType() const { return pixelFormat_.load(); }
  bool alwaysDiscardsLateVideoFrames = true;
  // Frames dropped because the delegate still held the one before.
  size_t droppedFrameCount() const { return dropped_.load(); }

 private:
  friend class CaptureSession;
  // Posts the frame to the delegate's queue unless it is dropped; whether it was posted.
  bool deliver(const PixelBufferPtr& frame, double seconds);
  std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate_;
  gcd::QueuePtr queue_;
  std::atomic<uint32_t> pixelFormat_{kPixelFormat420YpCbCr8BiPlanarFullRange};
  std::shared_ptr<std::atomic<bool>> busy_ = std::make_shared<std::atomic<bool>>(false);
  std::atomic<size_t> dropped_{0};
};

// JPEG stills. The completion runs on the camera's still queue ("com.kvx.camera.still").
class CaptureStillImageOutput : public CaptureOutput {
 public:
  std::string className() const override { return "AVCaptureStillImageOutput"; }
  static constexpr double kStillSeconds = 0.2;
  std::map<std::string, std::string> outputSettings{{kVideoCodecKey, kVideoCodecJPEG}};
  using StillHandler = std::function<void(const SampleBuffer* sampleBuffer, const CaptureError* error)>;
  // A still from the connection: the scene's JPEG after kStillSeconds; an error when the
  // connection is not this output's, the session is not running or the test scripted one.
  void captureStillImageAsynchronouslyFromConnection(const std::shared_ptr<CaptureConnection>& connection,
                                                     StillHandler handler);
  bool isCapturingStillImage() const { return capturing_->load() > 0; }
  // The JPEG bytes of a still's buffer (empty for a frame or a buffer that is not valid).
  static std::vector<uint8_t> jpegStillImageNSDataRepresentation(const SampleBuffer& sampleBuffer);

 private:
  // Shared with the completions on their way, which may outlive the output.
  std::shared_ptr<std::atomic<int>> capturing_ = std::make_shared<std::atomic<int>>(0);
};

// Movie recording. The desktop camera records no picture: a recording writes a small
// placeholder file (a text that says so, with the recording's length and frame count) at
// the output URL when it ends. The recording events run on the camera's movie queue
// ("com.kvx.camera.movie"), a capture thread of its own; the delegate is held from the start
// of a recording until its finish event has run, as the platform holds it.
class CaptureMovieFileOutput;
class CaptureFileOutputRecordingDelegate {
 public:
  virtual ~CaptureFileOutputRecordingDelegate() = default;
  virtual void captureOutput_didStartRecordingToOutputFileAtURL(CaptureMovieFileOutput& /*output*/,
                                                                const std::string& /*fileURL*/) {}
  // error set: the recording failed (no running session, a file that cannot be written).
  virtual void captureOutput_didFinishRecordingToOutputFileAtURL(CaptureMovieFileOutput& output,
                                                                 const std::string& fileURL,
                                                                 const CaptureError* error) = 0;
};

class CaptureMovieFileOutput : public CaptureOutput {
 public:
  std::string className() const override { return "AVCaptureMovieFileOutput"; }
  // The first line of every placeholder movie.
  static constexpr const char* kPlaceholderHeader = "kvx placeholder movie: no camera picture was recorded";
  // fileURL: a "file://" URL or a plain path. One recording at a time: a second start while
  // recording is ignored. Without a running session the recording finishes at once with an
  // error (no file written).
  void startRecordingToOutputFileURL(const std::string& fileURL,
                                     std::shared_ptr<CaptureFileOutputRecordingDelegate> delegate);
  // Ends the recording: the placeholder is written and the finish event follows on the movie
  // queue. Nothing while not recording. A stopped session ends its outputs' recordings too.
  void stopRecording();
  bool isRecording() const;
  std::string outputFileURL() const;
  // Seconds on the dispatch clock since the recording started (0 while not recording).
  double recordedDurationSeconds() const;
  // Tests: waits until every recording event posted so far has run.
  static void drainMovieQueueForTesting();

 private:
  std::string url_;
  std::shared_ptr<CaptureFileOutputRecordingDelegate> delegate_;
  double startedAt_ = 0;
  bool recording_ = false;
};

class CaptureSession : public ns::Object {
 public:
  std::string className() const override { return "AVCaptureSession"; }
  CaptureSession() = default;
  ~CaptureSession() override;
  bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
  void addInput(const std::shared_ptr<CaptureDeviceInput>& input);
  void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
  std::vector<std::shared_ptr<CaptureDeviceInput>> inputs() const;
  bool canAddOutput(const std::shared_ptr<CaptureOutput>& output) const;
  void addOutput(const std::shared_ptr<CaptureOutput>& output);
  std::vector<std::shared_ptr<CaptureOutput>> outputs() const;
  bool hasInput() const;
  // Changes between these two are applied together (nothing here needs more).
  void beginConfiguration();
  void commitConfiguration();
  bool canSetSessionPreset(const std::string& preset) const;
  void setSessionPreset(const std::string& preset);
  std::string sessionPreset() const;
  void startRunning();
  void stopRunning();
  bool isRunning() const;
  // Whether it ever ran (its preview then shows a picture).
  bool hasRun() const;

  // Tests: the camera sees these codes in one picture; every running session's outputs get
  // those of their types. Returns how many outputs were told.
  static size_t deliverCodesForTesting(const std::vector<MetadataObject>& objects);
  // The same for QR codes of these texts.
  static size_t deliverQRCodesForTesting(const std::vector<std::string>& texts);
  // A picture in which the camera read no code: every running metadata output gets an empty
  // report.
  static size_t deliverEmptyReportForTesting();
  // The current scene's frame to every running session's enabled video-data outputs;
  // returns how many took it (dropped ones not counted).
  static size_t deliverVideoFrameForTesting();
  static size_t runningSessionCount();

 private:
  void deliverFrame(const PixelBufferPtr& frame, double seconds, size_t* taken);
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
  std::vector<std::shared_ptr<CaptureOutput>> outputs_;
  std::string preset_ = kSessionPresetHigh;
  bool running_ = false, hasRun_ = false;
  gcd::TimerSource frameClock_;
};

// The session's picture: the current scene's frame (turned as the connection's orientation
// says; aspect fit or fill), else the test picture (aspect fill) or a dark picture once the
// session ran, frozen after it stopped; nothing before it first ran. It keeps its session.
class CaptureVideoPreviewLayer : public ui::Layer {
 public:
  std::string className() const override { return "AVCaptureVideoPreviewLayer"; }
  explicit CaptureVideoPreviewLayer(std::shared_ptr<CaptureSession> session) : session_(std::move(session)) {}
  const std::shared_ptr<CaptureSession>& session() const { return session_; }
  const std::shared_ptr<CaptureConnection>& connection() const { return connection_; }
  std::string videoGravity = kLayerVideoGravityResizeAspectFill;
  bool drawInContext(cg::Context&) override { return false; }
  void renderDynamicContent(cg::Context& ctx) override;
  // The picture changes with the session and the camera, not through the layer: a kept
  // frame of the screen is drawn afresh when it would differ from the one drawn last.
  bool dynamicContentChanged() const override;
  void dynamicContentDrawn() override;
  bool hasDynamicContent() const override { return true; }

 private:
  struct Shown {
    bool any = false;  // the session ran: a picture (perhaps the dark one)
    cg::ImagePtr frame;
    CaptureVideoOrientation orientation = CaptureVideoOrientation::Portrait;
  };
  Shown shownNow() const;
  std::shared_ptr<CaptureSession> session_;
  std::shared_ptr<CaptureConnection> connection_ = std::make_shared<CaptureConnection>();
  cg::ImagePtr frozen_;  // the picture shown when the session stopped
  bool haveFrozen_ = false, frozenIsFrame_ = false;
  std::optional<Shown> drawn_;
};

}  // namespace kits
