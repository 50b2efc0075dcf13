#pragma once
// The message module: completes, stores and writes outgoing messages (media after their
// upload), follows each stanza to the stream's verdict (2 sending, 1 sent, 3 failed, 0 read),
// answers receipt requests, takes delivery receipts from the server, runs the receive path
// (pause, duplicate check by id and partner, unread count, store, listeners, conversation
// row) and answers the stored-history queries. Reports go to its delegate, the facade.
//
// Stream events and the receive path run one at a time on its serial queue "chatImpQueue"
// (messages that arrive together are stored in one transaction);
// listener reports and conversation rows go out on the main queue. pendingMsgs is guarded
// by its own lock. The read receipt's write waits at most readReceiptTimeout (dispatch
// clock) and never holds the queue.
//
//   auto chat = JQIMChatImpl::initWithDelegate(facade);
//   chat->activate(stream);
//   chat->sendMessage(msg);   // stored in state 2, then didSendMessage on the facade
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "JQIMChatProtocol.h"
#include "JQIMDataDecoder.h"
#include "JQIMEngineServices.h"
#include "JQIMLoginManagerImpl.h"
#include "JQIMModule.h"

class JQIMManager;

class JQIMChatImpl : public JQIMXmppMoudle, public JQIMChatProtocol {
 public:
  // The media upload: the module's services' (JQIMEngineServices) unless one is set here.
  // Without the HTTP layer a picture, voice, video or file message fails with "上传服务不可用".
  using UploadComplete = JQIMEngineServices::UploadComplete;
  using UploadProcess = JQIMEngineServices::UploadProcess;
  using UploadFail = JQIMEngineServices::UploadFail;
  using Uploader = std::function<void(const JQIMMessageRef&, UploadComplete, UploadProcess, UploadFail)>;

  explicit JQIMChatImpl(std::weak_ptr<JQIMManager> delegate);
  static std::shared_ptr<JQIMChatImpl> initWithDelegate(std::weak_ptr<JQIMManager> delegate) {
    return std::make_shared<JQIMChatImpl>(std::move(delegate));
  }
  std::string className() const override { return "JQIMChatImpl"; }

  const gcd::QueuePtr& chatImpQueue() const { return chatImpQueue_; }
  std::shared_ptr<JQIMDataDecoderProtocol> dataDecoder();
  void setDataDecoder(std::shared_ptr<JQIMDataDecoderProtocol> d);
  void setUploader(Uploader u);
  // Uploads, conversations and history over HTTP; made with the module.
  std::shared_ptr<JQIMEngineServices> service() const;
  void setService(std::shared_ptr<JQIMEngineServices> s);
  // Seconds each received message waits before it is handled ("chatReceivePause",
  // default 0.05); the read receipt's limit ("readReceiptTimeout", default 10).
  double receivePause() const { return receivePause_; }
  void setReceivePause(double s) { receivePause_ = s; }
  double readReceiptTimeout() const { return readReceiptTimeout_; }
  void setReadReceiptTimeout(double s) { readReceiptTimeout_ = s; }
  // Seconds a written message waits for the server's acknowledgement before it is failed
  // (setting "sendAckTimeout", 15 unless set; dispatch clock).
  double sendAckTimeout() const { return sendAckTimeout_; }

  // ---- sending ----
  void sendMessage(const JQIMMessageRef& msg);
  void resendMessage(const JQIMMessageRef& msg);
  void formatSendMsg(const JQIMMessageRef& msg);
  bool forwardingMessage(const JQIMMessageRef& msg) override;
  bool sendAckedMessage(const JQIMMessageRef& msg) override;
  void didReceiveUploadProcess(const JQIMMessageRef& msg, double process);
  void didSendMessage(const JQIMMessageRef& msg, const JQIMError& error);
  void didReceiveServerStatus(const JQIMStatusRef& status);
  JQIMMessageRef pendingMsg(const std::string& messageId) const;
  size_t pendingCount() const;

