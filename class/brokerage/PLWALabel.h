#pragma once
// The brokerage screens' label: it shrinks its font to fit its width, can show "--" for an
// empty text (allowShowLine), and can roll a text wider than it was made to and fro
// (isShowRollAnimation): the label widens to the text and slides left until the text's end
// stands where its right edge was, in 6 seconds, then back, for ever (the layer animation
// "move-layer"); a later text that fits stops the rolling and leaves the width as it is.
//
// Promises: main queue only; the rolling runs on the dispatch clock. setText hides the
// platform label's own: set texts through a PLWALabel.
//
//   auto price = PLWALabel::createPLWALabel(cg::Rect(15, 10, 100, 20), cg::Font::systemFont(14),
//                                           cg::TextAlignment::Left, PLWAThemeColorOfType(9));
//   price->setAllowShowLine(true);
//   price->setText("");                       // shows "--"
//   title->setIsShowRollAnimation(true);
//   title->setText(longTitle);                // rolls when wider than the label
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/Font.h"
#include "graphics/Text.h"
#include "ui/Controls.h"

class PLWALabel : public ui::Label {
 public:
  static constexpr const char* kRollAnimationKey = "move-layer";
  static constexpr double kRollSeconds = 6;

  explicit PLWALabel(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "PLWALabel"; }
  static std::shared_ptr<PLWALabel> createPLWALabel(const cg::Rect& frame, const cg::Font& font,
                                                    cg::TextAlignment textAlignment, const cg::Color& textColor);

  void setText(const std::string& text);
  static cg::Size getSizeWithString(const std::string& text, const cg::Font& font);

  bool allowShowLine() const { return allowShowLine_; }
  void setAllowShowLine(bool on) { allowShowLine_ = on; }
  bool isShowRollAnimation() const { return isShowRollAnimation_; }
  // On also turns font shrinking off (off does not turn it back on).
  void setIsShowRollAnimation(bool on);
  bool animationStart() const { return animationStart_; }
  void setAnimationStart(bool on) { animationStart_ = on; }
  int64_t precision() const { return precision_; }
  void setPrecision(int64_t p) { precision_ = p; }
  double lbInitWidth() const { return lbInitWidth_; }
  void setLbInitWidth(double w) { lbInitWidth_ = w; }

  void animationDidStart(ui::Animation& anim) override;
  void animationDidStop(ui::Animation& anim, bool finished) override;

 private:
  void roll();
  bool allowShowLine_ = false;
  bool isShowRollAnimation_ = false;
  bool animationStart_ = false;
  int64_t precision_ = 2;
  double lbInitWidth_ = 0;
};
