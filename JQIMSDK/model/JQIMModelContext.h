#pragma once
// What the message model needs from the layers above it: the engine configuration's
// values (domain, chat-kind and channel tables, file server, receipts switch), the login
// user, the message-id source and the storage lookups of the decoders. The engine fills
// it at start-up; until then the built-in defaults apply and storage is off.
// Any thread: the settings, the store and the id source are kept under one lock and
// handed out as copies; the context holds the store strongly.
// Example:
//   JQIMModelContext::Settings s;
//   s.xmppDomain = "im.example";
//   s.channels = {{"chat", 1}};
//   JQIMModelContext::shareInstance().setSettings(s);
//   std::string id = JQIMModelContext::shareInstance().generateMsgId();
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

class JQIMMessage;
class JQIMUser;
class JQIMRoom;

// The storage lookups the decoders make synchronously; every operation may find nothing.
class JQIMModelStore {
 public:
  virtual ~JQIMModelStore() = default;
  virtual std::shared_ptr<JQIMUser> queryAHisUserByUserId(const std::string& userId) = 0;
  virtual std::shared_ptr<JQIMRoom> queryARoom(const std::string& roomId) = 0;
  virtual std::shared_ptr<JQIMMessage> queryMsgById(const std::string& msgId, const std::string& targetId) = 0;
  virtual void removeMsg(const std::shared_ptr<JQIMMessage>& msg) = 0;
  virtual void insertUser(const std::shared_ptr<JQIMUser>& user) = 0;
  // Writes the users (their head images changed); a store without the operation drops it.
  virtual void updateUsers(const std::vector<std::shared_ptr<JQIMUser>>& /*users*/) {}
  // Room administrators may withdraw and delete other members' messages.
  virtual bool isRoomAdmin(const std::string& /*roomId*/, const std::string& /*userId*/) { return false; }
};

class JQIMModelContext {
 public:
  struct Settings {
    std::string xmppDomain;
    std::string appkey;
    std::string fileUpDownUrl;
    bool isNeedMessageReceipt = false;
    // "name:number|name:number"; empty: none configured.
    std::string userTypes;
    // Channel name to number; a new message takes the number of "chat".
    std::vector<std::pair<std::string, int64_t>> channels;
    std::optional<std::string> loginUserName;
  };

  static JQIMModelContext& shareInstance();
  static void resetShareInstance();  // tests only

  Settings settings() const;
  void setSettings(Settings s);
  void setStore(std::shared_ptr<JQIMModelStore> store);
  std::shared_ptr<JQIMModelStore> store() const;
  // The per-user message id source; JQIMStringHelper::generateMsgId when none is set.
  void setMsgIdGenerator(std::function<std::string()> gen);
  std::string generateMsgId() const;

  std::string xmppDomain() const;
  std::optional<std::string> loginUserName() const;
  // Configured table, then the built-in defaults, else 0.
  int64_t getUserType(std::string_view name) const;
  // The configured table alone (0 for a name not in it): how a body's "source" is read.
  int64_t configuredUserType(std::string_view name) const;
  // Number of a channel name, 0 when not configured.
  std::optional<int64_t> channelNumber(std::string_view name) const;
  int64_t chatChannel() const { return channelNumber("chat").value_or(0); }

  bool isUserMsg(const JQIMMessage& msg) const;
  static std::string getMsgSenderName(const JQIMUser& user);
  static std::optional<std::string> getRoomName(const JQIMRoom* room);

 private:
  mutable std::mutex mu_;
  Settings settings_;
  std::shared_ptr<JQIMModelStore> store_;
  std::function<std::string()> gen_;
};
