/*
 * Keeps a chat's rows in dataSource_, with time labels as entries of their own, and shows them in
 * a table. Loading takes two hops: labelled() builds the entries on the serial queue_, then
 * swapIn() replaces dataSource_ on the main queue. Selection mode ticks the row wrappers and
 * mirrors them in selectedDic_, from which doDeleteData() works. Long presses arrive through
 * routerEventWithName(), and showMenu() stores the pressed message in selectMessage_ for the menu
 * actions to use. Wherever rows are deleted from the table, dataSource_ is changed first, so that
 * both agree on the row count.
 */
#include "JQIMSMSChatView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "JQIMColorHelper.h"
#include "JQIMDateHelper.h"
#include "JQIMHelper.h"
#include "JQIMManager.h"
#include "JQIMRefreshFooterView.h"
#include "JQRegex.h"
#include "JQViewTheme.h"
#include "graphics/Text.h"

namespace {

constexpr const char* kTimeCell = "time";
// Matches tokens such as "[@emoji_12.png]"; at least one digit is required.
constexpr const char* kPngTokenPattern = "\\[@emoji_\\d+\\.png\\]";

// A string that gives no colour falls back to black.
cg::Color smsHex(const char* hex) { return JQIMColorHelper::stringToColor(std::string(hex)).value_or(cg::Color::black()); }

}  // namespace

// layout() calls shared_from_this(), which works only once a shared_ptr owns the view. It
// therefore cannot run in the constructor, and a view made without this factory has no table yet.
std::shared_ptr<JQIMSMSChatView> JQIMSMSChatView::initWithFrame(const cg::Rect& frame, int64_t type) {
  auto view = std::make_shared<JQIMSMSChatView>(frame, type);
  view->layout();
  return view;
}

JQIMSMSChatView::JQIMSMSChatView(const cg::Rect& frame, int64_t type) : ui::View(frame), toolBarType_(type) {
  // Serial, so labelling jobs run one at a time in the order they were posted; labelled() relies
  // on that for chatTagDate_.
  queue_ = gcd::createSerialQueue("com.vantorel.message");
}

JQIMSMSChatView::~JQIMSMSChatView() {
  auto& menu = ui::MenuController::sharedMenuController();
  // The menu controller is shared, so it is left alone unless this view still has a message picked
  // for it.
  if (selectMessage_ && menu.isMenuVisible()) menu.setMenuVisible(false);
}

void JQIMSMSChatView::layout() {
  const double w = bounds().width(), h = bounds().height();
  setBackgroundColor(smsHex("#EBEBEB"));
  addCssClass(std::static_pointer_cast<ui::View>(shared_from_this()), ".IMChatBground");
  // Type 3 gets the full height because its delete bar starts hidden; other types leave kBarHeight
  // free at the bottom.
  tableView_ = std::make_shared<JQIMTableView>(cg::Rect(0, 0, w, toolBarType_ == 3 ? h : h - kBarHeight));
  auto self = std::static_pointer_cast<JQIMSMSChatView>(shared_from_this());
  tableView_->setTableFooterView(std::make_shared<ui::View>());
  tableView_->setTableHeaderView(std::make_shared<ui::View>(cg::Rect(0, 0, w, 5)));
  tableView_->setBackgroundColor(cg::Color::clear());
  tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView_->allowsSelection = false;
  tableView_->setAutoresizingMask(ui::FlexibleWidth);
  JQIMChatViewCell::registerOn(*tableView_);
  tableView_->setDelegate(self);
  tableView_->setDataSource(self);
  addSubview(tableView_);
  // The footer's block holds the view weakly: the view owns the footer, so a strong capture would
  // keep both alive for good.
  std::weak_ptr<JQIMSMSChatView> weak = self;
  refresfooter_ = JQIMRefreshFooterView::initWithScrollView(tableView_, [weak](JQIMRefreshFooterView& footer) {
    if (auto me = weak.lock()) me->loadMore(footer);
  });
  refresfooter_->setHaveMoreData(true);
  if (toolBarType_ == 3) {
    // Added after the table, so the bar lies over the table's lower edge until dochoice() shortens
    // the table.
    deleteBtn()->setFrame(cg::Rect(0, h - kBarHeight, w, kBarHeight));
    deleteBtn()->setHidden(true);
    addSubview(deleteBtn());
  }
}

