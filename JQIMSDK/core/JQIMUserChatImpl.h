#pragma once
// The system-message module: reads the one-to-one message stanzas off the stream on its own
// serial queue ("chatImpQueue", apart from the message module's), decodes those with a
// body and hands the message to the facade on the main queue (which passes it to the
// message module's receive path), turns a message of the "sys" kind into a system
// notification (type 14), and applies a peer's read receipt (acked) to the user's own
// sent message (state 0, didReadMessage).
//
// Only the server (a sender address that is the bare server domain) and the accounts
// named by the configuration key "sysMessageSenders" (comma-separated user ids, empty by
// default) may send the "sys" kind; from anyone else it is an ordinary chat message.
//
// The facade is held weakly; set the current chat partner on the main queue. The decoder
// is swapped under a lock, since the module's queue reads it.
// Example:
//   auto sys = JQIMUserChatImpl::initWithDelegate(im);  // im: std::shared_ptr<JQIMManager>
//   sys->setCurrentChatUserId(std::string("alice"));
//   bool trusted = JQIMUserChatImpl::isTrustedSysSender(stanza);
#include <memory>
#include <optional>
#include <string>

#include "JQIMChatProtocol.h"
#include "JQIMDataDecoder.h"
#include "JQIMLoginManagerImpl.h"
#include "JQIMModule.h"

class JQIMManager;

class JQIMUserChatImpl : public JQIMXmppMoudle, public JQIMChatProtocol {
 public:
  explicit JQIMUserChatImpl(std::weak_ptr<JQIMManager> delegate);
  static std::shared_ptr<JQIMUserChatImpl> initWithDelegate(std::weak_ptr<JQIMManager> delegate) {
    return std::make_shared<JQIMUserChatImpl>(std::move(delegate));
  }
  std::string className() const override { return "JQIMUserChatImpl"; }
  const gcd::QueuePtr& chatImpQueue() const { return chatImpQueue_; }
  const std::optional<std::string>& currentChatUserId() const { return currentChatUserId_; }
  void setCurrentChatUserId(std::optional<std::string> v) { currentChatUserId_ = std::move(v); }
  std::shared_ptr<JQIMDataDecoderProtocol> dataDecoder();
  void setDataDecoder(std::shared_ptr<JQIMDataDecoderProtocol> d);

  void didReceiveMessage(const JQIMMessageRef& msg);
  void didReceiveServerStatus(const JQIMStatusRef& status);
  void xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& stanza) override;
  // May this stanza's sender send the "sys" kind?
  static bool isTrustedSysSender(const xmpp::XMLElementRef& stanza);

 private:
  void handle(const xmpp::XMLElementRef& stanza);
  std::weak_ptr<JQIMManager> delegate_;
  gcd::QueuePtr chatImpQueue_;
  std::optional<std::string> currentChatUserId_;
  std::mutex decoderMu_;
  std::shared_ptr<JQIMDataDecoderProtocol> decoder_;
};
