/*
 * Presents groups of contacts as table sections and shows a notice in their place when there are
 * none. New groups are stored first, then the notice is switched and the table reloaded, and the
 * table reads the stored groups back through the data source methods. The table and the notice are
 * built on first use, the notice inside the table.
 */
#include "JQIMAddContactView.h"

#include <algorithm>

#include "JQIMAddContactCell.h"
#include "JQViewTheme.h"

const std::shared_ptr<ui::TableView>& JQIMAddContactView::contactTableView() {
  if (!contactTableView_) {
    contactTableView_ = std::make_shared<ui::TableView>(bounds(), ui::TableViewStyle::Plain);
    contactTableView_->sectionHeaderHeight = 20;
    contactTableView_->rowHeight = 55;
    contactTableView_->showsVerticalScrollIndicator = false;
    addCssClass(contactTableView_, ".IMBground");
    contactTableView_->setTableFooterView(std::make_shared<ui::View>());
    // The view must be owned by a shared pointer before the first call, so this cannot run from
    // its constructor.
    auto self = std::dynamic_pointer_cast<JQIMAddContactView>(shared_from_this());
    contactTableView_->setDataSource(self);
    contactTableView_->setTableDelegate(self);
    addSubview(contactTableView_);
  }
  return contactTableView_;
}

const std::shared_ptr<ui::Label>& JQIMAddContactView::tipLabel() {
  if (!tipLabel_) {
    const cg::Rect t = contactTableView()->bounds();
    // Ending 150 above the table's bottom lifts the centred text: in a table 500 high it sits
    // around 175 instead of 250.
    tipLabel_ = std::make_shared<ui::Label>(cg::Rect(0, 0, t.width(), std::max(0.0, t.height() - 150)));
    tipLabel_->setText("暂无可添加的手机联系人");
    tipLabel_->setTextAlignment(cg::TextAlignment::Center);
    tipLabel_->setTextColor(cg::Color::gray());
    tipLabel_->setBackgroundColor(cg::Color::clear());
    tipLabel_->setHidden(true);
    contactTableView()->addSubview(tipLabel_);
  }
  return tipLabel_;
}

void JQIMAddContactView::layoutSubviews() {
  ui::View::layoutSubviews();
  contactTableView()->setFrame(bounds());
}

void JQIMAddContactView::setContactsGroup(std::vector<JQIMContactsGroupRef> groups) {
  contactsGroup_ = std::move(groups);
  // The label is hidden as soon as there is one group, even one with no contacts.
  tipLabel()->setHidden(!contactsGroup_.empty());
  contactTableView()->reloadData();
  // Asked for after the reload, which works from the new letters; the pointer can be null.
  if (auto* index = contactTableView()->sectionIndexView()) index->setBackgroundColor(cg::Color::clear());
}

int64_t JQIMAddContactView::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section < 0 || section >= static_cast<int64_t>(contactsGroup_.size())) return 0;
  // The section is checked, the group pointer is not: the vector must hold no null groups.
  return static_cast<int64_t>(contactsGroup_[static_cast<size_t>(section)]->contactsArr.size());
}

ui::TableViewCellPtr JQIMAddContactView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMAddContactCell>(table.dequeueReusableCellWithIdentifier("Cell"));
  if (!cell) {
    // Made with the same "Cell" identifier that the lookup uses, so that it can be reused later.
    cell = std::make_shared<JQIMAddContactCell>(ui::TableViewCellStyle::Default, "Cell");
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  }
  if (ip.section >= 0 && ip.section < static_cast<int64_t>(contactsGroup_.size())) {
    const auto& list = contactsGroup_[static_cast<size_t>(ip.section)]->contactsArr;
    // For a path outside the groups the cell is returned without a new contact.
    if (ip.row >= 0 && ip.row < static_cast<int64_t>(list.size())) cell->setContact(list[static_cast<size_t>(ip.row)]);
  }
  return cell;
}

std::optional<std::string> JQIMAddContactView::titleForHeaderInSection(ui::TableView&, int64_t section) {
  if (section < 0 || section >= static_cast<int64_t>(contactsGroup_.size())) return std::nullopt;
  return contactsGroup_[static_cast<size_t>(section)]->groupLetter;
}

std::vector<std::string> JQIMAddContactView::sectionIndexTitlesForTableView(ui::TableView&) {
  std::vector<std::string> out;
  // One title per group in section order, so position 2 in the index stands for section 2.
  for (const auto& g : contactsGroup_) out.push_back(g->groupLetter);
  return out;
}
