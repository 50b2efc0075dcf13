#include "kvxUIBaseSetView.h"

kvxUIBaseSetView::kvxUIBaseSetView(const cg::Rect& frame) : ui::View(frame) {}

const std::shared_ptr<ui::TableView>& kvxUIBaseSetView::kvxTableView() {
  if (!table_) {
    table_ = std::make_shared<ui::TableView>(cg::Rect{{0, 0}, bounds().size});
    addSubview(table_);
  }
  return table_;
}

void kvxUIBaseSetView::setFrame(const cg::Rect& frame) {
  ui::View::setFrame(frame);
  kvxTableView()->setFrame(cg::Rect{{0, 0}, bounds().size});
}
