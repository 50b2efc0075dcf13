/*
 * Keeps one SQLite row per conversation, holding its newest message, unread count, reminder and
 * pin. Messages are first turned into rows, then merged into converseTable by targetUser; a
 * message that belongs to a folder also refreshes a row for that folder. Names and head images for
 * display live in msgRefTable and are joined in on reading. Methods that take a JQIMDatabase run
 * inside the caller's database block or transaction, while the others open their own. A folder's
 * unread count is not kept in its row but summed from its members when read.
 */
#include "JQIMConverseDB.h"

#include <filesystem>

#include "JQIMFileHelper.h"
#include "JQIMModelContext.h"
#include "JQIMStringHelper.h"
#include "foundation/Log.h"

namespace {

// The inner join hides a conversation until msgRefTable has a row for its targetUser, so a writer
// that wants a new conversation listed must see to both tables. The aliases userName and headUrl
// are the column names parseConverseRow reads.
const char* kJoin =
    "SELECT converseTable.*, msgRefTable.userName AS userName, msgRefTable.headUrl AS headUrl FROM converseTable "
    "INNER JOIN msgRefTable ON msgRefTable.userId = converseTable.targetUser";
// Pinned rows first (a row without the flag is not pinned), then by the moment; the text
// only orders rows whose text never parsed.
const char* kOrder =
    " ORDER BY (converseTable.isToTop IS 1) DESC, converseTable.timeMs DESC, converseTable.time DESC";

int64_t folderCode() { return JQIMModelContext::shareInstance().getUserType("folder"); }

// The literal text "null" counts as empty too, so a folder field holding "null" neither creates a
// folder row nor triggers folder upkeep on removal.
bool emptyText(const std::optional<std::string>& s) { return !s || s->empty() || *s == "null"; }

}  // namespace

void JQIMConverseDB::creatTable() {
  JQIMFileHelper::fileIsExist(dbPath());
  inDatabase([&](JQIMDatabase& db) {
    // An existing table is left as it is, so editing this column list has no effect on databases
    // already created.
    db.executeUpdate(
        "CREATE TABLE IF NOT EXISTS converseTable (time TEXT,text TEXT,type integer,msgCount integer default "
        "0,chatType integer,isToTop integer,targetUser TEXT,isSender integer,targetUserName TEXT,isRemind "
        "integer,ext blob,refId text,primary key (targetUser));");
    db.executeUpdate("CREATE INDEX IF NOT EXISTS targetUserIndex ON converseTable(targetUser);");
  });
}

// Moves the conversations of an older database file, found beside the current one, into this store
// and then deletes that file. Without such a file it does nothing, so it can be called repeatedly.
void JQIMConverseDB::importOlderConverseFile() {
  namespace fs = std::filesystem;
  std::string older = (fs::path(dbPath()).parent_path() / "JQIMConverseDataBase.sqlite").string();
  std::error_code ec;
  if (!fs::exists(older, ec)) return;
  JQIMConverseList rows;
  {
    auto db = JQIMDatabase::open(older, openOptions(), true);
    // A file that cannot be opened stays on disk and can be tried again by a later call.
    if (!db) return;
    for (auto& r : db->executeQuery("SELECT * FROM converseTable")) rows.push_back(parseRs(r, *db));
  }
  // The rows go through the usual merge, so a conversation already present keeps its message when
  // the imported one is older.
  inTransaction([&](JQIMDatabase& db) {
    for (auto& r : rows) insertConverse(r, db);
  });
  for (const char* suffix : {"", "-wal", "-shm"}) {
    // A missing -wal or -shm file is not an error for fs::remove and logs nothing.
    fs::remove(older + suffix, ec);
    if (ec) ns::logLine("删除失败：" + ec.message());
  }
}

// Looks through the extension's "remind" array for an entry whose jid is the logged-in user or the
// message's toUser. With login "rita" and entries "bob" and "rita", the second entry gives true.
// Entries that are not dictionaries or lack a text jid are passed over, and a missing list means
// no reminder.
bool JQIMConverseDB::isRemind(const JQIMMessage& msg) {
  ns::Dictionary ext = msg.ext();
  const ns::Value* list = ext.find("remind");
  if (!list || !list->isArray()) return false;
  auto login = JQIMFileHelper::loginUserName();
  std::string toUser = msg.toUser().value_or("");
  for (const auto& e : list->array()) {
    if (!e.isDictionary()) continue;
    const ns::Value* jid = e.dictionary().find("jid");
    if (!jid || !jid->isText()) continue;
    const std::string& j = jid->text();
    if (login && j == *login) return true;
    if (!toUser.empty() && j == toUser && (!login || j != *login)) return true;
  }
  return false;
}