  // ---- receiving ----
  void didReceiveMessage(const JQIMMessageRef& msg);
  void sendReceiveMsg(const JQIMMessageRef& msg);
  void inserConverse(const JQIMMessageRef& msg);
  // The rows of several messages in one pass, then one report of the list.
  void inserConverses(const JQIMMessageList& msgs);
  void didReceiveConverse(const JQIMConverseList& rows);
  void SendNoit(bool addOne);

  // ---- stored history ----
  std::optional<JQIMMessageList> queryUserHisMessageByUserId(const std::string& id) override;
  std::optional<JQIMMessageList> queryUserHisMessageByUserId(const std::string& id, int64_t count) override;
  std::optional<JQIMMessageList> queryRoomHisMessageById(const std::string& id) override;
  std::optional<JQIMMessageList> queryRoomHisMessageById(const std::string& id, int64_t count) override;
  bool asyncQueryUserHisMessageByUserId(const std::string& id, MessageListCallBack cb) override;
  bool asyncQueryUserHisMessageByUserId(const std::string& id, int64_t count, MessageListCallBack cb) override;
  bool asyncQueryRoomHisMessageById(const std::string& id, MessageListCallBack cb) override;
  bool asyncQueryRoomHisMessageById(const std::string& id, int64_t count, MessageListCallBack cb) override;
  std::optional<JQIMMessageList> queryHisMessage(int64_t limit) override;
  std::optional<JQIMMessageList> queryHisMessageContain(const std::string& key, int64_t limit) override;
  bool asyncQueryHisMessage(int64_t limit, MessageListCallBack cb) override;
  bool asyncQueryHisMessageContain(const std::string& key, int64_t limit, MessageListCallBack cb) override;
  std::optional<JQIMConverseList> queryHisConverses() override;
  std::optional<JQIMConverseList> queryHisConverseByName(const std::string& key) override;
  std::optional<JQIMRoomRef> queryAHisRoomById(const std::string& roomId) override;
  bool removeMessage(const JQIMMessageRef& msg) override;
  bool removeConverse(const JQIMConverseRef& row) override;
  bool resetUserConverseCount(const std::string& userId) override;
  bool cleanAllConverse() override;
  bool cleanUserMessage(const std::string& userId) override;
  // Stores the messages of a server reply, reports the first (marked as loaded from the
  // server, with the reply's count) and writes the rows of the one-to-one and group ones.
  void dealServerMsg(int64_t errorNo, const JQIMMessageList& msgs);

  // ---- server history ----
  bool loadConversationsFromServer(ResultCallBack cb) override;
  bool loadConversationsWithCountFromServer(const ns::Dictionary& extra, ResultCallBack cb) override;
  bool loadUserHisMsgFromServer(const std::string& id, int64_t startIndex, int64_t count, ResultCallBack cb) override;
  bool loadGroupHisMsgFromServer(const std::string& id, int64_t startIndex, int64_t count, ResultCallBack cb) override;
  bool loadUserHisMsgFromServerByTime(const std::string& id, double timestamp, int64_t count,
                                      ResultCallBack cb) override;
  bool loadGroupHisMsgFromServerByTime(const std::string& id, double timestamp, int64_t count,
                                       ResultCallBack cb) override;
  // The badge and the server get the unread total.
  bool syncUserMsgCountToServer() override;
  bool syncUserMsgCountToServer(int64_t count, ResultCallBack cb) override;
  bool removeMessageById(const std::string& messageId, const std::string& targetId, ResultCallBack cb) override;

