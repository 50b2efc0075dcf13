/*
 * Shows a chat as table rows above an input bar and turns bubble and bar events into sends,
 * deletes, resends, scores and audio playback. Changes to the message rows go through submit: an
 * optional prepare step runs on a serial queue, then the apply step edits dataSource_ and the
 * table on the main queue, so changes land in the order they were submitted. chatTagDate_, the
 * time of the last time row, belongs to the serial queue, while dataSource_ and heights_ belong to
 * the main one. Events from below arrive in routerEventWithName, and what it does not know climbs
 * further up.
 */
#include "JQIMChatView.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <utility>
#include <vector>

#include "JQIMAudioMsgView.h"
#include "JQIMCacheHelper.h"
#include "JQIMChatViewCell.h"
#include "JQIMDBManager.h"
#include "JQIMDateHelper.h"
#include "JQIMHelper.h"
#include "JQIMInterfaceHelper.h"
#include "JQIMKeFuEvaluateView.h"
#include "JQIMKeFuMenuView.h"
#include "JQIMLayerUtils.h"
#include "JQIMManager.h"
#include "JQIMPhotoModel.h"
#include "JQIMRefreshHeaderView.h"
#include "JQIMSDKHelper.h"
#include "JQIMSDKManager.h"
#include "JQViewTheme.h"
#include "graphics/Text.h"
#include "ui/Controls.h"
#include "ui/Pasteboard.h"

namespace {

// Reuse identifier shared by every row shown as plain centred text, so time rows and notice rows
// draw from the same pool of cells.
constexpr const char* kTimeCell = "time";

// Gives null for a value that holds no object, so the dynamic casts around it also give null and
// callers need just one check.
std::shared_ptr<ns::Object> asObject(const ns::Value& v) { return v.isObject() ? v.object() : nullptr; }

}  // namespace

// Construction takes two steps because build and the delegates need shared_from_this, which works
// only once a shared_ptr owns the view. A view made with the bare constructor has no table, bar,
// queue or audio helper.
std::shared_ptr<JQIMChatView> JQIMChatView::initWithFrame(const cg::Rect& frame, bool kefu, int64_t toolBarType) {
  auto v = std::make_shared<JQIMChatView>(frame);
  v->audioHelper_ = JQIMAudioHelper::create();
  v->audioHelper_->setDelegate(std::static_pointer_cast<JQIMChatView>(v->shared_from_this()));
  v->messageQueue_ = gcd::createSerialQueue("com.vantorel.message");
  // Starting at the epoch puts the first dated message far from the tag, so it gets a time row.
  // The date sits behind a shared_ptr because queued prepare steps hold their own reference and
  // may run after the view has gone.
  v->chatTagDate_ = std::make_shared<ns::Date>(JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(0));
  v->toolBarType_ = toolBarType;
  v->iskefu_ = kefu;
  // Must follow toolBarType_, which build hands to the tool bar, and precede the refresh header,
  // which needs the table.
  v->build();
  v->isNeedGoBootom_ = true;
  std::weak_ptr<JQIMChatView> weak = v;
  v->refreshHeader_ = JQIMRefreshHeaderView::initWithScrollView(v->tableView_, [weak](JQIMRefreshHeaderView&) {
    if (auto self = weak.lock()) self->loadMoreHistory();
  });
  return v;
}

JQIMChatView::JQIMChatView(const cg::Rect& frame) : ui::View(frame) {}

// The check covers a view that never went through initWithFrame and so has no helper.
JQIMChatView::~JQIMChatView() {
  if (audioHelper_) audioHelper_->stopPlay();
}

void JQIMChatView::build() {
  setBackgroundColor(cg::Color::rgb255(0xeb, 0xeb, 0xeb));
  addCssClass(std::static_pointer_cast<ui::View>(shared_from_this()), ".IMChatBground");
  const cg::Rect b = bounds();
  tableView_ = std::make_shared<JQIMTableView>(cg::Rect(0, 0, b.width(), b.height() - kToolBarHeight));
  auto self = std::static_pointer_cast<JQIMChatView>(shared_from_this());
  tableView_->setDelegate(self);
  tableView_->setDataSource(self);
  tableView_->setTableFooterView(std::make_shared<ui::View>());
  tableView_->setTableHeaderView(std::make_shared<ui::View>(cg::Rect(0, 0, b.width(), 5)));
  tableView_->setBackgroundColor(cg::Color::clear());
  tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView_->allowsSelection = false;
  JQIMChatViewCell::registerOn(*tableView_);
  tableView_->registerClass(kTimeCell, [](const std::string& id) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, id);
    cell->setBackgroundColor(cg::Color::clear());
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    return cell;
  });
  addSubview(tableView_);
  // The bar is placed from the table's lower edge, so the table has to exist first; together they
  // fill the height of the view.
  toolBar_ = JQIMToolBar::create(cg::Rect(0, tableView_->frame().maxY(), b.width(), kToolBarHeight), toolBarType_);
  toolBar_->setDelegate(self);
  addSubview(toolBar_);
}

