/*
 * Hosts the evaluation card inside the bubble's background and sizes it per message. hasSendButton
 * decides the height both for the card and for its row, so the two change together.
 */
#include "JQIMScoreMsgView.h"

const std::shared_ptr<JQIMKeFuEvaluateView>& JQIMScoreMsgView::evaluateView() {
  if (!evaluateView_) evaluateView_ = JQIMKeFuEvaluateView::JQIMKeFuEvaluateViewInstance();
  return evaluateView_;
}

const std::shared_ptr<ui::Label>& JQIMScoreMsgView::messageLabel() {
  if (!messageLabel_) {
    // Declared with the bubble; the card says everything.
    messageLabel_ = std::make_shared<ui::Label>();
    messageLabel_->setFont(cg::Font::systemFont(15));
    messageLabel_->setTextColor(cg::Color::white());
    messageLabel_->setNumberOfLines(0);
  }
  return messageLabel_;
}

void JQIMScoreMsgView::drawView() {
  JQIMBaseMsgView::drawView();
  // The card sits inside the background image view, which is why setMessage turns on that view's
  // user interaction: without it taps would not reach the card.
  backgroundImageView()->addSubview(evaluateView());
}

void JQIMScoreMsgView::setMessage(const JQIMMessageRef& msg) {
  JQIMBaseMsgView::setMessage(msg);
  // A null message leaves the card's content and frame as they were.
  if (!msg) return;
  backgroundImageView()->setUserInteractionEnabled(true);
  const ns::Dictionary ext = msg->ext();
  auto& card = evaluateView();
  card->setDict(ext);
  card->setMessage(msg);
  // The send button's room only while it shows, as the row's height says.
  card->setFrame(getMsgFrame(msg, cg::Size(200, hasSendButton(ext) ? 160 : 130)));
}

bool JQIMScoreMsgView::hasSendButton(const ns::Dictionary& ext) {
  return JQIMHasKeFuRecord() && !JQIMScoreIsRated(ext) && !JQIMScoreInvitationIsClosed(ext);
}

// The heights 160 and 130 must match those in setMessage.
double JQIMScoreMsgView::heightForRow(const JQIMMessage& msg) { return (hasSendButton(msg.ext()) ? 160 : 130) + 42; }
