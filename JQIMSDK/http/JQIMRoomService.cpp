#include "JQIMRoomService.h"

#include "JQIMDBManager.h"
#include "JQIMDataHelper.h"
#include "JQIMEngineServices.h"
#include "JQIMManager.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"

namespace {

std::string roomSvcText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value& v = d.get(key);
  return v.isText() ? v.text() : (v.isNumber() ? v.description() : std::string());
}

std::optional<std::string> roomSvcOptText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value& v = d.get(key);
  if (v.isNull()) return std::nullopt;
  return roomSvcText(d, key);
}

bool roomSvcTrueText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value& v = d.get(key);
  return v.isText() && v.text() == "true";
}

int64_t roomSvcKind(const char* name) { return JQIMSDKConfig::shareInstance()->getUserType(name); }

std::optional<std::string> roomSvcLoginUser() { return JQIMSDKHelper::getLoginUserName(); }

JQIMRoomRef roomSvcRoom(const ns::Dictionary& row, const char* kind) {
  auto r = std::make_shared<JQIMRoom>();
  r->setRoomId(roomSvcText(row, "id"));
  r->setRoomName(roomSvcText(row, "name"));
  r->setRoomType(roomSvcKind(kind));
  return r;
}

// The "data" list of the reply's last row.
ns::Array roomSvcLastData(const JQIMResultVo& r) {
  const ns::Array& rows = r.rows();
  const ns::Dictionary* last = rows.empty() ? nullptr : rows.back().ifDictionary();
  const ns::Value* data = last ? last->find("data") : nullptr;
  return data && data->isArray() ? data->array() : ns::Array{};
}

JQIMUserList roomSvcMembers(const JQIMResultVo& r, const std::optional<std::string>& without) {
  JQIMUserList out;
  for (const auto& v : roomSvcLastData(r)) {
    const ns::Dictionary* e = v.ifDictionary();
    if (!e) continue;
    auto u = std::make_shared<JQIMUser>();
    u->setUserID(roomSvcText(*e, "username"));
    u->setNickName(roomSvcText(*e, "nickname"));
    u->setThumbPhotoUrl(roomSvcText(*e, "thumbpic"));
    if (without && u->userID() == *without) continue;
    out.push_back(u);
  }
  return out;
}

JQIMResultVoRef roomSvcEngineResult(const JQIMResultVo& r) {
  return JQIMMakeResult(r.errorNo, r.errorInfo.empty() ? std::nullopt : std::optional<std::string>(r.errorInfo),
                        r.results);
}

}  // namespace

void JQIMRoomService::send(ns::Dictionary fields, bool cache, std::function<void(JQIMResultVo&)> onSuccess,
                           std::function<void(JQIMResultVo&)> onFailure, ResultCallBack callBack) {
  auto request = makeRequest(std::move(fields));
  request->isCache = cache;
  post(request, [onSuccess, onFailure, callBack](const JQIMResultVo& reply) {
    JQIMResultVo r = reply;
    if (r.errorNo == 0) {
      if (onSuccess) onSuccess(r);
    } else if (onFailure) {
      onFailure(r);
    }
    if (callBack) callBack(roomSvcEngineResult(r));
  });
}

void JQIMRoomService::getRoomList(ResultCallBack callBack) {
  std::weak_ptr<int> alive = alive_;
  send(ns::Dictionary{{"funcNo", "1003016"}}, false,
       [alive](JQIMResultVo& r) {
         JQIMRoomList list;
         for (const auto& v : r.rows())
           if (const ns::Dictionary* row = v.ifDictionary()) {
             auto room = roomSvcRoom(*row, "room");
             room->setIsJoined(true);
             list.push_back(room);
           }
         if (auto store = JQIMDBManager::shareInstance(); store && alive.lock()) {
           store->cleanRoomByType(roomSvcKind("room"));
           store->insertRooms(list);
         }
         r.results = JQIMObjectsValue(list);
       },
       [](JQIMResultVo& r) { r.results = ns::Value(ns::Array{}); }, std::move(callBack));
}

