#pragma once
// The side-services module: a message's file from the file server into the cache, the
// user's head image and a group's avatar to "/HeadFile", voice and video chat requests and
// invitations, the HTTP session key and the score over custom queries, and clearing the
// cache. One waiting callback per query kind: a new request replaces it. Query answers are
// taken only with their own id, of type result (an error fails the caller), from the
// server (no sender or the server domain). Callbacks and reports come on the main queue.
//
//   util->getHttpSessionKey([](const JQIMResultVoRef& r) { /* r->results: rows with "sessionkey" */ });
//   util->fetchMessageFile(msg, [](const JQIMMessageRef& m) { /* m->localUrl() */ }, nullptr, nullptr);
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "JQIMLoginManagerImpl.h"
#include "JQIMModule.h"
#include "JQIMXmppRequestHelper.h"

class JQIMManager;
class JQIMMediaMessage;
namespace cg {
class Image;
}

class JQIMChatUtilImpl : public JQIMXmppMoudle {
 public:
  using ResultCallBack = std::function<void(const JQIMResultVoRef&)>;
  using MessageComplete = std::function<void(const JQIMMessageRef&)>;
  using UrlComplete = std::function<void(const std::string&)>;
  using Process = std::function<void(int64_t total, int64_t done)>;
  using Fail = std::function<void(const std::string& error)>;

  explicit JQIMChatUtilImpl(std::weak_ptr<JQIMManager> delegate) : delegate_(std::move(delegate)) {}
  static std::shared_ptr<JQIMChatUtilImpl> initWithDelegate(std::weak_ptr<JQIMManager> delegate) {
    return std::make_shared<JQIMChatUtilImpl>(std::move(delegate));
  }
  std::string className() const override { return "JQIMChatUtilImpl"; }

  // The file at the file server's address followed by the message's relative remoteUrl and
  // its secret, saved under a safe base name of fileName in the cache; the message keeps the
  // local path. A remoteUrl that is no relative path fails without a request.
  void fetchMessageFile(const std::shared_ptr<JQIMMediaMessage>& msg, MessageComplete complete, Process process,
                        Fail fail);
  void fetchMessageFile(const std::shared_ptr<JQIMMediaMessage>& msg, const std::string& fileSaveName,
                        MessageComplete complete, Process process, Fail fail);
  // "<fileUpDownUrl>/HeadFile" as "<login user>.jpg"; the returned paths prefixed with the
  // file server's address.
  void uploadUserHeadImage(const std::shared_ptr<cg::Image>& image, UrlComplete complete, Process process, Fail fail);
  // "<uploadUrl>/HeadFile", the returned paths as they are.
  void uploadUserHeadImage(const std::shared_ptr<cg::Image>& image, const std::string& uploadUrl,
                           UrlComplete complete, Process process, Fail fail);
  void uploadUserHeadImage(const std::shared_ptr<cg::Image>& image, const std::string& uploadUrl,
                           const std::string& spliceUrl, UrlComplete complete, Process process, Fail fail);
  // "<roomId>.jpg"; the group keeps the address and the group service is told.
  void uploadGroupAvatarImage(const std::shared_ptr<cg::Image>& image, const JQIMRoomRef& group,
                              UrlComplete complete, Process process, Fail fail);
  void sendVideoRequestTo(const std::string& userId);
  void sendVoiceRequestTo(const std::string& userId);
  // No stream: answered at once with -1 "IM未登录".
  void getHttpSessionKey(ResultCallBack callBack);
  void sendScoreRequest(const std::string& userId, ResultCallBack callBack);
  // Conversation rows and cached files go; "缓存已经清除" or -1 "清除缓存失败".
  void cleanCache(ResultCallBack callBack);
  static std::string getIMCacheUrl();
  // The query's "body" child as a reply record; -1 when it holds no readable JSON object.
  static JQIMResultVoRef parseBody(const xmpp::XMLElementRef& query);
  void didReceiveServerStatus(const JQIMStatusRef& status);
  bool xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq) override;
  void xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& message) override;

 private:
  void sendChatRequest(const char* xmlns, const std::string& userId);
  // Keeps the callback in its slot and writes the query; without a stream answers -1 at once.
  bool sendQuery(const xmpp::XMLElementRef& iq, ResultCallBack& slot, ResultCallBack callBack);
  bool answerQuery(const xmpp::XMPPStreamPtr& stream, const xmpp::XMLElementRef& iq, const char* id,
                   const char* xmlns, ResultCallBack& slot);
  std::weak_ptr<JQIMManager> delegate_;
  std::mutex mu_;
  ResultCallBack sessionKeyCallBack_, scoreCallBack_;
};
