/*
 * Turns touches, wheel steps and keyboard requests into calls on the windows, views and gesture
 * recognisers concerned. The application finds a window for a new touch, converts its point to
 * that window's coordinates and passes on one event per window; the window then hit-tests, feeds
 * the recognisers and last the views. Both sides share the application's weak window list, whose
 * order decides what is on top within a level, and its weak key window. The keyboard's window
 * stays out of that list, so hit testing and rendering add it on top themselves.
 */
#include "Window.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "Gesture.h"
#include "ScrollView.h"
#include "ApplicationDelegate.h"
#include "UserNotificationSettings.h"
#include "ViewController.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/NotificationCenter.h"

namespace ui {

using cg::Point;
using cg::Rect;

namespace detail {
void resetPassFlag();
}

namespace {

// The keyboard's frame change: "will change" and "will" now, "did" once the animation is over.
void postKeyboardChange(const Rect& begin, const Rect& end, const char* will, const char* did) {
  ns::Dictionary info;
  info.set(KeyboardFrameBeginUserInfoKey, stringFromRect(begin));
  info.set(KeyboardFrameEndUserInfoKey, stringFromRect(end));
  info.set(KeyboardAnimationDurationUserInfoKey, 0.25);
  info.set(KeyboardAnimationCurveUserInfoKey, 7);
  auto& nc = ns::NotificationCenter::defaultCenter();
  nc.postNotificationName(KeyboardWillChangeFrameNotification, ns::Value(), info);
  nc.postNotificationName(will, ns::Value(), info);
  // The dictionary is captured by value because the local is gone when the queue runs this. The
  // delay repeats the duration stored above, so change the two together. The name is a bare
  // pointer and must outlive the delay, as string constants do.
  gcd::after(gcd::seconds(0.25), gcd::mainQueue(), [info, did] {
    ns::NotificationCenter::defaultCenter().postNotificationName(did, ns::Value(), info);
  });
}

// The keyboard's window lets touches outside its views fall through.
class KeyboardWindow : public Window {
 public:
  using Window::Window;
  std::string className() const override { return "UITextEffectsWindow"; }
  View* hitTest(Point p, const Event* e) override {
    View* v = Window::hitTest(p, e);
    // Only a hit on the window itself becomes null; windowAtPoint() then goes on to the windows
    // below.
    return v == this ? nullptr : v;
  }
};

Application* gApp = nullptr;

}  // namespace

// --- window ----------------------------------------------------------------------

Window::Window(const Rect& frame) : View(frame) { layer()->setHidden(true); }

Window::~Window() = default;

void Window::setHidden(bool h) {
  // Without this return, showing a visible window again would move it to the end of the
  // application's list and so above others of its level.
  if (h == isHidden()) return;
  View::setHidden(h);
  if (h)
    Application::shared().windowHidden(this);
  else
    Application::shared().windowBecameVisible(this);
}

void Window::makeKeyAndVisible() {
  setHidden(false);
  makeKeyWindow();
}

void Window::makeKeyWindow() {
  // This also raises a window that is already visible, but it does not unhide one: a hidden window
  // made key is not reported by keyWindow() until it is shown.
  Application::shared().windowBecameVisible(this);
  Application::shared().setKey(this);
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }

void Window::setRootView(const ViewPtr& v) {
  if (!v) return;
  // The view is sized here to the window's present bounds. An earlier root is not removed.
  v->setFrame(bounds());
  addSubview(v);
}

Responder* Window::nextResponder() const { return nullptr; }

Point Window::convertPointToWindow(Point p, const Window* w) const {
  // Goes through screen coordinates, which are also the result when w is null. With this window at
  // (10, 20), the point (5, 5) is (15, 25) on the screen, and (15, 5) in a window at (0, 20).
  Point screen{p.x + frame().x(), p.y + frame().y()};
  if (!w) return screen;
  return {screen.x - w->frame().x(), screen.y - w->frame().y()};
}

bool insideNavigationTransition(const View* v) {
  // The walk starts at v itself, so the navigation controller's own view counts too; a null v
  // gives false.
  for (; v; v = v->superviewPtr()) {
    auto* nav = dynamic_cast<NavigationController*>(v->viewControllerResponder().get());
    if (nav && nav->isTransitioning()) return true;
  }
  return false;
}

bool navigationTransitionOnScreen() {
  bool moving = false;
  std::function<void(const View&)> walk = [&](const View& v) {
    // A hidden view ends the walk for its whole subtree, and once a transition is found the
    // remaining calls return at once.
    if (moving || v.isHidden()) return;
    auto* nav = dynamic_cast<NavigationController*>(v.viewControllerResponder().get());
    if (nav && nav->isTransitioning()) {
      moving = true;
      return;
    }
    for (const auto& s : v.subviews()) walk(*s);
  };
  for (const auto& w : Application::shared().windows())
    if (w) walk(*w);
  return moving;
}

void Window::sendEvent(const Event& e) {
  // A handler may drop the last outside reference to this window; this one keeps it alive until
  // the function ends.
  auto keep = weak_from_this().lock();
  std::vector<std::shared_ptr<GestureRecognizer>> involved;
  auto noteRecognizer = [&](const std::shared_ptr<GestureRecognizer>& g) {
    // A recogniser that follows two touches is listed once, so it gets one call with both.
    if (std::find(involved.begin(), involved.end(), g) == involved.end()) involved.push_back(g);
  };
  // New touches: find their views and the recognisers that will see them.
  for (auto& t : e.allTouches) {
    if (t->phase != TouchPhase::Began) continue;
    // Set before the hit test, so later phases of the touch come to this window even if it has
    // moved outside the frame.
    t->window = std::static_pointer_cast<Window>(shared_from_this());
    View* hit = hitTest(t->windowLocation, &e);
    // A touch stopped here gets neither view nor recognisers, so its later phases find no
    // receiver.
    if (!hit || insideNavigationTransition(hit)) continue;
    t->view = std::static_pointer_cast<View>(hit->shared_from_this());
    // Scroll views above the touched view may keep the touch from it.
    for (View* a = hit->superview().get(); a; a = a->superviewPtr())
      if (auto sv = dynamic_cast<ScrollView*>(a); sv && !sv->touchesShouldBegin({t}, e, hit)) t->cancelledForView = true;
    bool control = hit->keepsTapsFromAncestors();
    for (View* a = hit; a; a = a->superviewPtr()) {
      for (auto& g : a->gestureRecognizers()) {
        if (!g->isEnabled()) continue;
        // Only tap recognisers of ancestors are skipped; those on the hit view itself, and other
        // kinds further up, still get the touch.
        if (control && a != hit && dynamic_cast<TapGestureRecognizer*>(g.get())) continue;
        if (auto d = g->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*g, *t)) continue;
        t->recognizers.push_back(g);
        g->trackTouch(t);
      }
    }
  }
  // Recognisers first, each with its own touches of this event.
  for (auto& t : e.allTouches)
    for (auto& w : t->recognizers)
      if (auto g = w.lock()) noteRecognizer(g);
  // The list holds strong references, so a handler that takes a recogniser off its view cannot
  // destroy it during the loop.
  for (auto& g : involved) {
    if (!g->isActive() && !g->isWaiting()) continue;
    TouchSet mine;
    TouchPhase phase = TouchPhase::Stationary;
    for (auto& t : e.allTouches) {
      if (std::any_of(t->recognizers.begin(), t->recognizers.end(), [&](auto& w) { return w.lock() == g; })) {
        mine.push_back(t);
        phase = t->phase;
      }
    }
    if (mine.empty() || !g->isActive()) continue;
    switch (phase) {
      case TouchPhase::Began: g->touchesBegan(mine, e); break;
      case TouchPhase::Moved: g->touchesMoved(mine, e); break;
      case TouchPhase::Ended: g->touchesEnded(mine, e); break;
      case TouchPhase::Cancelled: g->touchesCancelled(mine, e); break;
      default: break;
    }
  }
  // Then the views, grouped by view and phase.
  std::vector<std::pair<std::shared_ptr<View>, TouchSet>> byView;
  for (auto& t : e.allTouches) {
    // Read after the recognisers have run, so a cancellation they make already counts for this
    // event.
    if (t->cancelledForView) continue;
    auto v = t->view.lock();
    if (!v) continue;
    auto it = std::find_if(byView.begin(), byView.end(), [&](auto& p) { return p.first == v; });
    if (it == byView.end())
      byView.push_back({v, {t}});
    else
      it->second.push_back(t);
  }
  for (auto& [v, ts] : byView) {
    switch (ts.front()->phase) {
      case TouchPhase::Began: v->touchesBegan(ts, e); break;
      case TouchPhase::Moved: v->touchesMoved(ts, e); break;
      case TouchPhase::Ended: v->touchesEnded(ts, e); break;
      case TouchPhase::Cancelled: v->touchesCancelled(ts, e); break;
      default: break;
    }
  }
  // Finished recognisers keep their state until the views have had their touches.
  for (auto& g : involved) g->resetIfFinished();
}