void JQIMChatView::layoutSubviews() {
  ui::View::layoutSubviews();
  // A new size from the screen (its bar, the rotation): the table above the bar, the bar at
  // the bottom; an open keyboard or panel keeps its part.
  const cg::Rect b = bounds();
  // Layout passes that do not change the size stop here. Without this, each pass would reset the
  // table frame, even in the middle of a keyboard animation.
  if (b.size == laidOutSize_) return;
  laidOutSize_ = b.size;
  const double covered = toolBar_->moveOffset();
  tableView_->setFrame(cg::Rect(0, 0, b.width(), b.height() - kToolBarHeight - covered));
  const cg::Rect bar = toolBar_->frame();
  // While a keyboard or panel holds the bar up, the bar stays where it is and only the table is
  // resized. Otherwise it goes to the bottom with its own current height, which need not be
  // kToolBarHeight.
  if (covered <= 0) toolBar_->setFrame(cg::Rect(0, b.height() - bar.height(), b.width(), bar.height()));
}

// ---- the order of changes ----

void JQIMChatView::submit(std::function<void()> prepare, Change apply) {
  // Counts changes submitted but not yet applied; the matching decrement runs on the main queue
  // just before the change is applied.
  ++pending_;
  std::weak_ptr<JQIMChatView> weak = std::static_pointer_cast<JQIMChatView>(shared_from_this());
  // Even a change without a prepare step passes through the serial queue. Going straight to the
  // main queue would let it overtake earlier changes that are still being prepared.
  gcd::async(messageQueue_, [weak, prepare = std::move(prepare), apply = std::move(apply)] {
    if (prepare) prepare();
    // The view is looked up only here, on the main queue, so a queued change does not keep a
    // closed chat alive. If the view has gone, the change is dropped.
    gcd::async(gcd::mainQueue(), [weak, apply] {
      auto self = weak.lock();
      if (!self) return;
      --self->pending_;
      apply(*self);
    });
  });
}

// Counts the rows that are not time rows, which is the figure compared with the size of a history
// answer.
int64_t JQIMChatView::messageRowCount() const {
  return static_cast<int64_t>(std::count_if(dataSource_.begin(), dataSource_.end(), [](const JQIMChatRow& r) {
    return !r.isTime();
  }));
}

// Matches the object itself, not its id; gives -1 when no row holds it. rowOfMessage is the
// variant that falls back to the id.
int64_t JQIMChatView::rowOf(const JQIMMessage* msg) const {
  for (size_t i = 0; i < dataSource_.size(); ++i)
    if (dataSource_[i].msg.get() == msg) return static_cast<int64_t>(i);
  return -1;
}

// Waits for the serial queue, so the answer includes the prepare steps submitted before the call.
// Calling it from inside a prepare step would make the queue wait for itself.
ns::Date JQIMChatView::chatTagDate() const {
  ns::Date d{};
  gcd::sync(messageQueue_, [&] { d = *chatTagDate_; });
  return d;
}

// Rows out of range are ignored, so the -1 of a failed lookup can be passed in directly.
void JQIMChatView::reloadRow(int64_t row) {
  if (row < 0 || row >= static_cast<int64_t>(dataSource_.size())) return;
  ui::View::performWithoutAnimation(
      [&] { tableView_->reloadRowsAtIndexPaths({ui::IndexPath{0, row}}, ui::TableViewRowAnimation::None); });
}

void JQIMChatView::scrollToBottom() {
  if (dataSource_.empty()) return;
  // Lays out first, so that the scroll target is computed from the current rows and not from those
  // before the last reload.
  tableView_->layoutIfNeeded();
  tableView_->scrollToRowAtIndexPath({0, static_cast<int64_t>(dataSource_.size()) - 1},
                                     ui::TableViewScrollPosition::Bottom, false);
}

// ---- rows and time rows ----

std::optional<std::string> JQIMChatView::timeRowBefore(const JQIMMessage& msg, ns::Date& chatTagDate) {
  const std::string time = msg.time();
  auto d = JQIMDateHelper::stringToDate(time);
  // A message whose time cannot be read gets no time row and leaves the tag as it was, so the next
  // one is measured from the last good time.
  if (!d) return std::nullopt;
  // The distance is measured from the last time row, not from the previous message. With messages
  // 0.6 of kTimeGap apart, the first gets a row, the second (0.6) none, and the third (1.2) one
  // again, which then becomes the new tag.
  const double gap = d->secondsSince1970 - chatTagDate.secondsSince1970;
  // Both signs count, because a rebuild with older history starts while the tag still stands at a
  // newer time. A distance of exactly kTimeGap gives no row.
  if (gap <= kTimeGap && gap >= -kTimeGap) return std::nullopt;
  chatTagDate = *d;
  return JQIMDateHelper::formattedTime(time).value_or("");
}

// Turns messages into rows in the order given, putting a time row before a message where one is
// due, and moves the tag forward as it goes. Touches no view state, so it can run on the serial
// queue.
JQIMChatRows JQIMChatView::buildRows(const JQIMMessageList& msgs, ns::Date& chatTagDate) {
  JQIMChatRows rows;
  // Leaves room for one time row to every two messages: 20 messages reserve 30 rows. More time
  // rows than that only cost a reallocation.
  rows.reserve(msgs.size() + msgs.size() / 2);
  for (const auto& m : msgs) {
    if (!m) continue;
    if (auto time = timeRowBefore(*m, chatTagDate)) rows.push_back({std::move(*time), nullptr});
    rows.push_back({std::string(), m});
  }
  return rows;
}

