/*
 * Turns messages into rows of one SQLite table and back. putRow breaks a message into column and
 * value pairs, feeding either the dictionary of a single upsert or the bound values of a burst;
 * parseResult rebuilds the message from a row joined with its sender's name, so the two must agree
 * on type numbers, column names and archive format. Writers find a row by messageId and targetId
 * together, and storing a message leaves isDelete alone, so one marked as removed stays hidden
 * when it is stored again. List queries pass their conditions to listing, which sorts by timeMs, a
 * number derived from the time text on write. The class adds no fields of its own: its state is
 * the database, reached through the blocks of the base class.
 */
#include "JQIMMsgDB.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "JQIMDateHelper.h"
#include "JQIMFileHelper.h"
#include "JQIMRecords.h"
#include "foundation/Log.h"

namespace {

// Names the table for the burst statements and the upsert's insert; the join and the other
// statements spell it out, so a rename has to cover both.
const char* kTable = "userMsgTable";

// putRow also writes refId, targetId, channel, timeMs, fileID and suffix, and the listings filter
// on isDelete. None of these is in this list, so a table fresh from it cannot take a message until
// the migrations have run.
const char* kCreateColumns =
    "(messageId TEXT,time TEXT,text TEXT,type integer,audioDuration float,chatType integer,state integer,"
    "fromUser TEXT,fromJid TEXT,toUser TEXT,toJid TEXT,isSender integer,localUrl TEXT,remoteUrl TEXT,"
    "fileName TEXT,address TEXT,latitude float,longitude float,addressImage blob,thumbImage blob,originImage blob,"
    "imageSize TEXT,thumbSecret TEXT,remoteThumbUrl TEXT,senderName TEXT,photoUrl TEXT,secret TEXT,fileSize TEXT,"
    "srvTmpl blob,ext blob,primary key (messageId));";
// The migrations add the later columns and key the message table by id and conversation
// (202612280000000_message_key.sql); the room table keeps this form.

// Messages of senders without a name row stay unlisted, except the login user's own: a
// sent message writes the partner's row, not the sender's. Followed by the conditions.
const char* kSelect =
    "SELECT userMsgTable.*, msgRefTable.userId AS userId, msgRefTable.userName AS userName, "
    "msgRefTable.headUrl AS headUrl FROM userMsgTable LEFT JOIN msgRefTable ON userMsgTable.fromUser = "
    "msgRefTable.userId WHERE (msgRefTable.userId IS NOT NULL OR userMsgTable.isSender = 1) AND ";

// A row's columns go to a sink, sink(column, value), each column once: a dictionary for
// rowValues, the bound values of one statement for a burst.
template <class Sink>
void putText(Sink& d, const char* col, std::optional<std::string> v) {
  // An absent text sends no column at all, so an update leaves the stored value as it is; an empty
  // text is a value and overwrites it.
  if (v) d(col, ns::Value(std::move(*v)));
}
template <class Sink>
void putValue(Sink& d, const char* col, const ns::Value& v) {
  // Null is skipped like an absent text. Other kinds are turned into text, as the column
  // (fileSize) is declared TEXT.
  if (v.isNull()) return;
  d(col, v.isText() ? v : ns::Value(v.stringValue()));
}

// The columns every file-bearing kind fills alike; the image's path is derived from its
// name on read, so it is not stored.
template <class Sink>
void putMedia(Sink& d, const JQIMMediaMessage& p, bool withLocalUrl) {
  putText(d, "fileName", p.fileName());
  putText(d, "remoteUrl", p.remoteUrl());
  // Images pass false here: their path may not be stored, while video, audio and file messages
  // keep theirs.
  if (withLocalUrl) putText(d, "localUrl", p.localUrl());
  putText(d, "secret", p.secret());
  putText(d, "thumbSecret", p.thumbSecret());
  putValue(d, "fileSize", p.fileSize());
}

// Gives "{640, 480}" for 640 by 480, and "{0.5, 2}" for 0.5 by 2.
std::string sizeText(double w, double h) {
  auto num = [](double x) {
    char buf[64];
    // Whole numbers are printed in full, since %g keeps six digits and would turn 1234567 into
    // 1.23457e+06. The bound keeps the result to 15 digits, well inside the buffer; larger values,
    // fractions and NaN take the %g branch.
    if (std::floor(x) == x && std::fabs(x) < 1e15)
      std::snprintf(buf, sizeof buf, "%.0f", x);
    else
      std::snprintf(buf, sizeof buf, "%g", x);
    return std::string(buf);
  };
  return "{" + num(w) + ", " + num(h) + "}";
}

// The keys written here are those itemFromValue reads back, so they change together or stored
// items lose the field. An absent field leaves no key.
ns::Value itemToValue(const JQIMSrvRichItem& it) {
  ns::Dictionary d;
  auto put = [&](const char* k, const OptText& v) {
    if (v) d.set(k, *v);
  };
  put("title", it.title);
  put("contentDescription", it.contentDescription);
  put("attrDescription", it.attrDescription);
  put("url", it.url);
  put("picUrl", it.picUrl);
  if (it.ext) d.set("ext", *it.ext);
  return ns::Value(std::move(d));
}

// The result is never null: a value that is no dictionary gives an item with no fields set, so an
// array read back keeps its length and positions.
JQIMSrvRichItemRef itemFromValue(const ns::Value& v) {
  auto it = std::make_shared<JQIMSrvRichItem>();
  const ns::Dictionary* d = v.ifDictionary();
  if (!d) return it;
  auto get = [&](const char* k) -> OptText {
    const ns::Value* x = d->find(k);
    // A missing key and a value of another kind both read as absent; ext below is taken whatever
    // its kind.
    if (!x || !x->isText()) return std::nullopt;
    return x->text();
  };
  it->title = get("title");
  it->contentDescription = get("contentDescription");
  it->attrDescription = get("attrDescription");
  it->url = get("url");
  it->picUrl = get("picUrl");
  if (const ns::Value* e = d->find("ext")) it->ext = *e;
  return it;
}

ns::Value limitValue(int64_t n) { return ns::Value(n); }

}  // namespace