// --- screen ----------------------------------------------------------------------

Screen& Screen::mainScreen() {
  static Screen s;
  return s;
}
Rect Screen::bounds() const {
  auto f = dev::facts();
  return Rect(0, 0, f.screenSize.width, f.screenSize.height);
}
double Screen::scale() const {
  double s = dev::facts().screenScale;
  // A scale of zero or less becomes 1, so callers can multiply or divide by the result.
  return s > 0 ? s : 1;
}

// --- rectangles as text ----------------------------------------------------------

std::string stringFromRect(const Rect& r) {
  char buf[160];
  // %g keeps six significant digits, so 1234.5678 is written as 1234.57 and reads back as that.
  std::snprintf(buf, sizeof buf, "{{%g, %g}, {%g, %g}}", r.x(), r.y(), r.width(), r.height());
  return buf;
}

Rect rectFromString(const std::string& s) {
  double v[4] = {0, 0, 0, 0};
  int n = 0;
  const char* p = s.c_str();
  // Everything that cannot start a number is skipped, so braces and commas are not checked. "{{0,
  // 451}, {375, 216}}" gives 0, 451, 375 and 216; a text with only two numbers gives an empty
  // rectangle.
  while (*p && n < 4) {
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
      char* end = nullptr;
      v[n++] = std::strtod(p, &end);
      if (end == p) break;
      p = end;
    } else {
      ++p;
    }
  }
  return n == 4 ? Rect(v[0], v[1], v[2], v[3]) : Rect();
}

