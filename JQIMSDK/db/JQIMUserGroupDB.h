#pragma once
// The friend group table "userGroupTable". A group read back comes with its members (user
// rows of the "default" user type in that group) and its online count, both read afresh.
// Threads as for every table (JQIMDB): any thread, one block at a time.
// Example:
//   auto groups = JQIMDBManager::shareInstance()->userGroupDB();
//   groups->insertUserGroup(friends);  // friends: JQIMUserGroupRef
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMDB.h"
#include "JQIMRecords.h"

using JQIMUserGroupRef = std::shared_ptr<JQIMUserGroup>;
using JQIMUserGroupList = std::vector<JQIMUserGroupRef>;

class JQIMUserGroupDB : public JQIMDB {
 public:
  using JQIMDB::JQIMDB;
  std::string className() const override { return "JQIMUserGroupDB"; }

  void creatTable() override;
  void insertUserGroup(const JQIMUserGroupRef& g);
  void insertUserGroups(const std::vector<JQIMUserGroupRef>& groups);
  void insertUserGroup(const JQIMUserGroupRef& g, JQIMDatabase& db);
  bool isGroupExisted(const JQIMUserGroup& g, JQIMDatabase& db);
  void removeUserGroup(const JQIMUserGroupRef& g);
  void removeUserGroups(const std::vector<JQIMUserGroupRef>& groups);
  void updateUserGroup(const JQIMUserGroupRef& g);
  void updateUserGroups(const std::vector<JQIMUserGroupRef>& groups);
  JQIMUserGroupList queryUserGroup();
  JQIMUserGroupRef queryAUserGroupBy(const std::string& groupId);
  JQIMUserGroupList queryGroupsByName(const std::string& name);
  JQIMUserGroupList queryObjectsBy(const std::optional<std::string>& groupId);

  JQIMUserGroupRef parseResult(const JQIMRow& row, JQIMDatabase& db);
  std::vector<std::shared_ptr<JQIMUser>> queryUserByGroupId(const std::string& groupId, JQIMDatabase& db);
  int64_t queryUserOnlineStateCount(const std::string& state, const std::string& groupId, JQIMDatabase& db);
};
