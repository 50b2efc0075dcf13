#include "JQIMConverseViewController.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "JQDataHelper.h"
#include "JQHttpService.h"
#include "JQIMCacheHelper.h"
#include "JQIMChatScreens.h"
#include "JQIMChatViewController.h"
#include "JQIMConnectionHead.h"
#include "JQIMDBManager.h"
#include "JQIMHelper.h"
#include "JQIMManager.h"
#include "JQIMNativeLink.h"
#include "JQIMRoomChatViewController.h"
#include "JQIMSMSChatViewController.h"
#include "JQIMSDKManager.h"
#include "JQIMSourceHelper.h"
#include "JQMqttManager.h"
#include "JQViewTheme.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "graphics/Image.h"
#include "kvxSelector.h"
#include "ui/Alert.h"

namespace {

// The partners whose rows the push platform asks not to show.
std::vector<std::string> converseHidden(const char* key) {
  std::vector<std::string> out;
  ns::Value v = JQIMCacheHelper::valueForKey(key);
  if (v.isArray())
    for (const auto& id : v.array())
      if (id.isText()) out.push_back(id.text());
  return out;
}

std::string converseLower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

JQIMConverseViewController::JQIMConverseViewController() { setTitle("消息中心"); }

JQIMConverseViewController::~JQIMConverseViewController() {
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  JQIMManager::shareInstance()->unRegisterDelegate(this);
}

void JQIMConverseViewController::loadView() {
  JQIMBaseViewController::loadView();
  ns::NotificationCenter::defaultCenter().addObserver(this, [this](const ns::Notification&) { showData(); },
                                                      "Converse_Change");
  view()->setBackgroundColor(cg::Color::white());
  // The strip below the list takes the rows' colour.
  addCssClass(view(), ".IMCellBground");
  queue_ = gcd::createSerialQueue("JQIMConverseViewQueue");
  auto item = navigationItem();
  item->title = "消息中心";
  // Screens pushed from here show a bare back arrow.
  item->backBarButtonItem = ui::BarButtonItem::withTitle("");
  if (JQHttpService::app_type() == "customer") {
    auto gear = JQIMSourceHelper::getImage("icon-setting@2x");
    auto set = gear ? ui::BarButtonItem::withImage(gear, [this](ui::BarButtonItem&) { goFriendSet(); })
                    : JQIMBarItem("设置", [this](ui::BarButtonItem&) { goFriendSet(); });
    set->tintColor = cg::Color::white();
    item->setRightBarButtonItem(set);
  }
  // The way to the contacts and all that hangs off them, beside the settings.
  auto contacts = JQIMBarItem("通讯录", [this](ui::BarButtonItem&) { goContacts(); });
  contacts->tintColor = cg::Color::white();
  item->rightBarButtonItems.push_back(contacts);
  auto backImage = cg::Image::named("navback");
  auto backItem = backImage ? ui::BarButtonItem::withImage(backImage, [this](ui::BarButtonItem&) { back(); })
                            : JQIMBarItem("返回", [this](ui::BarButtonItem&) { back(); });
  backItem->tintColor = cg::Color::white();
  item->setLeftBarButtonItem(backItem);
  const cg::Rect b = view()->bounds();
  auto self = std::dynamic_pointer_cast<JQIMConverseViewController>(sharedSelf());
  converseView_ = JQIMConverseView::initWithFrame(cg::Rect(0, 0, b.width(), std::max(0.0, b.height() - 44 - 20)),
                                                  self, self);
  converseView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  view()->addSubview(converseView_);
}

const JQIMConverseList& JQIMConverseViewController::rows() const {
  static const JQIMConverseList none;
  return converseView_ ? converseView_->conversArray() : none;
}

void JQIMConverseViewController::viewWillAppear(bool animated) {
  JQIMBaseViewController::viewWillAppear(animated);
  auto im = JQIMManager::shareInstance();
  auto me = std::dynamic_pointer_cast<JQIMConverseViewController>(sharedSelf());
  im->unRegisterDelegate(this);
  im->registerDelegate(me);
  // The push channel's connection is told on the head too.
  auto push = JQMqttManager::shareInstance();
  push->unRegisterDelegate(this);
  push->registerDelegate(me);
  // The head tells the connection as it is now (a failure may have come before the list).
  if (!connectionHead_) connectionHead_ = std::make_shared<JQIMConnectionHead>(converseView_);
  connectionHead_->refresh();
  // Back on the list its newest rows show: a conversation that came to the top meanwhile is
  // not left above the part scrolled to.
  if (auto& table = converseView_->tableView())
    table->setContentOffset(cg::Point(table->contentOffset().x, -table->contentInset().top));
  // Only stored groups show their rows: the list of groups is stored with its answer.
  if (im->isAuthenticate()) im->roomImpl()->getGroupList();
  std::weak_ptr<JQIMConverseViewController> weak = me;
  // A service account's chat shows its menu and opens its information only for a stored
  // record of the account type: the followed accounts are stored with their answer.
  if (im->isAuthenticate())
    im->officialAccountImpl()->searchAttentionOfficialAccounts([weak](const JQIMResultVoRef&) {
      if (auto self = weak.lock()) self->showData();
    });
  JQIMSDKManager::loadConversationsWithCountFromServer([weak](int64_t, const std::string&) {
    gcd::async(gcd::mainQueue(), [weak] {
      if (auto self = weak.lock()) self->showData();
    });
  });
  showData();
}

// The list fills the screen's view as the view is laid out (its size when made is not the
// one it is shown at: it would stop short of the bottom).
void JQIMConverseViewController::viewWillLayoutSubviews() {
  JQIMBaseViewController::viewWillLayoutSubviews();
  if (converseView_) converseView_->setFrame(view()->bounds());
}

void JQIMConverseViewController::setViewDataInfo(std::optional<ns::Dictionary> info) {
  JQIMBaseViewController::setViewDataInfo(std::move(info));
  if (viewDataInfo()) doNotisAction(*viewDataInfo());
}

void JQIMConverseViewController::back() {
  ns::NotificationCenter::defaultCenter().postNotificationName("JQIMSDK_BACK_ACTION");
}

void JQIMConverseViewController::showData() { didReceiveConverse(JQIMManager::shareInstance()->queryHisConverses()); }

bool JQIMConverseViewController::respondsTo(JQIMListenerOp op) const {
  switch (op) {
    case JQIMListenerOp::didReceiveServerStatus:
    case JQIMListenerOp::didReceiveConverse:
    case JQIMListenerOp::didReceiveBeBanFromGroup:
    case JQIMListenerOp::didReceiveGroupDestroy:
    case JQIMListenerOp::didReceiveGroupList:
      return true;
    default:
      return false;
  }
}

void JQIMConverseViewController::didReceiveServerStatus(const JQIMStatusRef& status) {
  if (!status || !converseView_) return;
  const int64_t code = status->statusCode();
  // The push channel's codes (202 to 206) are its own, apart from the messaging login's.
  if (code >= 202 && code <= 206) {
    if (connectionHead_) connectionHead_->pushChanged();
    return;
  }
  if (connectionHead_) connectionHead_->statusChanged(*status);
  if (code == 0) {
    showData();
    JQIMManager::shareInstance()->roomImpl()->getGroupList();
    JQIMManager::shareInstance()->loadConversationsWithCountFromServer(
        ns::Dictionary{{"role", "customer"}}, [](const JQIMResultVoRef& r) {
          if (r && r->errorInfo) ns::logLine("会话加载：" + *r->errorInfo);
        });
  }
}

void JQIMConverseViewController::didReceiveConverse(const JQIMConverseList& rows) {
  if (!queue_) return;
  auto hiddenIds = std::make_shared<std::vector<std::string>>(converseHidden("SDK_PUSHITEMNOSHOWDATALISTJID"));
  for (auto& id : converseHidden("SDK_CUSTOMERITEMNOSHOWDATALISTJID")) hiddenIds->push_back(std::move(id));
  // The rows come as snapshots of the store taken on several queues (a load's answer, a
  // message stored, a count reset), and an older one can arrive after a newer one: with a
  // store the list reads the stored rows as they are when it redraws (in the order the
  // reports came), so the last redraw shows the last state and a row stored meanwhile (a
  // group's, a newer message) is not drawn away again.
  const bool fromStore = JQIMDBManager::shareInstance() != nullptr;
  auto given = std::make_shared<JQIMConverseList>(fromStore ? JQIMConverseList{} : rows);
  std::weak_ptr<JQIMConverseViewController> weak = std::dynamic_pointer_cast<JQIMConverseViewController>(sharedSelf());
  gcd::async(queue_, [weak, given, hiddenIds, fromStore] {
    auto store = fromStore ? JQIMDBManager::shareInstance() : nullptr;
    const JQIMConverseList all = store ? store->queryConverse() : *given;
    auto shown = std::make_shared<JQIMConverseList>();
    for (const auto& row : all) {
      if (!row) continue;
      const std::string target = row->targetUser().value_or("");
      if (std::find(hiddenIds->begin(), hiddenIds->end(), target) != hiddenIds->end()) continue;
      shown->push_back(row);
    }
    for (const auto& row : *shown)
      if (row->type() == 0 && row->text()) row->setText(JQIMHelper::filterMessage(*row->text()));
    gcd::async(gcd::mainQueue(), [weak, shown] {
      auto self = weak.lock();
      if (self && self->converseView_) self->converseView_->reloadData(*shown);
    });
  });
}

void JQIMConverseViewController::didReceiveGroupList(const JQIMRoomList&) { showData(); }

void JQIMConverseViewController::didReceiveBeBanFromGroup(const JQIMRoomRef& room) {
  showData();
  if (room) showAlert("您已被从群组“" + room->roomName() + "”中移出");
}

void JQIMConverseViewController::didReceiveGroupDestroy(const JQIMRoomRef& room) {
  showData();
  if (room) showAlert("群组“" + room->roomName() + "”已被解散");
}

void JQIMConverseViewController::showAlert(const std::string& text) {
  auto alert = ui::AlertController::alertControllerWithTitle("", text, ui::AlertControllerStyle::Alert);
  alert->addAction(ui::AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Default));
  presentViewController(alert, true);
}

