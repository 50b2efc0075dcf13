#pragma once
// The title bar of the account-opening screens: a patterned bar with a left button "退出",
// a centred white title of any number of lines and a right button "帮助" that each layout
// hides again. Taps go to the delegate, which is not retained. Main queue only.
//
//   auto bar = std::make_shared<kvxkhTitleView>(cg::Rect(0, 0, width, 44));
//   bar->setKvxdelegate(screen);          // a kvxkhTitleViewdelegate
//   bar->setTitle("身份验证");
#include <memory>
#include <optional>
#include <string>

#include "ui/Controls.h"
#include "ui/View.h"

class kvxkhTitleViewdelegate {
 public:
  virtual ~kvxkhTitleViewdelegate() = default;
  // Optional: the defaults say "not implemented".
  virtual bool onTitleBtnLeft() { return false; }
  virtual bool onTitleBtnRight() { return false; }
};

class kvxkhTitleView : public ui::View {
 public:
  explicit kvxkhTitleView(const cg::Rect& frame = cg::Rect());
  ~kvxkhTitleView() override;
  std::string className() const override { return "kvxkhTitleView"; }

  void setFrame(const cg::Rect& frame) override;
  void onTitleBtnLeft();
  void onTitleBtnRight();
  void setTitle(const std::string& title);
  // For an existing button: hidden when all three are missing, shown otherwise; each given
  // one applied (title, image by name, background image by name).
  void setLeftBtn(const std::optional<std::string>& title, const std::optional<std::string>& image,
                  const std::optional<std::string>& backImage);
  void setRightBtn(const std::optional<std::string>& title, const std::optional<std::string>& image,
                   const std::optional<std::string>& backImage);
  void setLeftHide(bool hide);
  void setRightHide(bool hide);

  std::shared_ptr<kvxkhTitleViewdelegate> kvxdelegate() const { return kvxdelegate_.lock(); }
  void setKvxdelegate(std::weak_ptr<kvxkhTitleViewdelegate> d) { kvxdelegate_ = std::move(d); }
  const std::shared_ptr<ui::Button>& leftBtn() const { return leftBtn_; }
  const std::shared_ptr<ui::Button>& rightBtn() const { return rightBtn_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  bool kvxHasIcon = false;
  ui::ViewPtr kvxIconView;

 private:
  void layout();
  std::shared_ptr<ui::Button> makeButton(void (kvxkhTitleView::*action)());
  static void configure(ui::Button& b, const std::optional<std::string>& title,
                        const std::optional<std::string>& image, const std::optional<std::string>& backImage);
  std::weak_ptr<kvxkhTitleViewdelegate> kvxdelegate_;
  std::shared_ptr<ui::Button> leftBtn_, rightBtn_;
  std::shared_ptr<ui::Label> titleLabel_;
};
