/*
 * Implements the view tree on top of layers: a view owns one layer, acts as its delegate and reads
 * its geometry from it. Tree changes go through attach and removeFromSuperview, which keep the
 * subview list, the superview pointers and the sublayer order in step and send the will and did
 * callbacks around the change. Layout requests only set flags and queue one shared pass on the
 * main queue, which then walks down the flagged paths. Focus lives in the window, with the
 * keyboard shown or hidden as the first responder changes. Animation blocks push a context that
 * layers consult, and a shared counter decides when the completion runs.
 */
#include "View.h"

#include <algorithm>
#include <cmath>

#include "Gesture.h"
#include "Window.h"
#include "dispatch/Queue.h"

namespace ui {

using cg::AffineTransform;
using cg::Point;
using cg::Rect;
using cg::Size;

namespace {

// True while a pass is queued, so a burst of layout and display requests costs one pass.
bool gPassScheduled = false;
thread_local bool tlAnimationsEnabled = true;

// Moves the anchor point to the origin, applies the transform there, then moves it to the layer's
// position. With bounds (0, 20, 100, 50), anchor (0.5, 0.5), no transform and position (60, 35),
// the point (0, 20) goes to (-50, -25) and then to (10, 10), the frame's top left; a scrolled
// bounds origin is thus taken out here.
AffineTransform localToSuper(const View& v) {
  const Layer& l = *v.layer();
  Rect b = l.bounds();
  Point a = l.anchorPoint();
  return AffineTransform::translation(-a.x * b.width() - b.x(), -a.y * b.height() - b.y())
      .concat(l.affineTransform())
      .concat(AffineTransform::translation(l.position().x, l.position().y));
}

// Bounds coordinates of v to the coordinates its topmost ancestor sits in.
AffineTransform fullTransform(const View* v) {
  AffineTransform t;
  // concat applies the left side first, so the view's own step comes before its superview's.
  for (const View* p = v; p; p = p->superviewPtr()) t = t.concat(localToSuper(*p));
  return t;
}

// The curve sits in bits 16 and 17 of the options: 2 << 16 gives ease-out, and 0 falls to
// ease-in-ease-out.
TimingFunction curveFor(unsigned options) {
  switch ((options >> 16) & 3) {
    case 1: return TimingFunction::easeIn();
    case 2: return TimingFunction::easeOut();
    case 3: return TimingFunction::linear();
    default: return TimingFunction::easeInEaseOut();
  }
}

// Shared by the animations of one block, so that its completion runs once, after the last of them
// stops. One animation cut short turns the result to false. Until committed is set the block may
// still add animations, so a count of zero doesn't yet mean the end.
struct CompletionState {
  int pending = 0;
  bool finished = true;
  bool committed = false;
  bool fired = false;
  std::function<void(bool)> completion;
  void fire(bool f) {
    if (fired) return;
    // Set before the call, so a completion that leads back here can't run twice.
    fired = true;
    if (completion) completion(f);
  }
};

// The callbacks hold the state by shared pointer, because animations outlive the function that
// opened the block. With two animations, the first stop leaves pending at 1 and the second brings
// it to 0 and fires.
void hookCompletion(Layer::ActionContext& ac, const std::shared_ptr<CompletionState>& st) {
  ac.added = [st](AnimationPtr a) {
    st->pending++;
    a->onStop = [st](bool f) {
      if (!f) st->finished = false;
      if (--st->pending == 0 && st->committed) st->fire(st->finished);
    };
  };
}

void commitState(const std::shared_ptr<CompletionState>& st) {
  st->committed = true;
  // A block that has nothing left to wait for still completes through the main queue, so the
  // caller gets control back before its completion runs.
  if (st->pending == 0) gcd::async(gcd::mainQueue(), [st] { st->fire(true); });
}

// The settings of one open beginAnimations block; the static setters change them until
// commitAnimations takes the block off the stack.
struct BeginCommit {
  std::string id;
  void* context = nullptr;
  Layer::ActionContext ac;
  std::weak_ptr<ViewAnimationDelegate> delegate;
  std::shared_ptr<CompletionState> state;
};
// Innermost block last, one stack for each thread. The blocks are held by pointer because Layer is
// given the address of ac, which must not move when the vector grows.
thread_local std::vector<std::unique_ptr<BeginCommit>> tlBeginCommit;

}  // namespace

// --- touches ---------------------------------------------------------------------

Point Touch::locationInView(const View* v) const {
  if (!v) return windowLocation;
  // If the window is gone this is null, and the conversion falls back to the view's own window.
  auto w = window.lock();
  return v->convertPointFromView(windowLocation, w.get());
}
Point Touch::previousLocationInView(const View* v) const {
  if (!v) return previousWindowLocation;
  auto w = window.lock();
  return v->convertPointFromView(previousWindowLocation, w.get());
}

TouchSet Event::touchesForView(const View* v) const {
  TouchSet out;
  // A touch whose view has been destroyed matches only a null v.
  for (auto& t : allTouches)
    if (t->view.lock().get() == v) out.push_back(t);
  return out;
}

// --- responder -------------------------------------------------------------------

void Responder::touchesBegan(const TouchSet& t, const Event& e) {
  // By default a touch climbs the responder chain until some responder overrides the method; at
  // the end of the chain it is dropped.
  if (auto n = nextResponder()) n->touchesBegan(t, e);
}
void Responder::touchesMoved(const TouchSet& t, const Event& e) {
  if (auto n = nextResponder()) n->touchesMoved(t, e);
}
void Responder::touchesEnded(const TouchSet& t, const Event& e) {
  if (auto n = nextResponder()) n->touchesEnded(t, e);
}
void Responder::touchesCancelled(const TouchSet& t, const Event& e) {
  if (auto n = nextResponder()) n->touchesCancelled(t, e);
}

Responder* Responder::currentFirstResponder() {
  Window* w = Application::shared().keyWindow();
  return w ? w->firstResponder() : nullptr;
}

namespace {
// Null means that neither the responder nor its chain reaches a view in a window, and such a
// responder can't take focus.
Window* windowOfResponder(const Responder* r) {
  if (auto v = dynamic_cast<const View*>(r)) return v->window();
  // Controllers and other responders: climb their chain until a view.
  for (Responder* n = r->nextResponder(); n; n = n->nextResponder())
    if (auto v = dynamic_cast<View*>(n)) return v->window();
  return nullptr;
}
}  // namespace

// The old responder has to give way first. If it refuses, nothing changes and this returns false.
// Taking focus twice is harmless and returns true early.
bool Responder::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  Window* w = windowOfResponder(this);
  if (!w) return false;
  if (w->firstResponder() == this) return true;
  if (Responder* old = w->firstResponder()) {
    // While this is set, resigning leaves the keyboard up, so going from one field to another
    // doesn't hide and show it again.
    Application::shared().switchingResponder_ = true;
    bool ok = old->resignFirstResponder();
    Application::shared().switchingResponder_ = false;
    if (!ok) return false;
  }
  w->firstResponder_ = this;
  // Needs a responder owned by a shared_ptr; shared_from_this throws otherwise.
  w->firstResponderRef_ = shared_from_this();
  // A responder without a keyboard also puts away the one its predecessor left up.
  if (showsKeyboard())
    Application::shared().keyboardShow(this);
  else
    Application::shared().keyboardHide();
  return true;
}