const std::shared_ptr<ui::Button>& JQIMSMSChatView::deleteBtn() {
  if (!deleteBtn_) {
    deleteBtn_ = std::make_shared<ui::Button>();
    auto line = std::make_shared<ui::View>(cg::Rect(0, 0, bounds().width(), 1));
    line->setBackgroundColor(smsHex("#e6e6e6"));
    line->setAutoresizingMask(ui::FlexibleWidth);
    deleteBtn_->addSubview(line);
    deleteBtn_->setTitle("删除", ui::ControlStateNormal);
    deleteBtn_->titleLabel()->setFont(cg::Font::systemFont(18));
    deleteBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) { doDeleteData(); },
                          ui::ControlEventTouchUpInside);
    // Calls deleteBtn() again. This ends only because deleteBtn_ is already set here; moving the
    // call above the assignment would recurse without end.
    deleteDisableStyle();
  }
  return deleteBtn_;
}

void JQIMSMSChatView::deleteNormalStyle() {
  deleteBtn()->setEnabled(true);
  deleteBtn()->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  deleteBtn()->setBackgroundColor(smsHex("#ff4646"));
}

void JQIMSMSChatView::deleteDisableStyle() {
  deleteBtn()->setEnabled(false);
  deleteBtn()->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  deleteBtn()->setBackgroundColor(cg::Color::lightGray());
}

// Labels are left out: label, A, B, label, C counts as 3, not 5.
size_t JQIMSMSChatView::messageCount() const {
  return static_cast<size_t>(std::count_if(dataSource_.begin(), dataSource_.end(), [](const auto& e) { return !e.isTime(); }));
}

// Compares addresses, so an equal message held in another object is not found. The result is a
// table row, with labels counted in.
std::optional<int64_t> JQIMSMSChatView::rowOf(const JQIMMessage& msg) const {
  for (size_t i = 0; i < dataSource_.size(); ++i)
    if (!dataSource_[i].isTime() && dataSource_[i].row->msg.get() == &msg) return static_cast<int64_t>(i);
  return std::nullopt;
}

// ---- building the rows ----

JQIMSMSEntries JQIMSMSChatView::labelled(const std::vector<std::shared_ptr<JQChatMessageModle>>& rows) {
  // Runs on queue_, since chatTagDate_ is read and written here without a lock. Null rows and rows
  // without a message are dropped, which is why later code can use row->msg of a non-label entry
  // unchecked.
  JQIMSMSEntries out;
  for (const auto& row : rows) {
    if (!row || !row->msg) continue;
    const JQIMMessageRef& msg = row->msg;
    const auto date = JQIMDateHelper::stringToDate(msg->time());
    // The distance is measured from the last label, not from the previous message. With no label
    // yet and times of 0, 50 and 110 seconds, 0 gets a label, 50 does not, and 110 does, being 110
    // from the label though only 60 from its neighbour. A message whose time cannot be parsed gets
    // a label only when there is none yet.
    if (!chatTagDate_ || (date && std::fabs(date->secondsSince1970 - chatTagDate_->secondsSince1970) > 60)) {
      out.push_back({JQIMDateHelper::formattedTime(msg->time()).value_or(""), nullptr});
      // An unparsed first time sets the mark to the epoch, so the next message with a present-day
      // time gets its own label.
      chatTagDate_ = date.value_or(JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(0));
    }
    if (msg->type() == JQIMMsgTypeTxt) {
      auto text = filterTxtMessage(ns::Value(msg->text().value_or("")));
      // The attributed text is built here, off the main queue, and kept on the message for its
      // cell.
      msg->setAttrText(text ? std::make_shared<const cg::AttributedString>(std::move(*text)) : nullptr);
    }
    out.push_back({"", row});
  }
  return out;
}

