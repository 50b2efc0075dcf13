#pragma once
// The composer of text messages. The desktop has no text-message service: the composer
// exists (its screen shows the recipients and the body with a cancel and a send button),
// but the device reports that it cannot send text, and a send ends as failed. Tests may say
// that the composer is missing or that the device can send.
//
// Main thread only; the presenter holds the composer, the composer its finish handler.
//
//   if (!kits::MessageComposeViewController::isAvailable()) ...            // the platform lacks it
//   else if (!kits::MessageComposeViewController::canSendText()) ...       // no text service
//   auto c = std::make_shared<kits::MessageComposeViewController>();
//   c->body = "...";  c->recipients = {"13800000000"};
//   c->finishHandler = [](int64_t result) { ... };                         // 0 cancelled, 1 sent, 2 failed
//   nav->presentViewController(c, true);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/ViewController.h"

namespace kits {

enum MessageComposeResult : int64_t { MessageComposeResultCancelled = 0, MessageComposeResultSent = 1,
                                      MessageComposeResultFailed = 2 };

class MessageComposeViewController : public ui::ViewController {
 public:
  std::string className() const override { return "MFMessageComposeViewController"; }

  // Whether the platform offers the composer at all (true here).
  static bool isAvailable();
  // Whether the device can send text messages (false here: there is no such service).
  static bool canSendText();
  static void setAvailableForTesting(bool available);
  static void setCanSendTextForTesting(bool can);
  static void resetForTests();

  std::string body;
  std::vector<std::string> recipients;
  // The delegate's call (messageComposeViewController:didFinishWithResult:); run once.
  std::function<void(int64_t result)> finishHandler;

  // The user's choice; a send succeeds only where the device can send text.
  void cancel();
  void send();

  void loadView() override;
  ui::Button* cancelButton() const { return cancel_.get(); }
  ui::Button* sendButton() const { return send_.get(); }

 private:
  void finish(int64_t result);
  std::shared_ptr<ui::Button> cancel_, send_;
  std::shared_ptr<ui::Label> to_, text_;
  bool finished_ = false;
};

}  // namespace kits
