/*
 * Stores friend groups as rows keyed by groupId and builds the groups it returns from two tables:
 * the group's own row, plus members and online count from userTable. The calls without a
 * JQIMDatabase argument open a database block or transaction and pass its handle on. The helpers
 * that take a handle use it directly, so they belong inside such a block. Reading a group
 * therefore needs userTable to exist as well.
 */
#include "JQIMUserGroupDB.h"

#include "JQIMFileHelper.h"
#include "JQIMModelContext.h"
#include "JQIMUserDB.h"

void JQIMUserGroupDB::creatTable() {
  JQIMFileHelper::fileIsExist(dbPath());
  inDatabase([&](JQIMDatabase& db) {
    db.executeUpdate(
        "CREATE TABLE IF NOT EXISTS userGroupTable (groupId TEXT,groupName TEXT,canDelete integer,canModify "
        "integer,rank integer,onlineCount integer,primary key (groupId));");
  });
}

// Looks through the caller's handle, so inside a transaction it also sees groups added earlier in
// the same list. With two entries for id "2", the first is inserted and the second updates it,
// leaving one row.
bool JQIMUserGroupDB::isGroupExisted(const JQIMUserGroup& g, JQIMDatabase& db) {
  return !db.executeQuery("SELECT groupId FROM userGroupTable WHERE groupId = ? LIMIT 1", {g.groupId()}).empty();
}

void JQIMUserGroupDB::insertUserGroup(const JQIMUserGroupRef& g, JQIMDatabase& db) {
  if (!g) return;
  // An existing row is updated in place to keep its rowid, which queryObjectsBy sorts by. "insert
  // or replace" on an existing key would delete the row and add a new one, which could move the
  // group in the list.
  if (isGroupExisted(*g, db)) {
    if (!db.executeUpdate(
            "UPDATE userGroupTable SET groupName = ?, canDelete = ?, canModify = ?, rank = ?, onlineCount = ? "
            "WHERE groupId = ?",
            {g->groupName(), g->canDelete() ? 1 : 0, g->canModify() ? 1 : 0, g->rank(), g->onlineCount(),
             g->groupId()}))
      logFailure("更新失败", db);
  } else if (!db.executeUpdate(
                 "insert or replace into userGroupTable (groupId, groupName, canDelete, canModify, rank, "
                 "onlineCount) values (?,?,?,?,?,?)",
                 {g->groupId(), g->groupName(), g->canDelete() ? 1 : 0, g->canModify() ? 1 : 0, g->rank(),
                  g->onlineCount()})) {
    logFailure("失败", db);
  }
}

void JQIMUserGroupDB::insertUserGroup(const JQIMUserGroupRef& g) {
  inDatabase([&](JQIMDatabase& db) { insertUserGroup(g, db); });
}
// One transaction covers the whole list. Null entries are skipped, and a row that fails is logged
// while the loop goes on.
void JQIMUserGroupDB::insertUserGroups(const std::vector<JQIMUserGroupRef>& groups) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& g : groups) insertUserGroup(g, db);
  });
}
// Unlike updateUserGroup, this also adds groups that are not stored yet.
void JQIMUserGroupDB::updateUserGroups(const std::vector<JQIMUserGroupRef>& groups) { insertUserGroups(groups); }

void JQIMUserGroupDB::updateUserGroup(const JQIMUserGroupRef& g) {
  if (!g) return;
  // An unknown groupId matches no row, and none is added.
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate(
            "UPDATE userGroupTable SET groupName = ?, canDelete = ?, canModify = ?, rank = ?, onlineCount = ? "
            "WHERE groupId = ?",
            {g->groupName(), g->canDelete() ? 1 : 0, g->canModify() ? 1 : 0, g->rank(), g->onlineCount(),
             g->groupId()}))
      logFailure("失败", db);
  });
}

