/*
 * Keeps a service account's messages in one list, oldest first, and hands it to a view that shows
 * them. The list is filled from storage when the view loads, grows at its end with arrivals and at
 * its front with server pages, and is emptied by a clean. Taps on rows come up as named events and
 * become pushed screens, requests or notifications. The list view holds the selection mode, and
 * this side changes the bar buttons to match what the view reports back. Completions that touch
 * the screen hold it weakly and run on the main queue.
 */
#include "JQIMSMSChatViewController.h"

#include <charconv>
#include <system_error>
#include <utility>

#include "JQHttpService.h"
#include "JQIMChatScreens.h"
#include "JQIMConverseViewController.h"
#include "JQIMDBManager.h"
#include "JQIMFileServerURL.h"
#include "JQIMHelper.h"
#include "JQIMLayerUtils.h"
#include "JQIMLocationViewController.h"
#include "JQIMManager.h"
#include "JQIMNativeLink.h"
#include "JQIMRequestService.h"
#include "JQIMSDKHelper.h"
#include "JQIMSDKManager.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "kvxSelector.h"
#include "ui/Window.h"

// The observer and the engine registration made in viewDidLoad are both keyed by this pointer, so
// they are taken back before the object is gone.
JQIMSMSChatViewController::~JQIMSMSChatViewController() {
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  JQIMManager::shareInstance()->unRegisterDelegate(this);
}

void JQIMSMSChatViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  view()->setBackgroundColor(cg::Color::white());
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("");
  JQIMSetBackItem(*this);
  msgArray_.clear();
  // The methods below read user_ without testing it, so a screen opened without a user gets an
  // empty one.
  if (!user_) user_ = std::make_shared<JQIMUser>();
  auto im = JQIMManager::shareInstance();
  // A stored record replaces the user handed in; without one, a name found in the database is
  // written into that user, and an empty answer leaves its names alone.
  if (auto stored = im->userImpl()->queryAHisUserByUserId(user_->userID())) {
    user_ = stored;
  } else if (auto store = JQIMDBManager::shareInstance()) {
    const std::string name = store->queryTargetNameById(user_->userID()).value_or("");
    if (!name.empty()) {
      user_->setUserName(name);
      user_->setNickName(name);
    }
  }
  setTitle(JQIMHelper::getShowNameWithUser(*user_));
  navigationItem()->title = title();
  const cg::Rect b = view()->bounds();
  // The list gets the view's height less 64, but never a negative one: 667 leaves 603, and 50
  // leaves 0.
  chatView_ = JQIMSMSChatView::initWithFrame(cg::Rect(0, 0, b.width(), std::max(0.0, b.height() - 44 - 20)), 3);
  chatView_->setAutoresizingMask(ui::FlexibleWidth);
  chatView_->setDelegate(std::dynamic_pointer_cast<JQIMSMSChatViewController>(sharedSelf()));
  view()->addSubview(chatView_);
  std::weak_ptr<JQIMSMSChatViewController> weak = std::dynamic_pointer_cast<JQIMSMSChatViewController>(sharedSelf());
  im->chatImpl()->asyncQueryUserHisMessageByUserId(user_->userID(), [weak](const JQIMMessageList& list) {
    gcd::asyncOrRunNow(gcd::mainQueue(), [weak, list] {
      auto self = weak.lock();
      if (!self) return;
      self->msgArray_ = list;
      // The stored list has just replaced what arrived meanwhile, so early arrivals go back in at
      // the end, as the newest. One that storage already holds is skipped by its id: stored a, b
      // with early b, c gives a, b, c.
      for (const auto& m : self->early_) {
        bool listed = false;
        for (const auto& s : list) listed = listed || (s && s->messageId() == m->messageId());
        if (!listed) self->msgArray_.push_back(m);
      }
      self->early_.clear();
      self->loaded_ = true;
      self->chatView_->reloadList(self->msgArray_, !self->user_->isNeedMangerBtn());
    });
  });
}

void JQIMSMSChatViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  std::weak_ptr<JQIMSMSChatViewController> weak = std::dynamic_pointer_cast<JQIMSMSChatViewController>(sharedSelf());
  if (user_->userType() == 1) {
    auto svc = std::make_shared<JQIMRequestService>();
    // The completion captures the service too, which keeps it alive for as long as the completion
    // is held.
    svc->getOfficialMenusWithUsername(user_->userID(), [weak, svc](const JQIMResultVo& r) {
      gcd::asyncOrRunNow(gcd::mainQueue(), [weak, r] {
        auto self = weak.lock();
        if (!self) return;
        if (r.errorNo != 0) {
          JQIMLayerUtils::instance()->showTip(r.errorInfo);
        } else {
          self->chatView_->setMenusArray(r.rows());
        }
      });
    });
  }
  ns::NotificationCenter::defaultCenter().addObserver(
      this,
      [weak](const ns::Notification&) {
        auto self = weak.lock();
        if (!self) return;
        self->setTitle(JQIMHelper::getShowNameWithUser(*self->user_));
        self->navigationItem()->title = self->title();
        JQIMManager::shareInstance()->chatImpl()->asyncQueryUserHisMessageByUserId(
            self->user_->userID(), [weak](const JQIMMessageList& list) {
              gcd::asyncOrRunNow(gcd::mainQueue(), [weak, list] {
                if (auto me = weak.lock()) me->chatView_->reloadList(list, !me->user_->isNeedMangerBtn());
              });
            });
      },
      "JQIMModifyNicknameNotification");
  auto im = JQIMManager::shareInstance();
  // Taken out before it is put in, so that loading again does not register the screen a second
  // time.
  im->unRegisterDelegate(this);
  im->registerDelegate(weak.lock());
}

void JQIMSMSChatViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  JQIMManager::shareInstance()->resetUserConverseCount(user_->userID());
  navigationItem()->setRightBarButtonItem(JQIMBarItem("管理", [this](ui::BarButtonItem&) { dochoice(); }));
  if (isNeedSetState_) {
    std::weak_ptr<JQIMSMSChatViewController> weak = std::dynamic_pointer_cast<JQIMSMSChatViewController>(sharedSelf());
    JQIMSDKManager::setMsgState(std::nullopt, user_->userID(), [weak](int64_t code, const std::string&) {
      gcd::asyncOrRunNow(gcd::mainQueue(), [weak, code] {
        auto self = weak.lock();
        // The flag falls only on code 0, so a failed report is sent again at the next appearance
        // and a successful one is not.
        if (self && code == 0) self->isNeedSetState_ = false;
      });
    });
  }
}

void JQIMSMSChatViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  auto im = JQIMManager::shareInstance();
  // The count of this conversation is reset before the total is read. Without a store the total is
  // 0, and the badge is set without waiting for the server.
  im->resetUserConverseCount(user_->userID());
  auto store = JQIMDBManager::shareInstance();
  const int64_t total = store ? store->queryConverseTotal() : 0;
  im->syncUserMsgCountToServer(total, [](const JQIMResultVoRef&) {});
  ui::Application::shared().setApplicationIconBadgeNumber(total);
}

// The recipient is written from user_ on each send, replacing whatever the message carried before.
void JQIMSMSChatViewController::sendMessage(const JQIMMessageRef& msg) {
  if (!msg) return;
  msg->setToUser(user_->userID());
  msg->setToJid(user_->jid());
  msg->setChatUserType(user_->userType());
  JQIMManager::shareInstance()->sendMessage(msg);
}

// The whole text must be a number: "12" gives 12, while "x1", "12a", an empty text or a number too
// large for 64 bits gives 1. Only the first message is looked at, so the list has to be oldest
// first.
int64_t JQIMSMSChatViewController::startIndexOf(const JQIMMessageList& oldestFirst) {
  if (oldestFirst.empty() || !oldestFirst.front()) return 1;
  const std::string ref = oldestFirst.front()->refId().value_or("");
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(ref.data(), ref.data() + ref.size(), n);
  return ec == std::errc() && end == ref.data() + ref.size() ? n : 1;
}

