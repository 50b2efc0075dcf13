#include "JQIMDatabase.h"

#include <algorithm>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <map>
#include <set>

#include "foundation/Log.h"

namespace {

// Texts and bytes are bound where they are, not copied: every caller's values outlive the
// statement's use, whose bindings release() clears before the call that bound them returns.
bool bindValue(sqlite3_stmt* stmt, int idx, const ns::Value& v) {
  switch (v.type()) {
    case ns::Value::Type::Null:
      return sqlite3_bind_null(stmt, idx) == SQLITE_OK;
    case ns::Value::Type::Bool:
      return sqlite3_bind_int64(stmt, idx, v.boolValue() ? 1 : 0) == SQLITE_OK;
    case ns::Value::Type::Integer:
      return sqlite3_bind_int64(stmt, idx, v.integerValue()) == SQLITE_OK;
    case ns::Value::Type::Double:
      return sqlite3_bind_double(stmt, idx, v.doubleValue()) == SQLITE_OK;
    case ns::Value::Type::Text:
      return sqlite3_bind_text(stmt, idx, v.text().data(), static_cast<int>(v.text().size()), SQLITE_STATIC) ==
             SQLITE_OK;
    case ns::Value::Type::Data: {
      const auto& d = v.data();
      if (d.empty()) return sqlite3_bind_zeroblob(stmt, idx, 0) == SQLITE_OK;
      return sqlite3_bind_blob(stmt, idx, d.data(), static_cast<int>(d.size()), SQLITE_STATIC) == SQLITE_OK;
    }
    default:
      // Dates, containers and objects have no column form of their own.
      return false;
  }
}

// The statement's positional parameters, one value each.
bool bindInOrder(sqlite3_stmt* stmt, const ns::Array& args) {
  bool ok = static_cast<size_t>(sqlite3_bind_parameter_count(stmt)) == args.size();
  for (size_t i = 0; ok && i < args.size(); ++i) ok = bindValue(stmt, static_cast<int>(i + 1), args[i]);
  return ok;
}

ns::Value columnValue(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return ns::Value(static_cast<int64_t>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
      return ns::Value(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
      auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      return ns::Value(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
    }
    case SQLITE_BLOB: {
      auto p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, i));
      int n = sqlite3_column_bytes(stmt, i);
      return ns::Value(ns::Data(p, p + n));
    }
    default:
      return ns::Value();
  }
}


}  // namespace

JQIMDatabase::~JQIMDatabase() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  if (db_) sqlite3_close_v2(db_);
}

sqlite3_stmt* JQIMDatabase::prepared(std::string_view sql) {
  if (lastStatement_ && *lastText_ == sql) return lastStatement_;
  auto it = statements_.find(sql);
  if (it != statements_.end()) {
    lastText_ = &it->first, lastStatement_ = it->second;
    return it->second;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    if (stmt) sqlite3_finalize(stmt);
    return nullptr;
  }
  // Statements are few and fixed in text; keep at most a few hundred.
  if (statements_.size() > 256) {
    for (auto& [text, old] : statements_) sqlite3_finalize(old);
    statements_.clear();
  }
  auto added = statements_.emplace(std::string(sql), stmt).first;
  lastText_ = &added->first, lastStatement_ = stmt;
  return stmt;
}

void JQIMDatabase::release(sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
}

