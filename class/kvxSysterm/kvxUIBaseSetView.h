#pragma once
// The base of the settings views that the settings host screen shows: a plain table
// (kvxTableView) laid over the view's bounds. The settings views build on it; the least a
// speed test needs is here, the settings screens extend it. Main queue only.
//
//   class MySetView : public kvxUIBaseSetView { ... };
//   view->kvxTableView()->setHidden(true);   // a view that draws its own rows
#include <memory>
#include <string>

#include "ui/TableView.h"
#include "ui/View.h"

class kvxUIBaseSetView : public ui::View {
 public:
  explicit kvxUIBaseSetView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxUIBaseSetView"; }
  void setFrame(const cg::Rect& frame) override;
  // Made with the view.
  const std::shared_ptr<ui::TableView>& kvxTableView();

 private:
  std::shared_ptr<ui::TableView> table_;
};
