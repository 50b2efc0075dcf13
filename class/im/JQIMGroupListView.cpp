/*
 * Builds and feeds a two-section table under a search bar: fixed entry rows first, then the user's
 * groups. The bar and the table are made on first request and held weakly, because as subviews
 * they are owned by the view hierarchy; the overlay is held strongly. New groups come in through
 * setGroupsArray, which refreshes the table and the overlay together. Skin classes supply the
 * icons and colours, and taps leave as router events.
 */
#include "JQIMGroupListView.h"

#include <algorithm>

#include "JQIMColorHelper.h"
#include "JQIMHelper.h"
#include "chat/JQIMRouterEvent.h"
#include "JQIMUITableViewCell.h"
#include "JQViewTheme.h"

// The parts are made here rather than in the constructor because tableView() calls
// shared_from_this(), which needs a shared_ptr to own the view already. The entry rows are filled
// in before the table exists, so its first row count includes them.
std::shared_ptr<JQIMGroupListView> JQIMGroupListView::initWithFrame(const cg::Rect& frame) {
  auto view = std::make_shared<JQIMGroupListView>(frame);
  view->searchBar();
  view->listArray_ = JQIMHelper::getGroupListItemsGroup()->items();
  view->tableView();
  // Made last, around the same bar: it becomes the bar's delegate, so typing drives it.
  view->groupSearchView();
  return view;
}

std::shared_ptr<JQIMSearchBar> JQIMGroupListView::searchBar() {
  auto bar = searchBar_.lock();
  if (!bar) {
    bar = std::make_shared<JQIMSearchBar>(cg::Rect(0, 0, bounds().width(), 44));
    bar->setPlaceholder("搜索");
    bar->setBackgroundColor(JQIMColorHelper::stringToColor(std::string("#EFEFF4")).value_or(cg::Color::lightGray()));
    bar->setTextFieldBackgroudColor(cg::Color::white());
    bar->setCancelReturnKeyType(ui::ReturnKeyType::Done);
    bar->followSkin();
    addSubview(bar);
    searchBar_ = bar;
  }
  return bar;
}

std::shared_ptr<ui::TableView> JQIMGroupListView::tableView() {
  auto table = tableView_.lock();
  if (!table) {
    const double top = searchBar()->frame().maxY();
    // The height leaves out the bar and a further 64 points and stops at zero: a view 568 high
    // gives 568 - 44 - 64 = 460, one 100 high gives 0.
    table = std::make_shared<ui::TableView>(
        cg::Rect(0, top, bounds().width(), std::max(0.0, bounds().height() - searchBar()->frame().height() - 64)));
    auto self = std::static_pointer_cast<JQIMGroupListView>(shared_from_this());
    table->setDataSource(self);
    table->setTableDelegate(self);
    table->rowHeight = 55;
    table->separatorInset = {0, 0, 0, 0};
    table->separatorColor = JQIMColorHelper::stringToColor(std::string("#DCDCDC")).value_or(cg::Color::lightGray());
    // The cells draw their own lines.
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    table->setBackgroundColor(cg::Color::clear());
    addSubview(table);
    tableView_ = table;
  }
  return table;
}

const std::shared_ptr<JQIMGroupSearchView>& JQIMGroupListView::groupSearchView() {
  // Takes the table's frame, so the overlay covers just the area below the bar.
  if (!groupSearchView_) groupSearchView_ = JQIMGroupSearchView::initWithFrame(tableView()->frame(), searchBar());
  return groupSearchView_;
}

void JQIMGroupListView::setGroupsArray(JQIMRoomList groups) {
  // The member must hold the new groups before the reload, because the row count and the cells
  // read it.
  groupsArray_ = std::move(groups);
  tableView()->reloadData();
  groupSearchView()->setGroupsArray(groupsArray_);
}

int64_t JQIMGroupListView::numberOfRowsInSection(ui::TableView&, int64_t section) {
  return static_cast<int64_t>(section == 0 ? listArray_.size() : groupsArray_.size());
}

ui::TableViewCellPtr JQIMGroupListView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMUITableViewCell>(table.dequeueReusableCellWithIdentifier("Cell"));
  if (!cell) {
    cell = std::make_shared<JQIMUITableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    // The row's colour follows the skin, as its title's does.
    addCssClass(std::shared_ptr<ui::View>(cell, cell->contentView()), ".IMCellBground");
    addCssClass(cell->title(), ".IMListTitle");
    cell->title()->setFont(cg::Font::systemFont(15.5));
  }
  auto image = std::static_pointer_cast<ui::View>(cell->imageView()->shared_from_this());
  // A reused cell may still carry the icon class of the row it showed before.
  removeCss(image);
  // A negative row becomes a huge size_t, so the one upper bound check below covers it too.
  const auto row = static_cast<size_t>(ip.row);
  if (ip.section == 0) {
    if (row < listArray_.size() && listArray_[row]) {
      addCssClass(image, listArray_[row]->cssClass());
      cell->title()->setText(listArray_[row]->title());
    }
  } else if (row < groupsArray_.size() && groupsArray_[row]) {
    addCssClass(image, ".IMIconGroup");
    cell->title()->setText(groupsArray_[row]->roomName());
  }
  return cell;
}

ui::ViewPtr JQIMGroupListView::viewForHeaderInSection(ui::TableView& table, int64_t section) {
  if (section == 0) return nullptr;
  auto header = std::make_shared<ui::View>(cg::Rect(0, 0, table.bounds().width(), 20));
  addCssClass(header, ".IMBground");
  return header;
}

void JQIMGroupListView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.section == 0) {
    // Rows are told apart by position, so these numbers must follow the order of the items in
    // listArray_.
    if (ip.row == 0) JQIMRouterEvent(*this, "JQIMCreateRoomSelectedEvent");
    if (ip.row == 1) JQIMRouterEvent(*this, "JQIMSearchPublicRoomEvent");
    return;
  }
  const auto row = static_cast<size_t>(ip.row);
  if (row < groupsArray_.size() && groupsArray_[row])
    JQIMRouterEvent(*this, "JQIMGroupClickEvent", ns::Value(std::static_pointer_cast<ns::Object>(groupsArray_[row])));
}
