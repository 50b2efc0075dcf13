#pragma once
// "消息设置": the accounts whose messages the push platform can bring (1102896), handed as
// users to the remind settings list (a switch per account); a failed request or no rows
// shows the heading only. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "JQFriendListSetView.h"
#include "JQIMRecords.h"
#include "foundation/Value.h"
#include "ui/ViewController.h"

class JQFriendListSetViewController : public ui::ViewController {
 public:
  JQFriendListSetViewController();
  std::string className() const override { return "JQFriendListSetViewController"; }
  void loadView() override;
  void viewDidLoad() override;

  // One platform row as a user: "subBztype" the id, "cnick_name" the name and remark,
  // "headImageUrl" the head picture, reminders on exactly when "state" is "0", "id" the
  // message type under "msgtypeid".
  static std::shared_ptr<JQIMUser> userOfRow(const ns::Dictionary& row);
  const std::shared_ptr<JQFriendListSetView>& friendlistsetview() const { return friendlistsetview_; }

 private:
  std::shared_ptr<JQFriendListSetView> friendlistsetview_;
};
