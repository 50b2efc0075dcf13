#pragma once
// The per-user storage facade: one shared object for the current login user that owns
// the seven table objects, the serial write queue "JQIMStorageQueue" and the query queue
// "JQIMStorageQueryQueue". It opens the user and notification databases (encrypted when
// configured), creates the tables, brings the schema up to date from the migration files
// of the "JQIMSDKAssets" resource bundle, carries out the operations that touch two
// tables or report to the main thread, and hands every other table operation on.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "JQIMConverseDB.h"
#include "JQIMModelContext.h"
#include "JQIMMsgDB.h"
#include "JQIMMsgRefDB.h"
#include "JQIMNotifyDB.h"
#include "JQIMRoomDB.h"
#include "JQIMUserDB.h"
#include "JQIMUserGroupDB.h"
#include "dispatch/Queue.h"

// The store's settings, filled from the engine configuration. The passphrase is a secret:
// never logged; its default keeps files written by earlier versions readable.
struct JQIMDBSettings {
  bool isNeedDB = true;
  bool isNeedDBEncrypt = false;
  std::string passphrase = "PotrVeen-KM-RB-1987";
  double busyRetrySeconds = 2.0;
  // Folder of the migration bundle; none: "JQIMSDKAssets.bundle" of the main bundle.
  std::optional<std::string> assetsPath;
};

class JQIMDBManager : public ns::Object {
 public:
  using MessageListCallBack = std::function<void(const JQIMMessageList&)>;
  using MessageCallBack = std::function<void(const JQIMMessageRef&)>;
  using ConverseListCallBack = std::function<void(const JQIMConverseList&)>;

  // The facade of the current login user, built on first request and rebuilt when the
  // login user changes; nullptr when storage is off, no user is logged in, or the user
  // database cannot be opened (see lastOpenError).
  static std::shared_ptr<JQIMDBManager> shareInstance();
  // Drops the shared facade; work already queued finishes on it.
  static void destroy();
  static void setSettings(JQIMDBSettings settings);
  static JQIMDBSettings settings();
  // "cannot open" after a build failed on a file the key does not open; "" otherwise.
  static std::string lastOpenError();
  // Error of the last failed migration run, "" when every set ran.
  static std::string lastMigrationError();

  JQIMDBManager();
  std::string className() const override { return "JQIMDBManager"; }
  const std::string& userName() const { return userName_; }

  const std::shared_ptr<JQIMUserDB>& userDB() const { return userDB_; }
  const std::shared_ptr<JQIMRoomDB>& roomDB() const { return roomDB_; }
  const std::shared_ptr<JQIMConverseDB>& converseDB() const { return converseDB_; }
  const std::shared_ptr<JQIMNotifyDB>& notifyDB() const { return notifyDB_; }
  const std::shared_ptr<JQIMUserGroupDB>& userGroupDB() const { return userGroupDB_; }
  const std::shared_ptr<JQIMMsgDB>& msgDB() const { return msgDB_; }
  const std::shared_ptr<JQIMMsgRefDB>& msgRefDB() const { return msgRefDB_; }
  const gcd::QueuePtr& queue() const { return queue_; }
  const gcd::QueuePtr& queryQueue() const { return queryQueue_; }
  void setUserDB(std::shared_ptr<JQIMUserDB> v) { userDB_ = std::move(v); }
  void setRoomDB(std::shared_ptr<JQIMRoomDB> v) { roomDB_ = std::move(v); }
  void setConverseDB(std::shared_ptr<JQIMConverseDB> v) { converseDB_ = std::move(v); }
  void setNotifyDB(std::shared_ptr<JQIMNotifyDB> v) { notifyDB_ = std::move(v); }
  void setUserGroupDB(std::shared_ptr<JQIMUserGroupDB> v) { userGroupDB_ = std::move(v); }
  void setMsgDB(std::shared_ptr<JQIMMsgDB> v) { msgDB_ = std::move(v); }
  void setMsgRefDB(std::shared_ptr<JQIMMsgRefDB> v) { msgRefDB_ = std::move(v); }
  void setQueue(gcd::QueuePtr q) { queue_ = std::move(q); }
  void setQueryQueue(gcd::QueuePtr q) { queryQueue_ = std::move(q); }

  // Runs the three migration sets.
  void updateDB();
  // One migration set of one file; false with the reason when it failed.
  bool migrationDB(const std::string& dbPath, const std::optional<std::string>& bundlePath,
                   const std::string& directory, std::string* error = nullptr);

  // ---- operations carried out by the facade ----
  void insertUser(const JQIMUserRef& user, const std::function<void()>& callBack);
  void removeUser(const JQIMUserRef& user);
  void removeUsers(const JQIMUserList& users);
  void modifyUserPacket(const JQIMUserRef& user, const std::string& groupId);
  void removeRoom(const JQIMRoomRef& room);
  void removeRooms(const JQIMRoomList& rooms);
  void insertMsg(const JQIMMessageRef& msg);
  void insertMsgs(const JQIMMessageList& msgs);
  void removeMsg(const JQIMMessageRef& msg);
  void removeUserMsg(const JQIMUserRef& user);
  void removeRoomMsg(const JQIMRoomRef& room);
  void removeMsgs(const JQIMMessageList& msgs);
  void updateMsg(const JQIMMessageRef& msg);
  void updateMsgs(const JQIMMessageList& msgs);
  void setUserIsToTop(const JQIMUserRef& user);
  void setRoomIsToTop(const JQIMRoomRef& room);
  void updateUserGroup(const JQIMUserGroupRef& group);
  // Whole milliseconds since 1970 of the newest stored message.
  double queryLastMsgTime();

