#pragma once
// The photo picker's busy overlay: a translucent dark layer over a view with an 80 x 80 tip
// box in its middle (a large white spinner and one line of text), which takes the touches
// of what it covers. One shared overlay: showing it again moves it to the new view with the
// new text, so there is never more than one. It fades in and out over 0.25 seconds (on the
// dispatch clock); a show during a fade-out keeps it shown. Main thread.
//
//   JQIMImageLayerUtil::shareInstance()->showLoading("图片处理中", picker->view());
//   ... JQIMImageLayerUtil::shareInstance()->hideLoading();
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "ui/Controls.h"
#include "ui/View.h"

class JQIMImageLayerUtil : public ns::Object {
 public:
  static std::shared_ptr<JQIMImageLayerUtil> shareInstance();
  JQIMImageLayerUtil();
  std::string className() const override { return "JQIMImageLayerUtil"; }

  // Over the view; nullptr: the key window.
  void showLoading(const std::string& text, const std::shared_ptr<ui::View>& view);
  void hideLoading();
  // In a superview (shown or fading out).
  bool isShown() const { return contentView_->superviewPtr() != nullptr; }

  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  const std::shared_ptr<ui::View>& layerView() const { return layerView_; }
  const std::shared_ptr<ui::View>& tipContentView() const { return tipContentView_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return activityView_; }
  const std::shared_ptr<ui::Label>& tipLabel() const { return tipLabel_; }

  static void resetForTests();

 private:
  std::shared_ptr<ui::View> contentView_, layerView_, tipContentView_;
  std::shared_ptr<ui::ActivityIndicatorView> activityView_;
  std::shared_ptr<ui::Label> tipLabel_;
  // Bumped by every show, so a fade-out that a show overtook leaves the overlay in place.
  uint64_t generation_ = 0;
};
