/*
 * Keeps notifications as rows of notifyTable, one per notityId, and turns the rows back into
 * objects. The writers run one statement per notification, and the list forms put a whole list
 * into one transaction. The queries build a where clause with its arguments and hand both to
 * select, which adds the order and limit and passes each row to parse. User info is stored as a
 * blob: encodeUserInfo packs it and parse unpacks it.
 */
#include "JQIMNotifyDB.h"

#include "JQIMDataHelper.h"
#include "JQIMFileHelper.h"

namespace {

// Falls back to an encoded empty dictionary when the info is unset or can't be encoded, so the
// column gets a blob rather than null.
ns::Data encodeUserInfo(const JQIMNotify& n) {
  if (n.userInfo()) {
    if (auto d = JQIMDataHelper::objectToData(ns::Value(*n.userInfo()))) return *d;
  }
  auto empty = JQIMDataHelper::objectToData(ns::Value(ns::Dictionary()));
  return empty ? *empty : ns::Data{'{', '}'};
}

JQIMNotifyRef parse(const JQIMRow& row) {
  auto n = std::make_shared<JQIMNotify>();
  n->setTitle(JQIMRowOptText(row, "title"));
  n->setState(static_cast<int32_t>(JQIMRowInt(row, "state")));
  n->setType(static_cast<int32_t>(JQIMRowInt(row, "type")));
  ns::Dictionary info;
  // A cell that is no blob, or doesn't decode to a dictionary, leaves info empty. A notification
  // saved without user info therefore reads back with an empty dictionary, not an unset one.
  const ns::Value& cell = row.get("userInfo");
  if (cell.isData()) {
    if (auto v = JQIMDataHelper::dataToObject(cell.data()); v && v->isDictionary()) info = v->dictionary();
  }
  n->setUserInfo(info);
  n->setNotityId(JQIMRowText(row, "notityId"));
  return n;
}

}  // namespace

void JQIMNotifyDB::creatTable() {
  if (JQIMFileHelper::fileIsExist(dbPath())) return;
  inDatabase([&](JQIMDatabase& db) {
    db.executeUpdate(
        "CREATE TABLE IF NOT EXISTS notifyTable (notityId TEXT,title TEXT,userInfo blob,type integer,state "
        "integer,primary key (notityId));");
  });
}

// Runs on the caller's connection, so the list form can use it inside its transaction. "insert or
// replace" deletes a row with the same notityId and adds a new one with a higher rowid, which
// moves it to the front of the lists. A failure is logged, not returned.
void JQIMNotifyDB::insertNotify(const JQIMNotifyRef& n, JQIMDatabase& db) {
  if (!n) return;
  if (!db.executeUpdate("insert or replace into notifyTable (type, state, title, userInfo, notityId) values(?, ?, ?, ?, ?) ",
                        {n->type(), n->state(), JQIMTextOrNull(n->title()), encodeUserInfo(*n), n->notityId()}))
    logFailure("失败", db);
}

void JQIMNotifyDB::insertNotify(const JQIMNotifyRef& n) {
  inDatabase([&](JQIMDatabase& db) { insertNotify(n, db); });
}

void JQIMNotifyDB::insertNotifys(const JQIMNotifyList& list) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& n : list) insertNotify(n, db);
  });
}

// Rewrites state, type and user info but leaves the title alone. The row keeps its rowid and so
// its place in the lists; an unknown id changes nothing and isn't an error.
void JQIMNotifyDB::updateNotify(const JQIMNotifyRef& n) {
  if (!n) return;
  ns::Data info = encodeUserInfo(*n);
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("update notifyTable set state =? , type = ? ,userInfo = ? where notityId=? ",
                          {n->state(), n->type(), info, n->notityId()}))
      logFailure("失败", db);
  });
}

// Unlike the single form, this leaves the stored userInfo as it is.
void JQIMNotifyDB::updateNotifys(const JQIMNotifyList& list) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& n : list) {
      if (!n) continue;
      if (!db.executeUpdate("update notifyTable set state =? , type = ?  where notityId=? ",
                            {n->state(), n->type(), n->notityId()}))
        logFailure("失败", db);
    }
  });
}

