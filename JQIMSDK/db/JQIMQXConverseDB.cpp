/*
 * Derives a conversation row from a message and stores it in converseTable, one row per partner.
 * rowFromMessage works out the partner, then asks the shared store for a room, a last message or a
 * user to get the name and the pinned flag. insertQXConverses derives the rows of a whole list
 * first and only then writes them in one transaction, where insertMsg either adds a row or updates
 * the existing one.
 */
#include "JQIMQXConverseDB.h"

#include "JQIMDBManager.h"
#include "JQIMFileHelper.h"
#include "JQIMModelContext.h"

bool JQIMQXConverseDB::mentionsLoginUser(const JQIMMessage& msg) {
  // Kept in a local because list points into it for the rest of the method.
  ns::Dictionary ext = msg.ext();
  const ns::Value* list = ext.find("remind");
  auto login = JQIMFileHelper::loginUserName();
  if (!list || !list->isArray() || !login) return false;
  for (const auto& e : list->array()) {
    if (!e.isDictionary()) continue;
    // The jid has to equal the login name exactly; entries of another shape are skipped.
    const ns::Value* jid = e.dictionary().find("jid");
    if (jid && jid->isText() && jid->text() == *login) return true;
  }
  return false;
}

// Call it outside a database block, since its look-ups use the store's queue. It returns null for
// a null message or one without a partner.
JQIMConverseRef JQIMQXConverseDB::rowFromMessage(const JQIMMessageRef& msg) {
  if (!msg) return nullptr;
  auto row = std::make_shared<JQIMConverseMessage>();
  row->setTime(msg->time());
  row->setText(msg->text());
  row->setMessageId(msg->messageId());
  row->setChatUserType(msg->chatUserType());
  row->setToUser(msg->toUser());
  row->setToJid(msg->toJid());
  row->setFromUser(msg->fromUser());
  row->setFromJid(msg->fromJid());
  row->setType(msg->type());
  row->setIsRemind(mentionsLoginUser(*msg));
  auto& ctx = JQIMModelContext::shareInstance();
  auto store = JQIMDBManager::shareInstance();
  int64_t kind = msg->chatUserType();
  OptText target;
  if (kind == ctx.getUserType("room") || kind == ctx.getUserType("group")) {
    std::string jid = msg->isSender() ? msg->toJid() : msg->fromJid();
    target = jid.substr(0, jid.find('@'));
    auto room = store ? store->queryARoom(*target) : nullptr;
    if (room) {
      row->setTargetUserName(room->roomName());
      row->setIsToTop(room->isToTop());
    } else {
      row->setTargetUserName(target);
    }
  } else {
    // The name is settled in rising priority: the message's own sender name, then that of the last
    // stored message (or the id if that is empty), then the stored user's name. The id also stands
    // in when no user is stored and the name is missing, empty or the text "null".
    OptText name;
    if (msg->isSender()) {
      target = msg->toUser();
    } else {
      target = msg->fromUser();
      name = msg->senderName();
    }
    if (target && store) {
      if (auto last = store->queryLastMsgByTargetId(*target)) {
        OptText sn = last->senderName();
        name = (sn && !sn->empty()) ? sn : target;
        row->setPhotoUrl(last->photoUrl());
      }
    }
    auto user = (target && store) ? store->queryAHisUserByUserId(*target) : nullptr;
    if (user) {
      name = JQIMModelContext::getMsgSenderName(*user);
      row->setIsToTop(user->isToTop());
    } else if (!name || name->empty() || *name == "null") {
      name = target;
    }
    row->setTargetUserName(name);
  }
  // targetUser is the key of the table, so messages without a partner must not end up sharing one
  // row under an empty key.
  if (!target || target->empty()) return nullptr;
  row->setTargetUser(target);
  return row;
}

JQIMConverseRef JQIMQXConverseDB::getConverseMsg(const JQIMMessageRef& msg) { return rowFromMessage(msg); }
bool JQIMQXConverseDB::isRemind(const JQIMMessage& msg) { return mentionsLoginUser(msg); }

// An existing row keeps its messageId, addresses, msgCount and isToTop from when it was added.
// isRemind is overwritten each time, so a later message without a mention clears it.
void JQIMQXConverseDB::insertMsg(const JQIMConverseRef& row, JQIMDatabase& db) {
  if (!row) return;
  std::string target = row->targetUser().value_or("");
  ns::Value name = JQIMTextOrNull(row->targetUserName());
  std::string time = row->time();
  if (!isConvserExisted(row, db)) {
    if (!db.executeUpdate(
            "INSERT INTO converseTable (messageId, time, timeMs, text, type, chatType, fromUser, fromJid, toUser, "
            "toJid, isSender, targetUser, targetUserName, msgCount, isToTop, isRemind) VALUES "
            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {row->messageId(), time, JQIMTimeMsValue(time), JQIMTextOrNull(row->text()), row->type(), row->chatUserType(),
             JQIMTextOrNull(row->fromUser()), row->fromJid(), JQIMTextOrNull(row->toUser()), row->toJid(),
             row->isSender() ? 1 : 0, target, name, row->msgCount(), row->isToTop() ? 1 : 0,
             row->isRemind() ? 1 : 0}))
      logFailure("失败", db);
    return;
  }
  bool ok;
  // Without text, the stored text and time both stay, so the row keeps its preview and its place.
  // After "reply" at T+1, an empty command message at T+2 changes the type but leaves "reply" and
  // T+1.
  if (row->text() && !row->text()->empty())
    ok = db.executeUpdate(
        "UPDATE converseTable SET text = ?, type = ?, isSender = ?, targetUserName = ?, time = ?, timeMs = ?, "
        "isRemind = ? WHERE targetUser = ?",
        {*row->text(), row->type(), row->isSender() ? 1 : 0, name, time, JQIMTimeMsValue(time),
         row->isRemind() ? 1 : 0, target});
  else
    ok = db.executeUpdate(
        "UPDATE converseTable SET type = ?, isSender = ?, targetUserName = ?, isRemind = ? WHERE targetUser = ?",
        {row->type(), row->isSender() ? 1 : 0, name, row->isRemind() ? 1 : 0, target});
  if (!ok) logFailure("更新失败", db);
}

void JQIMQXConverseDB::insertQXConverses(const JQIMMessageList& msgs) {
  // Derived first: the look-ups read through the store's queue, which the transaction holds.
  JQIMConverseList rows;
  for (auto& m : msgs)
    if (auto r = getConverseMsg(m)) rows.push_back(r);
  inTransaction([&](JQIMDatabase& db) {
    for (auto& r : rows) insertMsg(r, db);
  });
}
