#pragma once
// The side-services module, so far only what login needs: the HTTP session key, asked over
// the stream with a "jabber:iq:expand:user:auth" query and read from the answer's JSON body
// ("errorno", "errorinfo", "bodies"). One waiting callback: a new request replaces it.
// Answers are taken only from the server (no sender, the server domain or the user's own
// bare address); the callback runs on the main queue.
//
//   util->getHttpSessionKey([](const JQIMResultVoRef& r) { /* r->results: rows with "sessionkey" */ });
#include <functional>
#include <memory>
#include <mutex>

#include "JQIMLoginManagerImpl.h"
#include "JQIMModule.h"
#include "JQIMXmppRequestHelper.h"

class JQIMManager;

class JQIMChatUtilImpl : public JQIMXmppMoudle {
 public:
  using ResultCallBack = std::function<void(const JQIMResultVoRef&)>;
  explicit JQIMChatUtilImpl(std::weak_ptr<JQIMManager> delegate) : delegate_(std::move(delegate)) {}
  static std::shared_ptr<JQIMChatUtilImpl> initWithDelegate(std::weak_ptr<JQIMManager> delegate) {
    return std::make_shared<JQIMChatUtilImpl>(std::move(delegate));
  }
  std::string className() const override { return "JQIMChatUtilImpl"; }

  // No stream: answered at once with -1 "IM未登录".
  void getHttpSessionKey(ResultCallBack callBack);
  // The query's "body" child as a reply record; -1 when it holds no readable JSON object.
  static JQIMResultVoRef parseBody(const xmpp::XMLElementRef& query);
  void didReceiveServerStatus(const JQIMStatusRef&) {}
  bool xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq) override;

 private:
  std::weak_ptr<JQIMManager> delegate_;
  std::mutex mu_;
  ResultCallBack sessionKeyCallBack_;
};
