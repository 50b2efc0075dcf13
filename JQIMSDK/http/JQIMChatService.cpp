/*
 * Sends the chat requests and turns the rows of the replies into messages. Rows pass through
 * parseResults, which decodes them, settles their id and kind, and leaves out those already
 * stored. The two conversation loads decode on a global queue, answer on the main queue and leave
 * storing the new messages to the receiver. The history loads insert the new messages themselves
 * and answer from within the reply handler. The decoder and the login check are both guarded by
 * decoderMutex_.
 */
#include "JQIMChatService.h"

#include <exception>

#include "JQIMDBManager.h"
#include "JQIMDataHelper.h"
#include "JQIMDateHelper.h"
#include "JQIMManager.h"
#include "JQIMModelContext.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "foundation/Log.h"

namespace {

constexpr const char* kChatServiceTimeFormat = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";

std::string chatLoginUser() { return JQIMSDKHelper::getLoginUserName().value_or(""); }

// The decoder tells the user's own lines from his partners' by the login name: without one
// his lines would file as received, in a chat with himself, so rows are filed only once it
// is known. A start that has not logged in yet still knows the name it will log in with.
bool chatKnowsLoginUser() {
  const std::string login = chatLoginUser();
  if (login.empty()) return false;
  if (JQIMModelContext::shareInstance().loginUserName() != login) JQIMSDKHelper::setLoginUserName(login);
  return true;
}

// Sent as "timestamp" by both conversation loads; 0 when there is no store.
int64_t chatNewestStoredTime() {
  auto db = JQIMDBManager::shareInstance();
  return db ? static_cast<int64_t>(db->queryLastMsgTime()) : 0;
}

void chatApplyKind(JQIMMessage& msg, const ns::Value& mtype) {
  // A message whose ext has "source" keeps the kind the decoder gave it. Otherwise only the text
  // "groupchat" makes it a group message; a missing mtype or any other value selects the "default"
  // type.
  if (msg.ext().contains("source")) return;
  bool group = mtype.isText() && mtype.text() == "groupchat";
  msg.setChatUserType(JQIMSDKConfig::shareInstance()->getUserType(group ? "group" : "default"));
  if (!group) return;
  // The body was decoded as a one-to-one line (its kind is the row's, not the body's): the
  // target it may have taken and the sender's name it gave are the group's.
  msg.setTargetId(std::nullopt);
  // The room is looked up only after the reset, so it is found by what targetId() answers then,
  // not by the value the decoding may have left. Without a store or a matching room, getRoomName
  // receives null.
  auto& ctx = JQIMModelContext::shareInstance();
  auto store = ctx.store();
  auto room = store ? store->queryARoom(msg.targetId()) : nullptr;
  msg.setTargetName(JQIMModelContext::getRoomName(room.get()));
}

// A row's sequence number as text (the server sends text or a number).
OptText chatRefId(const ns::Value& v) {
  if (v.isText()) return v.text();
  if (v.isNumber()) return v.description();
  return std::nullopt;
}

}  // namespace

// A name that matches neither class, the empty one included, gets JQIMQXXmppDecoder, so the result
// is never null.
std::shared_ptr<JQIMDataDecoderProtocol> JQIMChatService::makeDecoder(const std::string& className) {
  if (className == "JQIMDataDecoder") return std::make_shared<JQIMDataDecoder>();
  if (className == "JQIMXmppDecoder") return std::make_shared<JQIMXmppDecoder>();
  return std::make_shared<JQIMQXXmppDecoder>();
}

std::shared_ptr<JQIMDataDecoderProtocol> JQIMChatService::dataDecoder() {
  // The decoder is created at the first use, under the lock, so threads arriving together share
  // one instance. Callers hold their own reference and can finish with it even if setDataDecoder
  // swaps it meanwhile.
  std::lock_guard<std::mutex> l(decoderMutex_);
  if (!decoder_) decoder_ = makeDecoder(JQIMSDKConfig::shareInstance()->dataDecoder());
  return decoder_;
}

