/*
 * Declares a view that acts as data source and delegate of its own table, so that callers hand
 * over groups and the view does the rest.
 */
#pragma once
// The letter-sectioned list of the add-phone-contacts screen: a section a letter (header
// and index), an add-contact row a contact, and "暂无可添加的手机联系人" exactly when there is
// no section. Main thread.
//
//   auto list = std::make_shared<JQIMAddContactView>(frame);
//   list->setContactsGroup(JQIMAddressBookHelper::sortGroupByFirstLetterWithAllContacts(contacts));
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JQIMContact.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class JQIMAddContactView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit JQIMAddContactView(const cg::Rect& frame) : ui::View(frame) {}
  std::string className() const override { return "JQIMAddContactView"; }
  const std::vector<JQIMContactsGroupRef>& contactsGroup() const { return contactsGroup_; }
  // Replaces the whole list rather than adding to it. The vector is taken by value and moved into
  // place, so a caller done with its own can pass it with std::move.
  void setContactsGroup(std::vector<JQIMContactsGroupRef> groups);
  // Creates the table on the first call; tipLabel() relies on it for its parent and size.
  const std::shared_ptr<ui::TableView>& contactTableView();
  const std::shared_ptr<ui::Label>& tipLabel();
  void layoutSubviews() override;

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int64_t>(contactsGroup_.size()); }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<std::string> titleForHeaderInSection(ui::TableView&, int64_t section) override;
  std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView&) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 20; }
  // The same 55 is set as the table's rowHeight when it is built; keep both equal, as with the
  // header height of 20.
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 55; }

 private:
  // The table callbacks index into this, so a change has to be followed by a reload.
  std::vector<JQIMContactsGroupRef> contactsGroup_;
  std::shared_ptr<ui::TableView> contactTableView_;
  std::shared_ptr<ui::Label> tipLabel_;
};