bool Responder::resignFirstResponder() {
  if (!canResignFirstResponder()) return false;
  // Searches the whole window list, since the responder may hold focus in a window other than the
  // key one. A responder without focus changes nothing and still gets true.
  for (auto& w : Application::shared().windows()) {
    if (w->firstResponder() == this) {
      w->firstResponder_ = nullptr;
      w->firstResponderRef_.reset();
      if (!Application::shared().switchingResponder_) Application::shared().keyboardHide();
    }
  }
  return true;
}

bool Responder::isFirstResponder() const {
  Window* w = windowOfResponder(this);
  return w && w->firstResponder() == this;
}

// --- view ------------------------------------------------------------------------

View::View(const Rect& frame) : View(frame, std::make_shared<Layer>()) {}

View::View(const Rect& frame, LayerPtr layer) : layer_(std::move(layer)) {
  layer_->setDelegate(this);
  // Without actions, so a view created inside an animation block doesn't animate to its first
  // frame.
  Layer::withoutActions([&] { layer_->setFrame(frame); });
}

// The layer, subviews and recognizers may be held elsewhere and outlive the view, so their plain
// pointers back to it are cleared.
View::~View() {
  layer_->setDelegate(nullptr);
  for (auto& s : subviews_) s->superview_ = nullptr;
  for (auto& g : gestures_) g->attachTo(nullptr);
}

