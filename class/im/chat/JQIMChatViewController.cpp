/*
 * Runs the screen of one conversation, with a user or in a room, between the chat view and the
 * message engine. msgArray_ holds the loaded messages, oldest first: history goes in at the front,
 * sent and received messages at the back, commands and menu orders nowhere. The first page comes
 * from the store in loadView; older pages try the store, then the server. Engine reports arrive
 * once viewDidLoad has registered the controller, and taps in the bubbles come through
 * routerEventWithName. Customer-service chats add an opening command and extra message fields.
 */
#include "JQIMChatViewController.h"

#include <algorithm>
#include <utility>

#include "JQHttpService.h"
#include "JQIMCacheHelper.h"
#include "JQIMChatScreens.h"
#include "JQIMDBManager.h"
#include "JQIMHelper.h"
#include "JQIMInterfaceHelper.h"
#include "JQIMKeFuMenuView.h"
#include "JQIMLayerUtils.h"
#include "JQIMLocationViewController.h"
#include "JQIMManager.h"
#include "JQIMNativeLink.h"
#include "JQIMRequestService.h"
#include "JQIMScreenRecords.h"
#include "JQIMSDKHelper.h"
#include "JQIMSDKManager.h"
#include "JQIMSourceHelper.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "graphics/Image.h"
#include "kvxSelector.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Pasteboard.h"

namespace {

// Commands and service menu orders travel but are never listed.
bool chatShown(const JQIMMessage& m) { return !m.isOrder() && m.type() != JQIMMsgTypeCmd; }

// Wall-clock seconds since 1970, the unit in which kLastInitTimeKey is stored and
// promptCycleSeconds answers.
double nowSeconds() { return ns::dateNow().secondsSince1970; }

// Wraps an object for the calls that take an ns::Value: selectors invoked by name and
// notifications.
ns::Value objectValue(const std::shared_ptr<ns::Object>& o) { return ns::Value(ns::ObjectRef(o)); }

}  // namespace

JQIMChatViewController::JQIMChatViewController() = default;

JQIMChatViewController::~JQIMChatViewController() {
  // registered_ is set in viewDidLoad, so a controller whose view was never loaded does not touch
  // the engine here.
  if (registered_) JQIMManager::shareInstance()->unRegisterDelegate(this);
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

// A null user clears the partner but leaves the title as it was.
void JQIMChatViewController::setUser(JQIMUserRef user) {
  user_ = std::move(user);
  if (user_) setTitle(showName());
}

// Once a room is set it takes precedence over the user for the name, the conversation id and the
// address of sent messages.
void JQIMChatViewController::setRoom(JQIMRoomRef room) {
  room_ = std::move(room);
  if (room_) setTitle(showName());
}

// A room without a name shows its id; with neither room nor user the name is empty, and
// viewWillAppear then keeps the present title.
std::string JQIMChatViewController::showName() const {
  if (room_) return room_->roomName().empty() ? room_->roomId() : room_->roomName();
  return user_ ? JQIMHelper::getShowNameWithUser(*user_) : std::string();
}

// The key for everything kept per conversation: stored messages, history requests, the draft and
// the unread count. It is empty without a room or user, and callers that load or reset counts
// check for that.
std::string JQIMChatViewController::conversationId() const {
  if (room_) return room_->roomId();
  return user_ ? user_->userID() : std::string();
}

// Made hidden on first use, and didReceiveMessage uncovers it. Corner radius 5 on a 10-point
// square gives a round dot, and loadView places it on the customer-service back button.
const std::shared_ptr<ui::Label>& JQIMChatViewController::reddot() {
  if (!reddot_) {
    reddot_ = std::make_shared<ui::Label>(cg::Rect(45, 8, 10, 10));
    reddot_->setBackgroundColor(cg::Color::red());
    reddot_->layer()->setCornerRadius(5);
    reddot_->setClipsToBounds(true);
    reddot_->setHidden(true);
  }
  return reddot_;
}

void JQIMChatViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  view()->setBackgroundColor(cg::Color::white());
  // The first load inserts its rows into msgArray_, so a view loaded again must start from an
  // empty list or the same rows would be there twice.
  msgArray_.clear();
  navigationItem()->title = title();
  if (isKeFu_) {
    auto back = std::make_shared<ui::Button>(cg::Rect(0, 0, 80, 44));
    back->setTitle("消息", ui::ControlStateNormal);
    back->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    back->imageEdgeInsets = cg::EdgeInsets{0, -10, 0, 0};
    // No top or bottom inset: the title is placed as high as its text, and an inset would
    // cut its glyphs. The title keeps 4 points clear of the arrow.
    back->titleEdgeInsets = cg::EdgeInsets{0, -6, 0, 5};
    // The application's back arrow; without it the title alone, not pushed off the edge.
    if (auto arrow = cg::Image::named("btn_back")) {
      back->setImage(arrow, ui::ControlStateNormal);
    } else {
      back->titleEdgeInsets = cg::EdgeInsets{0, 8, 0, 5};
    }
    back->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
    back->addSubview(reddot());
    back->addTarget(this, [this](ui::Control&, const ui::Event*) { backClick(); }, ui::ControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(back));
  } else {
    JQIMSetBackItem(*this);
  }
  // The button depends only on the "phone" entry being present; whether its value can be dialled
  // is checked in callPhone when it is tapped.
  if (user_ && user_->userExt().find("phone")) {
    auto phone = std::make_shared<ui::Button>(cg::Rect(0, 0, 30, 44));
    phone->setImage(JQIMSourceHelper::getImage("kefu_phone"), ui::ControlStateNormal);
    phone->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    phone->setTintColor(cg::Color::white());
    phone->addTarget(this, [this](ui::Control&, const ui::Event*) { callPhone(); }, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(phone));
  }
  const cg::Rect b = view()->bounds();
  // The chat view must exist before loadStored and restoreDraft, which both work on it directly.
  chatView_ = JQIMChatView::initWithFrame(cg::Rect(0, 0, b.width(), b.height()), isKeFu_, 0);
  chatView_->setDelegate(std::dynamic_pointer_cast<JQIMChatViewController>(sharedSelf()));
  view()->addSubview(chatView_);
  loadStored(false);
  // The text typed and left unsent is there again.
  chatView_->restoreDraft(conversationId());
}

