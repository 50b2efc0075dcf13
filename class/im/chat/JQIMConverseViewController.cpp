#include "JQIMConverseViewController.h"

#include <algorithm>

#include "JQDataHelper.h"
#include "JQHttpService.h"
#include "JQIMCacheHelper.h"
#include "JQIMChatScreens.h"
#include "JQIMChatViewController.h"
#include "JQIMDBManager.h"
#include "JQIMDataHelper.h"
#include "JQIMDateHelper.h"
#include "JQIMManager.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKManager.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "kvxSelector.h"
#include "ui/Alert.h"
#include "ui/Controls.h"

namespace {

constexpr const char* kConverseRowCell = "JQIMConverseRow";

// The first character of a name (UTF-8), for the round head.
std::string converseInitial(const std::string& name) {
  if (name.empty()) return "?";
  const auto c = static_cast<unsigned char>(name[0]);
  const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  return name.substr(0, std::min(n, name.size()));
}

cg::Color converseHeadColor(const JQIMConverseMessage& row) {
  auto config = JQIMSDKConfig::shareInstance();
  const int64_t kind = row.chatUserType();
  if (kind == config->getUserType("room") || kind == config->getUserType("group")) return cg::Color::rgb255(0x3c, 0xb3, 0x71);
  if (row.channel() == 2 || kind == config->getUserType("off")) return cg::Color::rgb255(0xf5, 0x9a, 0x23);
  return JQIMThemeColor();
}

// A row's preview: the text up to its first "|" (cards keep their first title), or the mark
// of the message's kind.
std::string conversePreview(const JQIMConverseMessage& row) {
  switch (row.type()) {
    case 1: return "[图片]";
    case 2: return "[视频]";
    case 3: return "[语音]";
    case 4: return "[位置]";
    case 5: return "[文件]";
    case 11: return "[评价]";
    default: break;
  }
  std::string text = row.text().value_or("");
  if (const size_t bar = text.find('|'); bar != std::string::npos) text.resize(bar);
  return text;
}

// The shown name of a row's partner.
std::string converseName(const JQIMConverseMessage& row) {
  std::string name = row.targetUserName().value_or("");
  if (name.empty() || name == "null") name = row.targetName().value_or("");
  if (name.empty() || name == "null") name = row.targetUser().value_or(row.targetId());
  return name;
}

// The partners whose rows the push platform asks not to show.
std::vector<std::string> converseHidden(const char* key) {
  std::vector<std::string> out;
  ns::Value v = JQIMCacheHelper::valueForKey(key);
  if (v.isArray())
    for (const auto& id : v.array())
      if (id.isText()) out.push_back(id.text());
  return out;
}

class JQIMConverseRowCell : public ui::TableViewCell {
 public:
  explicit JQIMConverseRowCell(const std::string& id) : ui::TableViewCell(ui::TableViewCellStyle::Default, id) {
    head_ = std::make_shared<ui::Label>();
    head_->setTextAlignment(cg::TextAlignment::Center);
    head_->setTextColor(cg::Color::white());
    head_->setFont(cg::Font::boldSystemFont(20));
    head_->layer()->setCornerRadius(22);
    head_->setClipsToBounds(true);
    name_ = std::make_shared<ui::Label>();
    name_->setFont(cg::Font::systemFont(16));
    name_->setTextColor(cg::Color::rgb255(0x33, 0x33, 0x33));
    text_ = std::make_shared<ui::Label>();
    text_->setFont(cg::Font::systemFont(14));
    text_->setTextColor(cg::Color::rgb255(0x99, 0x99, 0x99));
    time_ = std::make_shared<ui::Label>();
    time_->setFont(cg::Font::systemFont(12));
    time_->setTextColor(cg::Color::rgb255(0xaa, 0xaa, 0xaa));
    time_->setTextAlignment(cg::TextAlignment::Right);
    badge_ = std::make_shared<ui::Label>();
    badge_->setFont(cg::Font::systemFont(11));
    badge_->setTextColor(cg::Color::white());
    badge_->setTextAlignment(cg::TextAlignment::Center);
    badge_->setBackgroundColor(cg::Color::rgb255(0xf4, 0x3b, 0x30));
    badge_->layer()->setCornerRadius(9);
    badge_->setClipsToBounds(true);
    for (const auto& v : std::vector<ui::ViewPtr>{head_, name_, text_, time_, badge_}) contentView()->addSubview(v);
  }
  void setRow(const JQIMConverseMessage& row, const std::string& name) {
    head_->setText(converseInitial(name));
    head_->setBackgroundColor(converseHeadColor(row));
    name_->setText(name);
    text_->setText(conversePreview(row));
    time_->setText(JQIMDateHelper::formattedTime(row.time()).value_or(""));
    const int64_t unread = row.msgCount();
    badge_->setHidden(unread <= 0);
    badge_->setText(unread > 99 ? "99+" : std::to_string(unread));
    setNeedsLayout();
  }
  void layoutSubviews() override {
    ui::TableViewCell::layoutSubviews();
    const double w = contentView()->bounds().width();
    head_->setFrame({12, 12, 44, 44});
    badge_->setFrame({44, 6, badge_->text().size() > 1 ? 26.0 : 18.0, 18});
    time_->setFrame({w - 112, 14, 100, 18});
    name_->setFrame({68, 13, w - 68 - 116, 22});
    text_->setFrame({68, 38, w - 68 - 12, 18});
  }

