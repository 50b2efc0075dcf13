/*
 * Keeps the names in the user defaults and the passwords in the secret store, and derives the
 * cache folder from the login name on every call. Setting the login name also passes it on to the
 * message model, since sender checks depend on it. The message tests take their chat kinds from
 * the configuration, and a revoke command is matched against the stored message before anything is
 * removed.
 */
#include "JQIMSDKHelper.h"

#include "JQIMCacheHelper.h"
#include "JQIMDBManager.h"
#include "JQIMFileHelper.h"
#include "JQIMMessage.h"
#include "JQIMModelContext.h"
#include "JQIMRecords.h"
#include "JQIMSDKConfig.h"
#include "JQIMSecretStore.h"
#include "JQIMStringHelper.h"
#include "foundation/FileManager.h"

namespace {

// The password keys name both the secret and the older entry in the user defaults. A changed key
// would leave values already stored under the old one unreachable.
constexpr const char* kUserName = "JQIMUserName";
constexpr const char* kPassword = "JQIMPassword";
constexpr const char* kPushUserName = "JQPushUserName";
constexpr const char* kPushPassword = "JQPushPassword";

JQIMSDKHelper::Text textFor(const char* key) {
  ns::Value v = JQIMCacheHelper::valueForKey(key);
  // An absent value and one that is not text both come back as nothing.
  if (!v.isText()) return std::nullopt;
  return v.text();
}

void setName(const char* key, const JQIMSDKHelper::Text& name) {
  // Only an absent name becomes "default"; an empty string is stored as it is.
  JQIMCacheHelper::setValue(ns::Value(name ? *name : std::string("default")), key);
}

void setPassword(const char* key, const JQIMSDKHelper::Text& password) {
  if (!password || password->empty()) {
    JQIMSecretStore::removeSecret(key);
    // The older entry has to go too, or a later read with the legacy key text could bring the
    // removed password back.
    JQIMCacheHelper::removeObjectForKey(key);
    return;
  }
  JQIMSecretStore::setSecret(password, key);
}

}  // namespace

std::string JQIMSDKHelper::legacyPasswordKey() {
  // An item that is empty or "null" reads as absent, so the built-in text then applies.
  return JQIMSDKConfig::shareInstance()->getConfigByKey("JQIMPasswordKey").value_or("HolvarSeqMintBrod");
}
std::string JQIMSDKHelper::legacyPushPasswordKey() {
  return JQIMSDKConfig::shareInstance()->getConfigByKey("JQPushPasswordKey").value_or("DremBoltQuinVaxFerl");
}

JQIMSDKHelper::Text JQIMSDKHelper::getLoginUserName() { return textFor(kUserName); }
void JQIMSDKHelper::setLoginUserName(Text name) {
  setName(kUserName, name);
  // The decoders tell the user's own messages by this name: it follows at once, not only
  // when the next stream is set up.
  auto& ctx = JQIMModelContext::shareInstance();
  // The settings are replaced as a whole, so a copy is taken and one field changed to keep the
  // others.
  JQIMModelContext::Settings s = ctx.settings();
  // Read back from the store and not taken from the argument, so that an absent name reaches the
  // model as "default".
  s.loginUserName = getLoginUserName();
  ctx.setSettings(std::move(s));
}
JQIMSDKHelper::Text JQIMSDKHelper::getLoginUserPassword() {
  return JQIMSecretStore::secretForKey(kPassword, legacyPasswordKey());
}
void JQIMSDKHelper::setLoginUserPassword(Text password) { setPassword(kPassword, password); }
JQIMSDKHelper::Text JQIMSDKHelper::getPushLoginUserName() { return textFor(kPushUserName); }
void JQIMSDKHelper::setPushLoginUserName(Text name) { setName(kPushUserName, name); }
JQIMSDKHelper::Text JQIMSDKHelper::getPushLoginUserPassword() {
  return JQIMSecretStore::secretForKey(kPushPassword, legacyPushPasswordKey());
}
void JQIMSDKHelper::setPushLoginUserPassword(Text password) { setPassword(kPushPassword, password); }

JQIMSDKHelper::Text JQIMSDKHelper::imCacheUrl() {
  // Without a stored name the folder is that of the "default" user.
  auto name = getLoginUserName().value_or("default");
  return JQIMFileHelper::userCacheFolder(name);
}

JQIMSDKHelper::Text JQIMSDKHelper::getCacheFileUrl(std::string_view fileName) {
  auto cache = imCacheUrl();
  if (!cache) return std::nullopt;
  std::string path = *cache + "/" + std::string(fileName);
  return path;
}

// Stops at the first folder that cannot be removed; those already removed stay gone. A folder that
// does not exist is no failure, so a second cleaning also succeeds.
bool JQIMSDKHelper::cleanFileCache() {
  auto cache = imCacheUrl();
  if (!cache) return false;
  auto entries = ns::FileManager::contentsOfDirectory(*cache);
  if (!entries) return false;
  for (const auto& name : *entries) {
    if (name != "images" && name != "audio" && name != "video") continue;
    if (!ns::FileManager::removeItem(*cache + "/" + name)) return false;
  }
  return true;
}

std::string JQIMSDKHelper::getMsgSenderName(const JQIMUser& user) { return JQIMModelContext::getMsgSenderName(user); }

std::string JQIMSDKHelper::getRoomName(const JQIMRoom& room) {
  return JQIMModelContext::getRoomName(&room).value_or("");
}

bool JQIMSDKHelper::isUserMsg(const JQIMMessage& msg) {
  auto c = JQIMSDKConfig::shareInstance();
  int64_t kind = msg.chatUserType();
  // The kinds come from the configuration's table, so a file that renumbers "room" or "group"
  // changes this answer too.
  return kind != c->getUserType("room") && kind != c->getUserType("group");
}

bool JQIMSDKHelper::isRevokeMsg(JQIMMessage& msg) {
  if (msg.extValue("action").stringValue() != "revoke") return false;
  std::string revoked = msg.extValue("revoke").stringValue();
  auto login = getLoginUserName();
  const std::string ownId = msg.messageId();
  // When the command's own id ends with the login name, the stored id carries that name as well:
  // for login "alice", command id "c9alice" and revoke "m1", the message sought is "m1-alice". The
  // new id is written back into the command, so call this once per message; a second call would
  // append the name again.
  if (login && !login->empty() && ownId.size() >= login->size() &&
      ownId.compare(ownId.size() - login->size(), login->size(), *login) == 0) {
    revoked += "-" + *login;
    ns::Dictionary ext = msg.ext();
    ext.set("revoke", ns::Value(revoked));
    msg.setExt(ext);
  }
  auto store = JQIMDBManager::shareInstance();
  // True only says that the message is a revoke command. It is also the answer when there is no
  // store, no such message or no right to remove it.
  if (!store) return true;
  auto stored = store->queryMsgById(revoked, msg.targetId());
  if (!stored) return true;
  // Only the writer of a message, or an administrator of its room, withdraws it.
  bool allowed = !msg.isSenderMismatch() && msg.fromUser() && stored->fromUser() == msg.fromUser();
  // The second way in, for rooms and groups only. Both ways need a sender that is present, since
  // two absent senders would compare equal, and one that is not marked as a mismatch. Without a
  // model store nobody counts as administrator.
  if (!allowed && !isUserMsg(msg) && msg.fromUser() && !msg.isSenderMismatch())
    if (auto modelStore = JQIMModelContext::shareInstance().store())
      allowed = modelStore->isRoomAdmin(msg.targetId(), *msg.fromUser());
  if (allowed) store->removeMsg(stored);
  return true;
}
