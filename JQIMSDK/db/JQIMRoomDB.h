#pragma once
// The room table "roomTable": groups and chat rooms with their settings and member list.
// Joined rooms keep their name and avatar in the sender-name table; removing a room also
// removes its stored messages.
// Threads as for every table (JQIMDB): any thread, one block at a time.
// Example:
//   auto rooms = JQIMDBManager::shareInstance()->roomDB();
//   JQIMRoomRef room = rooms->queryARoom("r1");
//   JQIMRoomList joined = rooms->queryRoomsByKey_isJoined("", true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JQIMDB.h"
#include "JQIMRecords.h"

using JQIMRoomRef = std::shared_ptr<JQIMRoom>;
using JQIMRoomList = std::vector<JQIMRoomRef>;

class JQIMRoomDB : public JQIMDB {
 public:
  using JQIMDB::JQIMDB;
  std::string className() const override { return "JQIMRoomDB"; }

  void creatTable() override;
  void insertRoom(const JQIMRoomRef& room);
  void insertRooms(const JQIMRoomList& rooms);
  void insertRoom(const JQIMRoomRef& room, JQIMDatabase& db);
  // The groups of a list (names, membership, mute), which carries none of a group's details:
  // a stored one keeps its members, counts, description, settings, and its owner and avatar
  // where the list has none, so that its information shows while its server cannot be asked.
  void insertListedRooms(const JQIMRoomList& rooms);
  void removeRoom(const JQIMRoomRef& room);
  void removeRooms(const JQIMRoomList& rooms);
  void removeAConverse(const std::string& roomId, JQIMDatabase& db);
  void updateRoom(const JQIMRoomRef& room);
  void updateRooms(const JQIMRoomList& rooms);
  void setRoomIsToTop(const JQIMRoomRef& room);
  void updateRoomIsAcceptPush(const JQIMRoomRef& room);
  void updateGroupIsNeedVerify(const JQIMRoomRef& room);
  void updateGroupIsGag(const JQIMRoomRef& room);
  void updateRoomExt(const JQIMRoomRef& room);
  void updateGroupGagTime(const JQIMRoomRef& room);
  void updateGroupAvatarUrl(const std::string& roomId, const std::string& avatarUrl);
  void cleanRoomByType(int64_t kind);

  JQIMRoomList queryRooms();
  JQIMRoomList queryRoomsByType(int64_t kind);
  JQIMRoomList queryRoomsByType(int64_t kind, bool isJoined);
  JQIMRoomRef queryARoom(const std::string& roomId);
  JQIMRoomRef queryARoom(const std::string& roomId, int64_t kind);
  JQIMRoomRef queryARoom(const std::string& roomId, int64_t kind, bool isJoined);
  JQIMRoomList queryRoomsByKey(const std::string& key, int64_t kind, bool isJoined);
  JQIMRoomList queryRoomsByKey(const std::string& key, int64_t kind);
  JQIMRoomList queryRoomsByKey_isJoined(const std::string& key, bool isJoined);

  static JQIMRoomRef parseRoom(const JQIMRow& row);

 private:
  JQIMRoomList query(const std::string& tail, const ns::Array& args);
  void updateColumn(const char* column, const ns::Value& value, const std::string& roomId);
};