JQIMConverseRef JQIMConverseDB::getConverseMsg(const JQIMMessageRef& msg) {
  if (!msg) return nullptr;
  // A message that is already a conversation row comes back as the same object, not a copy. Later
  // changes to the row, such as the reminder or a zeroed count, are then visible to the caller.
  if (auto row = std::dynamic_pointer_cast<JQIMConverseMessage>(msg)) return row;
  auto row = std::make_shared<JQIMConverseMessage>();
  row->setTime(msg->time());
  row->setText(msg->text());
  row->setChatUserType(msg->chatUserType());
  row->setType(msg->type());
  row->setIsRemind(isRemind(*msg));
  row->setTargetUser(msg->targetId());
  row->setTargetUserName(msg->targetName());
  row->setExt(msg->ext());
  row->setRefId(msg->refId());
  row->setIsSender(msg->isSender());
  row->setChannel(msg->channel());
  row->setFolder(msg->folder());
  row->setIsPoint(msg->isPoint());
  return row;
}

// Besides answering whether the row exists, this carries a stored reminder over to the row passed
// in. It must therefore run before the row's values are bound for writing.
bool JQIMConverseDB::isConvserExisted(const JQIMConverseRef& row, JQIMDatabase& db) {
  auto rows = db.executeQuery("SELECT isRemind FROM converseTable WHERE targetUser = ?",
                              {row->targetUser().value_or("")});
  if (rows.empty()) return false;
  // Without this an ordinary message after a reminder would clear it: stored 1 and incoming 0 are
  // written back as 1. The flag is never lowered here; resetConverseCountById does that.
  if (JQIMRowInt(rows.front(), "isRemind") == 1) row->setIsRemind(true);
  return true;
}

// Merges one row into its conversation. An existing row gets a new message and an adjusted count
// but keeps its stored chatType and isToTop; a new row takes all its values from the argument. It
// does not touch msgRefTable, so callers add that row where they need it.
void JQIMConverseDB::insertConverse(const JQIMConverseRef& row, JQIMDatabase& db) {
  if (!row) return;
  std::string target = row->targetUser().value_or("");
  bool exists = isConvserExisted(row, db);
  ns::Data ext = JQIMArchive(ns::Value(row->ext()));
  ns::Value name = JQIMTextOrNull(row->targetUserName());
  std::string time = row->time();
  if (exists) {
    // The row shows its conversation's newest message: one older than the row's (the same
    // messages come by the server's conversation load and by the stream, in either order)
    // leaves the row's message as it is and still counts below. A message without a
    // readable time replaces it, as before.
    const ns::Value timeMs = JQIMTimeMsValue(time);
    // With a stored timeMs of 2000, a message at 1500 changes nothing here, while one at 2000 or
    // 2500 replaces the message. timeMs is bound three times, once to be stored and twice for the
    // condition, so the argument order must follow the question marks.
    if (!db.executeUpdate(
            "UPDATE converseTable SET text = ?, type = ?, isSender = ?, targetUserName = ?, time = ?, timeMs = ?, "
            "isRemind = ?, ext = ?, refId = ?, channel = ?, folder = ? WHERE targetUser = ? AND "
            "(? IS NULL OR timeMs IS NULL OR timeMs <= ?)",
            {JQIMTextOrNull(row->text()), row->type(), row->isSender() ? 1 : 0, name, time, timeMs,
             row->isRemind() ? 1 : 0, ext, JQIMTextOrNull(row->refId()), row->channel(), row->folder(), target, timeMs,
             timeMs}))
      logFailure("更新会话失败", db);
    // Three cases, independent of the time check above: a message without isPoint clears the
    // count, a received one adds 1, and one the user sent leaves it alone. From 4 they give 0, 5
    // and 4.
    if (!row->isPoint())
      db.executeUpdate("UPDATE converseTable SET msgCount = 0 WHERE targetUser = ?", {target});
    else if (!row->isSender())
      db.executeUpdate("UPDATE converseTable SET msgCount = msgCount + 1 WHERE targetUser = ?", {target});
  } else {
    // For other rows the count brought by the argument is stored as it is, with nothing added.
    if (row->isSender() || !row->isPoint()) row->setMsgCount(0);
    if (!db.executeUpdate(
            "INSERT INTO converseTable (time, timeMs, text, type, chatType, isSender, targetUser, targetUserName, "
            "msgCount, isToTop, isRemind, ext, refId, channel, folder) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {time, JQIMTimeMsValue(time), JQIMTextOrNull(row->text()), row->type(), row->chatUserType(), row->isSender() ? 1 : 0,
             target, name, row->msgCount(), row->isToTop() ? 1 : 0, row->isRemind() ? 1 : 0, ext,
             JQIMTextOrNull(row->refId()), row->channel(), row->folder()}))
      logFailure("插入会话失败", db);
  }
}

