/*
 * Stands in for a user's finger and keyboard. Lookups walk the view trees and hand back raw
 * pointers. Gestures are built from touchDown, touchesMove and touchUp, and each touch event
 * reaches the application through send(). Between those steps advance() runs queued work and
 * layout, moves the test clock if one is active, then settles again. Typing uses touches only to
 * focus a view and then calls its insertText.
 */
#include "TestDriver.h"

#include <cmath>

#include "Controls.h"
#include "RichTextView.h"
#include "TextInput.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"

namespace ui {

using cg::Point;

TestDriver::TestDriver() = default;

// Visits a parent before its subviews and does not test whether views are hidden, so a lookup can
// return a hidden view. With a root, only that subtree is walked.
void TestDriver::forEachView(View* root, const std::function<void(View*)>& fn) const {
  std::function<void(View*)> walk = [&](View* v) {
    fn(v);
    for (auto& s : v->subviews()) walk(s.get());
  };
  if (root) return walk(root);
  // The keyboard's window lies above every other.
  if (auto kw = Application::shared().keyboardWindow(); kw && !kw->isHidden()) walk(kw);
  auto ws = Application::shared().windows();
  for (auto it = ws.rbegin(); it != ws.rend(); ++it) walk(it->get());
}

View* TestDriver::findByTag(int64_t tag, View* root) const {
  View* out = nullptr;
  forEachView(root, [&](View* v) {
    // The walk cannot be stopped early, so the test on out is what keeps the first match.
    if (!out && v->tag() == tag) out = v;
  });
  return out;
}

View* TestDriver::findByClass(const std::string& cls, View* root) const {
  auto all = findAllByClass(cls, root);
  return all.empty() ? nullptr : all.front();
}

std::vector<View*> TestDriver::findAllByClass(const std::string& cls, View* root) const {
  std::vector<View*> out;
  forEachView(root, [&](View* v) {
    if (v->className() == cls) out.push_back(v);
  });
  return out;
}

View* TestDriver::findByText(const std::string& text, View* root) const {
  View* out = nullptr;
  forEachView(root, [&](View* v) {
    if (out) return;
    if (auto l = dynamic_cast<Label*>(v); l && l->text() == text) out = v;
    if (auto b = dynamic_cast<Button*>(v); b && b->currentTitle() == text) out = v;
    // A placeholder matches only while the field is empty: a field holding "5" over the
    // placeholder "Amount" is found by "5", not by "Amount".
    if (auto f = dynamic_cast<TextField*>(v); f && (f->text() == text || (f->text().empty() && f->placeholder() == text)))
      out = v;
    if (auto t = dynamic_cast<TextView*>(v); t && t->text() == text) out = v;
  });
  // A button's title label matches as the button itself.
  if (auto l = dynamic_cast<Label*>(out))
    if (auto b = dynamic_cast<Button*>(l->superview().get())) out = b;
  return out;
}

Point TestDriver::screenCenter(const View* v) {
  if (!v) return {};
  // The centre is taken in the view's own bounds, then converted to the window and shifted by the
  // window's origin: (50, 100) in a window at (0, 20) gives (50, 120). A null view gives a default
  // Point.
  Point c{v->bounds().midX(), v->bounds().midY()};
  Window* w = v->window();
  Point p = v->convertPointToView(c, w);
  if (w) p = {p.x + w->frame().x(), p.y + w->frame().y()};
  return p;
}

void TestDriver::advance(double seconds) {
  // Blocks already queued run at the old time, so timers they start count from before the jump;
  // the settle at the end runs what came due.
  settle();
  if (seconds > 0 && gcd::testClockActive()) {
    // The test clock keeps no state of its own: any instance moves the one clock.
    gcd::TestClock clock;
    clock.advance(gcd::seconds(seconds));
  }
  settle();
}

void TestDriver::settle() {
  // A block may queue further blocks, so draining repeats until nothing ran. The limit of ten
  // rounds ends the loop when blocks keep requeueing themselves. Blocks queued by the layout pass
  // wait for the next settle.
  for (int i = 0; i < 10 && gcd::drainMainQueue() > 0; ++i) {
  }
  runLayoutPass();
}

void TestDriver::send(const TouchSet& ts, double timestamp) {
  Event e;
  e.timestamp = timestamp;
  e.allTouches = ts;
  for (auto& t : ts) t->timestamp = e.timestamp;
  Application::shared().sendEvent(e);
}

TouchPtr TestDriver::touchDown(Point screen) { return touchDown(screen, gcd::monotonicNow()); }

TouchPtr TestDriver::touchDown(Point screen, double timestamp) {
  auto t = std::make_shared<Touch>();
  t->phase = TouchPhase::Began;
  double now = gcd::monotonicNow();
  bool near = std::hypot(screen.x - lastTapPoint_.x, screen.y - lastTapPoint_.y) < 40;
  // Counts a repeated tap when this touch lands within 40 points of the last lift and under 0.35 s
  // after it. A touch 0.1 s later gets one more than the previous count; one 0.4 s later starts
  // again at 1. The far-off initial values make the first touch count 1.
  tapCount_ = (near && now - lastTapTime_ < 0.35) ? tapCount_ + 1 : 1;
  t->tapCount = tapCount_;
  t->windowLocation = t->previousWindowLocation = screen;
  send({t}, timestamp);
  return t;
}

void TestDriver::touchMove(const TouchPtr& t, Point screen) { touchesMove({{t, screen}}); }

void TestDriver::touchMove(const TouchPtr& t, Point screen, double timestamp) { touchesMove({{t, screen}}, timestamp); }

void TestDriver::touchesMove(const std::vector<std::pair<TouchPtr, Point>>& moves, std::optional<double> timestamp) {
  TouchSet ts;
  for (auto& [t, screen] : moves) {
    Point origin{0, 0};
    if (auto w = t->window.lock()) origin = w->frame().origin;
    // The old location must be saved before it is overwritten, since the pair gives the movement.
    // Screen points become window points: (100, 120) in a window at (0, 20) is stored as (100,
    // 100).
    t->previousWindowLocation = t->windowLocation;
    t->windowLocation = {screen.x - origin.x, screen.y - origin.y};
    t->phase = TouchPhase::Moved;
    ts.push_back(t);
  }
  send(ts, timestamp ? *timestamp : gcd::monotonicNow());
}

void TestDriver::touchUp(const TouchPtr& t) { touchUp(t, gcd::monotonicNow()); }

void TestDriver::touchUp(const TouchPtr& t, double timestamp) {
  t->previousWindowLocation = t->windowLocation;
  t->phase = TouchPhase::Ended;
  Point origin{0, 0};
  if (auto w = t->window.lock()) origin = w->frame().origin;
  // Stored in screen coordinates, because the next touchDown compares it with a screen point.
  lastTapPoint_ = {t->windowLocation.x + origin.x, t->windowLocation.y + origin.y};
  lastTapTime_ = gcd::monotonicNow();
  send({t}, timestamp);
}

// Leaves the tap history alone, so a cancelled touch does not count as a lift for the next
// touchDown.
void TestDriver::touchCancel(const TouchPtr& t) {
  t->phase = TouchPhase::Cancelled;
  send({t}, gcd::monotonicNow());
}

void TestDriver::tapAt(Point p, int taps) {
  for (int i = 0; i < taps; ++i) {
    auto t = touchDown(p);
    advance(0.05);
    touchUp(t);
    // The 0.1 s gap stays under touchDown's 0.35 s limit, so two taps carry the counts 1 and 2.
    // After the last tap no time passes.
    advance(i + 1 < taps ? 0.1 : 0.0);
  }
  settle();
}

void TestDriver::tap(View* v, int taps) { tapAt(screenCenter(v), taps); }

void TestDriver::longPressAt(Point p, double seconds) {
  auto t = touchDown(p);
  advance(seconds);
  touchUp(t);
  settle();
}

void TestDriver::longPress(View* v, double seconds) { longPressAt(screenCenter(v), seconds); }

void TestDriver::drag(Point from, Point to, double seconds, int steps, bool lift) {
  steps = std::max(1, steps);
  auto t = touchDown(from);
  for (int i = 1; i <= steps; ++i) {
    // Time moves before the finger does, so on the test clock each move has a later timestamp.
    // From x 0 to 100 in 0.3 s and 10 steps, the moves are 10 points and 0.03 s apart.
    advance(seconds / steps);
    double f = static_cast<double>(i) / steps;
    touchMove(t, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
  }
  if (lift) touchUp(t);
  settle();
}

void TestDriver::pan(View* v, Point delta, double seconds, int steps) {
  Point c = screenCenter(v);
  drag(c, {c.x + delta.x, c.y + delta.y}, seconds, steps);
}

void TestDriver::swipe(View* v, Direction d, double distance, double seconds) {
  Point c = screenCenter(v);
  Point to = c;
  switch (d) {
    case Direction::Left: to.x -= distance; break;
    case Direction::Right: to.x += distance; break;
    case Direction::Up: to.y -= distance; break;
    case Direction::Down: to.y += distance; break;
  }
  drag(c, to, seconds, 6);
}

void TestDriver::pinch(View* v, double scale, double seconds, int steps) {
  Point c = screenCenter(v);
  double r0 = 40;
  steps = std::max(1, steps);
  auto a = touchDown({c.x - r0, c.y});
  // The second finger lands in its own event, as on the device.
  auto b = std::make_shared<Touch>();
  b->phase = TouchPhase::Began;
  b->windowLocation = b->previousWindowLocation = {c.x + r0, c.y};
  send({b}, gcd::monotonicNow());
  for (int i = 1; i <= steps; ++i) {
    advance(seconds / steps);
    // Each finger's distance from the centre goes from 40 to 40 * scale: at scale 2 with 10 steps,
    // step 5 gives 60 and step 10 gives 80.
    double r = r0 * (1 + (scale - 1) * static_cast<double>(i) / steps);
    touchesMove({{a, {c.x - r, c.y}}, {b, {c.x + r, c.y}}});
  }
  // Both fingers lift in one event. As touchUp is not used, the recorded last tap point and time
  // stay as they were.
  a->phase = TouchPhase::Ended;
  b->phase = TouchPhase::Ended;
  send({a, b}, gcd::monotonicNow());
  settle();
}

void TestDriver::type(View* v, const std::string& text) {
  if (!v) return;
  if (!v->isFirstResponder()) tap(v);
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length of the UTF-8 sequence, so each insertText gets one whole code
    // point: 0x41 gives 1 byte, 0xC3 gives 2, 0xE4 gives 3.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    std::string ch = text.substr(i, len);
    i += len;
    if (auto f = dynamic_cast<TextField*>(v))
      f->insertText(ch);
    else if (auto t = dynamic_cast<TextView*>(v))
      t->insertText(ch);
    else if (auto r = dynamic_cast<RichTextView*>(v))
      r->insertText(ch);
  }
  settle();
}

void TestDriver::typeReturn(View* v) {
  if (auto f = dynamic_cast<TextField*>(v)) f->pressReturn();
  if (auto t = dynamic_cast<TextView*>(v)) t->insertText("\n");
  if (auto r = dynamic_cast<RichTextView*>(v)) r->pressReturn();
  settle();
}

std::shared_ptr<cg::BitmapContext> TestDriver::renderScreen(double scale) {
  // Pending blocks and layout run first, so the picture shows their results.
  settle();
  return Application::shared().renderScreen(scale);
}

bool TestDriver::writeScreenPNG(const std::string& path, double scale) { return renderScreen(scale)->writePNG(path); }

}  // namespace ui
