/*
 * Exercises the facade's life cycle against database files on disk: when shareInstance builds or
 * refuses, what a rebuild after destroy keeps or resets, how the key gates opening, and how
 * migrations upgrade older tables. Settings, login user and error texts are shared static state,
 * so a test prepares them, and any assets or hand-made older file, before the shareInstance call
 * that opens, creates and migrates. Results are read partly through the facade and partly through
 * separate connections or the command-line tool, which show what really reached the file. Dropping
 * the facade and asking for it again stands for a restart of the app.
 */
#include "JQIMDBManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "JQIMDBTestSupport_test.h"
#include "JQIMDateHelper.h"
#include "JQIMMigration.h"
#include "dispatch/Queue.h"
#include "foundation/AppHome.h"

namespace fs = std::filesystem;

// Divides by 1000.0, not 1000, because the date counts seconds and an integer division would lose
// the milliseconds: 1767229200250 must become 1767229200.25.
std::string timeText(int64_t ms) {
  return JQIMDateHelper::formatDate(ns::Date{static_cast<double>(ms) / 1000.0}, kJQIMWireTimeFormat);
}

namespace {

std::string userFile(const std::string& user) { return ns::documentsDirectory() + "/im/" + user + "/JQIMUserDataBase.sqlite"; }
std::string notifyFile(const std::string& user) {
  return ns::documentsDirectory() + "/im/" + user + "/JQIMNotifyDataBase.sqlite";
}

// Reads one value over a connection of its own, so the answer comes from the file and not from the
// facade. The two bracketed texts keep a file that will not open apart from a query without rows.
// Only the first entry of the row is returned, so each query should select a single column.
std::string queryOne(const std::string& path, const std::string& sql, bool encrypt = false) {
  JQIMDBOpenOptions o;
  o.encrypt = encrypt;
  // The key is that of default settings, so encrypted reads fit only files built with the default
  // passphrase.
  o.passphrase = JQIMDBSettings().passphrase;
  auto d = JQIMDatabase::open(path, o, false);
  if (!d) return "<cannot open>";
  auto row = d->firstRow(sql);
  if (!row || row->empty()) return "<none>";
  return row->begin()->second.stringValue();
}

TEST(JQIMDBManager, OffWithoutLoginUserOrWhenSwitchedOff) {
  useContext();
  EXPECT_EQ(JQIMDBManager::shareInstance(), nullptr);
  // A refused build must leave nothing on disk, not even the parent folder.
  EXPECT_FALSE(fs::exists(ns::documentsDirectory() + "/im"));
  JQIMDBSettings s;
  s.isNeedDB = false;
  JQIMDBManager::setSettings(s);
  loginAs("me");
  EXPECT_EQ(JQIMDBManager::shareInstance(), nullptr);
  EXPECT_FALSE(fs::exists(ns::documentsDirectory() + "/im"));
  JQIMDBManager::setSettings(JQIMDBSettings());
  // The earlier refusals are not remembered: with storage on again and the user still logged in,
  // the next request builds.
  EXPECT_NE(JQIMDBManager::shareInstance(), nullptr);
}

TEST(JQIMDBManager, BuildsFilesQueuesTablesAndMigrationsOnce) {
  useContext();
  loginAs("me");
  auto db = JQIMDBManager::shareInstance();
  ASSERT_TRUE(db);
  // While the login user stays the same, a second request returns the very same object.
  EXPECT_EQ(db, JQIMDBManager::shareInstance());
  EXPECT_EQ(db->queue()->label(), "JQIMStorageQueue");
  EXPECT_EQ(db->queryQueue()->label(), "JQIMStorageQueryQueue");
  EXPECT_NE(db->queue(), db->queryQueue());
  EXPECT_TRUE(fs::exists(userFile("me")));
  EXPECT_TRUE(fs::exists(notifyFile("me")));
  EXPECT_EQ(JQIMDBManager::lastMigrationError(), "");
  // Both files in write-ahead-log mode.
  EXPECT_EQ(queryOne(userFile("me"), "PRAGMA journal_mode;"), "wal");
  EXPECT_EQ(queryOne(notifyFile("me"), "PRAGMA journal_mode;"), "wal");
  for (const char* t : {"userTable", "roomTable", "userGroupTable", "userMsgTable", "roomMsgTable", "msgRefTable",
                        "converseTable"})
    EXPECT_EQ(queryOne(userFile("me"), std::string("SELECT name FROM sqlite_master WHERE name = '") + t + "'"), t);
  EXPECT_EQ(queryOne(notifyFile("me"), "SELECT name FROM sqlite_master WHERE name = 'notifyTable'"), "notifyTable");

  JQIMDBOpenOptions o;
  // This connection stays open across the destroy and rebuild below, so it can read the applied
  // versions again afterwards.
  auto user = JQIMDatabase::open(userFile("me"), o, false);
  auto applied = JQIMSchemaMigrator::appliedVersions(*user);
  // Compared as a whole vector, so a missing, repeated or out-of-order version fails the test. A
  // migration added to the bundle for the user file needs its version added here.
  std::vector<uint64_t> expected{201603000000000ULL, 201603010000000ULL, 201603020000000ULL, 201603030000000ULL,
                                 201603040000000ULL, 201603050000000ULL, 202612150000000ULL, 202612160000000ULL,
                                 202612280000000ULL, 202612280100000ULL};
  EXPECT_EQ(applied, expected);
  auto notify = JQIMDatabase::open(notifyFile("me"), o, false);
  // The notification file keeps its own record of versions and receives only its own set, not
  // those of the user file.
  EXPECT_EQ(JQIMSchemaMigrator::appliedVersions(*notify), std::vector<uint64_t>{201603000000000ULL});

  // A second build (after destroy) applies nothing again and keeps the data.
  db->insertMsg(textMsg("m1", "bob", "me", "hi", 1700000000000));
  // Drops only the shared reference; the local db still holds the old facade.
  JQIMDBManager::destroy();
  auto again = JQIMDBManager::shareInstance();
  ASSERT_TRUE(again);
  // The comparison is meaningful because db keeps the old object alive, so the new one cannot
  // reuse its address.
  EXPECT_NE(again, db);
  EXPECT_EQ(JQIMSchemaMigrator::appliedVersions(*user), expected);
  EXPECT_EQ(again->queryMsgByTargetId("bob").size(), 1u);
}

TEST(JQIMDBManager, FollowsTheLoginUserAndKeepsNamesToOneFolder) {
  useContext();
  loginAs("me");
  auto first = JQIMDBManager::shareInstance();
  ASSERT_TRUE(first);
  first->insertMsg(textMsg("m1", "bob", "me", "hi", 1700000000000));
  // A login name with a parent reference and separators. Used as it stands in a path, it would
  // lead out of the "/im" folder.
  loginAs("../evil/x");
  auto second = JQIMDBManager::shareInstance();
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  // The facade keeps the name exactly as logged in; only the folder derived from it differs.
  EXPECT_EQ(second->userName(), "../evil/x");
  // Message m1 belongs to the first user's file, so the second user must not see it.
  EXPECT_TRUE(second->queryMsgByTargetId("bob").empty());
  // The name is one component below "/im".
  EXPECT_EQ(fs::path(second->msgDB()->dbPath()).parent_path().parent_path(), fs::path(ns::documentsDirectory() + "/im"));
  loginAs("default");
  auto third = JQIMDBManager::shareInstance();
  ASSERT_TRUE(third);
  // An ordinary name is used as the folder name unchanged, so existing folders are found again.
  EXPECT_EQ(third->msgDB()->dbPath(), userFile("default"));
}

// Storage encrypted with the default key, for the login user "me".
JQIMDBSettings encryptedForMe() {
  useContext();
  JQIMDBSettings s;
  s.isNeedDBEncrypt = true;
  JQIMDBManager::setSettings(s);
  loginAs("me");
  // Returned so that a test can read the passphrase, or change one field and apply the settings
  // again.
  return s;
}

TEST(JQIMDBManager, EncryptedFilesNeedTheKey) {
  JQIMDBSettings s = encryptedForMe();
  auto db = JQIMDBManager::shareInstance();
  ASSERT_TRUE(db) << JQIMDBManager::lastOpenError();
  db->insertMsg(textMsg("m1", "bob", "me", "secret text", 1700000000000));
  auto n = std::make_shared<JQIMNotify>();
  n->setNotityId("n1");
  db->insertNotify(n);
  // Both this and the reset are needed: the facade and the tables it owns live until the last
  // reference goes.
  JQIMDBManager::destroy();
  db.reset();

  // The command line opens them with the configured key only.
  std::string key = "PRAGMA key = '" + s.passphrase + "';\n";
  EXPECT_EQ(sqlcipher(userFile("me"), key + "SELECT text FROM userMsgTable;\n"), "secret text\n");
  EXPECT_EQ(sqlcipher(notifyFile("me"), key + "SELECT notityId FROM notifyTable;\n"), "n1\n");
  EXPECT_NE(sqlcipher(userFile("me"), "SELECT text FROM userMsgTable;\n").find("not a database"), std::string::npos);
  // Write-ahead-log mode is stored in the file itself, so a new connection still reports it after
  // the facade is gone.
  EXPECT_EQ(sqlcipher(userFile("me"), key + "PRAGMA journal_mode;\n"), "wal\n");

  // A wrong key is an error, not an empty store.
  s.passphrase = "wrong";
  JQIMDBManager::setSettings(s);
  // The facade was destroyed above and the failed build leaves none behind, so each request in
  // this part tries the file afresh with the settings of that moment.
  EXPECT_EQ(JQIMDBManager::shareInstance(), nullptr);
  EXPECT_EQ(JQIMDBManager::lastOpenError(), "cannot open");
  // So is opening the encrypted file as a plain one.
  JQIMDBManager::setSettings(JQIMDBSettings());
  EXPECT_EQ(JQIMDBManager::shareInstance(), nullptr);
  EXPECT_EQ(JQIMDBManager::lastOpenError(), "cannot open");
  // The right key opens it again with the data.
  s.passphrase = JQIMDBSettings().passphrase;
  // Only the passphrase changed in s; its encryption flag is still on from the helper.
  JQIMDBManager::setSettings(s);
  auto back = JQIMDBManager::shareInstance();
  ASSERT_TRUE(back);
  // The row is still there, so the two failed openings neither replaced nor emptied the file.
  EXPECT_EQ(back->queryMsgByTargetId("bob").size(), 1u);
}

TEST(JQIMDBManager, PlainFilesOpenWithoutKey) {
  useContext();
  loginAs("me");
  auto db = JQIMDBManager::shareInstance();
  ASSERT_TRUE(db);
  db->insertMsg(textMsg("m1", "bob", "me", "plain", 1700000000000));
  // Run while db is still open: the insert blocks until it is stored, and write-ahead logging lets
  // a second process read beside the open connection.
  EXPECT_EQ(sqlcipher(userFile("me"), "SELECT text FROM userMsgTable;\n"), "plain\n");
}

// A presence is that of the connection that told it: a friend the last run left online opens
// offline, until the next connection tells it again.
TEST(JQIMDBManager, AFriendLeftOnlineOpensOffline) {
  useContext();
  loginAs("me");
  auto db = JQIMDBManager::shareInstance();
  ASSERT_TRUE(db);
  for (const auto& [id, state] :
       std::vector<std::pair<std::string, std::string>>{{"bob", "available"}, {"carol", "unavailable"}}) {
    auto u = std::make_shared<JQIMUser>();
    u->setUserID(id);
    u->setNickName(id);
    u->setOnlineState(state);
    db->insertUser(u);
  }
  // Within the same run the stored state is returned as it is, so the change checked below belongs
  // to the next build.
  EXPECT_EQ(db->queryAHisUserByUserId("bob")->onlineState(), "available");
  JQIMDBManager::destroy();
  db.reset();
  auto back = JQIMDBManager::shareInstance();
  ASSERT_TRUE(back);
  // Bob goes from available to unavailable; carol was offline already and must stay so.
  for (const char* id : {"bob", "carol"}) {
    auto u = back->queryAHisUserByUserId(id);
    ASSERT_TRUE(u) << id;
    EXPECT_EQ(u->onlineState(), "unavailable") << id;
    // The nickname shows that the row was kept and only its presence changed.
    EXPECT_EQ(u->nickName(), id);
  }
}

// What a run left sending never had the server's acknowledgement, and nothing sends it after
// the next start: it opens failed (to be sent again), every other state as it was.
TEST(JQIMDBManager, ALineLeftSendingOpensFailedTheOthersAsStored) {
  useContext();
  loginAs("me");
  auto db = JQIMDBManager::shareInstance();
  ASSERT_TRUE(db);
  // Each id names the state it is stored with, so a failing check tells which one went wrong.
  const std::vector<std::pair<std::string, int64_t>> rows = {{"sending", JQIMMsgStateSending},
                                                             {"sent", JQIMMsgStateSent},
                                                             {"failed", JQIMMsgStateFailed},
                                                             {"acked", JQIMMsgStateAcked}};
  for (const auto& [id, state] : rows) {
    auto m = textMsg(id, "me", "bob", "line " + id, 1700000000000, true);
    m->setState(state);
    db->insertMsg(m);
  }
  JQIMDBManager::destroy();
  db.reset();
  // Read between the two runs: the row still holds the sending value, 2, so the change to failed
  // is made by the next build and not by closing.
  EXPECT_EQ(queryOne(userFile("me"), "SELECT state FROM userMsgTable WHERE messageId = 'sending'"), "2");

  auto back = JQIMDBManager::shareInstance();
  ASSERT_TRUE(back);
  // Only the first entry differs from what was stored; the other three guard against an update
  // that touches every row.
  const std::map<std::string, int64_t> opened = {{"sending", JQIMMsgStateFailed},
                                                 {"sent", JQIMMsgStateSent},
                                                 {"failed", JQIMMsgStateFailed},
                                                 {"acked", JQIMMsgStateAcked}};
  for (const auto& [id, state] : opened) {
    // Looked up under "bob" because the messages go from "me" to him, which makes him the
    // conversation's target.
    auto m = back->queryMsgById(id, "bob");
    ASSERT_TRUE(m) << id;
    EXPECT_EQ(m->state(), state) << id;
  }
}

// Gives each test a private, writable copy of the migration bundle. SetUp stops short of calling
// shareInstance, since a test must first write its extra files: the build that follows is what
// reads the folder.
class MigrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useContext();
    assets = ns::documentsDirectory() + "/assets";
    fs::create_directories(assets + "/userDBSql");
    JQIMDBSettings s;
    s.assetsPath = assets;
    JQIMDBManager::setSettings(s);
    // The shipped migrations, so the tables have their columns.
    fs::path shipped = fs::path(KVX_SOURCE_DIR) / "resources/JQIMSDKAssets.bundle";
    // Copies over the folder made above, keeping the bundle's subfolders, into which the tests
    // then write.
    fs::copy(shipped, assets, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    loginAs("me");
  }
  void write(const std::string& rel, const std::string& text) {
    // Writing an existing name replaces its text, which is how a broken migration gets mended. The
    // stream is a temporary, so the file is closed and complete when the call returns; the target
    // folder must exist.
    std::ofstream(assets + "/" + rel) << text;
  }
  std::vector<uint64_t> applied() {
    // Opens without creating and uses the result unchecked, so a build must have made the plain
    // file first.
    auto d = JQIMDatabase::open(userFile("me"), JQIMDBOpenOptions(), false);
    return JQIMSchemaMigrator::appliedVersions(*d);
  }
  std::string assets;
};