void JQIMUserGroupDB::removeUserGroup(const JQIMUserGroupRef& g) {
  if (!g) return;
  // Only the group's row goes. Users with this groupId keep their rows in userTable.
  inDatabase([&](JQIMDatabase& db) {
    if (!db.executeUpdate("DELETE FROM userGroupTable WHERE groupId = ?", {g->groupId()})) logFailure("失败", db);
  });
}
void JQIMUserGroupDB::removeUserGroups(const std::vector<JQIMUserGroupRef>& groups) {
  inTransaction([&](JQIMDatabase& db) {
    for (auto& g : groups)
      if (g && !db.executeUpdate("DELETE FROM userGroupTable WHERE groupId = ?", {g->groupId()}))
        logFailure("失败", db);
  });
}

std::vector<std::shared_ptr<JQIMUser>> JQIMUserGroupDB::queryUserByGroupId(const std::string& groupId,
                                                                           JQIMDatabase& db) {
  std::vector<std::shared_ptr<JQIMUser>> out;
  // Members are limited to the "default" user type; the online count below has no such limit. A
  // group with one available user of that type and one of another type has one member and an
  // online count of 2.
  int64_t type = JQIMModelContext::shareInstance().getUserType("default");
  for (auto& row : db.executeQuery("SELECT * FROM userTable WHERE userType = ? AND groupId = ? ORDER BY pinYin DESC",
                                   {type, groupId}))
    out.push_back(JQIMUserDB::parseRs(row));
  return out;
}

int64_t JQIMUserGroupDB::queryUserOnlineStateCount(const std::string& state, const std::string& groupId,
                                                   JQIMDatabase& db) {
  auto rows =
      db.executeQuery("SELECT count(*) AS n FROM userTable WHERE onlineState = ? AND groupId = ?", {state, groupId});
  return rows.empty() ? 0 : JQIMRowInt(rows.front(), "n");
}

JQIMUserGroupRef JQIMUserGroupDB::parseResult(const JQIMRow& row, JQIMDatabase& db) {
  auto g = std::make_shared<JQIMUserGroup>();
  // The id has to be set first, because the member and count queries below read it back from g.
  g->setGroupId(JQIMRowText(row, "groupId"));
  g->setGroupName(JQIMRowText(row, "groupName"));
  g->setCanDelete(JQIMRowBool(row, "canDelete"));
  g->setCanModify(JQIMRowBool(row, "canModify"));
  g->setRank(JQIMRowInt(row, "rank"));
  g->setUsers(queryUserByGroupId(g->groupId(), db));
  // The stored onlineCount column is not used here; the count is taken from the user rows at each
  // read. Together with the members that makes two more queries per group, so listing 10 groups
  // runs 21.
  g->setOnlineCount(queryUserOnlineStateCount("available", g->groupId(), db));
  return g;
}

JQIMUserGroupList JQIMUserGroupDB::queryObjectsBy(const std::optional<std::string>& groupId) {
  JQIMUserGroupList out;
  inDatabase([&](JQIMDatabase& db) {
    // No value means all groups, in rowid order. An empty string is still a value and looks for a
    // group whose id is empty.
    JQIMRows rows = groupId ? db.executeQuery("SELECT * FROM userGroupTable WHERE groupId = ?", {*groupId})
                            : db.executeQuery("SELECT * FROM userGroupTable ORDER BY rowid ASC");
    for (auto& row : rows) out.push_back(parseResult(row, db));
  });
  return out;
}

JQIMUserGroupList JQIMUserGroupDB::queryUserGroup() { return queryObjectsBy(std::nullopt); }

JQIMUserGroupRef JQIMUserGroupDB::queryAUserGroupBy(const std::string& groupId) {
  auto l = queryObjectsBy(groupId);
  // groupId is the primary key, so there is at most one row, and null means the group is not
  // stored.
  return l.empty() ? nullptr : l.back();
}

JQIMUserGroupList JQIMUserGroupDB::queryGroupsByName(const std::string& name) {
  JQIMUserGroupList out;
  inDatabase([&](JQIMDatabase& db) {
    // The name is matched anywhere in groupName. It is escaped first, so "%" finds only names
    // containing a percent sign, while an empty name matches every group that has a name. No order
    // is requested.
    for (auto& row : db.executeQuery(std::string("SELECT * FROM userGroupTable WHERE groupName LIKE ?") + kJQIMLikeEscape,
                                     {JQIMLikeContains(name)}))
      out.push_back(parseResult(row, db));
  });
  return out;
}
