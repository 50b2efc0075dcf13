#pragma once
// The table the chat message lists are drawn on. Besides the platform's table it tells its
// delegate before a reload and again once the reload has taken effect (on the next turn of
// the main run loop, after the table laid out its new rows: the moment to scroll to the
// newest one); reloads within one turn give one pair of calls. It refuses to scroll to a
// row that does not exist (one log line "scrollToRowAtIndexPath===========<row>====<last>"),
// and hands touches that are no drag to the view behind it as well (the list view, which
// closes the keyboard), so that taps still select rows and reach the bubbles. Main thread.
//
//   table = std::make_shared<JQIMTableView>(frame);
//   table->setDelegate(listView);        // a JQIMTableViewDelegate
//   table->reloadData();                 // tableViewWillReloadData now, ...DidReloadData next turn
#include <cstdint>
#include <memory>
#include <string>

#include "ui/TableView.h"

class JQIMTableView;

// The table delegate with the two reload calls; a delegate answers the ones it says.
class JQIMTableViewDelegate : public ui::TableViewDelegate {
 public:
  virtual bool answersTableViewWillReloadData() const { return false; }
  virtual bool answersTableViewDidReloadData() const { return false; }
  virtual void tableViewWillReloadData(JQIMTableView&) {}
  virtual void tableViewDidReloadData(JQIMTableView&) {}
};

class JQIMTableView : public ui::TableView {
 public:
  explicit JQIMTableView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "JQIMTableView"; }

  void setDelegate(std::weak_ptr<JQIMTableViewDelegate> d);
  std::shared_ptr<JQIMTableViewDelegate> delegate() const { return delegate_.lock(); }
  void reloadData() override;
  // Delivers the did-reload call; reloadData schedules it.
  void finishReload();
  void scrollToRowAtIndexPath(const ui::IndexPath& ip, ui::TableViewScrollPosition pos, bool animated) override;
  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override;
  void touchesMoved(const ui::TouchSet& t, const ui::Event& e) override;
  void touchesEnded(const ui::TouchSet& t, const ui::Event& e) override;

  bool reloadPending() const { return (flags_ & kPending) != 0; }

 private:
  static constexpr uint8_t kAnswersWill = 1, kAnswersDid = 2, kPending = 4;
  std::weak_ptr<JQIMTableViewDelegate> delegate_;
  uint8_t flags_ = 0;
};