void JQIMConverseViewController::toGroup(const JQIMRoomRef& room) {
  if (!room) return;
  if (!JQIMManager::shareInstance()->isAuthenticate()) {
    toLogin();
    return;
  }
  auto chat = std::make_shared<JQIMRoomChatViewController>();
  chat->setRoom(room);
  pushScreen(chat);
}

void JQIMConverseViewController::toLogin() {
  ns::NotificationCenter::defaultCenter().postNotificationName("JQIMNotLoginNotification");
}

void JQIMConverseViewController::toChat(JQIMUserRef user, const JQIMConverseRef& row) {
  if (!user) return;
  const bool unread = row && row->msgCount() > 0;
  if (auto stored = JQIMManager::shareInstance()->userImpl()->queryAHisUserByUserId(user->userID())) user = stored;
  if (row && row->channel() == 2) {
    auto vc = std::make_shared<JQIMSMSChatViewController>();
    vc->setUser(user);
    vc->setIsNeedSetState(unread);
    pushScreen(vc);
    return;
  }
  if (row && row->isNeedOtherManage()) return;
  auto chat = std::make_shared<JQIMChatViewController>();
  const bool keFu = row && row->channel() == 1;
  if (keFu && row->targetUserName() && !row->targetUserName()->empty()) user->setRemark(*row->targetUserName());
  chat->setUser(user);
  chat->setIsKeFu(keFu);
  if (row) chat->setChannel(row->channel());
  pushScreen(chat);
}

