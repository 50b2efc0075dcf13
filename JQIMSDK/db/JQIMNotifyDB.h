#pragma once
// The notification table "notifyTable", in a database file of its own: friend requests,
// invitations, answers and notices. Lists run newest (most recently inserted) first.
// Threads as for every table (JQIMDB): any thread, one block at a time.
// Example:
//   auto notes = JQIMDBManager::shareInstance()->notifyDB();
//   notes->insertNotify(request);
//   JQIMNotifyList all = notes->queryNotify();
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMDB.h"
#include "JQIMRecords.h"

using JQIMNotifyRef = std::shared_ptr<JQIMNotify>;
using JQIMNotifyList = std::vector<JQIMNotifyRef>;

class JQIMNotifyDB : public JQIMDB {
 public:
  using JQIMDB::JQIMDB;
  std::string className() const override { return "JQIMNotifyDB"; }

  void creatTable() override;
  void insertNotify(const JQIMNotifyRef& n);
  void insertNotifys(const JQIMNotifyList& list);
  void insertNotify(const JQIMNotifyRef& n, JQIMDatabase& db);
  void updateNotify(const JQIMNotifyRef& n);
  void updateNotifys(const JQIMNotifyList& list);
  void removeNotify(const JQIMNotifyRef& n);
  void removeNotifys(const JQIMNotifyList& list);
  void clearNotify();

  JQIMNotifyList queryNotify();
  JQIMNotifyList queryNotify(int64_t count);
  JQIMNotifyList queryNotifyBy(const std::optional<std::string>& key);
  JQIMNotifyList queryPendingNotify();
  JQIMNotifyList queryNotifyByType(int64_t type, int64_t state);
  JQIMNotifyList queryNotifyInTypes(const std::vector<int64_t>& types, int64_t count);
  JQIMNotifyList queryNotifyNotInTypes(const std::vector<int64_t>& types, int64_t count);
  JQIMNotifyList queryNotifyNotInTypes(const std::vector<int64_t>& types, int64_t state, int64_t count);
  JQIMNotifyList queryNotifyNotType(int64_t type, int64_t count);
  JQIMNotifyList queryNotifyNotType(int64_t type, int64_t state, int64_t count);
  JQIMNotifyList queryNotifyNotType_state(int64_t type, int64_t state);

 private:
  JQIMNotifyList select(const std::string& where, ns::Array args, int64_t count, bool hasLimit);
};
