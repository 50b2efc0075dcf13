/*
 * Turns stored messages that hold the typed text into conversation rows and opens the one the user
 * picks. The search result is the list of messages itself; a row is built from its message each
 * time a cell is drawn and once more on selection, so nothing but the messages is kept between the
 * two. Building a row means finding the partner first and then the best name, picture and pin
 * state for him, from several stores in a fixed order. A message without a partner gives no row,
 * and both callers handle that.
 */
#include "JQIMConverseSearchView.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "JQIMDBManager.h"
#include "JQIMDateHelper.h"
#include "JQIMManager.h"
#include "JQIMRoomImpl.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMSourceHelper.h"
#include "JQIMUserImpl.h"
#include "JQViewTheme.h"

namespace {

std::string beforeAt(const std::string& jid) { return jid.substr(0, jid.find('@')); }

}  // namespace

std::shared_ptr<JQIMConverseSearchView> JQIMConverseSearchView::initWithFrame(
    const cg::Rect& frame, const std::shared_ptr<ui::SearchBar>& bar) {
  auto view = std::make_shared<JQIMConverseSearchView>(frame);
  view->attach(bar, nullptr);
  return view;
}

std::optional<JQIMSearchView::Results> JQIMConverseSearchView::searchText(const std::string& text) {
  // Newest first, whatever order the store answers in.
  std::vector<std::pair<int64_t, JQIMMessageRef>> found;
  // Null entries are dropped here, so the sort and the rows can rely on a message being there.
  for (const JQIMMessageRef& m : JQIMManager::shareInstance()->queryHisMessageContain(text, -1))
    if (m) found.emplace_back(m->timeInterval(), m);
  // The sort is stable: messages with the same time keep the order the store gave them.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  Results out;
  out.reserve(found.size());
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

bool JQIMConverseSearchView::isRemind(const JQIMMessage& msg) {
  // Held in a local because the pointers taken below point into it.
  const ns::Dictionary ext = msg.ext();
  const ns::Value* remind = ext.find("remind");
  const ns::Array* list = remind ? remind->ifArray() : nullptr;
  if (!list) return false;
  const std::string me = JQIMSDKHelper::getLoginUserName().value_or("");
  // Without a login name nobody can be meant; an entry with an empty jid would otherwise match.
  if (me.empty()) return false;
  for (const ns::Value& entry : *list) {
    // Entries that are not dictionaries, or whose jid is missing or not text, are passed over and
    // do not end the search.
    const ns::Dictionary* d = entry.ifDictionary();
    const ns::Value* jid = d ? d->find("jid") : nullptr;
    if (jid && jid->ifText() && *jid->ifText() == me) return true;
  }
  return false;
}

// Copies the message's own fields, then works out the partner by kind. In the person branch later
// steps overwrite the name set by earlier ones, so their order is the order of preference.
JQIMConverseRef JQIMConverseSearchView::getConverseMsg(const JQIMMessage& msg) {
  auto row = std::make_shared<JQIMConverseMessage>();
  row->setMessageId(msg.messageId());
  row->setTime(msg.time());
  row->setText(msg.text());
  row->setChatUserType(msg.chatUserType());
  row->setToUser(msg.toUser());
  row->setToJid(msg.toJid());
  row->setFromUser(msg.fromUser());
  row->setFromJid(msg.fromJid());
  row->setType(msg.type());
  row->setChannel(msg.channel());
  row->setIsRemind(isRemind(msg));
  auto config = JQIMSDKConfig::shareInstance();
  auto im = JQIMManager::shareInstance();
  const int64_t kind = msg.chatUserType();
  if (kind == config->getUserType("room") || kind == config->getUserType("group")) {
    // The store files a room's messages under the room; history rows may carry the member's
    // address instead of the room's, so the address is the fallback.
    std::string roomId = msg.targetId();
    if (roomId.empty() || roomId == JQIMSDKHelper::getLoginUserName().value_or("")) roomId = beforeAt(msg.isSender() ? msg.toJid() : msg.fromJid());
    if (!roomId.empty()) row->setTargetUser(roomId);
    if (auto room = im->queryAHisRoomById(roomId)) {
      row->setTargetUserName(room->roomName());
      row->setIsToTop(room->isToTop());
    } else {
      // A room the store no longer knows is listed under its id and is not marked as pinned here.
      row->setTargetUserName(roomId);
    }
  } else {
    if (msg.isSender()) {
      row->setTargetUser(msg.toUser());
      // The partner's name as the sent message was filed with it.
      if (auto name = msg.targetName(); name && *name != msg.toUser().value_or("")) row->setTargetUserName(name);
    } else {
      row->setTargetUser(msg.fromUser());
      row->setTargetUserName(msg.senderName());
    }
    const std::string partner = row->targetUser().value_or("");
    auto store = JQIMDBManager::shareInstance();
    if (store && !partner.empty()) {
      // A sent last message carries the local user's name, not the partner's.
      auto last = store->queryLastMsgByTargetId(partner);
      // A received last message replaces the name set above, with the id standing in for an empty
      // name, and also supplies the picture.
      if (last && !last->isSender()) {
        const std::string name = last->senderName().value_or("");
        row->setTargetUserName(name.empty() ? partner : name);
        row->setPhotoUrl(last->photoUrl());
      }
    }
    JQIMUserRef user = partner.empty() ? nullptr : im->userImpl()->queryAHisUserByUserId(partner);
    // A stored user record outranks the names from messages and is the source of the pin state for
    // a person.
    if (user) {
      row->setTargetUserName(JQIMSDKHelper::getMsgSenderName(*user));
      row->setIsToTop(user->isToTop());
    }
    // Nothing better than the id: the name the conversation list shows for this partner.
    const std::string shown = row->targetUserName().value_or("");
    // Asked only while the name is still empty or just the id, so a name found above is never
    // replaced here.
    if ((shown.empty() || shown == partner) && store && !partner.empty())
      if (auto converse = store->queryAConverseByTargetUser(partner))
        if (auto name = converse->targetUserName(); name && !name->empty()) row->setTargetUserName(name);
    if (row->targetUserName().value_or("").empty()) row->setTargetUserName(partner);
  }
  // The head the list shows for the conversation (a service account's icon, say): its picture
  // and channel, which the message itself may not carry.
  if (auto store = JQIMDBManager::shareInstance())
    if (auto converse = store->queryAConverseByTargetUser(row->targetUser().value_or(""))) {
      // The picture only fills a gap, while the channel below always gives way to the
      // conversation's.
      if (row->photoUrl().value_or("").empty() && !converse->photoUrl().value_or("").empty())
        row->setPhotoUrl(converse->photoUrl());
      row->setChannel(converse->channel());
    }
  // A row without a partner could neither be titled nor opened. The cell is then left blank and a
  // tap on it opens nothing.
  if (row->targetUser().value_or("").empty()) return nullptr;
  return row;
}

// Gives null for a row outside the results, which may have been cleared since the table was drawn,
// and for a result that is not a message.
JQIMMessageRef JQIMConverseSearchView::messageAt(int64_t row) const {
  if (row < 0 || row >= static_cast<int64_t>(resultSource().size())) return nullptr;
  return std::dynamic_pointer_cast<JQIMMessage>(resultSource()[static_cast<size_t>(row)]);
}

ui::TableViewCellPtr JQIMConverseSearchView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMConverseCell>(table.dequeueReusableCellWithIdentifier("cell"));
  if (!cell) cell = std::make_shared<JQIMConverseCell>("cell");
  JQIMMessageRef msg = messageAt(ip.row);
  JQIMConverseRef row = msg ? getConverseMsg(*msg) : nullptr;
  // A reused cell still holds its previous row's texts and badge, so they are emptied.
  if (!row) {
    cell->titleLabel()->setText("");
    cell->subLabel()->setText("");
    cell->time()->setText("");
    cell->setMsgCount(0);
    return cell;
  }
  cell->titleLabel()->setText(row->targetUserName().value_or(""));
  std::string preview = row->text().value_or("");
  // Only the part before the first '|' is shown: "明天开会|附注" reads "明天开会".
  if (const size_t bar = preview.find('|'); bar != std::string::npos) preview.resize(bar);
  auto content = std::static_pointer_cast<ui::View>(cell->contentView()->shared_from_this());
  // A reused cell may carry the other background class, so the old one goes before the pinned or
  // plain one is added.
  removeCss(content);
  addCssClass(content, row->isToTop() ? ".IMBground" : ".IMCellBground");
  JQIMConverseView::setPartnerHead(*cell, *row);
  // Comes after the cut above, as these types show a label whatever their text is.
  switch (row->type()) {
    case JQIMMsgTypeImg: preview = "[图片]"; break;
    case JQIMMsgTypeAudio: preview = "[语音]"; break;
    case JQIMMsgTypeLoc: preview = "[位置]"; break;
    case JQIMMsgTypeVideo: preview = "[视频]"; break;
    case JQIMMsgTypeFile: preview = "[文件]"; break;
    default: break;
  }
  cell->subLabel()->setAttributedText(std::nullopt);
  cell->subLabel()->setText(preview);
  cell->time()->setText(JQIMDateHelper::formattedTime(row->time()).value_or(""));
  cell->time()->setHidden(false);
  // Results show no badge.
  cell->setMsgCount(0);
  return cell;
}

void JQIMConverseSearchView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  // Taken before the base closes the overlay: emptying the text clears the results.
  JQIMMessageRef msg = messageAt(ip.row);
  JQIMSearchView::didSelectRowAtIndexPath(table, ip);
  table.deselectRowAtIndexPath(ip, true);
  JQIMConverseRef row = msg ? getConverseMsg(*msg) : nullptr;
  auto owner = searchDelegate_.lock();
  if (!row || !owner) return;
  const int64_t kind = row->chatUserType();
  // Only kind 3 opens as a room. Kind 4 goes on to toChat as a user of that kind, unlike in the
  // conversation list, where both kinds go to toGroup.
  if (kind == 3) {
    auto room = std::make_shared<JQIMRoom>();
    room->setRoomName(row->targetUserName().value_or(""));
    room->setRoomId(row->targetUser().value_or(""));
    room->setIsToTop(row->isToTop());
    owner->toGroup(room);
    return;
  }
  owner->toChat(JQIMConversePartner(*row, kind), row);
}
