#pragma once
// "黑名单": the stored users on the login user's black list (the shield flag, for the user
// type the engine configuration names "default"), each once by its name, in editing mode
// at once; deleting a row (its "移除" button) clears the user's shield flag in the store and
// takes the row out. Nothing goes to a server. Main thread.
//
//   nav->pushViewController(std::make_shared<JQIMBlackListCtrl>(), true);
#include <memory>
#include <string>

#include "JQIMRecords.h"
#include "JQIMUserDB.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMBlackListCtrl : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  JQIMBlackListCtrl();
  std::string className() const override { return "JQIMBlackListCtrl"; }
  void loadView() override;
  void viewWillLayoutSubviews() override;

  const JQIMUserList& dataSource() const { return dataSource_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(dataSource_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  bool implementsCommitEditingStyle() const override { return true; }
  void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style, const ui::IndexPath& ip) override;
  // The user's show name; for a user stored without one, the name its conversation carries.
  static std::string showName(const JQIMUser& user);
  // The row of that user deleted, as its "移除" does.
  void removeUser(const std::string& userId);

 private:
  JQIMUserList dataSource_;
  std::shared_ptr<ui::TableView> tableView_;
};