// Writes the display data that the list queries join in. An absent photo or name is left out of
// the record instead of being set to null.
void JQIMConverseDB::insertConverseInfoToMsgRefDB(const JQIMConverseRef& row, JQIMDatabase& db) {
  if (!row) return;
  ns::Dictionary rec;
  rec.set("userId", row->targetUser().value_or(""));
  if (auto p = row->photoUrl()) rec.set("headUrl", *p);
  if (auto n = row->targetUserName()) rec.set("userName", *n);
  insertOrReplace(rec, db, "msgRefTable");
}

// Builds or refreshes the folder's own row from a message filed in it, so the folder shows that
// message's text and time. Name, picture and key come from the "folder" dictionary in the
// extension. Rows without a usable folder name are ignored.
void JQIMConverseDB::insertFloderConverse(const JQIMConverseRef& row, JQIMDatabase& db) {
  if (!row || emptyText(row->folder())) return;
  ns::Dictionary ext = row->ext();
  const ns::Value* f = ext.find("folder");
  ns::Dictionary folder = (f && f->isDictionary()) ? f->dictionary() : ns::Dictionary();
  // Gives nothing for a missing or non-text entry, so malformed folder data falls back like absent
  // data.
  auto text = [&](const char* k) -> std::optional<std::string> {
    const ns::Value* v = folder.find(k);
    if (!v || !v->isText()) return std::nullopt;
    return v->text();
  };
  auto frow = std::make_shared<JQIMConverseMessage>();
  // A folder named by the message's folder field when the extension lacks its entry.
  frow->setTargetUser(text("username").value_or(row->folder()));
  frow->setTargetUserName(text("nickname"));
  frow->setPhotoUrl(text("thumbpic"));
  // This type is how sumFolderCount and removeConverse recognise a folder row.
  frow->setChatUserType(folderCode());
  frow->setExt(ext);
  frow->setText(row->text());
  frow->setTime(row->time());
  // Marking the row as sent stops insertConverse from adding to the folder's count; the members
  // carry the unread messages, and counting here as well would double them in queryConverseTotal.
  frow->setIsSender(true);
  frow->setMsgCount(0);
  frow->setChannel(row->channel());
  insertConverse(frow, db);
  // Gives the folder its msgRefTable row; without one the inner join would leave it out of the
  // lists.
  insertConverseInfoToMsgRefDB(frow, db);
}

void JQIMConverseDB::insertConverseByMsg(const JQIMMessageRef& msg) {
  auto row = getConverseMsg(msg);
  // targetUser is the key, so messages without a target would all land in one row with an empty
  // key.
  if (!row || !row->targetUser() || row->targetUser()->empty()) return;
  // The folder gets its msgRefTable row here but the conversation itself does not; it is listed
  // once that row exists.
  inDatabase([&](JQIMDatabase& db) {
    insertFloderConverse(row, db);
    insertConverse(row, db);
  });
}

void JQIMConverseDB::insertConversesByMsgs(const JQIMMessageList& msgs) {
  // Rows are derived before the transaction: a derivation may read through the store.
  JQIMConverseList rows;
  for (auto& m : msgs)
    if (auto r = getConverseMsg(m); r && r->targetUser() && !r->targetUser()->empty()) rows.push_back(r);
  // One transaction covers the whole batch, folder rows included.
  inTransaction([&](JQIMDatabase& db) {
    for (auto& r : rows) {
      insertFloderConverse(r, db);
      insertConverse(r, db);
    }
  });
}

