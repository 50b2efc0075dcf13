#pragma once
// The conversation list "converseTable": one row per partner (user, room or folder) with
// the latest message's text and time, the unread count, the pinned and mention flags.
// Lists join the sender-name table for the partner's name and picture, pinned rows first,
// then newest first by "timeMs" (milliseconds since 1970, written beside the time text).
// Threads and ownership as for every table (JQIMDB): any thread, one block at a time.
// Example:
//   auto rows = JQIMDBManager::shareInstance()->converseDB()->queryConverse();
//   int64_t unread = JQIMDBManager::shareInstance()->converseDB()->queryConverseTotal();
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMDB.h"
#include "JQIMMsgDB.h"
#include "JQIMRecords.h"

using JQIMConverseRef = std::shared_ptr<JQIMConverseMessage>;
using JQIMConverseList = std::vector<JQIMConverseRef>;

class JQIMConverseDB : public JQIMDB {
 public:
  using JQIMDB::JQIMDB;
  std::string className() const override { return "JQIMConverseDB"; }

  void creatTable() override;
  // Copies the rows of the older conversation file beside the database into the table
  // and deletes the file; run once the table has its migrated columns.
  void importOlderConverseFile();

  void insertConverseByMsg(const JQIMMessageRef& msg);
  void insertConversesByMsgs(const JQIMMessageList& msgs);
  void insertConverse(const JQIMConverseRef& row);
  void insertConverses(const JQIMConverseList& rows);
  void removeConverse(const JQIMConverseRef& row);
  void removeAConverse(const std::string& targetUser);
  void removeUserConverses(const std::vector<std::shared_ptr<JQIMUser>>& users);
  void removeRoomConverses(const std::vector<std::shared_ptr<JQIMRoom>>& rooms);
  void removeConverses(const JQIMConverseList& rows);
  void clearConverse();
  void resetConverseCountById(const std::string& targetUser);
  void updateConvserCount(const JQIMConverseRef& row);
  void updateConvsersCount(const JQIMConverseList& rows);
  void updateConverse(const JQIMMessageRef& msg);
  void updateConverseNickName(const JQIMConverseRef& row);
  void updateConverseIsToTop(const JQIMConverseRef& row);

  JQIMConverseList queryConverseByKey(const std::string& key);
  JQIMConverseRef queryAConverseByTargetUser(const std::string& targetUser);
  JQIMConverseList queryConverse();
  JQIMConverseList queryConverseByChatUserType(int64_t chatType);
  JQIMConverseList queryConverseByChannelType(int64_t channel);
  JQIMConverseList queryConverseByFloder(const std::optional<std::string>& folder);
  JQIMConverseList queryConverseInChannelTypes(const std::vector<int64_t>& channels);
  int64_t queryConverseTotal();

  // Row derivation and writing, on an open connection.
  virtual JQIMConverseRef getConverseMsg(const JQIMMessageRef& msg);
  virtual bool isRemind(const JQIMMessage& msg);
  virtual bool isConvserExisted(const JQIMConverseRef& row, JQIMDatabase& db);
  void insertConverse(const JQIMConverseRef& row, JQIMDatabase& db);
  void insertFloderConverse(const JQIMConverseRef& row, JQIMDatabase& db);
  void insertConverseInfoToMsgRefDB(const JQIMConverseRef& row, JQIMDatabase& db);
  JQIMConverseRef parseRs(const JQIMRow& row, JQIMDatabase& db);

 private:
  JQIMConverseList list(JQIMDatabase& db, const std::string& where, const ns::Array& args);
  JQIMConverseList readList(const std::string& where, const ns::Array& args);
};
