// Roster mode: the friend list follows the server's roster.
#include "JQIMDBManager.h"
#include "JQIMUserImpl.h"

// Applies one roster iq to friendsMap_. A result is the full roster and is also reconciled with
// the stored users; a set carries changes and touches memory alone here. The return value is false
// on each path, so it does not tell whether a roster was applied.
bool JQIMUserXmppImpl::xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr& stream, const xmpp::XMLElementRef& iq) {
  JQIMUserImpl::xmppStreamDidReceiveIQ(stream, iq);
  auto query = trustedRosterQuery(stream, iq);
  if (!query) return false;
  const std::string type = iq->attributeStringValue("type").value_or("");
  const bool full = type == "result";
  auto store = JQIMDBManager::shareInstance();
  // Filled for a full roster alone. Each "both" item takes its row out again, so what remains at
  // the end is no longer a mutual friend: stored a, b, c against "both" items a and c leaves b to
  // be removed.
  std::map<std::string, JQIMUserRef> stored;
  if (full && store)
    for (const auto& u : store->queryUsersByUserType(defaultUserType(), true)) stored[u->userID()] = u;

  bool changed = false;
  for (const auto& item : query->elementsForName("item")) {
    const std::string sub = item->attributeStringValue("subscription").value_or("");
    const std::string jid = item->attributeStringValue("jid").value_or("");
    const std::string id = userIdOf(jid);
    auto it = friendsMap_.find(id);
    JQIMUserRef friendRow = it == friendsMap_.end() ? nullptr : it->second;
    if (sub == "both") {
      if (!friendRow) {
        friendRow = std::make_shared<JQIMUser>();
        friendsMap_[id] = friendRow;
        changed = true;
      }
      const std::string name = item->attributeStringValue("name").value_or("");
      friendRow->setJid(jid);
      friendRow->setUserID(id);
      friendRow->setNickName(name);
      friendRow->setRemark(name);
      friendRow->setOnlineState("unavailable");
      // Runs after the roster values are set, so stored state wins: roster name "Ann" with stored
      // remark "Boss" gives nickname "Ann" and remark "Boss".
      if (auto s = stored.find(id); s != stored.end()) {
        const auto& row = s->second;
        friendRow->setOnlineState(row->onlineState());
        friendRow->setOnlineDescription(row->onlineDescription());
        friendRow->setIsAttention(row->isAttention());
        friendRow->setIsAcceptPush(row->isAcceptPush());
        friendRow->setIsToTop(row->isToTop());
        friendRow->setRemark(row->remark());
        friendRow->setUserExt(row->userExt());
        friendRow->setSource(row->source());
        stored.erase(s);
      }
      if (type == "set") changed = true;
    } else if ((sub == "none" || sub == "to") && full) {
      removeFriend(id, nullptr);
    }
    if (friendRow) friendRow->setSubscription(sub);
  }

  if (full && store) {
    JQIMUserList gone, all;
    for (const auto& [id, u] : stored) gone.push_back(u);
    for (const auto& [id, u] : friendsMap_) all.push_back(u);
    if (!gone.empty()) store->removeUsers(gone);
    store->insertUsers(all);
    store->updateUsers(all);
  }
  // A full result that merely refreshes known friends reports nothing from here.
  if (changed) reportFriendList();
  return false;
}
