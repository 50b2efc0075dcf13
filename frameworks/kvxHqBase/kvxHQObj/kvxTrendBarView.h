#pragma once
// The coloured columns of the money-flow bars: kvxTrendBarView, a view whose own layer is a
// vertical gradient coloured by direction, and kvxTrendBarLayer, a gradient layer that paints
// its frame with the same colours and animates a key from what is on screen now. A direction
// of 1 or more runs red to orange, 0 or less teal to blue; the host decides what it means.
//
// Main thread only. The view ignores empty frames (its last frame and colours stay), so a
// bar animated to zero height keeps showing its last height.
//
//   auto bar = std::make_shared<kvxTrendBarView>();
//   bar->setNDirection(1);                       // before the frame: the frame recolours
//   bar->setFrame(cg::Rect(10, 40, 30, 60));
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "graphics/Color.h"
#include "ui/Layer.h"
#include "ui/View.h"

// The top and bottom colours of a direction.
std::pair<cg::Color, cg::Color> kvxTrendBarColors(int64_t direction);

class kvxTrendBarView : public ui::View {
 public:
  explicit kvxTrendBarView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxTrendBarView"; }
  // Empty rectangles are ignored; otherwise the frame, a clear background and the colours
  // of nDirection.
  void setFrame(const cg::Rect& frame) override;
  int64_t nDirection() const { return nDirection_; }
  // Does not recolour by itself: the next frame does.
  void setNDirection(int64_t d) { nDirection_ = d; }
  std::shared_ptr<ui::GradientLayer> gradientLayer() const;

 private:
  int64_t nDirection_ = 0;
};

class kvxTrendBarLayer : public ui::GradientLayer {
 public:
  std::string className() const override { return "kvxTrendBarLayer"; }
  static std::shared_ptr<kvxTrendBarLayer> layer() { return std::make_shared<kvxTrendBarLayer>(); }
  // Fills the rectangle of the layer's frame (its origin taken as drawing coordinates)
  // with the direction's gradient, top to bottom.
  bool drawInContext(cg::Context& ctx) override;
  void renderDynamicContent(cg::Context&) override {}
  // A basic animation of the key from the value on screen now, or from `from` when the
  // layer has none, to `to`; the model takes `to` at once so it stays when the animation ends.
  void createArcAnimationForKey(const std::string& key, std::optional<ui::AnimValue> from, const ui::AnimValue& to,
                                std::weak_ptr<ui::AnimationDelegate> delegate);
  int64_t nDirection() const { return nDirection_; }
  void setNDirection(int64_t d) { nDirection_ = d; }

 protected:
  std::shared_ptr<ui::Layer> makeEmptyCopy() const override { return std::make_shared<kvxTrendBarLayer>(*this); }

 private:
  int64_t nDirection_ = 0;
};
