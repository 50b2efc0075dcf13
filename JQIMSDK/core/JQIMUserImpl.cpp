// The friends module: roster operations, subscription presences, search, HTTP calls and
// the stored friends.
#include "JQIMUserImpl.h"

#include "JQIMChatImpl.h"
#include "JQIMDBManager.h"
#include "JQIMElementFactory.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "dispatch/Queue.h"

namespace {

// An absent status never matches. A text shorter than the prefix is compared as far as it goes, so
// "[del" against "[delete]" gives false and throws nothing.
bool userImplStartsWith(const std::optional<std::string>& text, std::string_view prefix) {
  return text && text->compare(0, prefix.size(), prefix) == 0;
}

// A presence without a status child gives nullopt. The friend request report hands that on
// unchanged, so a listener can tell "no message" from a message.
std::optional<std::string> userImplStatus(const xmpp::XMLElementRef& presence) {
  auto s = presence->elementForName("status");
  return s ? std::optional<std::string>(s->stringValue()) : std::nullopt;
}

// Replaces just the first "%@": "%@请求您为好友" with "carol" becomes "carol请求您为好友". A format without
// the mark comes back unchanged, and a "%@" inside the user id is not expanded again.
std::string userImplTitle(const std::string& format, const std::string& userId) {
  std::string out = format;
  if (auto at = out.find("%@"); at != std::string::npos) out.replace(at, 2, userId);
  return out;
}

JQIMUserRef userImplStoredUser(const std::string& userId) {
  auto store = JQIMDBManager::shareInstance();
  return store ? store->queryAHisUserByUserId(userId) : nullptr;
}

}  // namespace

JQIMUserImpl::JQIMUserImpl(std::weak_ptr<JQIMManagerDelegate> delegate)
    : delegate_(std::move(delegate)), service_(JQIMEngineServices::make()) {}

// Covers destruction without a preceding willDeactivate(); after one, roster_ is null and nothing
// is left to do. Others may still hold the roster through xmppRoster(), so this object must take
// itself out of its delegates. That goes by raw pointer, because shared_from_this() cannot be used
// in a destructor.
JQIMUserImpl::~JQIMUserImpl() {
  if (roster_) {
    roster_->removeDelegate(this);
    roster_->deactivate();
  }
}

// Mode 1 gives the roster variant, and all other values give the HTTP variant. The object must be
// owned by a shared_ptr, since didActivate() and the asynchronous calls use shared_from_this().
std::shared_ptr<JQIMUserImpl> JQIMUserImpl::make(std::weak_ptr<JQIMManagerDelegate> delegate) {
  if (JQIMSDKConfig::shareInstance()->mode() == 1) return std::make_shared<JQIMUserXmppImpl>(std::move(delegate));
  return std::make_shared<JQIMUserHttpImpl>(std::move(delegate));
}

int64_t JQIMUserImpl::defaultUserType() { return JQIMSDKConfig::shareInstance()->getUserType("default"); }

// Made on first use and kept until willDeactivate(). A configured decoder of another kind fails
// the cast and a plain JQIMXmppDecoder takes its place, so callers need no null check.
std::shared_ptr<JQIMXmppDecoder> JQIMUserImpl::dataDecoder() {
  if (!decoder_) {
    decoder_ = std::dynamic_pointer_cast<JQIMXmppDecoder>(JQIMMakeConfiguredDecoder());
    if (!decoder_) decoder_ = std::make_shared<JQIMXmppDecoder>();
  }
  return decoder_;
}

// Gives null both when the delegate is gone and when it does not handle op, so callers test once.
// The returned pointer keeps the delegate alive during the report.
std::shared_ptr<JQIMManagerDelegate> JQIMUserImpl::listener(JQIMListenerOp op) const {
  auto d = delegate_.lock();
  return d && d->respondsTo(op) ? d : nullptr;
}

std::optional<xmpp::XMPPJID> JQIMUserImpl::addressOf(const std::string& userId) const {
  return xmpp::XMPPJID::jidWithUser(userId, JQIMElementFactory::domain(), "");
}

// Sends the whole map in order of user id, not the change alone; an empty map is reported as an
// empty list.
void JQIMUserImpl::reportFriendList() {
  auto d = listener(JQIMListenerOp::didReceiveFriendList);
  if (!d) return;
  JQIMUserList list;
  for (const auto& [id, u] : friendsMap_) list.push_back(u);
  d->didReceiveFriendList(list);
}

