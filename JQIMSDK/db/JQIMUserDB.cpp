/*
 * Stores users in userTable with one row per user and friend group, so the same userID can occur
 * several times. Inserts and removals address one row by userID and groupId, while profile and
 * flag updates go by userID and reach each of the user's rows. The sender name and photo are
 * copied to msgRefTable for use with messages. List reads pass through queryList, which parses
 * rows as they are stepped and can leave out the logged-in user. Many of them group by userID to
 * return a user once.
 */
#include "JQIMUserDB.h"

#include <algorithm>

#include "JQIMFileHelper.h"
#include "foundation/Log.h"
#include "JQIMModelContext.h"

namespace {
// Keeps an absent photo address as NULL, so that JQIMRowOptText in the row parser gives it back as
// absent.
ns::Value opt(const std::optional<std::string>& s) { return JQIMTextOrNull(s); }
}  // namespace

void JQIMUserDB::creatTable() {
  JQIMFileHelper::fileIsExist(dbPath());
  inDatabase([&](JQIMDatabase& db) {
    // The key is the pair (userID, groupId). A user in two friend groups has two rows, and the
    // queries further down have to allow for that.
    db.executeUpdate(
        "CREATE TABLE IF NOT EXISTS userTable (jid TEXT,userID TEXT,userName TEXT,nickName TEXT,subscription "
        "TEXT,onlineState TEXT,onlineDescription TEXT,source TEXT,userType integer,isToTop integer,isAcceptPush "
        "integer,isAttention integer,originalPhotoUrl TEXT,thumbPhotoUrl TEXT,userDescription TEXT,groupId "
        "TEXT,groupName TEXT,remark TEXT,pinYin TEXT,primary key (userID,groupId));");
    db.executeUpdate("create index IF NOT EXISTS userIDIndex on userTable(userID,groupId);");
  });
}

// Static and given the open handle, so the free helper updateProfile can call it from inside its
// own block. The name is the one getMsgSenderName chooses for the user, not simply the nickname.
void JQIMUserDB::writeMsgRef(const JQIMUser& u, JQIMDatabase& db) {
  ns::Dictionary row;
  row.set("userId", u.userID());
  row.set("headUrl", u.thumbPhotoUrl());
  row.set("userName", JQIMModelContext::getMsgSenderName(u));
  insertOrReplace(row, db, "msgRefTable");
}

// Looks for the exact pair, so a user known only in another group counts as new and gets a further
// row.
bool JQIMUserDB::isUserExisted(const JQIMUser& u, JQIMDatabase& db) {
  return !db.executeQuery("SELECT userID FROM userTable WHERE userID = ? AND groupId = ? LIMIT 1",
                          {u.userID(), u.groupId()})
              .empty();
}

void JQIMUserDB::insertUser(const JQIMUserRef& user, JQIMDatabase& db) {
  if (!user) return;
  const JQIMUser& u = *user;
  // Archived once, ahead of the choice, because both statements store it.
  ns::Data ext = JQIMArchive(ns::Value(u.userExt()));
  // A stored row is updated instead of replaced, so columns missing from the UPDATE keep their
  // values. One of them is isToTop: it is written on the first insert and afterwards changes only
  // through setUserIsToTop.
  if (isUserExisted(u, db)) {
    if (!db.executeUpdate(
            "UPDATE userTable SET nickName = ?, userName = ?, remark = ?, subscription = ?, onlineState = ?, "
            "onlineDescription = ?, source = ?, userType = ?, originalPhotoUrl = ?, thumbPhotoUrl = ?, "
            "userDescription = ?, isAcceptPush = ?, groupName = ?, isAttention = ?, pinYin = ?, userExt = ?, "
            "isShield = ? WHERE userID = ? AND groupId = ?",
            {u.nickName(), u.userName(), u.remark(), u.subscription(), u.onlineState(), u.onlineDescription(),
             u.source(), u.userType(), opt(u.originalPhotoUrl()), u.thumbPhotoUrl(), u.userDescription(),
             u.isAcceptPush() ? 1 : 0, u.groupName(), u.isAttention() ? 1 : 0, u.pinYin(), ext,
             u.isShield() ? 1 : 0, u.userID(), u.groupId()}))
      logFailure("更新失败", db);
  } else {
    if (!db.executeUpdate(
            "INSERT INTO userTable (userID, nickName, userName, remark, subscription, onlineState, "
            "onlineDescription, source, userType, originalPhotoUrl, thumbPhotoUrl, isToTop, userDescription, "
            "isAcceptPush, groupId, groupName, isAttention, pinYin, userExt, isShield) VALUES "
            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {u.userID(), u.nickName(), u.userName(), u.remark(), u.subscription(), u.onlineState(),
             u.onlineDescription(), u.source(), u.userType(), opt(u.originalPhotoUrl()), u.thumbPhotoUrl(),
             u.isToTop() ? 1 : 0, u.userDescription(), u.isAcceptPush() ? 1 : 0, u.groupId(), u.groupName(),
             u.isAttention() ? 1 : 0, u.pinYin(), ext, u.isShield() ? 1 : 0}))
      logFailure("失败", db);
  }
  // Only users with isAttention set get their sender name and photo copied on insert;
  // updateProfile copies them for any user.
  if (u.isAttention()) writeMsgRef(u, db);
}

