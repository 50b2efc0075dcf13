#include "kvxMarketTablePage.h"

#include "kvxThemeColor.h"

void kvxMarketSwipeRows::swipeScrollingToState(int64_t state) {
  if (state == 0) ++centerCount;
  else ++nonCenCount;
  bNOFresh = centerCount != nonCenCount;
}

void kvxMarketHideOtherQuickSell(ui::TableView* table, ui::TableViewCell& asking) {
  if (!table) return;
  for (const auto& cell : table->visibleCells())
    if (cell.get() != &asking) kvxperformSelector(&asking, "HiddenQuickSell:", ns::Value(cell));
}

void kvxMarketPlaceTable(ui::View& page, std::shared_ptr<ui::TableView>& table, const cg::Rect& frame,
                         const std::shared_ptr<ui::TableViewDelegate>& delegate,
                         const std::shared_ptr<ui::TableViewDataSource>& dataSource) {
  if (!table) {
    table = std::make_shared<ui::TableView>(frame, ui::TableViewStyle::Plain);
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    table->directionalLockEnabled = true;
    table->setTableDelegate(delegate);
    table->setDataSource(dataSource);
    page.addSubview(table);
  }
  table->setFrame(frame);
  table->setBackgroundColor(kvxThemeBackgroundColorHQ());
}

bool kvxMarketTapClosesQuickSell(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, false);
  auto cell = table.cellForRowAtIndexPath(ip);
  if (!cell) return false;
  auto showing = kvxperformSelector(cell.get(), "isShowQuickSell");
  if (!showing || !showing->boolValue()) return false;
  kvxperformSelector(cell.get(), "CancelQuickSellShow");
  return true;
}

void kvxMarketFollowTopInset(ui::ScrollView& list) {
  const double y = list.contentOffset().y;
  if (y < 0) return;
  cg::EdgeInsets in = list.contentInset();
  in.top = y <= 40 ? -y : -40;
  list.setContentInset(in);
}
