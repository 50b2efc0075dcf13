#pragma once
// The sender-name table "msgRefTable": one display name and head image per user, room or
// group id. Message listings join it on the sender; storing a message first writes the
// row of its sender (or, for a one-to-one message the user sent, of its recipient).
// Threads as for every table (JQIMDB); the message table's writers call the forms that
// take an open connection inside their own block.
// Example:
//   auto names = JQIMDBManager::shareInstance()->msgRefDB();
//   names->insertMsgs(received);  // each sender's name and head image
#include <optional>
#include <string>

#include "JQIMMsgDB.h"

class JQIMMsgRefDB : public JQIMDB {
 public:
  using JQIMDB::JQIMDB;
  std::string className() const override { return "JQIMMsgRefDB"; }

  void creatTable() override;
  void insertMsg(const JQIMMessageRef& msg);
  void insertMsgs(const JQIMMessageList& msgs);
  void insertMsg(const JQIMMessageRef& msg, JQIMDatabase& db);
  // The rows of a burst on a connection that is already in a transaction; a row that is the
  // same as the one written just before it is written once.
  void insertMsgs(const JQIMMessageList& msgs, JQIMDatabase& db);
  std::optional<std::string> queryTargetNameById(const std::string& userId);
  void updateUser(const std::string& userId, const std::optional<std::string>& userName,
                  const std::optional<std::string>& headUrl);
};
