#pragma once
// Base of every table object of the per-user messaging store: the database file's path,
// the write queue (shared by the tables of the user database, else opened on first use)
// and a second read queue with a connection of its own. Operations are synchronous on
// the caller's thread; a missing queue makes writes do nothing and queries find nothing.
// Any thread: each operation runs as one block on the queue and the caller waits; the
// queues are swapped under a lock. Never call a table from inside another table's block.
// Example:
//   auto store = JQIMDBManager::shareInstance();  // the tables of the login user
//   if (store) store->msgDB()->updateAllMsgSendState(2);
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "JQIMDatabase.h"
#include "foundation/Value.h"

class JQIMDBProtocol {
 public:
  virtual ~JQIMDBProtocol() = default;
};

class JQIMDB : public ns::Object, public virtual JQIMDBProtocol {
 public:
  JQIMDB(std::string dbPath, JQIMDatabaseQueuePtr dbQueue, JQIMDBOpenOptions options);
  static std::shared_ptr<JQIMDB> initWithDBPath(std::string dbPath, JQIMDatabaseQueuePtr dbQueue,
                                                JQIMDBOpenOptions options);
  std::string className() const override { return "JQIMDB"; }

  const std::string& dbPath() const { return dbPath_; }
  void setDbPath(std::string p) { dbPath_ = std::move(p); }
  JQIMDatabaseQueuePtr dbQueue();
  void setDbQueue(JQIMDatabaseQueuePtr q);
  JQIMDatabaseQueuePtr readDBQueue();
  void setReadDBQueue(JQIMDatabaseQueuePtr q);
  const JQIMDBOpenOptions& openOptions() const { return options_; }

  virtual void creatTable() {}
  // One insert-or-replace into the table, the dictionary's keys as columns and its values
  // bound by name. Table and keys must be of the store's schema, else nothing is written.
  static bool insertOrReplace(const ns::Dictionary& values, JQIMDatabase& db, std::string_view tableName);

 protected:
  // Run on the write queue, in a transaction, or on the read queue; nothing without one.
  void inDatabase(const std::function<void(JQIMDatabase&)>& fn);
  void inTransaction(const std::function<void(JQIMDatabase&)>& fn);
  void inReadDatabase(const std::function<void(JQIMDatabase&)>& fn);
  static void logFailure(std::string_view text, JQIMDatabase& db);

 private:
  std::string dbPath_;
  JQIMDBOpenOptions options_;
  std::mutex mu_;
  JQIMDatabaseQueuePtr dbQueue_, readDBQueue_;
};

// Helpers for rows read by column name, stored or straight from the statement.
std::string JQIMRowText(const JQIMRow& row, std::string_view col);
std::optional<std::string> JQIMRowOptText(const JQIMRow& row, std::string_view col);
int64_t JQIMRowInt(const JQIMRow& row, std::string_view col);
bool JQIMRowBool(const JQIMRow& row, std::string_view col);
std::string JQIMRowText(const JQIMStatementRow& row, std::string_view col);
std::optional<std::string> JQIMRowOptText(const JQIMStatementRow& row, std::string_view col);
int64_t JQIMRowInt(const JQIMStatementRow& row, std::string_view col);
bool JQIMRowBool(const JQIMStatementRow& row, std::string_view col);
// Empty text reads as an absent value in a statement.
ns::Value JQIMTextOrNull(const std::optional<std::string>& s);
// Keyed archives of dictionaries and lists; an unreadable cell gives nullopt.
ns::Data JQIMArchive(const ns::Value& v);
std::optional<ns::Value> JQIMUnarchive(const ns::Value& cell);
// A list's rows mostly carry the same archive of an empty extension: the bytes of the last
// one that read back as an empty dictionary, so that the same bytes are not read again.
struct JQIMEmptyExtBytes {
  ns::Data bytes;
};
// The dictionary archived in the cell, nullopt when it holds none; emptyExt (may be null)
// spares reading the empty one again.
std::optional<ns::Dictionary> JQIMUnarchiveDictionary(const ns::Value& cell, JQIMEmptyExtBytes* emptyExt);