std::shared_ptr<View> View::superview() const {
  if (!superview_) return nullptr;
  return std::static_pointer_cast<View>(superview_->weak_from_this().lock());
}

// Starts at the view itself, so a window returns itself. Null when the view isn't in a window.
Window* View::window() const {
  const View* v = this;
  while (v) {
    if (auto w = dynamic_cast<const Window*>(v)) return const_cast<Window*>(w);
    v = v->superview_;
  }
  return nullptr;
}

// Takes the size from before the change, because autoresizing shares out the difference by the old
// lengths.
void View::boundsSizeChanged(Size oldSize) {
  setNeedsLayout();
  if (autoresizesSubviews_) resizeSubviews(oldSize);
  if (contentMode_ == ContentMode::Redraw) setNeedsDisplay();
}

void View::setFrame(const Rect& f) {
  Size old = bounds().size;
  layer_->setFrame(f);
  // Compares sizes only: moving a view asks for no layout. The same holds in setBounds, where a
  // new origin alone is a scroll.
  if (bounds().size != old) boundsSizeChanged(old);
}

void View::setBounds(const Rect& b) {
  Size old = bounds().size;
  layer_->setBounds(b.standardized());
  if (bounds().size != old) boundsSizeChanged(old);
}

void View::setCenter(Point c) { layer_->setPosition(c); }
void View::setTransform(const AffineTransform& t) { layer_->setAffineTransform(t); }

// Along each axis the change in size is split among the flexible parts in proportion to their
// present lengths. Take a subview with a left margin of 20 and a right one of 80, both flexible,
// in a container that grows by 100: the left gains 20, the right 80, and the width stays.
void View::resizeSubviews(Size old) {
  Size now = bounds().size;
  double dw = now.width - old.width, dh = now.height - old.height;
  if (dw == 0 && dh == 0) return;
  for (auto& s : subviews_) {
    unsigned m = s->autoresizing_;
    if (m == AutoresizingNone) continue;
    Rect f = s->frame();
    auto distribute = [](double delta, double container, bool fa, bool fb, bool fc, double a, double b, double& pa,
                         double& pb, double& pc) {
      double c = container - a - b;
      double total = (fa ? a : 0) + (fb ? b : 0) + (fc ? c : 0);
      int n = int(fa) + int(fb) + int(fc);
      pa = pb = pc = 0;
      if (n == 0) return;
      if (total > 0) {
        if (fa) pa = delta * a / total;
        if (fb) pb = delta * b / total;
        if (fc) pc = delta * c / total;
      } else {
        // With no length to go by, the flexible parts share equally, which also avoids dividing by
        // zero.
        if (fa) pa = delta / n;
        if (fb) pb = delta / n;
        if (fc) pc = delta / n;
      }
    };
    double l, w, r;
    distribute(dw, old.width, m & FlexibleLeftMargin, m & FlexibleWidth, m & FlexibleRightMargin, f.x(), f.width(), l,
               w, r);
    double t, h, b;
    distribute(dh, old.height, m & FlexibleTopMargin, m & FlexibleHeight, m & FlexibleBottomMargin, f.y(), f.height(),
               t, h, b);
    // The trailing shares r and b aren't applied: the far margin follows from the origin and size.
    // Sizes stop at zero when the container shrinks further than the subview can.
    s->setFrame(Rect(f.x() + l, f.y() + t, std::max(0.0, f.width() + w), std::max(0.0, f.height() + h)));
  }
}

