#pragma once
// "删除组员": the owner ticks members of a group (never himself) and removes them with one
// admin query of the chat server (role "none" per ticked user name). Ticks are kept by user
// name, each once, so a reused row shows only its own; "删除" is on while something is
// ticked. Success: the removed rows go, the success block runs (the information screen
// loads the group again) and the screen pops; a refusal shows the error and keeps the
// ticks. Main thread.
//
//   auto removal = std::make_shared<JQIMGroupBanMembersController>();
//   removal->setGroupMembers(*room->members());
//   removal->setGroup(room);
//   removal->setBanGroupMembersSuccessBlock([info] { info->requestGroupDetailData(); });
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/JQIMLayerUtils.h"
#include "JQIMRecords.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMGroupBanMembersController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
 public:
  std::string className() const override { return "JQIMGroupBanMembersController"; }
  const ns::Array& groupMembers() const { return groupMembers_; }
  void setGroupMembers(const ns::Array& members);
  const std::shared_ptr<JQIMRoom>& group() const { return group_; }
  void setGroup(std::shared_ptr<JQIMRoom> group) { group_ = std::move(group); }
  void setBanGroupMembersSuccessBlock(std::function<void()> block) { successBlock_ = std::move(block); }
  const std::vector<std::string>& selectArray() const { return selectArray_; }
  const std::shared_ptr<ui::TableView>& tableView();
  const std::shared_ptr<JQIMLayerUtils>& layerUtils() const { return layerUtils_; }
  ui::BarButtonItemPtr deleteItem() { return navigationItem()->rightBarButtonItem(); }

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  void deleteMembers();

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(groupMembers_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  void showNoMembersTip();
  void updateDeleteItem();
  ns::Array groupMembers_;
  std::shared_ptr<JQIMRoom> group_;
  std::vector<std::string> selectArray_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  std::function<void()> successBlock_;
};
