/*
 * Moves each incoming stanza from the stream's callback to a serial queue, where handle treats it
 * either as a message with a body or as a read receipt. Message kinds are settled there before
 * didReceiveMessage, which goes by the kind alone and checks no sender. Results then hop to the
 * main queue, except system notifications, which go out directly on the calling thread. Queued
 * blocks hold the module and the facade weakly, so pending work keeps neither alive.
 */
#include "JQIMUserChatImpl.h"

#include <sstream>

#include "JQIMDBManager.h"
#include "JQIMManager.h"
#include "JQIMSDKConfig.h"
#include "JQIMStringHelper.h"
#include "foundation/Log.h"

namespace {
constexpr const char* kUserChatReceiptsNs = "urn:xmpp:receipts";
}  // namespace

JQIMUserChatImpl::JQIMUserChatImpl(std::weak_ptr<JQIMManager> delegate)
    : delegate_(std::move(delegate)), chatImpQueue_(gcd::createSerialQueue("chatImpQueue")) {}

// The decoder is built on first use, and again after setDataDecoder is given null. Callers get
// their own shared reference, so a swap during decoding does not destroy the decoder in use.
std::shared_ptr<JQIMDataDecoderProtocol> JQIMUserChatImpl::dataDecoder() {
  std::lock_guard<std::mutex> l(decoderMu_);
  if (!decoder_) decoder_ = JQIMMakeConfiguredDecoder();
  return decoder_;
}

void JQIMUserChatImpl::setDataDecoder(std::shared_ptr<JQIMDataDecoderProtocol> d) {
  std::lock_guard<std::mutex> l(decoderMu_);
  decoder_ = std::move(d);
}

bool JQIMUserChatImpl::isTrustedSysSender(const xmpp::XMLElementRef& stanza) {
  if (!stanza) return false;
  auto config = JQIMSDKConfig::shareInstance();
  const std::string domain = config->xmppDomain().value_or("");
  auto from = xmpp::XMPPJID::jidWithString(stanza->attributeStringValue("from").value_or(""));
  // An empty configured domain matches nobody; without that test, a missing setting could be
  // compared as if it were a real domain.
  if (!from || domain.empty() || from->domain() != domain) return false;
  if (from->user().empty()) return true;
  std::stringstream allowed(config->getConfigByKey("sysMessageSenders").value_or(""));
  // Entries are trimmed of spaces, and blank ones are skipped. Nodeprep folds case, so "Admin,
  // ops" admits the users admin and ops.
  for (std::string id; std::getline(allowed, id, ',');) {
    id.erase(0, id.find_first_not_of(' '));
    id.erase(id.find_last_not_of(' ') + 1);
    if (!id.empty() && xmpp::XMPPJID::nodeprep(id) == from->user()) return true;
  }
  return false;
}

void JQIMUserChatImpl::xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& stanza) {
  if (!stanza) return;
  std::weak_ptr<JQIMUserChatImpl> weak = std::static_pointer_cast<JQIMUserChatImpl>(shared_from_this());
  gcd::async(chatImpQueue_, [weak, stanza] {
    if (auto self = weak.lock()) self->handle(stanza);
  });
}

void JQIMUserChatImpl::handle(const xmpp::XMLElementRef& stanza) {
  // Group messages are dropped here; a stanza without a type attribute goes on.
  if (stanza->attributeStringValue("type") == "groupchat") return;
  // A body takes precedence: a stanza that has both a body and an acked element is handled as a
  // message only.
  if (stanza->elementForName("body")) {
    auto msg = dataDecoder()->decodeXmlMsg(stanza);
    if (!msg) return;
    const int64_t sys = JQIMSDKConfig::shareInstance()->getUserType("sys");
    if (msg->chatUserType() == sys && !isTrustedSysSender(stanza)) {
      // The system kind is the server's: from anyone else the message is an ordinary chat.
      ns::logLine("sys message from an untrusted sender kept as chat: " + msg->messageId());
      msg->setChatUserType(JQIMSDKConfig::shareInstance()->getUserType("default"));
    }
    didReceiveMessage(msg);
    return;
  }
  auto acked = stanza->elementForName("acked", kUserChatReceiptsNs);
  if (!acked) return;
  auto id = acked->attributeStringValue("id");
  auto from = xmpp::XMPPJID::jidWithString(stanza->attributeStringValue("from").value_or(""));
  auto store = JQIMDBManager::shareInstance();
  if (!id || !from || from->user().empty() || !store) return;
  // The lookup takes the sender's user part along with the id; when nothing matches, no state
  // changes and nobody is told.
  auto msg = store->queryMsgById(*id, from->user());
  if (!msg) return;
  msg->setState(JQIMMsgStateAcked);
  store->updateMsg(msg);
  std::weak_ptr<JQIMManager> weakDelegate = delegate_;
  gcd::async(gcd::mainQueue(), [weakDelegate, msg] {
    if (auto d = weakDelegate.lock()) d->didReadMessage(msg, std::nullopt);
  });
}

void JQIMUserChatImpl::didReceiveMessage(const JQIMMessageRef& msg) {
  if (!msg) return;
  auto d = delegate_.lock();
  // A system message is delivered twice: as a notification here, then as a message like any other
  // below. Both carry the same message id. Without a facade the notification is skipped.
  if (d && msg->chatUserType() == JQIMSDKConfig::shareInstance()->getUserType("sys")) {
    auto n = std::make_shared<JQIMNotify>();
    n->setTitle(msg->fromUser());
    ns::Dictionary info;
    info.set("reason", msg->text() ? ns::Value(*msg->text()) : ns::Value());
    info.set("type", ns::Value("sys"));
    n->setUserInfo(info);
    n->setState(1);
    n->setType(14);
    n->setNotityId(msg->messageId());
    d->didReceiveNotification(n);
  }
  std::weak_ptr<JQIMManager> weakDelegate = delegate_;
  gcd::async(gcd::mainQueue(), [weakDelegate, msg] {
    if (auto d = weakDelegate.lock()) d->didReceiveMessage(msg);
  });
}

void JQIMUserChatImpl::didReceiveServerStatus(const JQIMStatusRef& status) {
  if (!status) return;
  // Codes other than 0 leave the stored messages alone.
  if (status->statusCode() == 0)
    if (auto store = JQIMDBManager::shareInstance()) store->updateAllMsgSendState(JQIMMsgStateFailed);
}
