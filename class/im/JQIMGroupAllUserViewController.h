#pragma once
// "群成员": every member of a group's record, the login user included, in the record's
// order; a tap follows the member chat rule of the information screen (only the owner opens
// a one-to-one chat, nobody with himself). Main thread.
//
//   auto list = std::make_shared<JQIMGroupAllUserViewController>();
//   list->setRoom(room);
//   nav->pushViewController(list, true);
#include <memory>
#include <string>

#include "JQIMRecords.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMGroupAllUserViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
 public:
  std::string className() const override { return "JQIMGroupAllUserViewController"; }
  const std::shared_ptr<JQIMRoom>& room() const { return room_; }
  void setRoom(std::shared_ptr<JQIMRoom> room) { room_ = std::move(room); }
  const std::shared_ptr<ui::TableView>& tableView();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  std::shared_ptr<JQIMRoom> room_;
  std::shared_ptr<ui::TableView> tableView_;
};
