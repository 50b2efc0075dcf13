#include "JQIMRecords.h"

#include "JQIMModelContext.h"
#include "JQIMStringHelper.h"

JQIMUser::JQIMUser() { userType_ = JQIMModelContext::shareInstance().getUserType("default"); }

std::string JQIMUser::jid() const {
  std::lock_guard<std::mutex> l(jidMu_);
  if (jid_.empty() || jid_ == "null") jid_ = userID_ + "@" + JQIMModelContext::shareInstance().xmppDomain();
  return jid_;
}
void JQIMUser::setJid(std::string v) {
  std::lock_guard<std::mutex> l(jidMu_);
  jid_ = std::move(v);
}

namespace {
// A null value removes the key, as a nil object does.
void setOrRemove(ns::Dictionary& d, const char* key, ns::Value v) {
  if (v.isNull())
    d.remove(key);
  else
    d.set(key, std::move(v));
}
}  // namespace

ns::Value JQIMUser::msgtypeid() const {
  const ns::Value* v = userExt_.find("msgtypeid");
  return v ? *v : ns::Value("");
}
void JQIMUser::setMsgtypeid(ns::Value v) { setOrRemove(userExt_, "msgtypeid", std::move(v)); }
ns::Value JQIMUser::extUserType() const { return userExt_.get("usertype"); }
void JQIMUser::setExtUserType(ns::Value v) { setOrRemove(userExt_, "usertype", std::move(v)); }
bool JQIMUser::isNeedMangerBtn() const {
  const ns::Value* v = userExt_.find("usertype");
  return v && v->isText() && v->text() == "sms";
}

namespace {
const bool kUserRegistered = JQIMUser::registerArchiveClass();

std::string textOf(const ns::Dictionary& c, const char* key) {
  const ns::Value* v = c.find(key);
  return v && v->isText() ? v->text() : std::string();
}
bool flagOf(const ns::Dictionary& c, const char* key) {
  const ns::Value* v = c.find(key);
  return v && v->boolValue();
}
}  // namespace

bool JQIMUser::registerArchiveClass() {
  return JQKeyedArchiver::registerClass("JQIMUser", [] { return std::make_shared<JQIMUser>(); });
}

void JQIMUser::encodeWithCoder(ns::Dictionary& c) const {
  {
    std::lock_guard<std::mutex> l(jidMu_);
    c.set("jid", jid_);
  }
  c.set("userID", userID_);
  c.set("userName", userName_);
  c.set("nickName", nickName_);
  c.set("remark", remark_);
  c.set("pingYin", pinYin_);
  c.set("subscription", subscription_);
  c.set("onlineState", onlineState_);
  c.set("onlineDescription", onlineDescription_);
  c.set("source", source_);
  c.set("userType", userType_);
  c.set("thumbPhotoUrl", thumbPhotoUrl_);
  if (originalPhotoUrl_) c.set("originalPhotoUrl", *originalPhotoUrl_);
  c.set("isToTop", isToTop_);
  c.set("userDescription", userDescription_);
  c.set("isAttention", isAttention_);
  c.set("isAcceptPush", isAcceptPush_);
  c.set("groupName", groupName_);
  c.set("groupId", groupId_);
  c.set("isMember", isMember_);
  c.set("userExt", userExt_);
  c.set("isShield", isShield_);
}

void JQIMUser::initWithCoder(const ns::Dictionary& c) {
  setJid(textOf(c, "jid"));
  userID_ = textOf(c, "userID");
  userName_ = textOf(c, "userName");
  nickName_ = textOf(c, "nickName");
  remark_ = textOf(c, "remark");
  pinYin_ = textOf(c, "pingYin");
  subscription_ = textOf(c, "subscription");
  onlineState_ = textOf(c, "onlineState");
  onlineDescription_ = textOf(c, "onlineDescription");
  source_ = textOf(c, "source");
  const ns::Value* t = c.find("userType");
  userType_ = t ? t->intValue() : 0;
  thumbPhotoUrl_ = textOf(c, "thumbPhotoUrl");
  const ns::Value* o = c.find("originalPhotoUrl");
  originalPhotoUrl_ = o && o->isText() ? std::optional<std::string>(o->text()) : std::nullopt;
  isToTop_ = flagOf(c, "isToTop");
  userDescription_ = textOf(c, "userDescription");
  isAttention_ = flagOf(c, "isAttention");
  isAcceptPush_ = flagOf(c, "isAcceptPush");
  groupName_ = textOf(c, "groupName");
  groupId_ = textOf(c, "groupId");
  isMember_ = flagOf(c, "isMember");
  const ns::Value* e = c.find("userExt");
  userExt_ = e && e->ifDictionary() ? *e->ifDictionary() : ns::Dictionary();
  isShield_ = flagOf(c, "isShield");
}

std::vector<std::shared_ptr<JQIMUser>>& JQIMUserGroup::users() {
  if (!users_) users_.emplace();
  return *users_;
}

std::shared_ptr<JQIMUserGroup> JQIMUserGroup::copy() const {
  auto g = std::make_shared<JQIMUserGroup>();
  g->canDelete_ = canDelete_;
  g->canModify_ = canModify_;
  g->groupId_ = groupId_;
  g->groupName_ = groupName_;
  g->users_ = users_ ? *users_ : std::vector<std::shared_ptr<JQIMUser>>{};
  g->rank_ = rank_;
  g->onlineCount_ = onlineCount_;
  return g;
}

std::string JQIMRoom::roomJid() const {
  return roomId() + "@conference." + JQIMModelContext::shareInstance().xmppDomain();
}

JQIMNotify::JQIMNotify() { notityId_ = JQIMStringHelper::generateUUID().value_or(""); }
