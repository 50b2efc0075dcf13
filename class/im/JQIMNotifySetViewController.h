#pragma once
// "消息通知": whether the system lets the app notify ("新消息通知", 已开启 or 未开启) and, when it
// does, the switches "声音", "通知显示消息内容" and "夜间防骚扰模式", each read from and written
// at once to the login user's "JQIMSDKUserSet.plist". The sections are made once, at
// creation; every disappearance has the engine send the push preferences (1003004), which it
// does only while it holds a device token. Main thread.
//
//   auto set = std::make_shared<JQIMNotifySetViewController>(ui::TableViewStyle::Grouped);
//   nav->pushViewController(set, true);
#include <memory>
#include <string>
#include <vector>

#include "JQIMSettingItem.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMNotifySetViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
 public:
  // initWithStyle:
  explicit JQIMNotifySetViewController(ui::TableViewStyle style = ui::TableViewStyle::Grouped);
  ~JQIMNotifySetViewController() override;
  std::string className() const override { return "JQIMNotifySetViewController"; }
  void loadView() override;
  void viewWillLayoutSubviews() override;
  void viewDidDisappear(bool animated) override;

  const std::vector<JQIMSettingGroup::Ptr>& setGroups() const { return setGroups_; }
  void setSetGroups(std::vector<JQIMSettingGroup::Ptr> groups) { setGroups_ = std::move(groups); }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  void setIsOpenSound(ui::Switch& s);
  void setIsShowNotifyContent(ui::Switch& s);
  void setIsOpenHarassMode(ui::Switch& s);

  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 50; }
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t section) override;
  ui::ViewPtr viewForFooterInSection(ui::TableView& table, int64_t section) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  ui::TableViewStyle style_;
  std::vector<JQIMSettingGroup::Ptr> setGroups_;
  std::shared_ptr<ui::TableView> tableView_;
};