Rect keyboardFrame(const ns::Dictionary& info, const char* key) {
  const ns::Value* v = info.find(key);
  if (!v || !v->isText()) return Rect();
  return rectFromString(v->text());
}

// --- application -----------------------------------------------------------------

namespace {
constexpr uint32_t kUserNotificationTypesDefault =
    UserNotificationTypeBadge | UserNotificationTypeSound | UserNotificationTypeAlert;
std::atomic<uint32_t> gUserNotificationTypes{kUserNotificationTypesDefault};
// The constant exists only so that its initialiser registers the reset at program start.
[[maybe_unused]] const bool kUserNotificationTypesReset = gcd::registerTestReset(
    "ui user notification types", [] { gUserNotificationTypes.store(kUserNotificationTypesDefault); });
}  // namespace

uint32_t currentUserNotificationTypes() { return gUserNotificationTypes.load(); }
void setCurrentUserNotificationTypes(uint32_t types) { gUserNotificationTypes.store(types); }

Application& Application::shared() {
  if (!gApp) gApp = new Application();
  return *gApp;
}

void Application::resetForTests() {
  detail::resetPassFlag();
  setCurrentUserNotificationTypes(kUserNotificationTypesDefault);
  if (!gApp) return;
  Application* old = gApp;
  // The new application starts with an empty list. A surviving window that is already visible gets
  // back in through makeKeyWindow(), since setHidden(false) returns early for it.
  gApp = new Application();
  // Windows may still be alive in the test; they find the new application.
  delete old;
}