namespace {
// A count, not a flag, so a forced end of editing started within another doesn't end the outer
// one's force.
int gForcingEndEditing = 0;
}  // namespace

bool View::isForcingEndEditing() { return gForcingEndEditing > 0; }

// Returns true when the first responder lies outside this view, as there is nothing to end;
// otherwise the result is the responder's own answer.
bool View::endEditing(bool force) {
  Window* w = window();
  Responder* fr = w ? w->firstResponder() : nullptr;
  auto* fv = dynamic_cast<View*>(fr);
  if (!fv || (fv != this && !fv->isDescendantOfView(this))) return true;
  // Callbacks made while resigning may remove the responder from the tree, so it is kept alive
  // until the call returns.
  auto keep = fv->weak_from_this().lock();
  if (force) ++gForcingEndEditing;
  bool done = fv->resignFirstResponder();
  if (force) --gForcingEndEditing;
  return done;
}

void View::setHidden(bool h) {
  if (h == isHidden()) return;
  layer_->setHidden(h);
  if (h) {
    // A hidden view gives up the keyboard.
    Responder* fr = Responder::currentFirstResponder();
    if (auto fv = dynamic_cast<View*>(fr); fv && (fv == this || fv->isDescendantOfView(this))) fv->resignFirstResponder();
  }
}

void View::setBackgroundColor(std::optional<cg::Color> c) {
  background_ = c;
  layer_->setBackgroundColor(c);
}

void View::setContentMode(ContentMode m) {
  contentMode_ = m;
  layer_->needsDisplayOnBoundsChange = m == ContentMode::Redraw;
}

// The nearest tint set on the view or an ancestor wins; the last line is the default blue.
std::optional<cg::Color> View::tintColor() const {
  for (const View* v = this; v; v = v->superview_)
    if (v->tint_) return v->tint_;
  return cg::Color(0, 0.478, 1);
}

// --- tree ------------------------------------------------------------------------

bool View::isDescendantOfView(const View* v) const {
  // A view counts as its own descendant, which the focus checks here rely on.
  for (const View* p = this; p; p = p->superview_)
    if (p == v) return true;
  return false;
}

// Called twice around a move, first with did false and then with did true. The view hears of it
// before its subviews.
void View::notifyWindowChange(Window* from, Window* to, bool did) {
  if (did) {
    // Off screen (a covered screen, another tab's) it keeps no pixels: drawn again on return.
    if (!to && layer_) layer_->releaseDrawnPixels();
    didMoveToWindow();
  } else {
    willMoveToWindow(to);
  }
  // Walks a copy, since a callback may add or remove subviews.
  auto subs = subviews_;
  for (auto& s : subs) s->notifyWindowChange(from, to, did);
}

