#pragma once
// The progress overlay and the toast the screens show busy states and short results with:
// a view that covers its parent (taking its touches while shown, when user interaction is
// on) with a dark rounded panel holding a white spinner and a label; and a short text in a
// dark rounded panel over a view at its top, centre or bottom that goes by itself after
// its time.
//
// Promises: main thread only; every timer and fade is on the dispatch clock; a toast is
// removed even when its view went (it holds the view weakly).
//
//   auto hud = kits::ProgressHUD::initWithView(*view);
//   view->addSubview(hud);
//   hud->setLabelText("请等待...");
//   hud->show(true);               // fades in
//   hud->hide(false);              // gone at once
//   kits::makeToast(*view, "已保存", 2, kits::ToastPosition::Bottom);
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/View.h"

namespace kits {

class ProgressHUD : public ui::View {
 public:
  explicit ProgressHUD(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "ProgressHUD"; }
  // Of the view's bounds, not yet added to it.
  static std::shared_ptr<ProgressHUD> initWithView(const ui::View& view);

  const std::string& labelText() const { return text_; }
  void setLabelText(const std::string& text);
  // Fades in over kFadeSeconds when animated.
  void show(bool animated);
  void hide(bool animated);
  bool isShown() const { return shown_; }
  ui::Label* label() const { return label_.get(); }
  ui::ActivityIndicatorView* indicator() const { return indicator_.get(); }
  ui::View* panel() const { return panel_.get(); }
  static constexpr double kFadeSeconds = 0.3;

  void layoutSubviews() override;

 private:
  std::string text_;
  bool shown_ = false;
  std::shared_ptr<ui::View> panel_;
  std::shared_ptr<ui::ActivityIndicatorView> indicator_;
  std::shared_ptr<ui::Label> label_;
};

enum class ToastPosition { Top, Center, Bottom };

// The toast's panel (class name "ToastView"), added to the view; removed after the time
// (and a short fade).
std::shared_ptr<ui::View> makeToast(ui::View& view, const std::string& text, double seconds, ToastPosition position);

}  // namespace kits
