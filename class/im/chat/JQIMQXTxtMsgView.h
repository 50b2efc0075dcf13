#pragma once
// The brokerage's service-channel bubbles (channel 2). JQIMQXTxtMsgView shows a text as a
// white card 0.9 of the screen wide, without head, name or send state; web links in it
// raise "JQIMLinkOnClick" with their text and mobile numbers open "tel:". JQIMQxSMSMsgView
// shows a short message (a rich card of kind "sms") as a notice: title, time, a separator
// and a two-line description, dark while unread (state not 0) and grey once read; in the
// service list's multi-select mode it draws its own check box and moves its texts right.
// Neither offers the base's long press. Main thread.
//
//   auto card = JQIMBaseMsgView::create<JQIMQXTxtMsgView>(cell->bounds(), msg);
//   double row = JQIMQXTxtMsgView::heightForRow(*msg) + 20;
//   sms->setIsShowSeleted(true);
//   sms->choseSeletedImageState(selected);
#include <cstdint>
#include <memory>
#include <string>

#include "JQIMBaseMsgView.h"
#include "JQIMRichTextHelper.h"
#include "kits/RichText.h"
#include "ui/Controls.h"

class JQIMQXTxtMsgView : public JQIMBaseMsgView, public JQIMRichTextLableDelegate {
 public:
  std::string className() const override { return "JQIMQXTxtMsgView"; }
  void drawView() override;
  void setMessage(const JQIMMessageRef& msg) override;
  static double heightForRow(const JQIMMessage& msg);
  void clickedOnLink(const std::string& text, int64_t clickType) override;

  const std::shared_ptr<ui::View>& bgview();
  const std::shared_ptr<kits::RichTextLabel>& label();
  static kits::RichTextContainer textContainer();

 private:
  std::shared_ptr<ui::View> bgview_;
  std::shared_ptr<kits::RichTextLabel> label_;
};

class JQIMQxSMSMsgView : public JQIMBaseMsgView {
 public:
  std::string className() const override { return "JQIMQxSMSMsgView"; }
  void drawView() override;
  void setMessage(const JQIMMessageRef& msg) override;
  static double heightForRow(const JQIMMessage&) { return 91; }
  void setIsShowSeleted(bool show);
  void choseSeletedImageState(bool checked);
  bool isShowSeleted = false;

  const std::shared_ptr<ui::Label>& titleLabel();
  const std::shared_ptr<ui::Label>& timeLabel();
  const std::shared_ptr<ui::View>& splitLine();
  const std::shared_ptr<ui::Label>& contentDescription();
  const std::shared_ptr<ui::ImageView>& seleteImage();
  bool hasSeleteImage() const { return seleteImage_ != nullptr; }

 private:
  // Title, separator and description at x, the time 14 right of the title.
  void placeTexts(double x);
  std::shared_ptr<ui::Label> titleLabel_, timeLabel_, contentDescription_;
  std::shared_ptr<ui::View> splitLine_;
  std::shared_ptr<ui::ImageView> seleteImage_;
};
