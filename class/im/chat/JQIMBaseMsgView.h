#pragma once
// The base of every chat bubble: the sender's round head picture, a hidden name label, the
// stretchable bubble background (own messages at the right edge of the screen, received
// ones at the left) holding the content a subclass puts in, and the send-state mark (a
// loading animation while sending, a failure mark after a failed send; never on a received
// message). getMsgFrame lays the whole row out from the content's size and records the
// bubble view's size on the message. A long press on the bubble raises "JQIMMsgLongPress"
// ({"msg", "view"}), a tap on the head "JQIMMsgHeadImageTapEvent" (the message), both up
// the responder chain. Main thread.
//
// A bubble is made once per chat cell and given each later message with setMessage:
//
//   auto bubble = JQIMBaseMsgView::create<JQIMTxtMsgView>(cg::Rect(0, 0, 375, 60), msg);
//   cell->contentView()->addSubview(bubble);
//   bubble->setMessage(next);                            // the whole layout again
//   double row = JQIMTxtMsgView::heightForRow(*next) + 20;
//
// A subclass extends drawView (base first, then its content into backgroundImageView()) and
// setMessage (base first, then its content's frame from getMsgFrame(msg, contentSize)).
#include <memory>
#include <string>

#include "JQIMMessage.h"
#include "graphics/Color.h"
#include "graphics/Image.h"
#include "kits/RichText.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/View.h"

using JQIMMessageRef = std::shared_ptr<JQIMMessage>;

class JQIMBaseMsgView : public ui::View {
 public:
  static constexpr double kHeadSide = 45;
  static constexpr double kMarkSide = 30;

  JQIMBaseMsgView() = default;
  std::string className() const override { return "JQIMBaseMsgView"; }
  // Made, drawn and given its first message (initWithFrame:msg:).
  template <class T>
  static std::shared_ptr<T> create(const cg::Rect& frame, const JQIMMessageRef& msg) {
    auto v = std::make_shared<T>();
    v->initWithFrame(frame, msg);
    return v;
  }
  void initWithFrame(const cg::Rect& frame, const JQIMMessageRef& msg);

  virtual void drawView();
  virtual void setMessage(const JQIMMessageRef& msg);
  const JQIMMessageRef& message() const { return message_; }
  // Lays the row out for content of the size (rounded up to whole points for the bubble);
  // the content's frame in the bubble.
  cg::Rect getMsgFrame(const JQIMMessageRef& msg, cg::Size size);
  void setMsgFrame(const cg::Rect& frame, const JQIMMessageRef& msg);
  cg::Rect getFrameSize(cg::Size bubble) const;
  void setBackgroundImage(const cg::ImagePtr& image);
  const cg::ImagePtr& backgroundImage() const { return backgroundImage_; }
  void startAnimating();
  void stopAnimating();
  void showError(bool show);
  void longPress(ui::GestureRecognizer& gesture);
  void headImageViewTap(ui::GestureRecognizer& gesture);
  bool canBecomeFirstResponder() const override { return true; }

  // A received message of a group or a room shows its sender's name above the bubble,
  // in a band of kSenderNameHeight; every other bubble keeps the 5-point gap, name hidden.
  static constexpr double kSenderNameHeight = 18;
  static bool showsSenderName(const JQIMMessage& msg);
  double userNameHeight() const { return userNameHeight_; }
  void setUserNameHeight(double h) { userNameHeight_ = h; }
  // Made on first use.
  const std::shared_ptr<ui::ImageView>& headImageView();
  const std::shared_ptr<ui::Label>& userNameLabel();
  const std::shared_ptr<ui::ImageView>& backgroundImageView();
  const std::shared_ptr<ui::ImageView>& msgSateView();

 protected:
  static double screenWidth();
  // The message text's label as the text bubbles show it: wrapped by character from the top,
  // drawn off the main queue, tappable.
  static std::shared_ptr<kits::RichTextLabel> makeTextLabel(const cg::Color& background);
  // Others' bubbles as the skin draws them (style class ".IMReceivedBubble"): the bubble's
  // picture and the text's colour; the light bubble where the skin says nothing.
  struct ReceivedLook {
    std::string image = "im_bg_chat_reciveMsg";
    cg::Color text = cg::Color::black();
  };
  static ReceivedLook receivedLook();
  JQIMMessageRef message_;

 private:
  double userNameHeight_ = 5;
  cg::ImagePtr backgroundImage_;
  std::shared_ptr<ui::ImageView> headImageView_, backgroundImageView_, msgSateView_;
  std::shared_ptr<ui::Label> userNameLabel_;
};
