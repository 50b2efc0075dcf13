#pragma once
// "消息设置": the accounts whose messages the push platform can bring (1102896), each with
// whether its reminders are on. Until the remind settings view with its switches lands, the
// rows are shown read-only under the heading "消息提醒设置"; a failed request shows no rows.
// Main thread.
#include <memory>
#include <string>
#include <vector>

#include "JQIMRecords.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQFriendListSetViewController : public ui::ViewController, public ui::TableViewDataSource {
 public:
  JQFriendListSetViewController();
  std::string className() const override { return "JQFriendListSetViewController"; }
  void loadView() override;
  void viewDidLoad() override;

  // One platform row as a user: "subBztype" the id, "cnick_name" the name and remark,
  // "headImageUrl" the head picture, reminders on exactly when "state" is "0", "id" the
  // message type under "msgtypeid".
  static std::shared_ptr<JQIMUser> userOfRow(const ns::Dictionary& row);
  void setUserData(std::vector<std::shared_ptr<JQIMUser>> users);
  const std::vector<std::shared_ptr<JQIMUser>>& userData() const { return userData_; }
  const std::shared_ptr<ui::TableView>& friendlistsetview() const { return friendlistsetview_; }

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(userData_.size()); }
  std::optional<std::string> titleForHeaderInSection(ui::TableView&, int64_t) override { return "消息提醒设置"; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  std::vector<std::shared_ptr<JQIMUser>> userData_;
  std::shared_ptr<ui::TableView> friendlistsetview_;
};
