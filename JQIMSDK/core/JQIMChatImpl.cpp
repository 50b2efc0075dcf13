/*
 * Moves chat messages between the server stream, the local store and the owning manager, and
 * answers questions about stored and server history. A message sent is listed as pending, written
 * at once or after its file is uploaded, and stays in the sending state until an acknowledgement,
 * a failure or a time-out settles it. Received messages gather in an inbox that is stored as a
 * burst. Most of this runs on one serial queue, and results usually go to the manager on the main
 * queue. One mutex guards the message tables, another the conversation loads; blocks that run
 * later hold the module weakly.
 */
#include "JQIMChatImpl.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <thread>

#include "JQIMDBManager.h"
#include "JQIMDataEncoder.h"
#include "JQIMDateHelper.h"
#include "JQIMManager.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMSDKUserSet.h"
#include "ui/Window.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"

namespace {

constexpr const char* kChatImplReceiptsNs = "urn:xmpp:receipts";
constexpr const char* kChatImplTimeFormat = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";

// The whole text must be a number that is not negative: "0.05" is taken, while "5s", "-1" and an
// empty text give the default. Zero is accepted, which lets chatReceivePause be switched off.
double chatImplSetting(std::string_view key, double absent) {
  auto v = JQIMSDKConfig::shareInstance()->getConfigByKey(key);
  if (!v || v->empty()) return absent;
  char* end = nullptr;
  double d = std::strtod(v->c_str(), &end);
  return (end && *end == '\0' && d >= 0) ? d : absent;
}

// Decided by class, not by the type number; acknowledge uses it to choose which messages get a
// closing progress report.
bool chatImplIsFileMessage(const JQIMMessage& m) { return dynamic_cast<const JQIMMediaMessage*>(&m) != nullptr; }

void chatImplLog(const std::string& line) {
  if (JQIMSDKConfig::shareInstance()->showLog()) ns::logLine(line);
}

}  // namespace

// Any name other than the two tested here, an unset one included, gives the JQIMQXXmppDecoder.
std::shared_ptr<JQIMDataDecoderProtocol> JQIMMakeConfiguredDecoder() {
  const std::string name = JQIMSDKConfig::shareInstance()->dataDecoder();
  if (name == "JQIMDataDecoder") return std::make_shared<JQIMDataDecoder>();
  if (name == "JQIMXmppDecoder") return std::make_shared<JQIMXmppDecoder>();
  return std::make_shared<JQIMQXXmppDecoder>();
}

// The pause and the two time-outs, in seconds, are read from the configuration once, so a later
// change of those settings does not reach an existing module. The manager is held weakly: it may
// go first, and each use has to check for it.
JQIMChatImpl::JQIMChatImpl(std::weak_ptr<JQIMManager> delegate)
    : delegate_(std::move(delegate)),
      chatImpQueue_(gcd::createSerialQueue("chatImpQueue")),
      receivePause_(chatImplSetting("chatReceivePause", 0.05)),
      readReceiptTimeout_(chatImplSetting("readReceiptTimeout", 10.0)),
      sendAckTimeout_(chatImplSetting("sendAckTimeout", 15.0)),
      service_(JQIMEngineServices::make()) {
  adoptService(service_);
}

// History asks the facade this module belongs to whether it is logged in.
void JQIMChatImpl::adoptService(const std::shared_ptr<JQIMEngineServices>& s) {
  if (!s) return;
  // Only the weak owner is captured, so a service that outlives this module still gets an answer:
  // once the manager is gone it is simply not logged in.
  s->setOwnerAuthenticated([owner = delegate_] {
    auto m = owner.lock();
    return m && m->isAuthenticate();
  });
}

std::shared_ptr<JQIMEngineServices> JQIMChatImpl::service() const {
  std::lock_guard<std::mutex> l(mu_);
  return service_;
}

void JQIMChatImpl::setService(std::shared_ptr<JQIMEngineServices> s) {
  // The login check is installed before the service is published under the lock, so nobody can
  // fetch one that lacks it. A null service is accepted, and methods that need one then do
  // nothing.
  adoptService(s);
  std::lock_guard<std::mutex> l(mu_);
  service_ = std::move(s);
}

std::shared_ptr<JQIMDataDecoderProtocol> JQIMChatImpl::dataDecoder() {
  std::lock_guard<std::mutex> l(mu_);
  // Made on first use. Setting a null decoder therefore means that the next call builds the
  // configured one again.
  if (!decoder_) decoder_ = JQIMMakeConfiguredDecoder();
  return decoder_;
}

void JQIMChatImpl::setDataDecoder(std::shared_ptr<JQIMDataDecoderProtocol> d) {
  std::lock_guard<std::mutex> l(mu_);
  decoder_ = std::move(d);
}

void JQIMChatImpl::setUploader(Uploader u) {
  std::lock_guard<std::mutex> l(mu_);
  uploader_ = std::move(u);
}

// Rooms and groups are told apart by the configured user types. Both are reported through
// didReceiveRoomMessage, but when sent or received live a room message is neither stored nor given
// a conversation row, while a group message is handled like a user's.
bool JQIMChatImpl::isRoomMsg(const JQIMMessage& msg) const {
  return msg.chatUserType() == JQIMSDKConfig::shareInstance()->getUserType("room");
}
bool JQIMChatImpl::isGroupMsg(const JQIMMessage& msg) const {
  return msg.chatUserType() == JQIMSDKConfig::shareInstance()->getUserType("group");
}

// ---------------------------------------------------------------- sending

void JQIMChatImpl::sendMessage(const JQIMMessageRef& msg) {
  if (!msg) return;
  // Formatting gives the message a new id, so it belongs to a first sending only. A retry calls
  // resendMessage directly and keeps the id that the store and the server may already know.
  formatSendMsg(msg);
  resendMessage(msg);
}

