#pragma once
// The members a mention can name, by initial letter: a row per member (picture and show
// name) and the footer "%ld位联系人", or "暂无联系人" for none. A tap hands the member to
// the delegate's toChat. Main thread.
//
//   auto list = JQIMReminListView::initWithFrame(view()->bounds(), picker);
//   list->reloadData(members);
#include <memory>
#include <optional>
#include <string>

#include "JQIMFriendBaseListView.h"

class JQIMReminListView : public JQIMFriendBaseListView {
 public:
  static std::shared_ptr<JQIMReminListView> initWithFrame(const cg::Rect& frame,
                                                          const std::shared_ptr<JQIMFriendSearchDelegate>& delegate);
  using JQIMFriendBaseListView::JQIMFriendBaseListView;
  std::string className() const override { return "JQIMReminListView"; }

  void reloadData(const std::optional<JQIMUserList>& users) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
};