// Writes the row and its display data together, so the conversation can be listed at once. Unlike
// the message variants it creates no folder row.
void JQIMConverseDB::insertConverse(const JQIMConverseRef& row) {
  if (!row) return;
  inDatabase([&](JQIMDatabase& db) {
    insertConverse(row, db);
    insertConverseInfoToMsgRefDB(row, db);
  });
}

void JQIMConverseDB::insertConverses(const JQIMConverseList& rows) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& r : rows) {
      if (!r) continue;
      insertConverse(r, db);
      insertConverseInfoToMsgRefDB(r, db);
    }
  });
}

// Deletes one conversation and adjusts what depends on it, which makes the row's chatUserType, and
// its folder for other rows, matter as well as its targetUser. The msgRefTable row stays.
void JQIMConverseDB::removeConverse(const JQIMConverseRef& row) {
  if (!row) return;
  std::string target = row->targetUser().value_or("");
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("DELETE FROM converseTable WHERE targetUser = ?", {target})) logFailure("删除会话失败", db);
    // Removing a folder keeps the conversations in it but marks them read, so they no longer add
    // to the unread total.
    if (row->chatUserType() == folderCode()) {
      db.executeUpdate("UPDATE converseTable SET msgCount = 0 WHERE folder = ?", {target});
    } else if (!emptyText(row->folder())) {
      // Asked after the delete, so the removed conversation cannot be picked. If others remain in
      // the folder, its row takes the text of the newest; if none do, the folder row goes too.
      auto rest = db.executeQuery("SELECT text FROM converseTable WHERE folder = ? ORDER BY timeMs DESC, time DESC LIMIT 1",
                                  {row->folder()});
      if (!rest.empty())
        db.executeUpdate("UPDATE converseTable SET text = ? WHERE targetUser = ?",
                         {rest.front().get("text"), row->folder()});
      else
        db.executeUpdate("DELETE FROM converseTable WHERE targetUser = ?", {row->folder()});
    }
  });
}

// Works from the id alone, so unlike removeConverse it leaves folder rows and members' counts as
// they are. The batch removers below behave the same way.
void JQIMConverseDB::removeAConverse(const std::string& targetUser) {
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("DELETE FROM converseTable WHERE targetUser = ?", {targetUser})) logFailure("失败", db);
  });
}

void JQIMConverseDB::removeUserConverses(const std::vector<std::shared_ptr<JQIMUser>>& users) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& u : users)
      if (u && !db.executeUpdate("DELETE FROM converseTable WHERE targetUser = ?", {u->userID()}))
        logFailure("失败", db);
  });
}

void JQIMConverseDB::removeRoomConverses(const std::vector<std::shared_ptr<JQIMRoom>>& rooms) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& r : rooms)
      if (r && !db.executeUpdate("DELETE FROM converseTable WHERE targetUser = ?", {r->roomId()}))
        logFailure("失败", db);
  });
}

void JQIMConverseDB::removeConverses(const JQIMConverseList& rows) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& r : rows)
      if (r && !db.executeUpdate("DELETE FROM converseTable WHERE targetUser = ?", {r->targetUser().value_or("")}))
        logFailure("失败", db);
  });
}

// Empties converseTable only; the names and images in msgRefTable remain.
void JQIMConverseDB::clearConverse() {
  inTransaction([&](JQIMDatabase& db) {
    if (!db.executeUpdate("DELETE FROM converseTable")) logFailure("失败", db);
  });
}

void JQIMConverseDB::resetConverseCountById(const std::string& targetUser) {
  inDatabase([&](JQIMDatabase& db) {
    // Clearing isRemind along with the count matters because insertConverse would otherwise keep
    // carrying the old reminder forward.
    if (!db.executeUpdate("UPDATE converseTable SET msgCount = 0, isRemind = 0 WHERE targetUser = ?", {targetUser}))
      logFailure("更新失败", db);
  });
}

// Stores the given count as an absolute value, where insertConverse adds to it. For a folder row
// the stored value is replaced by the members' sum on reading.
void JQIMConverseDB::updateConvserCount(const JQIMConverseRef& row) {
  if (!row) return;
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("UPDATE converseTable SET msgCount = ? WHERE targetUser = ?",
                          {row->msgCount(), row->targetUser().value_or("")}))
      logFailure("更新失败", db);
  });
}

void JQIMConverseDB::updateConvsersCount(const JQIMConverseList& rows) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& r : rows)
      if (r && !db.executeUpdate("UPDATE converseTable SET msgCount = ? WHERE targetUser = ?",
                                 {r->msgCount(), r->targetUser().value_or("")}))
        logFailure("更新失败", db);
  });
}