void JQIMChatView::appendLive(const JQIMMessageRef& msg, bool goBottom) {
  // A live message far from the last time row gets its own, as a rebuild would give it.
  auto time = std::make_shared<std::optional<std::string>>();
  // The prepare step gets the tag and a holder for its result instead of the view. The holder is
  // filled on the serial queue and read afterwards on the main one.
  auto tag = chatTagDate_;
  submit([time, tag, msg] { *time = timeRowBefore(*msg, *tag); },
         [time, msg, goBottom](JQIMChatView& self) {
           if (*time) self.dataSource_.push_back({std::move(**time), nullptr});
           self.dataSource_.push_back({std::string(), msg});
           self.tableView_->reloadData();
           // The list scrolls to its end for sent and received messages alike. The flag decides
           // about later reloads: while it is set, tableViewDidReloadData scrolls down after each
           // of them.
           if (goBottom) self.isNeedGoBootom_ = true;
           self.scrollToBottom();
         });
}

// With messages, replaces all rows and goes to the end. With none, empties the list and asks the
// delegate for a first page of history.
void JQIMChatView::reloadList(const std::optional<JQIMMessageList>& msgs, bool) {
  if (!msgs || msgs->empty()) {
    submit(nullptr, [](JQIMChatView& self) {
      self.dataSource_.clear();
      self.heights_.clear();
      self.tableView_->reloadData();
      auto d = self.delegate();
      if (!d) return;
      std::weak_ptr<JQIMChatView> weak = std::static_pointer_cast<JQIMChatView>(self.shared_from_this());
      // The count is the total wanted, not the number of extra messages, since the answer replaces
      // the whole list.
      d->requestMoreHistoryMessagecount(self.messageRowCount() + kPageSize, [weak](const JQIMMessageList& answer) {
        auto me = weak.lock();
        if (!me) return;
        me->isNeedGoBootom_ = false;
        me->submit(nullptr, [answer](JQIMChatView& s) {
          // Only an answer longer than what is shown brings anything new. If it is not longer, the
          // rows stay and the header is told that no more history is left.
          const bool more = s.messageRowCount() < static_cast<int64_t>(answer.size());
          if (more) s.reloadHistoryList(answer);
          s.refreshHeader_->setHaveMoreHistoryData(more);
        });
      });
    });
    return;
  }
  auto rows = std::make_shared<JQIMChatRows>();
  auto tag = chatTagDate_;
  JQIMMessageList list = *msgs;
  submit([rows, tag, list] { *rows = buildRows(list, *tag); },
         [rows](JQIMChatView& self) {
           self.dataSource_ = std::move(*rows);
           // Heights are keyed by message address. A new message could be allocated where a
           // dropped one was and would inherit its height, so the cache is emptied with the rows.
           self.heights_.clear();
           self.tableView_->reloadData();
           if (!self.dataSource_.empty()) {
             self.isNeedGoBootom_ = true;
             self.scrollToBottom();
           }
         });
}

// Replaces the rows with a longer history while keeping the reader's place, where reloadList would
// jump to the end.
void JQIMChatView::reloadHistoryList(const JQIMMessageList& msgs) {
  auto rows = std::make_shared<JQIMChatRows>();
  auto tag = chatTagDate_;
  JQIMMessageList list = msgs;
  submit([rows, tag, list] { *rows = buildRows(list, *tag); },
         [rows](JQIMChatView& self) {
           auto& table = *self.tableView_;
           // Settles pending layout before measuring; otherwise the old height and offset would
           // not belong to the same state of the list.
           table.layoutIfNeeded();
           const double h0 = table.contentSize().height;
           const cg::Point before = table.contentOffset();
           self.dataSource_ = std::move(*rows);
           self.heights_.clear();
           table.reloadData();
           table.layoutIfNeeded();
           // The rows that were on screen stay where they were; the older ones lie above.
           const double h1 = table.contentSize().height;
           const double bottom = std::max(-table.contentInset().top,
                                          h1 + table.contentInset().bottom - table.bounds().height());
           // Moves the offset by the height that was added. At offset 0 with the content growing
           // from 1000 to 1800, the new offset is 800, so the same rows stay in view. The limit
           // prevents scrolling past the end.
           table.setContentOffset(cg::Point(0, std::min(before.y + (h1 - h0), bottom)));
         });
}

// Called by the refresh header. The header's end of refresh is queued like any other change, so it
// comes after the changes submitted before the answer.
void JQIMChatView::loadMoreHistory() {
  auto d = delegate();
  if (!d) return;
  std::weak_ptr<JQIMChatView> weak = std::static_pointer_cast<JQIMChatView>(shared_from_this());
  // Messages against messages: the time rows are no history.
  d->requestMoreHistoryMessagecount(messageRowCount() + kPageSize, [weak](const JQIMMessageList& answer) {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before the reload is submitted, because a set flag would make tableViewDidReloadData
    // scroll to the newest message.
    self->isNeedGoBootom_ = false;
    self->submit(nullptr, [answer](JQIMChatView& s) {
      // With 20 messages shown, an answer of 35 is taken over and more history is assumed to
      // remain; an answer of 20 leaves the list alone and marks the history as exhausted.
      const bool more = s.messageRowCount() < static_cast<int64_t>(answer.size());
      if (more) s.reloadHistoryList(answer);
      s.refreshHeader_->setHaveMoreHistoryData(more);
      s.refreshHeader_->endRefresh();
    });
  });
}

