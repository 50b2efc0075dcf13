#pragma once
// Gesture recognisers: tap (with a number of taps), long press (minimum duration on the
// dispatch clock), pan, swipe and pinch, with their states, delegate hooks, simultaneous
// recognition and failure requirements. The window offers every touch to the
// recognisers of the touched view and its ancestors before the view sees it.
//
// Main thread only; timers are on the dispatch clock. The view owns its recognisers, a
// recogniser its actions (capture the view weakly); the delegate is held weakly.
//
//   auto tap = std::make_shared<ui::TapGestureRecognizer>([](ui::GestureRecognizer& g) {
//     if (g.state() == ui::GestureRecognized) openDetail();
//   });
//   tap->numberOfTapsRequired = 2;
//   row->addGestureRecognizer(tap);
#include <functional>
#include <memory>
#include <vector>

#include "View.h"
#include "dispatch/Timer.h"

namespace ui {

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
inline constexpr GestureState GestureRecognized = GestureState::Ended;

class GestureRecognizer;

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch&) { return true; }
  virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
};

class GestureRecognizer : public ns::Object {
 public:
  using Action = std::function<void(GestureRecognizer&)>;
  GestureRecognizer() = default;
  explicit GestureRecognizer(Action a) { addTarget(std::move(a)); }
  ~GestureRecognizer() override;
  std::string className() const override { return "UIGestureRecognizer"; }

  void addTarget(Action a) { targets_.push_back(std::move(a)); }
  void removeAllTargets() { targets_.clear(); }
  GestureState state() const { return state_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e);
  View* view() const { return view_; }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  bool cancelsTouchesInView = true;
  bool delaysTouchesBegan = false;

  // This recogniser waits until the other has failed, and fails when it recognises.
  void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

  // The centroid of the touches, in the view's coordinates.
  virtual cg::Point locationInView(const View* v) const;
  cg::Point locationOfTouch(size_t i, const View* v) const;
  size_t numberOfTouches() const;

  // Subclass hooks.
  virtual void touchesBegan(const TouchSet& touches, const Event& e);
  virtual void touchesMoved(const TouchSet& touches, const Event& e);
  virtual void touchesEnded(const TouchSet& touches, const Event& e);
  virtual void touchesCancelled(const TouchSet& touches, const Event& e);
  virtual void reset() {}
  // Stops pending timers when the recogniser fails.
  virtual void stopTimers() {}

  // Window plumbing.
  void attachTo(View* v) { view_ = v; }
  void trackTouch(const TouchPtr& t);
  const TouchSet& trackedTouches() const { return touches_; }
  // The tracked touches still down, in the order they came.
  TouchSet liveTouches() const;
  bool isActive() const {
    return state_ == GestureState::Possible || state_ == GestureState::Began || state_ == GestureState::Changed;
  }
  bool isWaiting() const { return waiting_; }
  // Back to possible once every tracked touch is gone and the state is final.
  void resetIfFinished();

 protected:
  void setState(GestureState s);
  void fail() { setState(GestureState::Failed); }
  // A cancelled touch: a gesture not yet begun fails, one under way is cancelled.
  void failOrCancel();
  // A view between a tracked touch's view and this recogniser's view (that one excluded)
  // keeps drags along the axis for itself (View::ownDragAxes).
  bool dragAxisOwnedBelow(bool horizontal) const;
  double now() const;
  std::weak_ptr<GestureRecognizer> weakSelf() {
    return std::static_pointer_cast<GestureRecognizer>(shared_from_this());
  }

 private:
  friend class Window;
  void callTargets();
  void failed();
  bool canBegin();
  void resolveAgainstOthers();
  bool simultaneousWith(GestureRecognizer& other);
  void dependencyFailed();

