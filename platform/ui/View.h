#pragma once
// The view tree: frame, bounds, centre and transform over a layer, subviews, tags, the
// layout and display passes, point conversion, hit testing, touches and the responder
// chain, and the view animation blocks on the dispatch clock.
//
// Main thread only (nothing here locks); the display pass runs on the main queue. A view owns
// its subviews and gesture recognisers; its superview and controller are not owned.
//
//   auto box = ui::View::make(cg::Rect(0, 0, 320, 44));
//   box->setBackgroundColor(cg::Color::white());
//   auto line = ui::View::make(cg::Rect(0, 43, 320, 1));
//   line->setTag(7);
//   box->addSubview(line);  // box->viewWithTag(7) == line.get()
//   ui::View::animate(0.25, [&] { line->setAlpha(0); });
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Layer.h"
#include "foundation/Value.h"
#include "graphics/Color.h"
#include "graphics/Geometry.h"

namespace ui {

class View;
class Window;
class GestureRecognizer;
using ViewPtr = std::shared_ptr<View>;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch : public ns::Object {
 public:
  std::string className() const override { return "UITouch"; }
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
  double timestamp = 0;  // seconds on the dispatch clock
  std::weak_ptr<View> view;
  std::weak_ptr<Window> window;
  // Both in window coordinates.
  cg::Point windowLocation;
  cg::Point previousWindowLocation;
  // The gesture recognisers the touch was offered to.
  std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
  // Set once a recogniser took the touch away from its view.
  bool cancelledForView = false;

  // In the view's coordinates (window coordinates for nullptr).
  cg::Point locationInView(const View* v) const;
  cg::Point previousLocationInView(const View* v) const;
};
using TouchPtr = std::shared_ptr<Touch>;
using TouchSet = std::vector<TouchPtr>;

class Event {
 public:
  double timestamp = 0;
  TouchSet allTouches;
  TouchSet touchesForView(const View* v) const;
};

class Responder : public ns::Object {
 public:
  std::string className() const override { return "UIResponder"; }
  virtual Responder* nextResponder() const { return nullptr; }
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool becomeFirstResponder();
  virtual bool canResignFirstResponder() const { return true; }
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // The custom keyboard and the bar above it, shown while this responder is first.
  virtual std::shared_ptr<View> inputView() const { return nullptr; }
  virtual std::shared_ptr<View> inputAccessoryView() const { return nullptr; }
  // Whether becoming first responder brings up the keyboard (text inputs, input views).
  virtual bool showsKeyboard() const { return inputView() != nullptr; }

  // Touches climb the responder chain unless a responder handles them.
  virtual void touchesBegan(const TouchSet& touches, const Event& e);
  virtual void touchesMoved(const TouchSet& touches, const Event& e);
  virtual void touchesEnded(const TouchSet& touches, const Event& e);
  virtual void touchesCancelled(const TouchSet& touches, const Event& e);

  // The responder that is first in the key window, if any.
  static Responder* currentFirstResponder();
};

// Autoresizing mask bits as the platform numbers them.
enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  FlexibleLeftMargin = 1,
  FlexibleWidth = 2,
  FlexibleRightMargin = 4,
  FlexibleTopMargin = 8,
  FlexibleHeight = 16,
  FlexibleBottomMargin = 32
};

enum class ContentMode {
  ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
  TopLeft, TopRight, BottomLeft, BottomRight
};

// View animation options (the bits the screens use).
enum AnimationOptions : unsigned {
  AnimationOptionNone = 0,
  AnimationOptionAllowUserInteraction = 1 << 1,
  AnimationOptionBeginFromCurrentState = 1 << 2,
  AnimationOptionRepeat = 1 << 3,
  AnimationOptionAutoreverse = 1 << 4,
  AnimationOptionCurveEaseInOut = 0 << 16,
  AnimationOptionCurveEaseIn = 1 << 16,
  AnimationOptionCurveEaseOut = 2 << 16,
  AnimationOptionCurveLinear = 3 << 16,
};
enum class AnimationCurve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

// The begin/commit form's delegate: told when the named animation stops.
class ViewAnimationDelegate {
 public:
  virtual ~ViewAnimationDelegate() = default;
  virtual void animationWillStart(const std::string& /*animationID*/, void* /*context*/) {}
  virtual void animationDidStop(const std::string& /*animationID*/, bool /*finished*/, void* /*context*/) {}
};

