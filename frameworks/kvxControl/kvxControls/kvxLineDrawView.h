#pragma once
// A transparent overlay on which the user draws straight lines with a finger, laid over a
// chart while its line tool is on. Each touch gives one segment from where the finger went
// down to where it is now; segments stay until cleared.
//
// Main thread only.
//
//   auto pen = std::make_shared<kvxLineDrawView>();
//   pen->setFrame(chart->bounds());
//   pen->setLineColor(cg::Color::rgb255(255, 200, 0));
//   chart->addSubview(pen);  // each touch draws a segment
//   pen->clearAllLines();
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "ui/Controls.h"
#include "ui/View.h"

// A point in its text form "{x, y}", and back (the zero point for unreadable text).
std::string kvxStringFromPoint(cg::Point p);
cg::Point kvxPointFromString(const std::string& s);

class kvxLineDrawView : public ui::View {
 public:
  using Segment = std::array<std::string, 2>;  // start and end point texts

  kvxLineDrawView();
  std::string className() const override { return "kvxLineDrawView"; }

  // An empty rectangle leaves the old frame.
  void setFrame(const cg::Rect& f) override;
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& e) override;
  void drawRect(const cg::Rect& rect) override;
  void clearAllLines();

  bool bNewLine() const { return bNewLine_; }
  void setBNewLine(bool b) { bNewLine_ = b; }
  const std::optional<cg::Color>& lineColor() const { return lineColor_; }
  void setLineColor(std::optional<cg::Color> c) { lineColor_ = std::move(c); }
  double fLineWidth() const { return fLineWidth_; }
  void setFLineWidth(double w) { fLineWidth_ = w; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  void setImageView(std::shared_ptr<ui::ImageView> v) { imageView_ = std::move(v); }
  const std::vector<Segment>& ayPoint() const { return ayPoint_; }
  void setAyPoint(std::vector<Segment> a) { ayPoint_ = std::move(a); }
  cg::Point ptStart() const { return ptStart_; }
  void setPtStart(cg::Point p) { ptStart_ = p; }
  cg::Point ptEnd() const { return ptEnd_; }
  void setPtEnd(cg::Point p) { ptEnd_ = p; }

 private:
  bool bNewLine_ = false;
  std::optional<cg::Color> lineColor_;
  double fLineWidth_ = 0;
  std::shared_ptr<ui::ImageView> imageView_;
  std::vector<Segment> ayPoint_;
  cg::Point ptStart_;
  cg::Point ptEnd_;
};