void JQIMUserDB::insertUser(const JQIMUserRef& user) {
  inDatabase([&](JQIMDatabase& db) { insertUser(user, db); });
}

void JQIMUserDB::insertUsers(const JQIMUserList& users) {
  inTransaction([&](JQIMDatabase& db) {
    // Runs on the transaction's handle, so if the list repeats a userID and groupId, the second
    // entry finds the first and updates it. Null entries are skipped by insertUser.
    for (auto& u : users) insertUser(u, db);
  });
}

// Takes the caller's handle, so the deletion belongs to the same block or transaction as the rest
// of the removal.
void JQIMUserDB::removeAConverse(const std::string& userId, JQIMDatabase& db) {
  if (!db.executeUpdate("DELETE FROM converseTable WHERE targetUser = ?", {userId})) logFailure("失败", db);
}

namespace {
// Removes one group's row, and the messages and conversation only with the user's last row. If bob
// is in groups A and B, removing him from A leaves his B row and his messages; removing him from B
// afterwards clears both.
void removeOne(JQIMUserDB& self, const JQIMUser& u, JQIMDatabase& db) {
  if (!db.executeUpdate("DELETE FROM userTable WHERE userID = ? AND groupId = ?", {u.userID(), u.groupId()}))
    ns::logLine("失败 " + db.lastErrorMessage());
  // This has to follow the deletion, or it would find the row just being removed. If that deletion
  // failed, the row is still found and the messages are kept.
  bool left = !db.executeQuery("SELECT userID FROM userTable WHERE userID = ? LIMIT 1", {u.userID()}).empty();
  if (!left) {
    db.executeUpdate("DELETE FROM userMsgTable WHERE targetId = ?", {u.userID()});
    self.removeAConverse(u.userID(), db);
  }
}
}  // namespace

void JQIMUserDB::removeUser(const JQIMUserRef& user) {
  if (!user) return;
  inDatabase([&](JQIMDatabase& db) { removeOne(*this, *user, db); });
}

void JQIMUserDB::removeUsers(const JQIMUserList& users) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& u : users)
      if (u) removeOne(*this, *u, db);
  });
}

// Deletes user rows only; messages, conversations and sender names of these users stay.
void JQIMUserDB::cleanUser(int64_t userType) {
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("DELETE FROM userTable WHERE userType = ?", {userType})) logFailure("失败", db);
  });
}

namespace {
// Filters by userID alone, so the new nickname and photos reach the user's row in each group.
// Remark, flags and group are left as stored.
void updateProfile(const JQIMUser& u, JQIMDatabase& db) {
  if (!db.executeUpdate(
          "UPDATE userTable SET nickName = ?, subscription = ?, originalPhotoUrl = ?, thumbPhotoUrl = ? WHERE userID = ?",
          {u.nickName(), u.subscription(), JQIMTextOrNull(u.originalPhotoUrl()), u.thumbPhotoUrl(), u.userID()}))
    ns::logLine("失败 " + db.lastErrorMessage());
  JQIMUserDB::writeMsgRef(u, db);
}
}  // namespace