// Rewrites the shown message of an existing conversation and never creates one. There is no time
// comparison as in insertConverse, so an older message replaces a newer one too; the unread count,
// reminder and extension stay as stored.
void JQIMConverseDB::updateConverse(const JQIMMessageRef& msg) {
  auto row = getConverseMsg(msg);
  if (!row) return;
  std::string time = row->time();
  inDatabase([&](JQIMDatabase& db) {
    // Called for the existence check; the reminder it may set on the row is not written by this
    // update.
    if (!isConvserExisted(row, db)) return;
    if (!db.executeUpdate(
            "UPDATE converseTable SET text = ?, type = ?, isSender = ?, targetUserName = ?, time = ?, timeMs = ? "
            "WHERE targetUser = ?",
            {JQIMTextOrNull(row->text()), row->type(), row->isSender() ? 1 : 0,
             JQIMTextOrNull(row->targetUserName()), time, JQIMTimeMsValue(time), row->targetUser().value_or("")}))
      logFailure("更新失败", db);
  });
}

void JQIMConverseDB::updateConverseNickName(const JQIMConverseRef& row) {
  if (!row) return;
  inDatabase([&](JQIMDatabase& db) {
    const ns::Value name = JQIMTextOrNull(row->targetUserName());
    const std::string target = row->targetUser().value_or("");
    if (!db.executeUpdate("UPDATE converseTable SET targetUserName = ? WHERE targetUser = ?", {name, target}))
      logFailure("更新失败", db);
    // The lists take the partner's name from its sender-name row: renamed there too (an
    // existing row only, its head image kept), or the list kept the old name.
    if (!db.executeUpdate("UPDATE msgRefTable SET userName = ? WHERE userId = ?", {name, target}))
      logFailure("更新失败", db);
  });
}

void JQIMConverseDB::updateConverseIsToTop(const JQIMConverseRef& row) {
  if (!row) return;
  inDatabase([&](JQIMDatabase& db) {
    // kOrder sorts on this value, so the next list read shows the conversation in its new place.
    if (!db.executeUpdate("UPDATE converseTable SET isToTop = ? WHERE targetUser = ?",
                          {row->isToTop() ? 1 : 0, row->targetUser().value_or("")}))
      logFailure("更新失败", db);
  });
}

namespace {
// One reader for stored rows and statement rows alike; a folder's count is summed apart.
template <class Row>
JQIMConverseRef parseConverseRow(const Row& r, JQIMEmptyExtBytes* emptyExt = nullptr) {
  auto row = std::make_shared<JQIMConverseMessage>();
  row->setTime(JQIMRowOptText(r, "time"));
  row->setChatUserType(JQIMRowInt(r, "chatType"));
  row->setIsSender(JQIMRowInt(r, "isSender") != 0);
  row->setText(JQIMRowOptText(r, "text"));
  row->setTargetUser(JQIMRowOptText(r, "targetUser"));
  row->setMsgCount(JQIMRowInt(r, "msgCount"));
  row->setIsToTop(JQIMRowBool(r, "isToTop"));
  row->setIsRemind(JQIMRowBool(r, "isRemind"));
  // The name comes from the joined msgRefTable column, not from converseTable.targetUserName,
  // which is why a rename has to reach both tables.
  row->setTargetUserName(JQIMRowOptText(r, "userName"));
  row->setPhotoUrl(JQIMRowOptText(r, "headUrl"));
  row->setChannel(JQIMRowInt(r, "channel"));
  row->setFolder(JQIMRowText(r, "folder"));
  // Extension bytes that cannot be unarchived leave the row's extension unset and do not reject
  // the row.
  if (auto ext = JQIMUnarchiveDictionary(r.get("ext"), emptyExt)) row->setExt(std::move(*ext));
  return row;
}

// A folder row counts the unread messages of the conversations in it.
void sumFolderCount(const JQIMConverseRef& row, JQIMDatabase& db) {
  if (row->chatUserType() != folderCode()) return;
  // total() yields a floating-point 0.0 when no row matches, where sum() would yield NULL, hence
  // doubleValue and the cast. Members with counts 2 and 3 give 5.0, stored as 5.
  auto sum = db.executeQuery("SELECT total(msgCount) AS n FROM converseTable WHERE folder = ?",
                             {row->targetUser().value_or("")});
  row->setMsgCount(sum.empty() ? 0 : static_cast<int64_t>(sum.front().get("n").doubleValue()));
}
}  // namespace

