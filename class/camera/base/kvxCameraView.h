#pragma once
// The capture view of the photo screens: a preview area with a shutter button ("拍照") that
// takes a picture of the kind asked for (0 the front of an identity card, 1 any other) and
// hands it to its delegate. The desktop has no camera: the picture comes from the capture
// source (a plain frame unless the host or a test installs one). Main queue only.
//
//   auto cam = std::make_shared<kvxCameraView>(frame);
//   cam->setDelegate(screen);        // a kvxCameraViewDelegate
//   cam->nPicType = 0;
//   cam->takePicture();              // delegate: kvxCameraView_didFinishWithInfo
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
  std::string className() const override { return "kvxCameraView"; }
  void setDelegate(std::weak_ptr<kvxCameraViewDelegate> d) { delegate_ = std::move(d); }
  // Takes a picture from the capture source and hands it on.
  void takePicture();
  void layoutSubviews() override;

  // The pictures the view takes; nullptr restores the plain frame.
  using Source = std::function<std::shared_ptr<cg::Image>(int64_t picType)>;
  static void setCaptureSource(Source source);

  std::string nsURL;
  int64_t nPicType = 1;
  std::shared_ptr<ui::Button> btnShutter;

 private:
  std::weak_ptr<kvxCameraViewDelegate> delegate_;
};
