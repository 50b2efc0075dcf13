#pragma once
// The service channel's notice cards, each a white rounded card 0.9 of the screen wide:
// - JQIMSrvDtwMsgView (type 8, a rich card with one article, not a short message): title,
//   the day ("2017年03月05日"; today when the time does not read), a picture, the
//   description and a footer with the message's remark and an arrow;
// - JQIMSrvTmplMsgView (type 7, a template notice): the same without a picture, its item's
//   formatted description (HTML read into styled text), and the remark footer ("备注:" until
//   set).
// A tap raises "JQIMMsgClickEvent" (the message) and then "JQIMSrvTemplOnclick" (the
// article or item) up the responder chain; a long press the base's "JQIMMsgLongPress".
//
// Promises: pictures load only over http or https (the web-image component refuses other
// schemes); a description's markup never loads anything. Main thread.
//
//   auto card = JQIMBaseMsgView::create<JQIMSrvDtwMsgView>(cg::Rect(0, 10, 375, 380), msg);
//   double row = JQIMSrvDtwMsgView::heightForRow(*msg) + 20;
#include <memory>
#include <string>

#include "JQIMBaseMsgView.h"
#include "JQIMMessage.h"
#include "graphics/Text.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"

// The day of a wire time as "yyyy年MM月dd日"; today's when the time does not read.
std::string JQIMSrvCardDay(const std::string& wireTime);
// An item's description as styled text: its HTML read with the base attributes (line breaks
// from <br>, <p>, <div> and <li>, bold from <b> and <strong>, colours from <font color> and
// a "color:" style, entities decoded; everything else dropped).
cg::AttributedString JQIMSrvAttributedDescription(const std::string& html, const cg::TextAttributes& base);

// What the two cards share: the card (the base's bubble background) and its labels.
class JQIMSrvNoticeMsgView : public JQIMBaseMsgView {
 public:
  void toDetail();
  // Made on first use.
  const std::shared_ptr<ui::Label>& titleLabel();
  const std::shared_ptr<ui::Label>& timeLabel();
  const std::shared_ptr<ui::Label>& contentDescription();
  const std::shared_ptr<ui::View>& line();
  const std::shared_ptr<ui::Label>& bottomView();
  const JQIMMessageRef& tmplMsg() const { return tmplMsg_; }

 protected:
  // The card's look and its tap; the labels made with the given heights below the title.
  void buildCard(double titleY, double timeHeight, int timeLines);
  // Lays the card out for a description this high (after its 15 points of room) and the
  // height of what lies between time and description; sizes the bubble and records it.
  void placeCard(double descriptionHeight, double middle);
  // The article the tap hands on.
  virtual JQIMSrvRichItemRef tappedItem() const = 0;
  JQIMMessageRef tmplMsg_;

 private:
  std::shared_ptr<ui::Label> titleLabel_, timeLabel_, contentDescription_, bottomView_;
  std::shared_ptr<ui::View> line_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
};

class JQIMSrvDtwMsgView : public JQIMSrvNoticeMsgView {
 public:
  std::string className() const override { return "JQIMSrvDtwMsgView"; }
  void drawView() override;
  void setMessage(const JQIMMessageRef& msg) override;
  void layoutSubviews() override;
  static double heightForRow(const JQIMMessage& msg);
  const std::shared_ptr<ui::ImageView>& picView();
  const std::shared_ptr<ui::ImageView>& arrowView();

 protected:
  JQIMSrvRichItemRef tappedItem() const override;

 private:
  std::shared_ptr<ui::ImageView> picView_, arrowView_;
};

class JQIMSrvTmplMsgView : public JQIMSrvNoticeMsgView {
 public:
  std::string className() const override { return "JQIMSrvTmplMsgView"; }
  void drawView() override;
  void setMessage(const JQIMMessageRef& msg) override;
  static double heightForRow(const JQIMMessage& msg);

 protected:
  JQIMSrvRichItemRef tappedItem() const override;
};
