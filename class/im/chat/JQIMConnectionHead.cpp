#include "JQIMConnectionHead.h"

#include <algorithm>
#include <utility>

#include "JQIMConverseView.h"
#include "JQIMManager.h"
#include "JQMqttManager.h"
#include "JQIMSDKHelper.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "ui/Gesture.h"

JQIMConnectionHead::JQIMConnectionHead(std::weak_ptr<JQIMConverseView> list) : list_(std::move(list)) {}

bool JQIMConnectionHead::isConnectionFailure(int64_t code) {
  switch (code) {
    case 100: case 102: case 103: case 108: case 111: case 112: case 113:
      return true;
    default:
      return false;
  }
}

std::string JQIMConnectionHead::textFor(int64_t code, const std::string& info) {
  // Logged in, logged out, and the registration outcomes say nothing about the connection.
  if (code == 0 || code == 106 || code == 109 || code == 110) return std::string();
  std::string text = info.empty() ? std::string("服务器连接异常") : info;
  // A text that asks already ("是否重新连接？") is not asked twice.
  if (text.find("重新连接") == std::string::npos) text += kTapToRetry;
  return text;
}

void JQIMConnectionHead::show(const std::string& text) {
  shown_ = text;
  auto list = list_.lock();
  if (!list) return;
  const std::string& head = text.empty() ? push_ : text;
  list->reloadHead(head);
  if (!head.empty()) attachTap();
}

void JQIMConnectionHead::pushChanged() {
  push_.clear();
  if (auto trouble = JQMqttManager::shareInstance()->lastTrouble()) {
    const std::string info = trouble->statusInfo().value_or("");
    push_ = (info.empty() ? std::string("连接异常断开") : info) + kTapToRetry;
  }
  show(shown_);
}

void JQIMConnectionHead::attachTap() {
  auto list = list_.lock();
  if (!list || tapAttached_) return;
  tapAttached_ = true;
  std::weak_ptr<JQIMConnectionHead> weak = weak_from_this();
  list->headView()->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->retryNow();
  }));
}

void JQIMConnectionHead::refresh() {
  auto im = JQIMManager::shareInstance();
  pushChanged();
  if (im->isAuthenticate()) {
    ++generation_;
    waiting_ = false;
    delay_ = kFirstRetrySeconds;
    holdUntil_ = 0;
    held_.clear();
    show(std::string());
    return;
  }
  if (im->isConnecting()) {
    show(waiting_ || delay_ > kFirstRetrySeconds ? kReconnecting : kConnecting);
    return;
  }
  auto last = im->lastServerStatus();
  if (!last) {
    show(std::string());
    return;
  }
  // A login reported earlier whose stream has gone since: a lost connection.
  if (last->statusCode() == 0) {
    present(100, std::string());
    return;
  }
  present(last->statusCode(), last->statusInfo().value_or(""));
}

void JQIMConnectionHead::statusChanged(const JQIMStatus& status) {
  // A login is shown from the engine's state, which says whether it still holds.
  if (status.statusCode() == 0) {
    refresh();
    return;
  }
  present(status.statusCode(), status.statusInfo().value_or(""));
}

void JQIMConnectionHead::present(int64_t code, const std::string& info) {
  const std::string text = textFor(code, info);
  // A try the user asked for shows as under way a moment, however soon it fails.
  if (holdUntil_ > gcd::monotonicNow() && !text.empty()) {
    held_ = text;
  } else {
    show(text);
  }
  // Only a failure that left nothing to reconnect is retried here: after a drop the
  // engine's own reconnect brings the stream back.
  auto im = JQIMManager::shareInstance();
  if (isConnectionFailure(code) && !im->isConnect() && !im->isConnecting() && !im->isReconnecting()) scheduleRetry();
}

void JQIMConnectionHead::holdReconnecting() {
  show(kReconnecting);
  holdUntil_ = gcd::monotonicNow() + kShownTrySeconds;
  held_.clear();
  std::weak_ptr<JQIMConnectionHead> weak = weak_from_this();
  gcd::after(gcd::seconds(kShownTrySeconds), gcd::mainQueue(), [weak] {
    auto self = weak.lock();
    if (!self || self->holdUntil_ > gcd::monotonicNow()) return;
    if (!self->held_.empty()) self->show(std::exchange(self->held_, std::string()));
  });
}

void JQIMConnectionHead::scheduleRetry() {
  if (waiting_) return;
  if (JQIMSDKHelper::getLoginUserName().value_or("").empty()) return;  // nobody to log in
  waiting_ = true;
  const uint64_t generation = ++generation_;
  std::weak_ptr<JQIMConnectionHead> weak = weak_from_this();
  gcd::after(gcd::seconds(delay_), gcd::mainQueue(), [weak, generation] {
    auto self = weak.lock();
    if (!self || self->generation_ != generation) return;
    self->waiting_ = false;
    // Only while the head is on screen; the next appearance shows the state and retries.
    auto list = self->list_.lock();
    if (!list || !list->window()) return;
    self->delay_ = std::min(self->delay_ * 2, kLongestRetrySeconds);
    self->retryNow();
  });
}

void JQIMConnectionHead::retryNow() {
  auto im = JQIMManager::shareInstance();
  if (im->isAuthenticate()) {
    if (!push_.empty()) JQMqttManager::shareInstance()->loginToLast(nullptr);
    return;
  }
  if (im->isConnecting()) {
    holdReconnecting();
    return;
  }
  // The engine's own reconnection is on it: the stream it keeps is not replaced, only
  // tried again at once.
  if (im->isConnect() || im->isReconnecting()) {
    holdReconnecting();
    im->reconnectNow();
    return;
  }
  const std::string user = JQIMSDKHelper::getLoginUserName().value_or("");
  if (user.empty()) return;
  ++generation_;
  waiting_ = false;
  holdReconnecting();
  im->loginWithUserName(user, JQIMSDKHelper::getLoginUserPassword().value_or(""));
}
