#pragma once
// A horizontal strip of function buttons of equal width (normally switches tagged with
// their function number), a fixed button at the right end and an arrow marker over it.
//
// Main thread only.
//
//   auto strip = std::make_shared<kvxUIFunctionView>(cg::Rect(0, 0, 375, 40));
//   strip->setAyBtnData({buy, sell, cancel});  // switches tagged with their function numbers
//   if (auto* b = strip->setBtnSelectWithFunctionID(4002)) strip->setBtnState(b);
#include <cstdint>
#include <memory>
#include <vector>

#include "KVXUIBaseView.h"
#include "kvxUISwitch.h"

class kvxUIFunctionView : public KVXUIBaseView {
 public:
  static constexpr int64_t kTagHidden = 1023, kTagSepBase = 1024;
  explicit kvxUIFunctionView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxUIFunctionView"; }

  // Drops the old buttons and the fixed button from the view; the new ones join at the
  // next layout.
  void setAyBtnData(std::vector<ui::ViewPtr> buttons);
  const std::vector<ui::ViewPtr>& ayBtnData() const { return ayBtnData_; }
  // Checks the given switch and unchecks every other one.
  void setBtnState(ui::View* button);
  // The first button tagged with the number, or null; changes nothing.
  ui::View* setBtnSelectWithFunctionID(int64_t functionId) const;

  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;

  int32_t nBtnWidth = 60;
  ui::ViewPtr fixBtn;
  int32_t nFixBtnWidth = 40;
  int32_t nArrowWidth = 8;
  bool bNeedSepLine = true;
  const std::shared_ptr<kvxUISwitch>& fixArrow() const { return fixArrow_; }

 private:
  std::vector<ui::ViewPtr> ayBtnData_;
  std::shared_ptr<kvxUISwitch> fixArrow_;
};
