/*
 * Wraps the platform table's reload in a pair of delegate calls and guards its scrolling and
 * touches. reloadData marks a reload as pending and queues finishReload on the main queue; until
 * that runs, further reloads still reach the base table but add no calls. One flag byte holds both
 * the pending mark and which calls the delegate answers.
 */
#include "JQIMTableView.h"

#include "dispatch/Queue.h"
#include "foundation/Log.h"

JQIMTableView::JQIMTableView(const cg::Rect& frame) : ui::TableView(frame) {}

void JQIMTableView::setDelegate(std::weak_ptr<JQIMTableViewDelegate> d) {
  delegate_ = d;
  setTableDelegate(d);
  auto now = d.lock();
  // Clears the two answer bits only, so a pending reload survives a change of delegate. The
  // answers are read once, here; a delegate that changes them later has to be set again.
  flags_ &= static_cast<uint8_t>(~(kAnswersWill | kAnswersDid));
  if (now && now->answersTableViewWillReloadData()) flags_ |= kAnswersWill;
  if (now && now->answersTableViewDidReloadData()) flags_ |= kAnswersDid;
}

void JQIMTableView::reloadData() {
  ui::TableView::reloadData();
  if (flags_ & kPending) return;
  flags_ |= kPending;
  if (flags_ & kAnswersWill)
    if (auto d = delegate()) d->tableViewWillReloadData(*this);
  auto self = weak_from_this().lock();
  // Not yet owned (a reload from the constructor): nothing can be laid out before the owner
  // has it, so the reload is over now.
  if (!self) return finishReload();
  std::weak_ptr<JQIMTableView> weak = std::static_pointer_cast<JQIMTableView>(self);
  // The next turn of the main run loop: after the table laid out its new rows.
  gcd::async(gcd::mainQueue(), [weak] {
    if (auto table = weak.lock()) table->finishReload();
  });
}

void JQIMTableView::finishReload() {
  // Cleared before the call, so that a reload made inside tableViewDidReloadData starts a new
  // pair.
  flags_ &= static_cast<uint8_t>(~kPending);
  if (flags_ & kAnswersDid)
    if (auto d = delegate()) d->tableViewDidReloadData(*this);
}

void JQIMTableView::scrollToRowAtIndexPath(const ui::IndexPath& ip, ui::TableViewScrollPosition pos, bool animated) {
  // An empty table has 0 rows, so any row is refused and the logged last index is -1.
  const int64_t rows = numberOfRowsInSection(ip.section);
  if (ip.row >= 0 && ip.row < rows) {
    ui::TableView::scrollToRowAtIndexPath(ip, pos, animated);
    return;
  }
  ns::logLine("scrollToRowAtIndexPath===========" + std::to_string(ip.row) + "====" + std::to_string(rows - 1));
}

void JQIMTableView::touchesBegan(const ui::TouchSet& t, const ui::Event& e) {
  if (!isDragging())
    if (auto n = nextResponder()) n->touchesBegan(t, e);
  ui::TableView::touchesBegan(t, e);
}

void JQIMTableView::touchesMoved(const ui::TouchSet& t, const ui::Event& e) {
  if (!isDragging())
    if (auto n = nextResponder()) n->touchesMoved(t, e);
  ui::TableView::touchesMoved(t, e);
}

void JQIMTableView::touchesEnded(const ui::TouchSet& t, const ui::Event& e) {
  if (!isDragging())
    if (auto n = nextResponder()) n->touchesEnded(t, e);
  ui::TableView::touchesEnded(t, e);
}
