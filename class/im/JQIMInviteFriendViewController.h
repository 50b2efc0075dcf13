#pragma once
// "选择好友": the stored friends, any number ticked (in the order ticked), invited with a
// short message ("说些什么吧") to the room the room chat hands over. The screen shows the
// engine's answer ("邀请已经发送" or its error) and goes back. Main thread.
//
//   auto vc = kvxCreateObjectAs<ui::ViewController>("JQIMInviteFriendViewController");
//   kvxperformSelectorWithArguments(vc.get(), "setRoom:", {ns::Value(room)});
//   nav->pushViewController(vc, true);
#include <cstdint>
#include <memory>
#include <string>

#include "JQIMRecords.h"
#include "JQIMRoomDB.h"
#include "JQIMUserDB.h"
#include "ui/Alert.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMInviteFriendViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public ui::AlertViewDelegate {
 public:
  // initWithStyle: the stored friends are read here, once.
  explicit JQIMInviteFriendViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);
  std::string className() const override { return "JQIMInviteFriendViewController"; }
  void loadView() override;
  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  const JQIMRoomRef& room() const { return room_; }
  void setRoom(JQIMRoomRef room) { room_ = std::move(room); }
  const JQIMUserList& friendsArray() const { return friendsArray_; }
  const JQIMUserList& selectArray() const { return selectArray_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::AlertView>& alert() const { return alert_; }

  void invite();
  void clickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(friendsArray_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 55; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  bool isSelected(const JQIMUserRef& user) const;
  ui::TableViewStyle style_;
  JQIMUserList friendsArray_;
  JQIMUserList selectArray_;
  JQIMRoomRef room_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::AlertView> alert_;
};