namespace {

// The wire time exactly as the formatter writes it, "2026-01-01T08:00:00.000+0800", read
// without the date library (every stored message has one, and the library's parser costs
// more than storing the row); nullopt for any other text, which the library reads.
std::optional<int64_t> wireTimeMs(std::string_view t) {
  // The length is tested first, which makes the fixed positions used here and below valid to read.
  if (t.size() != 28 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
      t[19] != '.' || (t[23] != '+' && t[23] != '-'))
    return std::nullopt;
  // num does not stop at a non-digit: it clears ok and goes on with a meaningless number, which is
  // dropped when ok is tested before any arithmetic on the date.
  bool ok = true;
  auto num = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (t[i] < '0' || t[i] > '9') ok = false;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  const int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), sec = num(17, 2),
            ms = num(20, 3), oh = num(24, 2), om = num(26, 2);
  // Month lengths of a common year; the check below adds leap as 0 or 1 for February. The month is
  // tested before the table is indexed with it.
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 and 2024 are leap years, 1900 and 2026 are not.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // Before 1600 the library counts in the Julian calendar of those years: left to it.
  if (!ok || y < 1600 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] + (mo == 2 && leap) || h > 23 || mi > 59 ||
      sec > 59 || oh > 23 || om > 59)
    return std::nullopt;
  // Days since 1970-01-01 of the (Gregorian) date.
  const int yy = y - (mo <= 2);
  // The Gregorian calendar repeats every 400 years, or 146097 days. Years count from March, so
  // January and February belong to the year before and a leap day comes last. The year is at least
  // 1599 here, so plain division rounds the right way.
  const int era = yy / 400;
  const int yoe = yy - era * 400;
  // Day of the year counted from March 1: March 1 gives (0 + 2) / 5 + 0 = 0, January 1 gives (1530
  // + 2) / 5 + 0 = 306. Integer division spreads the 30 and 31 day months correctly.
  const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The constant makes 1970-01-01 day 0. Traced: year 1969 from March gives era 4, yoe 369, doy
  // 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  const int64_t days = int64_t{era} * 146097 + doe - 719468;
  // A zone ahead of UTC is positive and is subtracted below: +0800 gives 480 minutes, or 28800000
  // ms.
  const int64_t offset = (int64_t{oh} * 60 + om) * 60000 * (t[23] == '-' ? -1 : 1);
  // The sum runs in 64 bits because days is 64-bit; milliseconds since 1970 do not fit in 32. For
  // 2026-01-01T08:00:00.000+0800, days is 20454 and the result 1767225600000, which is midnight
  // UTC of that day.
  return ((days * 24 + h) * 60 + mi) * 60000 + int64_t{sec} * 1000 + ms - offset;
}

// The archive of an empty extension dictionary, which most messages store.
const ns::Data& emptyExtArchive() {
  // Built on the first call and then shared; C++ makes that first initialisation happen once even
  // when threads race to it, and the reference stays valid until the program ends.
  static const ns::Data archive = JQIMArchive(ns::Value(ns::Dictionary()));
  return archive;
}

}  // namespace

// Tries the fixed wire form first and the library for the rest. The library's seconds are a
// double, so the product is rounded: truncating could lose a millisecond when it lands just below
// the whole number.
std::optional<int64_t> JQIMMessageTimeMs(const std::string& timeText) {
  if (auto ms = wireTimeMs(timeText)) return ms;
  auto d = JQIMDateHelper::stringToDate(timeText);
  if (!d) return std::nullopt;
  return static_cast<int64_t>(std::llround(d->secondsSince1970 * 1000.0));
}

// updateMsgTime binds this, so a time that cannot be read clears timeMs instead of leaving the
// number of the previous text, or a 0 that would read as 1970.
ns::Value JQIMTimeMsValue(const std::string& timeText) {
  auto ms = JQIMMessageTimeMs(timeText);
  return ms ? ns::Value(*ms) : ns::Value();
}

