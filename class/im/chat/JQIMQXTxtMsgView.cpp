/*
 * Fills and lays out two message bubbles whose sizes come from the main screen's width, not from
 * the cell. In the text card the message is styled, laid out to a fixed width and then framed, and
 * a tap on the text comes back through the rich text helper's delegate call. In the notice card
 * the texts come from the first rich item, and one placement routine serves both the plain and the
 * multi-select layout. Subviews are made on first use, so the getters can be called in any order.
 */
#include "JQIMQXTxtMsgView.h"

#include <limits>

#include "JQIMColorHelper.h"
#include "JQIMDateHelper.h"
#include "JQIMRouterEvent.h"
#include "JQIMTxtMsgView.h"
#include "ui/Pasteboard.h"
#include "ui/Window.h"

namespace {

double qxScreenWidth() { return ui::Screen::mainScreen().bounds().width(); }

// A string that can't be read as a colour gives black.
cg::Color qxColor(const char* hex) { return JQIMColorHelper::stringToColor(std::string(hex)).value_or(cg::Color::black()); }

}  // namespace

// --- the service text card ---

kits::RichTextContainer JQIMQXTxtMsgView::textContainer() {
  kits::RichTextContainer c;
  // The width must stay equal to textW in setMessage, or the lines would break at another width
  // than the label shows. The height is left practically unbounded, so the layout reports the full
  // height of the text.
  c.size = cg::Size(0.9 * qxScreenWidth() - 20, std::numeric_limits<float>::max());
  return c;
}

const std::shared_ptr<ui::View>& JQIMQXTxtMsgView::bgview() {
  if (!bgview_) {
    bgview_ = std::make_shared<ui::View>();
    bgview_->setBackgroundColor(cg::Color::white());
  }
  return bgview_;
}

const std::shared_ptr<kits::RichTextLabel>& JQIMQXTxtMsgView::label() {
  if (!label_) {
    label_ = makeTextLabel(cg::Color::white());
  }
  return label_;
}

void JQIMQXTxtMsgView::drawView() {
  addSubview(bgview());
  // The label sits inside the card, so its frame is relative to the card and not to the bubble.
  bgview()->addSubview(label());
  // The base's head and send state are not part of this card.
  headImageView()->removeFromSuperview();
  msgSateView()->removeFromSuperview();
}

// Text, layout and frames are set in one pass, since the card's height follows from the measured
// text. With a null message the card keeps its previous text and size.
void JQIMQXTxtMsgView::setMessage(const JQIMMessageRef& msg) {
  JQIMBaseMsgView::setMessage(msg);
  if (!msg) return;
  JQIMTextStyle style;
  style.attributes.font = cg::Font::systemFont(15);
  style.attributes.foregroundColor = cg::Color::black();
  style.paragraph.lineSpacing = 4;
  auto helper = JQIMRichTextHelper::shareInstance();
  auto text = helper->processCommentContent(msg->text().value_or(""), style);
  // shared_from_this needs the view to be owned by a shared_ptr already, so a message can't be set
  // from a constructor.
  helper->setDelegate(std::static_pointer_cast<JQIMQXTxtMsgView>(shared_from_this()));
  auto layout = kits::RichTextLayout::layoutWithContainer(textContainer(), *text);
  label()->setTextLayout(layout);
  // On a screen 400 wide the text is 340 wide and the card 360, starting at x = 20; the label's
  // offset of 10 then leaves 10 points free on each side.
  const double W = qxScreenWidth(), textW = 0.9 * W - 20;
  const double h = getMsgFrame(msg, cg::Size(textW, layout->textBoundingSize().height)).height();
  label()->setFrame(cg::Rect(10, 10, textW, h));
  bgview()->setFrame(cg::Rect(0.05 * W, 0, 0.9 * W, h + 20));
  setFrame(cg::Rect(0, 0, W, h + 20));
}

// Measures without a view, so a table can ask before any card exists. Font, line spacing and
// container repeat those of setMessage and must change together with them, or rows and cards drift
// apart. A text 40 high returns 56.
double JQIMQXTxtMsgView::heightForRow(const JQIMMessage& msg) {
  JQIMTextStyle style;
  style.attributes.font = cg::Font::systemFont(15);
  style.attributes.foregroundColor = cg::Color::black();
  style.paragraph.lineSpacing = 4;
  auto text = JQIMRichTextHelper::shareInstance()->processCommentContent(msg.text().value_or(""), style);
  return kits::RichTextLayout::layoutWithContainer(textContainer(), *text)->textBoundingSize().height + 16;
}

// Type 1 is passed up as a link event; every other type is treated as a number to call.
void JQIMQXTxtMsgView::clickedOnLink(const std::string& text, int64_t clickType) {
  if (clickType == 1) {
    JQIMRouterEvent(*this, "JQIMLinkOnClick", ns::Value(text));
    return;
  }
  JQIMOfferCall(text);
}

// --- the short-message card ---

