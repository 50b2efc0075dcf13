#pragma once
// The user table "userTable": one row per membership of a user in a friend group (key:
// userID, groupId). Followed users' display names and head images are mirrored into the
// sender-name table; removing a user's last row removes the user's messages and
// conversation row for good.
// Threads as for every table (JQIMDB): any thread, one block at a time.
// Example:
//   auto users = JQIMDBManager::shareInstance()->userDB();
//   JQIMUserRef alice = users->queryAHisUserByUserId("alice");
//   JQIMUserList found = users->queryUserByKey("ali", 0);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JQIMDB.h"
#include "JQIMMsgDB.h"
#include "JQIMRecords.h"

using JQIMUserRef = std::shared_ptr<JQIMUser>;
using JQIMUserList = std::vector<JQIMUserRef>;
using JQIMUserGroupRef = std::shared_ptr<JQIMUserGroup>;

class JQIMUserDB : public JQIMDB {
 public:
  using JQIMDB::JQIMDB;
  std::string className() const override { return "JQIMUserDB"; }

  void creatTable() override;
  void insertUser(const JQIMUserRef& user);
  void insertUsers(const JQIMUserList& users);
  virtual void insertUser(const JQIMUserRef& user, JQIMDatabase& db);
  bool isUserExisted(const JQIMUser& user, JQIMDatabase& db);
  void removeUser(const JQIMUserRef& user);
  void removeUsers(const JQIMUserList& users);
  void removeAConverse(const std::string& userId, JQIMDatabase& db);
  void cleanUser(int64_t userType);
  void updateUser(const JQIMUserRef& user);
  void updateUsers(const JQIMUserList& users);
  void setUserIsToTop(const JQIMUserRef& user);
  void updateUserIsAcceptPush(const JQIMUserRef& user);
  void updateUserIsShield(const JQIMUserRef& user);
  void updateUserIsAttention(const JQIMUserRef& user);
  void updateUserOnlineState(const JQIMUserRef& user);
  // Everyone stored online is stored offline: without a connection nobody's presence is
  // known. Whether a row changed.
  bool forgetOnlineStates();
  void updateUserExt(const JQIMUserRef& user);
  void updateUserRemark(const JQIMUserRef& user);
  void updateUserGroupInfo(const JQIMUserGroupRef& group);
  void modifyUserPacket(const JQIMUserRef& user, const JQIMUserGroupRef& group);

  JQIMUserRef queryAHisUserByUserId(const std::string& userId);
  // The same, on the read connection: what is committed, without waiting for the writer.
  JQIMUserRef readAHisUserByUserId(const std::string& userId);
  JQIMUserList queryUsersBy(const std::string& userId);
  // Every record that carries a remark (one query for a whole list's names).
  JQIMUserList queryUsersWithRemark();
  JQIMUserList queryUserByKey(const std::string& key, int64_t userType);
  JQIMUserList queryUsersByUserType(int64_t userType);
  JQIMUserList queryUsersByUserType(int64_t userType, bool isAttention);
  JQIMUserList queryUserBlackList(int64_t userType);
  JQIMUserList queryUserByGroupId(const std::string& groupId, int64_t userType);
  int64_t queryUserOnlineStateCount(const std::string& state, const std::string& groupId);

  static JQIMUserRef parseRs(const JQIMRow& row);
  // The sender-name row of a user: id, display name, thumbnail.
  static void writeMsgRef(const JQIMUser& user, JQIMDatabase& db);

 protected:
  JQIMUserList queryList(const std::string& sqlTail, const ns::Array& args, bool dropLoginUser);
  void updateByUserId(const char* column, const ns::Value& value, const std::string& userId);
};