// Fills in what the sender's side knows: names, pictures, id, addresses and time. The order
// matters: the sender is settled before the room address that contains it, and everything is set
// before the message goes into the store.
void JQIMChatImpl::formatSendMsg(const JQIMMessageRef& msg) {
  if (!msg) return;
  auto d = delegate();
  JQIMUserRef login = d ? d->loginUser() : nullptr;
  if (login) {
    msg->setPhotoUrl(login->thumbPhotoUrl());
    msg->setSenderName(JQIMSDKHelper::getMsgSenderName(*login));
  }
  msg->setIsSender(true);
  msg->setMessageId(JQIMSDKUserSet::shareInstance()->generateMsgId());
  if (!msg->fromUser() || msg->fromUser()->empty()) msg->setFromUser(JQIMSDKHelper::getLoginUserName());
  auto store = JQIMDBManager::shareInstance();
  auto config = JQIMSDKConfig::shareInstance();
  if (JQIMSDKHelper::isUserMsg(*msg)) {
    if (store)
      if (auto partner = store->queryAHisUserByUserId(msg->targetId())) {
        msg->setTargetName(JQIMSDKHelper::getMsgSenderName(*partner));
        msg->setTargetPotoUrl(partner->thumbPhotoUrl());
      }
  } else {
    const std::string room = msg->toUser().value_or("") + "@conference." + config->xmppDomain().value_or("");
    msg->setToJid(room);
    msg->setFromJid(room + "/" + msg->fromUser().value_or(""));
    JQIMRoomRef stored = store ? store->queryARoom(msg->targetId()) : nullptr;
    if (stored) {
      msg->setTargetName(JQIMSDKHelper::getRoomName(*stored));
    } else {
      // A room that the store does not know is shown under its id, so the conversation row still
      // has a name.
      msg->setTargetName(msg->targetId());
    }
  }
  msg->setTime(JQIMDateHelper::formatDate(JQIMDateHelper::now(), kChatImplTimeFormat));
  // Rooms, orders and type 13 leave no trace in the local store; they are still written to the
  // stream by the caller.
  if (isRoomMsg(*msg) || msg->isOrder() || msg->type() == 13 || !store) return;
  // Stored before anything is written, because the server's receipt is later matched to this row
  // by its id.
  store->insertMsg(msg);
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  store->insertConverseByMsg(msg, [weak](const JQIMConverseList& rows) {
    if (auto self = weak.lock())
      if (auto d = self->delegate()) d->didReceiveConverse(rows);
  });
}

// Starts one try at sending: types 0, 4 and 13 are written at once, while 1, 2, 3 and 5 upload
// their file first. Needs a message that already has an id, since the pending table is keyed by
// it.
void JQIMChatImpl::resendMessage(const JQIMMessageRef& msg) {
  if (!msg) return;
  // Sending again until the server acknowledges this try (a failed line sent again included).
  msg->setState(JQIMMsgStateSending);
  const int64_t type = msg->type();
  switch (type) {
    case 0:
    case 4:
    case 13: {
      std::lock_guard<std::mutex> l(mu_);
      // Listed before the write, so that an answer arriving at once finds the message. A retry
      // replaces the entry of the same id.
      pendingMsgs_[msg->messageId()] = msg;
    }
      // Outside the braces that hold the lock: encodeAndWrite locks mu_ itself, and locking it
      // twice on one thread would deadlock.
      encodeAndWrite(msg);
      return;
    case 1:
    case 2:
    case 3:
    case 5: {
      std::lock_guard<std::mutex> l(mu_);
      pendingMsgs_[msg->messageId()] = msg;
    }
      uploadThenWrite(msg, type == 1);
      return;
    default: {
      // No writer for this kind (rich text, template, score ...): it would wait for a verdict
      // that never comes, so it fails at once.
      msg->setState(JQIMMsgStateFailed);
      std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
      gcd::async(gcd::mainQueue(), [weak, msg] {
        if (auto self = weak.lock()) self->didSendMessage(msg, std::string("不支持发送的消息类型"));
      });
    }
  }
}

// Called directly for messages without a file and by the uploader when a file is through. A
// message that cannot be encoded, or has no stream to go to, is marked failed and reported on the
// main queue without an error text, so the state alone tells the outcome.
void JQIMChatImpl::encodeAndWrite(const JQIMMessageRef& msg) {
  auto stanza = JQIMXmppEncoder::encodeMsgToXml(*msg);
  auto stream = xmppStream();
  if (!stanza || !stream) {
    msg->setState(JQIMMsgStateFailed);
    std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
    gcd::async(gcd::mainQueue(), [weak, msg] {
      if (auto self = weak.lock()) self->didSendMessage(msg, std::nullopt);
    });
    return;
  }
  // A stalled server takes the bytes and never answers: without its acknowledgement in
  // time the message fails and can be sent again.
  uint64_t attempt;
  {
    std::lock_guard<std::mutex> l(mu_);
    // Every write gets a fresh number. If the first try is 1 and the message is sent again as 2,
    // the timer of try 1 finds 2 recorded and leaves the new try alone.
    attempt = ++nextSendAttempt_;
    sendAttempts_[msg->messageId()] = attempt;
  }
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  // Armed before the write, so that the time-out also covers a send that never reports back.
  gcd::after(gcd::seconds(sendAckTimeout_), chatImpQueue_, [weak, msg, attempt] {
    if (auto self = weak.lock()) self->ackTimedOut(msg, attempt);
  });
  stream->sendElement(stanza);
}

// Fails a message only if this is still its latest try, the same object is still pending and
// nothing has settled it meanwhile. Each condition covers a timer that fires late, for timers are
// not cancelled when an acknowledgement arrives.
void JQIMChatImpl::ackTimedOut(const JQIMMessageRef& msg, uint64_t attempt) {
  {
    std::lock_guard<std::mutex> l(mu_);
    auto it = sendAttempts_.find(msg->messageId());
    if (it == sendAttempts_.end() || it->second != attempt) return;
    auto pending = pendingMsgs_.find(msg->messageId());
    if (pending == pendingMsgs_.end() || pending->second != msg) return;
  }
  if (msg->state() != JQIMMsgStateSending) return;
  chatImplLog("no acknowledgement from the server: " + msg->messageId());
  msg->setState(JQIMMsgStateFailed);
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  gcd::async(gcd::mainQueue(), [weak, msg] {
    if (auto self = weak.lock()) self->didSendMessage(msg, std::string("服务器无响应，消息未发出"));
  });
}

// Asks and records in one step under the lock: the first call for an id returns false and notes
// it, later ones return true. Only the newest 256 ids are kept, so the 257th pushes out the first.
bool JQIMChatImpl::alreadyAcknowledged(const std::string& messageId) {
  constexpr size_t kKept = 256;
  std::lock_guard<std::mutex> l(mu_);
  if (std::find(acknowledged_.begin(), acknowledged_.end(), messageId) != acknowledged_.end()) return true;
  acknowledged_.push_back(messageId);
  if (acknowledged_.size() > kKept) acknowledged_.pop_front();
  return false;
}

// Reached from the answered ping and from the server's receipt, whichever comes first. Both arrive
// on chatImpQueue_, so they cannot overlap, and the second finds the state changed and returns.
void JQIMChatImpl::acknowledge(const std::string& messageId) {
  auto msg = pendingMsg(messageId);
  if (!msg || msg->state() != JQIMMsgStateSending) return;
  // Called for its record alone; handleReceipts uses it to tell a repeated receipt from a late
  // first one.
  alreadyAcknowledged(messageId);
  msg->setState(JQIMMsgStateSent);
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  gcd::async(gcd::mainQueue(), [weak, msg] {
    auto self = weak.lock();
    if (!self) return;
    // The upload's own reports stop short of the full value, so this is the one that completes the
    // progress, just before the message is reported sent.
    if (chatImplIsFileMessage(*msg)) self->didReceiveUploadProcess(msg, 1.0);
    self->didSendMessage(msg, std::nullopt);
  });
}

