/*
 * Shows one friend's membership in the stored groups and changes it through the server. The table
 * combines two lists: groups_, read from the local store, gives the rows, and groupIDs_, handed in
 * by the caller, decides the ticks. A tap leads to toggleGroup, or through the name alert to
 * createGroup; both send a request and touch the lists only in its successful answer, then reload
 * the table. The user should be set before the view loads, because the first row's text is built
 * from it and requests are not sent without it.
 */
#include "JQIMSortGroupController.h"

#include <algorithm>

#include "JQIMDBManager.h"
#include "JQIMFounctionCell.h"
#include "JQIMMoreInformationCell.h"
#include "JQIMSDKHelper.h"
#include "JQViewTheme.h"
#include "ui/TextInput.h"

namespace {

std::string sortGroupLoginUser() { return JQIMSDKHelper::getLoginUserName().value_or(""); }

}  // namespace

// The service and the lists are made before the table is added, so its first rows have their data
// and a tap finds a service to call.
void JQIMSortGroupController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdgeNone;
  navigationItem()->title = "更多";
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("", nullptr);
  service_ = std::make_shared<JQIMRequestService>();
  initDatasource();
  view()->addSubview(tableView());
}

void JQIMSortGroupController::viewWillLayoutSubviews() {
  if (table_) table_->setFrame(view()->bounds());
}

// The nickname is copied into the item here, so a later setUser does not alter the row until this
// runs again. Without a store the list stays empty and only the first row is useful.
void JQIMSortGroupController::initDatasource() {
  addItem_ = JQIMSettingItem::initWithTitle("添加到新的分组", user_ ? user_->nickName() : std::string(),
                                            JQIMSettingItemTypeButton);
  groups_.clear();
  if (auto store = JQIMDBManager::shareInstance()) groups_ = store->queryUserGroup();
}

// Built on first use, from the view's bounds. It needs the screen to be owned by a shared_ptr
// already, as the table is given one for its data source and delegate.
const std::shared_ptr<ui::TableView>& JQIMSortGroupController::tableView() {
  if (!table_) {
    table_ = JQIMMakeSettingsTable(view()->bounds(), 55);
    table_->sectionHeaderHeight = 10;
    table_->registerClass("Cell", [](const std::string& id) {
      return std::make_shared<JQIMMoreInformationCell>(ui::TableViewCellStyle::Default, id);
    });
    auto self = std::static_pointer_cast<JQIMSortGroupController>(sharedSelf());
    table_->setDataSource(self);
    table_->setTableDelegate(self);
  }
  return table_;
}

// This one is tied to the screen's own view and shows the loading state; the tips go through the
// shared instance instead.
const std::shared_ptr<JQIMLayerUtils>& JQIMSortGroupController::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  return layerUtils_;
}

bool JQIMSortGroupController::isInGroup(const std::string& groupId) const {
  return std::find(groupIDs_.begin(), groupIDs_.end(), groupId) != groupIDs_.end();
}

int64_t JQIMSortGroupController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section == 0) return 1;
  return section == 1 ? static_cast<int64_t>(groups_.size()) : 0;
}

ui::TableViewCellPtr JQIMSortGroupController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMMoreInformationCell>(table.dequeueReusableCellWithIdentifier("Cell", ip));
  // The table still gets a cell, though a blank one, if the dequeued one is of another type.
  if (!cell) return std::make_shared<ui::TableViewCell>();
  if (ip.section == 0) {
    cell->setItem(addItem_);
    return cell;
  }
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(groups_.size())) return cell;
  const auto& group = groups_[static_cast<size_t>(ip.row)];
  cell->setTitle(group ? group->groupName() : std::string());
  // Both outcomes are set, because a recycled cell may bring a tick from the group it showed
  // before.
  cell->accessoryType = group && isInGroup(group->groupId()) ? ui::TableViewCellAccessoryType::Checkmark
                                                              : ui::TableViewCellAccessoryType::None;
  return cell;
}