void JQIMUserImpl::postNotification(const std::string& userId, const std::string& titleFormat, int64_t type,
                                    bool withId) {
  auto n = std::make_shared<JQIMNotify>();
  n->setState(1);
  n->setType(type);
  n->setTitle(userImplTitle(titleFormat, userId));
  n->setUserInfo(ns::Dictionary{{"userId", userId}});
  // User id and type together form the id: "carol" with type 0 gives "carol0". A repeated request
  // from the same user therefore carries the same id again.
  if (withId) n->setNotityId(userId + std::to_string(type));
  if (auto d = listener(JQIMListenerOp::didReceiveNotification)) d->didReceiveNotification(n);
}

// ---------------------------------------------------------------- lifecycle

void JQIMUserImpl::didActivate() {
  // A new roster object is made on each activation, since willDeactivate() drops the former one.
  roster_ = std::make_shared<xmpp::XMPPRoster>(moduleQueue());
  // Requests from users already in the roster must also wait for dealFriendRequest(); with this
  // on, the roster would accept them by itself.
  roster_->setAutoAcceptKnownPresenceSubscriptionRequests(false);
  // This flag and the next are opposites, chosen by the variant: roster mode fetches the roster
  // after login, while HTTP mode works without having one.
  roster_->setAutoFetchRoster(rosterFetchedAfterLogin());
  roster_->setAllowRosterlessOperation(!rosterFetchedAfterLogin());
  roster_->activate(xmppStream());
  roster_->addDelegate(std::dynamic_pointer_cast<xmpp::XMPPRosterDelegate>(shared_from_this()), moduleQueue());
}

// The delegate is removed before the roster is deactivated. Clearing the friends keeps one
// session's list out of the next, and a dropped decoder is made anew from the configuration by
// dataDecoder().
void JQIMUserImpl::willDeactivate() {
  if (roster_) {
    roster_->removeDelegate(this);
    roster_->deactivate();
  }
  roster_.reset();
  friendsMap_.clear();
  decoder_.reset();
}

// ---------------------------------------------------------------- roster operations

void JQIMUserImpl::addFriend(const std::string& userId) {
  // The request carries no status text. An id that forms no address, or a call before activation,
  // sends nothing and is not reported.
  if (auto jid = addressOf(userId); jid && roster_) roster_->subscribePresenceToUser(*jid);
}

// Builds the presence by hand instead of using the roster, so that the message can travel in its
// status element.
bool JQIMUserImpl::addFriend(const std::string& userId, const std::optional<std::string>& message) {
  auto stream = xmppStream();
  auto jid = addressOf(userId);
  if (!stream || !jid) return false;
  // Compares bare addresses, so the own account is recognised whatever resource it is logged in
  // with.
  if (auto me = stream->myJID(); me && me->bare() == jid->bare()) return false;
  auto presence = xmpp::makePresence("subscribe", jid->bare());
  presence->addNamespace("", "jabber:client");
  if (message) presence->addChild(xmpp::XMLElement::elementWithName("status", "", *message));
  stream->sendElement(presence);
  return true;
}

void JQIMUserImpl::dealFriendRequest(const std::string& userId, bool isAccept) {
  auto stream = xmppStream();
  auto jid = addressOf(userId);
  if (!stream || !jid || !roster_) return;
  // The asker receives "unsubscribed" without the "[delete]" mark, which an engine on that side
  // reads as a refusal.
  if (!isAccept) {
    roster_->rejectPresenceSubscriptionRequestFrom(*jid);
    return;
  }
  // Accepting lets the asker see our presence. The subscribe sent back asks for the other
  // direction, without which the subscription would not become "both".
  roster_->acceptPresenceSubscriptionRequestFrom(*jid);
  auto back = xmpp::makePresence("subscribe", jid->bare());
  // The mark tells the receiving engine that this request belongs to an acceptance; its
  // subscription request handler drops it instead of showing a new friend request.
  back->addChild(xmpp::XMLElement::elementWithName("status", "", "[resp:true]"));
  stream->sendElement(back);
}

