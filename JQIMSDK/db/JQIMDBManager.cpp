/*
 * Builds and hands out one storage facade for the login user, joins the table objects into
 * combined operations, and offers asynchronous variants that answer on the main thread. The first
 * request for a user opens the databases, creates the tables, runs the migrations, imports the
 * earlier conversation file and resets states left from the last run, in that order. The facade,
 * settings and open error are shared statics under one lock, which is held for the whole build.
 * Asynchronous writes and asynchronous message queries have a serial queue each. The store for the
 * decoders at the end fetches the current facade on every call, so it follows a change of user.
 */
#include "JQIMDBManager.h"

#include <cmath>
#include <filesystem>

#include "JQIMFileHelper.h"
#include "JQIMMigration.h"
#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"

namespace {

// Guards the shared facade, the settings and the open error. As function-local statics they are
// constructed on first use, whatever the order in which static objects of the program start.
std::mutex& lock() {
  static std::mutex m;
  return m;
}
std::shared_ptr<JQIMDBManager>& shared() {
  static std::shared_ptr<JQIMDBManager> s;
  return s;
}
JQIMDBSettings& storedSettings() {
  static JQIMDBSettings s;
  return s;
}
std::string& openError() {
  static std::string e;
  return e;
}
// The migration error needs a lock of its own: updateDB runs inside build while lock() is held,
// and taking that non-recursive mutex again on the same thread would deadlock.
std::mutex& migrationErrorLock() {
  static std::mutex m;
  return m;
}
std::string& migrationError() {
  static std::string e;
  return e;
}

JQIMDBOpenOptions optionsOf(const JQIMDBSettings& s) {
  JQIMDBOpenOptions o;
  o.encrypt = s.isNeedDBEncrypt;
  o.passphrase = s.passphrase;
  o.busyRetrySeconds = s.busyRetrySeconds;
  return o;
}

// Takes the two locks in the same order as shareInstance does by way of updateDB; the opposite
// order could deadlock with a build on another thread.
const bool registered = gcd::registerTestReset("JQIMDBManager", [] {
  std::lock_guard<std::mutex> l(lock());
  shared().reset();
  storedSettings() = JQIMDBSettings();
  openError().clear();
  std::lock_guard<std::mutex> m(migrationErrorLock());
  migrationError().clear();
});

}  // namespace

JQIMDBManager::JQIMDBManager() { (void)registered; }

// A facade already built keeps its copy of the settings. New values reach the store with the next
// build, after destroy() or a change of user, except isNeedDB, which shareInstance checks on each
// call.
void JQIMDBManager::setSettings(JQIMDBSettings s) {
  std::lock_guard<std::mutex> l(lock());
  storedSettings() = std::move(s);
}
JQIMDBSettings JQIMDBManager::settings() {
  std::lock_guard<std::mutex> l(lock());
  return storedSettings();
}
// Tells of the last build that was tried: empty after a success, and unchanged when shareInstance
// returned null because storage is off or nobody is logged in.
std::string JQIMDBManager::lastOpenError() {
  std::lock_guard<std::mutex> l(lock());
  return openError();
}
std::string JQIMDBManager::lastMigrationError() {
  std::lock_guard<std::mutex> l(migrationErrorLock());
  return migrationError();
}

// Null when storage is off, nobody is logged in, or the build failed. The lock stays held during a
// build, so other callers wait for the finished facade, and nothing called from build may call
// shareInstance or settings() itself.
std::shared_ptr<JQIMDBManager> JQIMDBManager::shareInstance() {
  std::lock_guard<std::mutex> l(lock());
  const JQIMDBSettings& s = storedSettings();
  if (!s.isNeedDB) return nullptr;
  auto user = JQIMFileHelper::loginUserName();
  if (!user) return nullptr;
  // A facade stays with the user it was built for; another login user gets a new one.
  if (shared() && shared()->userName_ == *user) return shared();
  // A failed build stores null, so the next call tries again. When the user changes, the former
  // facade lives on for whoever still holds it.
  std::string error;
  auto built = build(*user, s, &error);
  openError() = built ? "" : error;
  shared() = built;
  return built;
}

// Drops just the shared reference. Callers and queued blocks that hold the facade keep it, and its
// connections, until they let go.
void JQIMDBManager::destroy() {
  std::lock_guard<std::mutex> l(lock());
  shared().reset();
}