void JQIMSortGroupController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.section == 0 && ip.row == 0) {
    // The screen is the alert's delegate, so the typed name comes back in clickedButtonAtIndex.
    auto alert = std::make_shared<ui::AlertView>("添加分组", "", std::static_pointer_cast<JQIMSortGroupController>(sharedSelf()),
                                                 std::string("取消"), std::vector<std::string>{"确定"});
    alert->alertViewStyle = ui::AlertViewStyle::PlainTextInput;
    alert->show();
    return;
  }
  if (ip.section == 1 && ip.row >= 0 && ip.row < static_cast<int64_t>(groups_.size()))
    toggleGroup(groups_[static_cast<size_t>(ip.row)]);
}

// A missing field is read as an empty name, which createGroup ignores, so confirming without text
// sends nothing.
void JQIMSortGroupController::clickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
  if (index == alert.cancelButtonIndex()) return;
  ui::TextField* field = alert.textFieldAtIndex(0);
  createGroup(field ? field->text() : std::string());
}

void JQIMSortGroupController::createGroup(const std::string& name) {
  if (name.empty() || !user_) return;
  layerUtils()->showLoading(true);
  std::weak_ptr<JQIMSortGroupController> weak = std::static_pointer_cast<JQIMSortGroupController>(sharedSelf());
  service_->addFriendToNewGroupWithUsername(sortGroupLoginUser(), user_, name, [weak](const JQIMResultVo& r) {
    auto self = weak.lock();
    if (!self) return;
    // Hidden before the result is looked at, so a refusal does not leave the loading state on the
    // page.
    self->layerUtils()->showLoading(false);
    if (r.errorNo != 0) {
      JQIMLayerUtils::instance()->showTip(r.errorInfo);
      return;
    }
    auto group = r.results.objectAs<JQIMUserGroup>();
    if (!group) return;
    self->groups_.push_back(group);
    // The id joins the list along with the group, so the new row appears ticked. With "g1" as the
    // only id, creating "g3" gives "g1" and "g3", and from then on "g1" can be taken out.
    self->groupIDs_.push_back(group->groupId());
    self->tableView()->reloadData();
  });
}

void JQIMSortGroupController::toggleGroup(const JQIMUserGroupRef& group) {
  if (!group || !user_) return;
  std::weak_ptr<JQIMSortGroupController> weak = std::static_pointer_cast<JQIMSortGroupController>(sharedSelf());
  const std::string id = group->groupId();
  // The direction is chosen from the ticks at the time of the tap: with only "g1" held, tapping
  // "g1" sends nothing, while with "g1" and "g2" it asks for the removal.
  if (isInGroup(id)) {
    // A friend stays in at least one group.
    if (groupIDs_.size() == 1) return;
    service_->removeFriendFromDesignGroupWithUsername(sortGroupLoginUser(), user_, group, [weak, id](const JQIMResultVo& r) {
      auto self = weak.lock();
      if (!self) return;
      if (r.errorNo != 0) {
        JQIMLayerUtils::instance()->showTip(r.errorInfo);
        return;
      }
      std::erase(self->groupIDs_, id);
      self->tableView()->reloadData();
      JQIMLayerUtils::instance()->showTip("成功从该组移除");
    });
    return;
  }
  service_->addFriendToDesignGroupWithUsername(sortGroupLoginUser(), user_, group, [weak, id](const JQIMResultVo& r) {
    auto self = weak.lock();
    if (!self) return;
    if (r.errorNo != 0) {
      JQIMLayerUtils::instance()->showTip(r.errorInfo);
      return;
    }
    // Two quick taps can both send the addition before either is answered. The second answer must
    // not add the id again, or a friend in one group would count as being in two and could be
    // taken out of it.
    if (!self->isInGroup(id)) self->groupIDs_.push_back(id);
    self->tableView()->reloadData();
    JQIMLayerUtils::instance()->showTip("成功添加到该组");
  });
}
