#pragma once
// "群设置": this phone's settings of one group: "接收消息" (the stored accept-push flag the
// engine reads when the group's messages arrive), "置顶聊天" (the stored pin flag, copied to
// the group's conversation row) and "清除聊天记录" (after a confirming sheet: the group's
// stored messages and its conversation row go, the listeners are told). Nothing goes to a
// server. Main thread.
//
//   auto settings = std::make_shared<JQIMGroupSettingController>();
//   settings->setRoom(room);                 // the record the information screen holds
//   nav->pushViewController(settings, true);
#include <memory>
#include <string>
#include <vector>

#include "JQIMRecords.h"
#include "JQIMSettingItem.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMGroupSettingController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ui::ActionSheetDelegate {
 public:
  std::string className() const override { return "JQIMGroupSettingController"; }
  const std::shared_ptr<JQIMRoom>& room() const { return room_; }
  void setRoom(std::shared_ptr<JQIMRoom> room) { room_ = std::move(room); }
  const std::vector<JQIMSettingGroup::Ptr>& settingGroups() const { return settingGroups_; }
  const std::shared_ptr<ui::TableView>& tableView();
  const ui::ActionSheetPtr& actionSheet() const { return sheet_; }

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  void acceptPush(ui::Switch& sw);
  void toTop(ui::Switch& sw);

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int64_t>(settingGroups_.size()); }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t) override { return 10; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 0; }
  ui::ViewPtr viewForFooterInSection(ui::TableView&, int64_t) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;

 private:
  std::shared_ptr<JQIMRoom> room_;
  std::vector<JQIMSettingGroup::Ptr> settingGroups_;
  std::shared_ptr<ui::TableView> tableView_;
  ui::ActionSheetPtr sheet_;
};
