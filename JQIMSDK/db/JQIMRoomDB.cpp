/*
 * Stores rooms as rows of roomTable and turns those rows back into JQIMRoom objects. The public
 * writers open a block or a transaction and hand the open handle to helpers that run the SQL, so a
 * batch shares one transaction. Reads by filter go through query, which adds a WHERE tail to one
 * SELECT and gives the rows to parseRoom. Name and avatar are also copied to msgRefTable, so the
 * two tables have to be kept in step. The writers return nothing, so a caller can't tell from them
 * that a statement failed.
 */
#include "JQIMRoomDB.h"

#include "JQIMFileHelper.h"
#include "foundation/Log.h"

#include <string_view>

namespace {

// Counterpart of the members branch in parseRoom, which unarchives this blob. A list that is
// present but empty is still archived, so it stays distinct from NULL.
ns::Value archiveMembers(const JQIMRoom& r) {
  // An absent list is stored as NULL so it reads back absent.
  if (!r.members()) return ns::Value();
  return ns::Value(JQIMArchive(ns::Value(*r.members())));
}

void writeMsgRef(const JQIMRoom& r, JQIMDatabase& db) {
  ns::Dictionary row;
  row.set("userId", r.roomId());
  row.set("userName", r.roomName());
  // Without an avatar the headUrl key is left out of the row altogether, rather than set to an
  // empty text.
  if (r.avatarUrl()) row.set("headUrl", *r.avatarUrl());
  JQIMDB::insertOrReplace(row, db, "msgRefTable");
}

// Clears the room's messages and its row through the caller's handle, so it can run alone or
// inside a transaction. The conversation row is not touched here; removeRooms deletes that itself.
void deleteRoom(const JQIMRoom& r, JQIMDatabase& db) {
  db.executeUpdate("DELETE FROM userMsgTable WHERE targetId = ?", {r.roomId()});
  if (!db.executeUpdate("DELETE FROM roomTable WHERE roomId = ?", {r.roomId()}))
    ns::logLine("失败 " + db.lastErrorMessage());
}

}  // namespace

void JQIMRoomDB::creatTable() {
  JQIMFileHelper::fileIsExist(dbPath());
  inDatabase([&](JQIMDatabase& db) {
    // roomId as primary key is what lets "insert or replace" in insertRoom overwrite a stored room
    // instead of adding a second row. With IF NOT EXISTS, a column added to this statement does
    // not reach a table that already exists.
    db.executeUpdate(
        "CREATE TABLE IF NOT EXISTS roomTable (roomName TEXT,roomJid TEXT,roomOwner TEXT,roomId TEXT,"
        "roomDescription TEXT,isToTop integer,isMembersOnly integer,maxUsers integer,isAllowInvites integer,"
        "isPublic integer,memberCount integer,roomType integer,isJoined integer,isAcceptPush integer,members blob,"
        "primary key (roomId));");
  });
}

// Replaces the whole row: nothing of a stored room with the same roomId survives, so the caller
// must pass a complete room. insertListedRooms fills in a partial one first for this reason. The
// 20 values are bound by position and must keep the order of the column list.
void JQIMRoomDB::insertRoom(const JQIMRoomRef& room, JQIMDatabase& db) {
  if (!room) return;
  const JQIMRoom& r = *room;
  if (!db.executeUpdate(
          "insert or replace into roomTable (roomJid, roomName, isToTop, roomOwner, roomId, roomDescription, "
          "isMembersOnly, maxUsers, isAllowInvites, isPublic, memberCount, members, roomType, isJoined, "
          "isAcceptPush, isNeedVerify, isGag, roomExt, gagTime, avatarUrl) values "
          "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
          {r.roomJid(), r.roomName(), r.isToTop() ? 1 : 0, r.roomOwner(), r.roomId(), r.roomDescription(),
           r.isMembersOnly() ? 1 : 0, r.maxUsers(), r.isAllowInvites() ? 1 : 0, r.isPublic() ? 1 : 0,
           r.memberCount(), archiveMembers(r), r.roomType(), r.isJoined() ? 1 : 0, r.isAcceptPush() ? 1 : 0,
           r.isNeedVerify() ? 1 : 0, r.isGag() ? 1 : 0, JQIMArchive(ns::Value(r.roomExt())), r.gagTime(),
           JQIMTextOrNull(r.avatarUrl())}))
    logFailure("失败", db);
  // Only a joined room gets its name and avatar copied on insert; updateOne does so for any room
  // it is given.
  if (r.isJoined()) writeMsgRef(r, db);
}