void JQIMMsgDB::creatTable() {
  JQIMFileHelper::fileIsExist(dbPath());
  inDatabase([&](JQIMDatabase& db) {
    creatMsgTable(db, "userMsgTable");
    creatMsgTable(db, "roomMsgTable");
  });
}

void JQIMMsgDB::creatMsgTable(JQIMDatabase& db, const std::string& tableName) {
  // The name is joined into the SQL, where a parameter cannot stand for a table, so the two known
  // names are let through and any other does nothing.
  if (tableName != "userMsgTable" && tableName != "roomMsgTable") return;
  // An existing table is left as it is, so a change to the column list reaches new files alone;
  // existing ones need a migration. A failure is logged and the index statements still run.
  if (!db.executeUpdate("create table if not exists " + tableName + " " + kCreateColumns))
    ns::logLine("创建消息表失败");
  db.executeUpdate("create index if not exists id1 on " + tableName + "(fromUser);");
  db.executeUpdate("create index if not exists id2 on " + tableName + "(toUser);");
  db.executeUpdate("create index if not exists id3  on " + tableName + "(fromJid);");
  db.executeUpdate("create index if not exists id4 on " + tableName + "(toJid);");
}

// The class decides which stored columns can be read back, so a new type needs a case both here
// and in putRow. Types 6 and 8 share a class, and an unknown type gives a plain message, which
// keeps its row readable.
JQIMMessageRef JQIMMsgDB::getMsgInstance(int64_t type) {
  switch (type) {
    case 1: return std::make_shared<JQIMImageMessage>();
    case 2: return std::make_shared<JQIMVideoMessage>();
    case 3: return std::make_shared<JQIMAudioMessage>();
    case 4: return std::make_shared<JQIMLocationMessage>();
    case 5: return std::make_shared<JQIMFileMessage>();
    case 6:
    case 8: return std::make_shared<JQIMSrvRichMessage>();
    case 7: return std::make_shared<JQIMSrvTmplMessage>();
    default: return std::make_shared<JQIMMessage>();
  }
}

namespace {

// The one place that decides a message's columns. Which ones come out, and in what order, depends
// on the type and on the optional fields that are set, which is why insertMsgs compares the names
// before it uses its statements again. messageId and targetId are sent for each message, as the
// upsert needs them for its key.
template <class Sink>
void putRow(const JQIMMessage& m, Sink& d) {
  d("messageId", m.messageId());
  std::string time = m.time();
  d("time", time);
  putText(d, "text", m.text());
  d("type", m.type());
  d("chatType", m.chatUserType());
  putText(d, "fromUser", m.fromUser());
  d("fromJid", m.fromJid());
  putText(d, "toUser", m.toUser());
  d("toJid", m.toJid());
  d("isSender", m.isSender() ? 1 : 0);
  d("state", m.state());
  ns::Dictionary ext = m.ext();
  // Written even when empty, so storing a message again with no extension data replaces the stored
  // dictionary; the optional texts around it keep their old value instead.
  d("ext", ext.empty() ? emptyExtArchive() : JQIMArchive(ns::Value(std::move(ext))));
  putText(d, "refId", m.refId());
  d("targetId", m.targetId());
  putText(d, "senderName", m.senderName());
  d("channel", m.channel());
  if (auto ms = JQIMMessageTimeMs(time)) d("timeMs", *ms);

  // The type number picks the case and the cast checks that the object fits it. When they
  // disagree, the row gets the common columns alone.
  switch (m.type()) {
    case 1:
      if (auto p = dynamic_cast<const JQIMImageMessage*>(&m)) {
        putMedia(d, *p, false);
        d("imageSize", sizeText(p->imageWidth(), p->imageHeight()));
        putText(d, "remoteThumbUrl", p->remoteThumbUrl());
      }
      break;
    case 2:
      if (auto p = dynamic_cast<const JQIMVideoMessage*>(&m)) putMedia(d, *p, true);
      break;
    case 3:
      if (auto p = dynamic_cast<const JQIMAudioMessage*>(&m)) {
        putMedia(d, *p, true);
        d("audioDuration", p->audioDuration());
      }
      break;
    case 4:
      if (auto p = dynamic_cast<const JQIMLocationMessage*>(&m)) {
        putText(d, "address", p->address());
        d("latitude", p->latitude());
        d("addressImage", ns::Data());
        d("longitude", p->longitude());
      }
      break;
    case 5:
      if (auto p = dynamic_cast<const JQIMFileMessage*>(&m)) {
        putMedia(d, *p, true);
        putText(d, "fileID", p->fileID());
        putText(d, "suffix", p->suffix());
      }
      break;
    case 6:
    case 8:
      if (auto p = dynamic_cast<const JQIMSrvRichMessage*>(&m)) {
        // Null entries are dropped, and an absent list is stored as an empty array, so it reads
        // back as an empty list rather than none.
        ns::Array items;
        if (auto list = p->items())
          for (auto& it : *list)
            if (it) items.push_back(itemToValue(*it));
        d("srvTmpl", JQIMArchive(ns::Value(std::move(items))));
      }
      break;
    case 7:
      if (auto p = dynamic_cast<const JQIMSrvTmplMessage*>(&m)) {
        // Without an item the column is not sent, so an update keeps the stored template.
        if (auto it = p->item()) d("srvTmpl", JQIMArchive(itemToValue(*it)));
      }
      break;
    default:
      break;
  }
}

}  // namespace

