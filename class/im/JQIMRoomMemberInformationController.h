#pragma once
// "聊天设置" of another member of a group chat: the member's head picture (tapped: the
// full picture, when the member has an address for one), "账号:  <id>" and "备注:  <remark>",
// and one button: "发送消息" (a one-to-one chat with the same record) for a known member,
// else "加为好友": a friend request with a short typed message ("说点啥"), then
// "申请发送成功" and the screen goes half a second later. Offline the request is not sent:
// "IM服务器未连接". Main thread.
//
//   auto card = std::make_shared<JQIMRoomMemberInformationController>();
//   card->setUser(user, store->queryAHisUserByUserId(id) != nullptr);
//   nav->pushViewController(card, true);
#include <memory>
#include <string>

#include "JQIMRecords.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMRoomMemberInformationController : public ui::ViewController,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate,
                                            public ui::AlertViewDelegate {
 public:
  JQIMRoomMemberInformationController();
  std::string className() const override { return "JQIMRoomMemberInformationController"; }
  const std::shared_ptr<JQIMUser>& user() const { return user_; }
  bool isFriend() const { return isFriend_; }
  void setUser(std::shared_ptr<JQIMUser> user, bool isFriend);
  const std::shared_ptr<ui::View>& header();
  const std::shared_ptr<ui::TableView>& tableView();
  const std::shared_ptr<ui::Button>& addFriendBtn() const { return addFriendBtn_; }
  const std::shared_ptr<ui::ImageView>& headImageView() const { return headImage_; }
  const ui::AlertViewPtr& alert() const { return alert_; }

  void viewDidLoad() override;
  void sendMessage();
  void buttonClick();
  void handleTapIcon();

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return 0; }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return 0; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return nullptr; }
  void didDismissWithButtonIndex(ui::AlertView& alert, int64_t index) override;

 private:
  std::shared_ptr<JQIMUser> user_;
  bool isFriend_ = false;
  std::shared_ptr<ui::View> header_;
  std::shared_ptr<ui::ImageView> headImage_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Button> addFriendBtn_;
  ui::AlertViewPtr alert_;
};