// With replaceRows false this is the first load, and the rows also go into msgArray_. With true
// only the displayed rows are renewed, so that names are drawn afresh, and msgArray_ keeps the
// older pages already loaded.
void JQIMChatViewController::loadStored(bool replaceRows) {
  const std::string id = conversationId();
  auto store = JQIMDBManager::shareInstance();
  if (id.empty() || !store) {
    // Without an id or a store the first load still hands the view its list, so it is set up even
    // when empty. A replacement has nothing to offer and leaves the rows alone.
    if (!replaceRows) chatView_->reloadList(msgArray_, true);
    return;
  }
  std::weak_ptr<JQIMChatViewController> weak = std::dynamic_pointer_cast<JQIMChatViewController>(sharedSelf());
  // The answer may come after the screen has gone, so the controller is held weakly and nothing
  // happens if it no longer exists.
  store->queryMsgByTargetId(id, JQIMChatView::kPageSize, [weak, replaceRows](const JQIMMessageList& stored) {
    auto self = weak.lock();
    if (!self || !self->chatView_) return;
    JQIMMessageList shown;
    for (const auto& m : stored)
      if (m && chatShown(*m)) shown.push_back(m);
    // Times are left out only for a user whose isNeedMangerBtn is set; a room gets them unless
    // such a user is set as well.
    const bool needTime = !(self->user_ && self->user_->isNeedMangerBtn());
    if (replaceRows) {
      // A name change: the newest page again; what was loaded stays loaded.
      self->chatView_->reloadList(shown, needTime);
      return;
    }
    // Stored rows go in front of anything listed while the query ran: stored A, B with a live C
    // already there gives A, B, C.
    self->msgArray_.insert(self->msgArray_.begin(), shown.begin(), shown.end());
    self->chatView_->reloadList(self->msgArray_, needTime);
  });
}

void JQIMChatViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  std::weak_ptr<JQIMChatViewController> weak = std::dynamic_pointer_cast<JQIMChatViewController>(sharedSelf());
  if (user_ && user_->userType() == 1) {
    menuService_ = std::make_shared<JQIMRequestService>();
    menuService_->getOfficialMenusWithUsername(user_->userID(), [weak](const JQIMResultVo& r) {
      // The reply is a reference belonging to the callback, so its code, text and items are copied
      // before the work moves to the main queue.
      const int64_t code = r.errorNo;
      const std::string info = r.errorInfo;
      JQIMMenuBar::Items items;
      for (const auto& v : r.rows())
        if (auto item = v.objectAs<JQIMMenuBarItem>()) items.push_back(item);
      // The menu bar and the tip are interface work and so wait for the main queue; the chat view
      // is looked up again there, since the screen may have closed in between.
      gcd::async(gcd::mainQueue(), [weak, code, info, items] {
        if (code != 0) {
          JQIMLayerUtils::instance()->showTip(info);
          return;
        }
        if (auto self = weak.lock(); self && self->chatView_) self->chatView_->setMenusArray(items);
      });
    });
  }
  auto& center = ns::NotificationCenter::defaultCenter();
  // The observers are entered under this, the key by which the destructor removes them, while the
  // blocks hold the controller weakly and do not keep it alive.
  center.addObserver(this, [weak](const ns::Notification&) {
    if (auto self = weak.lock()) self->modifyNickname();
  }, "JQIMModifyNicknameNotification");
  // The platform posts leaving the foreground; the resign-active name is observed as well.
  for (const char* name : {"UIApplicationWillResignActiveNotification", ui::ApplicationDidEnterBackgroundNotification})
    center.addObserver(
        this,
        [weak](const ns::Notification&) {
          auto self = weak.lock();
          if (!self) return;
          self->modifyUnreadNumber();
          if (self->chatView_) self->chatView_->keepDraft(self->conversationId());
        },
        name);
  auto im = JQIMManager::shareInstance();
  // Unregistering first keeps a single registration even if viewDidLoad should run again;
  // otherwise each engine report could arrive twice.
  im->unRegisterDelegate(this);
  im->registerDelegate(std::dynamic_pointer_cast<JQIMChatViewController>(sharedSelf()));
  registered_ = true;
  // The opening command goes out after registration because didSendMessage has to see its report:
  // that is where the start of the prompt cycle is stored.
  if (isKeFu_) sendInitMsgIfDue();
}

void JQIMChatViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // The name is worked out again at each appearance, since it may have changed while another
  // screen was on top.
  const std::string name = showName();
  if (!name.empty()) setTitle(name);
  navigationItem()->title = title();
}

void JQIMChatViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // From here on didReceiveConverse clears new unread counts as they are reported.
  shown_ = true;
  // Read as soon as it is seen: an app ended while the chat is open keeps it read.
  modifyUnreadNumber();
}

void JQIMChatViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  // Cleared before the count is reset, so that conversation rows reported from now on stay unread
  // until the chat is seen again.
  shown_ = false;
  modifyUnreadNumber();
  // What is typed and not sent stays for the next visit (and the next start).
  if (chatView_) chatView_->keepDraft(conversationId());
}

void JQIMChatViewController::viewWillLayoutSubviews() {
  if (chatView_) chatView_->setFrame(view()->bounds());
}

// ---- customer service ----

double JQIMChatViewController::promptCycleSeconds() {
  // The cached setting is in minutes and the result in seconds: 30 gives 1800. A missing, zero or
  // negative setting, or a cached value that is not a dictionary, gives one hour.
  const ns::Value stored = JQIMCacheHelper::valueForKey(kCommonAllocationKey);
  int64_t minutes = 0;
  if (const ns::Dictionary* d = stored.ifDictionary()) minutes = d->get("prompt_cycle_time").integerValue();
  return minutes > 0 ? static_cast<double>(minutes) * 60 : 3600;
}

// Sends the hidden opening command if this is a customer-service chat with a user, no session is
// stored and the last cycle has run out. True means that the command was handed to the engine, not
// that it arrived; didSendMessage decides that.
bool JQIMChatViewController::sendInitMsgIfDue() {
  if (!isKeFu_ || !user_) return false;
  if (auto session = JQIMInterfaceHelper::sharedInstance()->valueForKeyData(kJQIMKefuUserDataKey);
      session && !session->isNull())
    return false;
  const double last = JQIMCacheHelper::doubleForKey(kLastInitTimeKey);
  // The cycle must be exceeded, not just reached: with 1800 seconds, an opening at 1000 is not
  // repeated at 2800 but is at 2801. The time is not stored here, so a command that fails remains
  // due.
  if (nowSeconds() - last <= promptCycleSeconds()) return false;
  auto msg = keFuinitMsg();
  msg->setToUser(user_->userID());
  msg->setToJid(user_->jid());
  msg->setChatUserType(user_->userType());
  // Kept before sending because didSendMessage recognises the report by this message's id, and the
  // report might come before sendMessage returns.
  msgInit_ = msg;
  JQIMManager::shareInstance()->sendMessage(msg);
  return true;
}

