#include "JQIMChatViewController.h"

#include <algorithm>

#include "JQHttpService.h"
#include "JQIMChatViewCell.h"
#include "JQIMChatScreens.h"
#include "JQIMInterfaceHelper.h"
#include "JQIMManager.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMSDKManager.h"
#include "dispatch/Queue.h"
#include "ui/Pasteboard.h"

namespace {

constexpr double kChatBarHeight = 50;

// Service menu commands and command messages travel but are not shown.
bool chatShown(const JQIMMessage& m) { return !m.isOrder() && m.type() != 13; }

}  // namespace

JQIMChatViewController::JQIMChatViewController() = default;

JQIMChatViewController::~JQIMChatViewController() { JQIMManager::shareInstance()->unRegisterDelegate(this); }

void JQIMChatViewController::setUser(JQIMUserRef user) {
  user_ = std::move(user);
  if (user_) setTitle(JQIMShowName(*user_));
}

void JQIMChatViewController::setRoom(JQIMRoomRef room) {
  room_ = std::move(room);
  if (room_) setTitle(room_->roomName().empty() ? room_->roomId() : room_->roomName());
}

std::string JQIMChatViewController::conversationId() const {
  if (room_) return room_->roomId();
  return user_ ? user_->userID() : std::string();
}

void JQIMChatViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  view()->setBackgroundColor(cg::Color::rgb255(0xeb, 0xeb, 0xeb));
  navigationItem()->title = title();
  JQIMSetBackItem(*this);
  table_ = std::make_shared<JQIMTableView>();
  table_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  table_->setBackgroundColor(cg::Color::clear());
  JQIMChatViewCell::registerOn(*table_);
  bar_ = std::make_shared<ui::View>();
  bar_->setBackgroundColor(cg::Color::rgb255(0xf7, 0xf7, 0xf7));
  input_ = std::make_shared<ui::TextField>();
  input_->borderStyle = ui::TextBorderStyle::RoundedRect;
  input_->setFont(cg::Font::systemFont(16));
  input_->setPlaceholder("输入消息");
  input_->returnKeyType = ui::ReturnKeyType::Send;
  send_ = std::make_shared<ui::Button>();
  send_->setTitle("发送", ui::ControlStateNormal);
  send_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  send_->setBackgroundColor(JQIMThemeColor());
  send_->layer()->setCornerRadius(5);
  send_->addTarget(this, [this](ui::Control&, const ui::Event*) {
    if (sendText(input_->text())) input_->setText("");
  }, ui::ControlEventTouchUpInside);
  bar_->addSubview(input_);
  bar_->addSubview(send_);
  tip_ = std::make_shared<ui::Label>();
  tip_->setFont(cg::Font::systemFont(13));
  tip_->setTextAlignment(cg::TextAlignment::Center);
  tip_->setTextColor(cg::Color::rgb255(0x99, 0x5c, 0x00));
  tip_->setBackgroundColor(cg::Color::rgb255(0xff, 0xf4, 0xd6));
  tip_->setHidden(true);
  view()->addSubview(table_);
  view()->addSubview(bar_);
  view()->addSubview(tip_);
}

void JQIMChatViewController::viewWillLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  const double top = tip_->isHidden() ? 0 : 28;
  tip_->setFrame({0, 0, b.width(), 28});
  table_->setFrame({0, top, b.width(), b.height() - kChatBarHeight - top});
  bar_->setFrame({0, b.height() - kChatBarHeight, b.width(), kChatBarHeight});
  input_->setFrame({10, 8, b.width() - 10 - 78, kChatBarHeight - 16});
  send_->setFrame({b.width() - 70, 8, 60, kChatBarHeight - 16});
}

void JQIMChatViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  auto self = std::dynamic_pointer_cast<JQIMChatViewController>(sharedSelf());
  if (!table_->dataSource()) {
    table_->setDataSource(self);
    table_->setDelegate(self);
    input_->setDelegate(self);
  }
  auto im = JQIMManager::shareInstance();
  im->unRegisterDelegate(this);
  im->registerDelegate(self);
  std::weak_ptr<JQIMChatViewController> weak = self;
  if (isRoom() && im->isAuthenticate()) {
    // Joined on every appearance: the room's members and newest messages come with the join.
    im->roomImpl()->joinGroup(room_, JQIMSDKHelper::getLoginUserName().value_or(""), [weak](const JQIMResultVoRef&) {
      gcd::async(gcd::mainQueue(), [weak] {
        if (auto me = weak.lock()) me->reloadHistory();
      });
    });
  } else if (!isRoom()) {
    // The newest page: what storage lacks comes from the server and is stored.
    im->loadUserHisMsgFromServer(conversationId(), -1, 15, [weak](const JQIMResultVoRef&) {
      gcd::async(gcd::mainQueue(), [weak] {
        if (auto me = weak.lock()) me->reloadHistory();
      });
    });
  }
  reloadHistory();
}

void JQIMChatViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (!conversationId().empty()) JQIMManager::shareInstance()->resetUserConverseCount(conversationId());
}

void JQIMChatViewController::reloadHistory() {
  const std::string id = conversationId();
  if (id.empty()) return;
  auto im = JQIMManager::shareInstance();
  messages_ = isRoom() ? im->queryRoomHisMessageById(id) : im->queryUserHisMessageByUserId(id);
  std::erase_if(messages_, [](const JQIMMessageRef& m) { return !m || !chatShown(*m); });
  im->resetUserConverseCount(id);
  if (!table_) return;
  table_->reloadData();
  scrollToBottom();
}

void JQIMChatViewController::scrollToBottom() {
  if (messages_.empty() || !table_) return;
  table_->layoutIfNeeded();
  table_->scrollToRowAtIndexPath({0, static_cast<int64_t>(messages_.size()) - 1}, ui::TableViewScrollPosition::Bottom,
                                 false);
}

void JQIMChatViewController::showTip(const std::string& text) {
  tip_->setText(text);
  tip_->setHidden(text.empty());
  view()->setNeedsLayout();
}

bool JQIMChatViewController::sendText(const std::string& text) {
  if (text.find_first_not_of(" \t\r\n") == std::string::npos || conversationId().empty()) return false;
  auto im = JQIMManager::shareInstance();
  if (!im->isAuthenticate()) {
    showTip("消息服务未连接，请稍后再试");
    return false;
  }
  showTip("");
  auto config = JQIMSDKConfig::shareInstance();
  auto msg = std::make_shared<JQIMMessage>();
  msg->setType(0);
  msg->setText(text);
  msg->setToUser(conversationId());
  msg->setChatUserType(isRoom() ? room_->roomType() : config->getUserType("default"));
  if (channel_) msg->setChannel(*channel_);
  if (isKeFu_) {
    keFuSendMsgExt(*msg);
  } else {
    msg->setExtValue("intercept", "0");
  }
  im->sendMessage(msg);
  // Shown at once (a room's echo of it is not reported); its state follows with didSendMessage.
  messages_.push_back(msg);
  table_->reloadData();
  scrollToBottom();
  return true;
}

void JQIMChatViewController::keFuSendMsgExt(JQIMMessage& msg) {
  auto optional = [&msg](const char* key, const std::optional<std::string>& v) {
    if (v && !v->empty()) msg.setExtValue(key, *v);
  };
  std::string toPuid;
  if (auto session = JQIMInterfaceHelper::sharedInstance()->valueForKeyData("JQIMSDK_KEFU_USER_DATA");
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
  msg.setChannel(1);
}

bool JQIMChatViewController::textFieldShouldReturn(ui::TextField& field) {
  if (sendText(field.text())) field.setText("");
  return false;
}

bool JQIMChatViewController::respondsTo(JQIMListenerOp op) const {
  return op == JQIMListenerOp::didReceiveMessage || op == JQIMListenerOp::didSendMessage;
}

bool JQIMChatViewController::belongsHere(const JQIMMessage& msg) const { return msg.targetId() == conversationId(); }

void JQIMChatViewController::didReceiveMessage(const JQIMMessageRef& msg) {
  if (!msg || !belongsHere(*msg) || !chatShown(*msg)) return;
  for (const auto& m : messages_)
    if (m->messageId() == msg->messageId()) return;
  messages_.push_back(msg);
  if (!isRoom()) JQIMManager::shareInstance()->resetUserConverseCount(conversationId());
  if (!table_) return;
  table_->reloadData();
  scrollToBottom();
}

void JQIMChatViewController::didSendMessage(const JQIMMessageRef& msg, const JQIMError&) {
  if (!msg || !table_) return;
  for (auto& m : messages_)
    if (m->messageId() == msg->messageId()) m = msg;
  table_->reloadData();
}

int64_t JQIMChatViewController::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(messages_.size());
}

ui::TableViewCellPtr JQIMChatViewController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(messages_.size())) return nullptr;
  return JQIMChatViewCell::dequeue(t, ip, messages_[static_cast<size_t>(ip.row)]);
}

std::optional<double> JQIMChatViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(messages_.size())) return 44;
  return JQIMChatViewCell::heightForRow(*messages_[static_cast<size_t>(ip.row)]);
}

bool JQIMChatViewController::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMLinkOnClick") {
    // A link as the text shows it: "www." ones get their scheme.
    std::string link = userInfo.stringValue();
    if (link.find("://") == std::string::npos) link = "http://" + link;
    ui::URLOpener::shared().openURL(link);
    return true;
  }
  return ::routerEventWithName(*this, name, userInfo);
}