const std::shared_ptr<ui::Label>& JQIMQxSMSMsgView::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setFont(cg::Font::boldSystemFont(16));
    titleLabel_->setTextColor(qxColor("#333333"));
    titleLabel_->setBackgroundColor(cg::Color::clear());
  }
  return titleLabel_;
}

const std::shared_ptr<ui::Label>& JQIMQxSMSMsgView::timeLabel() {
  if (!timeLabel_) {
    timeLabel_ = std::make_shared<ui::Label>();
    timeLabel_->setFont(cg::Font::systemFont(13));
    timeLabel_->setTextColor(qxColor("#666666"));
    timeLabel_->setTextAlignment(cg::TextAlignment::Right);
    timeLabel_->setBackgroundColor(cg::Color::clear());
  }
  return timeLabel_;
}

const std::shared_ptr<ui::View>& JQIMQxSMSMsgView::splitLine() {
  if (!splitLine_) {
    splitLine_ = std::make_shared<ui::View>();
    splitLine_->setBackgroundColor(qxColor("#f4f4f4"));
  }
  return splitLine_;
}

const std::shared_ptr<ui::Label>& JQIMQxSMSMsgView::contentDescription() {
  if (!contentDescription_) {
    contentDescription_ = std::make_shared<ui::Label>();
    contentDescription_->setFont(cg::Font::systemFont(14));
    contentDescription_->setTextColor(qxColor("#333333"));
    contentDescription_->setNumberOfLines(2);
    contentDescription_->setLineBreakMode(cg::LineBreakMode::CharWrap);
    contentDescription_->setBackgroundColor(cg::Color::clear());
  }
  return contentDescription_;
}

const std::shared_ptr<ui::ImageView>& JQIMQxSMSMsgView::seleteImage() {
  if (!seleteImage_) seleteImage_ = std::make_shared<ui::ImageView>(cg::Image::named("icon_uncheck"));
  return seleteImage_;
}

// Each frame builds on the one before, so the order matters. With x = 14 on a screen 375 wide, the
// title spans 14 to 247 and the time 261 to 361. Downwards, the title ends at 25, the separator is
// at 35 and the description runs from 46 to 81, which leaves 10 points in the fixed row height of
// 91.
void JQIMQxSMSMsgView::placeTexts(double x) {
  const double W = qxScreenWidth();
  titleLabel()->setFrame(cg::Rect(x, 10, W - 142, 15));
  timeLabel()->setFrame(cg::Rect(titleLabel()->frame().maxX() + 14, 12.5, 100, 10));
  splitLine()->setFrame(cg::Rect(x, titleLabel()->frame().maxY() + 10, W - 28, 1));
  contentDescription()->setFrame(cg::Rect(x, splitLine()->frame().maxY() + 10, W - 28, 35));
}

void JQIMQxSMSMsgView::drawView() {
  setBackgroundColor(cg::Color::white());
  for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{titleLabel(), timeLabel(), splitLine(), contentDescription()})
    addSubview(v);
  placeTexts(14);
}

void JQIMQxSMSMsgView::setMessage(const JQIMMessageRef& msg) {
  JQIMBaseMsgView::setMessage(msg);
  if (!msg) return;
  std::vector<JQIMSrvRichItemRef> items;
  // The cast gives null for a message of another class; items then stays empty and the labels keep
  // their texts, while the colours below still follow the state.
  if (const auto* rich = dynamic_cast<const JQIMSrvRichMessage*>(msg.get()))
    if (auto list = rich->items()) items = *list;
  if (!items.empty() && items.front()) {
    titleLabel()->setText(items.front()->title.value_or(""));
    contentDescription()->setText(items.front()->contentDescription.value_or(""));
    timeLabel()->setText(JQIMDateHelper::formattedTime(msg->time()).value_or(""));
  }
  const bool unread = msg->state() != 0;
  // These replace the colours given when the labels were made, which hold only until the first
  // message is set.
  titleLabel()->setTextColor(qxColor(unread ? "#333333" : "#9A9A9A"));
  timeLabel()->setTextColor(qxColor(unread ? "#333333" : "#9A9A9A"));
  contentDescription()->setTextColor(qxColor(unread ? "#666666" : "#9A9A9A"));
}

void JQIMQxSMSMsgView::setIsShowSeleted(bool show) {
  if (show) {
    seleteImage()->setFrame(cg::Rect(10, 10, 22, 22));
    addSubview(seleteImage());
    placeTexts(58);
  } else {
    // Tests the field and not the getter, which would make a box just to remove it.
    if (seleteImage_) seleteImage_->removeFromSuperview();
    // The next box starts unticked.
    seleteImage_.reset();
    placeTexts(14);
  }
}

// The getter makes a box if there is none, but only setIsShowSeleted(true) puts it on screen.
// Hiding throws the box and its tick away, so the state has to be set again after each showing.
void JQIMQxSMSMsgView::choseSeletedImageState(bool checked) {
  seleteImage()->setImage(cg::Image::named(checked ? "icon_checked" : "icon_uncheck"));
}