void JQIMUserImpl::removeFriend(const std::string& userId, ResultCallBack callBack) {
  // The first callback for a user id wins: a second removal while one is pending does not replace
  // it. It is stored before the request goes out and runs when the roster push with subscription
  // "remove" arrives.
  if (callBack && !removeFriendCallBacks_.count(userId)) removeFriendCallBacks_[userId] = std::move(callBack);
  // The status lets the other side tell a removal from a refusal, as both arrive there as
  // "unsubscribed".
  if (auto jid = addressOf(userId); jid && roster_) roster_->removeUser(*jid, std::string("[delete]"));
}

void JQIMUserImpl::setFriendNickName(const JQIMUserRef& user) {
  if (!user) return;
  // The roster is addressed by the user's jid, the stored conversation by the user id. The
  // conversation name is updated even when the jid does not parse, and friendsMap_ is not touched
  // here.
  if (auto jid = xmpp::XMPPJID::jidWithString(user->jid()); jid && roster_) roster_->setNickname(user->nickName(), *jid);
  auto row = std::make_shared<JQIMConverseMessage>();
  row->setTargetUser(user->userID());
  row->setTargetUserName(user->nickName());
  if (auto store = JQIMDBManager::shareInstance()) store->updateConverseNickName(row);
}

void JQIMUserImpl::searchFriend(const std::string& key) {
  // The answer comes back through xmppStreamDidReceiveIQ() as a jabber:iq:search result.
  if (auto stream = xmppStream()) stream->sendElement(JQIMElementFactory::getSearchUserElement(key));
}

// ---------------------------------------------------------------- HTTP

void JQIMUserImpl::postFunction(ns::Dictionary fields, ResultCallBack callBack) {
  // Without a login name the call still goes out, just without this field.
  if (auto name = JQIMSDKHelper::getLoginUserName()) fields.set("username", *name);
  service_->postFunction(fields, std::move(callBack));
}

void JQIMUserImpl::modifyFriendRemark(const JQIMUserRef& user, ResultCallBack callBack) {
  if (!user) return;
  ns::Dictionary f{{"funcNo", "1003029"}, {"friendname", user->userID()}, {"remark", user->remark()}};
  // The stored rows change only after the server answered with errorNo 0, so a failed call leaves
  // them as they were; callBack gets the result either way. The user object is shared, so the
  // remark stored is the one it holds when the answer arrives.
  postFunction(std::move(f), [user, callBack](const JQIMResultVoRef& r) {
    if (r && r->errorNo == 0) {
      auto row = std::make_shared<JQIMConverseMessage>();
      row->setTargetUser(user->userID());
      row->setTargetUserName(user->remark());
      if (auto store = JQIMDBManager::shareInstance()) {
        store->updateConverseNickName(row);
        store->updateUserRemark(user);
      }
    }
    if (callBack) callBack(r);
  });
}

void JQIMUserImpl::modifyUserInfo(const JQIMUserRef& user, ResultCallBack callBack) {
  if (!user) return;
  ns::Dictionary f{{"funcNo", "1003028"},
                   {"thumbpic", user->thumbPhotoUrl()},
                   {"desc", user->userDescription()},
                   {"nickname", user->nickName()}};
  // An absent original picture is left out of the call, while the other three fields are always
  // sent.
  if (user->originalPhotoUrl()) f.set("originalpic", *user->originalPhotoUrl());
  postFunction(std::move(f), [user, callBack](const JQIMResultVoRef& r) {
    if (r && r->errorNo == 0)
      if (auto store = JQIMDBManager::shareInstance()) store->updateUser(user);
    if (callBack) callBack(r);
  });
}