// Returns a complete facade or null with the reason in error; a half-built one is never handed
// out. A failed migration does not stop it and is told by lastMigrationError instead.
std::shared_ptr<JQIMDBManager> JQIMDBManager::build(const std::string& userName, const JQIMDBSettings& s,
                                                    std::string* error) {
  auto m = std::make_shared<JQIMDBManager>();
  m->userName_ = userName;
  m->settings_ = s;
  m->queue_ = gcd::createSerialQueue("JQIMStorageQueue");
  m->queryQueue_ = gcd::createSerialQueue("JQIMStorageQueryQueue");
  if (auto root = JQIMFileHelper::documentDirectorySubpath("/im")) JQIMFileHelper::addSkipBackupAttributeToItemAtURL(*root);
  auto folder = JQIMFileHelper::userCacheFolder(userName);
  if (!folder) {
    ns::logLine("JQIMDBManager: no folder for the login user");
    if (error) *error = "no folder";
    return nullptr;
  }
  JQIMDBOpenOptions opts = optionsOf(s);
  std::string userPath = *folder + "/JQIMUserDataBase.sqlite";
  std::string why;
  auto queue = JQIMDatabaseQueue::databaseQueueWithPath(userPath, opts, &why);
  if (!queue) {
    // Without its connection the store would read as empty: storage stays off instead.
    if (error) *error = why;
    return nullptr;
  }
  // Six tables share one file and one write queue, so their writes run one after another.
  // insertMsgs depends on this to cover two tables with a single transaction.
  m->userDB_ = std::make_shared<JQIMUserDB>(userPath, queue, opts);
  m->roomDB_ = std::make_shared<JQIMRoomDB>(userPath, queue, opts);
  m->userGroupDB_ = std::make_shared<JQIMUserGroupDB>(userPath, queue, opts);
  m->msgDB_ = std::make_shared<JQIMMsgDB>(userPath, queue, opts);
  m->msgRefDB_ = std::make_shared<JQIMMsgRefDB>(userPath, queue, opts);
  m->converseDB_ = std::make_shared<JQIMConverseDB>(userPath, queue, opts);
  std::string notifyPath = *folder + "/JQIMNotifyDataBase.sqlite";
  // No queue is passed, so this table opens its own file when it first needs it.
  m->notifyDB_ = std::make_shared<JQIMNotifyDB>(notifyPath, nullptr, opts);

  // Tables must exist before updateDB brings them to the current columns, and the import of the
  // earlier conversation file has to wait for those columns.
  m->userDB_->creatTable();
  m->roomDB_->creatTable();
  m->userGroupDB_->creatTable();
  m->msgDB_->creatTable();
  m->msgRefDB_->creatTable();
  m->converseDB_->creatTable();
  m->notifyDB_->creatTable();
  // The notification file opens lazily; a key that does not open it must not pass unseen.
  if (!m->notifyDB_->dbQueue()) {
    if (error) *error = "cannot open";
    return nullptr;
  }
  m->updateDB();
  m->converseDB_->importOlderConverseFile();
  // A line still sending when the last run ended was never acknowledged, and nothing sends
  // it now: failed, so that it offers to be sent again instead of waiting forever.
  m->msgDB_->updateAllMsgSendState(JQIMMsgStateFailed);
  // Presences are those of the last run's connection: the next one tells them again.
  m->userDB_->forgetOnlineStates();
  return m;
}

// Runs the three script folders in turn. A failure does not keep the later ones from running, and
// the first one's message is the one kept.
void JQIMDBManager::updateDB() {
  std::optional<std::string> bundle = settings_.assetsPath;
  // A path in the settings wins over the assets bundle of the app.
  if (!bundle) {
    if (auto b = ns::Bundle::mainBundle()->subBundle("JQIMSDKAssets")) bundle = b->bundlePath();
  }
  {
    // Cleared before the early return below, so an empty error can also mean that no bundle was
    // found and no migration was run.
    std::lock_guard<std::mutex> l(migrationErrorLock());
    migrationError().clear();
  }
  if (!bundle) return;
  std::string err;
  // The folder name is put before the message, such as "converseDBSql: " and then the reason, to
  // tell which of the three runs failed.
  auto run = [&](const std::string& path, const char* dir) {
    std::string e;
    if (!migrationDB(path, bundle, dir, &e) && err.empty()) err = std::string(dir) + ": " + e;
  };
  // The user and conversation tables live in the same file, so the first two runs work on one
  // database with different script folders.
  run(userDB_->dbPath(), "userDBSql");
  run(converseDB_->dbPath(), "converseDBSql");
  run(notifyDB_->dbPath(), "notifyDBSql");
  std::lock_guard<std::mutex> l(migrationErrorLock());
  migrationError() = err;
}

