#pragma once
// The stay-online dialog of the trade login: over a dimmed screen a panel with the minutes
// to stay online, a slider from 10 to 120 and a confirm button. The host receives the
// minutes as text and removes the view; the preset is the value stored last.
//
// Main thread only. The host, when it adopts kvxTimeSelectDelegeta, gets the minutes.
//
//   auto dialog = kvxTimeSelectView::initWithFrame(window->bounds(), loginForm);
//   window->addSubview(dialog);  // kvxTimeSelectView_didClickOK(view, "30") on confirm
#include <memory>
#include <string>

#include "KVXUIBaseView.h"
#include "ui/Controls.h"

class kvxTimeSelectView;

class kvxTimeSelectDelegeta {
 public:
  virtual ~kvxTimeSelectDelegeta() = default;
  virtual void kvxTimeSelectView_didClickOK(kvxTimeSelectView& /*view*/, const std::string& /*minutes*/) {}
};

inline constexpr const char* kvxUserLoginTimeValue = "kvxUserLoginTimeValue";

class kvxTimeSelectView : public KVXUIBaseView {
 public:
  explicit kvxTimeSelectView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxTimeSelectView"; }
  static std::shared_ptr<kvxTimeSelectView> initWithFrame(const cg::Rect& frame);
  static std::shared_ptr<kvxTimeSelectView> initWithFrame(const cg::Rect& frame, std::shared_ptr<ui::View> host);

  void setFrame(const cg::Rect& f) override;
  void OnSlider(ui::Control& sender);
  void OnBtnOK();

  std::shared_ptr<ui::View> pBackView;
  std::shared_ptr<ui::Label> lbTitle1, lbTime, lbTitle2, lbInfo, lbMin, lbMax;
  std::shared_ptr<ui::Slider> pSlider;
  std::shared_ptr<ui::Button> btnOK;
  // The host, held strongly.
  std::shared_ptr<ui::View> pDelegateView;
};
