#pragma once
// The per-user storage facade: one shared object for the current login user that owns
// the seven table objects, the serial write queue "JQIMStorageQueue" and the query queue
// "JQIMStorageQueryQueue". It opens the user and notification databases (encrypted when
// configured), creates the tables, brings the schema up to date from the migration files
// of the "JQIMSDKAssets" resource bundle, carries out the operations that touch two
// tables or report to the main thread, and hands every other table operation on.
//
// Threads: shareInstance, destroy and the settings are under a lock and may be called
// from any thread; the synchronous operations block the caller until the write or query
// queue ran them; the async* queries run on the query queue and answer on the main queue.
// The facade owns its tables; a table holds its queue, not the facade.
// Example:
//   auto store = JQIMDBManager::shareInstance();  // nullptr: nobody logged in
//   if (!store) return;
//   store->insertMsg(msg);
//   store->asyncQueryHisMessage(20, [](const JQIMMessageList& rows) { /* main queue */ });
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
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

  // ---- every other table operation, handed to the first table object that has it, in the
  // order userDB, roomDB, converseDB, notifyDB, userGroupDB, msgDB, msgRefDB; run on the
  // caller's thread with the table object's arguments and result ----
  // The table base's, shared by all: userDB's.
  void creatTable() { userDB_->creatTable(); }
  const std::string& dbPath() const { return userDB_->dbPath(); }
  // JQIMUserDB
  void insertUser(const JQIMUserRef& user) { userDB_->insertUser(user); }
  void insertUsers(const JQIMUserList& users) { userDB_->insertUsers(users); }
  void cleanUser(int64_t userType) { userDB_->cleanUser(userType); }
  void updateUser(const JQIMUserRef& user) { userDB_->updateUser(user); }
  void updateUsers(const JQIMUserList& users) { userDB_->updateUsers(users); }
  void updateUserIsAcceptPush(const JQIMUserRef& user) { userDB_->updateUserIsAcceptPush(user); }
  void updateUserIsShield(const JQIMUserRef& user) { userDB_->updateUserIsShield(user); }
  void updateUserIsAttention(const JQIMUserRef& user) { userDB_->updateUserIsAttention(user); }
  void updateUserOnlineState(const JQIMUserRef& user) { userDB_->updateUserOnlineState(user); }
  bool forgetOnlineStates() { return userDB_->forgetOnlineStates(); }
  void updateUserExt(const JQIMUserRef& user) { userDB_->updateUserExt(user); }
  void updateUserRemark(const JQIMUserRef& user) { userDB_->updateUserRemark(user); }
  void updateUserGroupInfo(const JQIMUserGroupRef& group) { userDB_->updateUserGroupInfo(group); }
  void modifyUserPacket(const JQIMUserRef& user, const JQIMUserGroupRef& group) {
    userDB_->modifyUserPacket(user, group);
  }
  JQIMUserRef queryAHisUserByUserId(const std::string& userId) { return userDB_->queryAHisUserByUserId(userId); }
  JQIMUserList queryUsersBy(const std::string& userId) { return userDB_->queryUsersBy(userId); }
  JQIMUserList queryUsersWithRemark() { return userDB_->queryUsersWithRemark(); }
  JQIMUserList queryUserByKey(const std::string& key, int64_t userType) {
    return userDB_->queryUserByKey(key, userType);
  }
  JQIMUserList queryUsersByUserType(int64_t userType) { return userDB_->queryUsersByUserType(userType); }
  JQIMUserList queryUsersByUserType(int64_t userType, bool isAttention) {
    return userDB_->queryUsersByUserType(userType, isAttention);
  }
  JQIMUserList queryUserBlackList(int64_t userType) { return userDB_->queryUserBlackList(userType); }
  JQIMUserList queryUserByGroupId(const std::string& groupId, int64_t userType) {
    return userDB_->queryUserByGroupId(groupId, userType);
  }
  int64_t queryUserOnlineStateCount(const std::string& state, const std::string& groupId) {
    return userDB_->queryUserOnlineStateCount(state, groupId);
  }
  // JQIMRoomDB
  void insertRoom(const JQIMRoomRef& room) { roomDB_->insertRoom(room); }
  void insertRooms(const JQIMRoomList& rooms) { roomDB_->insertRooms(rooms); }
  void insertListedRooms(const JQIMRoomList& rooms) { roomDB_->insertListedRooms(rooms); }
  void updateRoom(const JQIMRoomRef& room) { roomDB_->updateRoom(room); }
  void updateRooms(const JQIMRoomList& rooms) { roomDB_->updateRooms(rooms); }
  void updateRoomIsAcceptPush(const JQIMRoomRef& room) { roomDB_->updateRoomIsAcceptPush(room); }
  void updateGroupIsNeedVerify(const JQIMRoomRef& room) { roomDB_->updateGroupIsNeedVerify(room); }
  void updateGroupIsGag(const JQIMRoomRef& room) { roomDB_->updateGroupIsGag(room); }
  void updateRoomExt(const JQIMRoomRef& room) { roomDB_->updateRoomExt(room); }
  void updateGroupGagTime(const JQIMRoomRef& room) { roomDB_->updateGroupGagTime(room); }
  void updateGroupAvatarUrl(const std::string& roomId, const std::string& avatarUrl) {
    roomDB_->updateGroupAvatarUrl(roomId, avatarUrl);
  }
  void cleanRoomByType(int64_t kind) { roomDB_->cleanRoomByType(kind); }
  JQIMRoomList queryRooms() { return roomDB_->queryRooms(); }
  JQIMRoomList queryRoomsByType(int64_t kind) { return roomDB_->queryRoomsByType(kind); }
  JQIMRoomList queryRoomsByType(int64_t kind, bool isJoined) { return roomDB_->queryRoomsByType(kind, isJoined); }
  JQIMRoomRef queryARoom(const std::string& roomId) { return roomDB_->queryARoom(roomId); }
  JQIMRoomRef queryARoom(const std::string& roomId, int64_t kind) { return roomDB_->queryARoom(roomId, kind); }
  JQIMRoomRef queryARoom(const std::string& roomId, int64_t kind, bool isJoined) {
    return roomDB_->queryARoom(roomId, kind, isJoined);
  }
  JQIMRoomList queryRoomsByKey(const std::string& key, int64_t kind, bool isJoined) {
    return roomDB_->queryRoomsByKey(key, kind, isJoined);
  }
  JQIMRoomList queryRoomsByKey(const std::string& key, int64_t kind) { return roomDB_->queryRoomsByKey(key, kind); }
  JQIMRoomList queryRoomsByKey_isJoined(const std::string& key, bool isJoined) {
    return roomDB_->queryRoomsByKey_isJoined(key, isJoined);
  }
  // JQIMConverseDB
  void importOlderConverseFile() { converseDB_->importOlderConverseFile(); }
  void insertConverseByMsg(const JQIMMessageRef& msg) { converseDB_->insertConverseByMsg(msg); }
  void insertConversesByMsgs(const JQIMMessageList& msgs) { converseDB_->insertConversesByMsgs(msgs); }
  void insertConverse(const JQIMConverseRef& row) { converseDB_->insertConverse(row); }
  void insertConverses(const JQIMConverseList& rows) { converseDB_->insertConverses(rows); }
  void removeConverse(const JQIMConverseRef& row) { converseDB_->removeConverse(row); }
  void removeAConverse(const std::string& targetUser) { converseDB_->removeAConverse(targetUser); }
  void removeUserConverses(const std::vector<std::shared_ptr<JQIMUser>>& users) {
    converseDB_->removeUserConverses(users);
  }
  void removeRoomConverses(const std::vector<std::shared_ptr<JQIMRoom>>& rooms) {
    converseDB_->removeRoomConverses(rooms);
  }
  void removeConverses(const JQIMConverseList& rows) { converseDB_->removeConverses(rows); }
  void clearConverse() { converseDB_->clearConverse(); }
  void resetConverseCountById(const std::string& targetUser) { converseDB_->resetConverseCountById(targetUser); }
  void updateConvserCount(const JQIMConverseRef& row) { converseDB_->updateConvserCount(row); }
  void updateConvsersCount(const JQIMConverseList& rows) { converseDB_->updateConvsersCount(rows); }
  void updateConverse(const JQIMMessageRef& msg) { converseDB_->updateConverse(msg); }
  void updateConverseNickName(const JQIMConverseRef& row) { converseDB_->updateConverseNickName(row); }
  void updateConverseIsToTop(const JQIMConverseRef& row) { converseDB_->updateConverseIsToTop(row); }
  JQIMConverseList queryConverseByKey(const std::string& key) { return converseDB_->queryConverseByKey(key); }
  JQIMConverseRef queryAConverseByTargetUser(const std::string& targetUser) {
    return converseDB_->queryAConverseByTargetUser(targetUser);
  }
  JQIMConverseList queryConverse() { return converseDB_->queryConverse(); }
  JQIMConverseList queryConverseByChatUserType(int64_t chatType) {
    return converseDB_->queryConverseByChatUserType(chatType);
  }
  JQIMConverseList queryConverseByChannelType(int64_t channel) {
    return converseDB_->queryConverseByChannelType(channel);
  }
  JQIMConverseList queryConverseByFloder(const std::optional<std::string>& folder) {
    return converseDB_->queryConverseByFloder(folder);
  }
  JQIMConverseList queryConverseInChannelTypes(const std::vector<int64_t>& channels) {
    return converseDB_->queryConverseInChannelTypes(channels);
  }
  int64_t queryConverseTotal() { return converseDB_->queryConverseTotal(); }
  JQIMConverseRef getConverseMsg(const JQIMMessageRef& msg) { return converseDB_->getConverseMsg(msg); }
  bool isRemind(const JQIMMessage& msg) { return converseDB_->isRemind(msg); }
  // JQIMNotifyDB
  void insertNotify(const JQIMNotifyRef& n) { notifyDB_->insertNotify(n); }
  void insertNotifys(const JQIMNotifyList& list) { notifyDB_->insertNotifys(list); }
  void updateNotify(const JQIMNotifyRef& n) { notifyDB_->updateNotify(n); }
  void updateNotifys(const JQIMNotifyList& list) { notifyDB_->updateNotifys(list); }
  void removeNotify(const JQIMNotifyRef& n) { notifyDB_->removeNotify(n); }
  void removeNotifys(const JQIMNotifyList& list) { notifyDB_->removeNotifys(list); }
  void clearNotify() { notifyDB_->clearNotify(); }
  JQIMNotifyList queryNotify() { return notifyDB_->queryNotify(); }
  JQIMNotifyList queryNotify(int64_t count) { return notifyDB_->queryNotify(count); }
  JQIMNotifyList queryNotifyBy(const std::optional<std::string>& key) { return notifyDB_->queryNotifyBy(key); }
  JQIMNotifyList queryPendingNotify() { return notifyDB_->queryPendingNotify(); }
  JQIMNotifyList queryNotifyByType(int64_t type, int64_t state) { return notifyDB_->queryNotifyByType(type, state); }
  JQIMNotifyList queryNotifyInTypes(const std::vector<int64_t>& types, int64_t count) {
    return notifyDB_->queryNotifyInTypes(types, count);
  }
  JQIMNotifyList queryNotifyNotInTypes(const std::vector<int64_t>& types, int64_t count) {
    return notifyDB_->queryNotifyNotInTypes(types, count);
  }
  JQIMNotifyList queryNotifyNotInTypes(const std::vector<int64_t>& types, int64_t state, int64_t count) {
    return notifyDB_->queryNotifyNotInTypes(types, state, count);
  }
  JQIMNotifyList queryNotifyNotType(int64_t type, int64_t count) { return notifyDB_->queryNotifyNotType(type, count); }
  JQIMNotifyList queryNotifyNotType(int64_t type, int64_t state, int64_t count) {
    return notifyDB_->queryNotifyNotType(type, state, count);
  }
  JQIMNotifyList queryNotifyNotType_state(int64_t type, int64_t state) {
    return notifyDB_->queryNotifyNotType_state(type, state);
  }
  // JQIMUserGroupDB
  void insertUserGroup(const JQIMUserGroupRef& g) { userGroupDB_->insertUserGroup(g); }
  void insertUserGroups(const std::vector<JQIMUserGroupRef>& groups) { userGroupDB_->insertUserGroups(groups); }
  void removeUserGroup(const JQIMUserGroupRef& g) { userGroupDB_->removeUserGroup(g); }
  void removeUserGroups(const std::vector<JQIMUserGroupRef>& groups) { userGroupDB_->removeUserGroups(groups); }
  void updateUserGroups(const std::vector<JQIMUserGroupRef>& groups) { userGroupDB_->updateUserGroups(groups); }
  JQIMUserGroupList queryUserGroup() { return userGroupDB_->queryUserGroup(); }
  JQIMUserGroupRef queryAUserGroupBy(const std::string& groupId) { return userGroupDB_->queryAUserGroupBy(groupId); }
  JQIMUserGroupList queryGroupsByName(const std::string& name) { return userGroupDB_->queryGroupsByName(name); }
  JQIMUserGroupList queryObjectsBy(const std::optional<std::string>& groupId) {
    return userGroupDB_->queryObjectsBy(groupId);
  }
  // JQIMMsgDB
  void removeUserMsg(const JQIMUser& user) { msgDB_->removeUserMsg(user); }
  void removeRoomMsg(const JQIMRoom& room) { msgDB_->removeRoomMsg(room); }
  void updateAllMsgSendState(int64_t state) { msgDB_->updateAllMsgSendState(state); }
  void updateMsgExt(const JQIMMessageRef& msg) { msgDB_->updateMsgExt(msg); }
  void updateMsgRefId(const JQIMMessageRef& msg) { msgDB_->updateMsgRefId(msg); }
  void updateMsgState(const JQIMMessageRef& msg) { msgDB_->updateMsgState(msg); }
  void updateMsgTime(const JQIMMessageRef& msg) { msgDB_->updateMsgTime(msg); }
  void insertADeleteMsg(const JQIMMessageRef& msg) { msgDB_->insertADeleteMsg(msg); }
  JQIMMessageList queryMsgByTargetId(const std::string& targetId) { return msgDB_->queryMsgByTargetId(targetId); }
  JQIMMessageList queryMsgByTargetId(const std::string& targetId, int64_t count) {
    return msgDB_->queryMsgByTargetId(targetId, count);
  }
  JQIMMessageList queryMsgByTargetId(const std::string& targetId, int64_t channel, int64_t count) {
    return msgDB_->queryMsgByTargetId(targetId, channel, count);
  }
  JQIMMessageRef queryMsgById(const std::string& messageId, const std::string& targetId) {
    return msgDB_->queryMsgById(messageId, targetId);
  }
  JQIMMessageRef queryMsgById(const std::string& messageId) { return msgDB_->queryMsgById(messageId); }
  std::set<std::pair<std::string, std::string>> storedMsgKeys(
      const std::vector<std::pair<std::string, std::string>>& keys) {
    return msgDB_->storedMsgKeys(keys);
  }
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
  JQIMMessageList queryHisMessageByTargetId(const std::string& targetId, int64_t startIndex, int64_t endIndex) {
    return msgDB_->queryHisMessageByTargetId(targetId, startIndex, endIndex);
  }
  JQIMMessageList queryHisMessageByTargetId_timestamp(const std::string& targetId, double timestamp, int64_t count) {
    return msgDB_->queryHisMessageByTargetId_timestamp(targetId, timestamp, count);
  }
  // JQIMMsgRefDB
  std::optional<std::string> queryTargetNameById(const std::string& userId) {
    return msgRefDB_->queryTargetNameById(userId);
  }
  void updateUser(const std::string& userId, const std::optional<std::string>& userName,
                  const std::optional<std::string>& headUrl) {
    msgRefDB_->updateUser(userId, userName, headUrl);
  }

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
