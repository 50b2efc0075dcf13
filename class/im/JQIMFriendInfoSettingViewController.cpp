#include "JQIMFriendInfoSettingViewController.h"

#include "chat/JQIMChatScreens.h"
#include "JQIMDBManager.h"
#include "JQIMFounctionCell.h"
#include "JQIMManager.h"
#include "JQIMNameMarkModifyController.h"
#include "JQViewTheme.h"

JQIMFriendInfoSettingViewController::JQIMFriendInfoSettingViewController(ui::TableViewStyle style) : style_(style) {
  navigationItem()->title = "资料设置";
  JQIMSetBackItem(*this);
}

JQIMFriendInfoSettingViewController::~JQIMFriendInfoSettingViewController() = default;

void JQIMFriendInfoSettingViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  tableView_ = std::make_shared<ui::TableView>(view()->bounds(), style_);
  tableView_->rowHeight = 50;
  tableView_->showsVerticalScrollIndicator = false;
  tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView_->separatorInset = cg::EdgeInsets{0, 0, 0, 0};
  addCssClass(tableView_, ".IMBground");
  const double width = view()->bounds().width();
  auto footer = std::make_shared<ui::View>(cg::Rect(0, 0, width, 40));
  deleteButton_ = std::make_shared<ui::Button>(cg::Rect(20, 0, width - 40, 40));
  deleteButton_->setTitle("删除", ui::ControlStateNormal);
  deleteButton_->layer()->setCornerRadius(5);
  deleteButton_->setClipsToBounds(true);
  addCssClass(deleteButton_, ".IMBtnBground");
  deleteButton_->addTarget(this, [this](ui::Control&, const ui::Event*) { deleteFriend(); }, ui::ControlEventTouchUpInside);
  footer->addSubview(deleteButton_);
  tableView_->setTableFooterView(footer);
  view()->addSubview(tableView_);
  auto self = std::dynamic_pointer_cast<JQIMFriendInfoSettingViewController>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
}

void JQIMFriendInfoSettingViewController::viewWillLayoutSubviews() {
  if (tableView_) tableView_->setFrame(view()->bounds());
}

void JQIMFriendInfoSettingViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  initData();
  if (tableView_) tableView_->reloadData();
}

void JQIMFriendInfoSettingViewController::initData() {
  using Item = JQIMSettingItem;
  const std::string remark = user_ ? user_->remark() : std::string();
  dataSource_ = {
      JQIMSettingGroup::initWithHeaderTitle(std::nullopt, std::nullopt,
                                            {Item::initWithTitle("设置备注", remark, JQIMSettingItemTypePlain)}),
      JQIMSettingGroup::initWithHeaderTitle(std::nullopt, std::nullopt,
                                            {Item::initWithTitle("加入黑名单", JQIMSettingItemTypeSwitch)})};
}

int64_t JQIMFriendInfoSettingViewController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section < 0 || section >= static_cast<int64_t>(dataSource_.size())) return 0;
  return dataSource_[static_cast<size_t>(section)]->itemsCount();
}

ui::TableViewCellPtr JQIMFriendInfoSettingViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& ip) {
  auto cell = table.dequeueAs<JQIMFounctionCell>("FriendInfoCell");
  if (!cell) {
    cell = std::make_shared<JQIMFounctionCell>(ui::TableViewCellStyle::Subtitle, "FriendInfoCell");
    cell->setBottomLineStyle(JQIMLineStyleFullWidth);
  }
  auto& sw = *cell->cSwitch();
  sw.removeTarget(this);
  cell->accessoryType = ui::TableViewCellAccessoryType::None;
  if (ip.section == 0) {
    cell->accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;
  } else if (ip.section == 1) {
    sw.setOn(user_ && user_->isShield());
    sw.addTarget(this, [this](ui::Control& c, const ui::Event*) {
      if (auto* s = dynamic_cast<ui::Switch*>(&c)) setUserToBlackList(*s);
    }, ui::ControlEventValueChanged);
  }
  if (ip.section >= 0 && ip.section < static_cast<int64_t>(dataSource_.size()))
    cell->setItem(dataSource_[static_cast<size_t>(ip.section)]->itemAtIndex(ip.row));
  return cell;
}

void JQIMFriendInfoSettingViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.section != 0 || !user_) return;
  auto editor = std::make_shared<JQIMNameMarkModifyController>();
  editor->setUser(user_);
  if (auto* nav = navigationController()) nav->pushViewController(editor, true);
}

void JQIMFriendInfoSettingViewController::setUserToBlackList(ui::Switch& s) {
  if (!user_) return;
  // The shield flag is the one the black list reads and the message path drops by.
  user_->setIsShield(s.isOn());
  if (auto store = JQIMDBManager::shareInstance()) store->updateUserIsShield(user_);
}

void JQIMFriendInfoSettingViewController::deleteFriend() {
  if (!user_) return;
  sheet_ = std::make_shared<ui::ActionSheet>("", std::dynamic_pointer_cast<JQIMFriendInfoSettingViewController>(sharedSelf()),
                                             std::string("取消"), std::string("删除用户"));
  sheet_->showInView(view().get());
}

void JQIMFriendInfoSettingViewController::clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
  if (index != sheet.destructiveButtonIndex() || !user_) return;
  std::weak_ptr<JQIMFriendInfoSettingViewController> weak =
      std::dynamic_pointer_cast<JQIMFriendInfoSettingViewController>(sharedSelf());
  JQIMManager::shareInstance()->removeFriend(user_->userID(), [weak](const JQIMResultVoRef&) {
    auto self = weak.lock();
    if (!self) return;
    if (auto* nav = self->navigationController()) nav->popToRootViewControllerAnimated(true);
  });
}