void JQIMRoomDB::insertRoom(const JQIMRoomRef& room) {
  inDatabase([&](JQIMDatabase& db) { insertRoom(room, db); });
}
void JQIMRoomDB::insertRooms(const JQIMRoomList& rooms) {
  // The open handle is passed on to the two-argument insertRoom, so no second block is opened from
  // inside this one. Null entries are skipped there.
  inTransaction([&](JQIMDatabase& db) {
    for (auto& r : rooms) insertRoom(r, db);
  });
}

void JQIMRoomDB::insertListedRooms(const JQIMRoomList& rooms) {
  inTransaction([&](JQIMDatabase& db) {
    for (const auto& listed : rooms) {
      if (!listed) continue;
      // Read inside the same transaction, so if the list names a room twice, the second pass finds
      // the row written by the first.
      const JQIMRows rows = db.executeQuery("SELECT * FROM roomTable WHERE roomId = ?", {listed->roomId()});
      if (rows.empty()) {
        insertRoom(listed, db);
        continue;
      }
      const JQIMRoomRef stored = parseRoom(rows.front());
      // Work on a copy, so the caller's object stays as it was listed. Fields not set below, such
      // as the name, the joined flag and the mute, therefore come from the list.
      auto room = std::make_shared<JQIMRoom>(*listed);
      room->setRoomDescription(stored->roomDescription());
      room->setIsMembersOnly(stored->isMembersOnly());
      room->setMaxUsers(stored->maxUsers());
      room->setIsAllowInvites(stored->isAllowInvites());
      room->setIsPublic(stored->isPublic());
      room->setMemberCount(stored->memberCount());
      // A stored room without a member list passes on the absent value, and the column stays NULL.
      room->setMembers(stored->members());
      room->setIsNeedVerify(stored->isNeedVerify());
      // For the owner an empty text counts as not listed, while the avatar is an optional and is
      // tested for presence. A listed owner "carol" replaces a stored "bob"; an empty one keeps
      // "bob".
      if (room->roomOwner().empty()) room->setRoomOwner(stored->roomOwner());
      if (!room->avatarUrl()) room->setAvatarUrl(stored->avatarUrl());
      insertRoom(room, db);
    }
  });
}

void JQIMRoomDB::removeAConverse(const std::string& roomId, JQIMDatabase& db) {
  if (!db.executeUpdate("DELETE FROM converseTable WHERE targetUser = ?", {roomId})) logFailure("失败", db);
}

void JQIMRoomDB::removeRoom(const JQIMRoomRef& room) {
  if (!room) return;
  inDatabase([&](JQIMDatabase& db) { deleteRoom(*room, db); });
}
void JQIMRoomDB::removeRooms(const JQIMRoomList& rooms) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& r : rooms) {
      if (!r) continue;
      // Batch removal also drops the conversation row, which removeRoom leaves in place.
      // Everything runs on one handle, in one transaction.
      removeAConverse(r->roomId(), db);
      deleteRoom(*r, db);
    }
  });
}

namespace {
// Updates a stored room in place. Columns not named here, among them isToTop, isAcceptPush,
// roomExt, gagTime and avatarUrl, keep their stored values. If no row has this roomId, the UPDATE
// matches nothing and creates nothing.
void updateOne(const JQIMRoom& r, JQIMDatabase& db, bool all) {
  std::string sql =
      "UPDATE roomTable SET roomName = ?, roomOwner = ?, roomDescription = ?, isMembersOnly = ?, maxUsers = ?, "
      "isAllowInvites = ?, isPublic = ?, memberCount = ?, members = ?, isJoined = ?";
  ns::Array args = {r.roomName(), r.roomOwner(), r.roomDescription(), r.isMembersOnly() ? 1 : 0, r.maxUsers(),
                    r.isAllowInvites() ? 1 : 0, r.isPublic() ? 1 : 0, r.memberCount(), archiveMembers(r),
                    r.isJoined() ? 1 : 0};
  // The two optional columns have to be added before the WHERE text and their values before
  // roomId, since placeholders are bound by position: 10 values, then 2 more if all is set, then
  // roomId, giving 13 or 11.
  if (all) {
    sql += ", isNeedVerify = ?, isGag = ?";
    args.emplace_back(r.isNeedVerify() ? 1 : 0);
    args.emplace_back(r.isGag() ? 1 : 0);
  }
  sql += " WHERE roomId = ?";
  args.emplace_back(r.roomId());
  if (!db.executeUpdate(sql, args)) ns::logLine("失败 " + db.lastErrorMessage());
  writeMsgRef(r, db);
}
}  // namespace