void JQIMNotifyDB::removeNotify(const JQIMNotifyRef& n) {
  if (!n) return;
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("delete from notifyTable where notityId = ?", {n->notityId()})) logFailure("失败", db);
  });
}

void JQIMNotifyDB::removeNotifys(const JQIMNotifyList& list) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& n : list) {
      if (!n) continue;
      if (!db.executeUpdate("delete from notifyTable where notityId = ?", {n->notityId()})) logFailure("失败", db);
    }
  });
}

void JQIMNotifyDB::clearNotify() {
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("delete from notifyTable")) logFailure("失败", db);
  });
}

// The where text needs one ? per entry of args, in the same order. The limit is bound last because
// its ? ends the statement: state 1, types {0, 4} and count 2 bind 1, 0, 4, 2.
JQIMNotifyList JQIMNotifyDB::select(const std::string& where, ns::Array args, int64_t count, bool hasLimit) {
  std::string sql = "select * from notifyTable";
  if (!where.empty()) sql += " where " + where;
  sql += " order by rowid desc";
  if (hasLimit) {
    sql += " limit ?";
    args.emplace_back(count);
  }
  JQIMNotifyList out;
  inDatabase([&](JQIMDatabase& db) {
    for (auto& row : db.executeQuery(sql, args)) out.push_back(parse(row));
  });
  return out;
}

JQIMNotifyList JQIMNotifyDB::queryNotify() { return select("", {}, 0, false); }
// A count of -1 means no limit, while 0 is a real limit and gives an empty list.
JQIMNotifyList JQIMNotifyDB::queryNotify(int64_t count) { return select("", {}, count, count != -1); }
JQIMNotifyList JQIMNotifyDB::queryNotifyBy(const std::optional<std::string>& key) {
  if (!key) return select("", {}, 0, false);
  // The key is matched as literal text anywhere in the id, so "_" finds "u_2" but not "u1". The
  // escape clause has to accompany the pattern from JQIMLikeContains.
  std::string where = "notityId like ?";
  where += kJQIMLikeEscape;
  return select(where, {JQIMLikeContains(*key)}, 0, false);
}
JQIMNotifyList JQIMNotifyDB::queryPendingNotify() { return select("state = ?", {1}, 0, false); }
JQIMNotifyList JQIMNotifyDB::queryNotifyByType(int64_t type, int64_t state) {
  return select("state = ? and type = ?", {state, type}, 0, false);
}
// An empty type list finds nothing here, whereas in the "not in" forms it excludes nothing.
JQIMNotifyList JQIMNotifyDB::queryNotifyInTypes(const std::vector<int64_t>& types, int64_t count) {
  ns::Array args(types.begin(), types.end());
  return select("type in (" + JQIMPlaceholders(types.size()) + ")", args, count, count != -1);
}
JQIMNotifyList JQIMNotifyDB::queryNotifyNotInTypes(const std::vector<int64_t>& types, int64_t count) {
  ns::Array args(types.begin(), types.end());
  return select("type not in (" + JQIMPlaceholders(types.size()) + ")", args, count, count != -1);
}
JQIMNotifyList JQIMNotifyDB::queryNotifyNotInTypes(const std::vector<int64_t>& types, int64_t state, int64_t count) {
  ns::Array args;
  // State goes in first because its ? stands before those of the type list.
  args.emplace_back(state);
  for (auto t : types) args.emplace_back(t);
  return select("state = ? and type not in (" + JQIMPlaceholders(types.size()) + ")", args, count, count != -1);
}
JQIMNotifyList JQIMNotifyDB::queryNotifyNotType(int64_t type, int64_t count) { return queryNotifyNotInTypes({type}, count); }
// State comes before count; both are int64_t, so the compiler won't notice a swap.
JQIMNotifyList JQIMNotifyDB::queryNotifyNotType(int64_t type, int64_t state, int64_t count) {
  return queryNotifyNotInTypes({type}, state, count);
}
JQIMNotifyList JQIMNotifyDB::queryNotifyNotType_state(int64_t type, int64_t state) {
  return queryNotifyNotType(type, state, -1);
}