std::vector<WindowPtr> Application::windows() const {
  std::vector<WindowPtr> out;
  for (auto& w : windows_)
    if (auto s = w.lock(); s && !s->isHidden()) out.push_back(s);
  // The sort must be stable: within a level the window shown last stays on top. A (0), B (2000), C
  // (0) become A, C, B.
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->windowLevel() < b->windowLevel(); });
  return out;
}

Window* Application::keyWindow() const {
  auto k = key_.lock();
  return k && !k->isHidden() ? k.get() : nullptr;
}
WindowPtr Application::sharedKeyWindow() const {
  auto k = key_.lock();
  return k && !k->isHidden() ? k : nullptr;
}

void Application::windowBecameVisible(Window* w) {
  if (w == keyboardWindow_.get()) return;
  auto s = std::static_pointer_cast<Window>(w->weak_from_this().lock());
  if (!s) return;  // still being constructed
  // Removing the window before adding it again prevents duplicates and makes it the last; entries
  // of destroyed windows go at the same time.
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [&](auto& x) { return x.expired() || x.lock() == s; }),
                 windows_.end());
  windows_.push_back(s);
  w->setNeedsLayout();
}

void Application::windowHidden(Window* w) {
  if (key_.lock().get() == w) {
    key_.reset();
    // The topmost remaining normal-level window becomes key, as the platform does.
    auto ws = windows();
    // Walks from the top down. If no visible normal-level window is left, there is no key window.
    for (auto it = ws.rbegin(); it != ws.rend(); ++it)
      if ((*it)->windowLevel() == WindowLevelNormal && it->get() != w) {
        key_ = *it;
        break;
      }
  }
}

void Application::setKey(Window* w) {
  if (w == keyboardWindow_.get()) return;
  key_ = std::static_pointer_cast<Window>(w->weak_from_this().lock());
}

Rect Application::statusBarFrame() const {
  if (statusBarHidden_) return Rect();
  auto f = dev::facts();
  double h = f.statusBarHeight > 0 ? f.statusBarHeight : 20;
  // The landscape frame stays in portrait screen coordinates: on a 375 by 667 screen with a bar of
  // 20 it is 20 wide and 667 high.
  if (orientation_ == InterfaceOrientation::LandscapeLeft || orientation_ == InterfaceOrientation::LandscapeRight)
    return Rect(0, 0, h, f.screenSize.height);
  return Rect(0, 0, f.screenSize.width, h);
}

Window* Application::windowAtPoint(Point p) const {
  std::vector<WindowPtr> ws = windows();
  if (keyboardWindow_ && !keyboardWindow_->isHidden()) ws.push_back(keyboardWindow_);
  for (auto it = ws.rbegin(); it != ws.rend(); ++it) {
    Window* w = it->get();
    Point local{p.x - w->frame().x(), p.y - w->frame().y()};
    // The hit test decides, not the frame alone, so a window that returns null lets the point
    // through to the next one down.
    if (w->hitTest(local, nullptr)) return w;
  }
  return nullptr;
}

void Application::sendEvent(const Event& e) {
  if (isIgnoringInteractionEvents()) return;
  std::vector<std::pair<Window*, TouchSet>> groups;
  for (auto& t : e.allTouches) {
    Window* w = nullptr;
    if (auto tw = t->window.lock())
      w = tw.get();
    else if (t->phase == TouchPhase::Began)
      w = windowAtPoint(t->windowLocation);
    if (!w) continue;
    // True only until the window's sendEvent() has set the touch's window, so the conversion is
    // done once. A touch at (100, 300) in a window at (0, 200) becomes (100, 100).
    if (t->window.expired()) {
      // Screen coordinates become the window's.
      t->windowLocation = {t->windowLocation.x - w->frame().x(), t->windowLocation.y - w->frame().y()};
      // Equal locations give a new touch no movement.
      t->previousWindowLocation = t->windowLocation;
    }
    auto it = std::find_if(groups.begin(), groups.end(), [&](auto& g) { return g.first == w; });
    if (it == groups.end())
      groups.push_back({w, {t}});
    else
      it->second.push_back(t);
  }
  for (auto& [w, ts] : groups) {
    Event sub = e;
    // The window walks every touch of the event it gets, so the copy must hold only its own.
    sub.allTouches = ts;
    w->sendEvent(sub);
  }
}

