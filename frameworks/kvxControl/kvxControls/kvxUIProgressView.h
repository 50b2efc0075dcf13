#pragma once
// The application-wide busy overlay: a translucent dark box in the middle of the key window
// with a spinning two-colour ring and a message. Shows are counted, so nested users share one
// overlay that goes when the last one hides it; a tap dismisses it at once and tells the
// delegate that the user cancelled. Show and hide may be called from any thread.
//
//   kvxUIProgressView::showWithMsg("正在加载...", owner);  // owner hears a cancelling tap
//   ...
//   kvxUIProgressView::hidden();  // the overlay goes with the last hide
#include <cstdint>
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/Layer.h"
#include "ui/View.h"

class kvxUIProgressView;

class kvxUIProgressViewDelegate {
 public:
  virtual ~kvxUIProgressViewDelegate() = default;
  virtual void kvxUIProgressViewCancel(kvxUIProgressView& /*overlay*/) = 0;
};

class kvxUIProgressView : public ui::View {
 public:
  explicit kvxUIProgressView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxUIProgressView"; }

  // Each posts its work to the main queue; the orientation is not used.
  static void showWithMsg(const std::string& msg);
  static void showWithMsg(const std::string& msg, std::weak_ptr<ns::Object> delegate);
  static void showWithMsg(const std::string& msg, int64_t orientation);
  static void showWithMsg(const std::string& msg, std::weak_ptr<ns::Object> delegate, int64_t orientation);
  static void hidden();
  // The overlay while one is up (main thread).
  static std::shared_ptr<kvxUIProgressView> sharedOverlay();
  static void resetForTests();

  void setTransformForCurrentOrientation(bool animated);
  void layoutSubviews() override;
  void drawRect(const cg::Rect& rect) override;
  void touchesEnded(const ui::TouchSet& t, const ui::Event& e) override;

  int32_t nCount = 0;
  std::string nsShowMsg = "正在处理,请稍候...";
  std::weak_ptr<ns::Object> kvxdelegate;
  std::shared_ptr<ui::Label> pLabel;
  std::shared_ptr<ui::ShapeLayer> bottomShapeLayer, ovalShapeLayer;
  std::shared_ptr<ui::View> pIndicator;
  cg::Size szSize;
  int64_t nMargin = 20;
  cg::AffineTransform rotationTransform;

  static constexpr const char* kRingAnimationKey = "kvxRingAnimation";

 private:
  static void showOnMain(const std::string& msg, std::weak_ptr<ns::Object> delegate);
  void startRing();
};