// Fails the messages still being sent, with why as the error. With writtenOnly set, just those
// that reached encodeAndWrite are taken: they have an entry in sendAttempts_, which a first upload
// under way does not. Reports are made on the calling thread.
void JQIMChatImpl::failUnacknowledged(const std::string& why, bool writtenOnly) {
  std::vector<JQIMMessageRef> cut;
  {
    std::lock_guard<std::mutex> l(mu_);
    for (auto& [id, m] : pendingMsgs_)
      if (m->state() == JQIMMsgStateSending && (!writtenOnly || sendAttempts_.count(id))) cut.push_back(m);
  }
  // Done after the lock is released, on a separate list, because didSendMessage locks mu_ and
  // erases from the very table walked above.
  for (auto& m : cut) {
    m->setState(JQIMMsgStateFailed);
    didSendMessage(m, why);
  }
}

// An uploader set from outside takes precedence over the service's own. The three callbacks lead
// to the write, a progress report or the failure path; isImage affects only the progress limit and
// the logging of errors.
void JQIMChatImpl::uploadThenWrite(const JQIMMessageRef& msg, bool isImage) {
  Uploader up;
  {
    std::lock_guard<std::mutex> l(mu_);
    up = uploader_;
    if (!up && service_)
      up = [svc = service_](const JQIMMessageRef& m, UploadComplete c, UploadProcess p, UploadFail f) {
        svc->uploadMessageFile(m, std::move(c), std::move(p), std::move(f));
      };
  }
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  // Also used below when there is no uploader, so both cases mark and report the failure in the
  // same way.
  auto fail = [weak, msg, isImage](const std::string& error) {
    if (isImage) ns::logLine("==" + msg->messageId() + "====" + error);
    msg->setState(JQIMMsgStateFailed);
    gcd::async(gcd::mainQueue(), [weak, msg, error] {
      if (auto self = weak.lock()) self->didSendMessage(msg, error);
    });
  };
  if (!up) {
    fail("上传服务不可用");
    return;
  }
  up(
      msg,
      [weak](const JQIMMessageRef& done) {
        // Writes the message handed back by the uploader.
        if (auto self = weak.lock()) self->encodeAndWrite(done);
      },
      [weak, msg, isImage](int64_t expected, int64_t written) {
        auto self = weak.lock();
        // An unknown or zero size gives no usable fraction and would divide by zero.
        if (!self || expected <= 0) return;
        double p = double(written) / double(expected);
        // A finished upload is not yet a delivered message: 500 of 1000 bytes report 0.5, but 1000
        // of 1000 report 0.9 for an image and 0.99999 for other files. The full 1.0 waits for
        // acknowledge.
        if (p >= 1.0) p = isImage ? 0.9 : 0.99999;
        self->didReceiveUploadProcess(msg, p);
      },
      fail);
}

void JQIMChatImpl::didReceiveUploadProcess(const JQIMMessageRef& msg, double process) {
  if (auto d = delegate()) d->didReceiveUploadProcess(msg, process);
}

// The common end of every try, successful or not. It takes the message out of the pending tables,
// remembers it weakly for a receipt that comes late, and tells the manager once the lock is
// released.
void JQIMChatImpl::didSendMessage(const JQIMMessageRef& msg, const JQIMError& error) {
  if (!msg) return;
  {
    std::lock_guard<std::mutex> l(mu_);
    auto it = pendingMsgs_.find(msg->messageId());
    // A report of an earlier try of a message sent again leaves the new try pending.
    if (it != pendingMsgs_.end() && (it->second == msg || msg->state() != JQIMMsgStateSending)) {
      pendingMsgs_.erase(it);
      sendAttempts_.erase(msg->messageId());
      // The number ties an entry in the order list to one settling. If an id settles as 1 and,
      // after a retry, as 2, dropping the old pair with 1 from the front leaves the newer record
      // in the map.
      const uint64_t n = ++nextSettled_;
      settledMsgs_[msg->messageId()] = {msg, n};
      settledOrder_.emplace_back(msg->messageId(), n);
      // Trims the oldest records, so the memory of settled messages stays bounded by kSettledKept.
      while (settledOrder_.size() > kSettledKept) {
        auto old = settledMsgs_.find(settledOrder_.front().first);
        if (old != settledMsgs_.end() && old->second.second == settledOrder_.front().second) settledMsgs_.erase(old);
        settledOrder_.pop_front();
      }
    }
  }
  // Told even when the message was not in the pending table, as for a late receipt after a
  // restart.
  if (auto d = delegate()) d->didSendMessage(msg, error);
}

JQIMMessageRef JQIMChatImpl::pendingMsg(const std::string& messageId) const {
  std::lock_guard<std::mutex> l(mu_);
  auto it = pendingMsgs_.find(messageId);
  return it == pendingMsgs_.end() ? nullptr : it->second;
}

size_t JQIMChatImpl::pendingCount() const {
  std::lock_guard<std::mutex> l(mu_);
  return pendingMsgs_.size();
}

void JQIMChatImpl::xmppStreamDidSendMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& stanza) {
  settleSend(stanza, true);
}

void JQIMChatImpl::xmppStreamDidFailToSendMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& stanza,
                                                  const xmpp::XMPPError&) {
  settleSend(stanza, false);
}

// Takes the stream's word on a stanza, matched by its id. Stanzas whose id is not pending, such as
// receipts and forwarded messages, fall out at the state check.
void JQIMChatImpl::settleSend(const xmpp::XMLElementRef& stanza, bool sent) {
  auto id = stanza ? stanza->attributeStringValue("id") : std::nullopt;
  if (!id) return;
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  gcd::async(chatImpQueue_, [weak, id = *id, sent] {
    auto self = weak.lock();
    if (!self) return;
    auto msg = self->pendingMsg(id);
    if (!msg || msg->state() != JQIMMsgStateSending) return;
    if (sent) {
      // Written is not received: the server answers a ping only after reading what came
      // before it (its own delivery receipt, where it sends one, may come first).
      auto stream = self->xmppStream();
      // Without a stream nothing is decided here; the message stays in the sending state until its
      // time-out or a change of connection settles it.
      if (!stream) return;
      stream->pingServer([weak, id](bool answered) {
        auto self = weak.lock();
        // An unanswered ping proves nothing either way, so it does not fail the message; the
        // acknowledgement time-out does that.
        if (!self || !answered) return;
        // Back to the serial queue, where acknowledge takes its turn with the handling of
        // receipts.
        gcd::async(self->chatImpQueue_, [weak, id] {
          if (auto self = weak.lock()) self->acknowledge(id);
        });
      });
      return;
    }
    msg->setState(JQIMMsgStateFailed);
    gcd::async(gcd::mainQueue(), [weak, msg] {
      if (auto self = weak.lock()) self->didSendMessage(msg, std::nullopt);
    });
  });
}