ns::Dictionary JQIMMsgDB::rowValues(const JQIMMessage& m) {
  ns::Dictionary d;
  auto sink = [&](const char* col, ns::Value v) { d.set(col, std::move(v)); };
  putRow(m, sink);
  return d;
}

void JQIMMsgDB::insertMsg(const JQIMMessageRef& msg, JQIMDatabase& db) {
  if (!msg) return;
  ns::Dictionary values = rowValues(*msg);
  // An upsert: a message stored again keeps its removal mark and the columns the new
  // record leaves empty, instead of the whole row being replaced. A message is its id within
  // its conversation: another conversation's message of the same id is another row.
  std::string sets;
  // The two key columns belong in the WHERE, not in the SET. Each other column binds by its own
  // name, as in "time=:time,type=:type", so the order of the keys does not matter.
  for (const auto& key : values.keys()) {
    if (key == "messageId" || key == "targetId") continue;
    if (!sets.empty()) sets += ",";
    sets += key + "=:" + key;
  }
  if (!db.executeUpdateNamed("UPDATE userMsgTable SET " + sets + " WHERE messageId=:messageId AND targetId=:targetId",
                             values))
    return;
  // SQLite counts the rows an update matches even when their values stay the same, so 0 means
  // there is no such row. The count belongs to the latest statement on this connection and must be
  // read before another one runs. An update that fails has already returned, without trying the
  // insert.
  if (db.changes() == 0) insertOrReplace(values, db, kTable);
}

void JQIMMsgDB::insertMsgs(const JQIMMessageList& msgs, JQIMDatabase& db) {
  // A message's columns go straight into the statements' values (the rowValues columns, in
  // their order), without a dictionary for each row. A burst is mostly new messages or
  // mostly stored ones (a history fetched again), so each message is first written the way
  // the one before it was: a new message by one insert (ignored when its key is taken), a
  // stored one by the upsert's update (followed by the insert when it finds nothing). The
  // statements of the last message's columns are kept: messages of one kind share them.
  std::vector<const char*> names, last;
  std::string insert, replace, update;
  // lastStored starts false, so the first message is tried as new. For the sequence new, new,
  // stored, stored, new, the statements are insert, insert, insert and update, update, update and
  // replace: seven in place of the nine that update-then-insert would take for...
  bool known = false, lastStored = false;
  ns::Array values;
  auto sink = [&](const char* col, ns::Value v) {
    names.push_back(col);
    values.push_back(std::move(v));
  };
  for (auto& m : msgs) {
    if (!m) continue;
    names.clear();
    values.clear();
    putRow(*m, sink);
    // The column names are the writer's own constants: the same pointers for the same kind.
    if (names != last) {
      // Different pointers may still hold the same text, since equal literals written in two
      // places need not share an address. Comparing the texts then avoids building the statements
      // again.
      bool same = names.size() == last.size();
      for (size_t i = 0; same && i < names.size(); ++i) same = std::strcmp(names[i], last[i]) == 0;
      last = names;
      if (!same) {
        known = true;
        std::string cols, marks, sets, key, target;
        // Numbered parameters: the update binds the same values, the key in its WHERE.
        for (size_t i = 0; i < names.size(); ++i) {
          const char* c = names[i];
          // For the columns messageId, time, targetId the marks are ?1, ?2, ?3, and the update
          // reads "SET time=?2 WHERE messageId=?1 AND targetId=?3". Insert and update can
          // therefore bind one array in one order.
          const std::string mark = "?" + std::to_string(i + 1);
          known = known && JQIMIsKnownColumn(kTable, c);
          cols += (i ? "," : "") + std::string(c);
          marks += (i ? "," : "") + mark;
          if (std::strcmp(c, "messageId") == 0)
            key = mark;
          else if (std::strcmp(c, "targetId") == 0) target = mark;
          else
            sets += (sets.empty() ? "" : ",") + std::string(c) + "=" + mark;
        }
        // The update needs both parts of the key and at least one column to set; without them the
        // message goes through insertMsg.
        known = known && !key.empty() && !target.empty() && !sets.empty();
        const std::string into = std::string(kTable) + " (" + cols + ") values (" + marks + ")";
        insert = "insert or ignore into " + into;
        replace = "insert or replace into " + into;
        update =
            std::string("UPDATE ") + kTable + " SET " + sets + " WHERE messageId=" + key + " AND targetId=" + target;
      }
    }
    // The flag describes the current set of columns and holds for following messages with the same
    // set. This path leaves lastStored as it was.
    if (!known) {
      insertMsg(m, db);
      continue;
    }
    if (!lastStored) {
      // Ignored: the key is stored (any other constraint the upsert's insert meets as before).
      if (!db.executeUpdate(insert, values) || db.changes() != 0) continue;
      lastStored = true;
      // The insert was ignored, so the row should be there to update. If none matches, some other
      // constraint stopped the insert, and the replace settles it as insertOrReplace would.
      if (db.executeUpdate(update, values) && db.changes() == 0) db.executeUpdate(replace, values);
    } else if (db.executeUpdate(update, values)) {
      // Finding nothing switches back to insert-first for the next message. When the update itself
      // fails, this is not reached and the guess stays.
      lastStored = db.changes() != 0;
      if (!lastStored) db.executeUpdate(replace, values);
    }
  }
}

