/*
 * Runs the take, review, retake and confirm cycle of the photo overlay. The first usable frame
 * builds the subviews and starts the camera; later frames just lay them out again. Both buttons
 * arrive in OnButton, where nType decides what they mean. The shutter takes a picture from the
 * installed source or asks CameraImageHelper for a still, and DealData collects it later on the
 * main queue, moving to review or back to preview.
 */
#include "kvxCameraView.h"

#include "CameraImageHelper.h"
#include "KVXUIBaseViewController.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewPrivate.h"

namespace {
// A function-local static, so it is ready even when first used during static initialisation.
kvxCameraView::Source& cameraSource() {
  static kvxCameraView::Source s;
  return s;
}
[[maybe_unused]] const bool kCameraSourceReset =
    gcd::registerTestReset("kvxCameraView", [] { kvxCameraView::setCaptureSource(nullptr); });

constexpr double kBarHeight = 50, kOutlineWidth = 248, kOutlineHeight = 393;
cg::Color shutterBlue() { return cg::Color::rgb255(34, 135, 214); }
// The platform's dark and light text colours.
cg::Color darkText() { return cg::Color::black(); }
cg::Color lightText() { return cg::Color::white(1, 0.6); }
}  // namespace

// The base gets an empty rect so that a usable frame goes through setFrame. Such a frame builds at
// once with nPicType still at its default of 1; for another kind, construct without a frame, set
// nPicType, then set the frame.
kvxCameraView::kvxCameraView(const cg::Rect& frame) : ui::View(cg::Rect()) {
  setBackgroundColor(cg::Color::black());
  nType = 0;
  if (!frame.isEmpty()) setFrame(frame);
}

kvxCameraView::~kvxCameraView() { pImage.reset(); }

void kvxCameraView::setCaptureSource(Source source) { cameraSource() = std::move(source); }

void kvxCameraView::setFrame(const cg::Rect& f) {
  ui::View::setFrame(f);
  if (f.isNull() || f.isEmpty()) return;
  if (!built_) build();
  layOut();
}

// Runs once per view. nPicType is read here for the camera, the frame picture and the outline, so
// changing it later does not alter those. Subviews are added from back to front: preview host,
// frame picture, outline, buttons.
void kvxCameraView::build() {
  built_ = true;
  const cg::Rect b = bounds();
  imageView = std::make_shared<ui::View>(cg::Rect(b.origin.x, b.origin.y, b.width(), b.height() - kBarHeight));
  imageView->setBackgroundColor(cg::Color::black());
  addSubview(imageView);
  frameImageView = std::make_shared<ui::ImageView>(b);
  frameImageView->setImage(imageKvxNamed("background.png"));
  frameImageView->setUserInteractionEnabled(false);
  frameImageView->setHidden(nPicType == 3);
  addSubview(frameImageView);
  CameraImageHelper::FlipBack(nPicType != 3);
  CameraImageHelper::startRunning();
  CameraImageHelper::embedPreviewInView(*imageView);

  sfzImageView = std::make_shared<ui::ImageView>(cg::Rect(0, 0, kOutlineWidth, kOutlineHeight));
  sfzImageView->setAlpha(0.18);
  sfzImageView->setImage(cg::Image::named(nPicType == 0 ? "idcard3.png" : "idcard2.png"));
  sfzImageView->setUserInteractionEnabled(false);
  addSubview(sfzImageView);

  auto action = [this](ui::Control& c, const ui::Event*) { OnButton(dynamic_cast<ui::Button*>(&c)); };
  BtnLeft = ui::Button::buttonWithType(ui::ButtonType::Custom);
  setKvxBackgroundImage(*BtnLeft, imageKvxNamed("kvxDialogCancel.png"));
  BtnLeft->setBackgroundColor(cg::Color::clear());
  setKvxTitle(*BtnLeft, "返回");
  setKvxTitleColor(*BtnLeft, darkText());
  BtnLeft->addTarget(this, action, ui::ControlEventTouchUpInside);
  addSubview(BtnLeft);
  BtnRight = ui::Button::buttonWithType(ui::ButtonType::Custom);
  BtnRight->setBackgroundColor(shutterBlue());
  setKvxTitle(*BtnRight, "拍照");
  setKvxTitleColor(*BtnRight, lightText());
  BtnRight->addTarget(this, action, ui::ControlEventTouchUpInside);
  addSubview(BtnRight);
  btnShutter = BtnRight;
}