// ---- outgoing ----

JQIMMessageRef JQIMChatView::getMsgObject(const std::string& text, bool isSender) {
  // Sets neither an id nor a time, which is why lookups by object come before lookups by id.
  auto m = std::make_shared<JQIMMessage>();
  m->setText(text);
  m->setIsSender(isSender);
  return m;
}

void JQIMChatView::sendTxt(const std::string& text) { sendMessage(getMsgObject(text, true)); }

bool JQIMChatView::sendLocation(const std::shared_ptr<JQIMLocationMessage>& location) {
  if (!location) return false;
  location->setIsSender(true);
  sendMessage(location);
  return true;
}

// The common way out for text, location, pictures, recordings and menu commands. The delegate is
// handed the message at once, while its row waits its turn in the queue. Null is ignored, so
// callers may pass the result of a failed cast.
void JQIMChatView::sendMessage(const JQIMMessageRef& msg) {
  if (!msg) return;
  if (auto d = delegate()) d->sendMessage(msg);
  // Service menu commands travel without a row.
  if (msg->isOrder()) return;
  if (auto login = JQIMSDKHelper::getLoginUserName()) msg->setFromUser(*login);
  appendLive(msg, true);
}

// Sends one message per photo in the order of the selection. A payload of another type sends
// nothing, and empty entries are skipped.
void JQIMChatView::imageSelected(const ns::Value& photos) {
  auto list = std::dynamic_pointer_cast<JQIMPhotoArray>(asObject(photos));
  if (!list) return;
  for (const auto& photo : list->items) {
    if (!photo) continue;
    auto m = std::make_shared<JQIMImageMessage>();
    m->setIsSender(true);
    m->setThumbImage(photo->thumbImage());
    m->setOriginImage(photo->originImage());
    sendMessage(m);
  }
}

// Sends the key as an order, so no row appears in the list; the short tip is the only sign that
// the command went out.
void JQIMChatView::menuBarOnclick(const std::string& key) {
  auto m = std::make_shared<JQIMMessage>();
  m->setText(key);
  m->setIsOrder(true);
  m->setIsSender(true);
  sendMessage(m);
  // While a tip is still up, further commands are sent but add no second tip. The weak reference
  // empties once the tip has been removed and released.
  if (tip_.lock()) return;
  const cg::Rect b = bounds();
  // Centred and 15 points above the bar: a view 320 wide puts the tip, 150 wide, at x 85.
  auto tip = std::make_shared<JQIMAcceptOrderTip>(
      cg::Rect((b.width() - 150) / 2, b.height() - kToolBarHeight - 35 - 15, 150, 35));
  addSubview(tip);
  bringSubviewToFront(tip.get());
  tip_ = tip;
  // The tip goes with its time whatever follows; the next command makes a new one.
  gcd::after(std::chrono::milliseconds(1500), gcd::mainQueue(), [tip] { tip->removeFromSuperview(); });
}

// Reports the score stored in the message to the service and, once that succeeds, refreshes the
// cell and the row and stores the message. Nothing is sent without a message or without the saved
// session dictionary.
void JQIMChatView::doSendScore(const std::shared_ptr<JQIMKeFuEvaluateView>& view) {
  if (!view || !view->message()) return;
  auto session = JQIMInterfaceHelper::sharedInstance()->valueForKeyData(kJQIMKefuUserDataKey);
  if (!session || !session->isDictionary()) return;
  const ns::Dictionary& s = session->dictionary();
  JQIMMessageRef msg = view->message();
  auto text = [&s](const char* key) -> std::optional<std::string> { return s.get(key).stringValue(); };
  std::weak_ptr<JQIMChatView> weak = std::static_pointer_cast<JQIMChatView>(shared_from_this());
  // The bubble may be gone by the time the service answers, so it is held weakly; the message is
  // held strongly because the row and the store still need it.
  std::weak_ptr<JQIMKeFuEvaluateView> weakView = view;
  JQIMInterfaceHelper::evaluationSatisfaction(
      text("sessionid"), text("sid"), text("cid"), msg->extValue("scoreLevel").stringValue(), std::string(),
      text("toPuid"), JQIMSDKManager::getLoginUserPuid(), msg->messageId(),
      [weak, weakView, msg](int64_t code, const std::string&) {
        // The answer does its work on the main queue, since it touches views and the row list.
        gcd::async(gcd::mainQueue(), [weak, weakView, msg, code] {
          if (code != 0) {
            JQIMLayerUtils::instance()->showTip("评价失败!");
            return;
          }
          auto self = weak.lock();
          if (!self) return;
          // Climbs from the bubble to the cell around it, so the visible cell shows the new state
          // without waiting for the queued row reload.
          if (auto v = weakView.lock())
            for (ui::View* p = v->superviewPtr(); p; p = p->superviewPtr())
              if (auto* cell = dynamic_cast<JQIMChatViewCell*>(p)) {
                cell->setMessage(msg);
                break;
              }
          // The row of that message now (the list may have moved since the tap).
          self->submit(nullptr, [msg](JQIMChatView& me) {
            const int64_t row = me.rowOf(msg.get());
            if (row >= 0) {
              me.dataSource_[static_cast<size_t>(row)].msg = msg;
              me.reloadRow(row);
            }
          });
          if (auto store = JQIMDBManager::shareInstance()) store->updateMsgExt(msg);
        });
      });
}