void JQIMMsgDB::insertMsg(const JQIMMessageRef& msg) {
  if (!msg) return;
  // Both statements of the upsert in one unit, so no other writer comes between them.
  inTransaction([&](JQIMDatabase& db) { insertMsg(msg, db); });
}

// One transaction covers the burst, so it is committed once, and no other writer can come between
// an ignored insert and the update that follows it.
void JQIMMsgDB::insertMsgs(const JQIMMessageList& msgs) {
  inTransaction([&](JQIMDatabase& db) { insertMsgs(msgs, db); });
}

// The row stays, marked. putRow does not write isDelete, so the same message fetched again does
// not reappear. An id that is not stored is left without a mark; insertADeleteMsg covers that
// case.
void JQIMMsgDB::removeMsg(const JQIMMessageRef& msg) {
  if (!msg) return;
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("UPDATE userMsgTable SET isDelete = 1 WHERE messageId = ? AND targetId = ?",
                          {msg->messageId(), msg->targetId()}))
      logFailure("失败", db);
  });
}

void JQIMMsgDB::removeMsgs(const JQIMMessageList& msgs) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& m : msgs) {
      if (!m) continue;
      // A failure is logged and the loop goes on to the remaining messages.
      if (!db.executeUpdate("UPDATE userMsgTable SET isDelete = 1 WHERE messageId = ? AND targetId = ?",
                            {m->messageId(), m->targetId()}))
        logFailure("失败", db);
    }
  });
}

// Marks the whole conversation with this user, both directions, since targetId names the
// conversation and not the sender. It touches the rows stored at this moment.
void JQIMMsgDB::removeUserMsg(const JQIMUser& user) {
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("UPDATE userMsgTable SET isDelete = ? WHERE targetId = ?", {1, user.userID()}))
      logFailure("失败", db);
  });
}

// Room messages share the table with those between users; the room id in targetId tells them
// apart.
void JQIMMsgDB::removeRoomMsg(const JQIMRoom& room) {
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("UPDATE userMsgTable SET isDelete = ? WHERE targetId = ?", {1, room.roomId()}))
      logFailure("失败", db);
  });
}

// Writes the fields a transfer changes, chosen by type, and the state for each type. The arguments
// are pushed in the order of the question marks: state first, the key last.
void JQIMMsgDB::updateMsg(const JQIMMessageRef& msg) {
  if (!msg) return;
  std::string sql;
  ns::Array args;
  args.push_back(msg->state());
  if (auto p = std::dynamic_pointer_cast<JQIMImageMessage>(msg); p && msg->type() == 1) {
    sql = "UPDATE userMsgTable SET state = ?, remoteUrl = ?, remoteThumbUrl = ?, thumbSecret = ?, secret = ?";
    // An absent value is bound as null and clears the column, unlike in putRow, where it leaves
    // the stored value. The message passed in must therefore carry the links and secrets that are
    // to be kept.
    args.push_back(JQIMTextOrNull(p->remoteUrl()));
    args.push_back(JQIMTextOrNull(p->remoteThumbUrl()));
    args.push_back(JQIMTextOrNull(p->thumbSecret()));
    args.push_back(JQIMTextOrNull(p->secret()));
  } else if (msg->type() == 2 || msg->type() == 3 || msg->type() == 5) {
    // These stay null when the object is not a media message, and the update then clears fileSize
    // and remoteUrl.
    ns::Value size;
    OptText remote;
    if (auto p = std::dynamic_pointer_cast<JQIMMediaMessage>(msg)) {
      size = p->fileSize();
      remote = p->remoteUrl();
    }
    sql = "UPDATE userMsgTable SET state = ?, fileSize = ?, remoteUrl = ?, secret = ?";
    args.push_back(size.isNull() ? ns::Value() : ns::Value(size.stringValue()));
    args.push_back(JQIMTextOrNull(remote));
    args.push_back(JQIMTextOrNull(msg->secret()));
  } else {
    sql = "UPDATE userMsgTable SET state = ?";
  }
  sql += " WHERE messageId = ? AND targetId = ?";
  args.push_back(msg->messageId());
  args.push_back(msg->targetId());
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate(sql, args)) logFailure("失败", db);
  });
}

