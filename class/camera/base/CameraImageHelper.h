#pragma once
// The process-wide camera of the photo overlay: one capture session at the photo preset with
// a JPEG still output, a preview layer that can be put into any view, back/front switching
// and asynchronous stills. The class operations forward to the shared instance, made on first
// use and kept until the process ends (a test resets it).
//
// Promises: main thread for the preview and switching; a still's completion runs on the
// camera's still queue and writes `image` under a lock, so the main thread reads it safely;
// nothing here waits for a still (callers poll isCapturingStillImage on the main queue).
//
//   CameraImageHelper::FlipBack(true);
//   CameraImageHelper::startRunning();
//   CameraImageHelper::embedPreviewInView(*host);
//   CameraImageHelper::CaptureStillImage();
//   // later, on the main queue: if (!CameraImageHelper::isCapturingStillImage()) use(CameraImageHelper::image());
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/Value.h"
#include "graphics/Image.h"
#include "kits/Camera.h"
#include "ui/View.h"
#include "ui/Window.h"

class CameraImageHelper : public ns::Object {
 public:
  std::string className() const override { return "CameraImageHelper"; }
  static std::shared_ptr<CameraImageHelper> sharedInstance();
  static void resetForTesting();

  // Class operations on the shared instance.
  static void startRunning();
  static void stopRunning();
  static cg::ImagePtr image();
  static void CaptureStillImage();
  static void CaptureImageWithFaceDetech();
  static void embedPreviewInView(ui::View& view);
  static void changePreviewOrientation(ui::InterfaceOrientation orientation);
  static void Flip();
  static void FlipBack(bool back);
  static bool isCapturingStillImage();

  // The instance's own.
  // A still tagged "down" from the front camera, else tagged g_orientation (the picture's
  // own orientation dropped: a back-camera still keeps the sensor's landscape layout).
  void Captureimage();
  // A still left as decoded.
  void CaptureimageForFaceDetech();
  void embedPreview(ui::View& view);
  void changeOrientation(ui::InterfaceOrientation orientation);
  void OnFlip();
  void OnFlipBack(bool back);
  // The first camera at the position, or nullptr.
  static std::shared_ptr<kits::CaptureDevice> cameraWithPosition(kits::CaptureDevicePosition position);
  // "拍摄照片失败，请重新拍摄" in the framework's message box; clears image.
  void ShowError();

  std::shared_ptr<kits::CaptureSession> session() const;
  std::shared_ptr<kits::CaptureStillImageOutput> captureOutput() const;
  cg::ImagePtr currentImage() const;
  void setImage(cg::ImagePtr image);
  const std::shared_ptr<kits::CaptureVideoPreviewLayer>& preview() const { return preview_; }
  // 0 up (the start), 1 down: the tag of back-camera stills.
  int64_t g_orientation = 0;

  CameraImageHelper();

 private:
  void capture(bool retag);
  void switchTo(kits::CaptureDevicePosition position);
  mutable std::mutex mutex_;
  std::shared_ptr<kits::CaptureSession> session_;
  std::shared_ptr<kits::CaptureStillImageOutput> output_;
  cg::ImagePtr image_;
  std::shared_ptr<kits::CaptureVideoPreviewLayer> preview_;
};
