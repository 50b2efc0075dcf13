#pragma once
// The messaging screens' progress indicator: a straight bar (type 0) or a ring (type 1)
// drawn as the stroke of one shape layer, made at the first draw, whose end follows the
// progress. Values above 1 show as 1 and values below 0.1 as 0 (too little to show).
// Colours and the line width take effect at the next draw. Main thread.
//
//   auto ring = std::make_shared<JQIMProgressView>(cg::Rect(0, 0, 50, 50));
//   ring->setType(1);
//   ring->setProgress(done / total);
#include <cstdint>
#include <memory>

#include "graphics/Color.h"
#include "ui/Layer.h"
#include "ui/View.h"

class JQIMProgressView : public ui::View {
 public:
  explicit JQIMProgressView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "JQIMProgressView"; }

  int64_t type() const { return type_; }
  void setType(int64_t t) { type_ = t; }
  double progress() const { return progress_; }
  void setProgress(double p);
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double w) { lineWidth_ = w; }
  const cg::Color& progressTintColor() const { return progressTintColor_; }
  void setProgressTintColor(const cg::Color& c) { progressTintColor_ = c; }
  const cg::Color& trackTintColor() const { return trackTintColor_; }
  void setTrackTintColor(const cg::Color& c) { trackTintColor_ = c; }
  const std::shared_ptr<ui::ShapeLayer>& shapeLayer() const { return shapeLayer_; }
  void setShapeLayer(std::shared_ptr<ui::ShapeLayer> l) { shapeLayer_ = std::move(l); }

  void drawRect(const cg::Rect& rect) override;

 private:
  int64_t type_ = 0;
  double progress_ = 0;
  double lineWidth_ = 4;
  cg::Color progressTintColor_ = cg::Color::white();
  cg::Color trackTintColor_ = cg::Color::black();
  std::shared_ptr<ui::ShapeLayer> shapeLayer_;
};
