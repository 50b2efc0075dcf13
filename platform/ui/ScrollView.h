#pragma once
// The scroll view: content size, offset (set at once or animated), insets, paging,
// bounces, directional lock, zoom, and its delegate callbacks. Drags come from its pan
// recogniser; deceleration, paging and animated offsets run on the dispatch clock.
//
// Main thread only; the delegate is held weakly, the observers strongly (capture weakly in
// them). Animated offsets and deceleration are driven by the test clock in tests.
//
//   auto scroll = std::make_shared<ui::ScrollView>(cg::Rect(0, 0, 320, 480));
//   scroll->setContentSize(cg::Size(320, 1200));
//   scroll->setDelegate(screen);  // a ui::ScrollViewDelegate the screen owns
//   scroll->setContentOffset(cg::Point(0, 300), true);
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Gesture.h"
#include "View.h"
#include "dispatch/Timer.h"

namespace ui {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  // The target may be changed.
  virtual void scrollViewWillEndDragging(ScrollView&, cg::Point /*velocity*/, cg::Point* /*targetContentOffset*/) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
  virtual View* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
  virtual void scrollViewWillBeginZooming(ScrollView&, View*) {}
  virtual void scrollViewDidZoom(ScrollView&) {}
  virtual void scrollViewDidEndZooming(ScrollView&, View*, double /*scale*/) {}
  virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
  virtual void scrollViewDidScrollToTop(ScrollView&) {}
};

// A subview told of its scroll view's offset changes and ended drags, after the delegate
// (the pull-to-refresh header and footer hang on it without taking the delegate).
class ScrollViewAttachment {
 public:
  virtual ~ScrollViewAttachment() = default;
  virtual void scrollViewDidScrollAttached(ScrollView&) {}
  virtual void scrollViewDidEndDraggingAttached(ScrollView&) {}
};

class ScrollView : public View {
 public:
  explicit ScrollView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "UIScrollView"; }

  cg::Size contentSize() const { return contentSize_; }
  void setContentSize(cg::Size s);
  cg::Point contentOffset() const { return bounds().origin; }
  void setContentOffset(cg::Point p);
  void setContentOffset(cg::Point p, bool animated);
  cg::EdgeInsets contentInset() const { return inset_; }
  void setContentInset(const cg::EdgeInsets& in);
  cg::EdgeInsets scrollIndicatorInsets;
  bool pagingEnabled = false;
  bool bounces = true;
  bool alwaysBounceVertical = false;
  bool alwaysBounceHorizontal = false;
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool e);
  bool showsHorizontalScrollIndicator = true;
  bool showsVerticalScrollIndicator = true;
  bool directionalLockEnabled = false;
  bool scrollsToTop = true;
  bool delaysContentTouches = true;
  bool canCancelContentTouches = true;
  // Per millisecond: 0.998 normal, 0.99 fast.
  double decelerationRate = 0.998;
  static constexpr double DecelerationRateNormal = 0.998;
  static constexpr double DecelerationRateFast = 0.99;

  double minimumZoomScale = 1, maximumZoomScale = 1;
  double zoomScale() const { return zoomScale_; }
  void setZoomScale(double s, bool animated = false);
  void zoomToRect(const cg::Rect& r, bool animated);
  bool bouncesZoom = true;

  void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

  // Key-value observation of the content offset: each observer is told the old and the new
  // offset after every change (after the delegate), in the order they were added; the
  // token removes one. An observer may remove itself or others while it is told.
  using ContentOffsetObserver = std::function<void(ScrollView&, cg::Point oldOffset, cg::Point newOffset)>;
  int64_t addContentOffsetObserver(ContentOffsetObserver fn);
  void removeContentOffsetObserver(int64_t token);
  size_t contentOffsetObserverCount() const { return offsetObservers_.size(); }
  // The same for the content size: told the old and the new size after a change.
  using ContentSizeObserver = std::function<void(ScrollView&, cg::Size oldSize, cg::Size newSize)>;
  int64_t addContentSizeObserver(ContentSizeObserver fn);
  void removeContentSizeObserver(int64_t token);
  size_t contentSizeObserverCount() const { return sizeObservers_.size(); }

  bool isTracking() const { return tracking_; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  bool isZooming() const { return zooming_; }
  PanGestureRecognizer* panGestureRecognizer() const { return pan_.get(); }
  PinchGestureRecognizer* pinchGestureRecognizer() const { return pinch_.get(); }

  // Offsets the content may rest at.
  cg::Point minimumContentOffset() const;
  cg::Point maximumContentOffset() const;
  void flashScrollIndicators() {}
  void scrollRectToVisible(const cg::Rect& r, bool animated);

  // Content touches: asked when a touch starts in a subview; returning false keeps it
  // from the subview.
  virtual bool touchesShouldBegin(const TouchSet& touches, const Event& e, View* contentView);
  virtual bool touchesShouldCancelInContentView(View* view);

  bool gestureRecognizerShouldBegin(GestureRecognizer& g) override;

 protected:
  // Subclasses told of every offset change (after the delegate).
  virtual void contentOffsetChanged() {}

 private:
  void handlePan(PanGestureRecognizer& g);
  void handlePinch(PinchGestureRecognizer& g);
  void stopMotion();
  void tellAttachments(bool endedDrag);
  void animateOffset(cg::Point target, double duration, bool decelerate, int kind);
  cg::Point clamp(cg::Point p) const;
  View* zoomView();
  void applyZoom(double s);

  cg::Size contentSize_;
  cg::EdgeInsets inset_;
  bool scrollEnabled_ = true;
  std::weak_ptr<ScrollViewDelegate> delegate_;
  std::vector<std::pair<int64_t, std::shared_ptr<ContentOffsetObserver>>> offsetObservers_;
  std::vector<std::pair<int64_t, std::shared_ptr<ContentSizeObserver>>> sizeObservers_;
  int64_t nextObserverToken_ = 1;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<PinchGestureRecognizer> pinch_;
  bool tracking_ = false, dragging_ = false, decelerating_ = false, zooming_ = false;
  cg::Point dragStart_;
  int lockAxis_ = 0;  // 0 none, 1 horizontal, 2 vertical
  double zoomScale_ = 1, zoomStart_ = 1;
  gcd::TimerSource motion_;
  cg::Point motionTarget_;  // where the running motion comes to rest
};
using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace ui
