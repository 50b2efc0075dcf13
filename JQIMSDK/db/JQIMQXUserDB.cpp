/*
 * Writes users to userTable and searches the stored messages for text. Both kinds of insert go
 * through write, which updates or adds a row and differs only in whether userTypeID is included. A
 * search reads the matching messages inside one database block, completing each with its sender's
 * name and image, and turns them into conversation rows after the block. Methods that take a
 * connection are meant to run inside a block that is already open.
 */
#include "JQIMQXUserDB.h"

#include "JQIMDBManager.h"
#include "JQIMFileHelper.h"
#include "JQIMModelContext.h"
#include "JQIMQXConverseDB.h"
#include "JQIMStringHelper.h"

// isShield is in neither statement, so a stored flag survives. isToTop is set when a row is added
// but not on update, and without withTypeId a stored userTypeID stays too.
void JQIMQXUserDB::write(const JQIMUserRef& user, JQIMDatabase& db, bool withTypeId) {
  if (!user) return;
  const JQIMUser& u = *user;
  ns::Data ext = JQIMArchive(ns::Value(u.userExt()));
  ns::Value typeId = u.msgtypeid();
  // A missing type id is stored as empty text, not as null.
  std::string typeIdText = typeId.isNull() ? "" : typeId.stringValue();
  if (isUserExisted(u, db)) {
    std::string sql =
        "UPDATE userTable SET nickName = ?, userName = ?, remark = ?, subscription = ?, onlineState = ?, "
        "onlineDescription = ?, source = ?, userType = ?, originalPhotoUrl = ?, thumbPhotoUrl = ?, "
        "userDescription = ?, isAcceptPush = ?, groupName = ?, isAttention = ?, pinYin = ?, userExt = ?";
    ns::Array args{u.nickName(), u.userName(), u.remark(), u.subscription(), u.onlineState(), u.onlineDescription(),
                   u.source(), u.userType(), JQIMTextOrNull(u.originalPhotoUrl()), u.thumbPhotoUrl(),
                   u.userDescription(), u.isAcceptPush() ? 1 : 0, u.groupName(), u.isAttention() ? 1 : 0, u.pinYin(),
                   ext};
    // Has to come before the key values, as its ? stands before WHERE: 16 columns, then the type
    // id as the 17th value, then userID and groupId.
    if (withTypeId) {
      sql += ", userTypeID = ?";
      args.emplace_back(typeIdText);
    }
    sql += " WHERE userID = ? AND groupId = ?";
    args.emplace_back(u.userID());
    args.emplace_back(u.groupId());
    if (!db.executeUpdate(sql, args)) logFailure("更新失败", db);
  } else {
    std::string cols =
        "userID, nickName, userName, remark, subscription, onlineState, onlineDescription, source, userType, "
        "originalPhotoUrl, thumbPhotoUrl, isToTop, userDescription, isAcceptPush, groupId, groupName, isAttention, "
        "pinYin, userExt";
    ns::Array args{u.userID(), u.nickName(), u.userName(), u.remark(), u.subscription(), u.onlineState(),
                   u.onlineDescription(), u.source(), u.userType(), JQIMTextOrNull(u.originalPhotoUrl()),
                   u.thumbPhotoUrl(), u.isToTop() ? 1 : 0, u.userDescription(), u.isAcceptPush() ? 1 : 0, u.groupId(),
                   u.groupName(), u.isAttention() ? 1 : 0, u.pinYin(), ext};
    // Values must follow the order of cols. The placeholders are counted from args, so a new
    // column needs an entry in both: 19 without the type id, 20 with it.
    if (withTypeId) {
      cols += ", userTypeID";
      args.emplace_back(typeIdText);
    }
    if (!db.executeUpdate("INSERT INTO userTable (" + cols + ") VALUES (" + JQIMPlaceholders(args.size()) + ")", args))
      logFailure("失败", db);
  }
}

void JQIMQXUserDB::insertUser(const JQIMUserRef& user, JQIMDatabase& db) { write(user, db, false); }
void JQIMQXUserDB::insertmsgTypeidUser(const JQIMUserRef& user, JQIMDatabase& db) { write(user, db, true); }

void JQIMQXUserDB::insertQXUsers(const JQIMUserList& users) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& u : users) insertUser(u, db);
  });
}
void JQIMQXUserDB::insertQXMsgTypeidUsers(const JQIMUserList& users) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& u : users) insertmsgTypeidUser(u, db);
  });
}

