#pragma once
// The group list's content: a search bar, then a table of two sections: the entry rows
// "新建群组" and "添加公开群", and the user's groups under a 20-point header. Typing in the
// bar drives the search overlay (JQIMGroupSearchView), which filters the same groups. Taps
// go up the responder chain as "JQIMCreateRoomSelectedEvent", "JQIMSearchPublicRoomEvent"
// and "JQIMGroupClickEvent" (with the group). Main thread.
//
//   auto list = JQIMGroupListView::initWithFrame(view()->bounds());
//   view()->addSubview(list);
//   list->setGroupsArray(JQIMManager::shareInstance()->roomImpl()->queryHistoryGroupList());
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMGroupSearchView.h"
#include "JQIMRoomDB.h"
#include "JQIMSearchBar.h"
#include "JQIMSettingItem.h"
#include "ui/TableView.h"

class JQIMGroupListView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static std::shared_ptr<JQIMGroupListView> initWithFrame(const cg::Rect& frame);
  explicit JQIMGroupListView(const cg::Rect& frame) : ui::View(frame) {}
  std::string className() const override { return "JQIMGroupListView"; }

  std::shared_ptr<JQIMSearchBar> searchBar();
  std::shared_ptr<ui::TableView> tableView();
  const std::shared_ptr<JQIMGroupSearchView>& groupSearchView();
  const std::vector<JQIMSettingItem::Ptr>& listArray() const { return listArray_; }
  const JQIMRoomList& groupsArray() const { return groupsArray_; }
  // Shows the groups and hands the same array to the overlay.
  void setGroupsArray(JQIMRoomList groups);

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t section) override {
    return section == 0 ? 0 : 20;
  }
  ui::ViewPtr viewForHeaderInSection(ui::TableView& table, int64_t section) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  std::weak_ptr<JQIMSearchBar> searchBar_;
  std::weak_ptr<ui::TableView> tableView_;
  std::vector<JQIMSettingItem::Ptr> listArray_;
  JQIMRoomList groupsArray_;
  std::shared_ptr<JQIMGroupSearchView> groupSearchView_;
};
