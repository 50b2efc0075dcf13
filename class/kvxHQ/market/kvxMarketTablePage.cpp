/*
 * Steps shared by pages that show market tables: placing the table, reacting to taps, swipes and
 * scrolling, and sending the chosen stock to the router. They are free functions that work on the
 * page's own table, sections and stock, passed by reference, so some of them change the caller's
 * data.
 */
#include "kvxMarketTablePage.h"

#include "KVXHSStockTableView.h"
#include "kvxAppRoutes.h"
#include "kvxThemeColor.h"

// From equal counts, a row leaving state 0 sets bNOFresh and its return clears it. That works only
// if each non-zero report is followed by one report of 0.
void kvxMarketSwipeRows::swipeScrollingToState(int64_t state) {
  if (state == 0) ++centerCount;
  else ++nonCenCount;
  bNOFresh = centerCount != nonCenCount;
}

// The asking cell receives the message once for each other visible cell, with that cell as the
// argument.
void kvxMarketHideOtherQuickSell(ui::TableView* table, ui::TableViewCell& asking) {
  if (!table) return;
  for (const auto& cell : table->visibleCells())
    if (cell.get() != &asking) kvxperformSelector(&asking, "HiddenQuickSell:", ns::Value(cell));
}

// Later calls only renew the frame and the theme colour; their delegate and data source are
// ignored once the table exists.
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

// True means the tap was used to close an open quick sell. The row is deselected in either case.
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
  // Offset 25 gives a top inset of -25, offset 100 gives -40; a list pulled below 0 keeps its last
  // inset.
  in.top = y <= 40 ? -y : -40;
  list.setContentInset(in);
}

ns::Dictionary kvxMarketRankRequest(const std::string& reqno, const std::string& direction,
                                    const std::string& account, const std::string& code) {
  ns::Dictionary d;
  d.set("Reqno", reqno);
  d.set("Direction", direction);
  d.set("AccountIndex", account);
  d.set("DeviceType", "0");
  d.set("StartPos", "1");
  d.set("NewMarketNo", "0");
  d.set("MaxCount", "10");
  d.set("Lead", "1");
  d.set("StockCode", code);
  d.set("StockIndex", "1");
  return d;
}

void kvxMarketToggleSection(KVXHSHeaderView& header, ns::Array& sections, ui::TableView* table,
                            ui::TableViewRowAnimation animation) {
  header.setOpen(!header.open());
  // Header tags are 100 plus the section, so tag 102 is section 2.
  const int64_t section = header.tag() - 100;
  if (section < 0 || section >= static_cast<int64_t>(sections.size())) return;
  ns::Dictionary d = sections[static_cast<size_t>(section)].dictionary();
  d.set("open", ns::Value(header.open()));
  // Stored before the reload, so that rows counted from sections follow the new state.
  sections[static_cast<size_t>(section)] = ns::Value(std::move(d));
  if (table) table->reloadSections({section}, animation);
}

// Fills the caller's stock, creating it if null; other holders of the same object see the new code
// and name.
void kvxMarketOpenMore(kvxStockInfoPtr& stock, const ns::Dictionary& request) {
  if (!stock) stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(request.get("StockCode").stringValue());
  stock->setStockName(request.get("Name").stringValue());
  kvxRouterOnMsg(kvxHQMoreMessage, ns::Value(stock), ns::Value(request));
}

void kvxMarketSwipeButton(ui::TableViewCell& cell, int64_t index, const kvxStockInfoPtr& stock, int64_t buyMessage,
                          int64_t sellMessage) {
  if (stock) {
    // Any other index, or a message number of 0, sends nothing, yet the buttons are still hidden.
    const int64_t msg = index == 0 ? buyMessage : index == 1 ? sellMessage : index == 2 ? kvxHQPriceAlertMessage : 0;
    if (msg != 0) kvxRouterOnMsg(msg, ns::Value(stock), ns::Value());
  }
  kvxperformSelector(&cell, "hideUtilityButtonsAnimated:", ns::Value(true));
}
