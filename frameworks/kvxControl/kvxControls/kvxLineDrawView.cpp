/*
 * Turns finger movement into stored line segments and strokes them. A touch start only records the
 * point; each move writes a segment from that start to the finger, appending on the first move and
 * overwriting the last one after that, then asks for a redraw. Segments are kept as text, so
 * drawing parses them back into points.
 */
#include "kvxLineDrawView.h"

#include <cstdio>

#include "graphics/Context.h"

std::string kvxStringFromPoint(cg::Point p) {
  char buf[64];
  // %g keeps six significant digits, so 123.45678 is stored as 123.457 and drawn there.
  std::snprintf(buf, sizeof buf, "{%g, %g}", p.x, p.y);
  return buf;
}

cg::Point kvxPointFromString(const std::string& s) {
  double x = 0, y = 0;
  if (std::sscanf(s.c_str(), " {%lf , %lf }", &x, &y) != 2) return {};
  return {x, y};
}

kvxLineDrawView::kvxLineDrawView() { setOpaque(false); }

void kvxLineDrawView::setFrame(const cg::Rect& f) {
  if (f.size.width <= 0 || f.size.height <= 0) return;
  View::setFrame(f);
  setBackgroundColor(cg::Color::clear());
  if (!imageView_) {
    imageView_ = std::make_shared<ui::ImageView>(bounds());
    imageView_->setBackgroundColor(cg::Color::clear());
    addSubview(imageView_);
  } else {
    imageView_->setFrame(bounds());
  }
}

void kvxLineDrawView::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  bNewLine_ = true;
  ptStart_ = touches.front()->locationInView(this);
}

void kvxLineDrawView::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  ptEnd_ = touches.front()->locationInView(this);
  Segment seg{kvxStringFromPoint(ptStart_), kvxStringFromPoint(ptEnd_)};
  // The empty check matters when the list is cleared in mid-touch: bNewLine_ is already false
  // then, and back() on an empty vector is undefined.
  if (bNewLine_ || ayPoint_.empty())
    ayPoint_.push_back(std::move(seg));
  else
    ayPoint_.back() = std::move(seg);
  bNewLine_ = false;
  setNeedsDisplay();
}

void kvxLineDrawView::drawRect(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx || ayPoint_.empty()) return;
  ctx->setLineWidth(fLineWidth_ > 0 ? fLineWidth_ : 1);
  ctx->setStrokeColor(lineColor_.value_or(cg::Color(1, 0, 1)));
  ctx->beginPath();
  for (const auto& seg : ayPoint_) {
    cg::Point a = kvxPointFromString(seg[0]);
    cg::Point b = kvxPointFromString(seg[1]);
    ctx->moveToPoint(a.x, a.y);
    ctx->addLineToPoint(b.x, b.y);
  }
  ctx->strokePath();
}

void kvxLineDrawView::clearAllLines() {
  ayPoint_.clear();
  setNeedsDisplay();
}