void JQIMChatService::setDataDecoder(std::shared_ptr<JQIMDataDecoderProtocol> decoder) {
  std::lock_guard<std::mutex> l(decoderMutex_);
  // Passing null drops the current decoder, and the next dataDecoder() call creates one from the
  // configuration again.
  decoder_ = std::move(decoder);
}

JQIMMessageRef JQIMChatService::decodeRow(const ns::Dictionary& row) {
  // The message body is JSON inside the row's "content". Content that does not parse to a
  // dictionary gives null, which callers treat as a row to skip.
  const ns::Value& content = row.get("content");
  std::optional<ns::Value> body = JQIMDataHelper::stringToJson(content);
  if (!body || !body->isDictionary()) return nullptr;
  return dataDecoder()->decodeMsgBody(body->dictionary());
}

// Returns only the messages the store does not hold yet, and inserts none of them. Without a known
// login user the list is empty; without a store every decodable row counts as new.
JQIMMessageList JQIMChatService::parseResults(const ns::Array& rows) {
  JQIMMessageList out;
  if (!chatKnowsLoginUser()) return out;
  auto db = JQIMDBManager::shareInstance();
  for (const auto& v : rows) {
    const ns::Dictionary* row = v.ifDictionary();
    if (!row) continue;
    JQIMMessageRef msg = decodeRow(*row);
    if (!msg) continue;
    // The row's own id replaces the decoded one. This and the kind have to be settled before the
    // lookup below, which searches by message id and target.
    const ns::Value& mid = row->get("mid");
    if (mid.isText() || mid.isNumber()) msg->setMessageId(mid.stringValue());
    chatApplyKind(*msg, row->get("mtype"));
    JQIMMessageRef stored = db ? db->queryMsgById(msg->messageId(), msg->targetId()) : nullptr;
    // A message already stored only takes over the row's sequence number and is not returned. If
    // m1 is stored and m2 is not, rows m1 and m2 give a list with m2 alone.
    if (stored) {
      stored->setRefId(chatRefId(row->get("refid")));
      db->updateMsgRefId(stored);
      continue;
    }
    msg->setRefId(chatRefId(row->get("refid")));
    ns::Date when = JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(row->get("timestamp").doubleValue());
    msg->setTime(JQIMDateHelper::formatDate(when, kChatServiceTimeFormat));
    out.push_back(msg);
  }
  return out;
}

// The server counts a conversation's unread messages as it saw them. When some of the ones it
// brought are stored here already (a history that comes again: a later start, another day),
// the stored count has them, read or not, and storing the new ones counts those: the server's
// count would bring back the badges of what was read here.
bool JQIMChatService::holdsAnyOf(const ns::Array& messages) {
  // Without a store nothing can be held, so each conversation keeps the server's count. Entries
  // that are not dictionaries or have no id are passed over, and the first match ends the search.
  auto db = JQIMDBManager::shareInstance();
  if (!db) return false;
  for (const auto& m : messages) {
    const ns::Dictionary* row = m.ifDictionary();
    const std::string id = row ? row->get("mid").stringValue() : std::string();
    if (!id.empty() && db->queryMsgById(id)) return true;
  }
  return false;
}