 private:
  std::shared_ptr<ui::Label> head_, name_, text_, time_, badge_;
};

}  // namespace

JQIMConverseViewController::JQIMConverseViewController() { setTitle("消息中心"); }

JQIMConverseViewController::~JQIMConverseViewController() {
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  JQIMManager::shareInstance()->unRegisterDelegate(this);
}

void JQIMConverseViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  ns::NotificationCenter::defaultCenter().addObserver(this, [this](const ns::Notification&) { showData(); },
                                                      "Converse_Change");
  view()->setBackgroundColor(cg::Color::white());
  auto item = navigationItem();
  item->title = "消息中心";
  item->setLeftBarButtonItem(JQIMBarItem("返回", [this](ui::BarButtonItem&) { back(); }));
  // The message-remind settings, for the customer app, when the app has that screen.
  if (JQHttpService::app_type() == "customer" && kvxClassIsRegistered("JQFriendListSetViewController"))
    item->setRightBarButtonItem(JQIMBarItem("设置", [this](ui::BarButtonItem&) { goFriendSet(); }));
  head_ = std::make_shared<ui::Label>();
  head_->setFont(cg::Font::systemFont(13));
  head_->setTextColor(cg::Color::rgb255(0x99, 0x5c, 0x00));
  head_->setBackgroundColor(cg::Color::rgb255(0xff, 0xf4, 0xd6));
  head_->setTextAlignment(cg::TextAlignment::Center);
  head_->setHidden(true);
  table_ = std::make_shared<ui::TableView>();
  table_->separatorInset = {0, 68, 0, 0};
  table_->registerClass(kConverseRowCell, [](const std::string& id) { return std::make_shared<JQIMConverseRowCell>(id); });
  empty_ = std::make_shared<ui::Label>();
  empty_->setText("暂无会话");
  empty_->setTextAlignment(cg::TextAlignment::Center);
  empty_->setTextColor(cg::Color::rgb255(0xaa, 0xaa, 0xaa));
  empty_->setFont(cg::Font::systemFont(15));
  empty_->setHidden(true);
  view()->addSubview(table_);
  view()->addSubview(empty_);
  view()->addSubview(head_);
}

void JQIMConverseViewController::viewWillLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  const double top = head_->isHidden() ? 0 : 30;
  head_->setFrame({0, 0, b.width(), 30});
  table_->setFrame({0, top, b.width(), b.height() - top});
  empty_->setFrame({0, top + 120, b.width(), 24});
}

void JQIMConverseViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (!table_->dataSource()) {
    auto self = std::dynamic_pointer_cast<JQIMConverseViewController>(sharedSelf());
    table_->setDataSource(self);
    table_->setTableDelegate(self);
  }
  auto im = JQIMManager::shareInstance();
  auto me = std::dynamic_pointer_cast<JQIMManagerDelegate>(sharedSelf());
  im->unRegisterDelegate(me.get());
  im->registerDelegate(me);
  reloadHead("");
  // The user's groups are stored with the answer, and only stored groups show their rows.
  if (im->isAuthenticate()) im->roomImpl()->getGroupList();
  std::weak_ptr<JQIMConverseViewController> weak = std::dynamic_pointer_cast<JQIMConverseViewController>(sharedSelf());
  JQIMSDKManager::loadConversationsWithCountFromServer([weak](int64_t, const std::string&) {
    if (auto self = weak.lock()) self->showData();
  });
  showData();
}

void JQIMConverseViewController::setViewDataInfo(std::optional<ns::Dictionary> info) {
  viewDataInfo_ = std::move(info);
  if (viewDataInfo_) doNotisAction(*viewDataInfo_);
}

void JQIMConverseViewController::back() {
  ns::NotificationCenter::defaultCenter().postNotificationName("JQIMSDK_BACK_ACTION");
}

void JQIMConverseViewController::showData() { didReceiveConverse(JQIMManager::shareInstance()->queryHisConverses()); }

void JQIMConverseViewController::reloadHead(const std::string& text) {
  if (!head_) return;
  head_->setText(text);
  head_->setHidden(text.empty());
  view()->setNeedsLayout();
}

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
  if (!status) return;
  const int64_t code = status->statusCode();
  if (code == 102 || code == 108 || code == 112) {
    reloadHead(status->statusInfo().value_or(""));
  } else if (code == 0) {
    reloadHead("");
    showData();
    JQIMManager::shareInstance()->roomImpl()->getGroupList();
    JQIMManager::shareInstance()->loadConversationsWithCountFromServer(
        ns::Dictionary{{"role", "customer"}}, [](const JQIMResultVoRef& r) {
          if (r && r->errorInfo) ns::logLine("会话加载：" + *r->errorInfo);
        });
  }
}