TEST_F(MigrationTest, AppliedInOrderOnceAndSharedBetweenSets) {
  // Written ahead of version 1 on purpose, so that the order of creation differs from the order of
  // versions. In the right order 1 inserts 'first', 2 replaces it with 'a' and 3 appends, giving
  // "a+3". With 2 before 1, the plain INSERT would hit the existing 'order' key and fail.
  write("userDBSql/300000000000002_second.sql", "INSERT OR REPLACE INTO msgRefTable (userId, userName) VALUES ('order', 'a');");
  write("userDBSql/300000000000001.sql", "INSERT INTO msgRefTable (userId, userName) VALUES ('order', 'first');");
  write("userDBSql/300000000000003_third-one x.sql",
        "UPDATE msgRefTable SET userName = userName || '+3' WHERE userId = 'order';");
  // The same version in the second set of the file is skipped.
  write("converseDBSql/300000000000003_dup.sql", "UPDATE msgRefTable SET userName = 'dup' WHERE userId = 'order';");
  // Names off the rule are ignored.
  write("userDBSql/x300000000000004.sql", "bogus");
  // An underscore after the number must be followed by a description.
  write("userDBSql/300000000000005_.sql", "bogus");
  write("userDBSql/300000000000006.txt", "bogus");
  auto db = JQIMDBManager::shareInstance();
  ASSERT_TRUE(db) << JQIMDBManager::lastOpenError();
  EXPECT_EQ(JQIMDBManager::lastMigrationError(), "");
  EXPECT_EQ(db->queryTargetNameById("order"), "a+3");
  auto v = applied();
  // Version 3 lies in two sets of the same file but may be recorded once; had the second file run,
  // the name would read "dup".
  EXPECT_EQ(std::count(v.begin(), v.end(), 300000000000003ULL), 1);
  EXPECT_EQ(std::count(v.begin(), v.end(), 300000000000004ULL), 0);
  EXPECT_EQ(std::count(v.begin(), v.end(), 300000000000005ULL), 0);
  JQIMDBManager::destroy();
  ASSERT_TRUE(JQIMDBManager::shareInstance());
  // Running version 3 a second time would show here as "a+3+3".
  EXPECT_EQ(JQIMDBManager::shareInstance()->queryTargetNameById("order"), "a+3");
  EXPECT_EQ(applied(), v);
}