  std::vector<Action> targets_;
  GestureState state_ = GestureState::Possible;
  bool enabled_ = true;
  View* view_ = nullptr;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  TouchSet touches_;
  std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
  std::vector<std::weak_ptr<GestureRecognizer>> dependents_;
  bool waiting_ = false;
  GestureState pendingState_ = GestureState::Possible;
};
using GestureRecognizerPtr = std::shared_ptr<GestureRecognizer>;

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "UITapGestureRecognizer"; }
  int numberOfTapsRequired = 1;
  int numberOfTouchesRequired = 1;
  // The longest pause between taps, and how far a tap may wander.
  double maximumTapInterval = 0.35;
  double allowableMovement = 10;
  void touchesBegan(const TouchSet& t, const Event& e) override;
  void touchesMoved(const TouchSet& t, const Event& e) override;
  void touchesEnded(const TouchSet& t, const Event& e) override;
  void touchesCancelled(const TouchSet& t, const Event& e) override;
  void reset() override;
  void stopTimers() override { timer_.cancel(); }
  cg::Point locationInView(const View* v) const override;

 private:
  int taps_ = 0;
  cg::Point start_;
  cg::Point last_;
  gcd::TimerSource timer_;
};

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "UILongPressGestureRecognizer"; }
  double minimumPressDuration = 0.5;
  double allowableMovement = 10;
  int numberOfTouchesRequired = 1;
  void touchesBegan(const TouchSet& t, const Event& e) override;
  void touchesMoved(const TouchSet& t, const Event& e) override;
  void touchesEnded(const TouchSet& t, const Event& e) override;
  void touchesCancelled(const TouchSet& t, const Event& e) override;
  void reset() override;
  void stopTimers() override { timer_.cancel(); }

 private:
  cg::Point start_;
  gcd::TimerSource timer_;
};

class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "UIPanGestureRecognizer"; }
  size_t minimumNumberOfTouches = 1;
  size_t maximumNumberOfTouches = 1000;
  double hysteresis = 10;
  cg::Point translationInView(const View* v) const;
  void setTranslation(cg::Point t, const View* v);
  // Points per second, in the view's coordinates.
  cg::Point velocityInView(const View* v) const;
  void touchesBegan(const TouchSet& t, const Event& e) override;
  void touchesMoved(const TouchSet& t, const Event& e) override;
  void touchesEnded(const TouchSet& t, const Event& e) override;
  void touchesCancelled(const TouchSet& t, const Event& e) override;
  void reset() override;

 private:
  cg::Point origin_;     // window coordinates
  cg::Point last_;
  double lastTime_ = 0;
  cg::Point velocity_;   // window coordinates
};

enum SwipeDirection : unsigned { SwipeRight = 1, SwipeLeft = 2, SwipeUp = 4, SwipeDown = 8 };

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "UISwipeGestureRecognizer"; }
  unsigned direction = SwipeRight;
  int numberOfTouchesRequired = 1;
  double minimumDistance = 30;
  double maximumDuration = 0.6;
  void touchesBegan(const TouchSet& t, const Event& e) override;
  void touchesMoved(const TouchSet& t, const Event& e) override;
  void touchesEnded(const TouchSet& t, const Event& e) override;
  void touchesCancelled(const TouchSet& t, const Event& e) override;
  void reset() override;
  cg::Point locationInView(const View* v) const override;

 private:
  void check(bool ended);
  cg::Point start_;
  cg::Point last_;
  double startTime_ = 0;
};

class PinchGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string className() const override { return "UIPinchGestureRecognizer"; }
  double scale() const { return scale_; }
  void setScale(double s);
  double velocity() const { return velocity_; }
  void touchesBegan(const TouchSet& t, const Event& e) override;
  void touchesMoved(const TouchSet& t, const Event& e) override;
  void touchesEnded(const TouchSet& t, const Event& e) override;
  void touchesCancelled(const TouchSet& t, const Event& e) override;
  void reset() override;

 private:
  double distance() const;
  double base_ = 0;  // the distance that counts as scale 1
  double scale_ = 1;
  double velocity_ = 0;
  double lastTime_ = 0;
};

}  // namespace ui
