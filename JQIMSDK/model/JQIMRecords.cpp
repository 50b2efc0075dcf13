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

ns::Value JQIMUser::msgtypeid() const {
  const ns::Value* v = userExt_.find("msgtypeid");
  return v ? *v : ns::Value("");
}
void JQIMUser::setMsgtypeid(ns::Value v) {
  if (v.isNull())
    userExt_.remove("msgtypeid");
  else
    userExt_.set("msgtypeid", std::move(v));
}
ns::Value JQIMUser::extUserType() const { return userExt_.get("usertype"); }
void JQIMUser::setExtUserType(ns::Value v) {
  if (v.isNull())
    userExt_.remove("usertype");
  else
    userExt_.set("usertype", std::move(v));
}
bool JQIMUser::isNeedMangerBtn() const {
  const ns::Value* v = userExt_.find("usertype");
  return v && v->isText() && v->text() == "sms";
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
