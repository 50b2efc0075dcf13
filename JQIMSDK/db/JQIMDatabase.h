#pragma once
// One SQLCipher connection to a messaging database file and the serial queue that owns
// it. Every value goes into a statement as a bound parameter; statements name only the
// store's own tables and columns. Connections are opened either plainly (the journal is
// switched to write-ahead logging) or with flags (the queues), keyed first when the store
// is encrypted, and probed so a wrong key is reported instead of reading an empty store.
// Threads: a JQIMDatabase is not locked and belongs to the block that was handed it; a
// JQIMDatabaseQueue may be used from any thread (blocks run one at a time on its queue).
// Example:
//   auto q = JQIMDatabaseQueue::databaseQueueWithPath(path, JQIMDBOpenOptions{});
//   if (q) q->inDatabase([](JQIMDatabase& db) {
//     auto row = db.firstRow("SELECT count(*) AS n FROM userMsgTable WHERE isDelete = ?", {0});
//   });
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/Queue.h"
#include "foundation/Value.h"

struct sqlite3;
struct sqlite3_stmt;

// How the store's files are opened; the passphrase is a secret and is never logged.
struct JQIMDBOpenOptions {
  bool encrypt = false;
  std::string passphrase;
  double busyRetrySeconds = 2.0;
};

using JQIMRow = ns::Dictionary;
using JQIMRows = std::vector<JQIMRow>;

// The row a query stands on, read by column name straight from the statement: a long
// list read this way builds no dictionary a row. Valid only inside forEachRow's callback.
class JQIMStatementRow {
 public:
  // The column's value; a null value for NULL or a column the query does not have.
  ns::Value get(std::string_view col) const;
  // nullptr when the column is NULL or missing; else the value, kept until the next call.
  const ns::Value* find(std::string_view col) const;
  // A text or integer column read without a value in between: *out set and true when the
  // column holds that type; false for any other (read it with find), *out untouched.
  bool text(std::string_view col, std::string* out) const;
  bool integer(std::string_view col, int64_t* out) const;

 private:
  friend class JQIMDatabase;
  JQIMStatementRow(sqlite3_stmt* st, const std::vector<std::pair<std::string, int>>& columns)
      : st_(st), columns_(columns) {}
  int indexOf(std::string_view col) const;
  // Called before each row is handed on.
  void nextRow() const { nextAsk_ = 0; }
  sqlite3_stmt* st_;
  const std::vector<std::pair<std::string, int>>& columns_;
  mutable ns::Value last_;
  // The rows of a query are read alike: the k-th look-up of a row tries first the entry of
  // columns_ that the k-th look-up of an earlier row found (-1: none).
  mutable std::vector<int> asked_;
  mutable size_t nextAsk_ = 0;
};

class JQIMDatabase {
 public:
  ~JQIMDatabase();
  JQIMDatabase(const JQIMDatabase&) = delete;
  JQIMDatabase& operator=(const JQIMDatabase&) = delete;

  // plain: also switches the file to write-ahead logging. nullptr on failure, with the
  // reason in *error ("cannot open" for a file the key does not open).
  static std::unique_ptr<JQIMDatabase> open(const std::string& path, const JQIMDBOpenOptions& options, bool plain,
                                            std::string* error = nullptr);

  const std::string& path() const { return path_; }

  // One statement with positional parameters.
  bool executeUpdate(std::string_view sql, const ns::Array& args = {});
  // One statement with named parameters (":name" bound to the dictionary's "name").
  bool executeUpdateNamed(std::string_view sql, const ns::Dictionary& args);
  // Several statements without parameters (migration files, table creation).
  bool executeStatements(std::string_view sql);
  // Rows by column name; empty on failure (*ok tells failure from no rows).
  JQIMRows executeQuery(std::string_view sql, const ns::Array& args = {}, bool* ok = nullptr);
  std::optional<JQIMRow> firstRow(std::string_view sql, const ns::Array& args = {});
  // Each row handed to fn as it is stepped (fn must not query this connection); false on
  // failure (the rows before it were seen).
  bool forEachRow(std::string_view sql, const ns::Array& args, const std::function<void(const JQIMStatementRow&)>& fn);

  bool beginExclusive();
  bool commit();
  bool rollback();
  bool inTransaction() const;
  int64_t changes() const;
  std::string lastErrorMessage() const;
  bool tableExists(std::string_view table);

 private:
  JQIMDatabase() = default;
  // A prepared statement of the text, kept for the next use; nullptr when it does not compile.
  sqlite3_stmt* prepared(std::string_view sql);
  void release(sqlite3_stmt* stmt);
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
  // The statement used last: a run of rows uses one statement over and over.
  const std::string* lastText_ = nullptr;
  sqlite3_stmt* lastStatement_ = nullptr;
  std::string path_;
};

// A connection with a serial queue of its own; blocks run one at a time on it and the
// caller waits. A block must not hand another block to the same queue.
class JQIMDatabaseQueue {
 public:
  static std::shared_ptr<JQIMDatabaseQueue> databaseQueueWithPath(const std::string& path,
                                                                  const JQIMDBOpenOptions& options,
                                                                  std::string* error = nullptr);
  const std::string& path() const;
  void inDatabase(const std::function<void(JQIMDatabase&)>& fn);
  // Exclusive; committed unless the block sets *rollback.
  void inTransaction(const std::function<void(JQIMDatabase&, bool* rollback)>& fn);
  const gcd::QueuePtr& queue() const { return queue_; }

 private:
  std::unique_ptr<JQIMDatabase> db_;
  gcd::QueuePtr queue_;
};
using JQIMDatabaseQueuePtr = std::shared_ptr<JQIMDatabaseQueue>;

// A LIKE pattern that finds the key anywhere, with "%", "_" and the escape character
// taken literally; use with "LIKE ? ESCAPE '\'".
std::string JQIMLikeContains(std::string_view key);
inline constexpr const char* kJQIMLikeEscape = " ESCAPE '\\'";

// The store's known tables and their columns; names from callers are checked here.
bool JQIMIsKnownColumn(std::string_view table, std::string_view column);
// "?,?,?" for n values.
std::string JQIMPlaceholders(size_t n);