void JQIMConverseViewController::pushScreen(const ui::ViewControllerPtr& vc) {
  vc->hidesBottomBarWhenPushed = true;
  if (auto* nav = navigationController()) nav->pushViewController(vc, true);
}

void JQIMConverseViewController::goFriendSet() {
  if (auto vc = kvxCreateObjectAs<ui::ViewController>("JQFriendListSetViewController")) pushScreen(vc);
}

void JQIMConverseViewController::goContacts() {
  auto vc = kvxCreateObjectAs<ui::ViewController>("JQFriendListViewController");
  if (!vc) return;
  // No contacts tab fetches the friends here: the list asks the server itself.
  kvxperformSelector(vc.get(), ns::Value("setFetchesFriendsFromServer:"), ns::Value(true));
  pushScreen(vc);
}

bool JQIMConverseViewController::isOpenableURL(const std::string& url) {
  const std::string lower = converseLower(url);
  for (const char* scheme : {"http://", "https://"})
    if (lower.rfind(scheme, 0) == 0 && lower.size() > std::char_traits<char>::length(scheme)) return true;
  return false;
}

void JQIMConverseViewController::doNotisAction(const ns::Dictionary& action) {
  const std::string type = action.get("stateActionType").stringValue();
  if (type.empty()) return;
  if (type == "url") {
    auto value = JQDataHelper::jsonToDictionary(action.get("stateActionValue"));
    const std::string url = value ? value->get("url").stringValue() : std::string();
    // The app's own links open what they name; web pages only in the plain detail screen.
    if (url.empty() || JQIMOpenNativeLink(url) || !isOpenableURL(url)) return;
    if (auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMOfficalDetailViewController")) {
      auto item = std::make_shared<JQIMSrvRichItem>();
      item->url = url;
      kvxperformSelectorWithArguments(vc.get(), "setItem:", {ns::Value(std::static_pointer_cast<ns::Object>(item))});
      const std::string title = value->get("title").stringValue();
      kvxperformSelectorWithArguments(vc.get(), "setNavtitle:", {ns::Value(title)});
      vc->setTitle(title);
      pushScreen(vc);
    }
  } else if (type == "activity" || type == "app") {
    doNotisNavAction(action);
  } else if (type == "custom") {
    // The application delegate opens only pages its allow-list names.
    ns::NotificationCenter::defaultCenter().postNotificationName("MESSAGE_ITEM_CLICK", ns::Value(), action);
  }
}

void JQIMConverseViewController::doNotisNavAction(const ns::Dictionary& action) {
  auto value = JQDataHelper::jsonToDictionary(action.get("stateActionValue"));
  if (!value || value->empty()) return;
  const std::string ios = value->get("ios").stringValue();
  const std::string jid = value->get("jid").stringValue();
  if (ios == "mainList" && !jid.empty()) {
    auto row = std::make_shared<JQIMConverseMessage>();
    row->setChannel(2);
    auto user = std::make_shared<JQIMUser>();
    user->setJid(jid);
    user->setUserID(jid);
    if (auto store = JQIMDBManager::shareInstance()) user->setUserName(store->queryTargetNameById(jid).value_or(""));
    toChat(user, row);
  } else if (ios == "settingList") {
    goFriendSet();
  }
}