TEST_F(MigrationTest, ABrokenFileRollsTheRunBackAndIsTriedAgain) {
  auto db = JQIMDBManager::shareInstance();
  ASSERT_TRUE(db);
  db->insertMsg(textMsg("m1", "bob", "me", "kept", 1700000000000));
  auto before = applied();
  JQIMDBManager::destroy();
  db.reset();
  // Valid by itself, but it shares a run with the broken file that follows, so its new column has
  // to vanish too.
  write("userDBSql/300000000000001_good.sql", "ALTER TABLE msgRefTable ADD COLUMN extra TEXT;");
  // The first statement is valid and would change the stored text, so a file that fails halfway
  // leaves a visible trace unless the whole run is undone.
  write("userDBSql/300000000000002_bad.sql", "UPDATE userMsgTable SET text = 'lost';\nTHIS IS NOT SQL;");
  db = JQIMDBManager::shareInstance();
  // A failed migration does not stop the facade from being built: the store opens on the old
  // schema, and the failure shows only in lastMigrationError, which names the file.
  ASSERT_TRUE(db);
  EXPECT_NE(JQIMDBManager::lastMigrationError().find("300000000000002_bad.sql"), std::string::npos);
  EXPECT_EQ(applied(), before);
  auto msgs = db->queryMsgByTargetId("bob");
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0]->text(), "kept");
  // Looks for the column in the table's stored definition. Had it survived the rollback, adding it
  // again on the next build would fail as a duplicate column.
  EXPECT_EQ(queryOne(userFile("me"), "SELECT count(*) FROM sqlite_master WHERE name = 'msgRefTable' AND sql LIKE '%extra%'"),
            "0");
  // Mended, the next build applies both.
  write("userDBSql/300000000000002_bad.sql", "SELECT 1;");
  JQIMDBManager::destroy();
  ASSERT_TRUE(JQIMDBManager::shareInstance());
  EXPECT_EQ(JQIMDBManager::lastMigrationError(), "");
  auto after = applied();
  // Exactly two more versions: the good file, undone earlier, and the mended one.
  EXPECT_EQ(after.size(), before.size() + 2);
}

