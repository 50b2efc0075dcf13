#pragma once
// The engine's listener protocol. Every operation is optional: the defaults do nothing.
// A listener says which operations it implements through respondsTo (the default answers
// yes for all, so a listener that does not override it gets every report and ignores what
// it does not override); the engine reports an operation only to listeners that respond to
// it. Reports reach listeners on their queue (the main queue), never inside the reporting
// call, except didReceiveAppInterruption, which runs on the terminating thread.
//
//   class ChatList : public JQIMManagerDelegate {
//     bool respondsTo(JQIMListenerOp op) const override { return op == JQIMListenerOp::didReceiveConverse; }
//     void didReceiveConverse(const JQIMConverseList& rows) override { reload(rows); }
//   };
//   JQIMManager::shareInstance()->registerDelegate(list);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMConverseDB.h"
#include "JQIMMessage.h"
#include "JQIMMsgDB.h"
#include "JQIMNotifyDB.h"
#include "JQIMRecords.h"
#include "JQIMRoomDB.h"
#include "JQIMUserDB.h"
#include "JQIMUserGroupDB.h"
#include "foundation/Value.h"

using JQIMStatusRef = std::shared_ptr<JQIMStatus>;
using JQIMVideoChatRef = std::shared_ptr<JQIMVideoChat>;
// An error handed to a listener: nullopt when there is none.
using JQIMError = std::optional<std::string>;

enum class JQIMListenerOp {
  didReceiveServerStatus,
  didReceiveFriendList,
  didReceiveFriendRequest,
  didReceiveFriendRequest_requestMsg,
  didReceiveGroupList,
  didReceiveGroupList_withError,
  didReceiveRoomList,
  didReceiveMessage,
  didReceiveUserMessage,
  didReceiveRoomMessage,
  didReceiveConverse,
  didReceiveUserSearchList,
  didSendMessage,
  didReadMessage,
  didReceiveUploadProcess,
  didReceiveDownLoadProcess,
  didReceiveVideoVoiceChatRequestResult,
  didReceiveVideoVoiceChatRequest,
  didReceiveMessageClean,
  didReceiveAppInterruption,
  didReceiveBeBanFromGroup,
  didReceiveGroupDestroy,
  didReceiveGroupGag,
  didReceiveFriendGroupList,
  didReceiveFriendListChange,
  didReceiveNotification,
  notificationCustomePushViewController,
};

class JQIMManagerDelegate {
 public:
  virtual ~JQIMManagerDelegate() = default;
  virtual bool respondsTo(JQIMListenerOp /*op*/) const { return true; }

  // A pushed message to be shown (controller may be null).
  virtual void notificationCustomePushViewController(const ns::ObjectRef& /*controller*/,
                                                     const ns::Dictionary& /*message*/) {}
  // The connection status; the default hands its code to the code-only form.
  virtual void didReceiveServerStatus(const JQIMStatusRef& status) {
    if (status) didReceiveServerStatus(int64_t(status->statusCode()));
  }
  virtual void didReceiveServerStatus(int64_t /*statusCode*/) {}
  virtual void didReceiveFriendList(const JQIMUserList& /*friends*/) {}
  virtual void didReceiveFriendRequest(const ns::Value& /*request*/) {}
  virtual void didReceiveFriendRequest(const std::string& /*userId*/, const std::optional<std::string>& /*requestMsg*/) {}
  virtual void didReceiveGroupList(const JQIMRoomList& /*groups*/) {}
  virtual void didReceiveGroupList(const JQIMRoomList& /*groups*/, const JQIMError& /*error*/) {}
  virtual void didReceiveRoomList(const JQIMRoomList& /*rooms*/) {}
  virtual void didReceiveMessage(const JQIMMessageRef& /*msg*/) {}
  virtual void didReceiveUserMessage(const JQIMMessageRef& /*msg*/) {}
  virtual void didReceiveRoomMessage(const JQIMMessageRef& /*msg*/) {}
  virtual void didReceiveConverse(const JQIMConverseList& /*rows*/) {}
  virtual void didReceiveUserSearchList(const JQIMUserList& /*users*/) {}
  virtual void didSendMessage(const JQIMMessageRef& /*msg*/, const JQIMError& /*error*/) {}
  virtual void didReadMessage(const JQIMMessageRef& /*msg*/, const JQIMError& /*error*/) {}
  virtual void didReceiveUploadProcess(const JQIMMessageRef& /*msg*/, double /*process*/) {}
  virtual void didReceiveDownLoadProcess(const JQIMMessageRef& /*msg*/, double /*process*/) {}
  virtual void didReceiveVideoVoiceChatRequestResult(const JQIMVideoChatRef& /*chat*/, const JQIMError& /*error*/) {}
  virtual void didReceiveVideoVoiceChatRequest(const JQIMVideoChatRef& /*chat*/) {}
  virtual void didReceiveMessageClean(const ns::Value& /*always null*/) {}
  virtual void didReceiveAppInterruption() {}
  virtual void didReceiveBeBanFromGroup(const JQIMRoomRef& /*room*/) {}
  virtual void didReceiveGroupDestroy(const JQIMRoomRef& /*room*/) {}
  virtual void didReceiveGroupGag(const JQIMRoomRef& /*room*/) {}
  virtual void didReceiveFriendGroupList(const JQIMUserGroupList& /*groups*/) {}
  virtual void didReceiveFriendListChange() {}
  virtual void didReceiveNotification(const JQIMNotifyRef& /*notify*/) {}
};