std::unique_ptr<JQIMDatabase> JQIMDatabase::open(const std::string& path, const JQIMDBOpenOptions& options,
                                                 bool plain, std::string* error) {
  std::unique_ptr<JQIMDatabase> db(new JQIMDatabase());
  db->path_ = path;
  auto fail = [&](const std::string& why) -> std::unique_ptr<JQIMDatabase> {
    ns::logLine("JQIMDatabase: " + why + ": " + path);
    if (error) *error = why;
    return nullptr;
  };
  if (path.empty()) return fail("no path");
  // No lock of SQLite's own around every call (three a text cell): a connection is used by
  // one block at a time, its queue's or its opener's.
  int rc = sqlite3_open_v2(path.c_str(), &db->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) return fail("open failed, code " + std::to_string(rc));
  if (options.encrypt) {
    sqlite3_key(db->db_, options.passphrase.data(), static_cast<int>(options.passphrase.size()));
  }
  // The key is only checked by the first read: a wrong key or a file of the other
  // encryption setting must not pass for an empty store.
  if (sqlite3_exec(db->db_, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail("cannot open");
  if (options.busyRetrySeconds > 0) sqlite3_busy_timeout(db->db_, static_cast<int>(options.busyRetrySeconds * 1000));
  // Write-ahead log without a sync at each commit: a committed transaction is in the log
  // file when the commit returns, so it survives the process being killed; only a power
  // cut may lose the last commits, never the file's consistency. Syncs happen at the
  // log's checkpoints.
  if (sqlite3_exec(db->db_, "PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail("cannot open");
  if (plain) {
    if (db->firstRow("PRAGMA journal_mode=WAL;") == std::nullopt) return fail("cannot open");
  }
  return db;
}

bool JQIMDatabase::executeUpdate(std::string_view sql, const ns::Array& args) {
  sqlite3_stmt* st = prepared(sql);
  if (!st) return false;
  bool ok = bindInOrder(st, args);
  if (ok) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    ok = rc == SQLITE_DONE;
  }
  release(st);
  return ok;
}

bool JQIMDatabase::executeUpdateNamed(std::string_view sql, const ns::Dictionary& args) {
  sqlite3_stmt* st = prepared(sql);
  if (!st) return false;
  int n = sqlite3_bind_parameter_count(st);
  bool ok = true;
  for (int i = 1; ok && i <= n; ++i) {
    const char* name = sqlite3_bind_parameter_name(st, i);
    const ns::Value* v = (name && name[0] == ':') ? args.find(name + 1) : nullptr;
    ok = v && bindValue(st, i, *v);
  }
  if (ok) {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    ok = rc == SQLITE_DONE;
  }
  release(st);
  return ok;
}

bool JQIMDatabase::executeStatements(std::string_view sql) {
  std::string text(sql);
  return sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

JQIMRows JQIMDatabase::executeQuery(std::string_view sql, const ns::Array& args, bool* ok) {
  JQIMRows rows;
  const bool read = forEachRow(sql, args, [&](const JQIMStatementRow& r) {
    JQIMRow row;
    for (const auto& [name, i] : r.columns_) row.set(name, columnValue(r.st_, i));
    rows.push_back(std::move(row));
  });
  if (ok) *ok = read;
  if (!read) rows.clear();
  return rows;
}

int JQIMStatementRow::indexOf(std::string_view col) const {
  const size_t k = nextAsk_++;
  if (k < asked_.size() && asked_[k] >= 0) {
    const auto& [name, index] = columns_[static_cast<size_t>(asked_[k])];
    if (name == col) return index;
  }
  int found = -1;
  for (size_t p = 0; p < columns_.size(); ++p)
    if (columns_[p].first == col) {
      found = static_cast<int>(p);
      break;
    }
  if (k < asked_.size()) asked_[k] = found;
  else if (k == asked_.size()) asked_.push_back(found);
  return found < 0 ? -1 : columns_[static_cast<size_t>(found)].second;
}

ns::Value JQIMStatementRow::get(std::string_view col) const {
  const int i = indexOf(col);
  return i < 0 ? ns::Value() : columnValue(st_, i);
}

const ns::Value* JQIMStatementRow::find(std::string_view col) const {
  const int i = indexOf(col);
  if (i < 0 || sqlite3_column_type(st_, i) == SQLITE_NULL) return nullptr;
  last_ = columnValue(st_, i);
  return &last_;
}

bool JQIMStatementRow::text(std::string_view col, std::string* out) const {
  const int i = indexOf(col);
  if (i < 0 || sqlite3_column_type(st_, i) != SQLITE_TEXT) return false;
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
  out->assign(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st_, i)));
  return true;
}

bool JQIMStatementRow::integer(std::string_view col, int64_t* out) const {
  const int i = indexOf(col);
  if (i < 0 || sqlite3_column_type(st_, i) != SQLITE_INTEGER) return false;
  *out = static_cast<int64_t>(sqlite3_column_int64(st_, i));
  return true;
}

bool JQIMDatabase::forEachRow(std::string_view sql, const ns::Array& args,
                              const std::function<void(const JQIMStatementRow&)>& fn) {
  sqlite3_stmt* st = prepared(sql);
  if (!st) return false;
  if (!bindInOrder(st, args)) {
    release(st);
    return false;
  }
  // A joined column of the same name as an earlier one: the earlier one is read.
  std::vector<std::pair<std::string, int>> columns;
  for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) {
    const char* name = sqlite3_column_name(st, i);
    if (!name) continue;
    if (std::none_of(columns.begin(), columns.end(), [&](const auto& c) { return c.first == name; }))
      columns.emplace_back(name, i);
  }
  const JQIMStatementRow row(st, columns);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    row.nextRow();
    fn(row);
  }
  release(st);
  return rc == SQLITE_DONE;
}

std::optional<JQIMRow> JQIMDatabase::firstRow(std::string_view sql, const ns::Array& args) {
  bool ok = false;
  auto rows = executeQuery(sql, args, &ok);
  if (!ok) return std::nullopt;
  if (rows.empty()) return JQIMRow();
  return std::move(rows.front());
}

