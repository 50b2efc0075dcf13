/*
 * Opens the write and read queues of a table object on demand and runs blocks on them, builds the
 * insert-or-replace statement, and turns row cells into text, numbers and archived values. The
 * queue pointers are read and replaced under one mutex, while the blocks themselves run outside
 * it. The row helpers come in pairs, for stored rows and for rows still on the statement, and both
 * treat a missing column like a null cell.
 */
#include "JQIMDB.h"

#include "JQKeyedArchiver.h"
#include "foundation/Log.h"

JQIMDB::JQIMDB(std::string dbPath, JQIMDatabaseQueuePtr dbQueue, JQIMDBOpenOptions options)
    : dbPath_(std::move(dbPath)), options_(std::move(options)), dbQueue_(std::move(dbQueue)) {}

std::shared_ptr<JQIMDB> JQIMDB::initWithDBPath(std::string dbPath, JQIMDatabaseQueuePtr dbQueue,
                                               JQIMDBOpenOptions options) {
  return std::make_shared<JQIMDB>(std::move(dbPath), std::move(dbQueue), std::move(options));
}

// The lock is held while opening, so two first callers share one queue. A failed open leaves the
// pointer null, and the next call tries again.
JQIMDatabaseQueuePtr JQIMDB::dbQueue() {
  std::lock_guard<std::mutex> l(mu_);
  if (!dbQueue_) dbQueue_ = JQIMDatabaseQueue::databaseQueueWithPath(dbPath_, options_);
  return dbQueue_;
}
// A caller that already fetched the former queue holds its own reference and finishes on it.
void JQIMDB::setDbQueue(JQIMDatabaseQueuePtr q) {
  std::lock_guard<std::mutex> l(mu_);
  dbQueue_ = std::move(q);
}
JQIMDatabaseQueuePtr JQIMDB::readDBQueue() {
  std::lock_guard<std::mutex> l(mu_);
  if (!readDBQueue_) readDBQueue_ = JQIMDatabaseQueue::databaseQueueWithPath(dbPath_, options_);
  return readDBQueue_;
}
void JQIMDB::setReadDBQueue(JQIMDatabaseQueuePtr q) {
  std::lock_guard<std::mutex> l(mu_);
  readDBQueue_ = std::move(q);
}

// Values are bound, but column names become part of the statement: keys text and time give
// "(text,time) values (:text,:time)". SQLite's replace deletes a row with the same key first, so
// columns left out fall back to their defaults instead of keeping their values.
bool JQIMDB::insertOrReplace(const ns::Dictionary& values, JQIMDatabase& db, std::string_view tableName) {
  if (values.empty()) return false;
  std::string cols, params;
  size_t i = 0, n = values.size();
  for (const auto& key : values.keys()) {
    // One unknown key refuses the whole row, before anything is run.
    if (!JQIMIsKnownColumn(tableName, key)) return false;
    cols += key;
    params += ":" + key;
    if (i < n - 1) {
      cols += ",";
      params += ",";
    }
    ++i;
  }
  std::string sql = "insert or replace into " + std::string(tableName) + " (" + cols + ") values (" + params + ")";
  return db.executeUpdateNamed(sql, values);
}

void JQIMDB::inDatabase(const std::function<void(JQIMDatabase&)>& fn) {
  if (auto q = dbQueue()) q->inDatabase(fn);
}
void JQIMDB::inTransaction(const std::function<void(JQIMDatabase&)>& fn) {
  if (auto q = dbQueue()) q->inTransaction([&](JQIMDatabase& db, bool*) { fn(db); });
}
void JQIMDB::inReadDatabase(const std::function<void(JQIMDatabase&)>& fn) {
  if (auto q = readDBQueue()) q->inDatabase(fn);
}
// Call it directly after the failed statement, as the message is the connection's last error.
void JQIMDB::logFailure(std::string_view text, JQIMDatabase& db) {
  ns::logLine(std::string(text) + " " + db.lastErrorMessage());
}

namespace {
// A missing column and a null cell both give nullopt; a cell of another type, such as a number, is
// turned into text.
std::optional<std::string> cellText(const ns::Value* v) {
  if (!v || v->isNull()) return std::nullopt;
  return v->isText() ? v->text() : v->stringValue();
}
}  // namespace

std::string JQIMRowText(const JQIMRow& row, std::string_view col) { return cellText(row.find(col)).value_or(""); }
std::optional<std::string> JQIMRowOptText(const JQIMRow& row, std::string_view col) { return cellText(row.find(col)); }
// A missing column reads as 0 and cannot be told from a stored 0.
int64_t JQIMRowInt(const JQIMRow& row, std::string_view col) {
  const ns::Value* v = row.find(col);
  return v ? v->integerValue() : 0;
}
bool JQIMRowBool(const JQIMRow& row, std::string_view col) { return JQIMRowInt(row, col) != 0; }
// Text and integer cells straight from the statement (a long list reads thousands); any
// other type as the stored rows read it.
std::string JQIMRowText(const JQIMStatementRow& row, std::string_view col) {
  std::string s;
  if (row.text(col, &s)) return s;
  return cellText(row.find(col)).value_or("");
}
std::optional<std::string> JQIMRowOptText(const JQIMStatementRow& row, std::string_view col) {
  std::string s;
  if (row.text(col, &s)) return s;
  return cellText(row.find(col));
}
int64_t JQIMRowInt(const JQIMStatementRow& row, std::string_view col) {
  int64_t i = 0;
  if (row.integer(col, &i)) return i;
  const ns::Value* v = row.find(col);
  return v ? v->integerValue() : 0;
}
bool JQIMRowBool(const JQIMStatementRow& row, std::string_view col) { return JQIMRowInt(row, col) != 0; }

// Null is bound for nullopt alone; an empty string stays an empty text.
ns::Value JQIMTextOrNull(const std::optional<std::string>& s) {
  if (!s) return ns::Value();
  return ns::Value(*s);
}

// A value that cannot be archived gives empty data, which JQIMUnarchive reads back as nullopt.
ns::Data JQIMArchive(const ns::Value& v) {
  auto d = JQKeyedArchiver::archivedDataWithRootObject(v);
  return d ? *d : ns::Data();
}
std::optional<ns::Value> JQIMUnarchive(const ns::Value& cell) {
  if (!cell.isData() || cell.data().empty()) return std::nullopt;
  return JQKeyedArchiver::unarchiveObjectWithData(cell.data());
}

std::optional<ns::Dictionary> JQIMUnarchiveDictionary(const ns::Value& cell, JQIMEmptyExtBytes* emptyExt) {
  // The cell must be checked for emptiness: before the first hit the remembered bytes are empty
  // too, and an empty cell would match them and read as an empty dictionary instead of nullopt.
  if (emptyExt && cell.isData() && !cell.data().empty() && cell.data() == emptyExt->bytes) return ns::Dictionary();
  auto v = JQIMUnarchive(cell);
  if (!v || !v->isDictionary()) return std::nullopt;
  if (emptyExt && v->dictionary().empty()) emptyExt->bytes = cell.data();
  return v->dictionary();
}
