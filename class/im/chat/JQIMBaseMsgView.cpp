/*
 * Lays out what message bubbles share: head picture, bubble background, sender name and sending
 * mark. A subclass extends drawView to add its own views and setMessage to fill them; there it
 * passes its content size to getMsgFrame, which sizes the bubble, has setMsgFrame place everything
 * on the sender's or receiver's side, and returns the rectangle for the content. userNameHeight_
 * links these steps, since the bubble's top, the row's height and the name label all depend on it.
 * Presses on the bubble and taps on the head leave as router events carrying the current message.
 */
#include "JQIMBaseMsgView.h"

#include <cmath>

#include "JQIMHelper.h"
#include "JQIMRouterEvent.h"
#include "JQIMSDKConfig.h"
#include "JQIMSourceHelper.h"
#include "JQThemeManager.h"
#include "JQUIHelper.h"
#include "JQViewTheme.h"
#include "kits/WebImage.h"
#include "ui/Window.h"

namespace {

// Content padding of the bubble: text and score messages get more room.
cg::Size baseMsgBubbleSize(int64_t type, cg::Size content) {
  // Content of 100 by 35 becomes 140 by 55 here and 112 by 41 for other types.
  if (type == JQIMMsgTypeTxt || type == JQIMMsgTypeScore) return cg::Size(content.width + 40, content.height + 20);
  return cg::Size(content.width + 12, content.height + 6);
}

}  // namespace

double JQIMBaseMsgView::screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

std::shared_ptr<kits::RichTextLabel> JQIMBaseMsgView::makeTextLabel(const cg::Color& background) {
  auto label = std::make_shared<kits::RichTextLabel>();
  label->setUserInteractionEnabled(true);
  // Zero means no limit on the number of lines.
  label->setNumberOfLines(0);
  label->setFont(cg::Font::systemFont(15));
  label->setTextColor(cg::Color::black());
  label->setLineBreakMode(cg::LineBreakMode::CharWrap);
  label->displaysAsynchronously = true;
  label->setTextVerticalAlignment(cg::TextVerticalAlignment::Top);
  label->setBackgroundColor(background);
  return label;
}

// drawView and setMessage are virtual, and a constructor would not reach the subclass's versions,
// so this runs on a finished object. The name height comes first because views made in drawView
// take their frames from it, and the views are in place before setMessage fills them.
void JQIMBaseMsgView::initWithFrame(const cg::Rect& frame, const JQIMMessageRef& msg) {
  setFrame(frame);
  setUserInteractionEnabled(true);
  userNameHeight_ = 5;
  drawView();
  setMessage(msg);
}

const std::shared_ptr<ui::ImageView>& JQIMBaseMsgView::headImageView() {
  if (!headImageView_) {
    headImageView_ = std::make_shared<ui::ImageView>(cg::Rect(3, 0, kHeadSide, kHeadSide));
    headImageView_->setBackgroundColor(cg::Color::clear());
    headImageView_->layer()->setCornerRadius(kHeadSide / 2);
    headImageView_->setClipsToBounds(true);
    headImageView_->setImage(JQIMSourceHelper::getImage("im_icon_userDefault"));
    headImageView_->setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // The recogniser holds a plain this, so the head view must not be kept alive beyond the bubble
    // that made it.
    tap->addTarget([this](ui::GestureRecognizer& g) { headImageViewTap(g); });
    headImageView_->addGestureRecognizer(tap);
  }
  return headImageView_;
}

// Making the bubble makes the head first, as its x is taken from there; the name label and the
// mark depend on the bubble in the same way. These first frames are provisional: getMsgFrame
// replaces them for each message it lays out.
const std::shared_ptr<ui::ImageView>& JQIMBaseMsgView::backgroundImageView() {
  if (!backgroundImageView_) {
    const cg::Rect head = headImageView()->frame();
    backgroundImageView_ = std::make_shared<ui::ImageView>(
        cg::Rect(head.maxX() + 3, userNameHeight_, frame().width(), frame().height()));
    backgroundImageView_->setUserInteractionEnabled(true);
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->addTarget([this](ui::GestureRecognizer& g) { longPress(g); });
    backgroundImageView_->addGestureRecognizer(press);
  }
  return backgroundImageView_;
}

const std::shared_ptr<ui::Label>& JQIMBaseMsgView::userNameLabel() {
  if (!userNameLabel_) {
    userNameLabel_ = std::make_shared<ui::Label>(
        cg::Rect(backgroundImageView()->frame().minX(), 0, screenWidth() / 2, userNameHeight_));
    userNameLabel_->setBackgroundColor(cg::Color::clear());
    userNameLabel_->setFont(cg::Font::systemFont(13));
    userNameLabel_->setTextColor(cg::Color::gray());
    userNameLabel_->setHidden(true);
  }
  return userNameLabel_;
}