// The one way into the tree, used for adding, moving and reordering. A null view, this view or one
// of its ancestors is ignored, as it would form a cycle or have nothing to add. A change of order
// within the same superview sends no callbacks.
void View::attach(const ViewPtr& v, size_t layerIndexHint, size_t subviewIndex) {
  (void)layerIndexHint;
  if (!v || v.get() == this || isDescendantOfView(v.get())) return;
  auto keep = v;
  Window* oldWin = v->window();
  Window* newWin = window();
  bool sameSuper = v->superview_ == this;
  if (!sameSuper) {
    v->willMoveToSuperview(this);
    if (oldWin != newWin) v->notifyWindowChange(oldWin, newWin, false);
    if (View* old = v->superview_) {
      old->willRemoveSubview(v.get());
      auto& sv = old->subviews_;
      sv.erase(std::remove(sv.begin(), sv.end(), v), sv.end());
      old->setNeedsLayout();
    }
  } else {
    auto it = std::find(subviews_.begin(), subviews_.end(), v);
    size_t pos = static_cast<size_t>(it - subviews_.begin());
    subviews_.erase(it);
    // The index was counted with the view still in its old place. Bringing A to the front of [A,
    // B, C] asks for 3; once A is out that becomes 2, giving [B, C, A].
    if (pos < subviewIndex && subviewIndex > 0) --subviewIndex;
  }
  // An index past the end means the front. The layer is placed next to a sibling's layer, not by
  // index, because a layer may have sublayers that belong to no subview.
  subviewIndex = std::min(subviewIndex, subviews_.size());
  // The layer goes right below the layer of the view that now follows it.
  if (subviewIndex < subviews_.size())
    layer_->insertSublayerBelow(v->layer_, subviews_[subviewIndex]->layer_.get());
  else
    layer_->addSublayer(v->layer_);
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(subviewIndex), v);
  v->superview_ = this;
  if (!sameSuper) {
    v->didMoveToSuperview();
    if (oldWin != newWin) v->notifyWindowChange(oldWin, newWin, true);
    didAddSubview(v.get());
  }
  // Has to come after superview_ is set, because the marking climbs that pointer to tell the new
  // ancestors that a view waits.
  v->setNeedsLayout();
  setNeedsLayout();
}

void View::addSubview(const ViewPtr& v) { attach(v, 0, subviews_.size()); }
void View::insertSubview(const ViewPtr& v, size_t index) { attach(v, 0, index); }
void View::insertSubviewAbove(const ViewPtr& v, const View* sibling) {
  for (size_t i = 0; i < subviews_.size(); ++i)
    if (subviews_[i].get() == sibling) return attach(v, 0, i + 1);
  addSubview(v);
}
// An unknown sibling puts the view at the front here too, not at the back.
void View::insertSubviewBelow(const ViewPtr& v, const View* sibling) {
  for (size_t i = 0; i < subviews_.size(); ++i)
    if (subviews_[i].get() == sibling) return attach(v, 0, i);
  addSubview(v);
}
void View::bringSubviewToFront(const View* v) {
  for (auto& s : subviews_)
    if (s.get() == v) {
      // Copied because attach erases from the very list that s refers into.
      auto keep = s;
      return attach(keep, 0, subviews_.size());
    }
}
void View::sendSubviewToBack(const View* v) {
  for (auto& s : subviews_)
    if (s.get() == v) {
      auto keep = s;
      return attach(keep, 0, 0);
    }
}
void View::exchangeSubviews(size_t i, size_t j) {
  if (i >= subviews_.size() || j >= subviews_.size() || i == j) return;
  if (i > j) std::swap(i, j);
  auto a = subviews_[i], b = subviews_[j];
  attach(b, 0, i);
  attach(a, 0, j);
}

// The will callbacks and the loss of focus come first, while the view can still reach its window;
// then the layer, the list entry and the pointer go, and the did callbacks follow.
void View::removeFromSuperview() {
  View* sup = superview_;
  if (!sup) return;
  auto supKeep = sup->weak_from_this().lock();
  // The superview's list may hold the last reference, and the erase below would then destroy the
  // view in the middle of this method.
  auto self = std::static_pointer_cast<View>(shared_from_this());
  Window* oldWin = window();
  sup->willRemoveSubview(this);
  willMoveToSuperview(nullptr);
  if (oldWin) {
    notifyWindowChange(oldWin, nullptr, false);
    if (auto fv = dynamic_cast<View*>(oldWin->firstResponder()); fv && fv->isDescendantOfView(this))
      fv->resignFirstResponder();
  }
  layer_->removeFromSuperlayer();
  auto& sv = sup->subviews_;
  sv.erase(std::remove(sv.begin(), sv.end(), self), sv.end());
  superview_ = nullptr;
  sup->setNeedsLayout();
  didMoveToSuperview();
  if (oldWin) notifyWindowChange(oldWin, nullptr, true);
}

