#pragma once
// The content of a profile: the header (JQIMPersonalInfoHeaderView) as the table's header,
// the card's rows by unique type (staff member 1/5, adviser 2/6, customer 3, customer with
// signing level 4; any other keeps the rows it had) in two sections, and at the bottom the
// "拨打电话" and "发送消息" buttons, which raise "JQIMPersonalDailPhoneBtnClick" and
// "JQIMPersonalSendMesBtnClick" up the responder chain. The own profile has no buttons and
// its table reaches the bottom. Main thread.
//
//   auto v = JQIMPersonalInformationView::create(cg::Rect(0, 0, 375, 603));
//   v->setIsSelf(false);
//   v->setFriend(card);        // rows, and tags for staff members and advisers
#include <memory>
#include <string>
#include <vector>

#include "JQIMPersonalInfoHeaderView.h"
#include "JQIMScreenRecords.h"
#include "JQIMSettingItem.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class JQIMPersonalBottomView : public ui::View {
 public:
  JQIMPersonalBottomView();
  std::string className() const override { return "JQIMPersonalBottomView"; }
  // The view with its outlets, as its interface file lays it out.
  static std::shared_ptr<JQIMPersonalBottomView> personalBottomView();
  void sendMessageBtnClick();
  void dialPhoneButtonClicck();
  std::shared_ptr<ui::Button> dialPhoneButton() const { return dial_.lock(); }
  std::shared_ptr<ui::Button> sendMessageButton() const { return send_.lock(); }
  void layoutSubviews() override;

 private:
  void awakeFromNib();
  std::weak_ptr<ui::Button> dial_, send_;
};

class JQIMPersonalInformationView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  using Item = JQIMPersonImperssView::Item;
  // initWithFrame: the table, the header and the bottom view.
  static std::shared_ptr<JQIMPersonalInformationView> create(const cg::Rect& frame);
  explicit JQIMPersonalInformationView(const cg::Rect& frame) : ui::View(frame) {}
  std::string className() const override { return "JQIMPersonalInformationView"; }

  void setIsSelf(bool isSelf);
  bool isSelf() const { return isSelf_; }
  void setUser(const std::shared_ptr<JQIMUser>& user) { user_ = user; }
  const std::shared_ptr<JQIMUser>& user() const { return user_; }
  void setFriend(const std::shared_ptr<JQIMFriend>& card);
  const std::shared_ptr<JQIMFriend>& friendCard() const { return friend_; }
  // The header grows to the tags' height plus 140.
  void setImpressArray(const std::vector<Item>& tags);
  const std::vector<Item>& impressArray() const { return impress_; }
  void setupDataWithUniqueType(int64_t uniquetype);

  const std::vector<std::vector<JQIMSettingItem::Ptr>>& dataSource() const { return dataSource_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return table_; }
  const std::shared_ptr<JQIMPersonalInfoHeaderView>& headerView() const { return header_; }
  const std::shared_ptr<JQIMPersonalBottomView>& bottomView() const { return bottom_; }

  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 10; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t) override { return std::make_shared<ui::View>(); }

 private:
  void build();
  bool isSelf_ = false;
  std::shared_ptr<JQIMUser> user_;
  std::shared_ptr<JQIMFriend> friend_;
  std::vector<Item> impress_;
  std::vector<std::vector<JQIMSettingItem::Ptr>> dataSource_;
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<JQIMPersonalInfoHeaderView> header_;
  std::shared_ptr<JQIMPersonalBottomView> bottom_;
};
