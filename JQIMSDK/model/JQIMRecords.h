#pragma once
// The people and places of the messaging client (user, friend group, room) and the small
// event records (notification, connection status, call request).
// Threads: the plain fields are not locked, so fill a record on one thread before it is
// shared and treat a shared one as read-only; the derived addresses (jid) are locked.
// Example:
//   auto user = std::make_shared<JQIMUser>();
//   user->setUserID("alice");
//   user->setNickName("Alice");
//   std::string jid = user->jid();  // "alice@" + the configured domain
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "JQKeyedArchiver.h"
#include "foundation/Value.h"

#define JQIM_PLAIN(Type, name, Setter)      \
 public:                                    \
  const Type& name() const { return name##_; } \
  void Setter(Type v) { name##_ = std::move(v); } \
                                            \
 private:                                   \
  Type name##_

class JQIMUser : public JQCoding {
 public:
  JQIMUser();
  std::string className() const override { return "JQIMUser"; }
  // The keyed archive: every field under its own key (the pinyin under "pingYin"); reading
  // sets every field, so a key missing from the archive gives no value, false or 0.
  void encodeWithCoder(ns::Dictionary& coder) const override;
  void initWithCoder(const ns::Dictionary& coder) override;
  static bool registerArchiveClass();

  JQIM_PLAIN(bool, isToTop, setIsToTop) = false;
  JQIM_PLAIN(bool, isAttention, setIsAttention) = true;
  JQIM_PLAIN(bool, isAcceptPush, setIsAcceptPush) = true;
  JQIM_PLAIN(bool, isShield, setIsShield) = false;
  JQIM_PLAIN(bool, isMember, setIsMember) = false;
  JQIM_PLAIN(std::string, userID, setUserID);
  JQIM_PLAIN(std::string, userName, setUserName);
  JQIM_PLAIN(std::string, nickName, setNickName);
  JQIM_PLAIN(std::string, remark, setRemark);
  JQIM_PLAIN(std::string, pinYin, setPinYin);
  JQIM_PLAIN(std::string, subscription, setSubscription);
  JQIM_PLAIN(std::string, onlineState, setOnlineState);
  JQIM_PLAIN(std::string, onlineDescription, setOnlineDescription) = "离线";
  JQIM_PLAIN(std::string, source, setSource);
  JQIM_PLAIN(int64_t, userType, setUserType) = 0;
  JQIM_PLAIN(std::string, thumbPhotoUrl, setThumbPhotoUrl);
  JQIM_PLAIN(std::optional<std::string>, originalPhotoUrl, setOriginalPhotoUrl);
  JQIM_PLAIN(std::string, userDescription, setUserDescription);
  JQIM_PLAIN(std::string, groupName, setGroupName);
  JQIM_PLAIN(std::string, groupId, setGroupId);
  JQIM_PLAIN(ns::Dictionary, userExt, setUserExt);

 public:
  // "<userID>@<xmppDomain>" when the stored address is empty or "null"; derived under a
  // lock since users are shared between queues.
  std::string jid() const;
  void setJid(std::string v);
  ns::Value msgtypeid() const;
  void setMsgtypeid(ns::Value v);
  ns::Value extUserType() const;
  void setExtUserType(ns::Value v);
  bool isNeedMangerBtn() const;
  static bool isNeedMangerBtn(const JQIMUser& user) { return user.isNeedMangerBtn(); }

 private:
  mutable std::mutex jidMu_;
  mutable std::string jid_;
};

class JQIMUserGroup : public ns::Object {
 public:
  std::string className() const override { return "JQIMUserGroup"; }
  // A new group with its own user list holding the same user records.
  std::shared_ptr<JQIMUserGroup> copy() const;
  std::shared_ptr<JQIMUserGroup> mutableCopy() const { return copy(); }

  JQIM_PLAIN(bool, canDelete, setCanDelete) = true;
  JQIM_PLAIN(bool, canModify, setCanModify) = true;
  JQIM_PLAIN(std::string, groupId, setGroupId);
  JQIM_PLAIN(std::string, groupName, setGroupName);
  JQIM_PLAIN(int64_t, rank, setRank) = 0;
  JQIM_PLAIN(int64_t, onlineCount, setOnlineCount) = 0;

 public:
  std::vector<std::shared_ptr<JQIMUser>>& users();
  void setUsers(std::vector<std::shared_ptr<JQIMUser>> v) { users_ = std::move(v); }

 private:
  std::optional<std::vector<std::shared_ptr<JQIMUser>>> users_;
};

class JQIMRoom : public ns::Object {
 public:
  std::string className() const override { return "JQIMRoom"; }

  JQIM_PLAIN(bool, isToTop, setIsToTop) = false;
  JQIM_PLAIN(bool, isMembersOnly, setIsMembersOnly) = false;
  JQIM_PLAIN(bool, isAllowInvites, setIsAllowInvites) = false;
  JQIM_PLAIN(bool, isPublic, setIsPublic) = false;
  JQIM_PLAIN(bool, isJoined, setIsJoined) = false;
  JQIM_PLAIN(bool, isAcceptPush, setIsAcceptPush) = true;
  JQIM_PLAIN(bool, isNeedVerify, setIsNeedVerify) = true;
  JQIM_PLAIN(bool, isGag, setIsGag) = false;
  JQIM_PLAIN(std::string, roomName, setRoomName);
  JQIM_PLAIN(std::string, roomOwner, setRoomOwner);
  JQIM_PLAIN(std::optional<std::string>, roomOwnerName, setRoomOwnerName);
  JQIM_PLAIN(std::string, roomDescription, setRoomDescription);
  JQIM_PLAIN(int64_t, maxUsers, setMaxUsers) = 0;
  JQIM_PLAIN(int64_t, memberCount, setMemberCount) = 0;
  JQIM_PLAIN(std::optional<ns::Array>, members, setMembers);
  JQIM_PLAIN(int64_t, roomType, setRoomType) = 0;
  JQIM_PLAIN(double, gagTime, setGagTime) = -1.0;
  JQIM_PLAIN(ns::Dictionary, roomExt, setRoomExt);
  JQIM_PLAIN(std::optional<std::string>, avatarUrl, setAvatarUrl);

 public:
  std::string roomId() const { return roomId_.value_or(""); }
  void setRoomId(std::optional<std::string> v) { roomId_ = std::move(v); }
  // "<roomId>@conference.<xmppDomain>" on every read.
  std::string roomJid() const;
  void setRoomJid(std::string v) { storedRoomJid_ = std::move(v); }

 private:
  std::optional<std::string> roomId_;
  std::string storedRoomJid_;
};

class JQIMNotify : public ns::Object {
 public:
  JQIMNotify();
  std::string className() const override { return "JQIMNotify"; }
  JQIM_PLAIN(int64_t, type, setType) = 0;
  JQIM_PLAIN(int64_t, state, setState) = 1;
  JQIM_PLAIN(std::optional<std::string>, title, setTitle);
  JQIM_PLAIN(std::optional<ns::Dictionary>, userInfo, setUserInfo);
  JQIM_PLAIN(std::string, notityId, setNotityId);
};

class JQIMStatus : public ns::Object {
 public:
  std::string className() const override { return "JQIMStatus"; }
  JQIM_PLAIN(int32_t, statusCode, setStatusCode) = 0;
  JQIM_PLAIN(std::optional<std::string>, statusInfo, setStatusInfo);
};

class JQIMVideoChat : public ns::Object {
 public:
  std::string className() const override { return "JQIMVideoChat"; }
  JQIM_PLAIN(std::optional<std::string>, userName, setUserName);
  JQIM_PLAIN(std::optional<std::string>, server, setServer);
  JQIM_PLAIN(std::optional<std::string>, port, setPort);
  JQIM_PLAIN(std::optional<std::string>, roomId, setRoomId);
  JQIM_PLAIN(int64_t, type, setType) = 0;
};