// Depth first from the view itself, back to front; the first match wins when tags repeat.
View* View::viewWithTag(int64_t tag) {
  if (tag_ == tag) return this;
  for (auto& s : subviews_)
    if (auto v = s->viewWithTag(tag)) return v;
  return nullptr;
}

std::shared_ptr<View> View::sharedViewWithTag(int64_t tag) {
  View* v = viewWithTag(tag);
  return v ? std::static_pointer_cast<View>(v->shared_from_this()) : nullptr;
}

// --- layout and display ----------------------------------------------------------

void View::setNeedsLayout() {
  // needsLayout_ asks for this view's own layoutSubviews; subtreeNeedsLayout_ only says that some
  // view further down waits.
  needsLayout_ = true;
  // A flagged view's ancestors are flagged too (a pass clears them from the top down, and
  // one it has not reached yet it still walks), so the marking stops at the first.
  for (View* p = superview_; p && !p->subtreeNeedsLayout_; p = p->superview_) p->subtreeNeedsLayout_ = true;
  scheduleDisplayPass();
}

// Works from this view down; ancestors that wait are left to the next pass.
void View::layoutIfNeeded() { layoutTreeIfNeeded(); }

void View::layoutTreeIfNeeded() {
  auto self = weak_from_this().lock();
  if (needsLayout_) {
    // Cleared before the call, so a request made inside layoutSubviews is kept for another pass.
    // Subviews resized there are flagged in time for the walk below.
    needsLayout_ = false;
    layoutSubviews();
  }
  // Only the subviews on a path to a view that waits (a screen's whole tree is walked on
  // every turn of the main loop otherwise).
  if (!subtreeNeedsLayout_) return;
  subtreeNeedsLayout_ = false;
  auto subs = subviews_;
  for (auto& s : subs)
    if (s->needsLayout_ || s->subtreeNeedsLayout_) s->layoutTreeIfNeeded();
}

void View::setNeedsDisplay() {
  layer_->setNeedsDisplay();
  scheduleDisplayPass();
}

void View::drawRect(const Rect&) { baseDrawRectCalled_ = true; }

// The base drawRect sets the flag, so the result is false for a view without drawing of its own.
bool View::drawLayer(Layer&, cg::Context& ctx) {
  baseDrawRectCalled_ = false;
  ctx.saveGState();
  drawRect(bounds());
  ctx.restoreGState();
  return !baseDrawRectCalled_;
}

void View::sizeToFit() {
  Size s = sizeThatFits(bounds().size);
  Rect f = frame();
  setFrame(Rect(f.origin, s));
}

// --- coordinates -----------------------------------------------------------------

AffineTransform View::transformToRoot() const {
  // Leaves out the topmost ancestor's own step, so the result is in that ancestor's coordinates,
  // whereas fullTransform goes one step further out.
  AffineTransform t;
  for (const View* p = this; p && p->superview_; p = p->superview_) t = t.concat(localToSuper(*p));
  return t;
}

// Goes up to the space outside the root and down again into the target. From a view at (10, 20) to
// a sibling at (5, 5), the point (1, 1) becomes (11, 21) and then (6, 16). A null target means the
// window or, without one, the topmost ancestor.
Point View::convertPointToView(Point p, const View* other) const {
  if (other == this) return p;
  const View* target = other ? other : static_cast<const View*>(window());
  Point s = fullTransform(this).apply(p);
  if (!target) return transformToRoot().apply(p);
  return fullTransform(target).inverted().apply(s);
}

Point View::convertPointFromView(Point p, const View* other) const {
  if (other == this) return p;
  const View* source = other ? other : static_cast<const View*>(window());
  if (!source) return transformToRoot().inverted().apply(p);
  Point s = fullTransform(source).apply(p);
  return fullTransform(this).inverted().apply(s);
}