void JQIMSMSChatView::swapIn(JQIMSMSEntries entries, bool keepOffset) {
  std::weak_ptr<JQIMSMSChatView> weak = std::static_pointer_cast<JQIMSMSChatView>(shared_from_this());
  // The table and dataSource_ are touched on the main queue only. The lambda is mutable so that
  // the entries can be moved out of it instead of copied.
  gcd::async(gcd::mainQueue(), [weak, entries = std::move(entries), keepOffset]() mutable {
    auto self = weak.lock();
    if (!self) return;
    const double before = self->tableView_->contentSize().height;
    self->dataSource_ = std::move(entries);
    self->tableView_->reloadData();
    if (keepOffset) {
      // Forces the new layout, so that contentSize below reflects the new rows and not the old
      // ones.
      self->tableView_->layoutIfNeeded();
      // The offset becomes the growth in height: from 1000 to 1400 it is 400. If the content
      // shrank or stayed equal, it is 0.
      self->tableView_->setContentOffset({0, std::max(0.0, self->tableView_->contentSize().height - before)});
    }
  });
}

void JQIMSMSChatView::reloadList(const std::optional<JQIMMessageList>& messages, bool) {
  // Without a list the present rows are just redrawn; an empty list, by contrast, clears the
  // table.
  if (!messages) {
    tableView_->reloadData();
    return;
  }
  std::weak_ptr<JQIMSMSChatView> weak = std::static_pointer_cast<JQIMSMSChatView>(shared_from_this());
  gcd::async(queue_, [weak, messages = *messages] {
    auto self = weak.lock();
    if (!self) return;
    std::vector<std::shared_ptr<JQChatMessageModle>> rows;
    // Walks backwards, so the last message of the list lands in row 0, the same end where
    // receiveMsg() inserts.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
      if (!*it) continue;
      // Each reload makes new wrappers, so ticks on the old ones are not carried over, and
      // pointers in selectedDic_ no longer match any row.
      auto row = std::make_shared<JQChatMessageModle>();
      row->msg = *it;
      rows.push_back(std::move(row));
    }
    self->swapIn(self->labelled(rows), false);
  });
}

void JQIMSMSChatView::reloadHistoryList(const JQIMSMSEntries& entries) {
  std::vector<std::shared_ptr<JQChatMessageModle>> rows;
  // Old labels are dropped because labelled() sets them afresh. The wrappers are reused, so their
  // ticks and identity survive, unlike in reloadList().
  for (const auto& e : entries)
    if (!e.isTime()) rows.push_back(e.row);
  std::weak_ptr<JQIMSMSChatView> weak = std::static_pointer_cast<JQIMSMSChatView>(shared_from_this());
  gcd::async(queue_, [weak, rows = std::move(rows)] {
    if (auto self = weak.lock()) self->swapIn(self->labelled(rows), true);
  });
}

void JQIMSMSChatView::receiveMsg(const JQIMMessageRef& msg) {
  if (!msg) return;
  std::weak_ptr<JQIMSMSChatView> weak = std::static_pointer_cast<JQIMSMSChatView>(shared_from_this());
  // Goes through queue_ even for one message: an arrival posted after a reload then reaches the
  // main queue after that reload's swap and is not overwritten by it.
  gcd::async(queue_, [weak, msg] {
    if (msg->type() == JQIMMsgTypeTxt) {
      auto text = filterTxtMessage(ns::Value(msg->text().value_or("")));
      msg->setAttrText(text ? std::make_shared<const cg::AttributedString>(std::move(*text)) : nullptr);
    }
    auto row = std::make_shared<JQChatMessageModle>();
    row->msg = msg;
    gcd::async(gcd::mainQueue(), [weak, row] {
      auto self = weak.lock();
      if (!self) return;
      // Goes in at row 0 without a time label, whatever its time; a later relabelling may give it
      // one.
      self->dataSource_.insert(self->dataSource_.begin(), JQIMSMSEntry{"", row});
      self->tableView_->reloadData();
    });
  });
}