// Writes the state alone, for media messages too; links and sizes go through updateMsg.
void JQIMMsgDB::updateMsgs(const JQIMMessageList& msgs) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& m : msgs) {
      if (!m) continue;
      if (!db.executeUpdate("UPDATE userMsgTable SET state = ? WHERE messageId = ? AND targetId = ?",
                            {m->state(), m->messageId(), m->targetId()}))
        logFailure("失败", db);
    }
  });
}

// Moves the messages still marked as sending to the given state, in all conversations and with
// removed ones included. Messages in another state are untouched.
void JQIMMsgDB::updateAllMsgSendState(int64_t state) {
  inTransaction([&](JQIMDatabase& db) {
    if (!db.executeUpdate("UPDATE userMsgTable SET state = ? WHERE state = ?", {state, JQIMMsgStateSending}))
      logFailure("失败", db);
  });
}

void JQIMMsgDB::updateMsgExt(const JQIMMessageRef& msg) {
  if (!msg) return;
  // Packed before the transaction opens, so the database is not held meanwhile. The dictionary
  // replaces the stored one as a whole, without merging, and has the form parseResult expects.
  ns::Data ext = JQIMArchive(ns::Value(msg->ext()));
  inTransaction([&](JQIMDatabase& db) {
    if (!db.executeUpdate("UPDATE userMsgTable SET ext = ? WHERE messageId = ? AND targetId = ?",
                          {ext, msg->messageId(), msg->targetId()}))
      logFailure("失败", db);
  });
}

void JQIMMsgDB::updateMsgRefId(const JQIMMessageRef& msg) {
  if (!msg) return;
  inTransaction([&](JQIMDatabase& db) {
    // A message without a refId clears the stored one.
    if (!db.executeUpdate("UPDATE userMsgTable SET refId = ? WHERE messageId = ? AND targetId = ?",
                          {JQIMTextOrNull(msg->refId()), msg->messageId(), msg->targetId()}))
      logFailure("失败", db);
  });
}

void JQIMMsgDB::updateMsgState(const JQIMMessageRef& msg) {
  if (!msg) return;
  inTransaction([&](JQIMDatabase& db) {
    if (!db.executeUpdate("UPDATE userMsgTable SET state = ? WHERE messageId = ? AND targetId = ?",
                          {msg->state(), msg->messageId(), msg->targetId()}))
      logFailure("失败", db);
  });
}

void JQIMMsgDB::updateMsgTime(const JQIMMessageRef& msg) {
  if (!msg) return;
  std::string time = msg->time();
  inTransaction([&](JQIMDatabase& db) {
    // Both columns change in one statement: listings sort by timeMs, so a new text alone would
    // leave the message at its old place.
    if (!db.executeUpdate("UPDATE userMsgTable SET time = ?, timeMs = ? WHERE messageId = ? AND targetId = ?",
                          {time, JQIMTimeMsValue(time), msg->messageId(), msg->targetId()}))
      logFailure("失败", db);
  });
}

void JQIMMsgDB::insertADeleteMsg(const JQIMMessageRef& msg) {
  if (!msg) return;
  // Marks the id in its conversation; a stored message keeps its other columns.
  inTransaction([&](JQIMDatabase& db) {
    // The mark follows the message, so this can also take a removal back.
    int64_t del = msg->isDelete() ? 1 : 0;
    if (!db.executeUpdate("UPDATE userMsgTable SET isDelete = ? WHERE messageId = ? AND targetId = ?",
                          {del, msg->messageId(), msg->targetId()})) {
      logFailure("失败", db);
      return;
    }
    // With no row to mark, one is made from the key and the mark alone. When the message itself
    // arrives later, the upsert fills in its columns and leaves isDelete, so it stays hidden.
    if (db.changes() == 0)
      insertOrReplace({{"messageId", msg->messageId()}, {"targetId", msg->targetId()}, {"isDelete", del}}, db, kTable);
  });
}

// ---- reading ----

