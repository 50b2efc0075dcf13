#pragma once
// The phone-contact search results of the add-contact screen: the contacts it hands over,
// one add-contact row each (the row offers the request itself). Main thread.
//
//   auto results = std::make_shared<JQIMContactSearchViewController>();
//   results->view()->setFrame(frame);
//   results->setContacts(matches);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JQIMContact.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMContactSearchViewController : public ui::ViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
 public:
  std::string className() const override { return "JQIMContactSearchViewController"; }
  void viewDidLoad() override;
  const std::vector<JQIMContactRef>& contacts() const { return contacts_; }
  void setContacts(std::vector<JQIMContactRef> contacts);
  std::shared_ptr<ui::TableView> tableView();

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(contacts_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 60; }

 private:
  std::vector<JQIMContactRef> contacts_;
  std::weak_ptr<ui::TableView> tableView_;
};