// Clears the shield flag on the object whatever the row holds; the table is not changed.
JQIMUserRef JQIMQXUserDB::parseRs2(const JQIMRow& row) {
  auto u = parseRs(row);
  u->setIsShield(false);
  return u;
}

JQIMUserList JQIMQXUserDB::queryQXUsersByUserType(int64_t userType, bool isAttention) {
  JQIMUserList out;
  auto login = JQIMFileHelper::loginUserName();
  inDatabase([&](JQIMDatabase& db) {
    // A user can have a row in several groups; the grouping lists each userID once.
    for (auto& row : db.executeQuery("SELECT * FROM userTable WHERE userType = ? AND isAttention = ? GROUP BY userID",
                                     {userType, isAttention ? 1 : 0})) {
      auto u = parseRs2(row);
      // The login user is left out; with nobody logged in, no one is.
      if (login && u->userID() == *login) continue;
      out.push_back(u);
    }
  });
  return out;
}

// Uses the given connection because parseResult calls it in the middle of a block. Null means
// there is no such user.
JQIMUserRef JQIMQXUserDB::queryAUserById(const std::string& userId, JQIMDatabase& db) {
  auto rows = db.executeQuery("SELECT * FROM userTable WHERE userID = ? GROUP BY userID", {userId});
  return rows.empty() ? nullptr : parseRs2(rows.front());
}

// The type is read first because it decides which message object is created. The other columns are
// then set by column name, apart from chatType, which goes to chatUserType, and srvTmpl and
// timeMs, which are skipped.
JQIMMessageRef JQIMQXUserDB::parseResult(const JQIMRow& row, JQIMDatabase& db) {
  auto msg = getMsgInstance(JQIMRowInt(row, "type"));
  msg->setChatUserType(JQIMRowInt(row, "chatType"));
  for (const auto& [key, value] : row) {
    if (key == "ext") {
      // An ext that doesn't unpack to a dictionary is left unset.
      if (auto v = JQIMUnarchive(value); v && v->isDictionary()) msg->setValue(*v, "ext");
    } else if (key != "srvTmpl" && key != "chatType" && key != "timeMs") {
      msg->setValue(value, key);
    }
  }
  if (auto sender = queryAUserById(msg->fromUser().value_or(""), db)) {
    msg->setSenderName(JQIMModelContext::getMsgSenderName(*sender));
    // An empty image address must not overwrite the one the message already has.
    if (!JQIMStringHelper::isEmpty(ns::Value(sender->thumbPhotoUrl()))) msg->setPhotoUrl(sender->thumbPhotoUrl());
  }
  return msg;
}

bool JQIMQXUserDB::isRemind(const JQIMMessage& msg) { return JQIMQXConverseDB::mentionsLoginUser(msg); }

JQIMConverseRef JQIMQXUserDB::getConverseMsg(const JQIMMessageRef& msg) { return JQIMQXConverseDB::rowFromMessage(msg); }

// Gives one row per matching message, so a partner can appear more than once. Messages without a
// partner drop out after the limit was applied, so the result can be shorter than limit.
JQIMConverseList JQIMQXUserDB::queryQXHisMessageContain(const std::string& key, int64_t limit) {
  JQIMMessageList msgs;
  inDatabase([&](JQIMDatabase& db) {
    // The key is literal text: "50%" finds a real percent sign. Newest first makes the limit keep
    // the latest matches.
    std::string sql = std::string("SELECT * FROM userMsgTable WHERE text LIKE ?") + kJQIMLikeEscape +
                      " ORDER BY timeMs DESC, rowid DESC";
    ns::Array args{JQIMLikeContains(key)};
    if (limit != -1) {
      sql += " LIMIT ?";
      args.emplace_back(limit);
    }
    for (auto& row : db.executeQuery(sql, args)) msgs.push_back(parseResult(row, db));
  });
  // The look-ups of a row go through the store's queue, so they run after the block.
  JQIMConverseList out;
  // Inserting at the front turns the order round: of messages 1, 2, 3 with limit 2 the query
  // yields 3, 2 and the result is 2, 3.
  for (auto& m : msgs)
    if (auto row = getConverseMsg(m)) out.insert(out.begin(), row);
  return out;
}