bool Application::sendScrollWheel(Point screenPoint, double steps) {
  if (isIgnoringInteractionEvents() || steps == 0) return false;
  Window* w = windowAtPoint(screenPoint);
  if (!w) return false;
  const Point inWindow{screenPoint.x - w->frame().x(), screenPoint.y - w->frame().y()};
  for (View* v = w->hitTest(inWindow, nullptr); v; v = v->superviewPtr())
    if (v->scrollWheel(steps, v->convertPointFromView(inWindow, w))) return true;
  return false;
}

void Application::keyboardShow(Responder* r) {
  Rect screen = Screen::mainScreen().bounds();
  auto input = r->inputView();
  auto accessory = r->inputAccessoryView();
  // An input view without a height gets the standard 216. With an accessory of 44 on a screen 667
  // high, the end frame starts at 407 and is 260 high.
  double kh = input ? (input->frame().height() > 0 ? input->frame().height() : keyboardHeight()) : keyboardHeight();
  double ah = accessory ? accessory->frame().height() : 0;
  if (!keyboardWindow_) {
    keyboardWindow_ = std::make_shared<KeyboardWindow>(screen);
    keyboardWindow_->setWindowLevel(10000000);
  }
  // Loops over a copy because removeFromSuperview() changes the list of subviews.
  for (auto& s : std::vector<ViewPtr>(keyboardWindow_->subviews())) s->removeFromSuperview();
  if (input) {
    input->setFrame(Rect(0, screen.height() - kh, screen.width(), kh));
    keyboardWindow_->addSubview(input);
  }
  if (accessory) {
    accessory->setFrame(Rect(0, screen.height() - kh - ah, screen.width(), ah));
    keyboardWindow_->addSubview(accessory);
  }
  // The qualified call bypasses Window's override, which would report to the application.
  keyboardWindow_->View::setHidden(false);
  // A keyboard already up starts from its present frame, as when the input changes; otherwise it
  // comes from just below the screen.
  Rect begin = keyboardVisible_ ? keyboardFrame_ : Rect(0, screen.height(), screen.width(), kh + ah);
  Rect end(0, screen.height() - kh - ah, screen.width(), kh + ah);
  // State is updated before posting, so observers that ask the application see the new frame.
  keyboardVisible_ = true;
  keyboardFrame_ = end;
  postKeyboardChange(begin, end, KeyboardWillShowNotification, KeyboardDidShowNotification);
}

void Application::keyboardHide() {
  // A second hide posts nothing.
  if (!keyboardVisible_) return;
  Rect screen = Screen::mainScreen().bounds();
  Rect begin = keyboardFrame_;
  Rect end(0, screen.height(), screen.width(), begin.height());
  keyboardVisible_ = false;
  keyboardFrame_ = Rect();
  if (keyboardWindow_) {
    for (auto& s : std::vector<ViewPtr>(keyboardWindow_->subviews())) s->removeFromSuperview();
    keyboardWindow_->View::setHidden(true);
  }
  postKeyboardChange(begin, end, KeyboardWillHideNotification, KeyboardDidHideNotification);
}

std::shared_ptr<cg::BitmapContext> Application::renderScreen(double scale) {
  if (scale <= 0) scale = Screen::mainScreen().scale();
  Rect screen = Screen::mainScreen().bounds();
  auto bmp = std::make_shared<cg::BitmapContext>(screen.size, scale);
  auto ws = windows();
  if (keyboardWindow_ && !keyboardWindow_->isHidden()) ws.push_back(keyboardWindow_);
  for (auto& w : ws) {
    // Pending layout is done first, or the picture would show old frames.
    w->layoutTreeIfNeeded();
    w->layer()->renderInContext(*bmp);
  }
  return bmp;
}

}  // namespace ui