  // ---- stream events (module queue) ----
  void xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& stanza) override;
  void xmppStreamDidSendMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& stanza) override;
  void xmppStreamDidFailToSendMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& stanza,
                                      const xmpp::XMPPError& error) override;

 private:
  void adoptService(const std::shared_ptr<JQIMEngineServices>& s);
  void encodeAndWrite(const JQIMMessageRef& msg);
  void uploadThenWrite(const JQIMMessageRef& msg, bool isImage);
  void handleReceipts(const xmpp::XMLElementRef& stanza);
  // The stream's verdict on a pending message: written (it then waits for the server's
  // acknowledgement: a ping answered after it) or failed (3), then reported.
  void settleSend(const xmpp::XMLElementRef& stanza, bool sent);
  // The server has the pending message: sent (1), reported. Chat queue.
  void acknowledge(const std::string& messageId);
  // Whether the message was acknowledged in this run already (a receipt of its other copy, or
  // one the server repeats, changes nothing then), marking it so.
  bool alreadyAcknowledged(const std::string& messageId);
  // No acknowledgement for this write of the message in time: failed (3), reported.
  void ackTimedOut(const JQIMMessageRef& msg, uint64_t attempt);
  // Pending messages still waiting for the server fail, with why (writtenOnly: only those
  // already written to the stream).
  void failUnacknowledged(const std::string& why, bool writtenOnly);
  // The messages handed over since the last drain, handled in order as one burst.
  void drainInbox();
  void postCount(int64_t total);
  bool isRoomMsg(const JQIMMessage& msg) const;
  bool isGroupMsg(const JQIMMessage& msg) const;
  std::shared_ptr<JQIMManager> delegate() const { return delegate_.lock(); }
  // One conversation load out per set of extra fields: the network helper drops a request
  // identical to one still out and never answers it, so a load asked meanwhile (after a login
  // or a new room, say) waits here and goes out once the one before is answered, with the
  // stored rows read again. Cleared when the service's requests are cancelled; one out for
  // longer than twice the helper's time-out was lost on some other way and no longer counts.
  struct ConversationLoad {
    uint64_t token = 0;
    std::chrono::steady_clock::time_point sent;
    std::weak_ptr<JQIMEngineServices> service;
    bool again = false;
    std::vector<ResultCallBack> waiting;
  };
  void startConversationLoad(const std::shared_ptr<JQIMEngineServices>& svc, const ns::Dictionary& extra,
                             const std::string& key, uint64_t token, std::vector<ResultCallBack> callBacks);
  void conversationLoadAnswered(const ns::Dictionary& extra, const std::string& key, uint64_t token);

  std::weak_ptr<JQIMManager> delegate_;
  gcd::QueuePtr chatImpQueue_;
  double receivePause_ = 0.05;
  double readReceiptTimeout_ = 10.0;
  double sendAckTimeout_ = 15.0;
  mutable std::mutex mu_;  // pendingMsgs_, sendAttempts_, settledMsgs_, decoder_, uploader_, service_
  std::map<std::string, JQIMMessageRef> pendingMsgs_;
  // The latest write of each pending message: a time-out of an earlier one does not count.
  std::map<std::string, uint64_t> sendAttempts_;
  uint64_t nextSendAttempt_ = 0;
  // The last messages acknowledged, oldest first (of alreadyAcknowledged).
  std::deque<std::string> acknowledged_;
  // The last kSettledKept messages reported settled (sent or failed), with the number of
  // their settling: a receipt for one is read against it, not against its row, whose write
  // is queued behind the report and may not have run. Held weakly: that write holds it
  // until it has run, and after that the row tells.
  std::map<std::string, std::pair<std::weak_ptr<JQIMMessage>, uint64_t>> settledMsgs_;
  std::deque<std::pair<std::string, uint64_t>> settledOrder_;
  uint64_t nextSettled_ = 0;
  static constexpr size_t kSettledKept = 256;
  std::vector<JQIMMessageRef> inbox_;
  bool drainQueued_ = false;
  std::shared_ptr<JQIMDataDecoderProtocol> decoder_;
  Uploader uploader_;
  std::shared_ptr<JQIMEngineServices> service_;
  std::mutex loadsMu_;
  std::map<std::string, ConversationLoad> conversationLoads_;
  uint64_t nextLoadToken_ = 1;
};

// The body decoder named by the configuration's class name (the brokerage's by default).
std::shared_ptr<JQIMDataDecoderProtocol> JQIMMakeConfiguredDecoder();
