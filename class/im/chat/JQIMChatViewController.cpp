#include "JQIMChatViewController.h"

#include <algorithm>

#include "JQHttpService.h"
#include "JQIMChatScreens.h"
#include "JQIMInterfaceHelper.h"
#include "JQIMManager.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMSDKManager.h"
#include "dispatch/Queue.h"

namespace {

constexpr const char* kChatBubbleCell = "JQIMChatBubble";
constexpr double kChatBubbleMaxText = 220;
constexpr double kChatBarHeight = 50;

cg::Font chatTextFont() { return cg::Font::systemFont(16); }

// What a message shows as text: its own text, else the mark of its kind.
std::string chatShownText(const JQIMMessage& m) {
  std::string t = m.text().value_or("");
  if (!t.empty()) return t;
  switch (m.type()) {
    case 1: return "[图片]";
    case 2: return "[视频]";
    case 3: return "[语音]";
    case 4: return "[位置]";
    case 5: return "[文件]";
    default: return "";
  }
}

// A service card message: each card's title and description on lines of their own.
std::string chatCardText(const JQIMMessage& m) {
  std::vector<JQIMSrvRichItemRef> cards;
  if (const auto* rich = dynamic_cast<const JQIMSrvRichMessage*>(&m)) {
    if (auto items = rich->items()) cards = *items;
  } else if (const auto* tmpl = dynamic_cast<const JQIMSrvTmplMessage*>(&m)) {
    if (auto item = tmpl->item()) cards.push_back(item);
  }
  if (cards.empty()) return chatShownText(m);
  std::string out;
  for (const auto& card : cards) {
    if (!card) continue;
    if (!out.empty()) out += "\n\n";
    out += "【" + card->title.value_or("") + "】";
    if (card->contentDescription && !card->contentDescription->empty()) out += "\n" + *card->contentDescription;
  }
  return out;
}

// Service menu commands and command messages travel but are not shown.
bool chatShown(const JQIMMessage& m) { return !m.isOrder() && m.type() != 13; }

cg::Size chatTextSize(const std::string& text) {
  ui::Label probe;
  probe.setFont(chatTextFont());
  probe.setNumberOfLines(0);
  probe.setText(text.empty() ? " " : text);
  cg::Size s = probe.sizeThatFits({kChatBubbleMaxText, 10000});
  return {std::min(std::max(s.width, 16.0), kChatBubbleMaxText), std::max(s.height, 20.0)};
}

class JQIMChatBubbleCell : public ui::TableViewCell {
 public:
  explicit JQIMChatBubbleCell(const std::string& id) : ui::TableViewCell(ui::TableViewCellStyle::Default, id) {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    setBackgroundColor(cg::Color::clear());
    name_ = std::make_shared<ui::Label>();
    name_->setFont(cg::Font::systemFont(12));
    name_->setTextColor(cg::Color::rgb255(0x88, 0x88, 0x88));
    head_ = std::make_shared<ui::Label>();
    head_->setFont(cg::Font::boldSystemFont(16));
    head_->setTextColor(cg::Color::white());
    head_->setTextAlignment(cg::TextAlignment::Center);
    head_->layer()->setCornerRadius(18);
    head_->setClipsToBounds(true);
    bubble_ = std::make_shared<ui::View>();
    bubble_->layer()->setCornerRadius(8);
    text_ = std::make_shared<ui::Label>();
    text_->setFont(chatTextFont());
    text_->setNumberOfLines(0);
    text_->setTextColor(cg::Color::rgb255(0x22, 0x22, 0x22));
    state_ = std::make_shared<ui::Label>();
    state_->setFont(cg::Font::systemFont(12));
    state_->setTextAlignment(cg::TextAlignment::Right);
    bubble_->addSubview(text_);
    for (const auto& v : std::vector<ui::ViewPtr>{name_, head_, bubble_, state_}) contentView()->addSubview(v);
  }
  void setMessage(const JQIMMessage& m, bool showName) {
    mine_ = m.isSender();
    const std::string sender = m.senderName().value_or(m.fromUser().value_or(""));
    name_->setText(showName && !mine_ ? sender : "");
    std::string initial = mine_ ? "我" : sender.substr(0, std::min<size_t>(sender.size(), 3));
    head_->setText(initial.empty() ? "?" : initial);
    head_->setBackgroundColor(mine_ ? cg::Color::rgb255(0x5a, 0x9b, 0xe6) : cg::Color::rgb255(0xf0, 0x9a, 0x37));
    const std::string shown = chatCardText(m);
    text_->setText(shown);
    size_ = chatTextSize(shown);
    bubble_->setBackgroundColor(mine_ ? cg::Color::rgb255(0xa8, 0xe0, 0x6f) : cg::Color::white());
    const int64_t s = m.state();
    state_->setText(!mine_ ? "" : s == JQIMMsgStateSending ? "发送中" : s == JQIMMsgStateFailed ? "发送失败" : "");
    state_->setTextColor(s == JQIMMsgStateFailed ? cg::Color::rgb255(0xe0, 0x3c, 0x3c) : cg::Color::rgb255(0x99, 0x99, 0x99));
    setNeedsLayout();
  }
  static double heightFor(const JQIMMessage& m, bool showName) {
    return chatTextSize(chatCardText(m)).height + 20 + 16 + (showName && !m.isSender() ? 16 : 0);
  }
  void layoutSubviews() override {
    ui::TableViewCell::layoutSubviews();
    const double w = contentView()->bounds().width();
    const double top = name_->text().empty() ? 8 : 24;
    const double bw = size_.width + 24, bh = size_.height + 20;
    if (mine_) {
      head_->setFrame({w - 48, 8, 36, 36});
      bubble_->setFrame({w - 56 - bw, top, bw, bh});
      state_->setFrame({w - 56 - bw - 70, top + bh / 2 - 9, 64, 18});
    } else {
      head_->setFrame({12, 8, 36, 36});
      name_->setFrame({58, 6, w - 120, 16});
      bubble_->setFrame({56, top, bw, bh});
      state_->setFrame({0, 0, 0, 0});
    }
    text_->setFrame({12, 10, size_.width, size_.height});
  }

 private:
  std::shared_ptr<ui::Label> name_, head_, text_, state_;
  std::shared_ptr<ui::View> bubble_;
  cg::Size size_;
  bool mine_ = false;
};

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
  table_ = std::make_shared<ui::TableView>();
  table_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  table_->setBackgroundColor(cg::Color::clear());
  table_->registerClass(kChatBubbleCell, [](const std::string& id) { return std::make_shared<JQIMChatBubbleCell>(id); });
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
    table_->setTableDelegate(self);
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
  auto cell = std::dynamic_pointer_cast<JQIMChatBubbleCell>(t.dequeueReusableCellWithIdentifier(kChatBubbleCell, ip));
  if (cell && ip.row < static_cast<int64_t>(messages_.size()))
    cell->setMessage(*messages_[static_cast<size_t>(ip.row)], isRoom());
  return cell;
}

std::optional<double> JQIMChatViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.row >= static_cast<int64_t>(messages_.size())) return 44;
  return JQIMChatBubbleCell::heightFor(*messages_[static_cast<size_t>(ip.row)], isRoom());
}
