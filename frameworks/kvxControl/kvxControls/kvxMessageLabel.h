#pragma once
// The toast: a short message in a rounded label over a dimmed screen, faded in, kept for 2
// seconds, faded out; a tap closes it early. Several toasts share one dimming view.
//
// Main thread only; the fades run on the main queue.
//
//   auto toast = std::make_shared<kvxMessageLabel>();
//   toast->setNsContent("已加入自选");
//   toast->ShowForView(view);  // shown in the key window whatever the view
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/View.h"

// Display attributes of a toast; each is optional (the attribute keys of the toast).
struct kvxToastAttributes {
  std::optional<cg::Font> kvxLabelContentFont;
  std::optional<cg::Color> kvxLabelTextColor;
  std::optional<cg::Color> kvxLabelBackgroudnColor;
  std::optional<int32_t> kvxLabelTextAligment;
  std::optional<float> kvxLabelCornRadius;
  std::optional<int32_t> kvxLabelShowPosition;
};

class kvxMessageLabel : public ui::View {
 public:
  explicit kvxMessageLabel(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxMessageLabel"; }

  void setArrtibuteForShow(const kvxToastAttributes& attributes);
  // Shows in the key window whatever view is given; nothing for an empty text.
  void ShowForView(ui::View* view);
  // Starts the fade-out.
  void hide();
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;

  int32_t nTextAlignment() const { return nTextAlignment_; }
  float fCornRadius() const { return fCornRadius_; }
  int32_t nShowPosition() const { return nShowPosition_; }
  const std::shared_ptr<ui::Label>& pLabel() const { return pLabel_; }
  const cg::Font& pContentFont() const { return pContentFont_; }
  const cg::Font& pTitleFont() const { return pTitleFont_; }
  const std::string& nsContent() const { return nsContent_; }
  void setNsContent(std::string s) { nsContent_ = std::move(s); }
  const ui::ViewPtr& pBackView() const { return pBackView_; }
  const cg::Color& pBackColor() const { return pBackColor_; }
  const cg::Color& pTextColor() const { return pTextColor_; }
  double fTime() const { return fTime_; }
  void setFTime(double t) { fTime_ = t; }

 private:
  void animationDidStop();
  int32_t nTextAlignment_ = -1;
  float fCornRadius_ = 2.5f;
  int32_t nShowPosition_ = 0;
  std::shared_ptr<ui::Label> pLabel_;
  cg::Font pContentFont_{"HelveticaNeue", 14};
  cg::Font pTitleFont_{"HelveticaNeue-Bold", 18};
  std::string nsContent_;
  ui::ViewPtr pBackView_;
  cg::Color pBackColor_ = cg::Color::gray();
  cg::Color pTextColor_ = cg::Color::black();
  double fTime_ = 0;
  bool hiding_ = false;
};

// A 2-second toast in the key window; the window keeps it while shown.
std::shared_ptr<kvxMessageLabel> kvxShowToast(const std::string& text,
                                              const std::optional<kvxToastAttributes>& attributes = std::nullopt);

// A platform alert with a left (cancel) and a right button; alert type 0 also gets a small
// close button in its corner that dismisses it as button 0.
class kvxUIAlertView : public ui::AlertView {
 public:
  static constexpr int64_t kCloseTag = 8738;
  kvxUIAlertView(const std::string& title, const std::string& message, std::weak_ptr<ui::AlertViewDelegate> delegate,
                 const std::string& leftBtnTitle, const std::string& rightBtnTitle, int32_t alertType);
  std::string className() const override { return "kvxUIAlertView"; }
  void setFrame(const cg::Rect& frame) override;
  void OnBtn(ui::Button* button);
  int32_t nType() const { return nType_; }

 private:
  int32_t nType_ = 0;
};
