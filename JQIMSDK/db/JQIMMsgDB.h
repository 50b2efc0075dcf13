#pragma once
// The message table "userMsgTable" of the user database: one row per message id and
// conversation (targetId; servers repeat ids across conversations and restarts), with
// the media columns of each message type; removal is soft (isDelete). Listings join the
// sender-name table, order by the integer milliseconds of the message time (texts in
// local time do not sort across a time-zone change) and come back oldest first.
// Threads as for every table (JQIMDB): any thread, one block at a time.
// Example:
//   auto msgs = JQIMDBManager::shareInstance()->msgDB();
//   JQIMMessageList page = msgs->queryMsgByTargetId("alice", 20);
//   JQIMMessageRef last = msgs->queryLastMsgByTargetId("alice");
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "JQIMDB.h"
#include "JQIMMessage.h"

class JQIMUser;
class JQIMRoom;

using JQIMMessageRef = std::shared_ptr<JQIMMessage>;
using JQIMMessageList = std::vector<JQIMMessageRef>;

class JQIMMsgDB : public JQIMDB {
 public:
  using JQIMDB::JQIMDB;
  std::string className() const override { return "JQIMMsgDB"; }

  void creatTable() override;
  void creatMsgTable(JQIMDatabase& db, const std::string& tableName);
  static std::string getTableName(const JQIMMessage&) { return "userMsgTable"; }

  void insertMsg(const JQIMMessageRef& msg);
  void insertMsgs(const JQIMMessageList& msgs);
  void removeMsg(const JQIMMessageRef& msg);
  void removeMsgs(const JQIMMessageList& msgs);
  void removeUserMsg(const JQIMUser& user);
  void removeRoomMsg(const JQIMRoom& room);
  void updateMsg(const JQIMMessageRef& msg);
  void updateMsgs(const JQIMMessageList& msgs);
  void updateAllMsgSendState(int64_t state);
  void updateMsgExt(const JQIMMessageRef& msg);
  void updateMsgRefId(const JQIMMessageRef& msg);
  void updateMsgState(const JQIMMessageRef& msg);
  void updateMsgTime(const JQIMMessageRef& msg);
  void insertADeleteMsg(const JQIMMessageRef& msg);

  // Queries.
  JQIMMessageList queryMsgByTargetId(const std::string& targetId);
  JQIMMessageList queryMsgByTargetId(const std::string& targetId, int64_t count);
  JQIMMessageList queryMsgByTargetId(const std::string& targetId, int64_t channel, int64_t count);
  JQIMMessageRef queryMsgById(const std::string& messageId, const std::string& targetId);
  // Of the messages of that id (one a conversation), the user's own first: what a server's
  // receipt of a sent message names.
  JQIMMessageRef queryMsgById(const std::string& messageId);
  // Of the (message id, target) pairs, those already stored: one visit to the store for a
  // burst instead of a full read of each message.
  std::set<std::pair<std::string, std::string>> storedMsgKeys(
      const std::vector<std::pair<std::string, std::string>>& keys);
  JQIMMessageRef queryLastMsgByTargetId(const std::string& targetId);
  JQIMMessageList queryHisMessage(int64_t count);
  JQIMMessageList queryHisMessageContain(const std::string& key, int64_t limit);
  JQIMMessageList queryTargetHisMessage(const std::string& targetId, const std::string& key, int64_t limit);
  JQIMMessageList queryHisMessageByTargetId(const std::string& targetId, int64_t startIndex, int64_t endIndex);
  // Messages older than t (milliseconds, or seconds when below 1.4e11), newest n.
  JQIMMessageList queryHisMessageByTargetId_timestamp(const std::string& targetId, double timestamp, int64_t count);
  // Seconds since 1970 of the newest stored message (removed ones count); 0 when none.
  double queryLastMsgTime();

  // The row writer and reader, on an open connection.
  void insertMsg(const JQIMMessageRef& msg, JQIMDatabase& db);
  // A burst on a connection already in a transaction: the same upsert for each message, a
  // message not stored yet written by one insert.
  void insertMsgs(const JQIMMessageList& msgs, JQIMDatabase& db);
  JQIMMessageRef parseResult(const JQIMRow& row, JQIMDatabase& db);
  static JQIMMessageRef getMsgInstance(int64_t type);
  // Columns of the message's row, as the writer stores them.
  static ns::Dictionary rowValues(const JQIMMessage& msg);

 private:
  JQIMMessageList listing(JQIMDatabase& db, const std::string& where, ns::Array args, int64_t limit, bool hasLimit);
};

// Milliseconds since 1970 of a message time text; nullopt when it does not parse.
std::optional<int64_t> JQIMMessageTimeMs(const std::string& timeText);
// The same as a column value: null when the text does not parse.
ns::Value JQIMTimeMsValue(const std::string& timeText);