void JQIMRoomService::searchGroupListByKey(const std::string& key, int64_t pageNo, int64_t pageCount,
                                           ResultCallBack callBack) {
  ns::Dictionary fields{{"funcNo", "1003018"}, {"keyword", key}, {"pageNo", pageNo}, {"pageSize", pageCount}};
  if (auto me = roomSvcLoginUser()) fields.set("username", *me);
  std::weak_ptr<int> alive = alive_;
  send(std::move(fields), false,
       [alive](JQIMResultVo& r) {
         JQIMRoomList list;
         auto store = alive.lock() ? JQIMDBManager::shareInstance() : nullptr;
         for (const auto& v : roomSvcLastData(r)) {
           const ns::Dictionary* e = v.ifDictionary();
           if (!e) continue;
           auto room = roomSvcRoom(*e, "group");
           room->setRoomOwner(roomSvcText(*e, "owner"));
           room->setAvatarUrl(roomSvcOptText(*e, "avatar"));
           auto stored = store ? store->queryARoom(room->roomId(), room->roomType()) : nullptr;
           if (stored) {
             room->setIsAcceptPush(stored->isAcceptPush());
             room->setIsToTop(stored->isToTop());
             room->setIsJoined(stored->isJoined());
           } else {
             room->setIsJoined(false);
           }
           list.push_back(room);
         }
         r.results = JQIMObjectsValue(list);
       },
       [](JQIMResultVo& r) { r.results = ns::Value(ns::Array{}); }, std::move(callBack));
}