// Sends a copy under a new id, so the original's id and state stay as they are. The copy is never
// listed as pending: it gets no acknowledgement timer and no retry, and is reported to the manager
// straight away through the same calls as a received message.
bool JQIMChatImpl::forwardingMessage(const JQIMMessageRef& original) {
  if (!original) return true;
  auto msg = original->copy();
  formatSendMsg(msg);
  auto stanza = JQIMXmppEncoder::encodeMsgToXml(*msg);
  if (!stanza) return true;
  if (auto stream = xmppStream()) stream->sendElement(stanza);
  if (auto d = delegate()) {
    if (isRoomMsg(*msg) || isGroupMsg(*msg)) {
      d->didReceiveRoomMessage(msg);
    } else {
      d->didReceiveUserMessage(msg);
    }
  }
  return true;
}

// Tells the sender that msg was read. The stanza has an id of its own, and the acked element
// inside names the message meant. The stored state becomes acked only after the stream confirms
// the write.
bool JQIMChatImpl::sendAckedMessage(const JQIMMessageRef& msg) {
  if (!msg) return true;
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  gcd::async(chatImpQueue_, [weak, msg] {
    auto self = weak.lock();
    auto stream = self ? self->xmppStream() : nullptr;
    if (!stream) return;
    auto stanza = xmpp::XMLElement::elementWithName("message");
    stanza->addAttribute("type", "chat");
    stanza->addAttribute("to", msg->fromJid());
    stanza->addAttribute("id", JQIMSDKUserSet::shareInstance()->generateMsgId());
    auto acked = xmpp::XMLElement::elementWithName("acked", kChatImplReceiptsNs);
    acked->addAttribute("id", msg->messageId());
    stanza->addChild(acked);
    std::shared_ptr<xmpp::XMPPElementReceipt> receipt;
    stream->sendElement(stanza, &receipt);
    if (!receipt) return;
    // The receipt is signalled only after a write; a failed write never answers, so the
    // wait is bounded and the queue is not held meanwhile.
    auto settled = std::make_shared<std::atomic<bool>>(false);
    receipt->onSent([weak, msg, settled] {
      // Whichever of the two blocks runs first swaps in true and gets false back; the other gets
      // true and leaves. A write confirmed after the time-out therefore no longer changes the
      // state.
      if (settled->exchange(true)) return;
      auto self = weak.lock();
      if (!self) return;
      gcd::async(self->chatImpQueue_, [msg] {
        msg->setState(JQIMMsgStateAcked);
        if (auto store = JQIMDBManager::shareInstance()) store->updateMsg(msg);
      });
    });
    gcd::after(gcd::seconds(self->readReceiptTimeout_), self->chatImpQueue_, [msg, settled] {
      if (settled->exchange(true)) return;
      chatImplLog("read receipt not written: " + msg->messageId());
    });
  });
  return true;
}

// Reacts to connection changes by status code. Codes other than 0, 109 and 110 first fail what was
// already written; 102, 106 and 107 then stop the service's work as well, while 0 also marks the
// stored rows and fails the messages still uploading.
void JQIMChatImpl::didReceiveServerStatus(const JQIMStatusRef& status) {
  if (!status) return;
  const int32_t code = status->statusCode();
  // A connection that ended (or a new one) answers nothing written on the one before.
  // (A file still uploading is the transfers' business: they are cancelled below or go on.)
  if (code != 0 && code != 109 && code != 110) failUnacknowledged("连接中断，消息未发出", true);
  if (code == 102 || code == 106 || code == 107) {
    // Stream error, logout, login elsewhere: transfers fail and pending requests go.
    if (auto svc = service()) svc->cancelAll();
    // With the entries gone, a load still under way finds no token of its own in
    // conversationLoadAnswered and starts no follow-up.
    std::lock_guard<std::mutex> l(loadsMu_);
    conversationLoads_.clear();
    return;
  }
  if (code == 0) {
    if (auto store = JQIMDBManager::shareInstance()) store->updateAllMsgSendState(JQIMMsgStateFailed);
    // Messages written before the connection went and never acknowledged are failed now,
    // so that they can be sent again.
    failUnacknowledged("连接中断，消息未发出", false);
  }
}

// ---------------------------------------------------------------- receiving

void JQIMChatImpl::xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& stanza) {
  if (!stanza) return;
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  // Only receipts are dealt with here; the content of messages comes in through didReceiveMessage.
  // Both use the same serial queue, so they do not overlap.
  gcd::async(chatImpQueue_, [weak, stanza] {
    if (auto self = weak.lock()) self->handleReceipts(stanza);
  });
}

