#pragma once
// The messaging engine's facade as far as the application's start and events use it: the
// listener registry, the push preferences, the unread total report and the conversation
// load, with the engine's configuration, per-user settings and login helper beside it.
// The engine itself (stream, modules) is not here yet: every call is recorded in
// JQIMCallLog, in order with the push platform's calls, and completions come back on the
// main queue with the result code scripted for the operation (0, success, by default).
// Main queue only.
//
//   JQIMManager::shareInstance()->registerDelegate(listener);
//   JQIMCallLog::script("uploadPushPreferences", -1);   // tests: the next result of that call
//   JQIMCallLog::calls();                               // what was asked, oldest first
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMLoginManagerImpl.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMSDKUserSet.h"
#include "XMPPStream.h"
#include "foundation/Value.h"

// The record of the facades' calls and the scripted results of their completions.
class JQIMCallLog {
 public:
  struct Call {
    std::string name;
    ns::Array args;
  };
  static void note(std::string name, ns::Array args = {});
  static const std::vector<Call>& calls();
  static std::vector<std::string> names();
  static size_t count(const std::string& name);
  // The last call of that name, nullptr when none.
  static const Call* last(const std::string& name);
  // Queues a result code for the next completion of that operation; unscripted ones get 0.
  static void script(const std::string& name, int64_t result);
  static int64_t takeResult(const std::string& name);
  static void resetForTests();
};

// The engine's listener protocol, all operations optional.
class JQIMManagerDelegate {
 public:
  virtual ~JQIMManagerDelegate() = default;
  // A pushed message to be shown (controller may be null).
  virtual void notificationCustomePushViewController(const ns::ObjectRef& /*controller*/,
                                                     const ns::Dictionary& /*message*/) {}
  // The status of the engine's connection; 0 when logged in.
  virtual void didReceiveServerStatus(int64_t /*statusCode*/) {}
};

class JQIMManager : public ns::Object, public JQIMLoginManagerDelegate {
 public:
  using CallBack = std::function<void(int64_t result)>;
  std::string className() const override { return "JQIMManager"; }
  static std::shared_ptr<JQIMManager> shareInstance();
  static void resetForTests();

  void registerDelegate(const std::shared_ptr<JQIMManagerDelegate>& listener);
  std::vector<std::shared_ptr<JQIMManagerDelegate>> delegates() const;
  void uploadPushPreferences(const std::optional<std::string>& userName, const std::optional<std::string>& token,
                             bool isShowContent, bool isOpenSound, bool isOpenNightMode, const ns::Dictionary& param,
                             CallBack callBack);
  void syncUserMsgCountToServer(int64_t count, CallBack callBack);
  void loadConversationsWithCountFromServer(const ns::Dictionary& params, CallBack callBack);

  // The login module, made on first use with the facade as its delegate.
  std::shared_ptr<JQIMLoginManagerImpl> loginImpl();
  // A new stream (keep-alive from the configuration) with the login module bound to it.
  void setupStream();
  // Leaves the stream and forgets it.
  void reset();
  const xmpp::XMPPStreamPtr& xmppStream() const { return xmppStream_; }
  // Stores the credentials, sets up a stream and logs in (nothing while connected or
  // connecting).
  void loginWithUserName(const std::string& userName, const std::string& password,
                         const std::optional<std::string>& loginType = std::nullopt);
  void registerUser(const std::string& userName, const std::string& password);
  void loginOut();
  bool isAuthenticate();
  // The login module's statuses: to every listener on the main queue; 0 also hands the
  // configuration the stream's domain and sends available presence.
  void didReceiveServerStatus(const JQIMStatusRef& status) override;

 private:
  std::vector<std::weak_ptr<JQIMManagerDelegate>> delegates_;
  std::shared_ptr<JQIMLoginManagerImpl> loginImpl_;
  xmpp::XMPPStreamPtr xmppStream_;
};

// Sends a completion to the main queue with the scripted result of the operation.
void JQIMDeliverResult(const std::string& name, std::function<void(int64_t)> callBack);
