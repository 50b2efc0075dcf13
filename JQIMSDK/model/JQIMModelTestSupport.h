#pragma once
// Test doubles of the model's neighbours: an in-memory store and a configured context.
// The test's own thread; the context is process-wide, so each case sets it again and
// resets it (JQIMModelContext::resetShareInstance) when done.
// Example:
//   auto store = useTestContext(/*receipts=*/true);
//   store->admins.push_back({"r1", "alice"});
//   bool admin = store->isRoomAdmin("r1", "alice");  // true
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "JQIMDataDecoder.h"
#include "JQIMModelContext.h"
#include "kvx_testing.h"

class FakeModelStore : public JQIMModelStore {
 public:
  std::map<std::string, std::shared_ptr<JQIMUser>> users;
  std::map<std::string, std::shared_ptr<JQIMRoom>> rooms;
  std::map<std::string, JQIMMessageRef> messages;  // by id
  std::vector<std::string> removed;
  std::vector<std::shared_ptr<JQIMUser>> inserted;
  std::vector<std::pair<std::string, std::string>> admins;  // room, user

  std::shared_ptr<JQIMUser> queryAHisUserByUserId(const std::string& id) override {
    auto it = users.find(id);
    return it == users.end() ? nullptr : it->second;
  }
  std::shared_ptr<JQIMRoom> queryARoom(const std::string& id) override {
    auto it = rooms.find(id);
    return it == rooms.end() ? nullptr : it->second;
  }
  JQIMMessageRef queryMsgById(const std::string& id, const std::string& target) override {
    auto it = messages.find(id);
    return it == messages.end() || it->second->targetId() != target ? nullptr : it->second;
  }
  void removeMsg(const JQIMMessageRef& m) override {
    m->setIsDelete(true);
    removed.push_back(m->messageId());
  }
  void insertUser(const std::shared_ptr<JQIMUser>& u) override { inserted.push_back(u); }
  bool isRoomAdmin(const std::string& room, const std::string& user) override {
    for (const auto& a : admins)
      if (a.first == room && a.second == user) return true;
    return false;
  }
};

// Domain "d", chat channel 1, login user "me"; returns the store it installed.
inline std::shared_ptr<FakeModelStore> useTestContext(bool receipts = false, std::string userTypes = {}) {
  JQIMModelContext::Settings s;
  s.xmppDomain = "d";
  s.appkey = "k&y";
  s.fileUpDownUrl = "http://files";
  s.isNeedMessageReceipt = receipts;
  s.userTypes = std::move(userTypes);
  s.channels = {{"chat", 1}, {"news", 2}};
  s.loginUserName = "me";
  auto& ctx = JQIMModelContext::shareInstance();
  ctx.setSettings(s);
  auto store = std::make_shared<FakeModelStore>();
  ctx.setStore(store);
  return store;
}
