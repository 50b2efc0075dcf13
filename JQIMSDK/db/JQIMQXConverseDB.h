#pragma once
// The brokerage's variant of the conversation table: rows take the partner's name, head
// image and pinned flag from the stored rooms, messages and users, carry the latest
// message's id and addresses, count only mentions of the login user, and never change the
// unread count when a message arrives.
// Threads as for every table (JQIMDB). It shares the conversation table's file and queue.
// Example:
//   auto base = JQIMDBManager::shareInstance()->converseDB();
//   JQIMQXConverseDB qx(base->dbPath(), base->dbQueue(), base->openOptions());
//   qx.insertQXConverses(received);
#include <string>

#include "JQIMConverseDB.h"

class JQIMQXConverseDB : public JQIMConverseDB {
 public:
  using JQIMConverseDB::JQIMConverseDB;
  std::string className() const override { return "JQIMQXConverseDB"; }

  void insertQXConverses(const JQIMMessageList& msgs);
  void insertMsg(const JQIMConverseRef& row, JQIMDatabase& db);
  JQIMConverseRef getConverseMsg(const JQIMMessageRef& msg) override;
  bool isRemind(const JQIMMessage& msg) override;

  // The row of a message as the brokerage derives it (also used by its user table's
  // search): none when it has no partner id.
  static JQIMConverseRef rowFromMessage(const JQIMMessageRef& msg);
  static bool mentionsLoginUser(const JQIMMessage& msg);
};
