/*
 * Runs the member removal screen: a table of removable members, a list of ticked user names and
 * one request that removes them. setGroupMembers may come before or after the view loads; the
 * footer tip for an empty table is settled in either case. A tap on a row changes the tick list,
 * the row's mark and the bar button together. deleteMembers sends a copy of the ticks and, on
 * success, filters the rows by that same copy, runs the success block and pops.
 */
#include "JQIMGroupBanMembersController.h"

#include <algorithm>

#include "chat/JQIMChatScreens.h"
#include "JQIMGroupInformationView.h"
#include "JQIMColorHelper.h"
#include "JQIMManager.h"
#include "JQIMSDKHelper.h"
#include "JQIMUITableViewCell.h"

// Keeps the rows without the logged-in user, compared by user name: from alice, bob and carol,
// alice sees bob and carol. With nobody logged in the name compared is empty, so only members
// whose name reads as empty drop out. Before the table exists the rows are just stored, and
// viewDidLoad settles the footer.
void JQIMGroupBanMembersController::setGroupMembers(const ns::Array& members) {
  const std::string me = JQIMSDKHelper::getLoginUserName().value_or("");
  groupMembers_ = ns::Array();
  for (const auto& m : members)
    if (JQIMMemberField(m, "username") != me) groupMembers_.push_back(m);
  if (tableView_) {
    tableView_->reloadData();
    showNoMembersTip();
  }
}

// With the owner alone there is nobody to remove: the page says so instead of staying white.
void JQIMGroupBanMembersController::showNoMembersTip() {
  // Reads tableView_ directly, so callers make sure the table exists first. The empty footer view
  // replaces a tip left from an earlier call.
  if (!groupMembers_.empty()) {
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    return;
  }
  auto tip = std::make_shared<ui::Label>(cg::Rect(0, 0, tableView_->bounds().width(), 60));
  tip->setText("暂无可删除的组员");
  tip->setFont(cg::Font::systemFont(15));
  tip->setTextColor(cg::Color::gray());
  tip->setTextAlignment(cg::TextAlignment::Center);
  tableView_->setTableFooterView(tip);
}

const std::shared_ptr<ui::TableView>& JQIMGroupBanMembersController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    tableView_->rowHeight = 55;
    tableView_->separatorColor = JQIMColorHelper::stringToColor(std::string("#cccccc")).value_or(cg::Color::gray());
    tableView_->separatorInset = cg::EdgeInsets{0, 0, 0, 0};
    tableView_->setTableFooterView(std::make_shared<ui::View>());
  }
  return tableView_;
}

void JQIMGroupBanMembersController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdgeNone;
  navigationItem()->title = "删除组员";
  JQIMSetBackItem(*this);
  auto item = JQIMBarItem("删除", [this](ui::BarButtonItem&) { deleteMembers(); });
  item->style = ui::BarButtonItemStyle::Done;
  item->enabled = false;
  navigationItem()->setRightBarButtonItem(item);
  selectArray_.clear();
  layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  view()->addSubview(tableView());
  // The table needs a shared pointer to this screen as data source and delegate, so the screen
  // must be owned by one before it loads.
  auto self = std::dynamic_pointer_cast<JQIMGroupBanMembersController>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
  showNoMembersTip();
}

void JQIMGroupBanMembersController::viewWillLayoutSubviews() {
  if (tableView_) tableView_->setFrame(view()->bounds());
}

ui::TableViewCellPtr JQIMGroupBanMembersController::cellForRowAtIndexPath(ui::TableView& table,
                                                                          const ui::IndexPath& ip) {
  auto cell = table.dequeueAs<JQIMUITableViewCell>("cell");
  if (!cell) cell = std::make_shared<JQIMUITableViewCell>(ui::TableViewCellStyle::Default, "cell");
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(groupMembers_.size())) return cell;
  const ns::Value& member = groupMembers_[static_cast<size_t>(ip.row)];
  const std::string nickname = JQIMMemberField(member, "nickname");
  cell->showPerson(JQIMMemberField(member, "thumbpic"), nickname.empty() ? JQIMMemberField(member, "username") : nickname,
                   ip.row);
  // Worked out from the tick list on each call and set both ways, because a reused cell still
  // carries the mark of the row it showed before.
  const bool ticked =
      std::find(selectArray_.begin(), selectArray_.end(), JQIMMemberField(member, "username")) != selectArray_.end();
  cell->accessoryType = ticked ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None;
  cell->setTintColor(cg::Color::red());
  return cell;
}

void JQIMGroupBanMembersController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(groupMembers_.size())) return;
  const std::string name = JQIMMemberField(groupMembers_[static_cast<size_t>(ip.row)], "username");
  auto cell = table.cellForRowAtIndexPath(ip);
  const auto at = std::find(selectArray_.begin(), selectArray_.end(), name);
  // What the row shows decides the direction of the toggle; without a cell the tick list does. The
  // checks on the find result keep a name from being stored twice or erased when absent.
  const bool ticked = cell ? cell->accessoryType == ui::TableViewCellAccessoryType::Checkmark : at != selectArray_.end();
  if (ticked) {
    if (at != selectArray_.end()) selectArray_.erase(at);
    if (cell) cell->accessoryType = ui::TableViewCellAccessoryType::None;
  } else {
    if (at == selectArray_.end()) selectArray_.push_back(name);
    if (cell) {
      cell->accessoryType = ui::TableViewCellAccessoryType::Checkmark;
      cell->setTintColor(cg::Color::red());
    }
  }
  if (cell) {
    cell->setNeedsLayout();
    cell->setNeedsDisplay();
  }
  table.deselectRowAtIndexPath(ip, false);
  updateDeleteItem();
}

void JQIMGroupBanMembersController::updateDeleteItem() {
  auto item = navigationItem();
  // The flag is set before the callback runs, so that code called by it reads the new state.
  if (auto del = item->rightBarButtonItem()) del->enabled = !selectArray_.empty();
  if (item->changed) item->changed();
}

void JQIMGroupBanMembersController::deleteMembers() {
  if (selectArray_.empty() || !group_) return;
  layerUtils_->showLoading(true);
  std::weak_ptr<JQIMGroupBanMembersController> weak =
      std::dynamic_pointer_cast<JQIMGroupBanMembersController>(sharedSelf());
  // Ticks may change while the request is out; the copy makes the answer remove just the names
  // that were sent.
  const std::vector<std::string> names = selectArray_;
  JQIMManager::shareInstance()->roomImpl()->banUsers(names, group_->roomId(), [weak, names](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (!self) return;
    // Comes before the result is looked at, so that failure and success both end the loading
    // display.
    self->layerUtils_->showLoading(false);
    if (!r || r->errorNo != 0) {
      JQIMLayerUtils::instance()->showTip(r ? r->errorInfo.value_or("") : std::string());
      return;
    }
    ns::Array kept;
    for (const auto& m : self->groupMembers_)
      if (std::find(names.begin(), names.end(), JQIMMemberField(m, "username")) == names.end()) kept.push_back(m);
    self->groupMembers_ = std::move(kept);
    self->selectArray_.clear();
    self->tableView()->reloadData();
    if (self->successBlock_) self->successBlock_();
    if (auto* nav = self->navigationController()) nav->popViewControllerAnimated(true);
  });
}
