#pragma once
// The brokerage's user table object on the same "userTable": its writers keep the shield
// flag and the sender names alone, one of them also stores the message type id of a
// push-platform account, and a text search over the messages returns conversation rows.
// Threads as for every table (JQIMDB). It shares the user table's file and queue.
// Example:
//   auto base = JQIMDBManager::shareInstance()->userDB();
//   JQIMQXUserDB qx(base->dbPath(), base->dbQueue(), base->openOptions());
//   JQIMUserList followed = qx.queryQXUsersByUserType(0, true);
#include <cstdint>
#include <string>

#include "JQIMConverseDB.h"
#include "JQIMUserDB.h"

class JQIMQXUserDB : public JQIMUserDB {
 public:
  using JQIMUserDB::JQIMUserDB;
  std::string className() const override { return "JQIMQXUserDB"; }

  void insertQXUsers(const JQIMUserList& users);
  void insertQXMsgTypeidUsers(const JQIMUserList& users);
  void insertUser(const JQIMUserRef& user, JQIMDatabase& db) override;
  using JQIMUserDB::insertUser;
  void insertmsgTypeidUser(const JQIMUserRef& user, JQIMDatabase& db);
  JQIMUserList queryQXUsersByUserType(int64_t userType, bool isAttention);
  static JQIMUserRef parseRs2(const JQIMRow& row);
  // Oldest first; removed messages are found too.
  JQIMConverseList queryQXHisMessageContain(const std::string& key, int64_t limit);
  JQIMMessageRef parseResult(const JQIMRow& row, JQIMDatabase& db);
  JQIMUserRef queryAUserById(const std::string& userId, JQIMDatabase& db);
  static JQIMMessageRef getMsgInstance(int64_t type) { return JQIMMsgDB::getMsgInstance(type); }
  JQIMConverseRef getConverseMsg(const JQIMMessageRef& msg);
  bool isRemind(const JQIMMessage& msg);

 private:
  void write(const JQIMUserRef& user, JQIMDatabase& db, bool withTypeId);
};
