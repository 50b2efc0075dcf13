#pragma once
// "切换皮肤": the two skins of the messaging screens, "蓝色主题" (theme "theme1") and
// "黑色主题" (theme "theme2"); the current one carries the check mark, and choosing the
// other switches the theme manager's theme at once (it stores the choice and restyles the
// app). A current theme of any other name marks no row and is never replaced. Main thread.
//
//   nav->pushViewController(std::make_shared<JQIMSetChangeSkinViewController>(), true);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMSetChangeSkinViewController : public ui::ViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
 public:
  explicit JQIMSetChangeSkinViewController(ui::TableViewStyle style = ui::TableViewStyle::Grouped);
  std::string className() const override { return "JQIMSetChangeSkinViewController"; }
  void loadView() override;
  void viewWillLayoutSubviews() override;

  const std::vector<std::vector<std::string>>& contents() const { return contents_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  ui::TableViewCell* defaultSelected() const { return defaultSelected_.lock().get(); }
  // Marks the cell of the current theme's row.
  void setDefaultSetting(const ui::IndexPath& ip, const ui::TableViewCellPtr& cell);

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int64_t>(contents_.size()); }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 55; }
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  ui::TableViewStyle style_;
  std::vector<std::vector<std::string>> contents_;
  std::shared_ptr<ui::TableView> tableView_;
  std::weak_ptr<ui::TableViewCell> defaultSelected_;
  // The marked row, once a row was marked.
  std::optional<int64_t> markedRow_;
};
