#pragma once
// The emoji keyboard under the chat input bar: the "emotion" entries of "JQIMToolBar.plist"
// as picture buttons on pages of 3 x 7, and a "发送" button fixed at the bottom right over
// every page. It never touches the text: a tap raises "JQIMEmotionClickEvent" with the
// entry ({"key", "value"}), the entry keyed "delete" raises "JQIMEmotionDeleteEvent" with
// its entry, and "发送" raises "JQIMEmotionSendEvent" (even with an empty input; the input
// bar decides). An entry whose picture is missing leaves an empty place. Main thread.
//
//   auto emoji = JQIMToolBarBottomBaseView::create<JQIMEmotionView>(cg::Rect(0, 50, w, w * 3 / 7 + 40));
#include <cstdint>
#include <memory>
#include <string>

#include "JQIMToolBarBottomBaseView.h"

class JQIMEmotionView : public JQIMToolBarBottomBaseView {
 public:
  explicit JQIMEmotionView(const cg::Rect& frame);
  std::string className() const override { return "JQIMEmotionView"; }

  void initData() override;
  ui::ViewPtr getItem(const ns::Dictionary& entry, const cg::Rect& frame) override;
  void item(ui::View& cell, int64_t index) override;
  void send();
  const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }

 protected:
  void awake() override { initData(); }

 private:
  std::shared_ptr<ui::Button> sendButton_;
};