Rect View::convertRectToView(const Rect& r, const View* other) const {
  const View* target = other ? other : static_cast<const View*>(window());
  if (!target) return transformToRoot().apply(r);
  // Both transforms are joined before the rect is mapped, so a rotated rect is boxed once and not
  // at each step.
  return fullTransform(this).concat(fullTransform(target).inverted()).apply(r);
}

Rect View::convertRectFromView(const Rect& r, const View* other) const {
  const View* source = other ? other : static_cast<const View*>(window());
  if (!source) return transformToRoot().inverted().apply(r);
  return fullTransform(source).concat(fullTransform(this).inverted()).apply(r);
}

// --- hit testing -----------------------------------------------------------------

bool View::pointInside(Point p, const Event*) const { return bounds().contains(p); }

// Tries the front subview first, since later subviews lie on top. A point outside this view's
// bounds ends the search, so the parts of subviews that stick out get no touches.
View* View::hitTest(Point p, const Event* e) {
  if (isHidden() || !userInteraction_ || alpha() < 0.01) return nullptr;
  if (!pointInside(p, e)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    auto& s = *it;
    Point q = localToSuper(*s).inverted().apply(p);
    if (View* hit = s->hitTest(q, e)) return hit;
  }
  return this;
}

// --- gestures and responder chain ------------------------------------------------

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
  if (!g) return;
  // A recognizer serves one view at a time, so adding it here takes it from the last one.
  if (auto old = g->view()) old->removeGestureRecognizer(g.get());
  gestures_.push_back(g);
  g->attachTo(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* g) {
  auto it = std::find_if(gestures_.begin(), gestures_.end(), [&](auto& x) { return x.get() == g; });
  // The recognizer is detached before the erase, which may destroy it.
  if (it == gestures_.end()) return;
  (*it)->attachTo(nullptr);
  gestures_.erase(it);
}

Responder* View::nextResponder() const {
  // A view's controller comes between it and its superview; when the controller is gone the
  // superview is next.
  if (auto c = controller_.lock()) return c.get();
  return superview_;
}

// --- rendering -------------------------------------------------------------------

std::shared_ptr<cg::BitmapContext> View::renderToBitmap(double scale) {
  if (scale <= 0) scale = Screen::mainScreen().scale();
  // Layout still waiting for the queued pass is done now, so the picture shows the current state.
  layoutTreeIfNeeded();
  auto bmp = std::make_shared<cg::BitmapContext>(bounds().size, scale);
  Rect f = frame();
  // The layer draws at its place in its superview, so a view at (0, 100) is shifted up by 100 to
  // start at the bitmap's corner.
  bmp->translateCTM(-f.x(), -f.y());
  layer_->renderInContext(*bmp);
  return bmp;
}

bool View::renderToPNG(const std::string& path, double scale) { return renderToBitmap(scale)->writePNG(path); }

// --- animations ------------------------------------------------------------------

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
  animate(duration, 0, 0, animations, std::move(completion));
}

void View::animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
  auto st = std::make_shared<CompletionState>();
  st->completion = std::move(completion);
  // The changes then apply at once, and the completion still runs later with true.
  if (!tlAnimationsEnabled || duration <= 0) {
    if (animations) Layer::withoutActions(animations);
    commitState(st);
    return;
  }
  Layer::ActionContext ac;
  ac.duration = duration;
  ac.delay = std::max(0.0, delay);
  ac.timing = curveFor(options);
  ac.beginFromCurrentState = true;
  if (options & AnimationOptionRepeat) ac.repeatCount = HUGE_VAL;
  ac.autoreverses = options & AnimationOptionAutoreverse;
  hookCompletion(ac, st);
  // The context lives on this stack frame, so it must be popped before the function returns. The
  // commit follows the pop, when the block can add no more animations.
  Layer::pushActionContext(&ac);
  if (animations) animations();
  Layer::popActionContext();
  commitState(st);
}

