#pragma once
// The engine's client of the conversation and history calls: the conversation list with
// unread counts (1003040, 1003047), history by sequence range (1003041) or by time
// (1003050), the unread total (1003046) and message deletion (1003051). Server rows become
// message records through the configured body decoder, and fetched history is merged
// into the local store, so that a page the store holds in full is answered from it
// without a request. Conversation replies are parsed on a global queue and answered on the
// main queue; history answers come on the thread the reply arrives on (the main queue),
// or at once inside the call when answered from the store or refused. Any thread.
//
//   auto chat = std::make_shared<JQIMChatService>();
//   chat->loadUserHisMsgFromServer("alice", oldest->refId, shown + 15, [](const JQIMResultVo& r) {
//     // r.results: the messages before the oldest shown one, oldest first
//   });
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "JQIMCommonService.h"
#include "JQIMDataDecoder.h"
#include "JQIMEngineServices.h"
#include "JQIMMsgDB.h"

inline constexpr int64_t kJQIMNotLoggedInErrorNo = -100;
inline constexpr const char* kJQIMNotLoggedInText = "IM未登录";

class JQIMChatService : public JQIMCommonService {
 public:
  std::string className() const override { return "JQIMChatService"; }

  // The decoder: made on first use from the configuration's class name.
  std::shared_ptr<JQIMDataDecoderProtocol> dataDecoder();
  void setDataDecoder(std::shared_ptr<JQIMDataDecoderProtocol> decoder);
  // A decoder of that class name; the brokerage's for an empty or unknown name.
  static std::shared_ptr<JQIMDataDecoderProtocol> makeDecoder(const std::string& className);

  void loadConversationsFromServer(JQIMResultCallBack callBack);
  // Results on success: [new messages, conversation records].
  void loadConversationsWithCountFromServer(const ns::Dictionary& extra, JQIMResultCallBack callBack);
  void loadConversationsWithCountFromServer(JQIMResultCallBack callBack);
  void loadUserHisMsgFromServer(const std::string& userName, int64_t startIndex, int64_t count,
                                JQIMResultCallBack callBack);
  void loadGroupHisMsgFromServer(const std::string& groupId, int64_t startIndex, int64_t count,
                                 JQIMResultCallBack callBack);
  void loadUserHisMsgFromServer_timestamp(const std::string& userName, double timestamp, int64_t count,
                                          JQIMResultCallBack callBack);
  void loadGroupHisMsgFromServer_timestamp(const std::string& groupId, double timestamp, int64_t count,
                                           JQIMResultCallBack callBack);
  void loadHisMsgFromServer(const std::string& target, int64_t startIndex, int64_t count, JQIMResultCallBack callBack,
                            bool isGroup);
  void loadHisMsgFromServer_timestamp(const std::string& target, double timestamp, int64_t count,
                                      JQIMResultCallBack callBack, const std::string& messageType);
  void syncUserMsgCountToServer(int64_t count, JQIMResultCallBack callBack);
  void removeMessageById(const std::string& messageId, const std::string& targetId, JQIMResultCallBack callBack);

  // The login test of the range history: the owning facade's; without one (a service made
  // on its own) the shared facade's.
  void setAuthenticated(std::function<bool()> isAuthenticated);
  bool isAuthenticated();

  // The records of the rows the store does not hold yet, in row order; a stored copy only
  // takes the row's sequence number.
  JQIMMessageList parseResults(const ns::Array& rows);

  // The store range of a page before startIndex (worked values in the tests): first and
  // last sequence number (0, 0: no range) and the clamped page size.
  struct Range {
    int64_t start = 0, end = 0, count = 0;
  };
  static Range rangeFor(int64_t startIndex, int64_t count);

 private:
  JQIMMessageRef decodeRow(const ns::Dictionary& row);
  // The reply of 1003047 made into [new messages, conversation records].
  void parseConversations(JQIMResultVo& reply);
  bool holdsAnyOf(const ns::Array& messages);

  std::mutex decoderMutex_;
  std::function<bool()> isAuthenticated_;
  std::shared_ptr<JQIMDataDecoderProtocol> decoder_;
};
