/*
 * Builds the views of a place bubble once and refits them for each message it is given. drawView
 * nests them: the picture in the bubble's background, then the band and the address label in the
 * picture. setMessage lets the base class size the background through getMsgFrame, copies that
 * size to the picture, fills in the address and shapes the mask for the sender's side. The views
 * are made on first use and kept, so a reused bubble changes only frames, text and mask.
 */
#include "JQIMLocationMsgView.h"

#include <algorithm>

#include "JQIMImageMsgView.h"
#include "JQIMRouterEvent.h"
#include "JQIMSourceHelper.h"
#include "foundation/Value.h"
#include "ui/Window.h"

namespace {

double locScreenWidth() { return ui::Screen::mainScreen().bounds().width(); }

}  // namespace

const std::shared_ptr<ui::ImageView>& JQIMLocationMsgView::locationImageView() {
  if (!locationImageView_) {
    // On a 375-point screen this is 187.5 by 110. setMessage later replaces the frame with the
    // bubble's own size.
    locationImageView_ = std::make_shared<ui::ImageView>(cg::Rect(0, 0, locScreenWidth() / 2, 110));
    locationImageView_->setImage(JQIMSourceHelper::getImage("im_bg_location"));
    locationImageView_->setClipsToBounds(true);
  }
  return locationImageView_;
}

const std::shared_ptr<ui::Label>& JQIMLocationMsgView::tipLabel() {
  if (!tipLabel_) {
    const cg::Rect pic = locationImageView()->frame();
    tipLabel_ = std::make_shared<ui::Label>(cg::Rect(0, pic.height() - 30, pic.width(), 30));
    tipLabel_->setBackgroundColor(cg::Color::clear());
    tipLabel_->setFont(cg::Font::systemFont(12));
    tipLabel_->setTextColor(cg::Color::white());
    tipLabel_->setTextAlignment(cg::TextAlignment::Center);
    tipLabel_->setNumberOfLines(2);
    tipLabel_->setLineBreakMode(cg::LineBreakMode::CharWrap);
  }
  return tipLabel_;
}

const std::shared_ptr<ui::View>& JQIMLocationMsgView::tipBand() {
  if (!tipBand_) {
    // Asking for the picture here creates it if needed, so the band and the label can be requested
    // in any order.
    const cg::Rect pic = locationImageView()->frame();
    tipBand_ = std::make_shared<ui::View>(cg::Rect(0, pic.height() - 30, pic.width(), 30));
    tipBand_->setBackgroundColor(cg::Color(0, 0, 0, 0.5));
  }
  return tipBand_;
}

const std::shared_ptr<ui::Layer>& JQIMLocationMsgView::maskLayer() {
  if (!maskLayer_) maskLayer_ = JQIMImageMsgView::makeMaskLayer();
  return maskLayer_;
}

void JQIMLocationMsgView::drawView() {
  JQIMBaseMsgView::drawView();
  backgroundImageView()->addSubview(locationImageView());
  // The band goes in before the label; the later subview is drawn on top, so the white text is not
  // dimmed.
  locationImageView()->addSubview(tipBand());
  locationImageView()->addSubview(tipLabel());
}

void JQIMLocationMsgView::setMessage(const JQIMMessageRef& msg) {
  JQIMBaseMsgView::setMessage(msg);
  auto& mask = maskLayer();
  if (mask->superlayer()) mask->removeFromSuperlayer();
  // The cast gives null for a null message or another kind of message; for another kind the bubble
  // is still laid out, with an empty band.
  locationMsg_ = std::dynamic_pointer_cast<JQIMLocationMessage>(msg);
  if (!msg) return;
  getMsgFrame(msg, cg::Size(locScreenWidth() / 2, 110));
  const cg::Size bubble = backgroundImageView()->frame().size;
  auto& picture = locationImageView();
  picture->setFrame(cg::Rect(cg::Point(0, 0), bubble));
  // The peer's address is shown as plain text.
  tipLabel()->setText(locationMsg_ ? locationMsg_->address().value_or("") : std::string());
  // The address stays clear of the bubble's arrow and rounded corners, which the mask cuts
  // away: a text too long for one line takes the second.
  const double arrowSide = 8, otherSide = 4;
  // The wider margin goes to the arrow's side: left for a received message, right for a sent one.
  // The label loses 12 points in both cases, so a 200-point picture leaves 188, starting at 8 or
  // at 4.
  const double left = msg->isSender() ? otherSide : arrowSide;
  tipBand()->setFrame(cg::Rect(0, picture->frame().maxY() - 30, picture->frame().width(), 30));
  // The max keeps the width from turning negative when the picture is narrower than the two
  // margins.
  tipLabel()->setFrame(
      cg::Rect(left, picture->frame().maxY() - 30, std::max(0.0, picture->frame().width() - arrowSide - otherSide), 30));
  JQIMImageMsgView::shapeMask(*mask, msg->isSender(), bubble);
  picture->layer()->setMask(mask);
  backgroundImageView()->setUserInteractionEnabled(true);
  // One recogniser for the bubble's life: one event per tap whatever it showed before.
  if (!tap_) {
    // The handler holds a bare this, because the bubble owns tap_ and a shared pointer in it would
    // keep the bubble alive for good.
    tap_ = std::make_shared<ui::TapGestureRecognizer>();
    tap_->addTarget([this](ui::GestureRecognizer&) { toLocation(); });
    backgroundImageView()->addGestureRecognizer(tap_);
  }
}

void JQIMLocationMsgView::toLocation() {
  // The message is read at the time of the tap, so a reused bubble reports the one it shows now;
  // without a message nothing is raised.
  if (message_) JQIMRouterEvent(*this, "JQIMLocationClickEvent", ns::Value(message_));
}
