#pragma once
// The tab pages of a trade screen under its tag strip: a swipe leads to the next page (or the
// one before), wrapping, and the pages slide across in 0.2 s. The old page is told to stop
// asking (onSetViewRequest: NO), put back in place and hidden once the slide ends; the new
// one is handed to `shown` then. Main queue only.
//
//   int64_t next = kvxTradeSwipeTarget(ayViews, view, direction);
//   if (next >= 0 && tags->kvxTagView_setSelectIndex(next))
//     kvxTradeSlideTabs(&view, ayViews[next].get(), direction, [](ui::View& page) { ... });
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/View.h"

// The page a swipe on `from` leads to: direction 2 the next, 1 the one before (wrapping);
// -1 for another direction or a view that is none of the pages.
int64_t kvxTradeSwipeTarget(const std::vector<std::shared_ptr<ui::View>>& pages, const ui::View& from,
                            int64_t direction);
// Slides newView in from the side the swipe (direction 2: leftwards) came from and oldView out.
void kvxTradeSlideTabs(ui::View* oldView, ui::View* newView, int64_t direction,
                       std::function<void(ui::View&)> shown = nullptr);