void JQIMSMSChatView::loadMore(JQIMRefreshFooterView& footer) {
  auto owner = delegate_.lock();
  // Selection mode refuses to load, since reloadList() would replace the wrappers that
  // selectedDic_ points to. The footer still has to be told to end, or it would stay refreshing.
  if (isSeletedState_ || !owner) {
    footer.endRefresh();
    return;
  }
  std::weak_ptr<JQIMSMSChatView> weak = std::static_pointer_cast<JQIMSMSChatView>(shared_from_this());
  // Messages, not rows: the labels are no messages.
  const size_t shown = messageCount();
  // Asks for a total, not for the next page: the answer is expected to hold the messages already
  // shown as well.
  owner->requestMoreHistoryMessagecount(static_cast<int64_t>(shown) + kPageStep, [weak, shown](const JQIMMessageList& all) {
    auto self = weak.lock();
    if (!self) return;
    // With 40 shown, an answer of 55 rebuilds the list, while an answer of 40 means the history is
    // exhausted and switches the footer off.
    if (all.size() > shown) {
      self->reloadList(all, true);
    } else {
      self->refresfooter_->setHaveMoreData(false);
    }
    self->refresfooter_->endRefresh();
  });
}

// ---- emoji ----

std::optional<cg::AttributedString> JQIMSMSChatView::filterTxtMessage(const ns::Value& text) {
  return filterTxtMessage(text, 15, cg::Rect(0, -6, 25, 25));
}

std::optional<cg::AttributedString> JQIMSMSChatView::filterTxtMessage(const ns::Value& text, double fontSize,
                                                                      const cg::Rect& imageBounds) {
  // A value that is not text yields nothing, and the callers then clear the message's attributed
  // text.
  const std::string* s = text.ifText();
  if (!s) return std::nullopt;
  // Only ".gif" tokens are pictures here: the ".png" ones stay text between the pieces.
  auto pngs = JQRegex::findAll(*s, kPngTokenPattern, false);
  if (!pngs || pngs->empty()) return JQIMHelper::filterTxtMessage(text, fontSize, imageBounds, false);
  cg::AttributedString out;
  size_t pos = 0;
  auto piece = [&](const std::string& part) {
    if (auto a = JQIMHelper::filterTxtMessage(ns::Value(part), fontSize, imageBounds, false)) out.append(*a);
  };
  for (const auto& m : *pngs) {
    // Matches are given in UTF-16 units, but substr() counts bytes. In "中[@emoji_1.png]" the token
    // starts at unit 1 and at byte 3, so unconverted offsets would cut characters apart.
    const size_t start = cg::utf16ToByteOffset(*s, m.start), end = cg::utf16ToByteOffset(*s, m.end);
    piece(s->substr(pos, start - pos));
    out.append(m.text);
    pos = end;
  }
  piece(s->substr(pos));
  cg::TextAttributes font;
  font.font = cg::Font::systemFont(fontSize);
  // Applied to the whole result, because the tokens were appended as bare text without a font.
  out.addAttributes(font, 0, out.length());
  return out;
}

// ---- the table ----

int64_t JQIMSMSChatView::numberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(dataSource_.size());
}

ui::TableViewCellPtr JQIMSMSChatView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  // A row beyond the data gets a blank cell instead of an out-of-range read.
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(dataSource_.size()))
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
  const JQIMSMSEntry& e = dataSource_[static_cast<size_t>(ip.row)];
  if (e.isTime()) {
    auto cell = t.dequeueReusableCellWithIdentifier(kTimeCell);
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kTimeCell);
    cell->setBackgroundColor(cg::Color::clear());
    cell->contentView()->setBackgroundColor(cg::Color::clear());
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->textLabel()->setText(e.time);
    cell->textLabel()->setTextAlignment(cg::TextAlignment::Center);
    cell->textLabel()->setFont(cg::Font::systemFont(13));
    cell->textLabel()->setTextColor(cg::Color::gray());
    return cell;
  }
  auto cell = JQIMChatViewCell::dequeue(t, ip, e.row->msg);
  cell->setBackgroundColor(cg::Color::clear());
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  // Cells are reused, so tick visibility and tick image are set every time; otherwise a cell would
  // show the state of the row it served before.
  cell->setIsShowSeleted(isSeletedState_);
  cell->choseSeletedImageState(e.row->isSeleted);
  return cell;
}