void JQIMSMSChatViewController::requestMoreHistoryMessagecount(int64_t count, HistoryDataBlock block) {
  const int64_t start = startIndexOf(msgArray_);
  std::weak_ptr<JQIMSMSChatViewController> weak = std::dynamic_pointer_cast<JQIMSMSChatViewController>(sharedSelf());
  JQIMManager::shareInstance()->loadUserHisMsgFromServer(
      user_->userID(), start, count, [weak, block](const JQIMResultVoRef& r) {
        gcd::asyncOrRunNow(gcd::mainQueue(), [weak, block, r] {
          auto self = weak.lock();
          if (!self) return;
          if (r && r->errorNo == 0) {
            // Older messages go in front, in the order of the answer and without null entries, so
            // the new front is where the next page starts.
            auto older = JQIMObjectsOf<JQIMMessage>(r->results);
            std::erase(older, nullptr);
            self->msgArray_.insert(self->msgArray_.begin(), older.begin(), older.end());
          }
          // Called after a failure too, with the list unchanged, so the caller is not left
          // waiting. It gets the whole list as a copy, not just the new page.
          if (block) block(JQIMMessageList(self->msgArray_));
        });
      });
}

// An engine callback overridden in this class has to be named here as well, or the engine is told
// that it is not handled.
bool JQIMSMSChatViewController::respondsTo(JQIMListenerOp op) const {
  switch (op) {
    case JQIMListenerOp::didReceiveMessage:
    case JQIMListenerOp::didSendMessage:
    case JQIMListenerOp::didReceiveMessageClean:
    case JQIMListenerOp::didReceiveAppInterruption:
    case JQIMListenerOp::didReceiveVideoVoiceChatRequestResult:
      return true;
    default:
      return false;
  }
}

// Takes messages sent by this account, but leaves out those of chat user type 3 or 4 even then.
void JQIMSMSChatViewController::didReceiveMessage(const JQIMMessageRef& msg) {
  if (!msg || msg->fromUser().value_or("") != user_->userID()) return;
  if (msg->chatUserType() == 3 || msg->chatUserType() == 4) return;
  // Kept with the others, so that a later page does not drop it.
  msgArray_.push_back(msg);
  // Until storage has answered, msgArray_ is still due to be replaced, so the arrival is noted a
  // second time for the merge in loadView.
  if (!loaded_) early_.push_back(msg);
  chatView_->receiveMsg(msg);
}

void JQIMSMSChatViewController::didSendMessage(const JQIMMessageRef& msg, const JQIMError&) { chatView_->updateMsg(msg); }

void JQIMSMSChatViewController::didReceiveMessageClean(const ns::Value&) {
  // Cleared messages do not come back with a later page.
  msgArray_.clear();
  // The early ones go too, or a storage answer still on its way would add them back.
  early_.clear();
  // An empty list clears the rows; nullopt would leave them standing.
  chatView_->reloadList(JQIMMessageList(), !user_->isNeedMangerBtn());
}

void JQIMSMSChatViewController::didReceiveAppInterruption() {
  JQIMManager::shareInstance()->resetUserConverseCount(user_->userID());
}

void JQIMSMSChatViewController::didReceiveVideoVoiceChatRequestResult(const JQIMVideoChatRef& chat,
                                                                      const JQIMError& error) {
  // Takes down the loading sign that the audio and video events put up, before either outcome is
  // handled.
  JQIMLayerUtils::instance()->showLoading(false);
  if (error) {
    JQIMLayerUtils::instance()->showTip(*error);
    return;
  }
  if (chat) chat->setUserName(user_->userID());
  ns::NotificationCenter::defaultCenter().postNotificationName("JQIMShowVideoVoiceNotification", ns::Value(chat));
}

// Null is accepted, as a screen created by its class name may not be found. The bottom bar flag is
// set first so that it holds for the push itself.
void JQIMSMSChatViewController::pushScreen(const ui::ViewControllerPtr& vc) {
  if (!vc) return;
  vc->hidesBottomBarWhenPushed = true;
  if (auto* nav = navigationController()) nav->pushViewController(vc, true);
}

