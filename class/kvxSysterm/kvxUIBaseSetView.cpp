#include "kvxUIBaseSetView.h"

#include "device/Device.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"

kvxUIBaseSetView::kvxUIBaseSetView(const cg::Rect& frame) : KVXUIBaseView(frame) {}

const std::shared_ptr<kvxUIVCBaseView>& kvxUIBaseSetView::kvxTableView() {
  if (!table_) {
    table_ = kvxUIVCBaseView::initWithFrame(cg::Rect{{0, 0}, bounds().size});
    table_->setKvxDelegate(weak_from_this());
    addSubview(table_);
  }
  return table_;
}

void kvxUIBaseSetView::setFrame(const cg::Rect& frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  KVXUIBaseView::setFrame(frame);
  cg::Rect r{{0, 0}, bounds().size};
  // The dark scheme frames the form; the white one lets it fill the view.
  if (!kvxThemeIsWhite()) r = cg::Rect{r.origin.x + 10, r.origin.y + 5, r.size.width - 20, r.size.height - 10};
  if (dev::facts().idiom == dev::InterfaceIdiom::Pad) r.size.width /= 2;
  kvxTableView()->setFrame(r);
  if (!tableConfig_.empty()) table_->setTableConfig(tableConfig_);
  onReadWriteSettingValue(true);
  setBackgroundColor(kvxThemeBackgroundColorJY());
}

void kvxUIBaseSetView::onSetTableConfig(const std::string& name) {
  tableConfig_ = name;
  if (tableConfig_.empty() || !table_) return;
  table_->setTableConfig(tableConfig_);
  onReadWriteSettingValue(true);
}
