/*
 * Keeps one row per user in msgRefTable with the name and picture address that messages bring
 * along. refRow decides which user a message describes and whether to write at all, and the insert
 * methods store its result. The overloads that take a database run inside a block the caller has
 * opened; the others open one themselves.
 */
#include "JQIMMsgRefDB.h"

#include "JQIMFileHelper.h"
#include "JQIMModelContext.h"

void JQIMMsgRefDB::creatTable() {
  JQIMFileHelper::fileIsExist(dbPath());
  inDatabase([&](JQIMDatabase& db) {
    // The primary key allows one row per user, which is what insertOrReplace builds on. Both
    // statements can be repeated on an existing table.
    db.executeUpdate("create table if not exists msgRefTable (headUrl TEXT,userName TEXT,userId TEXT,primary key (userId));");
    db.executeUpdate("create index  if not exists targetIdIndex on msgRefTable(userId);");
  });
}

namespace {

// The row a message's sender (or recipient) gets; empty texts are left out.
struct JQIMRefRow {
  std::string userId;
  OptText headUrl, userName;
  // Compares all three fields; insertMsgs uses it to recognise a repeated row.
  bool operator==(const JQIMRefRow&) const = default;
  ns::Dictionary values() const {
    ns::Dictionary d;
    d.set("userId", userId);
    if (headUrl) d.set("headUrl", *headUrl);
    if (userName) d.set("userName", *userName);
    return d;
  }
};

OptText nonEmpty(OptText v) { return v && !v->empty() ? v : std::nullopt; }

// The row to write for the message, or nothing.
std::optional<JQIMRefRow> refRow(const JQIMMessageRef& msg, JQIMDatabase& db) {
  if (!msg || !msg->isUpdateSenderInfo()) return std::nullopt;
  // A one-to-one message the user sent describes the recipient. Everything else, room messages
  // included, describes the sender.
  if (msg->isSender() && JQIMModelContext::shareInstance().isUserMsg(*msg)) {
    std::string toUser = msg->toUser().value_or("");
    OptText targetName = msg->targetName();
    // A name equal to the id counts as unknown.
    if (targetName && *targetName != toUser)
      return JQIMRefRow{std::move(toUser), nonEmpty(msg->targetPotoUrl()), nonEmpty(std::move(targetName))};
    // An id-only row is written just for a new user, so a stored name is never overwritten by a
    // message without one.
    auto existing = db.executeQuery("SELECT userId FROM msgRefTable WHERE userId = ?", {toUser});
    if (!existing.empty()) return std::nullopt;
    return JQIMRefRow{std::move(toUser), std::nullopt, std::nullopt};
  }
  return JQIMRefRow{msg->fromUser().value_or(""), nonEmpty(msg->photoUrl()), nonEmpty(msg->senderName())};
}

}  // namespace

void JQIMMsgRefDB::insertMsg(const JQIMMessageRef& msg, JQIMDatabase& db) {
  if (auto row = refRow(msg, db)) insertOrReplace(row->values(), db, "msgRefTable");
}

void JQIMMsgRefDB::insertMsgs(const JQIMMessageList& msgs, JQIMDatabase& db) {
  // A burst is mostly one sender's: writing the row again would replace it with itself.
  std::optional<JQIMRefRow> last;
  for (auto& m : msgs) {
    auto row = refRow(m, db);
    // Compares with the last row written, not with all earlier ones: if a name changes and then
    // changes back within the burst, the third row must be written again.
    if (!row || (last && *row == *last)) continue;
    insertOrReplace(row->values(), db, "msgRefTable");
    last = std::move(row);
  }
}

void JQIMMsgRefDB::insertMsg(const JQIMMessageRef& msg) {
  inDatabase([&](JQIMDatabase& db) { insertMsg(msg, db); });
}

void JQIMMsgRefDB::insertMsgs(const JQIMMessageList& msgs) {
  inTransaction([&](JQIMDatabase& db) { insertMsgs(msgs, db); });
}

// Gives nullopt both for an unknown user and for a row without a name.
std::optional<std::string> JQIMMsgRefDB::queryTargetNameById(const std::string& userId) {
  std::optional<std::string> out;
  inDatabase([&](JQIMDatabase& db) {
    auto rows = db.executeQuery("SELECT userName FROM msgRefTable WHERE userId = ?", {userId});
    if (!rows.empty()) out = JQIMRowOptText(rows.front(), "userName");
  });
  return out;
}

void JQIMMsgRefDB::updateUser(const std::string& userId, const std::optional<std::string>& userName,
                              const std::optional<std::string>& headUrl) {
  ns::Dictionary row;
  row.set("userId", userId);
  // Values not given are left out of the row instead of being set to empty text.
  if (userName) row.set("userName", *userName);
  if (headUrl) row.set("headUrl", *headUrl);
  inDatabase([&](JQIMDatabase& db) { insertOrReplace(row, db, "msgRefTable"); });
}
