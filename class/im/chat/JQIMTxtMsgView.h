#pragma once
// The text bubble: the message's text as rich text (links and mobile numbers tappable,
// emoji as pictures; JQIMRichTextHelper) in a rich-text label inside the bubble, white on
// own messages and black on received ones, at most 0.65 of the screen wide. A tapped web
// link raises "JQIMLinkOnClick" with its text; a tapped mobile number opens "tel:<number>",
// which offers the call. Main thread.
//
//   auto bubble = JQIMBaseMsgView::create<JQIMTxtMsgView>(cell->bounds(), msg);
//   double row = JQIMTxtMsgView::heightForRow(*msg) + 20;
#include <cstdint>
#include <memory>
#include <string>

#include "JQIMBaseMsgView.h"
#include "JQIMRichTextHelper.h"
#include "kits/RichText.h"

// A telephone number tapped in a bubble: the call is offered to the system ("tel:"); this
// machine places none, so a tip says so with the number.
void JQIMOfferCall(const std::string& number);

class JQIMTxtMsgView : public JQIMBaseMsgView, public JQIMRichTextLableDelegate {
 public:
  std::string className() const override { return "JQIMTxtMsgView"; }
  void drawView() override;
  void setMessage(const JQIMMessageRef& msg) override;
  static double heightForRow(const JQIMMessage& msg);
  void clickedOnLink(const std::string& text, int64_t clickType) override;
  void clickedOnLink(const std::string& text);

  const std::shared_ptr<kits::RichTextLabel>& label();
  // The text's container: 0.65 of the screen wide, unbounded.
  static kits::RichTextContainer textContainer();

 private:
  std::shared_ptr<kits::RichTextLabel> label_;
};