void JQIMUserImpl::searchUsersHeadImage(const JQIMUserList& users) {
  std::string ids;
  for (const auto& u : users) {
    // Null entries leave no stray comma: bob, null, carol gives "bob,carol".
    if (!u) continue;
    if (!ids.empty()) ids += ",";
    ids += u->userID();
  }
  // Both the HTTP answer and the decoder's result may arrive after this object is gone; a weak
  // reference lets them end quietly without prolonging its life.
  std::weak_ptr<JQIMUserImpl> weak = std::static_pointer_cast<JQIMUserImpl>(shared_from_this());
  // The ids travel as the "username" field, so the login name is not added here.
  service_->postFunction(ns::Dictionary{{"funcNo", "1003001"}, {"username", ids}}, [weak](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (!self || !r || r->errorNo != 0) return;
    // The decoder writes the records on its queue; copies keep the shared ones untouched
    // until the main queue takes the result.
    JQIMXmppDecoder::FriendMap copies;
    for (const auto& [id, u] : self->friendsMap_) {
      ns::Dictionary archive;
      // Copying the reference would still share the user object, so its fields go through an
      // archive into a new one.
      u->encodeWithCoder(archive);
      auto c = std::make_shared<JQIMUser>();
      c->initWithCoder(archive);
      copies[id] = c;
    }
    // Results that are no array count as an empty one, so the decoder still runs.
    self->dataDecoder()->decodeXmlnsUserHeads(r->results.isArray() ? r->results.array() : ns::Array{}, copies,
                                              [weak](const JQIMXmppDecoder::FriendMap& updated) {
                                                auto me = weak.lock();
                                                if (!me) return;
                                                // A friend removed while the decoder was working is
                                                // not put back. Just the two picture addresses are
                                                // taken over, so other changes made in the meantime
                                                // survive.
                                                for (const auto& [id, u] : updated)
                                                  if (auto it = me->friendsMap_.find(id); it != me->friendsMap_.end()) {
                                                    it->second->setThumbPhotoUrl(u->thumbPhotoUrl());
                                                    it->second->setOriginalPhotoUrl(u->originalPhotoUrl());
                                                  }
                                                me->reportFriendList();
                                              });
  });
}

// ---------------------------------------------------------------- stored friends

JQIMUserList JQIMUserImpl::queryHistoryFriend() {
  auto store = JQIMDBManager::shareInstance();
  return store ? store->queryUsersByUserType(defaultUserType(), true) : JQIMUserList{};
}

void JQIMUserImpl::asyncQueryHistoryFriend(UserListCallBack callBack) {
  JQIMReadInBackground<JQIMUserList, JQIMUserImpl>(std::static_pointer_cast<JQIMUserImpl>(shared_from_this()),
                                                   [](JQIMUserImpl& self) { return self.queryHistoryFriend(); },
                                                   std::move(callBack));
}

JQIMUserList JQIMUserImpl::queryHistoryFriendByName(const std::string& key) {
  auto store = JQIMDBManager::shareInstance();
  return store ? store->queryUserByKey(key, defaultUserType()) : JQIMUserList{};
}

JQIMUserRef JQIMUserImpl::queryAHisUserByUserId(const std::string& userId) { return userImplStoredUser(userId); }

void JQIMUserImpl::setUserIsToTop(const JQIMUserRef& user) {
  if (auto store = JQIMDBManager::shareInstance(); store && user) store->setUserIsToTop(user);
}

// ---------------------------------------------------------------- stanzas

xmpp::XMLElementRef JQIMUserImpl::trustedRosterQuery(const xmpp::XMPPStreamPtr& stream, const xmpp::XMLElementRef& iq) {
  auto query = iq->elementForName("query", xmpp::kRosterNamespace);
  // Callers get null for a foreign sender just as for a missing query. The check must precede any
  // use of the items, because a "remove" item deletes a stored friend.
  if (!query || !xmpp::XMPPRoster::isFromOwnServer(stream, iq)) return nullptr;
  return query;
}

