#include "kvxMarketTablePage.h"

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