JQIMMessageRef JQIMChatViewController::keFuinitMsg() {
  auto msg = std::make_shared<JQIMMessage>();
  // Leaves the key out altogether when the value is missing or empty, instead of sending an empty
  // field.
  auto optional = [&msg](const char* key, const std::optional<std::string>& v) {
    if (v && !v->empty()) msg->setExtValue(key, *v);
  };
  optional("puid", JQIMSDKManager::getTouristAccountPuid());
  msg->setExtValue("source", "customer");
  msg->setExtValue("funcNo", "1102000");
  optional("app_key", JQHttpService::app_key());
  optional("app_type", JQHttpService::app_type());
  msg->setExtValue("type", "window_init");
  msg->setExtValue("interactType", "single_window");
  msg->setExtValue("to_target_user", "");
  msg->setExtValue("messageType", "normal");
  msg->setExtValue("channel", "kefu");
  msg->setExtValue("onlinecs_channel_type", "app");
  msg->setChannel(1);
  // The command type makes chatShown false, so the opening command does not appear in the chat
  // when loaded from the store or the server.
  msg->setType(JQIMMsgTypeCmd);
  return msg;
}

// Adds the customer-service fields to an ordinary message in place and returns the same object.
// Unlike the opening command it leaves the message type alone, sends an empty "type" field and
// names the target from the stored session.
JQIMMessage& JQIMChatViewController::keFuSendMsgExt(JQIMMessage& msg) {
  auto optional = [&msg](const char* key, const std::optional<std::string>& v) {
    if (v && !v->empty()) msg.setExtValue(key, *v);
  };
  // Stays empty while no session is stored; the field is then still sent, but with an empty
  // target.
  std::string toPuid;
  if (auto session = JQIMInterfaceHelper::sharedInstance()->valueForKeyData(kJQIMKefuUserDataKey);
      session && session->isDictionary())
    toPuid = session->dictionary().get("toPuid").stringValue();
  optional("puid", JQIMSDKManager::getTouristAccountPuid());
  msg.setExtValue("source", "customer");
  msg.setExtValue("funcNo", "1102000");
  optional("app_key", JQHttpService::app_key());
  optional("app_type", JQHttpService::app_type());
  msg.setExtValue("type", "");
  msg.setExtValue("interactType", "single_window");
  msg.setExtValue("to_target_user", toPuid);
  msg.setExtValue("channel", "kefu");
  msg.setExtValue("onlinecs_channel_type", "app");
  // Replaces a channel that sendMessage may just have set from channel_, so customer-service
  // messages go out on channel 1.
  msg.setChannel(1);
  return msg;
}

// ---- sending and history ----

void JQIMChatViewController::sendMessage(const JQIMMessageRef& msg) {
  if (!msg) return;
  // The address is written at sending time from the current partner, so the chat view can pass a
  // message without one. A room has no jid to set.
  if (isRoom()) {
    msg->setToUser(room_->roomId());
    msg->setChatUserType(room_->roomType());
  } else if (user_) {
    msg->setToUser(user_->userID());
    msg->setToJid(user_->jid());
    msg->setChatUserType(user_->userType());
  }
  if (channel_) msg->setChannel(*channel_);
  if (isKeFu_) {
    keFuSendMsgExt(*msg);
  } else {
    msg->setExtValue("intercept", "0");
  }
  msg->setIsUpdateSenderInfo(false);
  auto im = JQIMManager::shareInstance();
  if (!im->isAuthenticate()) {
    // Shown failed at once, so the edit menu offers to send it again; the engine stores it
    // failed (it is there after a restart) and reports it.
    msg->setState(JQIMMsgStateFailed);
    JQIMLayerUtils::instance()->showTip(kJQIMChatOfflineTip);
  }
  // Called online and offline alike, since the engine is also what stores a message that could not
  // go out.
  im->sendMessage(msg);
  // Listing the sent object also guards against an echo: a received message with the same id is
  // then dropped by didReceiveMessage.
  if (chatShown(*msg)) msgArray_.push_back(msg);
}