  // Asynchronous: the work runs on "JQIMStorageQueue" (writes) or "JQIMStorageQueryQueue"
  // (reads) and the result reaches the callback on the main thread.
  void updateMsg(const JQIMMessageRef& msg, MessageCallBack callBack);
  void insertConverseByMsg(const JQIMMessageRef& msg, ConverseListCallBack callBack);
  void removeConverse(const JQIMConverseRef& row, ConverseListCallBack callBack);
  void resetConverseCount(const JQIMConverseRef& row, ConverseListCallBack callBack);
  void asyncQueryHisMessage(int64_t count, MessageListCallBack callBack);
  void asyncQueryHisMessageContain(const std::string& key, int64_t limit, MessageListCallBack callBack);
  void asyncQueryTargetHisMessage(const std::string& targetId, const std::string& key, int64_t limit,
                                  MessageListCallBack callBack);
  void queryMsgByTargetId(const std::string& targetId, MessageListCallBack callBack);
  void queryMsgByTargetId(const std::string& targetId, int64_t count, MessageListCallBack callBack);

  // ---- handed on to the message tables ----
  JQIMMessageList queryMsgByTargetId(const std::string& targetId) { return msgDB_->queryMsgByTargetId(targetId); }
  JQIMMessageList queryMsgByTargetId(const std::string& targetId, int64_t count) {
    return msgDB_->queryMsgByTargetId(targetId, count);
  }
  JQIMMessageList queryMsgByTargetId(const std::string& targetId, int64_t channel, int64_t count) {
    return msgDB_->queryMsgByTargetId(targetId, channel, count);
  }
  JQIMMessageRef queryMsgById(const std::string& id, const std::string& targetId) {
    return msgDB_->queryMsgById(id, targetId);
  }
  JQIMMessageRef queryMsgById(const std::string& id) { return msgDB_->queryMsgById(id); }
  JQIMMessageRef queryLastMsgByTargetId(const std::string& targetId) {
    return msgDB_->queryLastMsgByTargetId(targetId);
  }
  JQIMMessageList queryHisMessage(int64_t count) { return msgDB_->queryHisMessage(count); }
  JQIMMessageList queryHisMessageContain(const std::string& key, int64_t limit) {
    return msgDB_->queryHisMessageContain(key, limit);
  }
  JQIMMessageList queryTargetHisMessage(const std::string& targetId, const std::string& key, int64_t limit) {
    return msgDB_->queryTargetHisMessage(targetId, key, limit);
  }
  JQIMMessageList queryHisMessageByTargetId(const std::string& targetId, int64_t s, int64_t e) {
    return msgDB_->queryHisMessageByTargetId(targetId, s, e);
  }
  JQIMMessageList queryHisMessageByTargetId_timestamp(const std::string& targetId, double t, int64_t count) {
    return msgDB_->queryHisMessageByTargetId_timestamp(targetId, t, count);
  }
  void updateAllMsgSendState(int64_t state) { msgDB_->updateAllMsgSendState(state); }
  void updateMsgExt(const JQIMMessageRef& m) { msgDB_->updateMsgExt(m); }
  void updateMsgRefId(const JQIMMessageRef& m) { msgDB_->updateMsgRefId(m); }
  void updateMsgState(const JQIMMessageRef& m) { msgDB_->updateMsgState(m); }
  void updateMsgTime(const JQIMMessageRef& m) { msgDB_->updateMsgTime(m); }
  void insertADeleteMsg(const JQIMMessageRef& m) { msgDB_->insertADeleteMsg(m); }
  std::optional<std::string> queryTargetNameById(const std::string& id) { return msgRefDB_->queryTargetNameById(id); }
  void updateUser(const std::string& id, const std::optional<std::string>& name, const std::optional<std::string>& head) {
    msgRefDB_->updateUser(id, name, head);
  }
  // Commonly used look-ups of the other tables.
  JQIMUserRef queryAHisUserByUserId(const std::string& userId) { return userDB_->queryAHisUserByUserId(userId); }
  JQIMRoomRef queryARoom(const std::string& roomId) { return roomDB_->queryARoom(roomId); }
  void insertUser(const JQIMUserRef& user) { userDB_->insertUser(user); }
  void insertNotify(const JQIMNotifyRef& n) { notifyDB_->insertNotify(n); }
  JQIMConverseList queryConverse() { return converseDB_->queryConverse(); }

 private:
  static std::shared_ptr<JQIMDBManager> build(const std::string& userName, const JQIMDBSettings& s, std::string* error);
  static void deliver(std::function<void()> fn);

  std::string userName_;
  JQIMDBSettings settings_;
  std::shared_ptr<JQIMUserDB> userDB_;
  std::shared_ptr<JQIMRoomDB> roomDB_;
  std::shared_ptr<JQIMConverseDB> converseDB_;
  std::shared_ptr<JQIMNotifyDB> notifyDB_;
  std::shared_ptr<JQIMUserGroupDB> userGroupDB_;
  std::shared_ptr<JQIMMsgDB> msgDB_;
  std::shared_ptr<JQIMMsgRefDB> msgRefDB_;
  gcd::QueuePtr queue_;
  gcd::QueuePtr queryQueue_;
};

// The decoders' store look-ups answered by the current facade (nothing while storage is off).
class JQIMDBModelStore : public JQIMModelStore {
 public:
  std::shared_ptr<JQIMUser> queryAHisUserByUserId(const std::string& userId) override;
  std::shared_ptr<JQIMRoom> queryARoom(const std::string& roomId) override;
  std::shared_ptr<JQIMMessage> queryMsgById(const std::string& msgId, const std::string& targetId) override;
  void removeMsg(const std::shared_ptr<JQIMMessage>& msg) override;
  void insertUser(const std::shared_ptr<JQIMUser>& user) override;
};