bool JQIMDBManager::migrationDB(const std::string& dbPath, const std::optional<std::string>& bundlePath,
                                const std::string& directory, std::string* error) {
  std::optional<std::string> folder;
  if (bundlePath) {
    std::error_code ec;
    std::string dir = *bundlePath + "/" + directory;
    // A missing folder is not an error here: the migrator is still called, with no folder. The
    // error-code overload keeps an unreadable path from throwing.
    if (std::filesystem::is_directory(dir, ec)) folder = dir;
  }
  return JQIMSchemaMigrator::migrate(dbPath, optionsOf(settings_), folder, error);
}

// ---- combined operations ----

void JQIMDBManager::deliver(std::function<void()> fn) {
  if (gcd::isMainThread())
    fn();
  else
    gcd::async(gcd::mainQueue(), std::move(fn));
}

void JQIMDBManager::insertUser(const JQIMUserRef& user, const std::function<void()>& callBack) {
  userDB_->insertUser(user);
  if (callBack) deliver(callBack);
}

// Looks the user up again after the removal and deletes the conversation just when the user is
// really gone from the table.
void JQIMDBManager::removeUser(const JQIMUserRef& user) {
  if (!user) return;
  userDB_->removeUser(user);
  if (!userDB_->queryAHisUserByUserId(user->userID())) converseDB_->removeAConverse(user->userID());
}

// Unlike the single removal, this hands the whole list to the conversation table without looking
// the users up again.
void JQIMDBManager::removeUsers(const JQIMUserList& users) {
  userDB_->removeUsers(users);
  converseDB_->removeUserConverses(users);
}

void JQIMDBManager::modifyUserPacket(const JQIMUserRef& user, const std::string& groupId) {
  userDB_->modifyUserPacket(user, userGroupDB_->queryAUserGroupBy(groupId));
}

void JQIMDBManager::removeRoom(const JQIMRoomRef& room) {
  if (!room) return;
  converseDB_->removeAConverse(room->roomId());
  roomDB_->removeRoom(room);
}

void JQIMDBManager::removeRooms(const JQIMRoomList& rooms) {
  converseDB_->removeRoomConverses(rooms);
  roomDB_->removeRooms(rooms);
}

// The sender row goes in before the message, the same order as in the burst below.
void JQIMDBManager::insertMsg(const JQIMMessageRef& msg) {
  if (!msg) return;
  msgRefDB_->insertMsg(msg);
  msgDB_->insertMsg(msg);
}

void JQIMDBManager::insertMsgs(const JQIMMessageList& msgs) {
  if (msgs.empty()) return;
  // The two tables share the user database's write queue: the whole burst, sender rows
  // first and then the messages (as two separate calls would write them), in one
  // transaction instead of two.
  auto q = msgDB_->dbQueue();
  // A null queue or two different ones fall through to the separate calls, each of which does its
  // own work on its table's queue.
  if (q && q == msgRefDB_->dbQueue()) {
    q->inTransaction([&](JQIMDatabase& db, bool*) {
      // These overloads take the open connection. The ones without it would wait for the queue
      // whose block is running here.
      msgRefDB_->insertMsgs(msgs, db);
      msgDB_->insertMsgs(msgs, db);
    });
    return;
  }
  msgRefDB_->insertMsgs(msgs);
  msgDB_->insertMsgs(msgs);
}

// Keeps the conversation row in step: it takes over the last message left for the partner, or is
// removed when none is left. With messages 1, 2, 3 stored in that order, deleting 3 makes the row
// show 2. This reads all remaining messages of the partner.
void JQIMDBManager::removeMsg(const JQIMMessageRef& msg) {
  if (!msg) return;
  msgDB_->removeMsg(msg);
  std::string target = msg->targetId();
  auto rest = msgDB_->queryMsgByTargetId(target);
  if (!rest.empty())
    converseDB_->updateConverse(rest.back());
  else
    converseDB_->removeAConverse(target);
}