void JQIMChatService::parseConversations(JQIMResultVo& reply) {
  if (!chatKnowsLoginUser()) {
    // The same shape as a successful result, a message list followed by a conversation list, so
    // the receiver can take it apart in the same way.
    reply.results = ns::Value(ns::Array{JQIMMessagesValue({}), ns::Value(ns::Array{})});
    return;
  }
  try {
    JQIMConverseList conversations;
    ns::Array allRows;
    for (const auto& v : reply.rows()) {
      const ns::Dictionary* row = v.ifDictionary();
      if (!row) continue;
      std::optional<ns::Value> messages = JQIMDataHelper::stringToJson(row->get("messages"));
      // A conversation without a readable last message has nothing to stand for it.
      if (!messages || !messages->isArray() || messages->array().empty()) continue;
      const ns::Dictionary* last = messages->array().back().ifDictionary();
      if (!last) continue;
      // The last entry of "messages" is taken as the newest and decides the conversation's target
      // and whether its unread number applies.
      JQIMMessageRef newest = decodeRow(*last);
      if (!newest) continue;
      // The kind comes from the conversation row here, not from the message, and must be set
      // before targetId() is read below, since a group message has its target reset.
      chatApplyKind(*newest, row->get("mtype"));
      auto conv = std::make_shared<JQIMConverseMessage>();
      conv->setTargetUser(newest->targetId());
      conv->setMsgCount(newest->isPoint() ? row->get("number").integerValue() : 0);
      // Leaving out the count does not leave out the messages. With m1 stored and m1 to m3 sent,
      // no count is returned for this conversation, yet all three rows go on to parseResults,
      // which returns m2 and m3.
      if (!holdsAnyOf(messages->array())) conversations.push_back(conv);
      for (const auto& m : messages->array()) allRows.push_back(m);
    }
    // All rows are decoded together after the loop. The results are assigned last, so an exception
    // before that leaves the reply's results as they arrived and is only logged.
    JQIMMessageList fresh = parseResults(allRows);
    ns::Array convs;
    for (const auto& c : conversations) convs.push_back(ns::Value(ns::ObjectRef(c)));
    reply.results = ns::Value(ns::Array{JQIMMessagesValue(fresh), ns::Value(std::move(convs))});
  } catch (const std::exception& e) {
    ns::logLine(std::string("JQIMChatService: conversations not read: ") + e.what());
  }
}

void JQIMChatService::loadConversationsFromServer(JQIMResultCallBack callBack) {
  ns::Dictionary fields{{"funcNo", "1003040"}, {"username", chatLoginUser()}, {"timestamp", chatNewestStoredTime()}};
  // Weak: a request still out must not keep the service (and its helper) alive.
  std::weak_ptr<JQIMChatService> weak = std::static_pointer_cast<JQIMChatService>(shared_from_this());
  post(makeRequest(std::move(fields)), [weak, callBack](const JQIMResultVo& r) {
    auto self = weak.lock();
    // If the service is gone by now, callBack is not called at all.
    if (!self) return;
    // Decoding and the store lookups run off the reply handler's thread. The reply is copied
    // because r is only a reference, and the lambda is mutable so that it can replace the results
    // in its copy.
    gcd::async(gcd::globalQueue(), [self, callBack, reply = r]() mutable {
      if (reply.errorNo == 0) {
        try {
          reply.results = JQIMMessagesValue(self->parseResults(reply.rows()));
        } catch (const std::exception& e) {
          ns::logLine(std::string("JQIMChatService: rows not read: ") + e.what());
        }
      }
      // A failed request also ends here, with its error number and results unchanged.
      gcd::async(gcd::mainQueue(), [callBack, reply] {
        if (callBack) callBack(reply);
      });
    });
  });
}

void JQIMChatService::loadConversationsWithCountFromServer(const ns::Dictionary& extra, JQIMResultCallBack callBack) {
  // The caller's fields go in first, so the three set below win over entries of the same name in
  // extra.
  ns::Dictionary fields = extra;
  fields.set("funcNo", "1003047");
  fields.set("username", chatLoginUser());
  fields.set("timestamp", chatNewestStoredTime());
  // Weak: a request still out must not keep the service (and its helper) alive.
  std::weak_ptr<JQIMChatService> weak = std::static_pointer_cast<JQIMChatService>(shared_from_this());
  post(makeRequest(std::move(fields)), [weak, callBack](const JQIMResultVo& r) {
    auto self = weak.lock();
    if (!self) return;
    gcd::async(gcd::globalQueue(), [self, callBack, reply = r]() mutable {
      if (reply.errorNo == 0) self->parseConversations(reply);
      gcd::async(gcd::mainQueue(), [callBack, reply] {
        if (callBack) callBack(reply);
      });
    });
  });
}

