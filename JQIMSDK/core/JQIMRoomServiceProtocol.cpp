/*
 * Hands out the HTTP group service from one process-wide factory. make copies the factory under a
 * mutex, runs the copy, and falls back to a service whose requests all fail when no factory is set
 * or the factory returns null. Callers therefore get a usable object either way and need no null
 * check.
 */
#include "JQIMRoomServiceProtocol.h"

#include <mutex>

#include "JQIMEngineServices.h"
#include "JQIMManager.h"
#include "dispatch/Queue.h"

namespace {

std::mutex g_roomServiceMutex;
JQIMRoomServiceProtocol::Factory g_roomServiceFactory;

// Without the HTTP layer: each call noted and failed.
class JQIMUnavailableRoomService : public JQIMRoomServiceProtocol {
 public:
  void getRoomList(ResultCallBack cb) override { fail("getRoomList", {}, std::move(cb)); }
  void searchGroupListByKey(const std::string& key, int64_t pageNo, int64_t pageCount, ResultCallBack cb) override {
    fail("searchGroupListByKey", {ns::Value(key), ns::Value(pageNo), ns::Value(pageCount)}, std::move(cb));
  }
  void queryGroupDetailInfo(const std::string& roomId, ResultCallBack cb) override {
    fail("queryGroupDetailInfo", {ns::Value(roomId)}, std::move(cb));
  }
  void queryGroupMembers(const std::string& roomId, ResultCallBack cb) override {
    fail("queryGroupMembers", {ns::Value(roomId)}, std::move(cb));
  }
  void queryGroupMembers(const std::string& roomId, const std::string& keyword, int64_t pageNo, int64_t pageSize,
                         ResultCallBack cb) override {
    fail("queryGroupMembers", {ns::Value(roomId), ns::Value(keyword), ns::Value(pageNo), ns::Value(pageSize)},
         std::move(cb));
  }
  void modifyGroupInfo(const JQIMRoomRef& room, ResultCallBack cb) override {
    // A null room is noted with an empty id, so the request still ends in the ordinary failure.
    fail("modifyGroupInfo", {ns::Value(room ? room->roomId() : std::string())}, std::move(cb));
  }
  void setRoomIsAcceptPush(const JQIMRoomRef& room, ResultCallBack cb) override {
    fail("setRoomIsAcceptPush", {ns::Value(room ? room->roomId() : std::string())}, std::move(cb));
  }
  void getGroupListByHttp(ResultCallBack cb) override { fail("getGroupListByHttp", {}, std::move(cb)); }
  void modifyGroupMemberName(const std::string& roomId, const std::string& userId, const std::string& newName,
                             ResultCallBack cb) override {
    fail("modifyGroupMemberName", {ns::Value(roomId), ns::Value(userId), ns::Value(newName)}, std::move(cb));
  }
  // Failures already queued by fail are not withdrawn; their callbacks still run.
  void cancelAllRequets() override {}

 private:
  // Goes through the queue even when the caller is on the main queue, so there the callback comes
  // after the request method has returned. The note is written in the same block, so it appears in
  // the log only once that block has run.
  static void fail(const std::string& name, ns::Array args, ResultCallBack cb) {
    gcd::async(gcd::mainQueue(), [name, args = std::move(args), cb = std::move(cb)]() mutable {
      JQIMCallLog::note(name, std::move(args));
      // An empty callback is allowed; the call is noted all the same.
      if (cb) cb(JQIMMakeResult(-1, std::string("HTTP服务不可用")));
    });
  }
};

}  // namespace

// Replaces the factory for later calls of make; services already handed out are unaffected. An
// empty factory brings the failing service back.
void JQIMRoomServiceProtocol::install(Factory factory) {
  std::lock_guard<std::mutex> l(g_roomServiceMutex);
  g_roomServiceFactory = std::move(factory);
}

std::shared_ptr<JQIMRoomServiceProtocol> JQIMRoomServiceProtocol::make() {
  Factory f;
  {
    std::lock_guard<std::mutex> l(g_roomServiceMutex);
    // Copied so that the factory runs without the lock: one that itself calls make or install
    // would otherwise deadlock.
    f = g_roomServiceFactory;
  }
  if (f)
    if (auto s = f()) return s;
  return std::make_shared<JQIMUnavailableRoomService>();
}