// ---- incoming and state ----

void JQIMChatView::receiveMsg(const JQIMMessageRef& msg) {
  if (!msg) return;
  appendLive(msg, false);
}

// Finds the first row with the same id and redraws it. The message may be a different object from
// the one listed, in which case it takes its place; an id that is not listed changes nothing.
void JQIMChatView::updateMsg(const JQIMMessageRef& msg) {
  if (!msg) return;
  submit(nullptr, [msg](JQIMChatView& self) {
    for (size_t i = 0; i < self.dataSource_.size(); ++i) {
      auto& row = self.dataSource_[i];
      if (row.isTime() || row.msg->messageId() != msg->messageId()) continue;
      if (row.msg != msg) {
        // The replacing object takes over the size already stored on the old one.
        msg->setSize(row.msg->size());
        if (auto h = self.heights_.find(row.msg.get()); h != self.heights_.end()) {
          self.heights_[msg.get()] = h->second;
          self.heights_.erase(h);
        }
        row.msg = msg;
      }
      self.reloadRow(static_cast<int64_t>(i));
      return;
    }
  });
}

// Tries the object first and the id second, so a listed message finds its own row even if another
// row carries the same id.
int64_t JQIMChatView::rowOfMessage(const JQIMMessage& msg) const {
  if (const int64_t row = rowOf(&msg); row >= 0) return row;
  for (size_t i = 0; i < dataSource_.size(); ++i)
    if (!dataSource_[i].isTime() && dataSource_[i].msg->messageId() == msg.messageId()) return static_cast<int64_t>(i);
  return -1;
}

// A time row ("HH:mm", "昨天HH:mm", "MM-dd HH:mm"), not a notice line shown the same way.
static bool JQIMChatIsTimeLabel(const JQIMChatRow& row) {
  // Withdrawn messages leave rows that also have no message, so the text decides: "昨天08:15" and
  // "10-01 08:15" match, a sentence does not. The pattern is static and therefore built once.
  static const std::regex kTime(R"(^(昨天)?(\d\d-\d\d( \d\d:\d\d)?|\d\d:\d\d)$)");
  return row.isTime() && std::regex_match(row.time, kTime);
}

void JQIMChatView::removeMsg(const JQIMMessageRef& msg) {
  if (!msg) return;
  submit(nullptr, [msg](JQIMChatView& self) {
    const int64_t row = self.rowOfMessage(*msg);
    if (row < 0) return;
    // Has to come before the row is erased, since the cache key is the address of the message held
    // in that row.
    self.heights_.erase(self.dataSource_[static_cast<size_t>(row)].msg.get());
    self.dataSource_.erase(self.dataSource_.begin() + row);
    std::vector<ui::IndexPath> gone{ui::IndexPath{0, row}};
    // Its time row goes with it when no message is left under that time.
    auto& rows = self.dataSource_;
    const size_t at = static_cast<size_t>(row);
    // With a time row at 0 and its only message at 1, removing the message leaves index 1 equal to
    // the size, so row 0 goes too. If another message follows, the time row stays for it.
    if (at > 0 && JQIMChatIsTimeLabel(rows[at - 1]) && (at == rows.size() || JQIMChatIsTimeLabel(rows[at]))) {
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at - 1));
      // Both indexes count from the list as it was before the removal, which is how a table
      // expects a batch of deletions: rows 0 and 1 in that example.
      gone = {ui::IndexPath{0, row - 1}, ui::IndexPath{0, row}};
    }
    auto& table = *self.tableView_;
    table.deleteRowsAtIndexPaths(gone, ui::TableViewRowAnimation::Fade);
    // The newest row gone from the bottom: the list comes down to its new end, not blank
    // below until dragged.
    table.layoutIfNeeded();
    const double bottom = std::max(-table.contentInset().top,
                                   table.contentSize().height + table.contentInset().bottom - table.bounds().height());
    // Moves the list only when it stands beyond its new end; someone reading further up keeps
    // their place.
    if (table.contentOffset().y > bottom) table.setContentOffset(cg::Point(table.contentOffset().x, bottom));
  });
}

// Keeps the row and swaps the message for a line of text, so no row index shifts. The height goes
// from the cache first, while the row still holds the message that is its key.
void JQIMChatView::withdrawMsg(const JQIMMessageRef& msg, const std::string& notice) {
  if (!msg) return;
  submit(nullptr, [msg, notice](JQIMChatView& self) {
    const int64_t row = self.rowOfMessage(*msg);
    if (row < 0) return;
    auto& r = self.dataSource_[static_cast<size_t>(row)];
    self.heights_.erase(r.msg.get());
    r = JQIMChatRow{notice, nullptr};
    self.reloadRow(row);
  });
}

void JQIMChatView::setMenusArray(const JQIMMenuBar::Items& items) {
  menusArray_ = items;
  toolBar_->setMenusArray(items);
  // An empty list clears the menus but leaves the bar's type as it is.
  if (!items.empty()) toolBar_->setTooBarType(1);
}