bool JQIMDatabase::beginExclusive() { return executeStatements("BEGIN EXCLUSIVE TRANSACTION;"); }
bool JQIMDatabase::commit() { return executeStatements("COMMIT TRANSACTION;"); }
bool JQIMDatabase::rollback() { return executeStatements("ROLLBACK TRANSACTION;"); }
bool JQIMDatabase::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }
int64_t JQIMDatabase::changes() const { return db_ ? sqlite3_changes(db_) : 0; }
std::string JQIMDatabase::lastErrorMessage() const { return db_ ? sqlite3_errmsg(db_) : "no connection"; }

bool JQIMDatabase::tableExists(std::string_view table) {
  auto rows = executeQuery("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?",
                           {ns::Value(std::string(table))});
  return !rows.empty();
}

// ---- queue ----

std::shared_ptr<JQIMDatabaseQueue> JQIMDatabaseQueue::databaseQueueWithPath(const std::string& path,
                                                                           const JQIMDBOpenOptions& options,
                                                                           std::string* error) {
  auto db = JQIMDatabase::open(path, options, false, error);
  if (!db) return nullptr;
  auto q = std::make_shared<JQIMDatabaseQueue>();
  q->db_ = std::move(db);
  q->queue_ = gcd::createSerialQueue("JQIMDatabaseQueue");
  return q;
}

const std::string& JQIMDatabaseQueue::path() const { return db_->path(); }

void JQIMDatabaseQueue::inDatabase(const std::function<void(JQIMDatabase&)>& fn) {
  gcd::sync(queue_, [&] { fn(*db_); });
}

void JQIMDatabaseQueue::inTransaction(const std::function<void(JQIMDatabase&, bool*)>& fn) {
  gcd::sync(queue_, [&] {
    if (db_->inTransaction()) {
      // Entered again from a block of this queue: join the running transaction.
      bool ignored = false;
      fn(*db_, &ignored);
      return;
    }
    if (!db_->beginExclusive()) {
      ns::logLine("JQIMDatabaseQueue: cannot begin a transaction: " + db_->lastErrorMessage());
      return;
    }
    bool rollback = false;
    fn(*db_, &rollback);
    if (rollback)
      db_->rollback();
    else if (!db_->commit())
      db_->rollback();
  });
}

// ---- helpers ----

std::string JQIMLikeContains(std::string_view key) {
  std::string out = "%";
  for (char c : key) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  out += '%';
  return out;
}

std::string JQIMPlaceholders(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (i ? ",?" : "?");
  return s;
}

bool JQIMIsKnownColumn(std::string_view table, std::string_view column) {
  static const std::map<std::string, std::set<std::string>, std::less<>> schema = {
      {"userMsgTable",
       {"messageId", "time", "text", "type", "audioDuration", "chatType", "state", "fromUser", "fromJid", "toUser",
        "toJid", "isSender", "localUrl", "remoteUrl", "fileName", "address", "latitude", "longitude", "addressImage",
        "thumbImage", "originImage", "imageSize", "thumbSecret", "remoteThumbUrl", "senderName", "photoUrl",
        "secret", "fileSize", "srvTmpl", "ext", "isDelete", "refId", "targetId", "channel", "fileID", "suffix",
        "timeMs"}},
      {"msgRefTable", {"headUrl", "userName", "userId"}},
      {"userTable",
       {"jid", "userID", "userName", "nickName", "subscription", "onlineState", "onlineDescription", "source",
        "userType", "isToTop", "isAcceptPush", "isAttention", "originalPhotoUrl", "thumbPhotoUrl", "userDescription",
        "groupId", "groupName", "remark", "pinYin", "isShield", "userExt", "userTypeID"}},
      {"userGroupTable", {"groupId", "groupName", "canDelete", "canModify", "rank", "onlineCount"}},
      {"roomTable",
       {"roomName", "roomJid", "roomOwner", "roomId", "roomDescription", "isToTop", "isMembersOnly", "maxUsers",
        "isAllowInvites", "isPublic", "memberCount", "roomType", "isJoined", "isAcceptPush", "members",
        "isNeedVerify", "isGag", "roomExt", "gagTime", "avatarUrl"}},
      {"converseTable",
       {"time", "text", "type", "msgCount", "chatType", "isToTop", "targetUser", "isSender", "targetUserName",
        "isRemind", "ext", "refId", "channel", "folder", "messageId", "fromUser", "fromJid", "toUser", "toJid",
        "timeMs"}},
      {"notifyTable", {"notityId", "title", "userInfo", "type", "state"}},
  };
  auto it = schema.find(table);
  return it != schema.end() && it->second.count(std::string(column)) > 0;
}