void JQIMUserDB::updateUser(const JQIMUserRef& user) {
  if (!user) return;
  inDatabase([&](JQIMDatabase& db) { updateProfile(*user, db); });
}

// Same work as updateUser, with the whole list in one transaction and null entries skipped.
void JQIMUserDB::updateUsers(const JQIMUserList& users) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& u : users)
      if (u) updateProfile(*u, db);
  });
}

// Shared by the single-column setters, and changes the user in all groups at once. The column name
// is joined into the SQL as text because it can't be bound, so it must be a fixed literal as in
// the calls below.
void JQIMUserDB::updateByUserId(const char* column, const ns::Value& value, const std::string& userId) {
  std::string sql = std::string("UPDATE userTable SET ") + column + " = ? WHERE userID = ?";
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate(sql, {value, userId})) logFailure("失败", db);
  });
}

void JQIMUserDB::setUserIsToTop(const JQIMUserRef& u) {
  if (u) updateByUserId("isToTop", u->isToTop() ? 1 : 0, u->userID());
}
void JQIMUserDB::updateUserIsAcceptPush(const JQIMUserRef& u) {
  if (u) updateByUserId("isAcceptPush", u->isAcceptPush() ? 1 : 0, u->userID());
}
void JQIMUserDB::updateUserIsShield(const JQIMUserRef& u) {
  if (u) updateByUserId("isShield", u->isShield() ? 1 : 0, u->userID());
}
void JQIMUserDB::updateUserIsAttention(const JQIMUserRef& u) {
  if (u) updateByUserId("isAttention", u->isAttention() ? 1 : 0, u->userID());
}
void JQIMUserDB::updateUserRemark(const JQIMUserRef& u) {
  if (u) updateByUserId("remark", u->remark(), u->userID());
}
void JQIMUserDB::updateUserExt(const JQIMUserRef& u) {
  if (!u) return;
  // Stored in the same archived form as in insertUser, since the row parser expects a dictionary
  // archive in this column.
  ns::Data ext = JQIMArchive(ns::Value(u->userExt()));
  updateByUserId("userExt", ext, u->userID());
}
void JQIMUserDB::updateUserOnlineState(const JQIMUserRef& u) {
  if (!u) return;
  // State, description and source go into one statement, so a row can't end up with the new state
  // beside an old description.
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("UPDATE userTable SET onlineState = ?, onlineDescription = ?, source = ? WHERE userID = ?",
                          {u->onlineState(), u->onlineDescription(), u->source(), u->userID()}))
      logFailure("失败", db);
  });
}
// Turns 'available' into 'unavailable' and leaves other states as they are. The result is true
// only if at least one row changed; a failed statement and nothing to change both give false.
bool JQIMUserDB::forgetOnlineStates() {
  bool changed = false;
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("UPDATE userTable SET onlineState = 'unavailable' WHERE onlineState = 'available'", {})) {
      logFailure("失败", db);
      // Leaves before changes() is read: after a failed statement that count could still belong to
      // an earlier one.
      return;
    }
    changed = db.changes() > 0;
  });
  return changed;
}

// The group name is repeated in each member's row, so renaming a group means updating all rows
// with its groupId.
void JQIMUserDB::updateUserGroupInfo(const JQIMUserGroupRef& g) {
  if (!g) return;
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("UPDATE userTable SET groupName = ? WHERE groupId = ?", {g->groupName(), g->groupId()}))
      logFailure("失败", db);
  });
}

void JQIMUserDB::modifyUserPacket(const JQIMUserRef& u, const JQIMUserGroupRef& g) {
  // Without a target group there is nowhere to move the row: it stays where it is.
  if (!u || !g) return;
  // u supplies the group the row is in now and g the one it moves to, so u must still hold its old
  // groupId when this is called. The object isn't changed here. If the user already has a row in
  // the target group, the primary key makes the UPDATE fail and the old row stays.
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("UPDATE userTable SET groupName = ?, groupId = ? WHERE groupId = ? AND userID = ?",
                          {g->groupName(), g->groupId(), u->groupId(), u->userID()}))
      logFailure("失败", db);
  });
}