std::optional<double> JQIMSMSChatView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(dataSource_.size())) return 0.0;
  const JQIMSMSEntry& e = dataSource_[static_cast<size_t>(ip.row)];
  if (e.isTime()) return 20.0;
  const cg::Size cached = e.row->msg->size();
  // A height of 0 means that none is cached on the message, so it is worked out.
  return cached.height != 0 ? cached.height : JQIMChatViewCell::heightForRow(*e.row->msg);
}

std::optional<bool> JQIMSMSChatView::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  // Labels cannot be swiped away by themselves; removeEntryAt() takes them along with their last
  // message.
  return ip.row >= 0 && ip.row < static_cast<int64_t>(dataSource_.size()) && !dataSource_[static_cast<size_t>(ip.row)].isTime();
}

// Removes a message, and its label too when the group would be left empty. In label, A, B, label,
// C, removing A (row 1) or B (row 2) takes one row, while removing C (row 4) takes rows 3 and 4.
// The row must be in range and must not be a label; commitEditingStyle() checks both.
void JQIMSMSChatView::removeEntryAt(int64_t row, bool withAnimation) {
  const auto anim = withAnimation ? ui::TableViewRowAnimation::Automatic : ui::TableViewRowAnimation::None;
  const int64_t n = static_cast<int64_t>(dataSource_.size());
  const bool labelAbove = row > 0 && dataSource_[static_cast<size_t>(row - 1)].isTime();
  // The test for the last row comes first and keeps row + 1 from being read past the end.
  const bool lastOfGroup = row == n - 1 || dataSource_[static_cast<size_t>(row + 1)].isTime();
  if (labelAbove && lastOfGroup) {
    dataSource_.erase(dataSource_.begin() + row - 1, dataSource_.begin() + row + 1);
    tableView_->deleteRowsAtIndexPaths({{0, row - 1}, {0, row}}, anim);
  } else {
    dataSource_.erase(dataSource_.begin() + row);
    tableView_->deleteRowsAtIndexPaths({{0, row}}, anim);
  }
}

void JQIMSMSChatView::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, const ui::IndexPath& ip) {
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(dataSource_.size())) return;
  const JQIMSMSEntry e = dataSource_[static_cast<size_t>(ip.row)];
  if (e.isTime()) return;
  JQIMManager::shareInstance()->removeMessage(e.row->msg);
  // Must leave the selection too, or doDeleteData() would remove the same message a second time.
  std::erase(selectedDic_, e.row);
  removeEntryAt(ip.row, true);
}

void JQIMSMSChatView::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  t.deselectRowAtIndexPath(ip, false);
  if (!isSeletedState_ || ip.row < 0 || ip.row >= static_cast<int64_t>(dataSource_.size())) return;
  const JQIMSMSEntry& e = dataSource_[static_cast<size_t>(ip.row)];
  if (e.isTime()) return;
  e.row->isSeleted = !e.row->isSeleted;
  // A row off screen has no cell. The tick lives in the wrapper, and cellForRowAtIndexPath() draws
  // it when the row appears.
  if (auto cell = std::dynamic_pointer_cast<JQIMChatViewCell>(t.cellForRowAtIndexPath(ip)))
    cell->choseSeletedImageState(e.row->isSeleted);
  cellClickAction(e.row->isSeleted, e.row);
}

// ---- the selection mode ----

void JQIMSMSChatView::cellClickAction(bool ticked, const std::shared_ptr<JQChatMessageModle>& row) {
  if (!row) return;
  // Erasing first keeps each wrapper in the list at most once, even if it is ticked twice.
  // Unticking greys the button only when no other tick remains.
  std::erase(selectedDic_, row);
  if (ticked) {
    deleteNormalStyle();
    selectedDic_.push_back(row);
  } else if (selectedDic_.empty()) {
    deleteDisableStyle();
  }
}

// Leaves isSeletedState_ and the button's style to the caller.
void JQIMSMSChatView::clearSelection() {
  selectedDic_.clear();
  for (const auto& e : dataSource_)
    if (!e.isTime()) e.row->isSeleted = false;
  isSeleteAll_ = false;
}