void JQIMDBManager::removeUserMsg(const JQIMUserRef& user) {
  if (!user) return;
  converseDB_->removeAConverse(user->userID());
  msgDB_->removeUserMsg(*user);
}

void JQIMDBManager::removeRoomMsg(const JQIMRoomRef& room) {
  if (!room) return;
  converseDB_->removeAConverse(room->roomId());
  msgDB_->removeRoomMsg(*room);
}

// Touches the message table alone; the conversation rows are not derived again as they are after
// removeMsg.
void JQIMDBManager::removeMsgs(const JQIMMessageList& msgs) {
  if (!msgs.empty()) msgDB_->removeMsgs(msgs);
}
void JQIMDBManager::updateMsg(const JQIMMessageRef& msg) { msgDB_->updateMsg(msg); }
void JQIMDBManager::updateMsgs(const JQIMMessageList& msgs) {
  if (!msgs.empty()) msgDB_->updateMsgs(msgs);
}

// The flag is kept in two places, with the user and on the conversation row that the list is
// sorted by, so both have to be written. The row built here carries just the partner and the flag.
void JQIMDBManager::setUserIsToTop(const JQIMUserRef& user) {
  if (!user) return;
  userDB_->setUserIsToTop(user);
  auto row = std::make_shared<JQIMConverseMessage>();
  row->setTargetUser(user->userID());
  row->setIsToTop(user->isToTop());
  converseDB_->updateConverseIsToTop(row);
}

void JQIMDBManager::setRoomIsToTop(const JQIMRoomRef& room) {
  if (!room) return;
  roomDB_->setRoomIsToTop(room);
  auto row = std::make_shared<JQIMConverseMessage>();
  row->setTargetUser(room->roomId());
  row->setIsToTop(room->isToTop());
  converseDB_->updateConverseIsToTop(row);
}

// Group details are written to the group's own table and then to the users that carry them.
void JQIMDBManager::updateUserGroup(const JQIMUserGroupRef& group) {
  userGroupDB_->updateUserGroup(group);
  userDB_->updateUserGroupInfo(group);
}

// Turns the table's seconds into whole milliseconds, still as a double: 12.5 gives 12500.
double JQIMDBManager::queryLastMsgTime() {
  // The table keeps whole milliseconds; a small margin keeps 1.2345 s from reading 1234 - 1.
  return std::floor(msgDB_->queryLastMsgTime() * 1000.0 + 1e-6);
}

// ---- asynchronous operations ----

void JQIMDBManager::updateMsg(const JQIMMessageRef& msg, MessageCallBack cb) {
  auto self = std::static_pointer_cast<JQIMDBManager>(shared_from_this());
  gcd::async(queue_, [self, msg, cb] {
    self->msgDB_->updateMsg(msg);
    // Read back after the write, so the callback gets the message as stored and not the caller's
    // object; a null message gives a null result.
    JQIMMessageRef stored = msg ? self->msgDB_->queryMsgById(msg->messageId(), msg->targetId()) : nullptr;
    if (cb) deliver([cb, stored] { cb(stored); });
  });
}

// The write and the list query sit in one block of a serial queue, so the list handed over already
// includes this message and no other asynchronous write of this facade comes between.
void JQIMDBManager::insertConverseByMsg(const JQIMMessageRef& msg, ConverseListCallBack cb) {
  auto self = std::static_pointer_cast<JQIMDBManager>(shared_from_this());
  gcd::async(queue_, [self, msg, cb] {
    self->converseDB_->insertConverseByMsg(msg);
    auto rows = self->converseDB_->queryConverse();
    if (cb) deliver([cb, rows] { cb(rows); });
  });
}

void JQIMDBManager::removeConverse(const JQIMConverseRef& row, ConverseListCallBack cb) {
  auto self = std::static_pointer_cast<JQIMDBManager>(shared_from_this());
  gcd::async(queue_, [self, row, cb] {
    self->converseDB_->removeConverse(row);
    auto rows = self->converseDB_->queryConverse();
    if (cb) deliver([cb, rows] { cb(rows); });
  });
}

// A null row resets nothing, but the callback still gets the current list.
void JQIMDBManager::resetConverseCount(const JQIMConverseRef& row, ConverseListCallBack cb) {
  auto self = std::static_pointer_cast<JQIMDBManager>(shared_from_this());
  gcd::async(queue_, [self, row, cb] {
    if (row) self->converseDB_->resetConverseCountById(row->targetUser().value_or(""));
    auto rows = self->converseDB_->queryConverse();
    if (cb) deliver([cb, rows] { cb(rows); });
  });
}