const std::shared_ptr<ui::ImageView>& JQIMBaseMsgView::msgSateView() {
  if (!msgSateView_) {
    const cg::Rect b = backgroundImageView()->frame();
    msgSateView_ = std::make_shared<ui::ImageView>(cg::Rect(b.width() + 3, (b.height() - kMarkSide) / 2, kMarkSide, kMarkSide));
    msgSateView_->setContentMode(ui::ContentMode::Center);
    msgSateView_->animationDuration = 0.8;
  }
  return msgSateView_;
}

void JQIMBaseMsgView::drawView() {
  addSubview(headImageView());
  addSubview(backgroundImageView());
  addSubview(userNameLabel());
  // The mark is a child of the bubble, so its frames are in the bubble's coordinates and it moves
  // along with it.
  backgroundImageView()->addSubview(msgSateView());
}

// Only stores the message; layout starts when a subclass calls getMsgFrame. Overrides need to call
// this one, because the press and tap handlers send message_.
void JQIMBaseMsgView::setMessage(const JQIMMessageRef& msg) { message_ = msg; }

cg::Rect JQIMBaseMsgView::getFrameSize(cg::Size bubble) const {
  // The 6 points are the 3 on either side of the head. A bubble 41 high under a name height of 5
  // gives a row view of 41 + 5 + 16 = 62.
  return cg::Rect(0, 0, bubble.width + kHeadSide + 6, bubble.height + userNameHeight_ + 16);
}

bool JQIMBaseMsgView::showsSenderName(const JQIMMessage& msg) {
  if (msg.isSender()) return false;
  auto config = JQIMSDKConfig::shareInstance();
  // Without a configuration no name is shown, and the name height stays at 5.
  return config && (msg.chatUserType() == config->getUserType("room") || msg.chatUserType() == config->getUserType("group"));
}

// Besides computing the content rectangle, this updates the head, name, bubble and the view's own
// frame, so call it once per displayed message and before reading the bubble's size. A null
// message changes nothing and gives an empty rectangle.
cg::Rect JQIMBaseMsgView::getMsgFrame(const JQIMMessageRef& msg, cg::Size size) {
  if (!msg) return cg::Rect();
  // In a group every head looks alike: the others' bubbles have their sender's name above.
  userNameHeight_ = showsSenderName(*msg) ? kSenderNameHeight : 5;
  auto& head = headImageView();
  if (msg->chatUserType() == 2) {
    // A picture still loading for the previous message could otherwise arrive late and replace the
    // system icon.
    kits::WebImage::cancelImageLoad(*head);
    addCssClass(head, ".IMIconSysMessage");
  } else {
    // A reused bubble that showed a system message drops that style first.
    if (!cssClassesOf(head).empty()) removeCss(head);
    kits::WebImage::setImageWithURL(head, msg->photoUrl().value_or(""), JQIMSourceHelper::getImage("im_icon_userDefault"));
  }
  // A sender the user gave a remark shows by it, as his chat and the contacts do.
  const std::string remark =
      userNameHeight_ == kSenderNameHeight ? JQIMHelper::remarkOfUserId(msg->fromUser().value_or("")) : std::string();
  userNameLabel()->setText(remark.empty() ? msg->senderName().value_or("") : remark);
  // Whole points: the stretched bubble picture's parts then meet on pixel edges.
  const cg::Size bubble = baseMsgBubbleSize(msg->type(), cg::Size(std::ceil(size.width), std::ceil(size.height)));
  // Has to come before setMsgFrame, which takes the bubble's size from this frame and then
  // corrects its x.
  backgroundImageView()->setFrame(cg::Rect(0, userNameHeight_, bubble.width, bubble.height));
  setMsgFrame(getFrameSize(bubble), msg);
  // Shifts the content 3 points away from the head. In a 112 by 41 bubble, content of 100 by 35
  // starts at x 3 when sent and x 9 when received, at y 3 both times.
  const double dx = msg->isSender() ? -3 : 3;
  return cg::Rect((bubble.width - size.width) / 2 + dx, (bubble.height - size.height) / 2, size.width, size.height)
      .integral();
}

// Starts from the defaults of ReceivedLook and replaces the picture and the text colour
// independently: the picture only if it can be found, the colour only if it is text beginning with
// '#' and followed by something.
JQIMBaseMsgView::ReceivedLook JQIMBaseMsgView::receivedLook() {
  ReceivedLook look;
  auto rules = JQThemeManager::shareInstance()->getCssRulesetByCssKey(".IMReceivedBubble");
  if (!rules) return look;
  if (const std::string* image = rules->get("image").ifText(); image && !image->empty() && JQIMSourceHelper::getImage(*image))
    look.image = *image;
  if (const std::string* color = rules->get("color").ifText(); color && color->size() > 1 && (*color)[0] == '#')
    look.text = JQUIHelper::colorWithHexString(*color);
  return look;
}

