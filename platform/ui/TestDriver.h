#pragma once
// The test driver: finds views by tag, class or text; taps, long presses, double taps,
// swipes, pans, pinches and types into views or at points, with touches whose times come
// from the dispatch clock; advances the test clock; renders the screen to PNG.
//
// Main (test) thread only.
//
//   ui::TestDriver driver;
//   driver.tap(driver.findByText("交易"));
//   driver.type(driver.findByTag(1001), "600000");
//   driver.advance(0.35);  // the push animation, on the test clock
//   if (auto png = kvx::testing::pngPath("trade-entry")) driver.writeScreenPNG(*png);
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Gesture.h"
#include "View.h"
#include "Window.h"

namespace ui {

class TestDriver {
 public:
  // Uses the installed test clock (gcd::useTestClock) to move time between touch steps;
  // with the real clock, steps only drain the main queue.
  TestDriver();

  // --- finding (in every visible window, topmost first, when root is nullptr) ---
  View* findByTag(int64_t tag, View* root = nullptr) const;
  View* findByClass(const std::string& className, View* root = nullptr) const;
  std::vector<View*> findAllByClass(const std::string& className, View* root = nullptr) const;
  // A label's text, a button's current title, a text field's text or placeholder, a
  // text view's text; exact match.
  View* findByText(const std::string& text, View* root = nullptr) const;
  template <class T>
  T* find(View* root = nullptr) const {
    T* out = nullptr;
    forEachView(root, [&](View* v) {
      if (!out) out = dynamic_cast<T*>(v);
    });
    return out;
  }
  void forEachView(View* root, const std::function<void(View*)>& fn) const;

  // --- gestures; points are in screen coordinates, views are touched at their centre ---
  void tap(View* v, int taps = 1);
  void tapAt(cg::Point screen, int taps = 1);
  void doubleTap(View* v) { tap(v, 2); }
  void longPress(View* v, double seconds = 1.0);
  void longPressAt(cg::Point screen, double seconds = 1.0);
  enum class Direction { Left, Right, Up, Down };
  void swipe(View* v, Direction d, double distance = 120, double seconds = 0.15);
  // A drag by delta over the given time in steps, then lifting the finger.
  void pan(View* v, cg::Point delta, double seconds = 0.3, int steps = 10);
  void drag(cg::Point from, cg::Point to, double seconds = 0.3, int steps = 10, bool lift = true);
  // Two fingers around the view's centre, their distance scaled by scale.
  void pinch(View* v, double scale, double seconds = 0.3, int steps = 10);
  // Focuses the view (a tap) unless it is first responder, then types each character (text
  // fields, text views and rich text views).
  void type(View* v, const std::string& text);
  void typeReturn(View* v);

  // --- raw touches ---
  TouchPtr touchDown(cg::Point screen);
  void touchMove(const TouchPtr& t, cg::Point screen);
  void touchUp(const TouchPtr& t);
  void touchCancel(const TouchPtr& t);
  // The same stamped at a moment of the monotonic clock: a finger's events carry the time it
  // made them, however late a busy app reads them, so a fling's speed does not depend on the
  // machine's load.
  TouchPtr touchDown(cg::Point screen, double timestamp);
  void touchMove(const TouchPtr& t, cg::Point screen, double timestamp);
  void touchUp(const TouchPtr& t, double timestamp);
  // Several touches moved in one event.
  void touchesMove(const std::vector<std::pair<TouchPtr, cg::Point>>& moves,
                   std::optional<double> timestamp = std::nullopt);

  // --- time and passes ---
  void advance(double seconds);
  // Runs pending main-queue blocks and the layout pass.
  void settle();

  std::shared_ptr<cg::BitmapContext> renderScreen(double scale = 0);
  bool writeScreenPNG(const std::string& path, double scale = 0);

  // The screen point at the centre of a view.
  static cg::Point screenCenter(const View* v);

 private:
  void send(const TouchSet& ts, double timestamp);
  cg::Point lastTapPoint_{-1e9, -1e9};
  double lastTapTime_ = -1e9;
  int tapCount_ = 0;
};

}  // namespace ui
