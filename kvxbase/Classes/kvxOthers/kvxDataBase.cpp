/*
 * Keeps one SQLite connection, optionally encrypted, and runs its work on a serial queue that
 * guards the handle and the opened flag. Most operations open the database on demand in one queue
 * block and do their SQL in a second one, so these blocks are never nested. Methods ending in
 * Locked expect to be running on the queue already. Values travel as bound text parameters, while
 * table and column names, which SQL cannot bind, are checked and quoted before they enter a
 * statement.
 */
#include "kvxDataBase.h"

// Must stand before the include: the SQLite header declares sqlite3_key only when this is defined.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "kvxLogFile.h"

namespace {

// Does not escape quotes inside the name, so each name has to pass isSafeIdentifier first.
std::string sqlQuoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Column types are the caller's words ("TEXT", "INTEGER PRIMARY KEY", "VARCHAR(20)").
bool isSafeType(std::string_view type) {
  // The type goes into the CREATE TABLE text unquoted, so quotes, semicolons and other punctuation
  // are refused: "VARCHAR(20)" passes, "TEXT DEFAULT 'x'" does not.
  if (type.empty()) return false;
  for (char c : type) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == ' ' || c == '(' || c == ')' || c == ',';
    if (!ok) return false;
  }
  return true;
}

// One column definition after checking, with the name still unquoted.
struct Column {
  std::string name;
  std::string type;
};

// The first entry of every one-entry dictionary; nullopt when one is not a safe column.
std::optional<std::vector<Column>> columnsOf(const ns::Array& columns) {
  std::vector<Column> out;
  for (const auto& c : columns) {
    const ns::Dictionary* d = c.ifDictionary();
    if (!d || d->empty()) return std::nullopt;
    const auto& [name, type] = *d->begin();
    if (!kvxDataBase::isSafeIdentifier(name) || !isSafeType(type.stringValue())) return std::nullopt;
    out.push_back({name, type.stringValue()});
  }
  return out;
}

// Binds everything as text and leaves conversion to the column's affinity: "5" stored in an
// INTEGER column becomes the number 5. More values than placeholders make the bind fail;
// placeholders left over stay NULL.
bool bindTexts(sqlite3_stmt* stmt, const std::vector<std::string>& params) {
  for (size_t i = 0; i < params.size(); ++i) {
    // SQLite counts parameters from 1. SQLITE_TRANSIENT makes it copy the bytes, so the strings
    // need not outlive the call.
    if (sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].data(), static_cast<int>(params[i].size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
      return false;
  }
  return true;
}

}  // namespace

kvxDataBase::kvxDataBase() : _sqlLiteQueue(gcd::createSerialQueue("kvxSqlLite")) {}

kvxDataBase::~kvxDataBase() { kvxCloseDataBase(); }

