#pragma once
// A stand-alone date chooser: a translucent panel with the date wheel and, when asked, a
// confirm and a back button under it. It reports dates; formatting them is the owner's.
//
// Main thread only.
//
//   auto picker = kvxUIDatePicker::init();  // wheel, confirm and back buttons
//   picker->kvxdelegate = relay;            // a kvxUIDatePickerDelegate
//   picker->setCurDate(std::nullopt);       // today
//   screen->view()->addSubview(picker);
#include <memory>
#include <optional>
#include <string>

#include "ui/Controls.h"
#include "ui/Picker.h"

class kvxUIDatePicker;

class kvxUIDatePickerDelegate {
 public:
  virtual ~kvxUIDatePickerDelegate() = default;
  // The wheel's date, seconds since 1970.
  virtual void kvxUIDatePicker_selectDate(kvxUIDatePicker& /*picker*/, double /*date*/) {}
};

class kvxUIDatePicker : public ui::View {
 public:
  kvxUIDatePicker();
  ~kvxUIDatePicker() override;
  std::string className() const override { return "kvxUIDatePicker"; }
  // With the wheel and the buttons.
  static std::shared_ptr<kvxUIDatePicker> init();
  // Only the panel: no wheel.
  static std::shared_ptr<kvxUIDatePicker> initWithFrame(const cg::Rect& frame);

  void setFrame(const cg::Rect& f) override;
  void addSubControl();
  void setShowBtn(bool show);
  bool getBNeedBt() const { return bShowBtn; }
  // nullopt: now.
  void setCurDate(std::optional<double> date);
  void shouldDatePickerChanged();
  void shouldCancel();

  // Held strongly, as the owner hands it over.
  std::shared_ptr<ns::Object> kvxdelegate;
  std::shared_ptr<ui::DatePicker> kvxDatePicker;
  bool bShowBtn = false;
  ui::Button* surebutton() const { return sure_.get(); }
  ui::Button* cancelbutton() const { return cancel_.get(); }

 private:
  void panelDefaults();
  std::shared_ptr<ui::Button> sure_, cancel_;
};
