/*
 * Derives the ring's geometry from its frame and, on reload, totals the data source's values and
 * updates existing slice labels.
 */
#include "kvxCircleView.h"

#include <algorithm>

#include "ui/Layer.h"

kvxCircleView::kvxCircleView(const cg::Rect& frame)
    : ui::View(frame), labelFont(cg::Font::named("HelveticaNeue", 5)) {
  double W = frame.size.width, H = frame.size.height;
  fPieCenter = cg::Point(W / 2, H / 2);
  // The radius leaves a margin of 10 on the shorter side, and the font follows it: a 200x200 frame
  // gives 100 - 10 = 90 and size 9. The floor of 5 keeps the font size positive for tiny or empty
  // frames.
  fPieRadius = std::min(W / 2, H / 2) - 10;
  labelFont = cg::Font::named("HelveticaNeue", std::max(5.0, fPieRadius / 10));
  setBackgroundColor(cg::Color::clear());
  pieView = std::make_shared<ui::View>(cg::Rect(0, 0, W, H));
  pieView->setBackgroundColor(cg::Color::clear());
  addSubview(pieView);
}

kvxCircleView::kvxCircleView(const cg::Rect& frame, cg::Point center, double radius) : kvxCircleView(frame) {
  fPieRadius = radius;
  fPieCenter = center;
}

void kvxCircleView::reloadData() {
  auto source = std::dynamic_pointer_cast<kvxCircleViewDataSource>(kvxDataSource.lock());
  // Without a live source of the right type the selection and the last total stay as they were.
  if (!source) return;
  nSelectSliceIndex = -1;
  uint64_t n = source->numberOfSlicesInPieView(*this);
  total = 0;
  for (uint64_t i = 0; i < n; ++i) total += source->kvxCircleView_valueForSliceAtIndex(*this, i);
  const auto& layers = pieView->layer()->sublayers();
  if (total == 0 && n > 0 && !layers.empty()) {
    // Bounded by both counts, since there may be fewer layers than slices.
    for (uint64_t i = 0; i < n && i < layers.size(); ++i) {
      const auto& sub = layers[i]->sublayers();
      if (!sub.empty()) sub.front()->setHidden(!bShowLabel);
    }
  }
}
