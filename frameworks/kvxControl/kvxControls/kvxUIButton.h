#pragma once
// The form's push button: a container holding an inner value button (title, colours,
// image) and, for an image button, an image button beside the title. Clicks are reported
// after an optional input check of the owner.
// Main thread only, like every view.
//
//   auto minus = kvxUIButton::initWithProperty("tag=8000|backimage=KVXNavDelStockTrade.png|");
//   minus->setKvxdelegate(form);  // held weakly
//   minus->kvxSetTitle("-", ui::ControlStateNormal);
#include <memory>
#include <optional>
#include <string>

#include "kvxUIBaseViewDelegate.h"
#include "ui/Controls.h"

class kvxUIButton : public ui::Button, public kvxUIBaseViewDelegate {
 public:
  kvxUIButton();
  std::string className() const override { return "kvxUIButton"; }
  static std::shared_ptr<kvxUIButton> initWithProperty(std::string_view property);
  static std::shared_ptr<kvxUIButton> initWithProperty(std::string_view property, float cellWidth);

  void setProperty(std::string_view property) override;
  void setKvxdelegate(std::weak_ptr<ns::Object> d) { delegate_ = std::move(d); }
  std::shared_ptr<ns::Object> kvxdelegate() const { return delegate_.lock(); }

  std::string getkvxUIBaseViewValue() override { return kvxTitleForState(ui::ControlStateNormal); }
  void setkvxUIBaseViewValue(const std::string& value) override { kvxSetTitle(value, ui::ControlStateNormal); }
  std::optional<std::string> kvxtagcode() const override { return tag_; }
  void setKvxtagcode(std::optional<std::string> tag) override { tag_ = std::move(tag); }
  std::optional<bool> onCheckdata() override { return true; }

  // Title and colours act on the value button.
  void kvxSetTitle(const std::string& title, unsigned state);
  std::string kvxTitleForState(unsigned state) const;
  void kvxSetTitleColor(const cg::Color& c, unsigned state);
  void setBackgroundColor(std::optional<cg::Color> c) override;
  void kvxSetBackgroundImage(cg::ImagePtr img);
  void setImagebtnname(std::optional<std::string> name);

  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool canBecomeFirstResponder() const override { return true; }
  void layoutSubviews() override;

  // Touch actions of the inner buttons.
  void OnClickBtnDown();
  void OnClickBtnUp();
  void OnClickBtn();
  void OnClickBtnDragIn();
  void OnClickBtnDragOut();

  std::shared_ptr<ui::Button> imagebtn;
  std::shared_ptr<ui::Button> valuebtn;
  int image = 0;  // 0 none, 1 image left of the title, 2 right of it
  double fontsize = 0;
  float fCellWidth = 0;
  float nHeight = 0;
  bool kvxcheckdate = false;
  std::optional<std::string> imagebtnname;

 private:
  std::weak_ptr<ns::Object> delegate_;
  std::optional<std::string> tag_;
};