namespace {
// Up to count stored messages of the conversation older than the oldest loaded one (or of
// its millisecond and not loaded), oldest first: every stored row pages in, whether or not
// the server numbered it.
JQIMMessageList olderStored(JQIMDBManager& store, const std::string& target, const JQIMMessageList& loaded,
                            int64_t count) {
  if (loaded.empty()) return {};
  const auto frontMs = JQIMMessageTimeMs(loaded.front()->time());
  // Without a readable time on the oldest loaded message there is no point to page back from. The
  // empty result sends the caller on to the server.
  if (!frontMs) return {};
  int64_t sameMs = 0;
  // Loaded messages sharing the oldest millisecond will come back in the query, so the page is
  // enlarged by their number. With a count of 20 and three such messages 23 rows are asked for,
  // and 20 new ones can remain after the three are removed.
  for (const auto& m : loaded) sameMs += JQIMMessageTimeMs(m->time()) == frontMs;
  JQIMMessageList out;
  // One millisecond past the oldest message, so that unloaded rows of the same millisecond are
  // still within reach: a front at 1000 searches below 1001.
  double before = static_cast<double>(*frontMs + 1);
  // Rows the chat never shows (orders, commands) are skipped page by page.
  for (;;) {
    JQIMMessageList page = store.msgDB()->queryHisMessageByTargetId_timestamp(target, before, count + sameMs);
    // A page shorter than requested means the store has no older rows, which ends the loop even if
    // nothing in it could be shown.
    const bool last = static_cast<int64_t>(page.size()) < count + sameMs;
    if (!page.empty()) {
      const auto ms = JQIMMessageTimeMs(page.front()->time());
      // The bound has to move back with each page. A page whose oldest row has no readable time or
      // is not below the bound would be fetched again without end, so the search stops there.
      if (!ms || static_cast<double>(*ms) >= before) break;
      before = static_cast<double>(*ms);
    }
    std::erase_if(page, [&](const JQIMMessageRef& m) {
      return !m || !chatShown(*m) || std::any_of(loaded.begin(), loaded.end(), [&](const JQIMMessageRef& have) {
        return have->messageId() == m->messageId();
      });
    });
    out.insert(out.begin(), page.begin(), page.end());
    if (!out.empty() || last) break;
    // Later pages lie before the loaded messages' oldest millisecond, so they need no allowance
    // for rows already loaded.
    sameMs = 0;
  }
  // The surplus is cut at the old end, keeping the rows next to the loaded ones. Cutting at the
  // other end would leave a gap in the list, whereas the rows dropped here are found by the next
  // request.
  if (static_cast<int64_t>(out.size()) > count) out.erase(out.begin(), out.end() - count);
  return out;
}
}  // namespace

void JQIMChatViewController::requestMoreHistoryMessagecount(int64_t count, HistoryDataBlock block) {
  // Stored messages first: those the server did not number (live ones, a server that
  // keeps no history) page in from the store.
  if (auto store = JQIMDBManager::shareInstance(); store && !msgArray_.empty()) {
    // One stored message is enough to answer the request; the server is asked only when the store
    // yields nothing more to show.
    JQIMMessageList older = olderStored(*store, conversationId(), msgArray_, count);
    if (!older.empty()) {
      msgArray_.insert(msgArray_.begin(), older.begin(), older.end());
      std::weak_ptr<JQIMChatViewController> weak = std::dynamic_pointer_cast<JQIMChatViewController>(sharedSelf());
      gcd::async(gcd::mainQueue(), [weak, block] {
        // The block receives the whole list, not just the new part, and runs after this method has
        // returned, as it does when the server answers.
        if (auto self = weak.lock(); self && block) block(self->msgArray_);
      });
      return;
    }
  }
  // History continues from the server's number of the oldest loaded message. With nothing loaded,
  // or a number that is missing or cannot be parsed, the request starts from -1.
  int64_t start = -1;
  if (!msgArray_.empty()) {
    const std::string ref = msgArray_.front()->refId().value_or("");
    try {
      start = ref.empty() ? -1 : std::stoll(ref);
    } catch (...) {
      start = -1;
    }
  }
  std::weak_ptr<JQIMChatViewController> weak = std::dynamic_pointer_cast<JQIMChatViewController>(sharedSelf());
  // Shared by the server's reply and a refused request. On an error the list stays as it is but
  // the block is still called, so whoever waits for the page gets an answer.
  auto answer = [weak, block](const JQIMResultVoRef& r) {
    gcd::async(gcd::mainQueue(), [weak, block, r] {
      auto self = weak.lock();
      if (!self) return;
      if (r && r->errorNo == 0 && r->results.isArray()) {
        JQIMMessageList older;
        for (const auto& v : r->results.array())
          if (auto m = v.objectAs<JQIMMessage>(); m && chatShown(*m)) older.push_back(m);
        // Only what is not loaded yet goes in front.
        std::erase_if(older, [&](const JQIMMessageRef& m) {
          return std::any_of(self->msgArray_.begin(), self->msgArray_.end(),
                             [&](const JQIMMessageRef& have) { return have->messageId() == m->messageId(); });
        });
        self->msgArray_.insert(self->msgArray_.begin(), older.begin(), older.end());
      }
      if (block) block(self->msgArray_);
    });
  };
  // A false return means that no reply will be coming, so a result with error -1 is made up and
  // passed along the same path.
  if (!JQIMManager::shareInstance()->loadUserHisMsgFromServer(conversationId(), start, count, answer)) {
    auto none = std::make_shared<JQIMXmppResultVo>();
    none->errorNo = -1;
    answer(none);
  }
}