// A name is a number, optionally an underscore and a description, then ".sql". Among these cases
// the description may hold letters, digits, spaces, hyphens and inner underscores, but may not be
// empty, end in an underscore or contain a dot. The long row of nines exceeds the largest
// uint64_t, about 1.8e19, and is refused rather than wrapped to a wrong version.
TEST(JQIMSchemaMigrator, FileNameRule) {
  struct Case {
    const char* name;
    std::optional<uint64_t> version;
  } cases[] = {
      {"201603010000000.sql", 201603010000000ULL},
      {"12_add columns.sql", 12},
      {"12_add-columns_2.sql", 12},
      {"12_.sql", std::nullopt},
      {"12_a_.sql", std::nullopt},
      {"a12.sql", std::nullopt},
      {"12.sql.txt", std::nullopt},
      {"12_a.b.sql", std::nullopt},
      {"99999999999999999999999.sql", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(JQIMSchemaMigrator::versionOfFileName(c.name), c.version) << c.name;
}

// The user "me"'s message file as an older app left it: the message table with the columns
// of that time, then `later` (that file's own migrations and rows); null when any step failed.
std::unique_ptr<JQIMDatabase> oldMessageFile(const std::string& later) {
  // Has to be the path the facade derives for "me"; otherwise the build would start a new file and
  // the old rows would never be migrated.
  const std::string folder = ns::documentsDirectory() + "/im/me";
  fs::create_directories(folder);
  auto d = JQIMDatabase::open(folder + "/JQIMUserDataBase.sqlite", JQIMDBOpenOptions(), true);
  if (!d) return nullptr;
  // Serves only to create the table with its own definition; the statement runs on the connection
  // passed in, which is why the queue may be null here.
  JQIMMsgDB t(folder + "/JQIMUserDataBase.sqlite", nullptr, JQIMDBOpenOptions());
  t.creatMsgTable(*d, "userMsgTable");
  // The caller's text is appended directly, so the last statement here has to keep its closing
  // semicolon.
  if (!d->executeStatements(
          "ALTER TABLE userMsgTable ADD COLUMN isDelete integer DEFAULT 0; ALTER TABLE userMsgTable ADD COLUMN refId "
          "TEXT; ALTER TABLE userMsgTable ADD COLUMN targetId TEXT; ALTER TABLE userMsgTable ADD COLUMN channel "
          "integer; ALTER TABLE userMsgTable ADD COLUMN fileID TEXT; ALTER TABLE userMsgTable ADD COLUMN suffix TEXT;" +
          later))
    return nullptr;
  // The caller owns the connection and lets it go at the end of a block, before the facade opens
  // the same file.
  return d;
}

TEST(JQIMDBManager, OldTimeTextsGetMillisecondsFromTheMigration) {
  // A file written before the milliseconds column existed.
  useContext();
  loginAs("me");
  {
    // Recording this version as applied keeps it from running on the hand-made table; the versions
    // not listed, among them the one that fills timeMs, still run.
    auto d = oldMessageFile(
        "CREATE TABLE schema_migrations (version INTEGER UNIQUE NOT NULL);"
        "INSERT INTO schema_migrations VALUES (201603020000000);");
    ASSERT_TRUE(d);
    // Written in two zones: eight hours east, then at UTC; the later one sorts lower as text.
    ASSERT_TRUE(d->executeUpdate(
        "INSERT INTO userMsgTable (messageId, time, text, fromUser, targetId, isDelete) VALUES (?,?,?,?,?,0)",
        {"a", "2026-01-01T09:00:00.250+0800", "first", "bob", "bob"}));
    // At 02:00 UTC this is the later message, although "02:00" sorts before the "09:00" of the
    // first, which is 01:00 UTC. Ordering by the text would swap them.
    ASSERT_TRUE(d->executeUpdate(
        "INSERT INTO userMsgTable (messageId, time, text, fromUser, targetId, isDelete) VALUES (?,?,?,?,?,0)",
        {"b", "2026-01-01T02:00:00.000+0000", "second", "bob", "bob"}));
    // The plain insert succeeds only if the table exists already; otherwise the second half
    // creates it and then inserts the same row.
    ASSERT_TRUE(d->executeUpdate("INSERT INTO msgRefTable (userId) VALUES ('bob')") ||
                d->executeStatements("CREATE TABLE msgRefTable (headUrl TEXT,userName TEXT,userId TEXT,primary key "
                                     "(userId)); INSERT INTO msgRefTable (userId) VALUES ('bob');"));
  }
  auto db = JQIMDBManager::shareInstance();
  ASSERT_TRUE(db);
  // 09:00:00.250 at eight hours east is 01:00:00.250 UTC, and the 250 milliseconds must survive
  // the conversion.
  EXPECT_EQ(queryOne(userFile("me"), "SELECT timeMs FROM userMsgTable WHERE messageId = 'a'"), "1767229200250");
  auto msgs = db->queryMsgByTargetId("bob");
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0]->messageId(), "a");
  EXPECT_EQ(msgs[1]->messageId(), "b");
  // The newest message is b, at 02:00:00 UTC, which is 3,599,750 ms after a.
  EXPECT_DOUBLE_EQ(db->queryLastMsgTime(), 1767232800000.0);
}

