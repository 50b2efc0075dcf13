#pragma once
// "管理群": the owner's join verification of a group, one row "加群验证" whose subtitle is
// the current choice ("允许任何人加入" or "需要身份验证"). A choice from the sheet sends the
// group information (1003037) with the new flag and the group's name and description; the
// server's text shows as a tip whatever the answer. The flag is changed on a copy of the
// group and reaches the shared record, and the row, only when the server took it. Main
// thread.
//
//   auto manage = std::make_shared<JQIMManageGroupController>();
//   manage->setGroup(room);
//   nav->pushViewController(manage, true);
#include <memory>
#include <string>

#include "chat/JQIMLayerUtils.h"
#include "JQIMRecords.h"
#include "JQIMSettingItem.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMManageGroupController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::ActionSheetDelegate {
 public:
  std::string className() const override { return "JQIMManageGroupController"; }
  const std::shared_ptr<JQIMRoom>& group() const { return group_; }
  void setGroup(std::shared_ptr<JQIMRoom> group) { group_ = std::move(group); }
  JQIMSettingGroup::Ptr getManageGroupItems();
  const JQIMSettingGroup::Ptr& settingGroups() const { return settingGroups_; }
  const JQIMSettingItem::Ptr& isNeedVerifyItem() const { return isNeedVerifyItem_; }
  const std::shared_ptr<ui::TableView>& tableView();
  const std::shared_ptr<JQIMLayerUtils>& layerUtils() const { return layerUtils_; }
  const ui::ActionSheetPtr& actionSheet() const { return sheet_; }

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  // The muted flag, kept for a row the screen does not offer yet.
  void changeIsGag(ui::Switch& sw);

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;

 private:
  std::shared_ptr<JQIMRoom> group_;
  JQIMSettingGroup::Ptr settingGroups_;
  JQIMSettingItem::Ptr isNeedVerifyItem_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  ui::ActionSheetPtr sheet_;
};
