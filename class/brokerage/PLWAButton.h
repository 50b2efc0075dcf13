#pragma once
// The brokerage screens' button: its image and title are placed by a layout kind instead of
// the platform's default: 0 the image over the whole button and the title centred by its
// size, 1 the image above the title, 2 the image at the right, 3 the image at the left,
// 4 and above both over the whole button. It can show a highlight title colour, a shadow
// and a small corner badge (stateBtn) with a delete mark, or the add mark when isAbleAdd.
// The home page's customisable function grid is made of kind 1 buttons.
//
// Promises: main queue only; the rectangles depend only on the bounds, the image frame
// given at creation, the title (measured in titleFont), imgTitleInterval and rightEdge.
//
//   auto item = PLWAButton::buttonWithPLWAType(1, cg::Rect(0, 0, 38, 38), cg::Font::systemFont(15));
//   item->setImgTitleInterval(10);
//   item->setFrame(cg::Rect(0, 0, 75, 90));
//   PLWAButtonSetting::setNormalTitle(*item, "资讯");
//   item->setShowState(true);      // the delete mark at the image's corner
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "graphics/Font.h"
#include "ui/Controls.h"

class PLWAButton : public ui::Button {
 public:
  explicit PLWAButton(const cg::Rect& frame = cg::Rect()) : ui::Button(frame) {}
  std::string className() const override { return "PLWAButton"; }
  static std::shared_ptr<PLWAButton> buttonWithPLWAType(int32_t type, const cg::Rect& imgRect,
                                                        std::optional<cg::Font> titleFont);

  // The rectangles of the layout kind (the content rectangle is not used).
  cg::Rect imageRectForContentRect(const cg::Rect& content) const;
  cg::Rect titleRectForContentRect(const cg::Rect& content) const;
  void layoutSubviews() override;

  bool showClickedColor() const { return showClickedColor_; }
  // On: the highlighted title colour becomes (105, 75, 21); off changes no colour.
  void setShowClickedColor(bool on);
  bool showShadow() const { return showShadow_; }
  // On: a light grey shadow, offset (1, 1), opacity 0.8; off removes nothing.
  void setShowShadow(bool on);
  bool showState() const { return showState_; }
  void setShowState(bool on);
  bool isAbleAdd() const { return isAbleAdd_; }
  void setIsAbleAdd(bool on);
  int32_t PLWAButtonType() const { return type_; }
  void setPLWAButtonType(int32_t t) {
    type_ = t;
    setNeedsLayout();
  }
  double rightEdge() const { return rightEdge_; }
  void setRightEdge(double e) {
    rightEdge_ = e;
    setNeedsLayout();
  }
  double imgTitleInterval() const { return imgTitleInterval_; }
  void setImgTitleInterval(double g) {
    imgTitleInterval_ = g;
    setNeedsLayout();
  }
  const std::optional<cg::Font>& titleFont() const { return titleFont_; }
  void setTitleFont(std::optional<cg::Font> f) {
    titleFont_ = std::move(f);
    setNeedsLayout();
  }
  const std::shared_ptr<ui::Button>& stateBtn() const { return stateBtn_; }
  void setStateBtn(std::shared_ptr<ui::Button> b) { stateBtn_ = std::move(b); }
  const cg::Rect& imgeFrame() const { return imgeFrame_; }
  void setImgeFrame(const cg::Rect& r) {
    imgeFrame_ = r;
    setNeedsLayout();
  }

 private:
  cg::Size titleSize() const;
  bool showClickedColor_ = false, showShadow_ = false, showState_ = false, isAbleAdd_ = false;
  int32_t type_ = 0;
  double rightEdge_ = 0, imgTitleInterval_ = 0;
  std::optional<cg::Font> titleFont_;
  std::shared_ptr<ui::Button> stateBtn_;
  cg::Rect imgeFrame_;
};
