#pragma once
// The function-number calls the chat, contact, profile and settings screens make directly:
// a service account's menu, the newest version, feedback, registered phone contacts, a
// friend's card and labels, thumbs-up, labeling and scores, a friend's remark and friend
// groups, a bulk message to chosen friends, a user's kind, and moving groups. Each call
// posts once through the service's own network helper (no answer cache); replies named so
// become records in results, and a failure changes no storage and no caller record.
//
//   auto svc = std::make_shared<JQIMRequestService>();
//   svc->getNewestVersionCallBack([](const JQIMResultVo& r) { auto v = r.results.objectAs<JQIMVersionModel>(); });
// Any thread may call (the network helper locks its tables); the callbacks run on the
// main queue, a refused call's too. The service owns its helper, which holds a pending
// call's callback until it answers: capture the screen weakly.
#include <cstdint>
#include <memory>
#include <string>

#include "JQIMMessage.h"
#include "JQIMNetHelper.h"
#include "JQIMUserDB.h"
#include "JQIMRecords.h"

class JQIMRequestService : public ns::Object {
 public:
  std::string className() const override { return "JQIMRequestService"; }
  JQIMRequestService() : connect_(std::make_shared<JQIMNetHelper>()) {}

  void getOfficialMenusWithUsername(const std::string& accountId, JQIMResultCallBack callBack);   // 1003013
  void getNewestVersionCallBack(JQIMResultCallBack callBack);                                    // 1003014
  void sendFeedBackMessageWithUsername(const std::string& userName, const std::string& content,
                                       JQIMResultCallBack callBack);                             // 1003015
  void searchContactRoleWithUsername(const std::string& userName, const std::string& mobiles,
                                     JQIMResultCallBack callBack);                               // 1003020
  void viewFriendInformationWithUser(const JQIMUserRef& user, JQIMResultCallBack callBack);      // 1003120
  void viewFriendInformationWithoutCacheWithUser(const JQIMUserRef& user, JQIMResultCallBack callBack);
  void viewFriendLabelWithLoginUser(const JQIMUserRef& me, const JQIMUserRef& friendUser,
                                    JQIMResultCallBack callBack);                                // 1003128
  void thumbUpWithFriendName(const std::string& friendId, JQIMResultCallBack callBack);          // 1003122
  void labelingWithUserName(const std::string& userName, const std::string& friendId, const std::string& labelId,
                            JQIMResultCallBack callBack);                                        // 1003121
  void searchAllAvailabelLabelsCallBack(JQIMResultCallBack callBack);                            // 1003124
  void scoreWithFriendName(const std::string& friendId, int64_t score, JQIMResultCallBack callBack);  // 1003123
  void modifyFriendRemarkWithFriendName(const JQIMUserRef& friendUser, const std::string& remark,
                                        JQIMResultCallBack callBack);                            // 1003029
  void addFriendToNewGroupWithUsername(const std::string& userName, const JQIMUserRef& friendUser,
                                       const std::string& groupName, JQIMResultCallBack callBack);  // 1003030
  void addFriendToDesignGroupWithUsername(const std::string& userName, const JQIMUserRef& friendUser,
                                          const JQIMUserGroupRef& group, JQIMResultCallBack callBack);  // 1003031
  void removeFriendFromDesignGroupWithUsername(const std::string& userName, const JQIMUserRef& friendUser,
                                               const JQIMUserGroupRef& group, JQIMResultCallBack callBack);  // 1003032
  // Text, image and voice only: other kinds have no content the server can send, and fail
  // at once (-1) without a request.
  void sendGroupMessageToSpecialFriends(const ns::Value& recipients, const JQIMMessageRef& message,
                                        JQIMResultCallBack callBack);                            // 1003125
  void getLoginUserInfoWithUserName(const std::string& userName, JQIMResultCallBack callBack);   // 1003027
  // Posts 1003038, which the server also reads as a group's push switch.
  void moveGroupWithGroupId(const ns::Value& groupIds, JQIMResultCallBack callBack);             // 1003038

  // The bulk message's "content" for the message; nullopt for kinds it cannot carry.
  static std::optional<ns::Dictionary> bulkContent(const JQIMMessage& message);

 private:
  using Step = std::function<void(JQIMResultVo&)>;
  // Posts the fields; on success the step may replace results; the completion gets the reply.
  void send(ns::Dictionary fields, Step onSuccess, JQIMResultCallBack callBack, Step onFailure = nullptr);
  std::shared_ptr<JQIMNetHelper> connect_;
};
