/*
 * Separates back swipes from page scrolling. Both gesture hooks ask panBack about the view's own
 * pan: the begin hook refuses when it says yes, and the simultaneous hook, reached through a small
 * delegate, agrees in the same case.
 */
#include "ZUIScrollView.h"

#include <cstdint>

#include "ui/Window.h"

namespace {

class ZUIScrollViewPanDelegate : public ui::GestureRecognizerDelegate {
 public:
  explicit ZUIScrollViewPanDelegate(const ZUIScrollView* owner) : owner_(owner) {}
  bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer& g, ui::GestureRecognizer& other) override {
    return owner_->gestureRecognizer(g, other);
  }

 private:
  const ZUIScrollView* owner_;  // owns this delegate
};

}  // namespace

ZUIScrollView::ZUIScrollView(const cg::Rect& frame) : ui::ScrollView(frame) {
  panDelegate_ = std::make_shared<ZUIScrollViewPanDelegate>(this);
  panGestureRecognizer()->setDelegate(panDelegate_);
}

bool ZUIScrollView::panBack(ui::GestureRecognizer& g) const {
  auto* pan = panGestureRecognizer();
  if (&g != pan) return false;
  if (pan->state() != ui::GestureState::Possible && pan->state() != ui::GestureState::Began) return false;
  cg::Point translation = pan->translationInView(this);
  if (!(translation.x > 0)) return false;
  // The pan is asked only once the finger has moved past its hysteresis: where the drag
  // began is its location less its translation.
  cg::Point location = pan->locationInView(this);
  // With a 375-point screen, a finger at content x 415 after moving 10 began at 405; 405 % 375 =
  // 30, under 40, so it is a back swipe.
  double startX = location.x - translation.x;
  int64_t screenWidth = static_cast<int64_t>(ui::Screen::mainScreen().bounds().width());
  // Keeps the modulo from dividing by zero and the cast within the integer's range; NaN fails the
  // comparisons too.
  if (screenWidth <= 0 || !(startX > -9e18 && startX < 9e18)) return false;
  return static_cast<int64_t>(startX) % screenWidth < 40;
}

bool ZUIScrollView::gestureRecognizerShouldBegin(ui::GestureRecognizer& g) {
  if (&g == panGestureRecognizer()) return !panBack(g);
  return ui::ScrollView::gestureRecognizerShouldBegin(g);
}

bool ZUIScrollView::gestureRecognizer(
    ui::GestureRecognizer& g, ui::GestureRecognizer&) const {
  return panBack(g);
}