void JQIMSMSChatView::dochoice(const std::function<void(bool)>& block) {
  // The block receives the opposite of the current mode, but this method never stores it.
  // Everything below reads isSeletedState_ after the block has run, so the block has to set it:
  // from false it gets true, and once that is stored the table shrinks and the bar appears.
  if (block) block(!isSeletedState_);
  cg::Rect frame = tableView_->frame();
  if (isSeletedState_) {
    // Entering takes kBarHeight off and leaving adds it back, so the two must alternate or the
    // table's height drifts.
    frame.size.height -= kBarHeight;
  } else {
    frame.size.height += kBarHeight;
    clearSelection();
    deleteDisableStyle();
  }
  tableView_->setFrame(frame);
  const bool show = isSeletedState_;
  auto bar = deleteBtn();
  ui::View::animate(0.5, [bar, show] { bar->setHidden(!show); });
  tableView_->reloadData();
}

void JQIMSMSChatView::dochoiceAll(const std::function<void(bool)>& block) {
  // Follows the flag, not the ticks: if every row was ticked by hand, the flag is still false and
  // the first call ticks them all again.
  const bool tick = !isSeleteAll_;
  selectedDic_.clear();
  for (size_t i = 0; i < dataSource_.size(); ++i) {
    const JQIMSMSEntry& e = dataSource_[i];
    if (e.isTime()) continue;
    e.row->isSeleted = tick;
    if (auto cell = std::dynamic_pointer_cast<JQIMChatViewCell>(tableView_->cellForRowAtIndexPath({0, static_cast<int64_t>(i)})))
      cell->choseSeletedImageState(tick);
    cellClickAction(tick, e.row);
  }
  isSeleteAll_ = tick;
  if (!tick) selectedDic_.clear();
  if (block) block(tick);
  // Decided after the loop because a table without messages never reaches cellClickAction();
  // ticking all of nothing must still leave the button disabled.
  if (selectedDic_.empty()) {
    deleteDisableStyle();
  } else {
    deleteNormalStyle();
  }
}

void JQIMSMSChatView::doDeleteData() {
  if (selectedDic_.empty()) return;
  // The rows are found now, by wrapper: arrivals since the ticks moved them.
  std::vector<int64_t> rows;
  for (const auto& row : selectedDic_) {
    JQIMManager::shareInstance()->removeMessage(row->msg);
    for (size_t i = 0; i < dataSource_.size(); ++i)
      if (dataSource_[i].row == row) rows.push_back(static_cast<int64_t>(i));
  }
  // Sorted for the reverse walk below, as selectedDic_ is in ticking order.
  std::sort(rows.begin(), rows.end());
  tableView_->beginUpdates();
  std::vector<ui::IndexPath> paths;
  // Erases from the bottom up so that the remaining indices stay valid: with rows 2 and 5, erasing
  // 2 first would move 5 to 4. The paths keep the numbers from before the deletion, as a batch
  // delete expects.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    dataSource_.erase(dataSource_.begin() + *it);
    paths.push_back({0, *it});
  }
  tableView_->deleteRowsAtIndexPaths(paths, ui::TableViewRowAnimation::Automatic);
  tableView_->endUpdates();
  cg::Rect frame = tableView_->frame();
  // Gives back the height that dochoice() took for the bar, since this also ends selection mode.
  frame.size.height += kBarHeight;
  tableView_->setFrame(frame);
  // Only now, because the loop above found its rows through selectedDic_.
  clearSelection();
  deleteDisableStyle();
  auto bar = deleteBtn();
  ui::View::animate(0.5, [bar] { bar->setHidden(true); });
  isSeletedState_ = false;
  // Only message rows were erased, so labels may stand without messages; relabelling drops those.
  reloadHistoryList(dataSource_);
  // Starts at this view, which does not take the name and hands it up the chain. Handlers run
  // before the relabelled rows are swapped in, as that waits for the main queue.
  JQIMRouterEvent(*this, "Delete_Msg");
}

// ---- the long-press menu ----

