/*
 * Shows a list of contacts in a plain table, which is built the first time it is asked for.
 * setContacts stores the new list and then reloads the table, and the table calls back here for
 * the row count and the cells. The view holds the table as its subview, and the controller keeps
 * only a weak pointer to it.
 */
#include "JQIMContactSearchViewController.h"

#include "JQIMAddContactCell.h"

void JQIMContactSearchViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(cg::Color::white());
}

std::shared_ptr<ui::TableView> JQIMContactSearchViewController::tableView() {
  if (auto t = tableView_.lock()) return t;
  auto table = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
  table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  auto self = std::dynamic_pointer_cast<JQIMContactSearchViewController>(sharedSelf());
  table->setDataSource(self);
  table->setTableDelegate(self);
  table->showsVerticalScrollIndicator = false;
  table->rowHeight = 60;
  table->setTableFooterView(std::make_shared<ui::View>());
  view()->addSubview(table);
  tableView_ = table;
  return table;
}

void JQIMContactSearchViewController::setContacts(std::vector<JQIMContactRef> contacts) {
  contacts_ = std::move(contacts);
  tableView()->reloadData();
}

ui::TableViewCellPtr JQIMContactSearchViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                            const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMAddContactCell>(table.dequeueReusableCellWithIdentifier("Cell"));
  // Only a new cell gets its colours and selection style; a reused one keeps them and just changes
  // contact.
  if (!cell) {
    cell = std::make_shared<JQIMAddContactCell>(ui::TableViewCellStyle::Default, "Cell");
    cell->contentView()->setBackgroundColor(cg::Color::white());
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  }
  // A row outside the list still returns a cell, but sets no contact on it.
  if (ip.row >= 0 && ip.row < static_cast<int64_t>(contacts_.size()))
    cell->setContact(contacts_[static_cast<size_t>(ip.row)]);
  return cell;
}