void JQIMRoomDB::updateRoom(const JQIMRoomRef& room) {
  if (!room) return;
  inDatabase([&](JQIMDatabase& db) { updateOne(*room, db, true); });
}
// Passes false, so a batch leaves the stored isNeedVerify and isGag alone, whereas updateRoom
// overwrites both.
void JQIMRoomDB::updateRooms(const JQIMRoomList& rooms) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& r : rooms)
      if (r) updateOne(*r, db, false);
  });
}

// Shared by the single-column setters. A column name can't be bound as a parameter, so it is
// joined into the SQL as text and must be a fixed literal, as it is in the setters below; the
// value and roomId are bound.
void JQIMRoomDB::updateColumn(const char* column, const ns::Value& value, const std::string& roomId) {
  std::string sql = std::string("UPDATE roomTable SET ") + column + " = ? WHERE roomId = ?";
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate(sql, {value, roomId})) logFailure("失败", db);
  });
}

void JQIMRoomDB::setRoomIsToTop(const JQIMRoomRef& r) {
  if (r) updateColumn("isToTop", r->isToTop() ? 1 : 0, r->roomId());
}
void JQIMRoomDB::updateRoomIsAcceptPush(const JQIMRoomRef& r) {
  if (r) updateColumn("isAcceptPush", r->isAcceptPush() ? 1 : 0, r->roomId());
}
void JQIMRoomDB::updateGroupIsNeedVerify(const JQIMRoomRef& r) {
  if (r) updateColumn("isNeedVerify", r->isNeedVerify() ? 1 : 0, r->roomId());
}
void JQIMRoomDB::updateGroupIsGag(const JQIMRoomRef& r) {
  if (r) updateColumn("isGag", r->isGag() ? 1 : 0, r->roomId());
}
void JQIMRoomDB::updateRoomExt(const JQIMRoomRef& r) {
  if (r) updateColumn("roomExt", JQIMArchive(ns::Value(r->roomExt())), r->roomId());
}
void JQIMRoomDB::updateGroupGagTime(const JQIMRoomRef& r) {
  if (r) updateColumn("gagTime", r->gagTime(), r->roomId());
}

void JQIMRoomDB::updateGroupAvatarUrl(const std::string& roomId, const std::string& avatarUrl) {
  inDatabase([&](JQIMDatabase& db) {
    // The avatar is held in two tables, keyed by roomId here and by userId in msgRefTable. Either
    // UPDATE does nothing when its row is absent, and the second runs even if the first fails.
    if (!db.executeUpdate("UPDATE roomTable SET avatarUrl = ? WHERE roomId = ?", {avatarUrl, roomId}))
      logFailure("失败", db);
    if (!db.executeUpdate("UPDATE msgRefTable SET headUrl = ? WHERE userId = ?", {avatarUrl, roomId}))
      logFailure("失败", db);
  });
}

void JQIMRoomDB::cleanRoomByType(int64_t kind) {
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("DELETE FROM roomTable WHERE roomType = ?", {kind})) logFailure("失败", db);
  });
}

