#pragma once
// "设置" of the messaging client: automatic login (kept in the login user's settings file),
// clearing the conversation list, the notification settings, the skin, the user's account
// details, feedback, the version row and the logout button ("JQIMLoginOutEvent" up the
// chain); the black list (its row "黑名单" after 意见反馈, and a tap on the logout row beside
// its button). The version row
// asks the messaging server (1003014) on every load: a release counts as new only when
// its number is above both 9 and the installed build number, and only an https download
// address is opened. Main thread.
//
//   nav->pushViewController(std::make_shared<JQIMSetViewController>(), true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JQIMScreenRecords.h"
#include "JQIMSettingItem.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMSetViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit JQIMSetViewController(ui::TableViewStyle style = ui::TableViewStyle::Grouped);
  ~JQIMSetViewController() override;
  std::string className() const override { return "JQIMSetViewController"; }
  void loadView() override;
  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  const std::vector<JQIMSettingGroup::Ptr>& setGroups() const { return setGroups_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  int64_t newVersion() const { return newVersion_; }
  const std::shared_ptr<JQIMVersionModel>& versionModel() const { return versionModel_; }
  const std::shared_ptr<ui::AlertController>& loginOutAlert() const { return loginOutAlert_; }
  const std::shared_ptr<ui::AlertController>& clearConvAlert() const { return clearConvAlert_; }

  void checkNewVersion();
  void chageAutoLogin(const ui::Switch& s);
  void loginOut();
  void clearConverse();
  // The installed build number (the bundle's version as an integer, 0 when it is none).
  static int64_t installedBuild();

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int64_t>(setGroups_.size()); }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 50; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  void applyVersion(const std::shared_ptr<JQIMVersionModel>& model);
  void push(const ui::ViewControllerPtr& vc);
  ui::TableViewStyle style_;
  std::vector<JQIMSettingGroup::Ptr> setGroups_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::AlertController> loginOutAlert_, clearConvAlert_;
  int64_t newVersion_ = 9;
  std::shared_ptr<JQIMVersionModel> versionModel_;
};