namespace {
// Runs the given query on the given queue and passes the list to the callback on the main thread.
// The facade is held until the query has run; without a callback the query still runs and its
// result is dropped.
template <class Work>
void queryAsync(const std::shared_ptr<JQIMDBManager>& self, const gcd::QueuePtr& q, Work work,
                JQIMDBManager::MessageListCallBack cb) {
  gcd::async(q, [self, work, cb] {
    auto list = work(*self);
    if (!cb) return;
    auto fn = [cb, list] { cb(list); };
    if (gcd::isMainThread())
      fn();
    else
      gcd::async(gcd::mainQueue(), fn);
  });
}
}  // namespace

// This and the queries below use the query queue, so a long search does not hold up the
// asynchronous writes waiting on the other one. They return at once.
void JQIMDBManager::asyncQueryHisMessage(int64_t count, MessageListCallBack cb) {
  queryAsync(std::static_pointer_cast<JQIMDBManager>(shared_from_this()), queryQueue_,
             [count](JQIMDBManager& m) { return m.msgDB()->queryHisMessage(count); }, std::move(cb));
}
void JQIMDBManager::asyncQueryHisMessageContain(const std::string& key, int64_t limit, MessageListCallBack cb) {
  queryAsync(std::static_pointer_cast<JQIMDBManager>(shared_from_this()), queryQueue_,
             [key, limit](JQIMDBManager& m) { return m.msgDB()->queryHisMessageContain(key, limit); }, std::move(cb));
}
// The id and key are copied into the work, since it runs after the caller's strings may be gone.
void JQIMDBManager::asyncQueryTargetHisMessage(const std::string& targetId, const std::string& key, int64_t limit,
                                               MessageListCallBack cb) {
  queryAsync(std::static_pointer_cast<JQIMDBManager>(shared_from_this()), queryQueue_,
             [targetId, key, limit](JQIMDBManager& m) { return m.msgDB()->queryTargetHisMessage(targetId, key, limit); },
             std::move(cb));
}
void JQIMDBManager::queryMsgByTargetId(const std::string& targetId, MessageListCallBack cb) {
  queryAsync(std::static_pointer_cast<JQIMDBManager>(shared_from_this()), queryQueue_,
             [targetId](JQIMDBManager& m) { return m.msgDB()->queryMsgByTargetId(targetId); }, std::move(cb));
}
void JQIMDBManager::queryMsgByTargetId(const std::string& targetId, int64_t count, MessageListCallBack cb) {
  queryAsync(std::static_pointer_cast<JQIMDBManager>(shared_from_this()), queryQueue_,
             [targetId, count](JQIMDBManager& m) { return m.msgDB()->queryMsgByTargetId(targetId, count); },
             std::move(cb));
}

// ---- store for the decoders ----

std::shared_ptr<JQIMUser> JQIMDBModelStore::queryAHisUserByUserId(const std::string& userId) {
  // The decoders ask for each received message's sender: on the read connection, so
  // decoding does not queue behind the writes of the messages before it.
  auto m = JQIMDBManager::shareInstance();
  // Null stands for an unknown sender as well as for storage being off or nobody logged in; the
  // decoders cannot tell these apart.
  return m && m->userDB() ? m->userDB()->readAHisUserByUserId(userId) : nullptr;
}
std::shared_ptr<JQIMRoom> JQIMDBModelStore::queryARoom(const std::string& roomId) {
  auto m = JQIMDBManager::shareInstance();
  return m ? m->queryARoom(roomId) : nullptr;
}
std::shared_ptr<JQIMMessage> JQIMDBModelStore::queryMsgById(const std::string& msgId, const std::string& targetId) {
  auto m = JQIMDBManager::shareInstance();
  return m ? m->queryMsgById(msgId, targetId) : nullptr;
}
// Goes through the facade and not the message table, so that the conversation row follows the
// removal. Without a store the call does nothing.
void JQIMDBModelStore::removeMsg(const std::shared_ptr<JQIMMessage>& msg) {
  if (auto m = JQIMDBManager::shareInstance()) m->removeMsg(msg);
}
void JQIMDBModelStore::insertUser(const std::shared_ptr<JQIMUser>& user) {
  if (auto m = JQIMDBManager::shareInstance()) m->insertUser(user);
}
