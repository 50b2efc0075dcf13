#pragma once
// "资料设置" of one friend: "设置备注" (the remark as subtitle) opens the remark editor;
// "加入黑名单" is on exactly when the friend is shielded and writes the shield flag to the
// local store at once (the black-list screen lists by it and the incoming-message path drops
// by it; nothing goes to the server); "删除" asks "删除用户" and removes the friend from the
// roster, returning to the navigation root when the server's roster answer comes. The rows
// are rebuilt from the record on every appearance. Main thread.
//
//   auto set = std::make_shared<JQIMFriendInfoSettingViewController>();
//   set->setUser(friendRecord);
//   nav->pushViewController(set, true);
#include <memory>
#include <string>
#include <vector>

#include "JQIMRecords.h"
#include "JQIMUserDB.h"
#include "JQIMSettingItem.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMFriendInfoSettingViewController : public ui::ViewController,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate,
                                            public ui::ActionSheetDelegate {
 public:
  // initWithStyle:
  explicit JQIMFriendInfoSettingViewController(ui::TableViewStyle style = ui::TableViewStyle::Grouped);
  ~JQIMFriendInfoSettingViewController() override;
  std::string className() const override { return "JQIMFriendInfoSettingViewController"; }
  void loadView() override;
  void viewWillLayoutSubviews() override;
  void viewWillAppear(bool animated) override;

  const JQIMUserRef& user() const { return user_; }
  void setUser(JQIMUserRef user) { user_ = std::move(user); }
  const std::vector<JQIMSettingGroup::Ptr>& dataSource() const { return dataSource_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::Button>& deleteButton() const { return deleteButton_; }
  const ui::ActionSheetPtr& deleteSheet() const { return sheet_; }

  void initData();
  void deleteFriend();
  void setUserToBlackList(ui::Switch& s);

  void clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;
  int64_t numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int64_t>(dataSource_.size()); }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t) override { return 20; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  ui::TableViewStyle style_;
  JQIMUserRef user_;
  std::vector<JQIMSettingGroup::Ptr> dataSource_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Button> deleteButton_;
  ui::ActionSheetPtr sheet_;
};