void JQIMChatView::resignInputFirstResponder() { toolBar_->resignInputFirstResponder(); }

// ---- edit menu ----

void JQIMChatView::showMenu(const JQIMMessageRef& msg, const std::shared_ptr<ui::View>& view) {
  // A message still being sent gets no menu, so it can be neither deleted nor sent again until its
  // state changes.
  if (!msg || !view || msg->state() == JQIMMsgStateSending) return;
  selectMessage_ = msg;
  auto& menu = ui::MenuController::sharedMenuController();
  // Empties the shared menu's items, so the pushes below start from nothing. It leaves
  // selectMessage_ alone, which is why the selection can be set before it.
  menuCtrlWillHide();
  std::weak_ptr<JQIMChatView> weak = std::static_pointer_cast<JQIMChatView>(shared_from_this());
  // Each item holds its own weak copy of the view, because the shared menu can outlive this chat.
  auto item = [&weak](const char* title, void (JQIMChatView::*action)()) {
    return ui::MenuItem(title, [weak, action] {
      if (auto self = weak.lock()) ((*self).*action)();
    });
  };
  menu.menuItems.push_back(item("删除", &JQIMChatView::deleteMsg));
  // Resend appears only for a failed message, and copy only for a text that has not failed; delete
  // is always offered.
  if (msg->state() == JQIMMsgStateFailed) {
    menu.menuItems.push_back(item("重发", &JQIMChatView::reSend));
  } else if (msg->type() == JQIMMsgTypeTxt) {
    menu.menuItems.push_back(item("复制", &JQIMChatView::copyMsg));
  }
  menu.setTarget({});
  menu.setTargetRect(view->bounds(), view.get());
  menu.setMenuVisible(true, true);
  auto& shown = menuView();
  // Walks a copy of the child list, since removing a view changes the list being walked.
  for (const auto& old : std::vector<ui::ViewPtr>(shown->subviews())) old->removeFromSuperview();
  constexpr double kItemWidth = 52, kMenuHeight = 34;
  double x = 4;
  for (const auto& i : menu.menuItems) {
    auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
    b->setFrame(cg::Rect(x, 0, kItemWidth, kMenuHeight));
    b->setTitle(i.title, ui::ControlStateNormal);
    b->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    if (auto* l = b->titleLabel()) l->setFont(cg::Font::systemFont(14));
    const std::string title = i.title;
    b->addTarget(this, [title](ui::Control&, const ui::Event*) {
      ui::MenuController::sharedMenuController().pressItem(title);
    }, ui::ControlEventTouchUpInside);
    shown->addSubview(b);
    x += kItemWidth;
  }
  const cg::Rect over = view->convertRectToView(view->bounds(), this);
  // The width follows from the items with a margin of 4 on each side: two buttons of 52 give 112.
  const double w = x + 4;
  // Above the bubble, unless that hides the time (or notice) row right above it: then under
  // the bubble, where that hides no time row under it (above the time row it would sit on
  // the bubble before, and read as that one's menu), else above the time row, else (no room
  // either way) over the bubble's top.
  double y = std::max(0.0, over.minY() - 40);
  const int64_t row = rowOfMessage(*msg);
  auto timeRowAt = [&](int64_t r) {
    return r >= 0 && r < static_cast<int64_t>(dataSource_.size()) && dataSource_[static_cast<size_t>(r)].isTime()
               ? std::optional<cg::Rect>(tableView_->convertRectToView(tableView_->rectForRowAtIndexPath({0, r}), this))
               : std::nullopt;
  };
  // Tests for overlap between the menu and a row; edges that only touch do not count, and a
  // missing row is never hidden.
  auto hides = [&](const std::optional<cg::Rect>& r, double top) {
    return r && top < r->maxY() && top + kMenuHeight > r->minY();
  };
  if (const auto timeRow = row > 0 ? timeRowAt(row - 1) : std::nullopt; hides(timeRow, y)) {
    const cg::Rect list = tableView_->convertRectToView(tableView_->bounds(), this);
    // For a bubble from 120 to 180 the menu starts at 80 and covers a time row from 85 to 115. It
    // then tries 186 below the bubble, and if that does not fit, 49 above the time row.
    const double above = timeRow->minY() - kMenuHeight - 2, under = over.maxY() + 6;
    if (under + kMenuHeight <= list.maxY() && !hides(timeRowAt(row + 1), under)) {
      y = under;
    } else {
      y = above >= list.minY() ? above : over.minY() + 4;
    }
  }
  // Centred on the bubble but kept 4 points from the sides: 320 wide with a menu of 112 allows x
  // from 4 to 204. The inner maximum keeps the upper limit from falling below the lower one, which
  // std::clamp requires.
  shown->setFrame(
      cg::Rect(std::clamp(over.midX() - w / 2, 4.0, std::max(4.0, bounds().width() - w - 4)), y, w, kMenuHeight));
  shown->setHidden(false);
  bringSubviewToFront(shown.get());
}

// Made at first use and then reused for every message, hidden in between.
const std::shared_ptr<ui::View>& JQIMChatView::menuView() {
  if (!menuView_) {
    menuView_ = std::make_shared<ui::View>();
    menuView_->setBackgroundColor(cg::Color(0.1, 0.1, 0.1, 0.9));
    menuView_->layer()->setCornerRadius(6);
    menuView_->setClipsToBounds(true);
    menuView_->setHidden(true);
    addSubview(menuView_);
  }
  return menuView_;
}