void JQIMSMSChatView::showMenu(const JQIMMessageRef& msg, const std::shared_ptr<ui::View>& view) {
  // A message still being sent gets no menu, so it can be neither deleted nor resent from here
  // meanwhile.
  if (!msg || msg->state() == JQIMMsgStateSending) return;
  selectMessage_ = msg;
  auto& menu = ui::MenuController::sharedMenuController();
  std::weak_ptr<JQIMSMSChatView> weak = std::static_pointer_cast<JQIMSMSChatView>(shared_from_this());
  // The shared menu can outlive this view, so each item holds it weakly and does nothing once it
  // is gone.
  auto item = [weak](std::string title, void (JQIMSMSChatView::*op)()) {
    return ui::MenuItem(std::move(title), [weak, op] {
      if (auto self = weak.lock()) ((*self).*op)();
    });
  };
  menu.menuItems.clear();
  menu.menuItems.push_back(item("删除", &JQIMSMSChatView::deleteMsg));
  // A failed message offers delete and resend, even if it is text; other text offers delete and
  // copy; the rest offer delete only.
  if (msg->state() == JQIMMsgStateFailed) {
    menu.menuItems.push_back(item("重发", &JQIMSMSChatView::reSend));
  } else if (msg->type() == JQIMMsgTypeTxt) {
    menu.menuItems.push_back(item("复制", &JQIMSMSChatView::copyMsg));
  }
  menu.setTarget(weak);
  if (view) menu.setTargetRect(view->bounds(), view.get());
  menu.setMenuVisible(true, true);
}

void JQIMSMSChatView::copyMsg() {
  if (selectMessage_) ui::Pasteboard::generalPasteboard().setString(selectMessage_->text().value_or(""));
  selectMessage_.reset();
}

void JQIMSMSChatView::deleteMsg() {
  ui::MenuController::sharedMenuController().setMenuVisible(false, true);
  if (!selectMessage_) return;
  JQIMManager::shareInstance()->removeMessage(selectMessage_);
  // The message may have left the table while the menu was open; it is then removed from the
  // manager only.
  if (auto row = rowOf(*selectMessage_)) {
    // Comes before the erase below, which would leave the index pointing at another row.
    std::erase(selectedDic_, dataSource_[static_cast<size_t>(*row)].row);
    dataSource_.erase(dataSource_.begin() + *row);
    tableView_->deleteRowsAtIndexPaths({{0, *row}}, ui::TableViewRowAnimation::None);
  }
  selectMessage_.reset();
}

void JQIMSMSChatView::reSend() {
  if (!selectMessage_) return;
  // Set before the row is reloaded, so the cell is rebuilt with the new state; it also keeps
  // showMenu() from opening for this message again.
  selectMessage_->setState(JQIMMsgStateSending);
  if (auto row = rowOf(*selectMessage_)) tableView_->reloadRowsAtIndexPaths({{0, *row}}, ui::TableViewRowAnimation::Fade);
  JQIMManager::shareInstance()->resendMessage(selectMessage_);
  selectMessage_.reset();
}

void JQIMSMSChatView::tableOnTouch() {
  auto& menu = ui::MenuController::sharedMenuController();
  if (menu.isMenuVisible()) menu.setMenuVisible(false, true);
}

void JQIMSMSChatView::touchesBegan(const ui::TouchSet& t, const ui::Event& e) {
  tableOnTouch();
  ui::View::touchesBegan(t, e);
}

bool JQIMSMSChatView::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMMsgLongPress") {
    // The event counts as taken even without a usable dictionary, so it never climbs further;
    // showMenu() ignores a null message.
    const ns::Dictionary* info = userInfo.ifDictionary();
    if (info) showMenu(info->get("msg").objectAs<JQIMMessage>(), info->get("view").objectAs<ui::View>());
    return true;
  }
  // Raised again at this view under another name and without the data. The second pass matches
  // neither name here and climbs on, so there is no loop, and the result tells whether a responder
  // above took it.
  if (name == "JQIMSendLocationEvent") return JQIMRouterEvent(*this, "JQIMLocationClickEvent");
  return ::routerEventWithName(*this, name, userInfo);
}