namespace {
// One reader for stored rows and statement rows alike.
template <class Row>
JQIMUserRef parseUserRow(const Row& row, JQIMEmptyExtBytes* emptyExt = nullptr) {
  auto u = std::make_shared<JQIMUser>();
  u->setUserID(JQIMRowText(row, "userID"));
  u->setNickName(JQIMRowText(row, "nickName"));
  u->setSubscription(JQIMRowText(row, "subscription"));
  u->setUserDescription(JQIMRowText(row, "userDescription"));
  u->setOriginalPhotoUrl(JQIMRowOptText(row, "originalPhotoUrl"));
  u->setThumbPhotoUrl(JQIMRowText(row, "thumbPhotoUrl"));
  u->setGroupId(JQIMRowText(row, "groupId"));
  u->setGroupName(JQIMRowText(row, "groupName"));
  u->setUserName(JQIMRowText(row, "userName"));
  u->setRemark(JQIMRowText(row, "remark"));
  u->setOnlineState(JQIMRowText(row, "onlineState"));
  // A NULL description leaves the value that a new JQIMUser starts with, instead of overwriting it
  // with an empty text.
  if (auto d = JQIMRowOptText(row, "onlineDescription")) u->setOnlineDescription(*d);
  u->setPinYin(JQIMRowText(row, "pinYin"));
  u->setSource(JQIMRowText(row, "source"));
  u->setUserType(JQIMRowInt(row, "userType"));
  u->setIsToTop(JQIMRowBool(row, "isToTop"));
  u->setIsAcceptPush(JQIMRowBool(row, "isAcceptPush"));
  u->setIsShield(JQIMRowBool(row, "isShield"));
  u->setIsAttention(JQIMRowBool(row, "isAttention"));
  // If the column yields no dictionary, the extension likewise stays as the new object has it.
  if (auto ext = JQIMUnarchiveDictionary(row.get("userExt"), emptyExt)) u->setUserExt(std::move(*ext));
  return u;
}
}  // namespace

JQIMUserRef JQIMUserDB::parseRs(const JQIMRow& row) { return parseUserRow(row); }

// sqlTail follows the table name and is bound from args in order. The logged-in user is dropped
// here in code, after the SQL has run, so a LIMIT in the tail would already have counted that row.
JQIMUserList JQIMUserDB::queryList(const std::string& sqlTail, const ns::Array& args, bool dropLoginUser) {
  JQIMUserList out;
  // Looked up before the database block opens. If no login name is known, nothing is dropped.
  const auto login = dropLoginUser ? JQIMFileHelper::loginUserName() : std::nullopt;
  // One object serves all rows of this query and is handed to the parser for each of them.
  JQIMEmptyExtBytes emptyExt;
  inDatabase([&](JQIMDatabase& db) {
    const bool read = db.forEachRow("SELECT * FROM userTable " + sqlTail, args, [&](const JQIMStatementRow& row) {
      auto u = parseUserRow(row, &emptyExt);
      if (!login || u->userID() != *login) out.push_back(std::move(u));
    });
    // A query that fails part way gives no rows, as a failed query always has.
    if (!read) out.clear();
  });
  return out;
}

