#pragma once
// A row of radio buttons built from check boxes: choosing one unchecks the others and tells
// the owner which index was chosen.
//
// Main thread only; the owner (kvxDelegate) is held weakly.
//
//   auto kind = std::make_shared<kvxGroupRadioView>(cg::Rect(0, 0, 300, 30),
//       std::vector<std::string>{"限价|r.png", "市价"}, kvxNamedImage("kvx_trade_hold_radio_sel"), 0);
//   kind->kvxDelegate = form;  // told kvxGroupRadioView_selectAtIndex(kind, index, state)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kvxUIBaseViewDelegate.h"
#include "ui/View.h"

class kvxGroupRadioView;
inline constexpr int64_t kvxGroupRadioTagBase = 0x1234;

class kvxGroupRadioViewDelegate {
 public:
  virtual ~kvxGroupRadioViewDelegate() = default;
  virtual void kvxGroupRadioView_selectAtIndex(kvxGroupRadioView& group, int64_t index, bool state) = 0;
};

class kvxGroupRadioView : public ui::View, public kvxUIBaseViewCheckDelegate, public kvxUIButtonDelegate {
 public:
  kvxGroupRadioView(const cg::Rect& frame, const std::vector<std::string>& items, cg::ImagePtr selectedImage,
                    int64_t defaultSelect = -1);
  std::string className() const override { return "kvxGroupRadioView"; }

  void updateStates(int64_t index);
  void updateStates() { updateStates(selectedIndex); }
  void kvxUIBaseView_checked(ui::View& box, bool checked) override;
  void OnButtonClick(kvxUIButton&) override {}
  void layoutSubviews() override;

  ns::Array ayItems;  // {"kvxGroupRadioTitle", "kvxGroupRadioImage"}
  cg::ImagePtr selectedImage;
  int64_t selectedIndex = -1;
  bool bNeedChecked = false;
  std::weak_ptr<ns::Object> kvxDelegate;
};
