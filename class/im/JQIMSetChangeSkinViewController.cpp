/*
 * Shows a table of two skins and switches the shared theme manager when the other one is chosen.
 * While no row is marked, each cell being filled is compared with the current theme; once one
 * matches or the user picks one, markedRow_ decides and the theme is no longer asked. A weak
 * pointer to the marked cell lets a choice clear the old tick without reloading the table.
 */
#include "JQIMSetChangeSkinViewController.h"

#include "chat/JQIMChatScreens.h"
#include "JQThemeManager.h"
#include "JQViewTheme.h"

namespace {

// The index is the row number, so the order must match the titles given in the constructor.
constexpr const char* kSkinThemes[] = {"theme1", "theme2"};

}  // namespace

// The inner braces make one section with two rows.
JQIMSetChangeSkinViewController::JQIMSetChangeSkinViewController(ui::TableViewStyle style)
    : style_(style), contents_{{"蓝色主题", "黑色主题"}} {
  navigationItem()->title = "切换皮肤";
  JQIMSetBackItem(*this);
}

void JQIMSetChangeSkinViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  tableView_ = std::make_shared<ui::TableView>(view()->bounds(), style_);
  tableView_->rowHeight = 55;
  addCssClass(tableView_, ".IMBground");
  view()->addSubview(tableView_);
  auto self = std::dynamic_pointer_cast<JQIMSetChangeSkinViewController>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
}

void JQIMSetChangeSkinViewController::viewWillLayoutSubviews() {
  if (tableView_) tableView_->setFrame(view()->bounds());
}

int64_t JQIMSetChangeSkinViewController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section < 0 || section >= static_cast<int64_t>(contents_.size())) return 0;
  return static_cast<int64_t>(contents_[static_cast<size_t>(section)].size());
}

// With "theme2" current, row 0 matches nothing and leaves markedRow_ empty, so row 1 is asked in
// turn and becomes the marked one.
void JQIMSetChangeSkinViewController::setDefaultSetting(const ui::IndexPath& ip, const ui::TableViewCellPtr& cell) {
  const std::string theme = JQThemeManager::shareInstance()->theme();
  if ((theme == kSkinThemes[0] && ip.row == 0) || (theme == kSkinThemes[1] && ip.row == 1)) {
    cell->accessoryType = ui::TableViewCellAccessoryType::Checkmark;
    defaultSelected_ = cell;
    markedRow_ = ip.row;
  }
}

ui::TableViewCellPtr JQIMSetChangeSkinViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                           const ui::IndexPath& ip) {
  const std::string reuse = "settingcell" + std::to_string(ip.section);
  auto cell = table.dequeueReusableCellWithIdentifier(reuse);
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, reuse);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->textLabel()->setFont(cg::Font::systemFont(15));
    addCssClass(cell, ".IMCellBground");
    // The label pointer shares ownership of the whole cell, so the label cannot outlive the cell
    // that contains it.
    addCssClass(std::shared_ptr<ui::Label>(cell, cell->textLabel()), ".IMCellTitle");
  }
  // A reused cell may carry another row's mark: the mark follows the row.
  cell->accessoryType = ui::TableViewCellAccessoryType::None;
  if (!markedRow_) {
    setDefaultSetting(ip, cell);
  } else if (*markedRow_ == ip.row) {
    cell->accessoryType = ui::TableViewCellAccessoryType::Checkmark;
    defaultSelected_ = cell;
  }
  if (ip.section >= 0 && ip.section < static_cast<int64_t>(contents_.size())) {
    const auto& rows = contents_[static_cast<size_t>(ip.section)];
    if (ip.row >= 0 && ip.row < static_cast<int64_t>(rows.size())) cell->textLabel()->setText(rows[static_cast<size_t>(ip.row)]);
  }
  return cell;
}

// Choosing the marked row again returns early, so the theme is not set a second time.
void JQIMSetChangeSkinViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  if (markedRow_ && *markedRow_ == ip.row) return;
  auto cell = table.cellForRowAtIndexPath(ip);
  // A cell draws its tick in its layout pass: both cells are laid out again.
  if (auto previous = defaultSelected_.lock()) {
    previous->accessoryType = ui::TableViewCellAccessoryType::None;
    previous->setNeedsLayout();
  }
  if (cell) {
    cell->accessoryType = ui::TableViewCellAccessoryType::Checkmark;
    cell->setNeedsLayout();
  }
  // The row is kept beside the cell because the cell may be missing or reused; the next fill
  // restores the tick from the row.
  defaultSelected_ = cell;
  markedRow_ = ip.row;
  auto themes = JQThemeManager::shareInstance();
  // The name is read once, before either switch, so both tests below see the old theme. A name
  // outside the two passes neither test: the tick moves, but the theme stays.
  const std::string theme = themes->theme();
  if (ip.row == 1 && theme == kSkinThemes[0]) themes->setTheme(kSkinThemes[1]);
  if (ip.row == 0 && theme == kSkinThemes[1]) themes->setTheme(kSkinThemes[0]);
}
