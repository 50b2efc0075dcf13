#pragma once
// "分组管理"'s view and rows: the friend groups in a table that is always editing (every
// row shows its delete and reorder controls), a header "添加分组" that asks for a name, and
// one editable name field per row. Adding (1003021) and deleting (1003024) go to the
// server at once through the engine; a refusal keeps the list and shows the server's
// text; a blank name adds nothing. Each name edit and each move is reported to the owner,
// which sends renames and the new order when the user is done. Main thread.
//
//   auto v = std::make_shared<JQIMPacketManageView>(view()->bounds());
//   v->setFriendGroups(groups);
//   v->onRename = [](const std::string& id, const std::string& name) { ... };
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/JQIMLayerUtils.h"
#include "JQIMRecords.h"
#include "foundation/NotificationCenter.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/TableView.h"
#include "ui/TextInput.h"

class JQIMPacketManageCell : public ui::TableViewCell, public ui::TextFieldDelegate {
 public:
  explicit JQIMPacketManageCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                std::string reuseIdentifier = "JQIMPacketManageCell");
  ~JQIMPacketManageCell() override;
  std::string className() const override { return "JQIMPacketManageCell"; }

  const std::shared_ptr<JQIMUserGroup>& userGroup() const { return userGroup_; }
  void setUserGroup(const std::shared_ptr<JQIMUserGroup>& group);
  const std::shared_ptr<ui::TextField>& groupNameField();
  const std::shared_ptr<ui::ImageView>& moveImageView();
  // The pair (group id, the field's text) of each edit of the own field.
  std::function<void(const std::string& groupId, const std::string& name)> onNameChange;
  void changGroupName(const ns::Notification& note);
  bool textFieldShouldReturn(ui::TextField& field) override;
  void layoutSubviews() override;
  // The editing controls the table leaves room for: the delete button in the left margin
  // and the grip at the right end that a drag moves the row by.
  const std::shared_ptr<ui::Button>& deleteButton() const { return deleteButton_; }
  const std::shared_ptr<ui::View>& grip() const { return grip_; }

 private:
  ui::TableView* table() const;
  void deleteTapped();
  void gripDragged(ui::GestureRecognizer& pan);
  std::shared_ptr<ui::Button> deleteButton_;
  std::shared_ptr<ui::View> grip_;
  std::shared_ptr<JQIMUserGroup> userGroup_;
  std::shared_ptr<ui::TextField> groupNameField_;
  std::shared_ptr<ui::ImageView> moveImageView_;
};

class JQIMPacketManageView : public ui::View,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::AlertViewDelegate {
 public:
  explicit JQIMPacketManageView(const cg::Rect& frame);
  std::string className() const override { return "JQIMPacketManageView"; }

  const std::vector<std::shared_ptr<JQIMUserGroup>>& friendGroups() const { return friendGroups_; }
  void setFriendGroups(std::vector<std::shared_ptr<JQIMUserGroup>> groups);
  const std::shared_ptr<ui::TableView>& tableView();
  const std::shared_ptr<ui::View>& sectionHeader();
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();
  const std::shared_ptr<ui::AlertView>& addAlert() const { return addAlert_; }
  // The group ids in the shown order, joined by ",".
  std::string groupIdsInOrder() const;

  // A row's name edited (group id, text), and a row moved.
  std::function<void(const std::string&, const std::string&)> onRename;
  std::function<void()> onMove;

  void addPacket();
  void clickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(friendGroups_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<bool> canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }
  std::optional<bool> canMoveRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }
  void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, const ui::IndexPath& ip) override;
  void moveRowAtIndexPath(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) override;
  bool implementsCommitEditingStyle() const override { return true; }
  bool implementsMoveRow() const override { return true; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 44; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t) override { return sectionHeader(); }
  void layoutSubviews() override;

 private:
  void bind();
  std::vector<std::shared_ptr<JQIMUserGroup>> friendGroups_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::View> sectionHeader_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  std::shared_ptr<ui::AlertView> addAlert_;
  bool bound_ = false;
};