// Handles both directions of receipts. A received element updates the stored message and settles
// the pending one; a request or acked element is answered with a received stanza of our own.
void JQIMChatImpl::handleReceipts(const xmpp::XMLElementRef& stanza) {
  chatImplLog("didReceiveMessage：" + stanza->attributeStringValue("id").value_or(""));
  auto config = JQIMSDKConfig::shareInstance();
  const std::string domain = config->xmppDomain().value_or("");
  if (auto received = stanza->elementForName("received", kChatImplReceiptsNs)) {
    // Only the server's delivery receipt carries the sequence number and time; one from
    // anyone else is ignored, and it applies only to the user's own sent message.
    auto from = xmpp::XMPPJID::jidWithString(stanza->attributeStringValue("from").value_or(""));
    // With "d" as the domain, a sender of plain "d" passes, while "u1@d" has a user part and is
    // ignored.
    if (!from || !from->user().empty() || from->domain() != domain) {
      chatImplLog("received from a non-server sender ignored");
      return;
    }
    auto id = received->attributeStringValue("id");
    auto store = JQIMDBManager::shareInstance();
    if (!id || !store) return;
    auto stored = store->queryMsgById(*id);
    // The first lookup, by id alone, checks that the message is the user's own and gives its
    // target; the second uses that target to fetch the exact row.
    if (!stored || stored->fromUser() != JQIMSDKHelper::getLoginUserName()) return;
    stored = store->queryMsgById(*id, stored->targetId());
    if (!stored) return;
    if (auto refId = received->attributeStringValue("refId")) {
      stored->setRefId(*refId);
      store->updateMsgRefId(stored);
    }
    if (auto stamp = received->attributeStringValue("stamp")) {
      char* end = nullptr;
      double ms = std::strtod(stamp->c_str(), &end);
      // The stamp counts milliseconds since 1970, and text with anything left over after the
      // number is ignored, so the stored time stays as it was.
      if (end && *end == '\0') {
        stored->setTime(JQIMDateHelper::formatDate(JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(ms),
                                                   kChatImplTimeFormat));
        store->updateMsgTime(stored);
      }
    }
    // The usual case: the message still waits and is settled here, ahead of its ping if that has
    // not been answered. What follows is for receipts that find nothing pending.
    if (pendingMsg(*id)) {
      acknowledge(*id);
      return;
    }
    // Settled here already (its ping answered first, say): the row may still be as it was
    // inserted, before the upload's address, so the message itself tells what it is.
    JQIMMessageRef settled;
    {
      std::lock_guard<std::mutex> l(mu_);
      // The record is weak, so a message nobody holds any more gives null and the stored row is
      // used in its place.
      if (auto it = settledMsgs_.find(*id); it != settledMsgs_.end()) settled = it->second.first.lock();
    }
    JQIMMessageRef late = settled ? settled : stored;
    // The state is tested first, so an id is noted as acknowledged only when the message is really
    // about to change. A second copy of the same receipt then finds it noted and reports nothing.
    if ((late->state() == JQIMMsgStateSending || late->state() == JQIMMsgStateFailed) && !alreadyAcknowledged(*id)) {
      // The server has it after all (it answered after the time-out, or after a restart):
      // shown as sent, not offered again. (Acknowledged already, it is being stored sent: the
      // receipt of its other copy.)
      late->setState(JQIMMsgStateSent);
      std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
      gcd::async(gcd::mainQueue(), [weak, late] {
        if (auto self = weak.lock()) self->didSendMessage(late, std::nullopt);
      });
    }
    return;
  }
  // The answer goes to the server's domain, not to the sender, and repeats the id of the stanza it
  // confirms. The stanza's type is kept, with "chat" when it has none.
  if (stanza->elementForName("request", kChatImplReceiptsNs) || stanza->elementForName("acked", kChatImplReceiptsNs)) {
    auto answer = xmpp::XMLElement::elementWithName("message");
    answer->addAttribute("type", stanza->attributeStringValue("type").value_or("chat"));
    answer->addAttribute("to", domain);
    answer->addAttribute("id", JQIMSDKUserSet::shareInstance()->generateMsgId());
    auto r = xmpp::XMLElement::elementWithName("received", kChatImplReceiptsNs);
    r->addAttribute("id", stanza->attributeStringValue("id").value_or(""));
    answer->addChild(r);
    if (auto stream = xmppStream()) stream->sendElement(answer);
  }
}

void JQIMChatImpl::didReceiveMessage(const JQIMMessageRef& msg) {
  if (!msg) return;
  bool schedule = false;
  {
    std::lock_guard<std::mutex> l(mu_);
    inbox_.push_back(msg);
    // One drain serves everything that arrives before it runs: three messages in quick succession
    // queue a single drain, which finds all three.
    schedule = !drainQueued_;
    drainQueued_ = true;
  }
  if (!schedule) return;
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  gcd::async(chatImpQueue_, [weak] {
    if (auto self = weak.lock()) self->drainInbox();
  });
}

// Works through the waiting messages in order of arrival: drops repeats, stores, carries out
// deletions, posts the unread count, and finally reports on the main queue in one go. Runs on
// chatImpQueue_, so two drains never overlap.
void JQIMChatImpl::drainInbox() {
  std::vector<JQIMMessageRef> burst;
  {
    std::lock_guard<std::mutex> l(mu_);
    // The inbox is emptied and the flag cleared under one lock. A message that comes a moment
    // later sees the flag down and queues a drain of its own, so none is left lying.
    burst.swap(inbox_);
    drainQueued_ = false;
  }
  if (burst.empty()) return;
  auto store = JQIMDBManager::shareInstance();
  // A burst is stored in one transaction and its rows written in one pass; the order of
  // the messages, their counts and their reports stay those of one-by-one handling.
  JQIMMessageList toStore, reported, rows;
  std::set<std::pair<std::string, std::string>> seen;
  // Read once and counted up in memory, because the conversation rows are written only after the
  // loop. Starting from 5, two new messages post 6 and then 7.
  int64_t total = store && store->converseDB() ? store->converseDB()->queryConverseTotal() : 0;
  auto flush = [&] {
    if (store && !toStore.empty()) store->insertMsgs(toStore);
    toStore.clear();
  };
  // Those stored before the burst, found in one visit; once the burst removed a message,
  // the rest are looked up one by one, as they would have been.
  std::set<std::pair<std::string, std::string>> stored;
  if (store) {
    std::vector<std::pair<std::string, std::string>> keys;
    keys.reserve(burst.size());
    for (const auto& msg : burst) keys.emplace_back(msg->messageId(), msg->targetId());
    stored = store->storedMsgKeys(keys);
  }
  bool removed = false;
  for (const auto& msg : burst) {
    // Spaces out the handling of messages on this queue: at the default of 0.05, a burst of 20
    // takes at least a second. Zero leaves the pause out.
    if (receivePause_ > 0) std::this_thread::sleep_for(gcd::seconds(receivePause_));
    auto key = std::make_pair(msg->messageId(), msg->targetId());
    const bool known = store && (removed ? store->queryMsgById(key.first, key.second) != nullptr : stored.count(key) > 0);
    // A message is known by id and target together, so the same id under two targets counts as two
    // messages. The seen set catches repeats inside the burst, which the lookup made beforehand
    // cannot show.
    if (seen.count(key) || known) {
      ns::logLine("didReceive重复消息：" + msg->messageId());
      continue;
    }
    seen.insert(key);
    const bool room = isRoomMsg(*msg);
    if (!room && !msg->isDelete()) {
      postCount(++total);
      toStore.push_back(msg);
    } else if (msg->isDelete() && store) {
      // The message to delete may have come in this same burst and still be waiting in toStore; it
      // has to be in the store before it can be found and removed.
      flush();
      if (auto target = store->queryMsgById(msg->extValue("delete").stringValue(), msg->targetId())) {
        store->removeMsg(target);
        removed = true;
      }
    }
    bool revoke = false;
    if (msg->extValue("action").stringValue() == "revoke") {
      // Puts the earlier messages of the burst into the store before isRevokeMsg is asked.
      flush();
      revoke = JQIMSDKHelper::isRevokeMsg(*msg);
    }
    reported.push_back(msg);
    // Deletions and room messages are reported but get no conversation row; type 13 gets one only
    // when it is a revocation.
    if (!room && !msg->isDelete() && (msg->type() != 13 || revoke)) rows.push_back(msg);
  }
  // Stores the rest before the reports are posted, so the manager can already find in the store
  // what it is told about.
  flush();
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  gcd::async(gcd::mainQueue(), [weak, reported, rows] {
    auto self = weak.lock();
    if (!self) return;
    // Messages are reported before their conversation rows are written, in the order in which they
    // arrived.
    for (const auto& m : reported) self->sendReceiveMsg(m);
    if (rows.size() == 1) {
      self->inserConverse(rows.front());
    } else if (!rows.empty()) {
      self->inserConverses(rows);
    }
  });
}

