#pragma once
// What the rooms module needs of the HTTP group service (function numbers 1003016 to
// 1003042): chat-room list, group search, detail, members, settings, push switch, the joined
// groups and a member's name. The HTTP library installs its service at start-up
// (JQIMInstallHttpServices); until then every call fails with -1 "HTTP服务不可用" on the main
// queue, noted in JQIMCallLog.
//
//   auto svc = JQIMRoomServiceProtocol::make();
//   svc->getGroupListByHttp([](const JQIMResultVoRef& r) { /* r->results: JQIMRoom objects */ });
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "JQIMRoomDB.h"
#include "JQIMXmppRequestHelper.h"

class JQIMRoomServiceProtocol {
 public:
  using ResultCallBack = std::function<void(const JQIMResultVoRef&)>;
  using Factory = std::function<std::shared_ptr<JQIMRoomServiceProtocol>()>;
  virtual ~JQIMRoomServiceProtocol() = default;

  virtual void getRoomList(ResultCallBack callBack) = 0;                                    // 1003016
  virtual void searchGroupListByKey(const std::string& key, int64_t pageNo, int64_t pageCount,
                                    ResultCallBack callBack) = 0;                           // 1003018
  virtual void queryGroupDetailInfo(const std::string& roomId, ResultCallBack callBack) = 0;  // 1003019
  virtual void queryGroupMembers(const std::string& roomId, ResultCallBack callBack) = 0;     // 1003036
  virtual void queryGroupMembers(const std::string& roomId, const std::string& keyword, int64_t pageNo,
                                 int64_t pageSize, ResultCallBack callBack) = 0;            // 1003036
  virtual void modifyGroupInfo(const JQIMRoomRef& room, ResultCallBack callBack) = 0;        // 1003037
  virtual void setRoomIsAcceptPush(const JQIMRoomRef& room, ResultCallBack callBack) = 0;    // 1003038
  virtual void getGroupListByHttp(ResultCallBack callBack) = 0;                              // 1003039
  virtual void modifyGroupMemberName(const std::string& roomId, const std::string& userId, const std::string& newName,
                                     ResultCallBack callBack) = 0;                          // 1003042
  virtual void cancelAllRequets() = 0;

  static void install(Factory factory);
  static std::shared_ptr<JQIMRoomServiceProtocol> make();
};
