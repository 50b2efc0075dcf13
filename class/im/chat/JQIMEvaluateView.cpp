/*
 * Shows a button that stands alone or beside a box of two choices, and reports taps to the owner's
 * block. A tap passes through btnClick, which either answers at once with -1 or sends the rating
 * and answers when the reply arrives. The open state only changes what layoutSubviews places; the
 * owner toggles it and sizes the control. The button tags tell the cases apart and are also what
 * the block receives.
 */
#include "JQIMEvaluateView.h"

#include <optional>

#include "JQIMColorHelper.h"
#include "JQIMInterfaceHelper.h"
#include "JQIMLayerUtils.h"
#include "JQIMSDKManager.h"
#include "foundation/Value.h"

namespace {

cg::Color evColor(const char* hex) { return JQIMColorHelper::stringToColor(std::string(hex)).value_or(cg::Color::black()); }

std::shared_ptr<ui::Button> choiceButton(const std::string& title, int64_t tag) {
  auto b = std::make_shared<ui::Button>();
  b->setTitle(title, ui::ControlStateNormal);
  b->setTitleColor(evColor("#2778be"), ui::ControlStateNormal);
  b->titleLabel()->setFont(cg::Font::systemFont(16));
  b->setTag(tag);
  return b;
}

// A customer-service record's text field ("" when absent).
std::string kefuField(const ns::Dictionary& record, const char* key) { return record.get(key).stringValue(); }

}  // namespace

JQIMEvaluateView::JQIMEvaluateView() {
  evaluateBtn_ = std::make_shared<ui::Button>();
  evaluateBtn_->setTitle(std::string("服务\n评价"), ui::ControlStateNormal);
  evaluateBtn_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  evaluateBtn_->titleLabel()->setFont(cg::Font::systemFont(16));
  evaluateBtn_->titleLabel()->setNumberOfLines(2);
  evaluateBtn_->titleLabel()->setTextAlignment(cg::TextAlignment::Center);
  evaluateBtn_->setBackgroundColor(evColor("#999999"));
  evaluateBtn_->layer()->setCornerRadius(5);
  evaluateBtn_->setClipsToBounds(true);
  evaluateBtn_->setTag(kEvaluate);

  cotentView_ = std::make_shared<ui::View>();
  cotentView_->setBackgroundColor(evColor("#e5e5e5"));
  cotentView_->layer()->setCornerRadius(5);
  cotentView_->setClipsToBounds(true);
  satisfiedEvaluateBtn_ = choiceButton("满意", kSatisfied);
  noSatisfiedEvaluateBtn_ = choiceButton("不满意", kNotSatisfied);
  line_ = std::make_shared<ui::View>();
  line_->setBackgroundColor(evColor("#d9d9d9"));
  cotentView_->addSubview(satisfiedEvaluateBtn_);
  cotentView_->addSubview(line_);
  cotentView_->addSubview(noSatisfiedEvaluateBtn_);
  addSubview(cotentView_);
  addSubview(evaluateBtn_);
  // All three buttons share one handler, and the tag set at creation decides what the tap means.
  for (const auto& b : {evaluateBtn_, satisfiedEvaluateBtn_, noSatisfiedEvaluateBtn_})
    b->addTarget(this, [this](ui::Control& c, const ui::Event*) { btnClick(static_cast<ui::Button&>(c)); },
                 ui::ControlEventTouchUpInside);
  setNeedsLayout();
}

// Only marks the layout as stale: the frames change at the next layout pass, and the control's own
// frame stays as the owner set it.
void JQIMEvaluateView::setIsSpred(bool spread) {
  isSpred_ = spread;
  setNeedsLayout();
}

void JQIMEvaluateView::layoutSubviews() {
  ui::View::layoutSubviews();
  cotentView_->setHidden(!isSpred_);
  if (!isSpred_) {
    evaluateBtn_->setFrame(cg::Rect(0, 0, 44, 44));
    return;
  }
  // The choices take 83 points each with a 1 point line between them at x = 83; the evaluate
  // button then moves to 168 + 10 = 178.
  cotentView_->setFrame(cg::Rect(0, 0, 168, 44));
  satisfiedEvaluateBtn_->setFrame(cg::Rect(0, 0, 83, 44));
  line_->setFrame(cg::Rect(83, 0, 1, 44));
  noSatisfiedEvaluateBtn_->setFrame(cg::Rect(84, 0, 83, 44));
  evaluateBtn_->setFrame(cg::Rect(cotentView_->frame().maxX() + 10, 0, 44, 44));
}

void JQIMEvaluateView::btnClick(ui::Button& button) {
  // Without a block even a choice is dropped before anything is sent.
  if (!block_) return;
  const int64_t tag = button.tag();
  // The session record is read at each tap, so a session opened after the control was built still
  // counts.
  auto record = JQIMInterfaceHelper::sharedInstance()->valueForKeyData(kJQIMKefuUserDataKey);
  const bool choice = tag == kSatisfied || tag == kNotSatisfied;
  if (!choice || !record || !record->isDictionary()) {
    block_(tag, button, -1);
    return;
  }
  const ns::Dictionary& r = record->dictionary();
  const bool satisfied = tag == kSatisfied;
  // The reply may come after the control has left the screen, so the callback holds weak
  // references and does not keep the view or the button alive.
  std::weak_ptr<JQIMEvaluateView> weak = std::static_pointer_cast<JQIMEvaluateView>(shared_from_this());
  std::weak_ptr<ui::View> weakButton = std::static_pointer_cast<ui::View>(button.shared_from_this());
  JQIMInterfaceHelper::evaluationSatisfaction(
      kefuField(r, "sessionid"), kefuField(r, "sid"), kefuField(r, "cid"), std::string(satisfied ? "5" : "0"),
      std::string(satisfied ? "满意" : "不满意"), kefuField(r, "toPuid"), JQIMSDKManager::getLoginUserPuid().value_or(""),
      std::string(), [weak, weakButton, tag](int64_t code, const std::string& text) {
        // The tip is shown even when the control is already gone; the block is called only if the
        // control, the button and a block still exist.
        if (!text.empty()) JQIMLayerUtils::instance()->showTip(text, 2, 2.0);
        auto self = weak.lock();
        auto b = std::dynamic_pointer_cast<ui::Button>(weakButton.lock());
        if (self && b && self->block_) self->block_(tag, *b, code);
      });
}