JQIMMessageRef JQIMMsgDB::parseResult(const JQIMRow& row, JQIMDatabase&) {
  int64_t type = JQIMRowInt(row, "type");
  int64_t chatType = JQIMRowInt(row, "chatType");
  // The class has to be chosen before the loop, because the loop sets the fields on this object.
  auto msg = getMsgInstance(type);
  for (const auto& [key, value] : row) {
    // chatType is set through its own setter after the loop, the three joined columns are handled
    // at the end, and timeMs merely repeats the time text as a number.
    if (key == "chatType" || key == "userId" || key == "userName" || key == "headUrl" || key == "timeMs") continue;
    if (key == "ext") {
      auto v = JQIMUnarchive(value);
      if (v && v->isDictionary()) msg->setValue(*v, "ext");
    } else if (key == "srvTmpl") {
      auto v = JQIMUnarchive(value);
      if (!v) continue;
      // The shape must fit the class: an array for the list kinds, a dictionary for the template
      // kind. Any other pairing leaves the message without items.
      if (auto rich = std::dynamic_pointer_cast<JQIMSrvRichMessage>(msg); rich && v->isArray()) {
        auto items = std::make_shared<std::vector<JQIMSrvRichItemRef>>();
        for (auto& x : v->array()) items->push_back(itemFromValue(x));
        rich->setItems(items);
      } else if (auto tmpl = std::dynamic_pointer_cast<JQIMSrvTmplMessage>(msg); tmpl && v->isDictionary()) {
        tmpl->setItem(itemFromValue(*v));
      }
    } else if (key == "addressImage" || key == "thumbImage" || key == "originImage") {
      // Images are never kept in the database.
    } else if (key == "latitude" || key == "longitude" || key == "address") {
      // The select returns every column for each row, so messages of other kinds carry these
      // columns too and pass over them.
      if (auto loc = std::dynamic_pointer_cast<JQIMLocationMessage>(msg)) {
        if (key == "address")
          loc->setAddress(JQIMRowOptText(row, "address"));
        else if (key == "latitude")
          loc->setLatitude(value.doubleValue());
        else
          loc->setLongitude(value.doubleValue());
      }
    } else {
      // The remaining columns are set under their own names, so a column added to the table
      // reaches the message here unless it joins the ones skipped above.
      msg->setValue(value, key);
    }
  }
  msg->setChatUserType(chatType);
  // A sender without a name row (the login user's own messages, before anything wrote one)
  // keeps the name and picture stored with the message.
  if (JQIMRowOptText(row, "userId")) {
    // This has to follow the loop, which has just set the stored senderName and photoUrl: the
    // current name and picture replace them, so old messages show a sender's new name.
    OptText userName = JQIMRowOptText(row, "userName");
    msg->setTargetName(userName);
    msg->setPhotoUrl(JQIMRowOptText(row, "headUrl"));
    msg->setSenderName(userName);
  }
  return msg;
}

// The condition is joined into the SQL as text, so callers pass fixed text there and put values in
// args, in the order of its question marks. The limit comes last.
JQIMMessageList JQIMMsgDB::listing(JQIMDatabase& db, const std::string& where, ns::Array args, int64_t limit,
                                   bool hasLimit) {
  // messageId is the key of the message table and userId that of the sender names, so the
  // join gives one row per message without grouping (which would defeat the index).
  std::string sql = std::string(kSelect) + where;
  // Messages of the same millisecond fall back to rowid, the later row counting as newer. SQLite
  // puts null below any number, so rows without timeMs come after the dated ones here.
  sql += " ORDER BY userMsgTable.timeMs DESC, userMsgTable.rowid DESC";
  // SQLite reads a negative LIMIT as no limit, so a negative count passed with hasLimit returns
  // everything that matches.
  if (hasLimit) {
    sql += " LIMIT ?";
    args.push_back(limitValue(limit));
  }
  JQIMMessageList out;
  auto rows = db.executeQuery(sql, args);
  // The query takes the newest rows first so that the limit keeps them, and this loop turns them
  // round: of times 1 to 5 with limit 3 it reads 5, 4, 3 and returns 3, 4, 5.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) out.push_back(parseResult(*it, db));
  return out;
}

JQIMMessageList JQIMMsgDB::queryMsgByTargetId(const std::string& targetId) { return queryMsgByTargetId(targetId, 15); }

JQIMMessageList JQIMMsgDB::queryMsgByTargetId(const std::string& targetId, int64_t count) {
  JQIMMessageList out;
  inReadDatabase([&](JQIMDatabase& db) {
    out = listing(db, "userMsgTable.targetId = ? AND userMsgTable.isDelete = 0", {targetId}, count, true);
  });
  return out;
}

// The channel comes before the count: ("alice", 2, 20) asks for the newest 20 of channel 2.
JQIMMessageList JQIMMsgDB::queryMsgByTargetId(const std::string& targetId, int64_t channel, int64_t count) {
  JQIMMessageList out;
  inReadDatabase([&](JQIMDatabase& db) {
    out = listing(db, "userMsgTable.targetId = ? AND userMsgTable.isDelete = 0 AND userMsgTable.channel = ?",
                  {targetId, channel}, count, true);
  });
  return out;
}

JQIMMessageList JQIMMsgDB::queryHisMessageByTargetId(const std::string& targetId, int64_t s, int64_t e) {
  JQIMMessageList out;
  inDatabase([&](JQIMDatabase& db) {
    out = listing(db,
                  "userMsgTable.targetId = ? AND userMsgTable.isDelete = 0 AND CAST(userMsgTable.refId AS INTEGER) "
                  "BETWEEN ? AND ?",
                  {targetId, s, e}, 0, false);
  });
  return out;
}

JQIMMessageList JQIMMsgDB::queryHisMessageByTargetId_timestamp(const std::string& targetId, double t, int64_t count) {
  ns::Date d = JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(t);
  // Compared as whole milliseconds, the unit of the column. The bound itself is excluded, so
  // passing the time of the oldest message shown does not return that message again.
  int64_t ms = static_cast<int64_t>(std::llround(d.secondsSince1970 * 1000.0));
  JQIMMessageList out;
  inDatabase([&](JQIMDatabase& db) {
    out = listing(db, "userMsgTable.targetId = ? AND userMsgTable.isDelete = 0 AND userMsgTable.timeMs < ?",
                  {targetId, ms}, count, true);
  });
  return out;
}

