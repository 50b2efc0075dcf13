/*
 * Builds the composer screen in code and passes both buttons through one finishing step that
 * reports a result code at most once. Recipients and body are copied into labels while the view
 * loads, so they must be set before that. Two process-wide flags stand for what the device can do,
 * and sending reads its flag at the moment of the call.
 */
#include "MessageCompose.h"

#include <atomic>

#include "ui/Window.h"

namespace kits {

namespace {
std::atomic<bool> g_available{true};
std::atomic<bool> g_canSend{false};
}  // namespace

bool MessageComposeViewController::isAvailable() { return g_available.load(); }
bool MessageComposeViewController::canSendText() { return g_canSend.load(); }
void MessageComposeViewController::setAvailableForTesting(bool available) { g_available = available; }
void MessageComposeViewController::setCanSendTextForTesting(bool can) { g_canSend = can; }
// These values must match the initialisers of the two flags above.
void MessageComposeViewController::resetForTests() {
  g_available = true;
  g_canSend = false;
}

void MessageComposeViewController::loadView() {
  ui::ViewController::loadView();
  auto v = view();
  v->setBackgroundColor(cg::Color::white());
  const double w = v->bounds().width();
  auto self = std::static_pointer_cast<MessageComposeViewController>(sharedSelf());
  // The controller owns the buttons and they own their actions, so a strong capture here would
  // keep the controller alive for good.
  std::weak_ptr<MessageComposeViewController> weak = self;
  auto button = [&](const std::string& title, double x, void (MessageComposeViewController::*act)()) {
    auto b = std::make_shared<ui::Button>(cg::Rect(x, 20, 80, 44));
    b->setTitle(title, ui::ControlStateNormal);
    b->setTitleColor(cg::Color::rgb255(0, 122, 255), ui::ControlStateNormal);
    b->addTarget(this, [weak, act](ui::Control&, const ui::Event*) {
      if (auto s = weak.lock()) ((*s).*act)();
    }, ui::ControlEventTouchUpInside);
    v->addSubview(b);
    return b;
  };
  cancel_ = button("取消", 8, &MessageComposeViewController::cancel);
  // The button is 80 wide, so a width of 320 puts it at 232 to 312, mirroring the 8 point margin
  // on the left.
  send_ = button("发送", w - 88, &MessageComposeViewController::send);
  std::string to;
  // The separator goes in only once there is text: "a" and "b" give "a, b", and no recipients
  // leave it empty.
  for (const auto& r : recipients) to += (to.empty() ? "" : ", ") + r;
  to_ = std::make_shared<ui::Label>(cg::Rect(16, 72, w - 32, 30));
  to_->setText("收件人: " + to);
  v->addSubview(to_);
  text_ = std::make_shared<ui::Label>(cg::Rect(16, 110, w - 32, 200));
  text_->setNumberOfLines(0);
  text_->setText(body);
  v->addSubview(text_);
}

void MessageComposeViewController::cancel() { finish(MessageComposeResultCancelled); }

void MessageComposeViewController::send() {
  finish(canSendText() ? MessageComposeResultSent : MessageComposeResultFailed);
}

void MessageComposeViewController::finish(int64_t result) {
  // The flag is set even when no handler is present, so one assigned after the first choice is not
  // called.
  if (finished_) return;
  finished_ = true;
  // Moving the handler into a local keeps it alive while it runs, and no member is touched
  // afterwards. Closing the screen is left to the handler.
  if (auto handler = std::move(finishHandler)) handler(result);
}

}  // namespace kits