void JQIMChatImpl::sendReceiveMsg(const JQIMMessageRef& msg) {
  auto d = delegate();
  if (!d || !msg) return;
  if (isRoomMsg(*msg) || isGroupMsg(*msg)) {
    d->didReceiveRoomMessage(msg);
  } else {
    d->didReceiveUserMessage(msg);
  }
  // Posted after the report, for user, group and room messages alike.
  d->postMsgNotification(msg);
}

void JQIMChatImpl::inserConverse(const JQIMMessageRef& msg) {
  if (!msg || msg->isDelete()) return;
  auto store = JQIMDBManager::shareInstance();
  if (!store) return;
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  store->insertConverseByMsg(msg, [weak](const JQIMConverseList& rows) {
    if (auto self = weak.lock()) self->didReceiveConverse(rows);
  });
}

// Writes the rows of a whole burst on the store's queue, reads the list once and reports it once
// on the main queue, where single handling would report after each message.
void JQIMChatImpl::inserConverses(const JQIMMessageList& msgs) {
  auto store = JQIMDBManager::shareInstance();
  if (!store || !store->converseDB()) return;
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  gcd::async(store->queue(), [weak, store, msgs] {
    store->converseDB()->insertConversesByMsgs(msgs);
    auto rows = store->queryConverse();
    gcd::async(gcd::mainQueue(), [weak, rows] {
      if (auto self = weak.lock()) self->didReceiveConverse(rows);
    });
  });
}

void JQIMChatImpl::didReceiveConverse(const JQIMConverseList& rows) {
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  auto call = [weak, rows] {
    if (auto self = weak.lock())
      if (auto d = self->delegate()) d->didReceiveConverse(rows);
  };
  // A caller already on the main thread gets its report before this returns; from any other thread
  // it is posted and arrives later.
  if (gcd::isMainThread()) {
    call();
  } else {
    gcd::async(gcd::mainQueue(), call);
  }
}

// Posts the unread total from the conversation table; addOne counts in a message whose row is not
// written yet. Without a store the total is 0.
void JQIMChatImpl::SendNoit(bool addOne) {
  auto store = JQIMDBManager::shareInstance();
  int64_t total = store && store->converseDB() ? store->converseDB()->queryConverseTotal() : 0;
  postCount(addOne ? total + 1 : total);
}

void JQIMChatImpl::postCount(int64_t total) {
  // The unread total rides as text in the user-info slot, under "count".
  ns::NotificationCenter::defaultCenter().postNotificationName("SDK_MSGCOUNT_CHANGE", ns::Value(),
                                                               {{"count", std::to_string(total)}});
}

// ---------------------------------------------------------------- stored history

namespace {
// A missing store gives an empty list, so the optional results built on this always hold a value.
JQIMMessageList chatImplList(const std::function<JQIMMessageList(JQIMDBManager&)>& q) {
  auto store = JQIMDBManager::shareInstance();
  return store ? q(*store) : JQIMMessageList{};
}
}  // namespace

std::optional<JQIMMessageList> JQIMChatImpl::queryUserHisMessageByUserId(const std::string& id) {
  return chatImplList([&](JQIMDBManager& s) { return s.queryMsgByTargetId(id); });
}
std::optional<JQIMMessageList> JQIMChatImpl::queryUserHisMessageByUserId(const std::string& id, int64_t count) {
  return chatImplList([&](JQIMDBManager& s) { return s.queryMsgByTargetId(id, count); });
}
std::optional<JQIMMessageList> JQIMChatImpl::queryRoomHisMessageById(const std::string& id) {
  // Messages are filed by target id whether the target is a user or a room, so one query serves
  // both.
  return queryUserHisMessageByUserId(id);
}
std::optional<JQIMMessageList> JQIMChatImpl::queryRoomHisMessageById(const std::string& id, int64_t count) {
  return queryUserHisMessageByUserId(id, count);
}
bool JQIMChatImpl::asyncQueryUserHisMessageByUserId(const std::string& id, MessageListCallBack cb) {
  // The return value does not tell whether a query was started: without a store the answer is
  // still true, and the callback is not called. The other asynchronous queries here do the same.
  if (auto s = JQIMDBManager::shareInstance()) s->queryMsgByTargetId(id, std::move(cb));
  return true;
}
bool JQIMChatImpl::asyncQueryUserHisMessageByUserId(const std::string& id, int64_t count, MessageListCallBack cb) {
  if (auto s = JQIMDBManager::shareInstance()) s->queryMsgByTargetId(id, count, std::move(cb));
  return true;
}
bool JQIMChatImpl::asyncQueryRoomHisMessageById(const std::string& id, MessageListCallBack cb) {
  return asyncQueryUserHisMessageByUserId(id, std::move(cb));
}
bool JQIMChatImpl::asyncQueryRoomHisMessageById(const std::string& id, int64_t count, MessageListCallBack cb) {
  return asyncQueryUserHisMessageByUserId(id, count, std::move(cb));
}
std::optional<JQIMMessageList> JQIMChatImpl::queryHisMessage(int64_t limit) {
  return chatImplList([&](JQIMDBManager& s) { return s.queryHisMessage(limit); });
}
std::optional<JQIMMessageList> JQIMChatImpl::queryHisMessageContain(const std::string& key, int64_t limit) {
  return chatImplList([&](JQIMDBManager& s) { return s.queryHisMessageContain(key, limit); });
}
bool JQIMChatImpl::asyncQueryHisMessage(int64_t limit, MessageListCallBack cb) {
  if (auto s = JQIMDBManager::shareInstance()) s->asyncQueryHisMessage(limit, std::move(cb));
  return true;
}
bool JQIMChatImpl::asyncQueryHisMessageContain(const std::string& key, int64_t limit, MessageListCallBack cb) {
  if (auto s = JQIMDBManager::shareInstance()) s->asyncQueryHisMessageContain(key, limit, std::move(cb));
  return true;
}
std::optional<JQIMConverseList> JQIMChatImpl::queryHisConverses() {
  auto s = JQIMDBManager::shareInstance();
  return s ? s->queryConverse() : JQIMConverseList{};
}
std::optional<JQIMConverseList> JQIMChatImpl::queryHisConverseByName(const std::string& key) {
  auto s = JQIMDBManager::shareInstance();
  return s && s->converseDB() ? s->converseDB()->queryConverseByKey(key) : JQIMConverseList{};
}
std::optional<JQIMRoomRef> JQIMChatImpl::queryAHisRoomById(const std::string& roomId) {
  auto s = JQIMDBManager::shareInstance();
  // Without a store the result is an optional that holds a null reference, so a caller has to test
  // the room itself as well as the optional.
  return s ? s->queryARoom(roomId) : nullptr;
}