void JQIMChatViewController::didRemoveMessage(const JQIMMessageRef& msg) {
  // Matching by id as well as by pointer covers a copy of the listed message. The message must not
  // be null, as its id is read for the comparison.
  std::erase_if(msgArray_, [&](const JQIMMessageRef& m) { return m == msg || m->messageId() == msg->messageId(); });
}

// ---- the engine ----

bool JQIMChatViewController::respondsTo(JQIMListenerOp op) const {
  // Must be kept in step with the callbacks below: an operation left out here is reported as not
  // handled, even if its method exists.
  return op == JQIMListenerOp::didReceiveMessage || op == JQIMListenerOp::didSendMessage ||
         op == JQIMListenerOp::didReadMessage || op == JQIMListenerOp::didReceiveMessageClean ||
         op == JQIMListenerOp::didReceiveAppInterruption ||
         op == JQIMListenerOp::didReceiveVideoVoiceChatRequestResult || op == JQIMListenerOp::didReceiveConverse;
}

void JQIMChatViewController::didReceiveConverse(const JQIMConverseList& rows) {
  // Counts are cleared only while the chat is on screen; behind another screen its messages remain
  // unread.
  if (!shown_) return;
  const std::string id = conversationId();
  for (const auto& row : rows)
    if (row && row->targetUser() == id && row->msgCount() > 0) {
      // Rows with a count of zero do not get this far, so a report of the count just cleared does
      // not set off another reset.
      modifyUnreadNumber();
      return;
    }
}

// A room goes by the target, a single chat by the sender. The kind is checked too, because the
// partner may also write in a group: the sender would match, but that message belongs to the other
// conversation.
bool JQIMChatViewController::belongsHere(const JQIMMessage& msg) const {
  if (isRoom()) return msg.targetId() == room_->roomId();
  const int64_t kind = msg.chatUserType();
  return user_ && msg.fromUser() && *msg.fromUser() == user_->userID() && kind != 3 && kind != 4 &&
         kind != JQIMSDKConfig::shareInstance()->getUserType("room") &&
         kind != JQIMSDKConfig::shareInstance()->getUserType("group");
}

// True means that the message was a withdrawal or deletion and is dealt with, even if no row
// changed; the caller then stops. False leaves an ordinary message to be listed.
bool JQIMChatViewController::dropRevoked(const JQIMMessage& cmd) {
  std::string id;
  if (cmd.extValue("action").stringValue() == "revoke") {
    id = cmd.extValue("revoke").stringValue();
  } else if (cmd.isDelete()) {
    id = cmd.extValue("delete").stringValue();
  } else {
    return false;
  }
  // The engine removed the stored message when the command's sender may withdraw it; a
  // message still stored stays listed.
  if (auto store = JQIMDBManager::shareInstance())
    if (auto stored = store->queryMsgById(id, cmd.targetId()); stored && !stored->isDelete()) return true;
  // Holds its own reference, so the message survives being erased from msgArray_ and can still be
  // passed to the chat view. An id may also carry the login name: "m7-anna" finds the loaded
  // message "m7" when anna is logged in.
  JQIMMessageRef gone;
  for (const auto& m : msgArray_)
    if (m->messageId() == id || m->messageId() + "-" + JQIMSDKHelper::getLoginUserName().value_or("") == id) gone = m;
  if (!gone) return true;
  std::erase(msgArray_, gone);
  // A withdrawal leaves a line in the list, with the command's text or the default wording; a
  // deletion removes the row without a trace.
  if (cmd.extValue("action").stringValue() == "revoke") {
    chatView_->withdrawMsg(gone, cmd.text().value_or("对方撤回了一条消息"));
  } else {
    chatView_->removeMsg(gone);
  }
  return true;
}