JQIMUserRef JQIMUserDB::queryAHisUserByUserId(const std::string& userId) {
  // The user may have a row in several groups; grouping brings them down to one, without saying
  // which. The logged-in user is kept, so that user can be looked up too.
  auto list = queryList("WHERE userID = ? GROUP BY userID LIMIT 1", {userId}, false);
  return list.empty() ? nullptr : list.front();
}
// Same lookup as queryAHisUserByUserId, but through inReadDatabase and without building a list.
// Null means that the user is unknown or that the read failed.
JQIMUserRef JQIMUserDB::readAHisUserByUserId(const std::string& userId) {
  JQIMUserRef out;
  // Every received message asks for its sender: read straight from the statement.
  inReadDatabase([&](JQIMDatabase& db) {
    const bool read = db.forEachRow("SELECT * FROM userTable WHERE userID = ? GROUP BY userID LIMIT 1", {userId},
                                    [&](const JQIMStatementRow& row) { out = parseUserRow(row); });
    if (!read) out = nullptr;
  });
  return out;
}
JQIMUserList JQIMUserDB::queryUsersBy(const std::string& userId) {
  // Without grouping, this returns one entry for each group the user is in, and none for the
  // logged-in user.
  return queryList("WHERE userID = ? ORDER BY userID DESC", {userId}, true);
}
JQIMUserList JQIMUserDB::queryUsersWithRemark() {
  // COALESCE turns a NULL remark into an empty text, so both kinds of missing remark are filtered
  // out.
  return queryList("WHERE COALESCE(remark, '') <> '' ORDER BY userID DESC", {}, true);
}
JQIMUserList JQIMUserDB::queryUserByKey(const std::string& key, int64_t userType) {
  // The escape clause belongs to a single LIKE, so it is built into the piece that is repeated for
  // each of the five columns.
  std::string like = "LIKE ?";
  like += kJQIMLikeEscape;
  std::string p = JQIMLikeContains(key);
  // The parentheses hold the OR terms together. Without them AND would bind only to the pinYin
  // test, and a nickname match would get past the type and isAttention filters. The pattern is
  // bound five times, once for each column.
  return queryList("WHERE (nickName " + like + " OR remark " + like + " OR userName " + like + " OR userID " + like +
                       " OR pinYin " + like + ") AND userType = ? AND isAttention = 1 GROUP BY userID",
                   {p, p, p, p, p, userType}, true);
}
JQIMUserList JQIMUserDB::queryUsersByUserType(int64_t userType) {
  // One row per user, sorted by pinYin; the overload below filters by isAttention as well but sets
  // no order.
  return queryList("WHERE userType = ? GROUP BY userID ORDER BY pinYin ASC", {userType}, true);
}
JQIMUserList JQIMUserDB::queryUsersByUserType(int64_t userType, bool isAttention) {
  return queryList("WHERE userType = ? AND isAttention = ? GROUP BY userID", {userType, isAttention ? 1 : 0}, true);
}
JQIMUserList JQIMUserDB::queryUserBlackList(int64_t userType) {
  // One row a user, and the one that names the user: a user is stored once a friend group
  // (the friend row, with its nickname) and may be stored bare besides (a chat's partner);
  // a grouping would pick either.
  auto rows = queryList("WHERE userType = ? AND isShield = 1 ORDER BY COALESCE(isAttention, 0) DESC, "
                        "(COALESCE(remark, '') <> '' OR COALESCE(nickName, '') <> '') DESC, userID",
                        {userType}, false);
  JQIMUserList out;
  // The first row seen for a userID wins, so the ORDER BY above decides which one is kept. If bob
  // has a row with isAttention 1 and a bare one with 0, the first sorts ahead and the bare one is
  // skipped. Each user is compared with all those kept so far, so the cost grows with the square
  // of the list.
  for (auto& u : rows)
    if (std::none_of(out.begin(), out.end(), [&](const JQIMUserRef& o) { return o->userID() == u->userID(); }))
      out.push_back(std::move(u));
  return out;
}
JQIMUserList JQIMUserDB::queryUserByGroupId(const std::string& groupId, int64_t userType) {
  // No grouping is needed: within one groupId the primary key allows a userID only once. The
  // logged-in user is kept in the list.
  return queryList("WHERE userType = ? AND groupId = ? ORDER BY pinYin DESC", {userType, groupId}, false);
}
int64_t JQIMUserDB::queryUserOnlineStateCount(const std::string& state, const std::string& groupId) {
  int64_t n = 0;
  inDatabase([&](JQIMDatabase& db) {
    // The alias n is the name under which the count is read back below. Within one group each row
    // is a different user, so counting rows counts users.
    auto rows = db.executeQuery("SELECT count(*) AS n FROM userTable WHERE onlineState = ? AND groupId = ?",
                                {state, groupId});
    if (!rows.empty()) n = JQIMRowInt(rows.front(), "n");
  });
  // Stays 0 if the query returned no row.
  return n;
}
