#pragma once
// The camera and its capture session, as far as the scanners use them: the default video
// device, an input made from it, a session with metadata outputs that report machine-read
// codes, and a preview layer. The desktop has no camera: there is none unless a test (or the
// demo) puts one in, an input from no camera (or with access refused) fails with an error,
// and what the camera "sees" is what a test hands deliverCodesForTesting: each running
// session's metadata outputs get the codes of the types they asked for, on the queue their
// owner chose. The preview draws the test's frame picture, or a dark picture, once its
// session has run; after a stop the last picture stays (frozen).
//
// Promises: a stopped session delivers nothing more (a delivery already on its way to the
// queue still arrives); sessions are thread-safe to start and stop from any queue; the
// output holds its delegate weakly.
//
//   kits::CaptureError error;
//   auto input = kits::CaptureDeviceInput::deviceInputWithDevice(
//       kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo), &error);
//   if (!input) log(error.description);
//   auto session = std::make_shared<kits::CaptureSession>();
//   session->addInput(input);
//   auto output = std::make_shared<kits::CaptureMetadataOutput>();
//   session->addOutput(output);
//   output->setMetadataObjectsDelegate(reader, gcd::createSerialQueue("ScanQRCodeQueue"));
//   output->setMetadataObjectTypes({kits::kMetadataObjectTypeQRCode});
//   session->startRunning();
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/Queue.h"
#include "foundation/Value.h"
#include "graphics/Image.h"
#include "ui/Layer.h"

namespace kits {

inline constexpr const char* kMediaTypeVideo = "vide";
inline constexpr const char* kMetadataObjectTypeQRCode = "org.iso.QRCode";
inline constexpr const char* kMetadataObjectTypeEAN13Code = "org.gs1.EAN-13";
inline constexpr const char* kLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";

// Numbered as the platform numbers them.
enum class CameraAuthorization : int32_t { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

struct CaptureError {
  int64_t code = 0;
  std::string description;
};

class CaptureDevice : public ns::Object {
 public:
  std::string className() const override { return "AVCaptureDevice"; }
  // The camera, or nullptr when the machine has none (the default here).
  static std::shared_ptr<CaptureDevice> defaultDeviceWithMediaType(const std::string& mediaType);
  static CameraAuthorization authorizationStatusForMediaType(const std::string& mediaType);
  const std::string& uniqueID() const { return uniqueID_; }
  const std::string& localizedName() const { return name_; }

  // Tests and the demo: a camera is there (authorised unless said otherwise), or none.
  static void setCameraForTesting(bool present);
  static void setAuthorizationForTesting(CameraAuthorization status);
  // What the preview shows while a session runs (nullptr: a dark picture).
  static void setFrameForTesting(cg::ImagePtr frame);
  static cg::ImagePtr frameForTesting();
  static void resetForTesting();

  CaptureDevice(std::string id, std::string name) : uniqueID_(std::move(id)), name_(std::move(name)) {}

 private:
  std::string uniqueID_, name_;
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

// One machine-read code of a picture.
struct MetadataObject {
  std::string type;
  std::string stringValue;
};

class CaptureMetadataOutputObjectsDelegate {
 public:
  virtual ~CaptureMetadataOutputObjectsDelegate() = default;
  // The codes of one picture, in the order the camera read them (on the delegate's queue).
  virtual void captureOutput_didOutputMetadataObjects(const std::vector<MetadataObject>& objects) = 0;
};

class CaptureSession;

class CaptureMetadataOutput : public ns::Object {
 public:
  std::string className() const override { return "AVCaptureMetadataOutput"; }
  void setMetadataObjectsDelegate(std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate, gcd::QueuePtr queue);
  // The types the camera can read once the output is on a session with an input.
  std::vector<std::string> availableMetadataObjectTypes() const;
  void setMetadataObjectTypes(std::vector<std::string> types);
  std::vector<std::string> metadataObjectTypes() const;
  gcd::QueuePtr metadataObjectsCallbackQueue() const;

 private:
  friend class CaptureSession;
  // Posts the objects of its types to its delegate's queue; whether any was posted.
  bool deliver(const std::vector<MetadataObject>& objects);
  mutable std::mutex mutex_;
  std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate_;
  gcd::QueuePtr queue_;
  std::vector<std::string> types_;
  std::weak_ptr<CaptureSession> session_;
};

class CaptureSession : public ns::Object {
 public:
  std::string className() const override { return "AVCaptureSession"; }
  CaptureSession() = default;
  ~CaptureSession() override;
  bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
  void addInput(const std::shared_ptr<CaptureDeviceInput>& input);
  bool canAddOutput(const std::shared_ptr<CaptureMetadataOutput>& output) const;
  void addOutput(const std::shared_ptr<CaptureMetadataOutput>& output);
  bool hasInput() const;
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
  static size_t runningSessionCount();

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
  std::vector<std::shared_ptr<CaptureMetadataOutput>> outputs_;
  bool running_ = false, hasRun_ = false;
};

// The session's picture: the test frame (aspect fill) or a dark picture once the session
// ran, frozen after it stopped; nothing before it first ran. It keeps its session.
class CaptureVideoPreviewLayer : public ui::Layer {
 public:
  std::string className() const override { return "AVCaptureVideoPreviewLayer"; }
  explicit CaptureVideoPreviewLayer(std::shared_ptr<CaptureSession> session) : session_(std::move(session)) {}
  const std::shared_ptr<CaptureSession>& session() const { return session_; }
  std::string videoGravity = kLayerVideoGravityResizeAspectFill;
  bool drawInContext(cg::Context&) override { return false; }
  void renderDynamicContent(cg::Context& ctx) override;
  // The picture changes with the session and the camera, not through the layer: a kept
  // frame of the screen is drawn afresh when it would differ from the one drawn last.
  bool dynamicContentChanged() const override;
  void dynamicContentDrawn() override;

 private:
  struct Shown {
    bool any = false;  // the session ran: a picture (perhaps the dark one)
    cg::ImagePtr frame;
  };
  Shown shownNow() const;
  std::shared_ptr<CaptureSession> session_;
  cg::ImagePtr frozen_;  // the picture shown when the session stopped
  bool haveFrozen_ = false;
  std::optional<Shown> drawn_;
};

}  // namespace kits