// Kind 1 opens the action value as an address; when that is empty it falls through to the card's
// own address, which the kinds other than 3 use directly. Kind 3 opens no screen here and posts a
// notification instead.
void JQIMSMSChatViewController::openItem(const JQIMSrvRichItemRef& item) {
  if (!item) return;
  const int64_t kind = item->actiontype();
  auto detail = [this](JQIMSrvRichItemRef it) {
    // The app's own links open what they name.
    if (JQIMOpenNativeLink(it->url.value_or(""))) return;
    // Web pages only, in the plain detail screen; a path is a page of the file server.
    if (auto page = JQIMFileServerPage(it->url.value_or(""))) {
      // The page's address goes into a copy, so the card held by the message keeps its path.
      it = std::make_shared<JQIMSrvRichItem>(*it);
      it->url = *page;
    }
    if (!JQIMConverseViewController::isOpenableURL(it->url.value_or(""))) return;
    auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMOfficalDetailViewController");
    if (!vc) return;
    kvxperformSelectorWithArguments(vc.get(), "setItem:", {ns::Value(std::static_pointer_cast<ns::Object>(it))});
    // A card passes false and this screen's title; a tapped link passes true and no title.
    kvxperformSelectorWithArguments(vc.get(), "setIsAutoTitle:", {ns::Value(false)});
    kvxperformSelectorWithArguments(vc.get(), "setNavtitle:", {ns::Value(title())});
    pushScreen(vc);
  };
  if (kind == 1) {
    const std::string value = item->actionValue().stringValue();
    if (!value.empty()) {
      item->url = value;
      detail(item);
      return;
    }
  }
  if (kind == 3) {
    ns::Dictionary info;
    if (item->ext && item->ext->ifDictionary()) info = *item->ext->ifDictionary();
    // The address is added after the card's extra fields, so it replaces an "sdkurl" already among
    // them.
    if (item->url && !item->url->empty()) info.set("sdkurl", *item->url);
    // The application delegate opens only the pages its allow-list names.
    ns::NotificationCenter::defaultCenter().postNotificationName("MESSAGE_ITEM_CLICK", ns::Value(), info);
    return;
  }
  if (item->url && !item->url->empty()) detail(item);
}

void JQIMSMSChatViewController::reportClick(const JQIMMessageRef& msg) {
  if (!msg) return;
  const std::string serial = msg->extValue("serialNo").stringValue();
  if (serial.empty() || msg->extValue("JQIMMsgClickEvent").stringValue() == "1") return;
  auto me = JQIMManager::shareInstance()->loginUser();
  const std::string ofid = me ? me->userID() : std::string();
  JQHttpService::sharedInstance()->updateMsgClickState(serial, ofid, [msg](const JQIMResultVo& r) {
    if (r.errorNo != 0) return;
    gcd::asyncOrRunNow(gcd::mainQueue(), [msg] {
      // The mark is set and stored only after an answer without error, so a tap after a failure
      // reports again. The completion holds the message and not the screen, so it finishes even
      // when the user has left.
      msg->setExtValue("JQIMMsgClickEvent", ns::Value("1"));
      if (auto store = JQIMDBManager::shareInstance()) store->updateMsgExt(msg);
    });
  });
}