JQIMRoomRef JQIMRoomService::detailRoom(const ns::Dictionary& row) {
  auto room = roomSvcRoom(row, "group");
  const ns::Value* member = row.find("member");
  auto parsed = member ? JQIMDataHelper::stringToJson(member) : std::nullopt;
  if (parsed && parsed->isArray()) {
    room->setMembers(parsed->array());
  } else {
    // Not JSON: comma-separated user names.
    ns::Array members;
    if (member && !member->isNull()) {
      const std::string text = member->stringValue();
      size_t start = 0;
      while (true) {
        size_t comma = text.find(',', start);
        members.push_back(ns::Value(ns::Dictionary{
            {"username", text.substr(start, comma - start)}, {"nickname", ""}, {"thumbpic", ""}}));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    }
    room->setMembers(members);
  }
  room->setRoomOwner(roomSvcText(row, "owner"));
  room->setAvatarUrl(roomSvcOptText(row, "avatar"));
  room->setRoomDescription(roomSvcText(row, "description"));
  room->setRoomOwnerName(roomSvcOptText(row, "ownername"));
  room->setIsMembersOnly(roomSvcTrueText(row, "membersonly"));
  room->setIsAllowInvites(roomSvcTrueText(row, "allowinvites"));
  room->setIsPublic(roomSvcTrueText(row, "public"));
  room->setMaxUsers(row.get("maxusers").integerValue());
  room->setMemberCount(row.get("affiliations_count").integerValue());
  room->setIsNeedVerify(row.get("verify").boolValue());
  room->setIsGag(row.get("gag").boolValue());
  return room;
}

void JQIMRoomService::queryGroupDetailInfo(const std::string& roomId, ResultCallBack callBack) {
  ns::Dictionary fields{{"funcNo", "1003019"}, {"id", roomId}};
  if (auto me = roomSvcLoginUser()) fields.set("username", *me);
  std::weak_ptr<int> alive = alive_;
  send(std::move(fields), true,
       [alive](JQIMResultVo& r) {
         JQIMRoomList list;
         auto store = JQIMDBManager::shareInstance();
         for (const auto& v : r.rows()) {
           const ns::Dictionary* row = v.ifDictionary();
           if (!row) continue;
           auto room = detailRoom(*row);
           list.push_back(room);
           auto stored = store && alive.lock() ? store->queryARoom(room->roomId(), room->roomType()) : nullptr;
           if (stored) {
             room->setIsAcceptPush(stored->isAcceptPush());
             room->setIsToTop(stored->isToTop());
             room->setIsJoined(stored->isJoined());
             room->setRoomExt(stored->roomExt());
             room->setGagTime(stored->gagTime());
             store->updateRoom(room);
           } else {
             room->setIsJoined(false);
           }
         }
         if (store) store->insertRooms(list);
         r.results = JQIMObjectsValue(list);
       },
       [](JQIMResultVo& r) { r.results = ns::Value(ns::Array{}); }, std::move(callBack));
}

void JQIMRoomService::queryGroupMembers(const std::string& roomId, ResultCallBack callBack) {
  send(ns::Dictionary{{"funcNo", "1003036"}, {"id", roomId}}, true,
       [](JQIMResultVo& r) { r.results = JQIMObjectsValue(roomSvcMembers(r, roomSvcLoginUser())); }, nullptr,
       std::move(callBack));
}

void JQIMRoomService::queryGroupMembers(const std::string& roomId, const std::string& keyword, int64_t pageNo,
                                        int64_t pageSize, ResultCallBack callBack) {
  send(ns::Dictionary{{"funcNo", "1003036"}, {"id", roomId}, {"keyword", keyword}, {"pageNo", pageNo},
                      {"pageSize", pageSize}},
       true, [](JQIMResultVo& r) { r.results = JQIMObjectsValue(roomSvcMembers(r, std::nullopt)); }, nullptr,
       std::move(callBack));
}

void JQIMRoomService::modifyGroupInfo(const JQIMRoomRef& room, ResultCallBack callBack) {
  if (!room) return;
  ns::Dictionary fields{{"funcNo", "1003037"}, {"id", room->roomId()}};
  if (auto me = roomSvcLoginUser()) fields.set("username", *me);
  fields.set("name", room->roomName());
  fields.set("desc", room->roomDescription());
  fields.set("verify", room->isNeedVerify() ? "1" : "0");
  if (auto a = room->avatarUrl()) fields.set("avatar", *a);
  send(std::move(fields), false,
       [room](JQIMResultVo&) {
         if (auto store = JQIMDBManager::shareInstance()) store->updateRoom(room);
       },
       nullptr, std::move(callBack));
}

void JQIMRoomService::setRoomIsAcceptPush(const JQIMRoomRef& room, ResultCallBack callBack) {
  if (!room) return;
  ns::Dictionary fields{{"funcNo", "1003038"}, {"id", room->roomId()}};
  if (auto me = roomSvcLoginUser()) fields.set("username", *me);
  fields.set("push", room->isAcceptPush() ? "1" : "0");
  send(std::move(fields), false,
       [room](JQIMResultVo&) {
         if (auto store = JQIMDBManager::shareInstance()) store->updateRoomIsAcceptPush(room);
       },
       nullptr, std::move(callBack));
}

void JQIMRoomService::getGroupListByHttp(ResultCallBack callBack) {
  ns::Dictionary fields{{"funcNo", "1003039"}};
  if (auto me = roomSvcLoginUser()) fields.set("username", *me);
  send(std::move(fields), false,
       [](JQIMResultVo& r) {
         auto store = JQIMDBManager::shareInstance();
         std::map<std::string, JQIMRoomRef> stored;
         if (store)
           for (const auto& s : store->queryRoomsByType(roomSvcKind("group"), true)) stored[s->roomId()] = s;
         JQIMRoomList list;
         for (const auto& v : r.rows()) {
           const ns::Dictionary* row = v.ifDictionary();
           if (!row) continue;
           auto room = std::make_shared<JQIMRoom>();
           room->setRoomId(roomSvcText(*row, "id"));
           room->setRoomName(roomSvcText(*row, "name"));
           room->setRoomType(roomSvcKind("group"));
           room->setIsGag(row->get("gag").boolValue());
           room->setGagTime(row->get("lifted_timestamp").doubleValue());
           room->setRoomOwner(roomSvcText(*row, "owner"));
           room->setAvatarUrl(roomSvcOptText(*row, "avatar"));
           room->setIsJoined(true);
           if (auto it = stored.find(room->roomId()); it != stored.end()) {
             room->setIsToTop(it->second->isToTop());
             room->setIsAcceptPush(it->second->isAcceptPush());
             room->setRoomExt(it->second->roomExt());
             stored.erase(it);
           }
           list.push_back(room);
         }
         if (store && !stored.empty()) {
           JQIMRoomList gone;
           for (auto& [id, room] : stored) gone.push_back(room);
           store->removeRooms(gone);
         }
         r.results = JQIMObjectsValue(list);
       },
       nullptr, std::move(callBack));
}

void JQIMRoomService::modifyGroupMemberName(const std::string& roomId, const std::string& userId,
                                            const std::string& newName, ResultCallBack callBack) {
  send(ns::Dictionary{{"funcNo", "1003042"}, {"id", roomId}, {"username", userId}, {"remark", newName}}, false, nullptr,
       nullptr, std::move(callBack));
}

void JQIMInstallRoomService() {
  JQIMRoomServiceProtocol::install([] { return std::make_shared<JQIMRoomService>(); });
}