// Accepts ASCII letters, digits and underscores only. A leading digit is allowed because names are
// quoted when used.
bool kvxDataBase::isSafeIdentifier(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string kvxDataBase::realText(double v) {
  // The largest double needs 309 digits before the point, plus sign, point and six decimals, so
  // 512 bytes hold every value.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%f", v);
  // Six decimals are kept when they read back as the same number: 0.5 gives "0.500000". 0.1234567
  // would shrink to "0.123457", so it takes the shortest exact form, "0.1234567". Infinity and NaN
  // skip the comparison, since NaN never equals itself.
  if (!std::isfinite(v) || std::strtod(buf, nullptr) == v) return buf;
  char shortest[64];
  auto r = std::to_chars(shortest, shortest + sizeof shortest, v);
  return std::string(shortest, r.ptr);
}

std::string kvxDataBase::GetDataBasePath() const {
  if (nsDataBaseName_.empty()) return {};
  // Whole path parts are compared, so "a/../b" is refused, while "a..b" is an ordinary name. The
  // empty result makes opening fail.
  for (const auto& part : ns::componentsSeparatedByString(nsDataBaseName_, "/"))
    if (part == "..") return {};
  return ns::appendingPathComponent(ns::documentsDirectory(), nsDataBaseName_);
}

// Runs on the queue and does nothing when already open. The opened flag is set only after the key
// has been proved, so a failed attempt leaves the object closed and the next call tries again.
bool kvxDataBase::openLocked() {
  if (_bOpened) return true;
  std::string path = GetDataBasePath();
  bool ok = !path.empty() &&
            sqlite3_open_v2(path.c_str(), &_kvxDB, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  if (ok && !nsDataBaseKey_.empty()) {
    // The key has to be set before anything reads the database.
    ok = sqlite3_key(_kvxDB, nsDataBaseKey_.data(), static_cast<int>(nsDataBaseKey_.size())) == SQLITE_OK;
    // A wrong key shows only on the first read.
    ok = ok && sqlite3_exec(_kvxDB, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  if (!ok) {
    // SQLite usually hands out a handle even when opening fails, and it must still be closed.
    if (_kvxDB) sqlite3_close(_kvxDB);
    _kvxDB = nullptr;
    kvxLogIf(kvxLogBitError, "数据库打开失败");
    return false;
  }
  _bOpened = true;
  return true;
}

bool kvxDataBase::kvxOpenDataBase() {
  bool ok = false;
  gcd::sync(_sqlLiteQueue, [&] { ok = openLocked(); });
  return ok;
}

// Waits for queued work before closing. Calling it twice is harmless, and a later operation that
// opens on demand will reopen the file.
bool kvxDataBase::kvxCloseDataBase() {
  gcd::sync(_sqlLiteQueue, [&] {
    if (_kvxDB) sqlite3_close_v2(_kvxDB);
    _kvxDB = nullptr;
    _bOpened = false;
  });
  return true;
}

bool kvxDataBase::kvxCreateTable(std::string_view sql) {
  if (sql.empty() || !kvxOpenDataBase()) return false;
  return kvxExecSQL(sql);
}

// Builds the table and then one index over all the keys together. For table T with columns Code
// and Name, both TEXT, the first statement is CREATE TABLE "T" ("Code" TEXT, "Name" TEXT), and the
// index is called "kvx_T_Index".
bool kvxDataBase::kvxCreateTable(std::string_view tableName, const ns::Array& columns, const ns::Array& indexKeys) {
  if (!isSafeIdentifier(tableName) || !kvxOpenDataBase()) return false;
  auto cols = columnsOf(columns);
  if (!cols || cols->empty()) return false;
  std::string defs;
  for (const auto& c : *cols) {
    if (!defs.empty()) defs += ", ";
    defs += sqlQuoted(c.name) + " " + c.type;
  }
  if (!kvxExecSQL("CREATE TABLE " + sqlQuoted(tableName) + " (" + defs + ")")) return false;
  std::string keys;
  for (const auto& k : indexKeys) {
    if (!isSafeIdentifier(k.stringValue())) return false;
    if (!keys.empty()) keys += ",";
    keys += sqlQuoted(k.stringValue());
  }
  return kvxExecSQL("CREATE INDEX " + sqlQuoted("kvx_" + std::string(tableName) + "_Index") + " ON " +
                    sqlQuoted(tableName) + "(" + keys + ")");
}

bool kvxDataBase::kvxExecSQL(std::string_view sql) {
  bool ok = false;
  gcd::sync(_sqlLiteQueue, [&] {
    // This overload does not open the database itself; with no connection it returns false.
    if (!_kvxDB) return;
    // sqlite3_exec needs a terminated string, which a string_view does not promise.
    std::string text(sql);
    char* err = nullptr;
    ok = sqlite3_exec(_kvxDB, text.c_str(), nullptr, nullptr, &err) == SQLITE_OK;
    if (err) sqlite3_free(err);
  });
  return ok;
}

// Runs only the first statement in the text, unlike the overload without parameters, which runs
// them all.
bool kvxDataBase::kvxExecSQL(std::string_view sql, const std::vector<std::string>& params) {
  bool ok = false;
  gcd::sync(_sqlLiteQueue, [&] {
    if (!_kvxDB) return;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(_kvxDB, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return;
    }
    if (bindTexts(stmt, params)) {
      int rc = sqlite3_step(stmt);
      // A statement that yields a row also counts as success; the row itself is dropped.
      ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    sqlite3_finalize(stmt);
  });
  return ok;
}

// Replaces the table's whole content with the given rows in one transaction; it does not append.
// Empty rows are refused at the start, so this cannot be used to clear a table.
bool kvxDataBase::kvxInserRecord(const std::vector<Row>& rows, const ns::Array& columns, std::string_view tableName) {
  if (!isSafeIdentifier(tableName) || rows.empty() || columns.empty() || !kvxOpenDataBase()) return false;
  auto cols = columnsOf(columns);
  if (!cols) return false;
  kvxLogIf(kvxLogBitDump, "initdata:" + std::to_string(rows.size()));
  bool committed = false;
  gcd::sync(_sqlLiteQueue, [&] {
    // The connection may have been closed by another thread between the opening block and this
    // one.
    if (!_kvxDB) return;
    if (sqlite3_exec(_kvxDB, "BEGIN TRANSACTION", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    // Every step counts: a failed one rolls the whole replacement back, so the table keeps
    // its old content instead of a part of the new one.
    std::string table = sqlQuoted(tableName);
    bool ok = sqlite3_exec(_kvxDB, ("DELETE FROM " + table).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) {
      // sqlite_sequence exists once some table uses AUTOINCREMENT; before that there is no
      // counter to reset.
      sqlite3_stmt* seq = nullptr;
      // When the sequence table does not exist, preparing fails and ok stays true, so the insert
      // goes on.
      if (sqlite3_prepare_v2(_kvxDB, "UPDATE sqlite_sequence SET seq = 0 WHERE name = ?", -1, &seq, nullptr) ==
          SQLITE_OK)
        ok = bindTexts(seq, {std::string(tableName)}) && sqlite3_step(seq) == SQLITE_DONE;
      sqlite3_finalize(seq);
    }
    std::string names, marks;
    for (const auto& c : *cols) {
      if (!names.empty()) {
        names += ", ";
        marks += ", ";
      }
      names += sqlQuoted(c.name);
      marks += "?";
    }
    std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
    sqlite3_stmt* ins = nullptr;
    ok = ok && sqlite3_prepare_v2(_kvxDB, sql.c_str(), -1, &ins, nullptr) == SQLITE_OK;
    for (size_t r = 0; ok && r < rows.size(); ++r) {
      std::vector<std::string> values(cols->size());
      // Short rows are filled with empty text, not NULL, and surplus cells are ignored: a row
      // holding only "a" for two columns stores "a" and "".
      for (size_t k = 0; k < values.size() && k < rows[r].size(); ++k) values[k] = rows[r][k];
      // A statement that has been stepped must be reset before it accepts new bindings.
      sqlite3_reset(ins);
      sqlite3_clear_bindings(ins);
      if (!bindTexts(ins, values) || sqlite3_step(ins) != SQLITE_DONE) {
        kvxLogIf(kvxLogBitError, "insert error: " + sql);
        ok = false;
      }
    }
    sqlite3_finalize(ins);
    if (ok && sqlite3_exec(_kvxDB, "COMMIT TRANSACTION", nullptr, nullptr, nullptr) == SQLITE_OK) {
      committed = true;
      return;
    }
    // Reached after a failed step and also after a failed commit, so the connection is not left
    // inside an open transaction.
    if (sqlite3_exec(_kvxDB, "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr) == SQLITE_OK)
      kvxLogIf(kvxLogBitDump, "回滚事务成功");
  });
  return committed;
}

// Turns each cell into text. A missing connection or a statement that cannot be prepared or bound
// gives an empty list, never nullopt.
std::optional<kvxDataBase::Rows> kvxDataBase::queryLocked(std::string_view sql, const std::vector<std::string>& params) {
  Rows rows;
  if (!_kvxDB) return rows;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(_kvxDB, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK ||
      !bindTexts(stmt, params)) {
    sqlite3_finalize(stmt);
    return rows;
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    int n = sqlite3_column_count(stmt);
    Row row;
    row.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_TEXT: {
          // The text is fetched before its byte count, because fetching may convert the encoding
          // and change the length.
          const unsigned char* t = sqlite3_column_text(stmt, i);
          row.emplace_back(t ? reinterpret_cast<const char*>(t) : "",
                           t ? static_cast<size_t>(sqlite3_column_bytes(stmt, i)) : 0);
          break;
        }
        case SQLITE_INTEGER:
          row.push_back(std::to_string(static_cast<long long>(sqlite3_column_int64(stmt, i))));
          break;
        case SQLITE_FLOAT:
          row.push_back(realText(sqlite3_column_double(stmt, i)));
          break;
        // NULL and blob cells both become an empty string, which keeps the cell positions in line
        // with the columns.
        default:
          row.emplace_back();
      }
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(stmt);
  return rows;
}

std::optional<kvxDataBase::Rows> kvxDataBase::kvxSearchRecord(std::string_view sql) {
  return kvxSearchRecord(sql, {});
}

std::optional<kvxDataBase::Rows> kvxDataBase::kvxSearchRecord(std::string_view sql,
                                                              const std::vector<std::string>& params) {
  // Here nullopt means empty SQL or a database that would not open; an empty list covers both no
  // match and a failed query.
  if (sql.empty() || !kvxOpenDataBase()) return std::nullopt;
  std::optional<Rows> out;
  gcd::sync(_sqlLiteQueue, [&] { out = queryLocked(sql, params); });
  return out;
}

// Finds rows where at least one column contains its text. Conditions on Code and Name with "60"
// give "Code" LIKE ? OR "Name" LIKE ?, with "%60%" bound to both.
std::optional<kvxDataBase::Rows> kvxDataBase::kvxSearchRecord(const ns::Dictionary& conditions,
                                                              std::string_view tableName) {
  if (tableName.empty() || !kvxOpenDataBase()) return std::nullopt;
  if (!isSafeIdentifier(tableName) || conditions.empty()) return Rows{};
  std::string where;
  std::vector<std::string> params;
  for (const auto& [column, text] : conditions) {
    if (!isSafeIdentifier(column)) return Rows{};
    if (!where.empty()) where += " OR ";
    where += sqlQuoted(column) + " LIKE ?";
    // Added in the same pass as its placeholder, so values and question marks stay in the same
    // order.
    params.push_back("%" + text.stringValue() + "%");
  }
  std::string sql = "SELECT * FROM " + sqlQuoted(tableName) + " WHERE " + where + " ORDER BY \"Market\" ASC LIMIT 100";
  return kvxSearchRecord(sql, params);
}

bool kvxDataBase::kvxUpDateRecode(const ns::Value&, std::string_view) { return true; }
bool kvxDataBase::kvxDeleteRecord(const ns::Value&, std::string_view) { return true; }