void JQIMChatView::copyMsg() {
  if (!selectMessage_) return;
  if (auto text = selectMessage_->text(); text && !text->empty()) ui::Pasteboard::generalPasteboard().setString(*text);
  selectMessage_.reset();
  menuCtrlWillHide();
}

void JQIMChatView::deleteMsg() {
  // Takes the selection out first, so a second press finds nothing and does no harm.
  auto msg = std::exchange(selectMessage_, nullptr);
  ui::MenuController::sharedMenuController().setMenuVisible(false, true);
  menuCtrlWillHide();
  if (!msg) return;
  JQIMManager::shareInstance()->removeMessage(msg);
  if (auto d = delegate()) d->didRemoveMessage(msg);
  removeMsg(msg);
}

void JQIMChatView::reSend() {
  auto msg = std::exchange(selectMessage_, nullptr);
  menuCtrlWillHide();
  if (!msg) return;
  // Also keeps showMenu from opening on this message while the new attempt runs.
  msg->setState(JQIMMsgStateSending);
  // The bubble shows the sending state before the engine answers; a row no longer listed
  // is not touched.
  reloadRow(rowOf(msg.get()));
  tableView_->layoutIfNeeded();
  JQIMManager::shareInstance()->resendMessage(msg);
}

// Hides the drawn menu and empties the shared items but keeps the selected message, which the
// actions clear themselves.
void JQIMChatView::menuCtrlWillHide() {
  ui::MenuController::sharedMenuController().menuItems.clear();
  if (menuView_) menuView_->setHidden(true);
}

// ---- keyboard, touches, player ----

void JQIMChatView::keyBoardShow(double height, double duration) {
  const cg::Rect t = tableView_->frame();
  ui::View::animate(duration, [&] {
    tableView_->setFrame(cg::Rect(t.minX(), t.minY(), t.width(), bounds().height() - height - kToolBarHeight));
  });
  if (!dataSource_.empty()) {
    isNeedGoBootom_ = true;
    scrollToBottom();
  }
}

// Gives the table its full height back and does not scroll.
void JQIMChatView::keyBoardHide(double, double duration) {
  const cg::Rect t = tableView_->frame();
  ui::View::animate(duration, [&] {
    tableView_->setFrame(cg::Rect(t.minX(), t.minY(), t.width(), bounds().height() - kToolBarHeight));
  });
}

void JQIMChatView::touchesBegan(const ui::TouchSet& t, const ui::Event&) {
  // A touch that climbed out of the input field is the field's: closing the panel under
  // the finger would move the field away before the tap ends on it.
  const auto& field = toolBar_->input();
  // The touch position is converted to the field's own coordinates, so the test holds wherever the
  // bar currently stands.
  const bool inField = !t.empty() && field->bounds().contains(t.front()->locationInView(field.get()));
  if (!inField) toolBar_->resignInputFirstResponder();
  auto& menu = ui::MenuController::sharedMenuController();
  if (menu.isMenuVisible()) menu.setMenuVisible(false, true);
  if (menuView_) menuView_->setHidden(true);
}

void JQIMChatView::touchesMoved(const ui::TouchSet& t, const ui::Event& e) { touchesBegan(t, e); }

// Stops the player and tells the bubble as well, so it does not go on showing playback. The bubble
// is held weakly; if it has gone, only the player is stopped.
void JQIMChatView::stopCurrentAudio() {
  audioHelper_->stopPlay();
  if (auto current = currentAudio_.lock()) current->stopPlaying();
  currentAudio_.reset();
}

void JQIMChatView::audioEvent(const ns::Dictionary& info) {
  if (info.get("state").stringValue() == "play") {
    // Must come before currentAudio_ is set, or the bubble that has just started would be the one
    // told to stop. This keeps playback to one bubble at a time.
    stopCurrentAudio();
    auto bubble = std::dynamic_pointer_cast<JQIMAudioMsgView>(asObject(info.get("msgView")));
    auto msg = std::dynamic_pointer_cast<JQIMMessage>(asObject(info.get("msg")));
    currentAudio_ = bubble;
    auto media = std::dynamic_pointer_cast<JQIMMediaMessage>(msg);
    if (media && media->localUrl()) audioHelper_->play(*media->localUrl());
  } else {
    audioHelper_->stopPlay();
    currentAudio_.reset();
  }
}

// The player ended by itself, so only the bubble needs telling; how playback ended makes no
// difference here.
void JQIMChatView::audioPlayerDidFinishPlaying(bool) {
  if (auto current = currentAudio_.lock()) current->stopPlaying();
  currentAudio_.reset();
}

// ---- the table ----

int64_t JQIMChatView::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(dataSource_.size());
}

bool JQIMChatRow::isNotice() const { return msg && msg->type() == JQIMMsgTypeNotice; }