bool JQIMSMSChatViewController::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  auto im = JQIMManager::shareInstance();
  if (name == "JQIMSrvTemplOnclick") {
    openItem(userInfo.objectAs<JQIMSrvRichItem>());
  } else if (name == "JQIMMsgClickEvent") {
    reportClick(userInfo.objectAs<JQIMMessage>());
  } else if (name == "JQIMSubMenuClickEvent") {
    if (auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMOfficalDetailViewController")) {
      kvxperformSelectorWithArguments(vc.get(), "setMenuItem:", {userInfo});
      pushScreen(vc);
    }
  } else if (name == "JQIMAudioChatSelectedEvent" || name == "JQIMVideoChatSelectedEvent") {
    JQIMLayerUtils::instance()->showLoading(true, std::string("连接中"));
    if (name == "JQIMAudioChatSelectedEvent") {
      im->utilImpl()->sendVoiceRequestTo(user_->userID());
    } else {
      im->utilImpl()->sendVideoRequestTo(user_->userID());
    }
  } else if (name == "JQIMLocationClickEvent") {
    auto vc = std::make_shared<JQIMLocationViewController>();
    if (auto loc = userInfo.objectAs<JQIMLocationMessage>()) vc->setLocation(loc);
    pushScreen(vc);
  } else if (name == "JQIMMsgHeadImageTapEvent") {
    pushScreen(JQIMHeadTapScreen(userInfo.objectAs<JQIMMessage>().get(), user_));
  } else if (name == "JQIMScoreEvent") {
    JQIMLayerUtils::instance()->showLoading(true);
    // Nothing here refers to the screen, so the loading sign goes away even if the user leaves
    // before the answer.
    im->utilImpl()->sendScoreRequest(user_->userID(), [](const JQIMResultVoRef& r) {
      gcd::asyncOrRunNow(gcd::mainQueue(), [r] {
        JQIMLayerUtils::instance()->showLoading(false);
        if (r && r->errorInfo) JQIMLayerUtils::instance()->showTip(*r->errorInfo);
      });
    });
  } else if (name == "JQIMToScoreEvent") {
    ns::logLine("JQIMToScoreEvent===");
  } else if (name == "JQIMLinkOnClick") {
    const std::string link = userInfo.stringValue();
    // The app's own links are tried before the test for openable addresses; in both cases the
    // event counts as handled.
    if (JQIMOpenNativeLink(link) || !JQIMConverseViewController::isOpenableURL(link)) return true;
    if (auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMOfficalDetailViewController")) {
      auto item = std::make_shared<JQIMSrvRichItem>();
      item->url = link;
      kvxperformSelectorWithArguments(vc.get(), "setItem:", {ns::Value(std::static_pointer_cast<ns::Object>(item))});
      kvxperformSelectorWithArguments(vc.get(), "setIsAutoTitle:", {ns::Value(true)});
      pushScreen(vc);
    }
  } else if (name == "Delete_Msg") {
    // Only the bar is put back here; the list view sees to its own rows and mode when it deletes.
    doStateChange(true);
  }
  // Every other event ends here.
  return true;
}

// The flag is turned first and then applied by the view, whose block says whether the mode has
// just ended; the bar follows from that answer and not from the tap.
void JQIMSMSChatViewController::dochoice() {
  chatView_->setIsSeletedState(!chatView_->isSeletedState());
  std::weak_ptr<JQIMSMSChatViewController> weak = std::dynamic_pointer_cast<JQIMSMSChatViewController>(sharedSelf());
  chatView_->dochoice([weak](bool off) {
    if (auto self = weak.lock()) self->doStateChange(off);
  });
}

void JQIMSMSChatViewController::dochoiceAll() {
  std::weak_ptr<JQIMSMSChatViewController> weak = std::dynamic_pointer_cast<JQIMSMSChatViewController>(sharedSelf());
  chatView_->dochoiceAll([weak](bool all) {
    auto self = weak.lock();
    if (!self) return;
    auto item = self->navigationItem();
    // The button is made anew after each tap because its title names what the next tap will do:
    // with all ticked it reads "取消全选".
    item->setRightBarButtonItem(JQIMBarItem(all ? "取消全选" : "全选", [weak](ui::BarButtonItem&) {
      if (auto me = weak.lock()) me->dochoiceAll();
    }));
    item->setLeftBarButtonItem(JQIMBarItem("取消", [weak](ui::BarButtonItem&) {
      if (auto me = weak.lock()) me->dochoice();
    }));
  });
}

// Changes the bar and the table's allowsSelection, not the mode itself. Rows can be selected only
// while the mode is on, which is how a tap on a row becomes a tick.
void JQIMSMSChatViewController::doStateChange(bool off) {
  auto item = navigationItem();
  std::weak_ptr<JQIMSMSChatViewController> weak = std::dynamic_pointer_cast<JQIMSMSChatViewController>(sharedSelf());
  if (!off) {
    item->setLeftBarButtonItem(JQIMBarItem("取消", [weak](ui::BarButtonItem&) {
      if (auto me = weak.lock()) me->dochoice();
    }));
    chatView_->tableView()->allowsSelection = true;
    item->setRightBarButtonItem(JQIMBarItem("全选", [weak](ui::BarButtonItem&) {
      if (auto me = weak.lock()) me->dochoiceAll();
    }));
  } else {
    JQIMSetBackItem(*this);
    chatView_->tableView()->allowsSelection = false;
    item->setRightBarButtonItem(JQIMBarItem("管理", [weak](ui::BarButtonItem&) {
      if (auto me = weak.lock()) me->dochoice();
    }));
  }
}