void JQIMChatViewController::didReceiveMessage(const JQIMMessageRef& msg) {
  if (!msg || !chatView_) return;
  if (!belongsHere(*msg)) {
    // Another conversation's message lights the dot; the partner's own (in a room) or one of
    // ours to the partner (from another device) does not.
    const bool partners = user_ && ((msg->fromUser() && *msg->fromUser() == user_->userID()) ||
                                    msg->targetId() == user_->userID());
    if (!partners) reddot()->setHidden(false);
    return;
  }
  // Has to run before chatShown, which would discard a withdrawal sent as a command before it
  // could take effect.
  if (dropRevoked(*msg)) return;
  if (!chatShown(*msg)) return;
  // The same message can be reported more than once or already be loaded from history; its id
  // decides, and the first one stays.
  for (const auto& m : msgArray_)
    if (m->messageId() == msg->messageId()) return;
  msgArray_.push_back(msg);
  chatView_->receiveMsg(msg);
}

void JQIMChatViewController::didSendMessage(const JQIMMessageRef& msg, const JQIMError& error) {
  if (!msg) return;
  // The prompt cycle starts with an opening command that went out.
  // The engine reports a failure by the state (its error may be empty).
  if (msgInit_ && msg->messageId() == msgInit_->messageId() && !error && msg->state() != JQIMMsgStateFailed)
    JQIMCacheHelper::setDouble(nowSeconds(), kLastInitTimeKey);
  // A message of this chat that could not go out says how to send it again.
  const bool mine = isRoom() ? msg->targetId() == room_->roomId() : user_ && msg->toUser() == user_->userID();
  // The tip is limited to our own visible messages of this conversation. A failed opening command
  // stays silent, because the user never saw it being sent.
  if (msg->state() == JQIMMsgStateFailed && msg->isSender() && msg != msgInit_ && chatShown(*msg) && mine)
    JQIMLayerUtils::instance()->showTip(kJQIMChatOfflineTip);
  if (chatView_) chatView_->updateMsg(msg);
}

void JQIMChatViewController::didReadMessage(const JQIMMessageRef& msg, const JQIMError&) {
  if (!msg || !chatView_) return;
  // The listed message object takes the new state (the report may carry a copy).
  for (const auto& m : msgArray_)
    if (m->messageId() == msg->messageId()) m->setState(msg->state());
  chatView_->updateMsg(msg);
}

void JQIMChatViewController::didReceiveMessageClean(const ns::Value&) {
  // The store is empty: what was loaded goes too, and a first page is asked for.
  msgArray_.clear();
  // The list is emptied on screen at the same time as msgArray_, so the next page request starts
  // without an oldest message.
  if (chatView_) chatView_->reloadList(JQIMMessageList(), true);
}

void JQIMChatViewController::didReceiveAppInterruption() {
  // Takes the same two steps as leaving the foreground, as the app may not come back to this
  // screen.
  modifyUnreadNumber();
  if (chatView_) chatView_->keepDraft(conversationId());
}

void JQIMChatViewController::didReceiveVideoVoiceChatRequestResult(const JQIMVideoChatRef& chat,
                                                                   const JQIMError& error) {
  // Ends the waiting sign raised when the call was requested in routerEventWithName. It comes
  // before the checks so that an error or an empty result does not leave it on screen.
  JQIMLayerUtils::instance()->showLoading(false);
  if (error) {
    JQIMLayerUtils::instance()->showTip(*error);
    return;
  }
  if (!chat) return;
  // The conversation id goes into the call before it is posted, so the receiver of the
  // notification knows whom the call is with.
  chat->setUserName(conversationId());
  ns::NotificationCenter::defaultCenter().postNotificationName("JQIMShowVideoVoiceNotification", objectValue(chat));
}

// ---- events ----

void JQIMChatViewController::pushDetail(const ui::ViewControllerPtr& vc) {
  // Screens created by name may turn out null, and they end here without effect. The bottom bar
  // setting has to precede the push, which is when it is read.
  if (!vc) return;
  vc->hidesBottomBarWhenPushed = true;
  if (auto* nav = navigationController()) nav->pushViewController(vc, true);
}

