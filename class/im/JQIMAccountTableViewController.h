#pragma once
// The account list behind the main messaging screen's "设置" tab: the login user's head
// picture ("头像", which opens the head-image screen), the name shown for him ("姓名") and
// the entry to the message switches ("消息开关设置"). The rows are rebuilt from storage on
// every appearance, so a head picture changed on a pushed screen shows on return. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "JQIMAccountModel.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMAccountTableViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
 public:
  JQIMAccountTableViewController();
  std::string className() const override { return "JQIMAccountTableViewController"; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // Rebuilds the three sections from the login user and reloads.
  void data();
  const std::shared_ptr<ui::TableView>& tableView();
  const std::vector<std::vector<JQIMAccountModelRef>>& dataSource() const { return dataSource_; }
  void section0Seleted(int64_t row);
  void section1Seleted(int64_t row);
  void section2Seleted(int64_t row);

  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 20; }
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t) override { return 1; }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

 private:
  void push(const ui::ViewControllerPtr& vc);
  std::vector<std::vector<JQIMAccountModelRef>> dataSource_;
  std::shared_ptr<ui::TableView> tableView_;
};
