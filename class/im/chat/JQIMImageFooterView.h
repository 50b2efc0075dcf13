#pragma once
// The bar under the photo grid and the preview: "预览" at the left, "发送" at the right and
// a red round badge with the number of ticked photos on the send button's corner. With no
// photo the badge hides and both buttons are disabled. The buttons raise
// "JQIMImagePreviewEvent" and "JQIMImageConfirmEvent" (no user info) up the responder chain.
// Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/View.h"

class JQIMImageFooterView : public ui::View {
 public:
  explicit JQIMImageFooterView(const cg::Rect& frame);
  std::string className() const override { return "JQIMImageFooterView"; }

  const std::shared_ptr<ui::Button>& previewButton() const { return previewButton_; }
  const std::shared_ptr<ui::Button>& confirmButton() const { return confirmButton_; }
  const std::shared_ptr<ui::Label>& photoCount() const { return photoCount_; }
  void setCount(int64_t n);
  void preview();
  void confirm();
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Button> previewButton_, confirmButton_;
  std::shared_ptr<ui::Label> photoCount_;
};
