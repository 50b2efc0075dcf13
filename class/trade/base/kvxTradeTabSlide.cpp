/*
 * Finds the page a swipe leads to and moves two views past each other. The caller asks for the
 * target first, then slides with the same direction; the end of the animation restores the old
 * page and hands over the new one.
 */
#include "kvxTradeTabSlide.h"

#include <algorithm>

#include "kvxSelector.h"

int64_t kvxTradeSwipeTarget(const std::vector<std::shared_ptr<ui::View>>& pages, const ui::View& from,
                            int64_t direction) {
  auto it = std::find_if(pages.begin(), pages.end(), [&](const auto& v) { return v.get() == &from; });
  if (it == pages.end() || (direction != 1 && direction != 2)) return -1;
  const int64_t n = static_cast<int64_t>(pages.size()), i = it - pages.begin();
  // With three pages, direction 2 on the last gives (2 + 1) % 3 = 0. Backwards from the first,
  // adding n avoids a negative remainder: (0 - 1 + 3) % 3 = 2.
  return direction == 2 ? (i + 1) % n : (i - 1 + n) % n;
}

void kvxTradeSlideTabs(ui::View* oldView, ui::View* newView, int64_t direction, std::function<void(ui::View&)> shown) {
  if (!oldView || !newView || oldView == newView) return;
  // Read before the page is moved aside, as this is where the slide must end.
  const cg::Rect place = newView->frame();
  const double w = place.size.width;
  newView->setFrame(cg::Rect(place.origin.x + (direction == 2 ? w : -w), place.origin.y, w, place.size.height));
  newView->setHidden(false);
  oldView->setHidden(false);
  kvxperformSelector(oldView, ns::Value("onSetViewRequest:"), ns::Value(false));
  const cg::Rect oldPlace = oldView->frame();
  // Weak, so a page released during the slide is skipped.
  std::weak_ptr<ui::View> oldWeak = std::static_pointer_cast<ui::View>(oldView->shared_from_this());
  std::weak_ptr<ui::View> newWeak = std::static_pointer_cast<ui::View>(newView->shared_from_this());
  ui::View::animate(
      0.2,
      [=] {
        if (auto n = newWeak.lock()) n->setFrame(place);
        if (auto o = oldWeak.lock())
          o->setFrame(
              cg::Rect(oldPlace.origin.x + (direction == 2 ? -w : w), oldPlace.origin.y, w, oldPlace.size.height));
      },
      [=, shown = std::move(shown)](bool) {
        if (auto o = oldWeak.lock()) {
          o->setFrame(oldPlace);
          o->setHidden(true);
        }
        if (auto n = newWeak.lock(); n && shown) shown(*n);
      });
}
