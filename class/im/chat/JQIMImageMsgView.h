#pragma once
// The picture bubble: the message's thumbnail cut to the outline of the sender's side of the
// chat bubble, sized from the picture's proportions (at most 0.4 of the screen wide, never
// enlarged; the placeholder's size while the size is unknown). A thumbnail the message does
// not hold yet is loaded from its address into the bubble, centred placeholder meanwhile;
// the loaded picture is kept on the message. A failed load leaves the placeholder without
// the outline, and the next display of the message tries again. A tap opens the full-screen
// viewer growing out of the picture, with the full picture's address (the thumbnail's when
// there is none).
//
// Promises: addresses load only from the configured file server (JQIMFileServerURL.h); one
// elsewhere loads nothing and is logged without its secret. A load that finishes after the
// bubble moved on to another message changes only that load's message. Main thread.
//
//   auto bubble = JQIMBaseMsgView::create<JQIMImageMsgView>(cg::Rect(0, 10, 375, 100), msg);
//   double row = JQIMImageMsgView::heightForRow(*msg) + 20;
#include <memory>
#include <string>

#include "JQIMBaseMsgView.h"
#include "JQIMMessage.h"
#include "graphics/Geometry.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/Layer.h"

class JQIMImageMsgView : public JQIMBaseMsgView {
 public:
  std::string className() const override { return "JQIMImageMsgView"; }
  void drawView() override;
  void setMessage(const JQIMMessageRef& msg) override;
  // The shown size + 16 + 14.
  static double heightForRow(const JQIMMessage& msg);
  // The picture's shown size: its own, narrowed to 0.4 of the screen's width; the
  // placeholder's while the height is unknown.
  static cg::Size displaySize(const JQIMMessage& msg);
  void showPic();

  // Made on first use.
  const std::shared_ptr<ui::ImageView>& thumbImageView();
  const std::shared_ptr<ui::Layer>& maskLayer();
  const std::shared_ptr<JQIMImageMessage>& imgMsg() const { return imgMsg_; }

  // A layer that cuts what it masks to a chat bubble's outline (the bubble picture stretched
  // where the bubble background is); shapeMask sets the side and size.
  static std::shared_ptr<ui::Layer> makeMaskLayer();
  static void shapeMask(ui::Layer& mask, bool isSender, cg::Size size);

 private:
  void showThumb(const cg::ImagePtr& image);
  std::shared_ptr<ui::ImageView> thumbImageView_;
  std::shared_ptr<ui::Layer> maskLayer_;
  std::shared_ptr<JQIMImageMessage> imgMsg_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
};
