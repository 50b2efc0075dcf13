#pragma once
// The two-state button of forms: one title and background when on, another when off. In
// "switch" type a tap toggles it; in any other type a tap turns it on, so a group behaves
// like radio buttons that the host turns off.
//
// Main thread only; the delegate (the form) is held weakly.
//
//   auto autoLogin = kvxUISwitch::initWithProperty("title=自动登录");  // toggles on a tap
//   auto buy = kvxUISwitch::initWithProperty("type=radio|title=买入");  // a tap only turns it on
//   buy->setChecked(true);
#include <memory>
#include <optional>
#include <string>

#include "kvxUIBaseViewDelegate.h"
#include "ui/Controls.h"

class kvxUISwitch : public ui::Button, public kvxUIBaseViewDelegate {
 public:
  kvxUISwitch();
  std::string className() const override { return "kvxUISwitch"; }
  static std::shared_ptr<kvxUISwitch> init();
  static std::shared_ptr<kvxUISwitch> initWithProperty(std::string_view property);

  void setProperty(std::string_view property) override;
  void setKvxdelegate(std::weak_ptr<ns::Object> d) { delegate_ = std::move(d); }
  std::shared_ptr<ns::Object> kvxdelegate() const { return delegate_.lock(); }

  std::string getkvxUIBaseViewValue() override { return checked ? "1" : "0"; }
  void setkvxUIBaseViewValue(const std::string& value) override { setChecked(value == "1"); }
  std::optional<std::string> kvxtagcode() const override { return tag_; }
  void setKvxtagcode(std::optional<std::string> tag) override { tag_ = std::move(tag); }
  std::optional<bool> onCheckdata() override { return !kvxcheckdate || isHidden() || checked; }

  void setChecked(bool c);
  void checkboxButton();
  void setKvxTitleColor(const cg::Color& c);
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool canBecomeFirstResponder() const override { return true; }
  void drawRect(const cg::Rect& rect) override;

  bool checked = false;
  bool switched = true;
  std::optional<std::string> yestitle, notitle;
  cg::ImagePtr yesImage, noImage;
  double fontSize = 14;
  cg::Color pNormalColor = cg::Color::white();
  cg::Color pUnCheckedColor = cg::Color::gray();
  bool bUnderLine = false;
  std::string nsUnderLineColor;
  bool kvxcheckdate = false;

 private:
  std::weak_ptr<ns::Object> delegate_;
  std::optional<std::string> tag_;
};