void JQIMChatService::loadConversationsWithCountFromServer(JQIMResultCallBack callBack) {
  loadConversationsWithCountFromServer(ns::Dictionary{}, std::move(callBack));
}

JQIMChatService::Range JQIMChatService::rangeFor(int64_t s, int64_t n) {
  // Works out the count positions just before s. For s = 50, n = 20 it gives 30 to 49. For s = 5,
  // n = 20 the count shrinks to 4 and the range is 1 to 4.
  if (s - n < 0) {
    n = s - 1;
    if (n < 0) n = 1;
  }
  Range r;
  r.count = n;
  r.end = s - 1;
  r.start = r.end - n + 1;
  // Nothing lies before s, so both ends become 0, which the caller reads as no range. s = 1 leaves
  // a count of 0, while s = 0 or a negative s leaves a count of 1.
  if (r.end <= 0) {
    r.start = r.end = 0;
  } else if (r.start < 1) {
    r.start = 1;
  }
  return r;
}

// Shares the decoder's mutex. An empty function brings back the check through JQIMManager.
void JQIMChatService::setAuthenticated(std::function<bool()> isAuthenticated) {
  std::lock_guard<std::mutex> l(decoderMutex_);
  isAuthenticated_ = std::move(isAuthenticated);
}

bool JQIMChatService::isAuthenticated() {
  std::function<bool()> check;
  {
    // The function is copied under the lock and called outside it. Called inside, a check that
    // itself used this service's decoder or setter would block on the mutex, which is not
    // recursive.
    std::lock_guard<std::mutex> l(decoderMutex_);
    check = isAuthenticated_;
  }
  if (check) return check();
  return JQIMManager::shareInstance()->isAuthenticate();
}

void JQIMChatService::loadHisMsgFromServer(const std::string& target, int64_t startIndex, int64_t count,
                                           JQIMResultCallBack callBack, bool isGroup) {
  // A refusal is answered at once on the calling thread, before the store is read or a request is
  // made.
  if (!isAuthenticated()) {
    JQIMResultVo refused;
    refused.errorNo = kJQIMNotLoggedInErrorNo;
    refused.errorInfo = kJQIMNotLoggedInText;
    if (callBack) callBack(refused);
    return;
  }
  const Range range = rangeFor(startIndex, count);
  ns::Dictionary query;
  if (isGroup) {
    query.set("G", target);
  } else {
    query.set("A", target);
    query.set("B", chatLoginUser());
  }
  JQIMMessageList local;
  auto db = JQIMDBManager::shareInstance();
  // Without a range, as for a negative startIndex, the store is not consulted first and the
  // request carries no limits.
  if (range.end > 0) {
    if (db) local = db->queryHisMessageByTargetId(target, range.start, range.end);
    query.set("S", range.start);
    query.set("E", range.end);
  }
  // A full page from the store needs no request. For startIndex 50 and count 20, that takes all 20
  // messages from 30 to 49. A startIndex of 1 has a count of 0 and is answered here with an empty
  // page.
  if (static_cast<int64_t>(local.size()) >= range.count) {
    JQIMResultVo page;
    page.errorNo = 0;
    page.results = JQIMMessagesValue(local);
    if (callBack) callBack(page);
    return;
  }
  ns::Dictionary fields{{"funcNo", "1003041"}, {"params", ns::Array{ns::Value(std::move(query))}}};
  // Weak: a request still out must not keep the service (and its helper) alive.
  std::weak_ptr<JQIMChatService> weak = std::static_pointer_cast<JQIMChatService>(shared_from_this());
  post(makeRequest(std::move(fields)), [weak, callBack, target, startIndex, range](const JQIMResultVo& r) {
    auto self = weak.lock();
    if (!self) return;
    JQIMResultVo reply = r;
    if (reply.errorNo == 0) {
      auto db = JQIMDBManager::shareInstance();
      JQIMMessageList fresh = self->parseResults(reply.rows());
      // The new messages are stored before the page is read. Returning them directly would lose
      // the ones parseResults left out because they were stored already. A negative startIndex
      // reads the target's messages without a range.
      if (db) db->insertMsgs(fresh);
      JQIMMessageList page;
      if (db)
        page = startIndex < 0 ? db->queryMsgByTargetId(target)
                              : db->queryHisMessageByTargetId(target, range.start, range.end);
      reply.results = JQIMMessagesValue(page);
    }
    if (callBack) callBack(reply);
  });
}