bool JQIMChatImpl::removeMessage(const JQIMMessageRef& msg) {
  if (auto s = JQIMDBManager::shareInstance(); s && msg) s->removeMsg(msg);
  return true;
}

bool JQIMChatImpl::removeConverse(const JQIMConverseRef& row) {
  auto s = JQIMDBManager::shareInstance();
  if (!s || !row) return true;
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  s->removeConverse(row, [weak](const JQIMConverseList& rows) {
    auto self = weak.lock();
    if (!self) return;
    // The row's unread messages leave the badges outside messaging with it.
    self->SendNoit(false);
    if (auto d = self->delegate()) d->didReceiveConverse(rows);
  });
  return true;
}

bool JQIMChatImpl::resetUserConverseCount(const std::string& userId) {
  auto s = JQIMDBManager::shareInstance();
  if (!s) return true;
  // A row made only to carry the user's id, which tells the store whose count to reset.
  auto row = std::make_shared<JQIMConverseMessage>();
  row->setTargetUser(userId);
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  s->resetConverseCount(row, [weak](const JQIMConverseList& rows) {
    auto self = weak.lock();
    if (!self) return;
    self->SendNoit(false);
    if (auto d = self->delegate()) d->didReceiveConverse(rows);
  });
  return true;
}

bool JQIMChatImpl::cleanAllConverse() {
  if (auto s = JQIMDBManager::shareInstance(); s && s->converseDB()) s->converseDB()->clearConverse();
  // Read after the table is cleared, so the total posted is that of the emptied table.
  SendNoit(false);
  if (auto d = delegate()) d->didReceiveConverse({});
  return true;
}

bool JQIMChatImpl::cleanUserMessage(const std::string& userId) {
  if (auto s = JQIMDBManager::shareInstance()) {
    auto user = std::make_shared<JQIMUser>();
    user->setUserID(userId);
    s->removeUserMsg(user);
  }
  if (auto d = delegate()) d->didReceiveMessageClean(ns::Value());
  return true;
}

// Files a reply from the server: nothing on an error, otherwise every message goes to the store
// and the ones outside rooms get conversation rows.
void JQIMChatImpl::dealServerMsg(int64_t errorNo, const JQIMMessageList& msgs) {
  if (errorNo != 0) return;
  auto store = JQIMDBManager::shareInstance();
  if (store) store->insertMsgs(msgs);
  JQIMMessageList rows;
  for (const auto& m : msgs)
    if (m && !isRoomMsg(*m)) rows.push_back(m);
  if (!msgs.empty() && msgs.front()) {
    auto first = msgs.front();
    // Only the first message is reported, marked with the size of the batch: 20 loaded messages
    // give one report with a count of 20, not 20 notifications.
    first->setExtValue("isLoadFromService", ns::Value(true));
    first->setExtValue("LoadFromServiceMsgCount", ns::Value(int64_t(msgs.size())));
    sendReceiveMsg(first);
  }
  if (store && store->converseDB()) store->converseDB()->insertConversesByMsgs(rows);
}

// ---------------------------------------------------------------- server history

namespace {

JQIMConverseList chatImplStoredRows() {
  auto store = JQIMDBManager::shareInstance();
  return store && store->converseDB() ? store->converseDB()->queryConverse() : JQIMConverseList{};
}

// A reply to work on: the service's own record, or a failure when it gave none.
JQIMResultVoRef chatImplReply(const JQIMResultVoRef& r) { return r ? r : JQIMMakeResult(-1); }

}  // namespace

// The callback gets the conversation rows as they stand in the store after the reply was filed,
// not the messages the server sent. On an error it gets the rows stored before, with the error
// number still in the reply.
bool JQIMChatImpl::loadConversationsFromServer(ResultCallBack cb) {
  auto svc = service();
  if (!svc) return true;
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  svc->loadConversationsFromServer([weak, cb](const JQIMResultVoRef& r) {
    auto reply = chatImplReply(r);
    auto self = weak.lock();
    if (self) self->dealServerMsg(reply->errorNo, JQIMMessagesOf(reply->results));
    JQIMConverseList rows = chatImplStoredRows();
    reply->results = JQIMObjectsValue(rows);
    if (cb) cb(reply);
    if (self)
      if (auto d = self->delegate()) d->didReceiveConverse(rows);
  });
  return true;
}

// Keeps equal requests from running side by side. The arguments' description serves as the key;
// while a load with that key is under way, further calls join one follow-up load.
bool JQIMChatImpl::loadConversationsWithCountFromServer(const ns::Dictionary& extra, ResultCallBack cb) {
  auto svc = service();
  if (!svc) return true;
  const std::string key = ns::Value(extra).description();
  uint64_t token;
  {
    std::lock_guard<std::mutex> l(loadsMu_);
    auto it = conversationLoads_.find(key);
    const auto now = std::chrono::steady_clock::now();
    // An entry holds others back only if it was sent through the current service and less than 60
    // seconds ago. After that a call starts afresh, so a reply that never comes cannot block the
    // key for good.
    if (it != conversationLoads_.end() && it->second.service.lock() == svc &&
        now - it->second.sent < std::chrono::seconds(60)) {
      // The load under way may have been answered before this call was made, so its reply does not
      // serve the new caller. With calls at 0, 10 and 20 seconds and a slow reply, two requests go
      // out: the second starts after the first is answered and serves both later callers.
      it->second.again = true;
      if (cb) it->second.waiting.push_back(std::move(cb));
      return true;
    }
    token = nextLoadToken_++;
    ConversationLoad& load = conversationLoads_[key];
    // Replaces what an abandoned load left behind. Its late answer carries the old token and no
    // longer matches.
    load = ConversationLoad{};
    load.token = token;
    load.sent = now;
    load.service = svc;
  }
  std::vector<ResultCallBack> callBacks;
  if (cb) callBacks.push_back(std::move(cb));
  startConversationLoad(svc, extra, key, token, std::move(callBacks));
  return true;
}

