#pragma once
// The score card bubble (a customer-service satisfaction invitation): the evaluation card of
// JQIMKeFuEvaluateView in the bubble, 200 x 160 while it can be rated (a customer-service
// session open, the invitation open and unrated: room for its send button), else 200 x 130.
// Its row is 202 or 172 by the same rule, so a card never reaches into the next row. Main
// thread.
//
//   auto bubble = JQIMBaseMsgView::create<JQIMScoreMsgView>(cg::Rect(0, 0, 375, 182), msg);
//   double row = JQIMScoreMsgView::heightForRow(*msg) + 20;
#include <memory>
#include <string>

#include "JQIMBaseMsgView.h"
#include "JQIMKeFuEvaluateView.h"
#include "JQIMMessage.h"
#include "foundation/Value.h"
#include "ui/Controls.h"

class JQIMScoreMsgView : public JQIMBaseMsgView {
 public:
  std::string className() const override { return "JQIMScoreMsgView"; }
  void drawView() override;
  void setMessage(const JQIMMessageRef& msg) override;
  static double heightForRow(const JQIMMessage& msg);
  // A session, an open invitation, not rated yet: the card's send button shows.
  static bool hasSendButton(const ns::Dictionary& ext);
  void toScore() {}

  // Made on first use.
  const std::shared_ptr<JQIMKeFuEvaluateView>& evaluateView();
  const std::shared_ptr<ui::Label>& messageLabel();

 private:
  std::shared_ptr<JQIMKeFuEvaluateView> evaluateView_;
  std::shared_ptr<ui::Label> messageLabel_;
};
