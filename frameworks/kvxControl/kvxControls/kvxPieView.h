#pragma once
// An animated pie chart: one shape layer per slice whose start and end angles animate when
// the data change, each with a label (percentage or value) and, with information labels on,
// a caption from the data source and a small arrow towards the pie. Angles are radians in
// the view's y-down space, growing clockwise from three o'clock.
//
// Main thread only; the data source is held weakly.
//
//   auto pie = std::make_shared<kvxPieView>(cg::Rect(0, 100, 200, 200));
//   pie->kvxDataSource = source;  // a kvxPieViewDataSource: counts, values, colours
//   pie->reloadData();            // slices animate to their new angles
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/Timer.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "ui/Layer.h"
#include "ui/View.h"

class kvxPieView;

class kvxSliceLayer : public ui::ShapeLayer {
 public:
  std::string className() const override { return "kvxSliceLayer"; }
  // A basic animation of the key from the value now on screen (or from) to to; the model
  // takes to at once.
  void createArcAnimationForKey(const std::string& key, double from, double to,
                                std::weak_ptr<ui::AnimationDelegate> delegate, double duration);
  std::string kvxDescription() const;

  double startAngle() const { return doubleForKey("startAngle"); }
  double endAngle() const { return doubleForKey("endAngle"); }
  void setStartAngle(double a) { setValueForKey("startAngle", a); }
  void setEndAngle(double a) { setValueForKey("endAngle", a); }

  bool isSelected = false;
  double value = 0;
  double percentage = 0;
  std::string text;

  std::shared_ptr<ui::TextLayer> labelLayer() const;

 protected:
  std::shared_ptr<ui::Layer> makeEmptyCopy() const override { return std::make_shared<kvxSliceLayer>(*this); }
};
using kvxSliceLayerPtr = std::shared_ptr<kvxSliceLayer>;

class kvxArrowLayer : public ui::TextLayer {
 public:
  std::string className() const override { return "kvxArrowLayer"; }
  bool drawInContext(cg::Context& ctx) override;
  // The triangle of the shape in the layer's bounds (empty for an unknown shape).
  cg::Path arrowPath() const;

  int32_t nPosition = 0;
  cg::Color drawColor = cg::Color::clear();
  cg::Point ptCenter;
  cg::Point ptArrow;
};

class kvxPieViewDataSource {
 public:
  virtual ~kvxPieViewDataSource() = default;
  virtual int64_t numberOfSlicesInPieView(kvxPieView*) = 0;
  virtual double kvxPieView_valueForSliceAtIndex(kvxPieView*, int64_t index) = 0;
  virtual std::optional<cg::Color> kvxPieView_colorForSliceAtIndex(kvxPieView*, int64_t) { return std::nullopt; }
  virtual std::optional<std::string> kvxPieChart_textForSliceAtIndex(kvxPieView*, int64_t) { return std::nullopt; }
};

class kvxPieViewDelegate {
 public:
  virtual ~kvxPieViewDelegate() = default;
  virtual bool kvxPieView_willSelectSlictAtIndex(kvxPieView*, int64_t) { return false; }
  virtual bool kvxPieView_didSelectSliceAtIndex(kvxPieView*, int64_t) { return false; }
  virtual bool kvxPieView_willDeselectSliceAtIndex(kvxPieView*, int64_t) { return false; }
  virtual bool kvxPieView_didDeselectSliceAtIndex(kvxPieView*, int64_t) { return false; }
};

class kvxPieView : public ui::View {
 public:
  explicit kvxPieView(const cg::Rect& frame);
  kvxPieView(const cg::Rect& frame, cg::Point center, double radius);
  std::string className() const override { return "kvxPieView"; }

  void setFPieRadius(double r);
  void setFPieCener(cg::Point p);
  cg::Point fPieCener() const { return fPieCenter_; }
  double fPieRadius() const { return fPieRadius_; }
  void setPieBackgroudColor(const cg::Color& c);
  void addUserSubView(const ui::ViewPtr& v);
  void setBShowPercentage(bool b);
  bool bShowPercentage() const { return bShowPercentage_; }
  void reloadData();

  int64_t getCurrentSelectedOnTouch(cg::Point p);
  void setSliceSelectedAtIndex(int64_t index);
  void setSliceDeselectedAtIndex(int64_t index);
  void notifyDelegateOfSelectionChangeFrom(int64_t previous, int64_t next);

  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override { touchesMoved(t, e); }
  void touchesMoved(const ui::TouchSet&, const ui::Event&) override {}
  void touchesEnded(const ui::TouchSet&, const ui::Event&) override {}
  void touchesCancelled(const ui::TouchSet&, const ui::Event&) override;

  void animationDidStart(ui::Animation& a) override;
  void animationDidStop(ui::Animation& a, bool finished) override;
  // One frame: every slice's outline from the angles now on screen, labels at their middle.
  void updateTimerFired();

  // The slices in data order after the last reload.
  const std::vector<kvxSliceLayerPtr>& slices() const { return slices_; }
  const std::shared_ptr<ui::View>& pieView() const { return pieView_; }
  bool isAnimating() const { return static_cast<bool>(animationTimer_); }

  std::weak_ptr<kvxPieViewDataSource> kvxDataSource;
  std::weak_ptr<kvxPieViewDelegate> kvxDelegate;
  double fStartPieAngle = 4.71238898038469;
  double fAnimationSpeed = 0.5;
  bool bShowLabel = true;
  cg::Font labelFont;
  cg::Color labelColor = cg::Color::white();
  std::optional<cg::Color> labelShadowColor;
  double fLabelRadius = 0;
  double fSelectedSliceStroke = 3;
  double fSelectedSliceOffsetRadius = 0;
  bool bShowInfo = false;
  int64_t nSelectSliceIndex = -1;

 private:
  kvxSliceLayerPtr createSliceLayer();
  void updateLabelForLayer(kvxSliceLayer& slice, double value);
  std::vector<kvxSliceLayerPtr> currentSlices() const;
  std::weak_ptr<ui::AnimationDelegate> selfDelegate();

  cg::Point fPieCenter_;
  double fPieRadius_ = 0;
  bool bShowPercentage_ = true;
  std::shared_ptr<ui::View> pieView_;
  gcd::TimerSource animationTimer_;
  std::vector<ui::Animation*> animations_;
  std::vector<kvxSliceLayerPtr> slices_;
};