// Sends the request and handles the reply in two steps: the store work on a global queue, then the
// callbacks and the report on the main queue. The token goes along, so that the end can tell
// whether this load is still the current one.
void JQIMChatImpl::startConversationLoad(const std::shared_ptr<JQIMEngineServices>& svc, const ns::Dictionary& extra,
                                         const std::string& key, uint64_t token,
                                         std::vector<ResultCallBack> callBacks) {
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  svc->loadConversationsWithCountFromServer(extra, [weak, callBacks, extra, key, token](const JQIMResultVoRef& r) {
    auto reply = chatImplReply(r);
    gcd::async(gcd::globalQueue(), [weak, callBacks, extra, key, token, reply] {
      // The reply is a pair, messages first and counts last. The reference points into
      // reply->results, so both values are taken out before the next assignment overwrites it.
      const ns::Array& pair = reply->results.array();
      ns::Value messages = pair.empty() ? ns::Value() : pair.front();
      ns::Value counts = pair.empty() ? ns::Value() : pair.back();
      reply->results = messages;
      auto self = weak.lock();
      if (self) self->dealServerMsg(reply->errorNo, JQIMMessagesOf(messages));
      if (reply->errorNo == 0)
        if (auto store = JQIMDBManager::shareInstance(); store && store->converseDB()) {
          // Comes after the messages are filed, so the server's counts have the last word over
          // those that inserting the rows may have changed.
          store->converseDB()->updateConvsersCount(JQIMObjectsOf<JQIMConverseMessage>(counts));
          // The badges outside messaging follow the counts the server brought.
          if (self) self->SendNoit(false);
        }
      JQIMConverseList rows = chatImplStoredRows();
      reply->results = JQIMObjectsValue(rows);
      gcd::async(gcd::mainQueue(), [weak, callBacks, extra, key, token, reply, rows] {
        for (const auto& cb : callBacks) cb(reply);
        if (auto self = weak.lock()) {
          if (auto d = self->delegate()) d->didReceiveConverse(rows);
          // Called last, after this load's callers have their reply; only then may a follow-up
          // begin.
          self->conversationLoadAnswered(extra, key, token);
        }
      });
    });
  });
}

void JQIMChatImpl::conversationLoadAnswered(const ns::Dictionary& extra, const std::string& key, uint64_t token) {
  std::shared_ptr<JQIMEngineServices> svc;
  std::vector<ResultCallBack> callBacks;
  uint64_t next;
  {
    std::lock_guard<std::mutex> l(loadsMu_);
    auto it = conversationLoads_.find(key);
    // Another token means the entry was replaced meanwhile, and no entry means it was cleared;
    // either way this load has nothing more to start.
    if (it == conversationLoads_.end() || it->second.token != token) return;
    svc = it->second.service.lock();
    // Nobody asked again, or the service is gone: the entry goes, and the next call starts a new
    // load.
    if (!it->second.again || !svc) {
      conversationLoads_.erase(it);
      return;
    }
    next = nextLoadToken_++;
    // A new token and send time make the follow-up the current load, with the 60 seconds counted
    // anew. Clearing the flag and taking the waiting callbacks lets calls during the follow-up
    // line up for yet another one.
    it->second.token = next;
    it->second.sent = std::chrono::steady_clock::now();
    it->second.again = false;
    callBacks.swap(it->second.waiting);
  }
  startConversationLoad(svc, extra, key, next, std::move(callBacks));
}

bool JQIMChatImpl::loadUserHisMsgFromServer(const std::string& id, int64_t startIndex, int64_t count,
                                            ResultCallBack cb) {
  // The user and group versions make the same request and differ only in the flag before the
  // callback: false for a user, true for a group. The two versions by time work the same way.
  if (auto svc = service()) svc->loadHisMsgFromServer(id, startIndex, count, false, std::move(cb));
  return true;
}

bool JQIMChatImpl::loadGroupHisMsgFromServer(const std::string& id, int64_t startIndex, int64_t count,
                                             ResultCallBack cb) {
  if (auto svc = service()) svc->loadHisMsgFromServer(id, startIndex, count, true, std::move(cb));
  return true;
}

bool JQIMChatImpl::loadUserHisMsgFromServerByTime(const std::string& id, double timestamp, int64_t count,
                                                  ResultCallBack cb) {
  if (auto svc = service()) svc->loadHisMsgFromServerByTime(id, timestamp, count, false, std::move(cb));
  return true;
}

bool JQIMChatImpl::loadGroupHisMsgFromServerByTime(const std::string& id, double timestamp, int64_t count,
                                                   ResultCallBack cb) {
  if (auto svc = service()) svc->loadHisMsgFromServerByTime(id, timestamp, count, true, std::move(cb));
  return true;
}

bool JQIMChatImpl::syncUserMsgCountToServer() {
  auto store = JQIMDBManager::shareInstance();
  const int64_t total = store && store->converseDB() ? store->converseDB()->queryConverseTotal() : 0;
  // The badge first: it is set even when the request cannot go out.
  gcd::Block badge = [total] { ui::Application::shared().setApplicationIconBadgeNumber(total); };
  // The badge belongs to the application's interface, so it is set on the main thread: directly if
  // already there, otherwise posted.
  if (gcd::isMainThread())
    badge();
  else
    gcd::async(gcd::mainQueue(), badge);
  return syncUserMsgCountToServer(total, [](const JQIMResultVoRef& r) {
    ns::logLine("同步消息数结果：" + (r && r->errorInfo ? *r->errorInfo : std::string()));
  });
}

bool JQIMChatImpl::syncUserMsgCountToServer(int64_t count, ResultCallBack cb) {
  if (auto svc = service()) svc->syncUserMsgCountToServer(count, std::move(cb));
  return true;
}

// The server goes first: the local copy is removed only when it answers with error number 0, so
// after a failure the message stays in the store. The callback gets the reply in both cases.
bool JQIMChatImpl::removeMessageById(const std::string& messageId, const std::string& targetId, ResultCallBack cb) {
  auto svc = service();
  if (!svc) return true;
  std::weak_ptr<JQIMChatImpl> weak = std::static_pointer_cast<JQIMChatImpl>(shared_from_this());
  svc->removeMessageById(messageId, targetId, [weak, messageId, targetId, cb](const JQIMResultVoRef& r) {
    auto reply = chatImplReply(r);
    if (reply->errorNo == 0)
      if (auto self = weak.lock()) {
        // Removal is given just the id and the target, so the full message does not have to be
        // read from the store first.
        auto m = std::make_shared<JQIMMessage>();
        m->setMessageId(messageId);
        m->setTargetId(targetId);
        self->removeMessage(m);
      }
    if (cb) cb(reply);
  });
  return true;
}
