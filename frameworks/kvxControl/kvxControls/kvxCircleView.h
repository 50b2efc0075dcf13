#pragma once
// The frame of a ring chart driven by a data source: geometry, label settings, selection and
// an inner view meant to carry one layer per slice (its label the first sublayer). Reloading
// reads the data source and totals the values; no slice is drawn here.
//
// Main thread only; the data source and delegate are held weakly.
//
//   auto ring = std::make_shared<kvxCircleView>(cg::Rect(0, 0, 200, 200), cg::Point(100, 100), 80);
//   ring->kvxDataSource = slices;  // an ns::Object that is a kvxCircleViewDataSource
//   ring->reloadData();            // ring->total is the sum of the slices
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/View.h"

class kvxCircleView;

class kvxCircleViewDataSource {
 public:
  virtual ~kvxCircleViewDataSource() = default;
  virtual uint64_t numberOfSlicesInPieView(kvxCircleView& chart) = 0;
  virtual double kvxCircleView_valueForSliceAtIndex(kvxCircleView& chart, uint64_t index) = 0;
};

class kvxCircleView : public ui::View {
 public:
  explicit kvxCircleView(const cg::Rect& frame = cg::Rect());
  kvxCircleView(const cg::Rect& frame, cg::Point center, double radius);
  std::string className() const override { return "kvxCircleView"; }

  void reloadData();

  std::weak_ptr<ns::Object> kvxDataSource, kvxDelegate;
  std::shared_ptr<ui::View> pieView;
  cg::Point fPieCenter;
  double fPieRadius = 0;
  double fStartPieAngle = 3 * 3.14159265358979323846 / 2;
  double fAnimationSpeed = 0.5;
  bool bShowLabel = true, bShowPercentage = true, bShowInfo = false;
  cg::Font labelFont;
  int64_t nSelectSliceIndex = -1;
  std::vector<std::shared_ptr<ns::Object>> animations;
  // The total of the last reload.
  double total = 0;
};
