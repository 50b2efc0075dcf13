#pragma once
// "更多" for one friend's groups: every friend group of the login user, ticked where the
// friend is in it. A tap on a ticked group takes the friend out (1003032, "成功从该组移除"),
// except from its only group; on an unticked one puts the friend in (1003031,
// "成功添加到该组"); "添加到新的分组" asks a name and creates the group with the friend in it
// (1003030). groupIDs follows every success, so the ticks and the one-group rule stay
// true; a refusal shows the server's text and changes no tick. Main thread.
//
//   auto groups = std::make_shared<JQIMSortGroupController>();
//   groups->setUser(contact);
//   groups->setGroupIDs({"g1", "g2"});
#include <memory>
#include <string>
#include <vector>

#include "chat/JQIMLayerUtils.h"
#include "JQIMRecords.h"
#include "JQIMUserGroupDB.h"
#include "JQIMRequestService.h"
#include "JQIMSettingItem.h"
#include "ui/Alert.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMSortGroupController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::AlertViewDelegate {
 public:
  // The title before the bar first shows the screen.
  JQIMSortGroupController() { navigationItem()->title = "更多"; }
  std::string className() const override { return "JQIMSortGroupController"; }
  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  void setUser(const std::shared_ptr<JQIMUser>& user) { user_ = user; }
  const std::shared_ptr<JQIMUser>& user() const { return user_; }
  void setGroupIDs(std::vector<std::string> ids) { groupIDs_ = std::move(ids); }
  const std::vector<std::string>& groupIDs() const { return groupIDs_; }
  void initDatasource();
  const JQIMSettingItem::Ptr& addItem() const { return addItem_; }
  const std::vector<JQIMUserGroupRef>& groups() const { return groups_; }
  const std::shared_ptr<ui::TableView>& tableView();
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();
  bool isInGroup(const std::string& groupId) const;

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 10; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t) override { return std::make_shared<ui::View>(); }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void clickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

 private:
  void createGroup(const std::string& name);
  void toggleGroup(const JQIMUserGroupRef& group);
  std::shared_ptr<JQIMUser> user_;
  std::vector<std::string> groupIDs_;
  JQIMSettingItem::Ptr addItem_;
  std::vector<JQIMUserGroupRef> groups_;
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  std::shared_ptr<JQIMRequestService> service_;
};
