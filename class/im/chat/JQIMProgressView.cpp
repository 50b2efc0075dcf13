/*
 * Shows progress as the stroked part of a path, a ring or a level line. setProgress stores the
 * value and moves the stroke's end if the layer exists; drawRect rebuilds the path and applies the
 * stored value again, so progress set before the first draw is kept.
 */
#include "JQIMProgressView.h"

#include <algorithm>

JQIMProgressView::JQIMProgressView(const cg::Rect& frame) : ui::View(frame) {
  setBackgroundColor(cg::Color::clear());
  setContentMode(ui::ContentMode::Redraw);
}

void JQIMProgressView::setProgress(double p) {
  p = std::min(p, 1.0);
  if (p < 0.1) p = 0;
  progress_ = p;
  if (shapeLayer_) {
    shapeLayer_->strokeEnd = p;
    shapeLayer_->setNeedsDisplay();
  }
}

void JQIMProgressView::drawRect(const cg::Rect&) {
  // One layer for the view's life: a later draw only takes the new size, colours and width.
  if (!shapeLayer_) {
    shapeLayer_ = ui::ShapeLayer::layer();
    shapeLayer_->strokeEnd = 0;
    layer()->addSublayer(shapeLayer_);
  }
  const cg::Rect b = bounds();
  shapeLayer_->setFrame(b);
  shapeLayer_->setBackgroundColor(trackTintColor_);
  cg::Path path;
  if (type_ == 1) {
    shapeLayer_->setCornerRadius(b.height() / 2);
    // The inset of 7 applies on each side: a 50 by 50 view gives a 36 by 36 rectangle with radius
    // 18, a circle.
    path.addRoundedRect(cg::Rect(0, 0, b.width(), b.height()).insetBy(7, 7), b.width() / 2 - 7);
  } else {
    const double y = (b.height() - lineWidth_) / 2;
    path.moveTo({0, y});
    path.lineTo({b.width(), y});
    path.close();
  }
  shapeLayer_->path = path;
  shapeLayer_->fillColor = std::nullopt;
  shapeLayer_->strokeColor = progressTintColor_;
  shapeLayer_->lineWidth = lineWidth_;
  shapeLayer_->lineCap = cg::LineCap::Round;
  shapeLayer_->strokeStart = 0;
  shapeLayer_->strokeEnd = progress_;
  shapeLayer_->setNeedsDisplay();
}
