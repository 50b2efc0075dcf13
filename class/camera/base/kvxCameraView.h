#pragma once
// The photo overlay of the photo screen: the live camera picture over a frame picture, a faint
// ID-card outline and a bar of two buttons running the take / review / retake / confirm
// cycle; the accepted picture goes to its delegate. The camera is CameraImageHelper's (the
// front camera for picture kind 3, else the back one). The desktop has no camera unless the
// demo or a test puts one in; a host or a test may instead install a capture source whose
// pictures the shutter takes.
//
// Promises: main thread only; every wait (the still's 0.3 s, then 0.1 s polls) is on the
// dispatch clock; it never blocks on the camera.
//
//   auto cam = std::make_shared<kvxCameraView>();
//   cam->setDelegate(screen);        // a kvxCameraViewDelegate
//   screen->view()->addSubview(cam);
//   cam->nPicType = 0;
//   cam->setFrame(frame);            // the first frame builds the overlay and starts the camera
//   // 拍照 → review (重拍 / 确定) → 确定: delegate's kvxCameraView_didFinishWithInfo
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/Image.h"
#include "ui/Controls.h"
#include "ui/ViewController.h"
#include "ui/View.h"

class kvxCameraView;

class kvxCameraViewDelegate {
 public:
  virtual ~kvxCameraViewDelegate() = default;
  virtual void kvxCameraView_didFinishWithInfo(kvxCameraView& /*view*/, const std::shared_ptr<cg::Image>& /*picture*/) {}
  virtual void onBack() {}
};

// What a screen that opened a photo screen hears: the screen (to dismiss), the page-relative
// store path, the return URL and the picture.
class kvxCameraResultDelegate {
 public:
  virtual ~kvxCameraResultDelegate() = default;
  virtual void kvxCameraViewController_didFinishWithInfo(const std::shared_ptr<ui::ViewController>& photoScreen,
                                                         const std::string& storePath, const std::string& returnURL,
                                                         const std::shared_ptr<cg::Image>& picture) = 0;
  virtual void onCameraBack() {}
};

class kvxCameraView : public ui::View {
 public:
  explicit kvxCameraView(const cg::Rect& frame = cg::Rect());
  ~kvxCameraView() override;
  std::string className() const override { return "kvxCameraView"; }
  void setDelegate(std::weak_ptr<kvxCameraViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<kvxCameraViewDelegate> kvxDelegate() const { return delegate_.lock(); }

  // Applies the frame; the first non-empty one builds the overlay and starts the camera,
  // later ones move the preview host, the outline and the buttons.
  void setFrame(const cg::Rect& f) override;
  // The action of both buttons.
  void OnButton(ui::Button* button);
  // Picks up a finished still (polled after the shutter).
  void DealData();
  // The shutter in preview; what the right button does there.
  void takePicture();

  // The pictures the shutter takes instead of the camera's; nullptr: the camera's again.
  using Source = std::function<std::shared_ptr<cg::Image>(int64_t picType)>;
  static void setCaptureSource(Source source);

  std::shared_ptr<ui::View> imageView;  // host of the camera preview
  std::shared_ptr<ui::ImageView> sfzImageView, frameImageView;
  std::shared_ptr<ui::Button> BtnLeft, BtnRight;
  // The shutter: the right button.
  std::shared_ptr<ui::Button> btnShutter;
  // 3: the front camera and no frame picture; 0: the emblem-side outline, else the portrait one.
  int32_t nPicType = 1;
  std::string nsURL;
  cg::ImagePtr pImage;
  // 0 preview, 1 review.
  int32_t nType = 0;

 private:
  void build();
  void layOut();
  void toPreview();
  void restartCameraSoon();
  std::weak_ptr<kvxCameraViewDelegate> delegate_;
  bool built_ = false, outlineRemoved_ = false;
  cg::ImagePtr fromSource_;
};