void JQIMConverseViewController::didReceiveConverse(const JQIMConverseList& rows) {
  JQIMConverseList shown;
  const auto pushHidden = converseHidden("SDK_PUSHITEMNOSHOWDATALISTJID");
  const auto customerHidden = converseHidden("SDK_CUSTOMERITEMNOSHOWDATALISTJID");
  for (const auto& row : rows) {
    if (!row) continue;
    const std::string target = row->targetUser().value_or(row->targetId());
    auto hidden = [&](const std::vector<std::string>& ids) { return std::find(ids.begin(), ids.end(), target) != ids.end(); };
    if (hidden(pushHidden) || hidden(customerHidden)) continue;
    shown.push_back(row);
  }
  rows_ = std::move(shown);
  if (!table_) return;
  table_->reloadData();
  empty_->setHidden(!rows_.empty());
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

int64_t JQIMConverseViewController::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(rows_.size());
}

ui::TableViewCellPtr JQIMConverseViewController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMConverseRowCell>(t.dequeueReusableCellWithIdentifier(kConverseRowCell, ip));
  if (cell && ip.row < static_cast<int64_t>(rows_.size())) {
    const auto& row = *rows_[static_cast<size_t>(ip.row)];
    cell->setRow(row, converseName(row));
  }
  return cell;
}

void JQIMConverseViewController::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  t.deselectRowAtIndexPath(ip, true);
  if (ip.row >= static_cast<int64_t>(rows_.size())) return;
  const auto row = rows_[static_cast<size_t>(ip.row)];
  auto config = JQIMSDKConfig::shareInstance();
  const int64_t kind = row->chatUserType();
  const std::string target = row->targetUser().value_or(row->targetId());
  if (kind == config->getUserType("room") || kind == config->getUserType("group")) {
    JQIMRoomRef room = JQIMManager::shareInstance()->queryAHisRoomById(target);
    if (!room) {
      room = std::make_shared<JQIMRoom>();
      room->setRoomId(target);
      room->setRoomName(converseName(*row));
      room->setRoomType(kind);
      room->setIsToTop(row->isToTop());
    }
    toGroup(room);
    return;
  }
  auto user = std::make_shared<JQIMUser>();
  user->setUserID(target);
  user->setNickName(converseName(*row));
  user->setIsToTop(row->isToTop());
  user->setUserType(kind);
  toChat(user, row);
}

void JQIMConverseViewController::toGroup(const JQIMRoomRef& room) {
  if (!JQIMManager::shareInstance()->isAuthenticate()) {
    ns::NotificationCenter::defaultCenter().postNotificationName("JQIMNotLoginNotification");
    return;
  }
  // The room chat screen when the app has one; the least chat screen otherwise.
  ui::ViewControllerPtr vc = kvxCreateObjectAs<ui::ViewController>("JQIMRoomChatViewController");
  if (vc) {
    kvxperformSelectorWithArguments(vc.get(), "setRoom:", {ns::Value(std::static_pointer_cast<ns::Object>(room))});
  } else {
    auto chat = std::make_shared<JQIMChatViewController>();
    chat->setRoom(room);
    vc = chat;
  }
  pushScreen(vc);
}

void JQIMConverseViewController::toChat(JQIMUserRef user, const JQIMConverseRef& row) {
  if (!user) return;
  const bool unread = row && row->msgCount() > 0;
  if (auto store = JQIMDBManager::shareInstance())
    if (auto stored = store->queryAHisUserByUserId(user->userID())) user = stored;
  if (row && row->channel() == 2) {
    if (auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMSMSChatViewController")) {
      kvxperformSelectorWithArguments(vc.get(), "setUser:", {ns::Value(std::static_pointer_cast<ns::Object>(user))});
      kvxperformSelectorWithArguments(vc.get(), "setIsNeedSetState:", {ns::Value(unread)});
      pushScreen(vc);
      return;
    }
  } else if (row && row->isNeedOtherManage()) {
    return;
  }
  auto chat = std::make_shared<JQIMChatViewController>();
  const bool keFu = row && row->channel() == 1;
  if (keFu && row->targetUserName() && !row->targetUserName()->empty()) user->setRemark(*row->targetUserName());
  chat->setUser(user);
  // A service conversation shown here (no service chat screen) keeps the row's name.
  if (row && row->channel() == 2 && row->targetUserName() && !row->targetUserName()->empty())
    chat->setTitle(*row->targetUserName());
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

void JQIMConverseViewController::doNotisAction(const ns::Dictionary& action) {
  const std::string type = action.get("stateActionType").stringValue();
  if (type.empty()) return;
  if (type == "url") {
    auto value = JQDataHelper::jsonToDictionary(action.get("stateActionValue"));
    const std::string url = value ? value->get("url").stringValue() : std::string();
    if (url.empty()) return;
    if (auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMOfficalDetailViewController")) {
      auto item = std::make_shared<JQIMSrvRichItem>();
      item->url = url;
      kvxperformSelectorWithArguments(vc.get(), "setItem:", {ns::Value(std::static_pointer_cast<ns::Object>(item))});
      vc->setTitle(value->get("title").stringValue());
      pushScreen(vc);
    }
  } else if (type == "activity" || type == "app") {
    doNotisNavAction(action);
  } else if (type == "custom") {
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
