#pragma once
// The message operations that the facade hands on to its modules. Each is optional: the
// default says "not implemented" (nullopt, or false for an operation without a result),
// and a module overrides those it carries out. The facade calls every module of its list
// that implements one, in list order, and gives the caller the last result.
// Threads: the facade forwards on the caller's thread (screens call it on the main queue);
// the async variants hand their lists back on the main queue.
// Example:
//   class HistoryModule : public JQIMChatProtocol {
//    public:
//     std::optional<JQIMMessageList> queryHisMessage(int64_t) override { return JQIMMessageList{}; }
//   };
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "JQIMConverseDB.h"
#include "JQIMMsgDB.h"
#include "JQIMRoomDB.h"
#include "JQIMXmppRequestHelper.h"

class JQIMChatProtocol {
 public:
  using MessageListCallBack = std::function<void(const JQIMMessageList&)>;
  using ResultCallBack = std::function<void(const JQIMResultVoRef&)>;
  virtual ~JQIMChatProtocol() = default;

  virtual std::optional<JQIMMessageList> queryUserHisMessageByUserId(const std::string&) { return std::nullopt; }
  virtual std::optional<JQIMMessageList> queryUserHisMessageByUserId(const std::string&, int64_t) { return std::nullopt; }
  virtual std::optional<JQIMMessageList> queryRoomHisMessageById(const std::string&) { return std::nullopt; }
  virtual std::optional<JQIMMessageList> queryRoomHisMessageById(const std::string&, int64_t) { return std::nullopt; }
  virtual bool asyncQueryUserHisMessageByUserId(const std::string&, MessageListCallBack) { return false; }
  virtual bool asyncQueryUserHisMessageByUserId(const std::string&, int64_t, MessageListCallBack) { return false; }
  virtual bool asyncQueryRoomHisMessageById(const std::string&, MessageListCallBack) { return false; }
  virtual bool asyncQueryRoomHisMessageById(const std::string&, int64_t, MessageListCallBack) { return false; }
  virtual std::optional<JQIMMessageList> queryHisMessage(int64_t) { return std::nullopt; }
  virtual std::optional<JQIMMessageList> queryHisMessageContain(const std::string&, int64_t) { return std::nullopt; }
  virtual bool asyncQueryHisMessage(int64_t, MessageListCallBack) { return false; }
  virtual bool asyncQueryHisMessageContain(const std::string&, int64_t, MessageListCallBack) { return false; }
  virtual std::optional<JQIMConverseList> queryHisConverses() { return std::nullopt; }
  virtual std::optional<JQIMConverseList> queryHisConverseByName(const std::string&) { return std::nullopt; }
  virtual std::optional<JQIMRoomRef> queryAHisRoomById(const std::string&) { return std::nullopt; }

  virtual bool removeMessage(const JQIMMessageRef&) { return false; }
  virtual bool removeConverse(const JQIMConverseRef&) { return false; }
  virtual bool resetUserConverseCount(const std::string&) { return false; }
  virtual bool cleanAllConverse() { return false; }
  virtual bool cleanUserMessage(const std::string&) { return false; }
  virtual bool forwardingMessage(const JQIMMessageRef&) { return false; }
  virtual bool sendAckedMessage(const JQIMMessageRef&) { return false; }

  // Conversations and history from the server, the unread total, server deletion.
  virtual bool loadConversationsFromServer(ResultCallBack) { return false; }
  virtual bool loadConversationsWithCountFromServer(const ns::Dictionary&, ResultCallBack) { return false; }
  virtual bool loadUserHisMsgFromServer(const std::string&, int64_t, int64_t, ResultCallBack) { return false; }
  virtual bool loadGroupHisMsgFromServer(const std::string&, int64_t, int64_t, ResultCallBack) { return false; }
  virtual bool loadUserHisMsgFromServerByTime(const std::string&, double, int64_t, ResultCallBack) { return false; }
  virtual bool loadGroupHisMsgFromServerByTime(const std::string&, double, int64_t, ResultCallBack) { return false; }
  virtual bool syncUserMsgCountToServer(int64_t, ResultCallBack) { return false; }
  virtual bool syncUserMsgCountToServer() { return false; }
  virtual bool removeMessageById(const std::string&, const std::string&, ResultCallBack) { return false; }
};