void View::beginAnimations(const std::string& id, void* context) {
  auto bc = std::make_unique<BeginCommit>();
  bc->id = id;
  bc->context = context;
  bc->ac.duration = 0.2;
  bc->ac.timing = TimingFunction::easeInEaseOut();
  bc->state = std::make_shared<CompletionState>();
  hookCompletion(bc->ac, bc->state);
  tlBeginCommit.push_back(std::move(bc));
  // commitAnimations pops on the same test, so the enabled flag must have the same value at both
  // ends of a block.
  if (tlAnimationsEnabled) Layer::pushActionContext(&tlBeginCommit.back()->ac);
}
void View::setAnimationDuration(double d) {
  // Without an open block this setter and the ones below do nothing; with nested blocks they
  // change the innermost.
  if (!tlBeginCommit.empty()) tlBeginCommit.back()->ac.duration = d;
}
void View::setAnimationDelay(double d) {
  if (!tlBeginCommit.empty()) tlBeginCommit.back()->ac.delay = std::max(0.0, d);
}
void View::setAnimationCurve(AnimationCurve c) {
  // Shifted into the bits that curveFor reads.
  if (!tlBeginCommit.empty()) tlBeginCommit.back()->ac.timing = curveFor(static_cast<unsigned>(c) << 16);
}
void View::setAnimationRepeatCount(double n) {
  if (!tlBeginCommit.empty()) tlBeginCommit.back()->ac.repeatCount = n;
}
void View::setAnimationRepeatAutoreverses(bool b) {
  if (!tlBeginCommit.empty()) tlBeginCommit.back()->ac.autoreverses = b;
}
void View::setAnimationBeginsFromCurrentState(bool b) {
  if (!tlBeginCommit.empty()) tlBeginCommit.back()->ac.beginFromCurrentState = b;
}
void View::setAnimationDelegate(std::weak_ptr<ViewAnimationDelegate> d) {
  if (!tlBeginCommit.empty()) tlBeginCommit.back()->delegate = std::move(d);
}
void View::commitAnimations() {
  if (tlBeginCommit.empty()) return;
  // Taken out of the vector but still alive, since Layer holds the address of its context until
  // the pop.
  auto bc = std::move(tlBeginCommit.back());
  tlBeginCommit.pop_back();
  if (tlAnimationsEnabled) Layer::popActionContext();
  std::string id = bc->id;
  void* ctx = bc->context;
  auto delegate = bc->delegate;
  // Set only now, because the delegate may be named at any point in the block. It is held weakly
  // and may be gone by then; the context is a plain pointer that the caller must keep valid until
  // this runs.
  bc->state->completion = [id, ctx, delegate](bool finished) {
    if (auto d = delegate.lock()) d->animationDidStop(id, finished, ctx);
  };
  if (auto d = delegate.lock()) {
    // Queued ahead of the commit, so even for a block without animations the start call comes
    // before the stop call.
    gcd::async(gcd::mainQueue(), [delegate, id, ctx] {
      if (auto d2 = delegate.lock()) d2->animationWillStart(id, ctx);
    });
  }
  commitState(bc->state);
}

void View::performWithoutAnimation(const std::function<void()>& fn) { Layer::withoutActions(fn); }
bool View::areAnimationsEnabled() { return tlAnimationsEnabled; }
void View::setAnimationsEnabled(bool e) { tlAnimationsEnabled = e; }

// --- passes ----------------------------------------------------------------------

void scheduleDisplayPass() {
  if (gPassScheduled) return;
  gPassScheduled = true;
  gcd::async(gcd::mainQueue(), [] {
    // Cleared before the pass, so a request made during layout queues a new one.
    gPassScheduled = false;
    runLayoutPass();
  });
}

void runLayoutPass() {
  for (auto& w : Application::shared().windows()) w->layoutTreeIfNeeded();
  // The keyboard's window is asked for separately from the application's list and may be absent.
  if (auto kw = Application::shared().keyboardWindow()) kw->layoutTreeIfNeeded();
}

namespace detail {
// If the queued block is dropped without running, the flag would stay set and no further pass
// would be queued.
void resetPassFlag() { gPassScheduled = false; }
}  // namespace detail

}  // namespace ui
