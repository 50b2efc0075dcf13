#pragma once
// The form's check box: a check image with a title that follows the state.
//
// Main thread only; the delegate (the form) is held weakly.
//
//   auto remember = kvxUICheckButton::initWithProperty("title=记住账号");
//   remember->setKvxdelegate(form);
//   remember->setkvxUIBaseViewValue("1");            // checked: images, title, report
//   bool on = remember->getkvxUIBaseViewValue() == "1";
#include <memory>
#include <optional>
#include <string>

#include "kvxUIBaseViewDelegate.h"
#include "ui/Controls.h"

class kvxUICheckButton : public ui::Button, public kvxUIBaseViewDelegate {
 public:
  kvxUICheckButton();
  std::string className() const override { return "kvxUICheckButton"; }
  static std::shared_ptr<kvxUICheckButton> initWithProperty(std::string_view property);

  void setProperty(std::string_view property) override;
  void setKvxdelegate(std::weak_ptr<ns::Object> d) { delegate_ = std::move(d); }
  std::shared_ptr<ns::Object> kvxdelegate() const { return delegate_.lock(); }

  std::string getkvxUIBaseViewValue() override { return isSelected() ? "1" : "0"; }
  void setkvxUIBaseViewValue(const std::string& value) override { setSelected(value == "1"); }
  std::optional<std::string> kvxtagcode() const override { return tag_; }
  void setKvxtagcode(std::optional<std::string> tag) override { tag_ = std::move(tag); }
  std::optional<bool> onCheckdata() override;

  // The full state change: images, title, value-changed actions and the report.
  void setSelected(bool s) override;
  void checkboxButton();
  // The state of check button and container only.
  void setCheckButtonState(bool s);
  void setCheckButtonImage(cg::ImagePtr img, unsigned state);

  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool canBecomeFirstResponder() const override { return true; }
  void layoutSubviews() override;

  std::shared_ptr<ui::Button> checkbtn;
  std::shared_ptr<ui::Label> infolab;
  bool checkleft = true;
  bool kvxcheckdate = false;
  std::string notitle, yestitle, messageinfo;

 private:
  std::weak_ptr<ns::Object> delegate_;
  std::optional<std::string> tag_;
};
