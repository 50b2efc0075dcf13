/*
 * Gives one wait a deadline on the main queue. Pending timers are not cancelled: each carries the
 * number of its start and compares it with the shared state when it fires, so a stopped or
 * replaced wait passes in silence.
 */
#include "JQIMAnswerWait.h"

#include <utility>

#include "JQIMColorHelper.h"
#include "JQIMSDKConfig.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "net/HttpClient.h"

bool JQIMIsTransportFailure(int64_t errorNo) { return errorNo <= net::kHttpErrorCancelled; }

std::shared_ptr<ui::Label> JQIMMakeNoticeLabel(double width) {
  auto label = std::make_shared<ui::Label>(cg::Rect(0, 0, width, kJQIMNoticeHeight));
  label->setFont(cg::Font::systemFont(13));
  label->setTextAlignment(cg::TextAlignment::Center);
  label->setTextColor(JQIMColorHelper::stringToColor(std::string("#B25B00")).value_or(cg::Color::black()));
  label->setBackgroundColor(JQIMColorHelper::stringToColor(std::string("#FFF3D6")).value_or(cg::Color::white()));
  return label;
}

JQIMAnswerWait::JQIMAnswerWait() : state_(std::make_shared<State>()) {}

void JQIMAnswerWait::start(std::function<void()> late) {
  const uint64_t number = ++state_->number;
  state_->waiting = true;
  state_->late = false;
  // The timer holds the state weakly, so destroying the wait is enough to silence it.
  std::weak_ptr<State> weak = state_;
  const double wait = JQIMSDKConfig::answerDeadline(kJQIMServerAnswerWait);
  gcd::after(gcd::seconds(wait), gcd::mainQueue(), [weak, number, late = std::move(late)] {
    auto state = weak.lock();
    // If a second start follows the first, the first timer finds number 2 instead of its own 1 and
    // returns.
    if (!state || !state->waiting || state->number != number) return;
    state->waiting = false;
    state->late = true;
    if (late) late();
  });
}

void JQIMAnswerWait::stop() { state_->waiting = false; }

bool JQIMAnswerWait::waiting() const { return state_->waiting; }

bool JQIMAnswerWait::late() const { return state_->late; }
