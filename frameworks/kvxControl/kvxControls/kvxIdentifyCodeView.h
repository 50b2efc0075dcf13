#pragma once
// A short random code drawn as a distorted picture (scattered coloured characters crossed by
// dashed noise lines) that the user types back. A new code is made at every drawing, so the
// code always matches the picture; a tap draws a new one.
//
// Main thread only.
//
//   auto code = kvxIdentifyCodeView::initWithFrame(cg::Rect(20, 100, 100, 40), 4, true);  // 4 digits
//   form->addSubview(code);
//   if (!code->isValid(typed)) showError("验证码错误");  // case is ignored
#include <cstdint>
#include <optional>
#include <string>

#include "ui/Controls.h"

class kvxIdentifyCodeView : public ui::Label {
 public:
  explicit kvxIdentifyCodeView(const cg::Rect& frame = cg::Rect());
  static std::shared_ptr<kvxIdentifyCodeView> initWithFrame(const cg::Rect& frame);
  static std::shared_ptr<kvxIdentifyCodeView> initWithFrame(const cg::Rect& frame, int64_t len, bool justNumber);
  std::string className() const override { return "kvxIdentifyCodeView"; }

  void kvxRefresh();
  // Not empty and equal to the code shown, ignoring case.
  bool isValid(const std::string& text) const;
  void drawRect(const cg::Rect& rect) override;

  int64_t nLength = 5;
  bool bJustNumber = false;
  std::optional<std::string> nsCode;
  std::optional<cg::Color> clBackground;

  // One code of the view's settings (what each drawing shows).
  std::string makeCode() const;
  // Offset of a character: r mod range, or 0 where the view leaves no room for jitter.
  static double jitter(uint32_t r, double range);
};
