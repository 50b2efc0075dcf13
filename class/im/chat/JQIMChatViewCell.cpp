#include "JQIMChatViewCell.h"

#include <vector>

#include "JQIMQXTxtMsgView.h"
#include "JQIMTxtMsgView.h"
#include "JQIMVideoMsgView.h"
#include "ui/Window.h"

namespace {

constexpr const char* kCellTxt = "JQIMTxtMsgView";
constexpr const char* kCellVideo = "JQIMVideoMsgView";
constexpr const char* kCellQXTxt = "JQIMQXTxtMsgView";
constexpr const char* kCellSMS = "JQIMQxSMSMsgView";

bool cellIsSMS(const JQIMMessage& m) {
  return dynamic_cast<const JQIMSrvRichMessage*>(&m) && m.msgType() == 14;
}

// What a kind without its own bubble says as text.
std::string cellShownText(const JQIMMessage& m) {
  std::vector<JQIMSrvRichItemRef> cards;
  if (const auto* rich = dynamic_cast<const JQIMSrvRichMessage*>(&m)) {
    if (auto items = rich->items()) cards = *items;
  } else if (const auto* tmpl = dynamic_cast<const JQIMSrvTmplMessage*>(&m)) {
    if (auto item = tmpl->item()) cards.push_back(item);
  }
  std::string out;
  for (const auto& card : cards) {
    if (!card) continue;
    if (!out.empty()) out += "\n\n";
    out += "【" + card->title.value_or("") + "】";
    if (card->contentDescription && !card->contentDescription->empty()) out += "\n" + *card->contentDescription;
  }
  if (!out.empty()) return out;
  if (auto t = m.text(); t && !t->empty()) return *t;
  switch (m.type()) {
    case JQIMMsgTypeImg: return "[图片]";
    case JQIMMsgTypeVideo: return "[视频]";
    case JQIMMsgTypeAudio: return "[语音]";
    case JQIMMsgTypeLoc: return "[位置]";
    case JQIMMsgTypeFile: return "[文件]";
    default: return "";
  }
}

bool cellHasOwnBubble(const JQIMMessage& m) {
  return cellIsSMS(m) || m.type() == JQIMMsgTypeTxt || (m.type() == JQIMMsgTypeVideo && dynamic_cast<const JQIMMediaMessage*>(&m));
}

// The message the bubble shows: itself, or a text copy for kinds shown as text.
JQIMMessageRef cellShown(const JQIMMessageRef& m) {
  if (!m || cellHasOwnBubble(*m)) return m;
  auto copy = std::make_shared<JQIMMessage>();
  copy->setMessageId(m->messageId());
  copy->setTime(m->time());
  copy->setIsSender(m->isSender());
  copy->setState(m->state());
  copy->setChannel(m->channel());
  copy->setChatUserType(m->chatUserType());
  copy->setPhotoUrl(m->photoUrl());
  copy->setSenderName(m->senderName());
  copy->setFromUser(m->fromUser());
  copy->setToUser(m->toUser());
  copy->setType(JQIMMsgTypeTxt);
  copy->setText(cellShownText(*m));
  return copy;
}

}  // namespace

std::string JQIMChatViewCell::bubbleClassFor(const JQIMMessage& m) {
  if (cellIsSMS(m)) return kCellSMS;
  if (m.type() == JQIMMsgTypeVideo && dynamic_cast<const JQIMMediaMessage*>(&m)) return kCellVideo;
  if (m.channel() == 2) return kCellQXTxt;
  return kCellTxt;
}

double JQIMChatViewCell::heightForRow(const JQIMMessage& m) {
  const std::string kind = bubbleClassFor(m);
  if (kind == kCellSMS) return JQIMQxSMSMsgView::heightForRow(m) + 20;
  if (kind == kCellVideo) return JQIMVideoMsgView::heightForRow(m) + 20;
  JQIMMessage shown;
  shown.setText(cellHasOwnBubble(m) ? m.text() : std::optional<std::string>(cellShownText(m)));
  if (kind == kCellQXTxt) return JQIMQXTxtMsgView::heightForRow(shown) + 20;
  return JQIMTxtMsgView::heightForRow(shown) + 20;
}

void JQIMChatViewCell::registerOn(ui::TableView& table) {
  for (const char* id : {kCellTxt, kCellVideo, kCellQXTxt, kCellSMS})
    table.registerClass(id, [](const std::string& reuse) { return std::make_shared<JQIMChatViewCell>(reuse); });
}

std::shared_ptr<JQIMChatViewCell> JQIMChatViewCell::dequeue(ui::TableView& table, const ui::IndexPath& ip,
                                                            const JQIMMessageRef& msg) {
  if (!msg) return nullptr;
  auto cell = std::dynamic_pointer_cast<JQIMChatViewCell>(table.dequeueReusableCellWithIdentifier(bubbleClassFor(*msg), ip));
  if (cell) cell->setMessage(msg);
  return cell;
}

JQIMChatViewCell::JQIMChatViewCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier), bubbleClass_(reuseIdentifier) {
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  setBackgroundColor(cg::Color::clear());
}

void JQIMChatViewCell::setMessage(const JQIMMessageRef& msg) {
  shown_ = cellShown(msg);
  if (!shown_) return;
  if (bubble_) {
    bubble_->setMessage(shown_);
    return;
  }
  const cg::Rect frame(0, 10, ui::Screen::mainScreen().bounds().width(), heightForRow(*msg) - 20);
  if (bubbleClass_ == kCellSMS) {
    bubble_ = JQIMBaseMsgView::create<JQIMQxSMSMsgView>(frame, shown_);
  } else if (bubbleClass_ == kCellVideo) {
    bubble_ = JQIMBaseMsgView::create<JQIMVideoMsgView>(frame, shown_);
  } else if (bubbleClass_ == kCellQXTxt) {
    bubble_ = JQIMBaseMsgView::create<JQIMQXTxtMsgView>(frame, shown_);
  } else {
    bubble_ = JQIMBaseMsgView::create<JQIMTxtMsgView>(frame, shown_);
  }
  contentView()->addSubview(bubble_);
}
