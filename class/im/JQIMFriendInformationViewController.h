#pragma once
// "聊天设置" of a one-to-one conversation with a friend, opened by the chat screens on a
// head tap: a header with the friend's picture (a tap opens the picture viewer when the
// friend has a picture address), remark (only when set), "昵称:  " (the nickname, else the
// id) and "账号:  "; "置顶聊天" pins the conversation (the user record and the conversation
// row); "清除聊天记录" asks "确定要清除聊天记录吗?" and "清除" empties the stored history;
// "发送消息" goes back to the chat; "●●●" opens the friend's "资料设置"; a tap on the rest of
// the header (marked with an arrow) opens the friend's card "个人资料". The header is made
// again on "JQIMModifyNicknameNotification" for this very user record. Main thread.
//
//   auto info = kvxCreateObjectAs<ui::ViewController>("JQIMFriendInformationViewController");
//   kvxperformSelectorWithArguments(info.get(), "setUser:", {ns::Value(ns::ObjectRef(partner))});
//   nav->pushViewController(info, true);
#include <memory>
#include <string>
#include <vector>

#include "JQIMRecords.h"
#include "JQIMUserDB.h"
#include "JQIMSettingItem.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMFriendInformationViewController : public ui::ViewController,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate,
                                            public ui::ActionSheetDelegate {
 public:
  JQIMFriendInformationViewController();
  ~JQIMFriendInformationViewController() override;
  std::string className() const override { return "JQIMFriendInformationViewController"; }
  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  const JQIMUserRef& user() const { return user_; }
  void setUser(JQIMUserRef user);
  const std::vector<JQIMSettingItem::Ptr>& dataSource() const { return dataSource_; }
  std::shared_ptr<ui::TableView> tableView();
  // Made on first use; dropped and made again after a remark change.
  const std::shared_ptr<ui::View>& header();
  const std::shared_ptr<ui::ImageView>& headImage() const { return headImage_; }
  const std::shared_ptr<ui::Label>& desLabel() const { return desLabel_; }
  const std::shared_ptr<ui::Label>& nickLabel() const { return nickLabel_; }
  const std::shared_ptr<ui::Label>& accountLabel() const { return accountLabel_; }
  const std::shared_ptr<ui::Button>& deleteFriend() const { return deleteFriend_; }
  const std::shared_ptr<ui::ImageView>& cardArrow() const { return cardArrow_; }
  // Pushes the friend's card (JQIMPersonalInfomationController).
  void openCard();
  const ui::ActionSheetPtr& cleanSheet() const { return sheet_; }

  void chatToTop(ui::Switch& s);
  void modifyNicknameNotification(const ns::Value& object);
  // The picture viewer over the key window; false when the friend has no picture address.
  bool showHeadImage();

  void willPresentActionSheet(ui::ActionSheet& sheet) override;
  void clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(dataSource_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 55; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 20; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView& table, int64_t section) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  void openSettings();
  JQIMUserRef user_;
  std::shared_ptr<ui::View> header_;
  std::weak_ptr<ui::TableView> tableView_;
  std::vector<JQIMSettingItem::Ptr> dataSource_;
  std::shared_ptr<ui::Button> deleteFriend_;
  std::shared_ptr<ui::ImageView> headImage_, cardArrow_;
  std::shared_ptr<ui::Label> desLabel_, nickLabel_, accountLabel_;
  ui::ActionSheetPtr sheet_;
};