JQIMRoomRef JQIMRoomDB::parseRoom(const JQIMRow& row) {
  auto r = std::make_shared<JQIMRoom>();
  r->setRoomJid(JQIMRowText(row, "roomJid"));
  r->setRoomName(JQIMRowText(row, "roomName"));
  r->setRoomOwner(JQIMRowText(row, "roomOwner"));
  r->setRoomId(JQIMRowOptText(row, "roomId"));
  r->setRoomDescription(JQIMRowText(row, "roomDescription"));
  r->setAvatarUrl(JQIMRowOptText(row, "avatarUrl"));
  r->setIsToTop(JQIMRowBool(row, "isToTop"));
  r->setIsMembersOnly(JQIMRowBool(row, "isMembersOnly"));
  r->setIsAllowInvites(JQIMRowBool(row, "isAllowInvites"));
  r->setIsPublic(JQIMRowBool(row, "isPublic"));
  r->setIsJoined(JQIMRowBool(row, "isJoined"));
  r->setIsAcceptPush(JQIMRowBool(row, "isAcceptPush"));
  r->setIsNeedVerify(JQIMRowBool(row, "isNeedVerify"));
  r->setIsGag(JQIMRowBool(row, "isGag"));
  // Whole 64-bit values: a millisecond mute end or a count must come back as stored.
  r->setMaxUsers(JQIMRowInt(row, "maxUsers"));
  r->setMemberCount(JQIMRowInt(row, "memberCount"));
  r->setRoomType(JQIMRowInt(row, "roomType"));
  // Read as a double, which holds a millisecond time such as 1700000000123 exactly.
  r->setGagTime(row.get("gagTime").doubleValue());
  // NULL, unreadable bytes or an archive that is not an array all give an absent list, not an
  // empty one.
  if (auto m = JQIMUnarchive(row.get("members")); m && m->isArray())
    r->setMembers(m->array());
  else
    r->setMembers(std::nullopt);
  if (auto e = JQIMUnarchive(row.get("roomExt")); e && e->isDictionary()) r->setRoomExt(e->dictionary());
  return r;
}

// tail is placed right after the table name and holds the filter, order and limit; its
// placeholders are filled from args in order. A failed read can't be told from an empty result.
JQIMRoomList JQIMRoomDB::query(const std::string& tail, const ns::Array& args) {
  JQIMRoomList out;
  inDatabase([&](JQIMDatabase& db) {
    for (auto& row : db.executeQuery("SELECT * FROM roomTable " + tail, args)) out.push_back(parseRoom(row));
  });
  return out;
}

JQIMRoomList JQIMRoomDB::queryRooms() { return query("", {}); }
JQIMRoomList JQIMRoomDB::queryRoomsByType(int64_t kind) {
  return query("WHERE roomType = ? ORDER BY roomId DESC", {kind});
}
JQIMRoomList JQIMRoomDB::queryRoomsByType(int64_t kind, bool joined) {
  return query("WHERE roomType = ? AND isJoined = ? ORDER BY roomId DESC", {kind, joined ? 1 : 0});
}
JQIMRoomRef JQIMRoomDB::queryARoom(const std::string& id) {
  // roomId is the primary key, so at most one row matches. The overloads below add conditions, and
  // a room stored with another type or joined state gives null.
  auto l = query("WHERE roomId = ? LIMIT 1", {id});
  return l.empty() ? nullptr : l.front();
}
JQIMRoomRef JQIMRoomDB::queryARoom(const std::string& id, int64_t kind) {
  auto l = query("WHERE roomId = ? AND roomType = ? LIMIT 1", {id, kind});
  return l.empty() ? nullptr : l.front();
}
JQIMRoomRef JQIMRoomDB::queryARoom(const std::string& id, int64_t kind, bool joined) {
  auto l = query("WHERE roomId = ? AND roomType = ? AND isJoined = ? LIMIT 1", {id, kind, joined ? 1 : 0});
  return l.empty() ? nullptr : l.front();
}
namespace {
// "WHERE roomName LIKE ? ESCAPE '\'<rest>": the name pattern is bound, from JQIMLikeContains.
std::string roomNameLike(std::string_view rest) {
  // rest is joined directly to the escape clause, so it has to start with a space. Its
  // placeholders come after the name pattern, which is why callers bind the pattern first.
  std::string where = "WHERE roomName LIKE ?";
  where.append(kJQIMLikeEscape).append(rest);
  return where;
}
}  // namespace

JQIMRoomList JQIMRoomDB::queryRoomsByKey(const std::string& key, int64_t kind, bool joined) {
  return query(roomNameLike(" AND roomType = ? AND isJoined = ? ORDER BY roomId DESC"),
               {JQIMLikeContains(key), kind, joined ? 1 : 0});
}
JQIMRoomList JQIMRoomDB::queryRoomsByKey(const std::string& key, int64_t kind) {
  return query(roomNameLike(" AND roomType = ? ORDER BY roomId DESC"), {JQIMLikeContains(key), kind});
}
JQIMRoomList JQIMRoomDB::queryRoomsByKey_isJoined(const std::string& key, bool joined) {
  return query(roomNameLike(" AND isJoined = ? ORDER BY roomId DESC"), {JQIMLikeContains(key), joined ? 1 : 0});
}
