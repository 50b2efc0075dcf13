#pragma once
// "更多": a contact's name, remark and friend group, rebuilt on every appearance so an
// edit shows on return. JQIMMoreInfoAdvisorController reads the contact again from storage
// (every stored row: one per friend group it is in; the last row is shown) and leads to the
// remark editor ("备注") and to the contact's friend groups ("分组"). JQIMMoreInformationController
// shows the contact as handed over and leads to the remark editor only. The remark editor
// opens by name ("JQIMModifyNameMarkController"); nothing opens while it is not
// registered. Both made by name with "setUser:". Main thread.
//
//   auto more = std::make_shared<JQIMMoreInfoAdvisorController>();
//   more->setUser(contact);
//   nav->pushViewController(more, true);
#include <memory>
#include <string>
#include <vector>

#include "JQIMRecords.h"
#include "JQIMSettingItem.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMMoreInfoBaseController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
 public:
  // The title before the bar first shows the screen.
  JQIMMoreInfoBaseController() { navigationItem()->title = "更多"; }
  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewWillLayoutSubviews() override;

  void setUser(const std::shared_ptr<JQIMUser>& user) { user_ = user; }
  const std::shared_ptr<JQIMUser>& user() const { return user_; }
  const std::shared_ptr<ui::TableView>& tableView();
  const std::vector<std::vector<JQIMSettingItem::Ptr>>& dataSource() const { return dataSource_; }
  virtual void initData() = 0;

  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 10; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t) override { return std::make_shared<ui::View>(); }

 protected:
  // The remark editor for the contact, when it is registered.
  void openRemarkEditor();
  std::shared_ptr<JQIMUser> user_;
  std::vector<std::vector<JQIMSettingItem::Ptr>> dataSource_;
  std::shared_ptr<ui::TableView> table_;
};

class JQIMMoreInfoAdvisorController : public JQIMMoreInfoBaseController {
 public:
  std::string className() const override { return "JQIMMoreInfoAdvisorController"; }
  void initData() override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  // The ids of every friend group the stored contact is in.
  const std::vector<std::string>& groupIDs() const { return groupIDs_; }

 private:
  std::vector<std::string> groupIDs_;
};

class JQIMMoreInformationController : public JQIMMoreInfoBaseController {
 public:
  std::string className() const override { return "JQIMMoreInformationController"; }
  void initData() override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
};
