#pragma once
// The place bubble: a map picture half the screen wide, cut to the outline of the sender's
// side of the chat bubble, with the address on a dark band across its foot (an empty band
// when the message has none). A tap raises "JQIMLocationClickEvent" with the message up the
// responder chain (the chat screen opens the place), once per tap however often the bubble
// is reused. Main thread.
//
//   auto bubble = JQIMBaseMsgView::create<JQIMLocationMsgView>(cg::Rect(0, 10, 375, 140), msg);
//   double row = JQIMLocationMsgView::heightForRow(*msg) + 20;   // 160
#include <memory>
#include <string>

#include "JQIMBaseMsgView.h"
#include "JQIMMessage.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/Layer.h"

class JQIMLocationMsgView : public JQIMBaseMsgView {
 public:
  std::string className() const override { return "JQIMLocationMsgView"; }
  void drawView() override;
  void setMessage(const JQIMMessageRef& msg) override;
  static double heightForRow(const JQIMMessage&) { return 140; }
  void toLocation();

  // Made on first use.
  const std::shared_ptr<ui::ImageView>& locationImageView();
  const std::shared_ptr<ui::Label>& tipLabel();
  // The dark band across the map's foot that the address lies on.
  const std::shared_ptr<ui::View>& tipBand();
  const std::shared_ptr<ui::Layer>& maskLayer();
  const std::shared_ptr<JQIMLocationMessage>& locationMsg() const { return locationMsg_; }

 private:
  std::shared_ptr<ui::ImageView> locationImageView_;
  std::shared_ptr<ui::Label> tipLabel_;
  std::shared_ptr<ui::View> tipBand_;
  std::shared_ptr<ui::Layer> maskLayer_;
  std::shared_ptr<JQIMLocationMessage> locationMsg_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
};