class View : public Responder, public LayerDelegate, public AnimationDelegate {
 public:
  explicit View(const cg::Rect& frame = cg::Rect());
  ~View() override;
  std::string className() const override { return "UIView"; }
  template <class T = View, class... A>
  static std::shared_ptr<T> make(A&&... args) {
    return std::make_shared<T>(std::forward<A>(args)...);
  }

  // --- geometry ---
  cg::Rect frame() const { return layer_->frame(); }
  virtual void setFrame(const cg::Rect& f);
  cg::Rect bounds() const { return layer_->bounds(); }
  virtual void setBounds(const cg::Rect& b);
  cg::Point center() const { return layer_->position(); }
  virtual void setCenter(cg::Point c);
  cg::AffineTransform transform() const { return layer_->affineTransform(); }
  virtual void setTransform(const cg::AffineTransform& t);

  const LayerPtr& layer() const { return layer_; }

  // --- tree ---
  // Empty while the superview is still being constructed; superviewPtr() is set then too.
  std::shared_ptr<View> superview() const;
  View* superviewPtr() const { return superview_; }
  const std::vector<ViewPtr>& subviews() const { return subviews_; }
  Window* window() const;
  void addSubview(const ViewPtr& v);
  void insertSubview(const ViewPtr& v, size_t index);
  void insertSubviewAbove(const ViewPtr& v, const View* sibling);
  void insertSubviewBelow(const ViewPtr& v, const View* sibling);
  void bringSubviewToFront(const View* v);
  void sendSubviewToBack(const View* v);
  void exchangeSubviews(size_t i, size_t j);
  virtual void removeFromSuperview();
  bool isDescendantOfView(const View* v) const;
  // This view or the first descendant (depth first) with the tag.
  View* viewWithTag(int64_t tag);
  template <class T>
  T* viewWithTagAs(int64_t tag) {
    return dynamic_cast<T*>(viewWithTag(tag));
  }
  std::shared_ptr<View> sharedViewWithTag(int64_t tag);