void kvxCameraView::layOut() {
  const cg::Rect b = bounds();
  const double x = b.origin.x, y = b.origin.y, w = b.width(), h = b.height();
  imageView->setFrame(cg::Rect(x, y, w, h - kBarHeight));
  // The process-wide layout size, not the view's own.
  const kvxLayoutSize layout = kvxGetLayoutSize();
  // For a 320 x 548 layout this gives x = (320 - 248) / 2 = 36 and y = (548 - 506) / 2 = 21.
  sfzImageView->setFrame(cg::Rect((layout.width - kOutlineWidth) / 2.0, (layout.height - 506) / 2.0, kOutlineWidth,
                                  kOutlineHeight));
  // For a view of 320 x 504, top is 454 + 5 = 459 and each button is (320 - 30) / 2 = 145 wide, so
  // the right one starts at 165.
  const double top = y + (h - kBarHeight) + 5, bw = (w - 30) / 2;
  BtnLeft->setFrame(cg::Rect(10, top, bw, 40));
  BtnRight->setFrame(cg::Rect(bw + 20, top, bw, 40));
}

void kvxCameraView::OnButton(ui::Button* button) {
  if (!button || !built_) return;
  if (nType == 0) {
    if (button == BtnRight.get()) {
      takePicture();
    } else if (button == BtnLeft.get()) {
      CameraImageHelper::stopRunning();
      if (auto d = delegate_.lock()) d->onBack();
    }
    return;
  }
  if (button == BtnRight.get()) {
    // Confirm: the state stays review, so confirming again hands the same picture again.
    if (pImage)
      if (auto d = delegate_.lock()) d->kvxCameraView_didFinishWithInfo(*this, pImage);
  } else if (button == BtnLeft.get()) {
    toPreview();
    // The flag keeps the outline from being inserted again when it is already in place. It goes
    // back directly above the frame picture, below the buttons.
    if (outlineRemoved_) {
      insertSubviewAbove(sfzImageView, frameImageView.get());
      outlineRemoved_ = false;
    }
    restartCameraSoon();
  }
}

void kvxCameraView::takePicture() {
  if (!built_) return;
  CameraImageHelper::startRunning();
  // The source is asked at each shutter press, and a null answer falls back to the camera.
  fromSource_ = cameraSource() ? cameraSource()(nPicType) : nullptr;
  if (!fromSource_) CameraImageHelper::CaptureStillImage();
  sfzImageView->removeFromSuperview();
  // A failed still returns to preview with the outline still off; it comes back with a retake from
  // review.
  outlineRemoved_ = true;
  std::weak_ptr<kvxCameraView> weak = std::static_pointer_cast<kvxCameraView>(shared_from_this());
  gcd::after(gcd::seconds(static_cast<float>(0.3)), gcd::mainQueue(), [weak] {
    if (auto self = weak.lock()) self->DealData();
  });
}

// Re-arms itself every 0.1 s while the camera is still capturing. A picture from the source skips
// the wait.
void kvxCameraView::DealData() {
  if (!fromSource_ && CameraImageHelper::isCapturingStillImage()) {
    std::weak_ptr<kvxCameraView> weak = std::static_pointer_cast<kvxCameraView>(shared_from_this());
    gcd::after(gcd::seconds(0.1), gcd::mainQueue(), [weak] {
      if (auto self = weak.lock()) self->DealData();
    });
    return;
  }
  CameraImageHelper::stopRunning();
  // A failed still overwrites the previous picture too, so review is entered only with a fresh
  // one.
  pImage = fromSource_ ? fromSource_ : CameraImageHelper::image();
  fromSource_.reset();
  if (pImage) {
    nType = 1;
    setKvxTitle(*BtnLeft, "重拍");
    setKvxTitle(*BtnRight, "确定");
    BtnRight->setBackgroundColor(cg::Color::red());
    return;
  }
  toPreview();
  restartCameraSoon();
}

// Resets state and titles only; the outline and the camera are left to the caller.
void kvxCameraView::toPreview() {
  nType = 0;
  setKvxTitle(*BtnLeft, "取消");
  setKvxTitle(*BtnRight, "拍照");
  BtnRight->setBackgroundColor(shutterBlue());
}

void kvxCameraView::restartCameraSoon() {
  std::weak_ptr<kvxCameraView> weak = std::static_pointer_cast<kvxCameraView>(shared_from_this());
  // Deferred to a later turn of the main queue, with a weak reference so a pending restart does
  // not keep a closed overlay alive. The preview is embedded again after the start.
  gcd::async(gcd::mainQueue(), [weak] {
    auto self = weak.lock();
    if (!self || !self->imageView) return;
    CameraImageHelper::startRunning();
    CameraImageHelper::embedPreviewInView(*self->imageView);
  });
}