void JQIMChatService::loadUserHisMsgFromServer(const std::string& userName, int64_t startIndex, int64_t count,
                                               JQIMResultCallBack callBack) {
  loadHisMsgFromServer(userName, startIndex, count, std::move(callBack), false);
}

void JQIMChatService::loadGroupHisMsgFromServer(const std::string& groupId, int64_t startIndex, int64_t count,
                                                JQIMResultCallBack callBack) {
  loadHisMsgFromServer(groupId, startIndex, count, std::move(callBack), true);
}

void JQIMChatService::loadHisMsgFromServer_timestamp(const std::string& target, double timestamp, int64_t count,
                                                     JQIMResultCallBack callBack, const std::string& messageType) {
  ns::Dictionary fields{{"funcNo", "1003050"},   {"target", target},  {"messageType", messageType},
                        {"timestamp", timestamp}, {"number", count},   {"username", chatLoginUser()}};
  // Weak: a request still out must not keep the service (and its helper) alive.
  std::weak_ptr<JQIMChatService> weak = std::static_pointer_cast<JQIMChatService>(shared_from_this());
  post(makeRequest(std::move(fields)), [weak, callBack, target, timestamp, count](const JQIMResultVo& r) {
    auto self = weak.lock();
    if (!self) return;
    JQIMResultVo reply = r;
    if (reply.errorNo == 0) {
      auto db = JQIMDBManager::shareInstance();
      JQIMMessageList fresh = self->parseResults(reply.rows());
      if (db) db->insertMsgs(fresh);
      // The page is read from the store only if the reply brought something new. Otherwise the
      // result is an empty list, even when the store holds messages for that time.
      if (!fresh.empty() && db)
        reply.results = JQIMMessagesValue(db->queryHisMessageByTargetId_timestamp(target, timestamp, count));
      else
        reply.results = JQIMMessagesValue(fresh);
    } else {
      // On an error the results become an empty list, so the receiver gets an array either way.
      reply.results = ns::Value(ns::Array{});
    }
    if (callBack) callBack(reply);
  });
}

void JQIMChatService::loadUserHisMsgFromServer_timestamp(const std::string& userName, double timestamp, int64_t count,
                                                         JQIMResultCallBack callBack) {
  loadHisMsgFromServer_timestamp(userName, timestamp, count, std::move(callBack), "chat");
}

void JQIMChatService::loadGroupHisMsgFromServer_timestamp(const std::string& groupId, double timestamp, int64_t count,
                                                          JQIMResultCallBack callBack) {
  loadHisMsgFromServer_timestamp(groupId, timestamp, count, std::move(callBack), "groupchat");
}

void JQIMChatService::syncUserMsgCountToServer(int64_t count, JQIMResultCallBack callBack) {
  // The reply goes straight to callBack without decoding, as in removeMessageById.
  post(makeRequest({{"funcNo", "1003046"}, {"username", chatLoginUser()}, {"number", count}}), std::move(callBack));
}

void JQIMChatService::removeMessageById(const std::string& messageId, const std::string& targetId,
                                        JQIMResultCallBack callBack) {
  // Only the request is sent here; the message in the local store is not touched.
  post(makeRequest({{"funcNo", "1003051"}, {"username", chatLoginUser()}, {"target", targetId}, {"messageId", messageId}}),
       std::move(callBack));
}