// Acts on the events that bubbles and menus send up the responder chain. Every path returns true,
// so unknown names and events with unusable data also stop here.
bool JQIMChatViewController::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMSrvTemplOnclick") {
    auto item = userInfo.objectAs<JQIMSrvRichItem>();
    if (!item || !item->url || item->url->empty()) return true;
    // A link that the app can open itself is tried first; the detail screen is only for the rest.
    if (JQIMOpenNativeLink(*item->url)) return true;
    // The detail screen is created and filled by name, so this code needs no declaration of its
    // class; if the class cannot be created, the tap has no effect.
    if (auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMOfficalDetailViewController")) {
      kvxperformSelectorWithArguments(vc.get(), "setItem:", {objectValue(item)});
      kvxperformSelectorWithArguments(vc.get(), "setIsAutoTitle:", {ns::Value(false)});
      kvxperformSelectorWithArguments(vc.get(), "setNavtitle:", {ns::Value(title())});
      pushDetail(vc);
    }
  } else if (name == "JQIMSubMenuClickEvent") {
    auto item = userInfo.objectAs<JQIMMenuBarItem>();
    if (!item) return true;
    if (auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMOfficalDetailViewController")) {
      kvxperformSelectorWithArguments(vc.get(), "setMenuItem:", {objectValue(item)});
      pushDetail(vc);
    }
  } else if (name == "JQIMLinkOnClick") {
    if (JQIMOpenNativeLink(userInfo.stringValue())) return true;
    // A bare link has no article, so one is made up from the address and the partner's name,
    // letting the same detail screen show it.
    auto item = std::make_shared<JQIMSrvRichItem>();
    item->url = userInfo.stringValue();
    item->title = showName();
    if (auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMOfficalDetailViewController")) {
      kvxperformSelectorWithArguments(vc.get(), "setItem:", {objectValue(item)});
      pushDetail(vc);
    }
  } else if (name == "JQIMMsgHeadImageTapEvent") {
    if (auto msg = userInfo.objectAs<JQIMMessage>()) pushDetail(JQIMHeadTapScreen(msg.get(), user_));
  } else if (name == "JQIMLocationClickEvent") {
    auto screen = std::make_shared<JQIMLocationViewController>();
    if (auto location = userInfo.objectAs<JQIMLocationMessage>()) screen->setLocation(location);
    // The chat view, not this controller, is the delegate and receives what the location screen
    // reports. An event without a location message opens the screen with none set.
    screen->setDelegate(chatView_);
    pushDetail(screen);
  } else if (name == "JQIMAudioChatSelectedEvent" || name == "JQIMVideoChatSelectedEvent") {
    // The sign stays up after this method returns; didReceiveVideoVoiceChatRequestResult takes it
    // down when the answer comes.
    JQIMLayerUtils::instance()->showLoading(true, "连接中");
    if (name == "JQIMAudioChatSelectedEvent") {
      JQIMManager::shareInstance()->utilImpl()->sendVoiceRequestTo(conversationId());
    } else {
      JQIMManager::shareInstance()->utilImpl()->sendVideoRequestTo(conversationId());
    }
  } else if (name == "JQIMScoreEvent") {
    JQIMLayerUtils::instance()->showLoading(true);
    JQIMManager::shareInstance()->utilImpl()->sendScoreRequest(conversationId(), [](const JQIMResultVoRef& r) {
      // The text is copied out before moving to the main queue. A missing reply or text gives an
      // empty string, which still ends the loading sign but shows no tip.
      const std::string text = r && r->errorInfo ? *r->errorInfo : std::string();
      gcd::async(gcd::mainQueue(), [text] {
        JQIMLayerUtils::instance()->showLoading(false);
        if (!text.empty()) JQIMLayerUtils::instance()->showTip(text);
      });
    });
  }
  // The end of the chain for the list and its bubbles.
  return true;
}

// ---- title bar and notices ----

void JQIMChatViewController::backClick() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JQIMChatViewController::callPhone() {
  std::string number;
  if (user_)
    if (const std::string* s = user_->userExt().get("phone").ifText()) number = *s;
  if (number.empty() || !JQIMKeFuMenuView::isDialable(number)) {
    JQIMLayerUtils::instance()->showTip("未获取到客服电话号码", static_cast<int64_t>(2), 1.0);
    return;
  }
  ui::URLOpener::shared().openURL(JQIMKeFuMenuView::telURL(number));
}

// Loading with replaceRows true redraws the rows under the new name without losing older pages
// from msgArray_.
void JQIMChatViewController::modifyNickname() {
  setTitle(showName());
  navigationItem()->title = title();
  if (chatView_) loadStored(true);
}

// Marks the conversation as read. It is called on appearing, on leaving, on going to the
// background and for new counts while shown, so it must remain harmless to repeat.
void JQIMChatViewController::modifyUnreadNumber() {
  const std::string id = conversationId();
  if (!id.empty()) JQIMManager::shareInstance()->resetUserConverseCount(id);
}