// Removed messages are found as well, as there is no test of isDelete. Null means no such row, or
// a received message whose sender has no name row.
JQIMMessageRef JQIMMsgDB::queryMsgById(const std::string& messageId, const std::string& targetId) {
  JQIMMessageRef out;
  inDatabase([&](JQIMDatabase& db) {
    auto rows = db.executeQuery(std::string(kSelect) +
                                    "userMsgTable.messageId = ? AND userMsgTable.targetId = ? LIMIT 1",
                                {messageId, targetId});
    if (!rows.empty()) out = parseResult(rows.front(), db);
  });
  return out;
}

// Among several messages that are equally the user's own or not, the row stored last wins.
JQIMMessageRef JQIMMsgDB::queryMsgById(const std::string& messageId) {
  JQIMMessageRef out;
  inDatabase([&](JQIMDatabase& db) {
    auto rows = db.executeQuery(
        std::string(kSelect) +
            "userMsgTable.messageId = ? ORDER BY userMsgTable.isSender DESC, userMsgTable.rowid DESC LIMIT 1",
        {messageId});
    if (!rows.empty()) out = parseResult(rows.front(), db);
  });
  return out;
}

std::set<std::pair<std::string, std::string>> JQIMMsgDB::storedMsgKeys(
    const std::vector<std::pair<std::string, std::string>>& keys) {
  std::set<std::pair<std::string, std::string>> out;
  // An empty list returns without opening a database block.
  if (keys.empty()) return out;
  inDatabase([&](JQIMDatabase& db) {
    // Reads the table without the name join or a test of isDelete, so removed messages and those
    // of unnamed senders count as stored, although a listing would not show them.
    for (const auto& key : keys)
      if (!db.executeQuery("SELECT 1 FROM userMsgTable WHERE messageId = ? AND targetId = ? LIMIT 1",
                           {key.first, key.second})
               .empty())
        out.insert(key);
  });
  return out;
}

JQIMMessageRef JQIMMsgDB::queryLastMsgByTargetId(const std::string& targetId) {
  JQIMMessageRef out;
  inDatabase([&](JQIMDatabase& db) {
    auto list = listing(db, "userMsgTable.targetId = ? AND userMsgTable.isDelete = 0", {targetId}, 1, true);
    // The limit is 1, so the list holds one message or none; with none, the result stays null.
    if (!list.empty()) out = list.back();
  });
  return out;
}

JQIMMessageList JQIMMsgDB::queryHisMessage(int64_t count) {
  JQIMMessageList out;
  // A count of -1 means no limit. The messages are the newest across all conversations.
  inDatabase([&](JQIMDatabase& db) { out = listing(db, "userMsgTable.isDelete = 0", {}, count, count != -1); });
  return out;
}

JQIMMessageList JQIMMsgDB::queryHisMessageContain(const std::string& key, int64_t limit) {
  JQIMMessageList out;
  inDatabase([&](JQIMDatabase& db) {
    // The pattern and the escape clause belong together and must both be used. SQLite's LIKE
    // ignores case for ASCII letters, and a message without text does not match.
    out = listing(db, std::string("userMsgTable.text LIKE ?") + kJQIMLikeEscape + " AND userMsgTable.isDelete = 0",
                  {JQIMLikeContains(key)}, limit, limit != -1);
  });
  return out;
}

JQIMMessageList JQIMMsgDB::queryTargetHisMessage(const std::string& targetId, const std::string& key, int64_t limit) {
  JQIMMessageList out;
  inDatabase([&](JQIMDatabase& db) {
    out = listing(db,
                  std::string("userMsgTable.text LIKE ?") + kJQIMLikeEscape +
                      " AND userMsgTable.isDelete = 0 AND userMsgTable.targetId = ?",
                  {JQIMLikeContains(key), targetId}, limit, limit != -1);
  });
  return out;
}

double JQIMMsgDB::queryLastMsgTime() {
  double out = 0;
  inDatabase([&](JQIMDatabase& db) {
    // Null sorts last in descending order, so the row has no timeMs just when none of the rows has
    // one; its time text is then parsed instead. Without the name join, messages of unnamed
    // senders count too.
    auto rows = db.executeQuery("SELECT timeMs, time FROM userMsgTable ORDER BY timeMs DESC LIMIT 1");
    if (rows.empty()) return;
    const ns::Value& ms = rows.front().get("timeMs");
    if (ms.isInteger()) {
      // Dividing by 1000.0 keeps the fraction: 1767225600500 gives 1767225600.5 seconds.
      out = static_cast<double>(ms.integerValue()) / 1000.0;
    } else if (auto parsed = JQIMMessageTimeMs(JQIMRowText(rows.front(), "time"))) {
      out = static_cast<double>(*parsed) / 1000.0;
    }
  });
  return out;
}
