/*
 * Shows a grouped table of three one-row sections and opens a further screen from the first and
 * the last. Loading the view and each appearance run the same rebuild, which reads the login user,
 * replaces the row models and reloads the table; the table then asks back for counts and cells.
 * The section number is the link between the parts: the rebuild, the choice of cell class and the
 * tap handling all rely on the same order, so a section added or moved has to be changed in all
 * three.
 */
#include "JQIMAccountTableViewController.h"

#include "JQFriendListSetViewController.h"
#include "JQIMAccountStyle1TableViewCell.h"
#include "JQIMAccountStyle2TableViewCell.h"
#include "JQIMChangeFaceViewController.h"
#include "JQIMHelper.h"
#include "JQIMManager.h"
#include "JQIMRecords.h"
#include "JQUIHelper.h"

// The title before the bar first shows the screen.
JQIMAccountTableViewController::JQIMAccountTableViewController() { navigationItem()->title = "设置"; }

void JQIMAccountTableViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdgeNone;
  // An empty footer view, so that nothing is drawn below the last section.
  tableView()->setTableFooterView(std::make_shared<ui::View>());
  data();
}

// Builds the table on the first call and returns the same one afterwards. The controller is its
// own data source and delegate, so it must already be owned by a shared pointer when this runs;
// the constructor is too early.
const std::shared_ptr<ui::TableView>& JQIMAccountTableViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<ui::TableView>(cg::Rect(cg::Point(0, 0), view()->bounds().size),
                                                 ui::TableViewStyle::Grouped);
    auto self = std::dynamic_pointer_cast<JQIMAccountTableViewController>(sharedSelf());
    tableView_->setDataSource(self);
    tableView_->setTableDelegate(self);
    view()->setBackgroundColor(JQUIHelper::colorWithHexString("#444a5a"));
    tableView_->setBackgroundColor(JQUIHelper::colorWithHexString("#F7F7F7"));
    view()->addSubview(tableView_);
  }
  return tableView_;
}

void JQIMAccountTableViewController::viewWillLayoutSubviews() {
  // Tests the member rather than calling tableView(), so a layout pass never creates the table.
  if (tableView_) tableView_->setFrame(cg::Rect(cg::Point(0, 0), view()->bounds().size));
}

void JQIMAccountTableViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  data();
}

void JQIMAccountTableViewController::data() {
  dataSource_.clear();
  auto user = JQIMManager::shareInstance()->loginUser();
  auto head = std::make_shared<JQIMAccountModel>();
  head->lefttitle = "头像";
  // Without a login user the address is empty, which makes the cell fall back to the default head.
  head->rightimagename = user ? JQIMAccountHeadURL(*user) : std::string();
  auto name = std::make_shared<JQIMAccountModel>();
  name->lefttitle = "姓名";
  name->righttitle = user ? JQIMHelper::getShowNameWithUser(*user) : std::string();
  auto remind = std::make_shared<JQIMAccountModel>();
  remind->lefttitle = "消息开关设置";
  remind->leftimagename = "a.png";
  // Position is meaning here: 0 is the head, 1 the name, 2 the switches. The reload must follow,
  // since the table's callbacks read this member.
  dataSource_ = {{head}, {name}, {remind}};
  tableView()->reloadData();
}

int64_t JQIMAccountTableViewController::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int64_t>(dataSource_.size());
}

int64_t JQIMAccountTableViewController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  // The negative test has to come before the cast to size_t, which would turn -1 into a huge
  // index. With three sections, section 3 yields 0 rows.
  if (section < 0 || section >= static_cast<int64_t>(dataSource_.size())) return 0;
  return static_cast<int64_t>(dataSource_[static_cast<size_t>(section)].size());
}

ui::TableViewCellPtr JQIMAccountTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                         const ui::IndexPath& ip) {
  // Stays null when the path lies outside the rows; both cell classes accept a null model.
  JQIMAccountModelRef row;
  if (ip.section >= 0 && ip.section < static_cast<int64_t>(dataSource_.size())) {
    const auto& rows = dataSource_[static_cast<size_t>(ip.section)];
    if (ip.row >= 0 && ip.row < static_cast<int64_t>(rows.size())) row = rows[static_cast<size_t>(ip.row)];
  }
  if (ip.section == 2) {
    auto cell = JQIMAccountStyle2TableViewCell::cellWithTableView(table);
    cell->setDatamodle(row);
    return cell;
  }
  auto cell = JQIMAccountStyle1TableViewCell::cellWithTableView(table);
  // Set on every pass, because sections 0 and 1 draw on the same reusable cells: one that served
  // the head row would bring its arrow to the name row.
  cell->accessoryType =
      ip.section == 0 ? ui::TableViewCellAccessoryType::DisclosureIndicator : ui::TableViewCellAccessoryType::None;
  cell->setDatamodle(row);
  return cell;
}

void JQIMAccountTableViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  switch (ip.section) {
    case 0: section0Seleted(ip.row); break;
    case 1: section1Seleted(ip.row); break;
    case 2: section2Seleted(ip.row); break;
    default: break;
  }
}

void JQIMAccountTableViewController::section0Seleted(int64_t row) {
  if (row == 0) push(std::make_shared<JQIMChangeFaceViewController>());
}

// The name row opens nothing, so a tap on it ends here.
void JQIMAccountTableViewController::section1Seleted(int64_t) {}

void JQIMAccountTableViewController::section2Seleted(int64_t row) {
  if (row == 0) push(std::make_shared<JQFriendListSetViewController>());
}

void JQIMAccountTableViewController::push(const ui::ViewControllerPtr& vc) {
  // Set before the push, so it is in place when the navigation controller takes the screen.
  // Without a navigation controller nothing is opened.
  vc->hidesBottomBarWhenPushed = true;
  if (auto* nav = navigationController()) nav->pushViewController(vc, true);
}