bool JQIMUserImpl::xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr& stream, const xmpp::XMLElementRef& iq) {
  const std::string type = iq->attributeStringValue("type").value_or("");
  // An error answer may echo the query it was asked with, and that must not be read as a result.
  if (type == "error") return false;
  // Handled ahead of the roster check, since the answer comes from the search service and would
  // fail the own server test.
  if (auto search = iq->elementForName("query", "jabber:iq:search"); search && type == "result") {
    auto users = dataDecoder()->decodeXmlnsSearch(search);
    if (auto d = listener(JQIMListenerOp::didReceiveUserSearchList)) d->didReceiveUserSearchList(users);
    return false;
  }
  auto query = trustedRosterQuery(stream, iq);
  if (!query) return false;
  bool changed = false;
  for (const auto& item : query->elementsForName("item")) {
    const std::string sub = item->attributeStringValue("subscription").value_or("");
    const std::string jid = item->attributeStringValue("jid").value_or("");
    const std::string id = userIdOf(jid);
    if (sub == "remove") {
      friendsMap_.erase(id);
      auto gone = std::make_shared<JQIMUser>();
      gone->setJid(jid);
      gone->setUserID(id);
      if (auto store = JQIMDBManager::shareInstance()) store->removeUser(gone);
      if (auto it = removeFriendCallBacks_.find(id); it != removeFriendCallBacks_.end()) {
        // The entry is erased before the callback runs, so the callback may start a new removal of
        // the same user without disturbing the map, and hasPendingRemoval() is already false.
        auto cb = std::move(it->second);
        removeFriendCallBacks_.erase(it);
        cb(JQIMMakeResult(0, std::string("删除好友成功")));
      }
      changed = true;
    } else if (sub == "from") {
      // With "from" the other user sees our presence but we do not see his; ask names our own
      // request still under way.
      const std::string ask = item->attributeStringValue("ask").value_or("");
      if (ask == "unsubscribe") {
        // Ending our half of the subscription leads on to a full removal. The null callback leaves
        // one that is already pending in place.
        removeFriend(id, nullptr);
      } else if (ask == "subscribe") {
        postNotification(id, "%@请求您为好友", 0, true);
      }
    }
  }
  // One report follows after all items, and only when at least one was a removal.
  if (changed) reportFriendList();
  return false;
}

void JQIMUserImpl::forgetPresences() {
  auto store = JQIMDBManager::shareInstance();
  if (!store || !store->forgetOnlineStates()) return;
  if (auto d = listener(JQIMListenerOp::didReceiveFriendGroupList))
    d->didReceiveFriendGroupList(store->queryUserGroup());
}

void JQIMUserImpl::xmppStreamDidReceivePresence(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& presence) {
  // In XMPP a presence without a type means available.
  const std::string type = presence->attributeStringValue("type").value_or("available");
  // Group chat presences carry an x element and come from the room's address, whose first part
  // would be mistaken for a user id.
  if (type == "error" || presence->elementForName("x")) return;
  const std::string id = userIdOf(presence->attributeStringValue("from").value_or(""));
  const auto status = userImplStatus(presence);
  // Refusal and removal share this type. Marked "[delete]" and stored gives notice 9 and a
  // removal; marked but not stored gives nothing; unmarked and not stored gives notice 3; unmarked
  // but stored gives nothing.
  if (type == "unsubscribed") {
    auto stored = userImplStoredUser(id);
    if (userImplStartsWith(status, "[delete]")) {
      if (!stored) return;
      postNotification(id, "您已经被好友%@删除", 9, false);
      // Takes the friend out of our own roster too; the stored row is deleted right after, without
      // waiting for the push that answers this.
      removeFriend(id, nullptr);
      if (auto store = JQIMDBManager::shareInstance()) store->removeUser(stored);
    } else if (!stored) {
      postNotification(id, "%@拒绝了您的好友请求", 3, false);
    }
  } else if (type == "subscribed") {
    // A marked acceptance raises no notice, so just the side whose request was accepted is told.
    if (!userImplStartsWith(status, "[resp:true]")) postNotification(id, "%@已经同意您的好友请求", 2, false);
  }
}

void JQIMUserImpl::xmppRosterDidReceivePresenceSubscriptionRequest(xmpp::XMPPRoster&,
                                                                   const xmpp::XMLElementRef& presence) {
  const auto status = userImplStatus(presence);
  if (userImplStartsWith(status, "[resp:true]")) return;
  auto from = xmpp::XMPPJID::jidWithString(presence->attributeStringValue("from").value_or(""));
  const std::string id = from ? from->user() : std::string();
  // Kept before the request is reported, so the listener can already call requestNickname() inside
  // its callback.
  if (auto nick = presence->elementForName("nick", "http://jabber.org/protocol/nick")) {
    std::string name = nick->stringValue();
    // The limit counts bytes, not characters: at three bytes each in UTF-8, 85 Chinese characters
    // fit and 86 do not. An empty or longer name is ignored and an earlier one stays.
    if (!name.empty() && name.size() <= 256) requestNicknames_[id] = std::move(name);
  }
  if (auto d = listener(JQIMListenerOp::didReceiveFriendRequest_requestMsg)) d->didReceiveFriendRequest(id, status);
}