// A file keyed by the message id alone is keyed by id and conversation once opened: every
// row and column kept (removal marks, times, order), and a repeated id of another
// conversation stored beside the first from then on.
TEST(JQIMDBManager, MessagesKeyedByIdAloneAreKeyedByConversationTooAfterTheMigration) {
  useContext();
  loginAs("me");
  {
    // The file already has timeMs, so the version 202612150000000 is recorded along with the older
    // one; what is left to run includes the change of the key.
    auto d = oldMessageFile(
        "ALTER TABLE userMsgTable ADD COLUMN timeMs integer;"
        "CREATE TABLE schema_migrations (version INTEGER UNIQUE NOT NULL);"
        "INSERT INTO schema_migrations VALUES (201603020000000), (202612150000000);"
        "CREATE TABLE msgRefTable (headUrl TEXT,userName TEXT,userId TEXT,primary key (userId));"
        "INSERT INTO msgRefTable (userId, userName) VALUES ('adviser', '投资顾问'), ('lisi', '李四');");
    ASSERT_TRUE(d);
    // Stored out of time order, demo-2 before demo-1, so a correct listing cannot come from the
    // insertion order. The demo-3 row carries the removal mark, and demo-9 belongs to another
    // conversation.
    const struct {
      const char *id, *from, *text;
      int64_t ms, removed;
    } rows[] = {{"demo-2", "adviser", "second", 1767229300000, 0},
                {"demo-1", "adviser", "first", 1767229200000, 0},
                {"demo-3", "adviser", "removed", 1767229400000, 1},
                {"demo-9", "lisi", "lisi's", 1767229500000, 0}};
    // The sender is bound twice, as fromUser and as targetId, since the peer of a received message
    // is also its conversation. Each row gets fileID 'f' to show whether a late column survives
    // the rebuilt key.
    for (const auto& r : rows)
      ASSERT_TRUE(
          d->executeUpdate("INSERT INTO userMsgTable (messageId, time, text, fromUser, toUser, targetId, type, "
                           "chatType, isSender, timeMs, isDelete, fileID) VALUES (?,?,?,?,'me',?,0,0,0,?,?,'f')",
                           {r.id, timeText(r.ms), r.text, r.from, r.from, r.ms, r.removed}));
  }
  auto db = JQIMDBManager::shareInstance();
  ASSERT_TRUE(db) << JQIMDBManager::lastOpenError();
  EXPECT_EQ(JQIMDBManager::lastMigrationError(), "");
  // Lists one conversation's texts in the order the facade returns them; a message without text
  // would count as an empty string.
  auto texts = [&](const std::string& peer) {
    std::vector<std::string> out;
    for (auto& m : db->queryMsgByTargetId(peer, 100)) out.push_back(m->text().value_or(""));
    return out;
  };
  EXPECT_EQ(texts("adviser"), (std::vector<std::string>{"first", "second"}));
  // The removed message is absent from the listing above, yet its row is still in the file with
  // its mark and fileID.
  EXPECT_EQ(queryOne(userFile("me"), "SELECT count(*) FROM userMsgTable WHERE isDelete = 1 AND fileID = 'f'"), "1");
  // Reuses the id demo-1, which adviser's conversation already holds. Under a key of the id alone
  // the two rows could not both exist; now adviser's list must stay as it was and lisi's must grow
  // by one.
  db->insertMsg(textMsg("demo-1", "lisi", "me", "李四的问候", 1767229600000));
  EXPECT_EQ(texts("adviser"), (std::vector<std::string>{"first", "second"}));
  // The new message is 100,000 ms later than demo-9, so it comes second.
  EXPECT_EQ(texts("lisi"), (std::vector<std::string>{"lisi's", "李四的问候"}));
  // The table's indexes are there again.
  EXPECT_EQ(queryOne(userFile("me"),
                     "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                     "'userMsgTable' AND name IN ('id1','id2','id3','id4','targetTimeIndex')"),
            "5");
}

TEST(JQIMDBManager, OldConversationTimesGetMillisecondsOnceFromTheMigration) {
  // An encrypted file written before the conversation table had its later columns.
  JQIMDBSettings s = encryptedForMe();
  std::string folder = ns::documentsDirectory() + "/im/me";
  fs::create_directories(folder);
  {
    // The old file is made with the same key the settings hold, or the facade could not open it.
    JQIMDBOpenOptions o;
    o.encrypt = true;
    o.passphrase = s.passphrase;
    auto d = JQIMDatabase::open(folder + "/JQIMUserDataBase.sqlite", o, true);
    ASSERT_TRUE(d);
    // There is no schema_migrations table here, so no version counts as applied and the build runs
    // the user file's migrations from the start.
    ASSERT_TRUE(d->executeStatements(
        "CREATE TABLE converseTable (time TEXT,text TEXT,type integer,msgCount integer default 0,chatType "
        "integer,isToTop integer,targetUser TEXT,isSender integer,targetUserName TEXT,isRemind integer,ext "
        "blob,refId text,primary key (targetUser));"
        "CREATE TABLE msgRefTable (headUrl TEXT,userName TEXT,userId TEXT,primary key (userId));"
        "INSERT INTO msgRefTable (userId) VALUES ('amy'), ('bob'), ('cat'), ('dan');"
        // Eight hours east, then at UTC: bob's later moment sorts lower as text.
        "INSERT INTO converseTable (time, text, targetUser) VALUES ('2026-01-01T09:00:00.250+0800', 'a', 'amy');"
        "INSERT INTO converseTable (time, text, targetUser) VALUES ('2026-01-01T02:00:00.000+0000', 'b', 'bob');"
        "INSERT INTO converseTable (time, text, targetUser) VALUES ('not a time', 'd', 'dan');"));
  }
  auto db = JQIMDBManager::shareInstance();
  ASSERT_TRUE(db) << JQIMDBManager::lastOpenError();
  EXPECT_EQ(JQIMDBManager::lastMigrationError(), "");
  std::string file = userFile("me");
  EXPECT_EQ(queryOne(file, "SELECT timeMs FROM converseTable WHERE targetUser = 'amy'", true), "1767229200250");
  EXPECT_EQ(queryOne(file, "SELECT timeMs FROM converseTable WHERE targetUser = 'bob'", true), "1767232800000");
  // A text that is no time leaves a real null, not 0 or an empty text; asking for the type tells
  // these apart.
  EXPECT_EQ(queryOne(file, "SELECT typeof(timeMs) FROM converseTable WHERE targetUser = 'dan'", true), "null");
  // The migrated file is still encrypted: the same query without the key cannot open it.
  EXPECT_EQ(queryOne(file, "SELECT timeMs FROM converseTable", false), "<cannot open>");
  // A new row between the two old ones; the old rows have no pinned flag, which lists
  // them as not pinned.
  db->converseDB()->insertConverseByMsg(textMsgAt("c1", "cat", "2026-01-01T01:30:00.000+0000"));
  // Newest first: bob at 02:00 UTC, cat at 01:30, amy at 01:00:00.250, and dan, who has no time,
  // last.
  EXPECT_EQ(targetsOf(db->converseDB()->queryConverse()), (std::vector<std::string>{"bob", "cat", "amy", "dan"}));

  // Built again, the migration is not repeated: a value it would overwrite stays.
  db->converseDB()->dbQueue()->inDatabase(
      [](JQIMDatabase& d) { d.executeUpdate("UPDATE converseTable SET timeMs = 1 WHERE targetUser = 'amy'"); });
  JQIMDBManager::destroy();
  db.reset();
  ASSERT_TRUE(JQIMDBManager::shareInstance());
  EXPECT_EQ(JQIMDBManager::lastMigrationError(), "");
  EXPECT_EQ(queryOne(file, "SELECT timeMs FROM converseTable WHERE targetUser = 'amy'", true), "1");
  EXPECT_EQ(queryOne(file, "SELECT count(*) FROM schema_migrations WHERE version = 202612160000000", true), "1");
}

}  // namespace
