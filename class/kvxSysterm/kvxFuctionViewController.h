#pragma once
// The display-options screen ("功能列表"): one row per option of the shared option object
// kvxFuctionListObj, each with a title, a one-line description and a switch or a segmented
// choice. A change is written to the option object and saved at once; screens read the new
// value the next time they ask. Reached through a developer command word. Main queue only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KVXUIBaseViewController.h"
#include "foundation/Value.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class kvxFuctionViewController;

inline constexpr int64_t kvxFuctionSwitchTag = 30583, kvxFuctionSegmentTag = 34952;

class kvxFuctionTableCell : public ui::TableViewCell {
 public:
  kvxFuctionTableCell(const std::string& reuseIdentifier, const ns::Value& type, ns::Value content);
  std::string className() const override { return "kvxFuctionTableCell"; }
  void layoutSubviews() override;

  std::string nsType;
  ns::Value dataContent;
  int64_t nRowIndex = 0;
  std::weak_ptr<kvxFuctionViewController> kvxDelegate;

 private:
  std::shared_ptr<ui::Switch> switch_;
  std::shared_ptr<ui::SegmentedControl> segment_;
};

class kvxFuctionViewController : public KVXUIBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
 public:
  std::string className() const override { return "kvxFuctionViewController"; }
  static constexpr int64_t kRowCount = 22;

  void viewDidLoad() override;
  void LoadLayoutView() override;
  // Rebuilds the rows from the current option values.
  void loadFuction();

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 50; }

  void OnSwitch(ui::Switch& control, kvxFuctionTableCell& cell);
  void OnSegment(ui::SegmentedControl& control, kvxFuctionTableCell& cell);

  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const ns::Array& ayData() const { return ayData_; }

 private:
  std::shared_ptr<ui::TableView> tableView_;
  ns::Array ayData_;
};

void kvxRegisterFuctionViewController();
