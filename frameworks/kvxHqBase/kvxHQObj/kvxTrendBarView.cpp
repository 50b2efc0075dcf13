/*
 * Colours the money-flow columns from one rule, kvxTrendBarColors, used in two ways. The view
 * hands the pair to its backing gradient layer whenever it accepts a frame; the layer class paints
 * the pair into a context itself. Both read their own direction at that moment, so a direction set
 * later waits for the next frame or drawing.
 */
#include "kvxTrendBarView.h"

#include "graphics/Context.h"

std::pair<cg::Color, cg::Color> kvxTrendBarColors(int64_t direction) {
  if (direction >= 1) return {cg::Color::rgb255(229, 36, 8), cg::Color::rgb255(255, 175, 125)};
  return {cg::Color::rgb255(0, 173, 201), cg::Color::rgb255(0, 97, 167)};
}

kvxTrendBarView::kvxTrendBarView(const cg::Rect& frame) : ui::View(cg::Rect(), ui::GradientLayer::layer()) {
  setBackgroundColor(cg::Color::clear());
  if (!frame.isEmpty()) setFrame(frame);
}

std::shared_ptr<ui::GradientLayer> kvxTrendBarView::gradientLayer() const {
  // The cast holds because the constructor gives the view a GradientLayer as its own layer.
  return std::static_pointer_cast<ui::GradientLayer>(layer());
}

void kvxTrendBarView::setFrame(const cg::Rect& frame) {
  if (frame.isEmpty() || frame.isNull()) return;
  ui::View::setFrame(frame);
  setBackgroundColor(cg::Color::clear());
  auto [top, bottom] = kvxTrendBarColors(nDirection_);
  gradientLayer()->colors = {top, bottom};
  layer()->setNeedsDisplay();
}

bool kvxTrendBarLayer::drawInContext(cg::Context& ctx) {
  cg::Rect r = frame();
  auto [top, bottom] = kvxTrendBarColors(nDirection_);
  ctx.saveGState();
  ctx.setLineWidth(1);
  // The gradient extends past its end point and sideways without limit; the clip keeps it inside
  // the frame.
  ctx.clipToRect(r);
  ctx.drawLinearGradient(cg::Gradient::make({top, bottom}), cg::Point(r.x(), r.y()), cg::Point(r.x(), r.maxY()),
                         cg::DrawsAfterEndLocation);
  ctx.restoreGState();
  return true;
}

void kvxTrendBarLayer::createArcAnimationForKey(const std::string& key, std::optional<ui::AnimValue> from,
                                                const ui::AnimValue& to, std::weak_ptr<ui::AnimationDelegate> delegate) {
  auto a = std::make_shared<ui::BasicAnimation>(key);
  // Read before addAnimation replaces the running animation under this key.
  auto shown = presentationValue(key);
  a->fromValue = shown ? shown : from;
  a->toValue = to;
  a->delegate = std::move(delegate);
  a->timing = ui::TimingFunction::defaultTiming();
  addAnimation(a, key);
  setValueForKey(key, to);
}
