#pragma once
// The followed service accounts by initial letter: a row per account (picture and name) and
// the footer "%ld个公众号", or the label "暂无公众号" over an empty list. A tap hands the
// account to the delegate's toChat. Main thread.
//
//   auto list = JQIMOfficalListView::initWithFrame(view()->bounds(), screen);
//   list->reloadData(JQIMManager::shareInstance()->officialAccountImpl()->queryHistoryOfficialAccount());
#include <memory>
#include <optional>
#include <string>

#include "JQIMFriendBaseListView.h"

class JQIMOfficalListView : public JQIMFriendBaseListView {
 public:
  static std::shared_ptr<JQIMOfficalListView> initWithFrame(const cg::Rect& frame,
                                                            const std::shared_ptr<JQIMFriendSearchDelegate>& delegate);
  using JQIMFriendBaseListView::JQIMFriendBaseListView;
  std::string className() const override { return "JQIMOfficalListView"; }

  // Made on first use: gray "暂无公众号", as wide as the view and 150 points less high.
  const std::shared_ptr<ui::Label>& tipLabel();
  void reloadData(const std::optional<JQIMUserList>& users) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  std::shared_ptr<ui::Label> tipLabel_;
};
