#pragma once
// The HTTP half of groups and chat rooms: the chat-room list (1003016), group search
// (1003018), group detail (1003019, memory cache), the member lists (1003036, memory cache),
// group settings (1003037), the push switch (1003038), the joined groups (1003039) and a
// member's name (1003042). Replies' rows become JQIMRoom or JQIMUser records in results;
// the room table follows where a call says so. A cached call can answer twice: first from
// the cache, then with the fresh reply.
//
//   auto svc = std::make_shared<JQIMRoomService>();
//   svc->getGroupListByHttp([](const JQIMResultVoRef& r) { auto groups = JQIMObjectsOf<JQIMRoom>(r->results); });
// Any thread may call; the cached answer comes at once on the caller's thread, the fresh
// one on the main queue.
#include <memory>
#include <string>

#include "JQIMCommonService.h"
#include "JQIMRoomServiceProtocol.h"

class JQIMRoomService : public JQIMCommonService, public JQIMRoomServiceProtocol {
 public:
  std::string className() const override { return "JQIMRoomService"; }

  void getRoomList(ResultCallBack callBack) override;
  void searchGroupListByKey(const std::string& key, int64_t pageNo, int64_t pageCount,
                            ResultCallBack callBack) override;
  void queryGroupDetailInfo(const std::string& roomId, ResultCallBack callBack) override;
  // Without the login user.
  void queryGroupMembers(const std::string& roomId, ResultCallBack callBack) override;
  // Every member the server lists.
  void queryGroupMembers(const std::string& roomId, const std::string& keyword, int64_t pageNo, int64_t pageSize,
                         ResultCallBack callBack) override;
  void modifyGroupInfo(const JQIMRoomRef& room, ResultCallBack callBack) override;
  void setRoomIsAcceptPush(const JQIMRoomRef& room, ResultCallBack callBack) override;
  // The stored joined groups the reply no longer lists are deleted with their rows.
  void getGroupListByHttp(ResultCallBack callBack) override;
  void modifyGroupMemberName(const std::string& roomId, const std::string& userId, const std::string& newName,
                             ResultCallBack callBack) override;
  void cancelAllRequets() override { JQIMCommonService::cancelAllRequets(); }

  // One detail row as a record (the "member" list, or comma text, in members).
  static JQIMRoomRef detailRoom(const ns::Dictionary& row);

 private:
  void send(ns::Dictionary fields, bool cache, std::function<void(JQIMResultVo&)> onSuccess,
            std::function<void(JQIMResultVo&)> onFailure, ResultCallBack callBack);
  // Alive while the service is: the handlers that hold it weakly look here.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Makes every later rooms module use JQIMRoomService.
void JQIMInstallRoomService();
