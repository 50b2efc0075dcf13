/*
 * Shows a contact as a table of sections and leads to the editors for it. The base class answers
 * the table's questions from dataSource_, while each subclass fills that in initData() and reacts
 * to taps by section and row number. Every appearance runs initData() and then reloads the table.
 * Since taps are matched by position, the order of rows in initData() and the numbers tested in
 * didSelectRowAtIndexPath() have to change together.
 */
#include "JQIMMoreInformationController.h"

#include "JQIMDBManager.h"
#include "JQIMHelper.h"
#include "JQIMFounctionCell.h"
#include "JQIMMoreInformationCell.h"
#include "JQIMSortGroupController.h"
#include "JQViewTheme.h"
#include "kvxSelector.h"

void JQIMMoreInfoBaseController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  navigationItem()->title = "更多";
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("", nullptr);
  view()->addSubview(tableView());
}

const std::shared_ptr<ui::TableView>& JQIMMoreInfoBaseController::tableView() {
  if (!table_) {
    table_ = JQIMMakeSettingsTable(view()->bounds(), 55);
    table_->sectionHeaderHeight = 10;
    table_->registerClass("Cell", [](const std::string& id) {
      return std::make_shared<JQIMMoreInformationCell>(ui::TableViewCellStyle::Default, id);
    });
    // The table is given a shared pointer to this controller, so this must first run once the
    // controller is owned by one, not from a constructor.
    auto self = std::dynamic_pointer_cast<JQIMMoreInfoBaseController>(sharedSelf());
    table_->setDataSource(self);
    table_->setTableDelegate(self);
  }
  return table_;
}

void JQIMMoreInfoBaseController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Must come before the reload, which makes the table read its counts and cells from dataSource_.
  initData();
  tableView()->reloadData();
}

void JQIMMoreInfoBaseController::viewWillLayoutSubviews() {
  // Tests table_ rather than calling tableView(), so a layout pass does not create the table.
  if (table_) table_->setFrame(view()->bounds());
}

int64_t JQIMMoreInfoBaseController::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int64_t>(dataSource_.size());
}

int64_t JQIMMoreInfoBaseController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  // The negative check comes before the cast to size_t, where -1 would turn into a huge index.
  if (section < 0 || section >= static_cast<int64_t>(dataSource_.size())) return 0;
  return static_cast<int64_t>(dataSource_[static_cast<size_t>(section)].size());
}

ui::TableViewCellPtr JQIMMoreInfoBaseController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMMoreInformationCell>(table.dequeueReusableCellWithIdentifier("Cell", ip));
  if (!cell) return std::make_shared<ui::TableViewCell>();
  if (ip.section >= 0 && ip.section < static_cast<int64_t>(dataSource_.size())) {
    const auto& rows = dataSource_[static_cast<size_t>(ip.section)];
    if (ip.row >= 0 && ip.row < static_cast<int64_t>(rows.size())) cell->setItem(rows[static_cast<size_t>(ip.row)]);
  }
  return cell;
}

void JQIMMoreInfoBaseController::openRemarkEditor() {
  auto* nav = navigationController();
  if (!nav || !user_) return;
  auto editor = kvxCreateObjectAs<ui::ViewController>("JQIMModifyNameMarkController");
  if (!editor) return;
  // The editor takes its starting name from the user in viewDidLoad, so the contact has to be set
  // before the push.
  kvxperformSelectorWithArguments(editor.get(), "setUser:", {ns::Value(std::static_pointer_cast<ns::Object>(user_))});
  nav->pushViewController(editor, true);
}

// Collects the group ids and replaces user_ with the last stored row. Rows for groups "a" and "b"
// give groupIDs_ {"a", "b"} and leave the "b" row in user_. Without a store or a contact the ids
// stay empty and user_ is unchanged.
void JQIMMoreInfoAdvisorController::initData() {
  groupIDs_.clear();
  auto store = JQIMDBManager::shareInstance();
  if (store && user_) {
    const std::string id = user_->userID();
    JQIMUserList rows = store->queryUsersBy(id);
    for (const auto& row : rows)
      if (row) groupIDs_.push_back(row->groupId());
    // A contact storage does not hold keeps the record handed over.
    if (!rows.empty() && rows.back()) user_ = rows.back();
  }
  dataSource_.clear();
  if (!user_) return;
  // One section whose rows 1 and 2 are the ones the tap handler acts on. The remark row uses the
  // show name, so a contact without a remark still has a name there.
  dataSource_.push_back({JQIMSettingItem::initWithTitle("姓名", user_->userName(), JQIMSettingItemTypePlain),
                         JQIMSettingItem::initWithTitle("备注", JQIMHelper::getShowNameWithUser(*user_),
                                                        JQIMSettingItemTypeButton),
                         JQIMSettingItem::initWithTitle("分组", JQIMSettingItemTypeButton)});
}

void JQIMMoreInfoAdvisorController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.section != 0 || !user_) return;
  if (ip.row == 1) {
    openRemarkEditor();
  } else if (ip.row == 2) {
    auto groups = std::make_shared<JQIMSortGroupController>();
    groups->setUser(user_);
    // These are the ids read at the last appearance, passed along with the contact before the
    // group screen is pushed.
    groups->setGroupIDs(groupIDs_);
    if (auto* nav = navigationController()) nav->pushViewController(groups, true);
  }
}

void JQIMMoreInformationController::initData() {
  dataSource_.clear();
  if (!user_) return;
  // The remark stands alone in section 0 and is shown as the record holds it, with no fallback to
  // another name.
  dataSource_.push_back({JQIMSettingItem::initWithTitle("备注", user_->remark(), JQIMSettingItemTypeButton)});
  dataSource_.push_back({JQIMSettingItem::initWithTitle("姓名", user_->userName(), JQIMSettingItemTypePlain),
                         JQIMSettingItem::initWithTitle("分组", user_->groupName(), JQIMSettingItemTypePlain)});
}

void JQIMMoreInformationController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  // Section 0 holds just the remark row, so the row number needs no test; the plain rows of
  // section 1 are only deselected.
  if (ip.section == 0) openRemarkEditor();
}