  virtual void willMoveToSuperview(View* /*newSuperview*/) {}
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* /*newWindow*/) {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* /*v*/) {}
  virtual void willRemoveSubview(View* /*v*/) {}

  // --- properties ---
  int64_t tag() const { return tag_; }
  void setTag(int64_t t) { tag_ = t; }
  bool isHidden() const { return layer_->isHidden(); }
  virtual void setHidden(bool h);
  double alpha() const { return layer_->opacity(); }
  virtual void setAlpha(double a) { layer_->setOpacity(a); }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool o) { opaque_ = o; }
  std::optional<cg::Color> backgroundColor() const { return background_; }
  virtual void setBackgroundColor(std::optional<cg::Color> c);
  bool clipsToBounds() const { return layer_->masksToBounds(); }
  void setClipsToBounds(bool c) { layer_->setMasksToBounds(c); }
  bool isUserInteractionEnabled() const { return userInteraction_; }
  void setUserInteractionEnabled(bool e) { userInteraction_ = e; }
  bool isMultipleTouchEnabled() const { return multipleTouch_; }
  void setMultipleTouchEnabled(bool e) { multipleTouch_ = e; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }
  unsigned autoresizingMask() const { return autoresizing_; }
  void setAutoresizingMask(unsigned m) { autoresizing_ = m; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
  ContentMode contentMode() const { return contentMode_; }
  virtual void setContentMode(ContentMode m);
  std::optional<cg::Color> tintColor() const;
  void setTintColor(std::optional<cg::Color> c) { tint_ = std::move(c); }

  // --- layout and display ---
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  void setNeedsDisplay();
  void setNeedsDisplayInRect(const cg::Rect&) { setNeedsDisplay(); }
  // Draws in the current context (cg::currentContext()), in bounds coordinates.
  virtual void drawRect(const cg::Rect& rect);
  virtual cg::Size sizeThatFits(cg::Size size) const { return bounds().size.width > 0 ? bounds().size : size; }
  virtual void sizeToFit();

  // --- editing ---
  // Makes the first responder give up the keyboard when it is this view or lies inside it;
  // with force, text inputs do not ask their delegates whether they may end editing.
  // True when nothing inside the view is editing afterwards.
  bool endEditing(bool force);
  // True while an endEditing with force runs (text inputs read it).
  static bool isForcingEndEditing();

  // --- coordinates ---
  cg::Point convertPointToView(cg::Point p, const View* other) const;
  cg::Point convertPointFromView(cg::Point p, const View* other) const;
  cg::Rect convertRectToView(const cg::Rect& r, const View* other) const;
  cg::Rect convertRectFromView(const cg::Rect& r, const View* other) const;
  // This view's bounds coordinates to the root (window) coordinates.
  cg::AffineTransform transformToRoot() const;

  // --- hit testing ---
  virtual View* hitTest(cg::Point p, const Event* e);
  virtual bool pointInside(cg::Point p, const Event* e) const;
  // A desktop mouse wheel turned over the view (steps > 0 away from the user), at p in its
  // coordinates: YES when the view took it; else its superview is asked.
  virtual bool scrollWheel(double /*steps*/, cg::Point /*p*/) { return false; }

  // --- gestures ---
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
  void removeGestureRecognizer(const GestureRecognizer* g);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }
  // A recogniser of this view asks whether it may begin (default yes).
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  // Controls keep their taps: tap recognisers of their ancestors do not see them.
  virtual bool keepsTapsFromAncestors() const { return false; }
  // The axes along which a drag that starts on this view (or inside it) is its own: pan
  // and swipe recognisers of its ancestors (a paging scroll view's among them) do not take
  // such a drag, so the touches keep coming to the view (a chart scrolling its bars, under
  // a strip that pages between stocks); a drag along another axis still goes to them.
  enum DragAxis : unsigned { DragAxisNone = 0, DragAxisHorizontal = 1, DragAxisVertical = 2 };
  void ownDragAxes(unsigned axes) { ownedDragAxes_ = axes; }
  unsigned ownedDragAxes() const { return ownedDragAxes_; }

  // --- responder ---
  Responder* nextResponder() const override;
  // The controller of the view, when one owns it (it comes between the view and its
  // superview in the responder chain).
  void setViewControllerResponder(std::weak_ptr<Responder> r) { controller_ = std::move(r); }
  std::shared_ptr<Responder> viewControllerResponder() const { return controller_.lock(); }

  // --- rendering ---
  // Lays out and renders this view's tree into a new bitmap of its bounds size.
  std::shared_ptr<cg::BitmapContext> renderToBitmap(double scale = 0);
  bool renderToPNG(const std::string& path, double scale = 0);

  // --- animations: the block form ---
  static void animate(double duration, const std::function<void()>& animations,
                      std::function<void(bool finished)> completion = nullptr);
  static void animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                      std::function<void(bool finished)> completion = nullptr);
  // The older begin/commit form.
  static void beginAnimations(const std::string& animationID, void* context = nullptr);
  static void setAnimationDuration(double d);
  static void setAnimationDelay(double d);
  static void setAnimationCurve(AnimationCurve c);
  static void setAnimationRepeatCount(double n);
  static void setAnimationRepeatAutoreverses(bool b);
  static void setAnimationBeginsFromCurrentState(bool b);
  static void setAnimationDelegate(std::weak_ptr<ViewAnimationDelegate> d);
  static void commitAnimations();
  static void performWithoutAnimation(const std::function<void()>& fn);
  static bool areAnimationsEnabled();
  static void setAnimationsEnabled(bool e);

  // LayerDelegate
  bool drawLayer(Layer& layer, cg::Context& ctx) override;
  View* viewForLayer() override { return this; }

  // Runs the layout pass over the tree (top down).
  void layoutTreeIfNeeded();

 protected:
  // For subclasses that keep a layer of their own class.
  View(const cg::Rect& frame, LayerPtr layer);

 private:
  void attach(const ViewPtr& v, size_t layerIndex, size_t subviewIndex);
  void detachFromSuperview();
  void notifyWindowChange(Window* from, Window* to, bool did);
  void resizeSubviews(cg::Size oldSize);
  void boundsSizeChanged(cg::Size oldSize);

  LayerPtr layer_;
  View* superview_ = nullptr;  // owns this view through subviews_
  std::vector<ViewPtr> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
  std::weak_ptr<Responder> controller_;
  int64_t tag_ = 0;
  bool opaque_ = true;
  std::optional<cg::Color> background_;
  std::optional<cg::Color> tint_;
  bool userInteraction_ = true;
  bool multipleTouch_ = false;
  bool exclusiveTouch_ = false;
  unsigned autoresizing_ = AutoresizingNone;
  bool autoresizesSubviews_ = true;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  bool needsLayout_ = true;
  bool baseDrawRectCalled_ = false;
  // A view below this one waits for its layout: a pass walks only the paths to those.
  bool subtreeNeedsLayout_ = false;
  unsigned ownedDragAxes_ = DragAxisNone;
};

// Schedules the layout and display pass of every window on the main queue (coalesced).
void scheduleDisplayPass();
// Runs the layout pass of every window now.
void runLayoutPass();

}  // namespace ui