JQIMConverseRef JQIMConverseDB::parseRs(const JQIMRow& r, JQIMDatabase& db) {
  auto row = parseConverseRow(r);
  sumFolderCount(row, db);
  return row;
}

// Common path of the list reads: join, optional condition, fixed order, then the folder sums. The
// where text goes into the statement unchanged, so values belong in args, in the order of their
// question marks.
JQIMConverseList JQIMConverseDB::list(JQIMDatabase& db, const std::string& where, const ns::Array& args) {
  std::string sql = kJoin;
  if (!where.empty()) sql += " WHERE " + where;
  sql += kOrder;
  JQIMConverseList out;
  JQIMEmptyExtBytes emptyExt;
  // Read straight from the statement (no dictionary a row); the folders' sums query the
  // connection, so they come after the rows.
  const bool read =
      db.forEachRow(sql, args, [&](const JQIMStatementRow& r) { out.push_back(parseConverseRow(r, &emptyExt)); });
  // A query that fails part way gives no rows, as a failed query always has.
  if (!read) out.clear();
  for (const auto& row : out) sumFolderCount(row, db);
  return out;
}

// Goes through inReadDatabase, unlike the key search and the single lookup below, which use
// inDatabase.
JQIMConverseList JQIMConverseDB::readList(const std::string& where, const ns::Array& args) {
  JQIMConverseList out;
  inReadDatabase([&](JQIMDatabase& db) { out = list(db, where, args); });
  return out;
}

JQIMConverseList JQIMConverseDB::queryConverseByKey(const std::string& key) {
  JQIMConverseList out;
  std::string p = JQIMLikeContains(key);
  inDatabase([&](JQIMDatabase& db) {
    // Matches the key anywhere in the display name or the id. The pattern is bound twice, once for
    // each LIKE, and each LIKE needs the escape clause that goes with JQIMLikeContains.
    out = list(db,
               std::string("(msgRefTable.userName LIKE ?") + kJQIMLikeEscape + " OR converseTable.targetUser LIKE ?" +
                   kJQIMLikeEscape + ")",
               {p, p});
  });
  return out;
}

// targetUser is the primary key, so at most one row can match. Null also comes back for a stored
// conversation that has no msgRefTable row.
JQIMConverseRef JQIMConverseDB::queryAConverseByTargetUser(const std::string& targetUser) {
  JQIMConverseList out;
  inDatabase([&](JQIMDatabase& db) { out = list(db, "converseTable.targetUser = ?", {targetUser}); });
  return out.empty() ? nullptr : out.front();
}

JQIMConverseList JQIMConverseDB::queryConverse() { return readList("", {}); }
JQIMConverseList JQIMConverseDB::queryConverseByChatUserType(int64_t t) {
  return readList("converseTable.chatType = ?", {t});
}
JQIMConverseList JQIMConverseDB::queryConverseByChannelType(int64_t c) {
  return readList("converseTable.channel = ?", {c});
}
JQIMConverseList JQIMConverseDB::queryConverseByFloder(const std::optional<std::string>& folder) {
  // No folder is searched as empty text, which finds rows stored with an empty folder but not
  // those where the column is NULL.
  return readList("converseTable.folder = ?", {folder.value_or("")});
}
JQIMConverseList JQIMConverseDB::queryConverseInChannelTypes(const std::vector<int64_t>& channels) {
  ns::Array args(channels.begin(), channels.end());
  // The number of placeholders must equal the number of bound channels, so both are taken from the
  // same vector.
  return readList("converseTable.channel IN (" + JQIMPlaceholders(channels.size()) + ")", args);
}

// Adds up the unread counts over the same join as the lists, so conversations hidden there are not
// counted. Stored counts are used: a folder row written with 0 and members with 2 and 3 give 5,
// each message counted once.
int64_t JQIMConverseDB::queryConverseTotal() {
  int64_t n = 0;
  inDatabase([&](JQIMDatabase& db) {
    auto rows = db.executeQuery(
        "SELECT total(converseTable.msgCount) AS n FROM converseTable INNER JOIN msgRefTable ON msgRefTable.userId = "
        "converseTable.targetUser");
    if (!rows.empty()) n = static_cast<int64_t>(rows.front().get("n").doubleValue());
  });
  return n;
}