// Time rows and notices share the plain text cell, everything else gets a bubble cell. Since cells
// are reused, the label is set up in full each time.
ui::TableViewCellPtr JQIMChatView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(dataSource_.size())) return nullptr;
  const JQIMChatRow& row = dataSource_[static_cast<size_t>(ip.row)];
  if (row.isTime() || row.isNotice()) {
    auto cell = t.dequeueReusableCellWithIdentifier(kTimeCell, ip);
    auto* label = cell->textLabel();
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setFont(cg::Font::systemFont(13));
    label->setTextColor(cg::Color::gray());
    label->setText(row.isNotice() ? row.msg->text().value_or("") : row.time);
    return cell;
  }
  auto cell = JQIMChatViewCell::dequeue(t, ip, row.msg);
  if (cell) cell->setBackgroundColor(cg::Color::clear());
  return cell;
}

// Heights are measured once per message and then taken from the cache, because a table asks for
// them often. The code that drops or replaces a message has to drop its entry too.
std::optional<double> JQIMChatView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(dataSource_.size())) return kTimeRowHeight;
  const JQIMChatRow& row = dataSource_[static_cast<size_t>(ip.row)];
  if (row.isTime() || row.isNotice()) return kTimeRowHeight;
  // A score's height follows its state; others keep the measured one.
  if (row.msg->type() == JQIMMsgTypeScore) return JQIMChatViewCell::heightForRow(*row.msg);
  auto [it, made] = heights_.try_emplace(row.msg.get(), 0);
  // A height of 0 or less is not trusted as a result and is measured again at the next request.
  if (made || it->second <= 0) it->second = JQIMChatViewCell::heightForRow(*row.msg);
  return it->second;
}

void JQIMChatView::tableViewDidReloadData(JQIMTableView&) {
  if (!dataSource_.empty() && isNeedGoBootom_) scrollToBottom();
}

// Returning true ends the event here. Payloads are cast and not assumed, so one of the wrong type
// does nothing but still counts as handled.
bool JQIMChatView::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMAudioEvent") {
    if (const ns::Dictionary* d = userInfo.ifDictionary()) audioEvent(*d);
    return true;
  }
  if (name == "JQAudioRecordEvent") {
    // Playback stops when recording starts; the check leaves the player alone when no bubble is
    // playing.
    if (currentAudio_.lock()) stopCurrentAudio();
    return true;
  }
  if (name == "JQIMImageSelectedEvent") {
    imageSelected(userInfo);
    return true;
  }
  if (name == "JQAudioSendEvent" || name == "JQIMSendPhotoEvent" || name == "JQIMVideoSelectedEvent") {
    sendMessage(std::dynamic_pointer_cast<JQIMMessage>(asObject(userInfo)));
    return true;
  }
  if (name == "JQIMSendLocationEvent") {
    ::routerEventWithName(*this, "JQIMLocationClickEvent", ns::Value());
    return true;
  }
  if (name == "JQIMMsgLongPress") {
    if (const ns::Dictionary* d = userInfo.ifDictionary())
      showMenu(std::dynamic_pointer_cast<JQIMMessage>(asObject(d->get("msg"))),
               std::dynamic_pointer_cast<ui::View>(asObject(d->get("view"))));
    return true;
  }
  if (name == "JQIMMenuBarOnclickEvent") {
    menuBarOnclick(userInfo.stringValue());
    return true;
  }
  if (name == "JQIMToScoreEvent") {
    doSendScore(std::dynamic_pointer_cast<JQIMKeFuEvaluateView>(asObject(userInfo)));
    return true;
  }
  // The leading :: calls the free function that passes the event upwards; without it this method
  // would call itself.
  return ::routerEventWithName(*this, name, userInfo);
}

void JQIMChatView::restoreDraft(const std::string& conversationId) {
  auto input = toolBar_ ? toolBar_->input() : nullptr;
  const std::string key = JQIMHelper::draftKeyOf(conversationId);
  if (!input || key.empty()) return;
  // Set even when no draft is stored, because textChanged saves nothing until a conversation is
  // known.
  draftId_ = conversationId;
  const std::string draft = JQIMCacheHelper::valueForKey(key).stringValue();
  if (draft.empty()) return;
  input->setText(draft);
  toolBar_->textDidChange();
}

void JQIMChatView::keepDraft(const std::string& conversationId) {
  auto input = toolBar_ ? toolBar_->input() : nullptr;
  const std::string key = JQIMHelper::draftKeyOf(conversationId);
  if (!input || key.empty()) return;
  // A muted group blanks the input and holds the text aside until the mute ends.
  const auto& held = toolBar_->preInputStr();
  const std::string draft = held ? held->string() : input->text();
  // An unchanged draft is not written again.
  if (JQIMCacheHelper::valueForKey(key).stringValue() == draft) return;
  // An emptied input stores a null value, so a draft that was sent or deleted does not come back.
  JQIMCacheHelper::setValue(draft.empty() ? ns::Value() : ns::Value(draft), key);
}

void JQIMChatView::textChanged() {
  // The first change starts the timer and later ones ride along, so steady typing is saved once
  // per kDraftKeepSeconds and not once per key. The text is read when the timer fires, so the
  // latest state is what gets kept.
  if (draftId_.empty() || draftDue_) return;
  draftDue_ = true;
  std::weak_ptr<JQIMChatView> weak = std::static_pointer_cast<JQIMChatView>(shared_from_this());
  gcd::after(gcd::seconds(kDraftKeepSeconds), gcd::mainQueue(), [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->draftDue_ = false;
    self->keepDraft(self->draftId_);
  });
}