// Uses only the size of f: x follows from the side the message belongs to, and y stays as the list
// or creator set it. b is a copy, so the bubble moves only when it is written back.
void JQIMBaseMsgView::setMsgFrame(const cg::Rect& f, const JQIMMessageRef& msg) {
  auto& bubble = backgroundImageView();
  auto& head = headImageView();
  auto& mark = msgSateView();
  auto& name = userNameLabel();
  cg::Rect b = bubble->frame();
  const double sw = screenWidth();
  if (msg->isSender()) {
    name->setTextAlignment(cg::TextAlignment::Right);
    setBackgroundImage(JQIMSourceHelper::getImage("im_bg_chat_sendMsg"));
    // Puts the row view's right edge on the screen's right edge; inside it the bubble comes first
    // and the head follows.
    setFrame(cg::Rect(sw - f.width(), frame().minY(), f.width(), f.height()));
    b.origin.x = 0;
    bubble->setFrame(b);
    head->setFrame(cg::Rect(b.minX() + b.width() + 3, head->frame().minY(), kHeadSide, kHeadSide));
    // A negative x in the bubble's coordinates, so the mark stands outside its left edge.
    mark->setFrame(cg::Rect(-33, (b.height() - kMarkSide) / 2, kMarkSide, kMarkSide));
    if (msg->state() == JQIMMsgStateSending) {
      startAnimating();
    } else {
      stopAnimating();
      showError(msg->state() == JQIMMsgStateFailed);
    }
  } else {
    // A reused bubble may still show the sending animation or failure picture of a sent message,
    // so both are cleared.
    stopAnimating();
    showError(false);
    name->setTextAlignment(cg::TextAlignment::Left);
    setBackgroundImage(JQIMSourceHelper::getImage(receivedLook().image));
    setFrame(cg::Rect(0, frame().minY(), f.width(), f.height()));
    head->setFrame(cg::Rect(3, head->frame().minY(), kHeadSide, kHeadSide));
    b.origin.x = head->frame().maxX() + 3;
    bubble->setFrame(b);
    mark->setFrame(cg::Rect(b.minX() + b.width() + 3, (b.height() - kMarkSide) / 2, kMarkSide, kMarkSide));
  }
  // The label is half a screen wide whatever the bubble's width. For a sent message its right edge
  // meets the bubble's: a 112 point bubble on a 375 point screen gives 112 - 187.5 = -75.5.
  const double nameX = msg->isSender() ? b.minX() + b.width() - sw / 2 : b.minX();
  name->setFrame(cg::Rect(nameX, 0, sw / 2, userNameHeight_));
  // Shown only over the others' bubbles in a group or room.
  name->setHidden(!showsSenderName(*msg));
  // Leaves the whole row view's size, with head, name height and margins, on the message.
  msg->setSize(f.size);
}

void JQIMBaseMsgView::setBackgroundImage(const cg::ImagePtr& image) {
  // The caps keep the corners unstretched: a 40 by 30 picture gets a left cap of 20 and a top cap
  // of 21, and only the part just past them is stretched. A null picture leaves the bubble without
  // a background.
  backgroundImage_ = image ? image->stretchableImage(static_cast<int>(image->size().width * 0.5),
                                                     static_cast<int>(image->size().height * 0.7))
                           : nullptr;
  backgroundImageView()->setImage(backgroundImage_);
}

void JQIMBaseMsgView::startAnimating() {
  auto& mark = msgSateView();
  // Showing the same sending message again must not restart the animation from its first frame.
  if (mark->isAnimating()) return;
  // Emptied first, or each new start would append the four frames again.
  mark->animationImages.clear();
  for (const char* name : {"im_icon_loading0", "im_icon_loading1", "im_icon_loading2", "im_icon_loading3"})
    if (auto img = JQIMSourceHelper::getImage(name)) mark->animationImages.push_back(img);
  mark->startAnimating();
}

void JQIMBaseMsgView::stopAnimating() {
  auto& mark = msgSateView();
  if (mark->isAnimating()) mark->stopAnimating();
}

void JQIMBaseMsgView::showError(bool show) {
  msgSateView()->setImage(show ? JQIMSourceHelper::getImage("im_icon_fail") : nullptr);
}

void JQIMBaseMsgView::longPress(ui::GestureRecognizer& gesture) {
  // Began limits this to one event per press, and a bubble without a message sends none.
  if (gesture.state() != ui::GestureState::Began || !message_) return;
  ns::Dictionary info;
  info.set("msg", ns::Value(message_));
  info.set("view", ns::Value(backgroundImageView()));
  JQIMRouterEvent(*this, "JQIMMsgLongPress", ns::Value(std::move(info)));
}

void JQIMBaseMsgView::headImageViewTap(ui::GestureRecognizer&) {
  // The event's value is the message itself, not a dictionary as for the long press, so handlers
  // must unpack the two differently.
  if (message_) JQIMRouterEvent(*this, "JQIMMsgHeadImageTapEvent", ns::Value(message_));
}
