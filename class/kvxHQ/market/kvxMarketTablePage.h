#pragma once
// What the market table pages (KVXHSStockTableView, KVXBlockTableView, KVXFundFlowTableView)
// share toward their swipe rows and hosts: the swipe-state counts that pause the refresh while
// a row is swiped open, the quick-sell hiding across visible rows, the registration by name
// of the page with the operations the rows and hosts call on it, and the table parts they
// build alike (the plain table, the tap that only closes a quick-sell, the pinned top, the
// swipes handed to the owner).
//
// Main thread only.
//
//   class MyPage : public kvxHqBaseView, public kvxMarketSwipeRows { ... };
//   kvxRegisterMarketTablePage<MyPage>("MyPage", 0);   // at start-up
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "kvxHqBaseView.h"
#include "kvxSelector.h"
#include "graphics/Geometry.h"
#include "ui/Gesture.h"
#include "ui/TableView.h"

class KVXHSHeaderView;

struct kvxMarketSwipeRows {
  int centerCount = 0;
  int nonCenCount = 0;
  // Set while the rows centred and the rows opened differ in number: the page does not refresh.
  bool bNOFresh = false;
  // A row's new swipe state: 0 centred, anything else open.
  void swipeScrollingToState(int64_t state);
};

// Has `asking` hide the quick-sell of every other visible row of `table` (none without one).
void kvxMarketHideOtherQuickSell(ui::TableView* table, ui::TableViewCell& asking);

// Makes `table` once (plain, no separators, locked to one direction, `owner` its delegate and
// data source, a subview of `page`), then gives it `frame` on the quote background.
void kvxMarketPlaceTable(ui::View& page, std::shared_ptr<ui::TableView>& table, const cg::Rect& frame,
                         const std::shared_ptr<ui::TableViewDelegate>& delegate,
                         const std::shared_ptr<ui::TableViewDataSource>& dataSource);
// Deselects the tapped row; true when the tap only closed the row's showing quick-sell (the row
// is then not opened).
bool kvxMarketTapClosesQuickSell(ui::TableView& table, const ui::IndexPath& ip);
// While the list scrolls down, its top inset follows the offset up to 40 points.
void kvxMarketFollowTopInset(ui::ScrollView& list);
// The fields of a ranking request of the sector and money-flow pages: the first ten rows from
// position 1 of the list `code` in `direction`, led by its lead row; the caller sends it.
ns::Dictionary kvxMarketRankRequest(const std::string& reqno, const std::string& direction,
                                    const std::string& account, const std::string& code);
// A section header's tap: opens a closed section and closes an open one (the header, the
// section's "open" in `sections`, the table's section reloaded). A tag outside the sections
// only turns the header.
void kvxMarketToggleSection(KVXHSHeaderView& header, ns::Array& sections, ui::TableView* table,
                            ui::TableViewRowAnimation animation);
// A section's "• • •": the full list of the ranking `request` (its "StockCode" and "Name" put
// into `stock`, made when missing) through the router.
void kvxMarketOpenMore(kvxStockInfoPtr& stock, const ns::Dictionary& request);
// A swipe row's button for `stock` through the router: 0 buys, 1 sells (the page's own
// messages), 2 sets a price alert; nothing without a security. The row's buttons close either way.
void kvxMarketSwipeButton(ui::TableViewCell& cell, int64_t index, const kvxStockInfoPtr& stock, int64_t buyMessage,
                          int64_t sellMessage);
// The swipe action that hands a page's swipe to the page's owner (kvxOnSwipe), holding the page weakly.
template <class Page>
auto kvxMarketSwipeToOwner(const std::shared_ptr<Page>& page) {
  std::weak_ptr<Page> weak = page;
  return [weak](kvxHqBaseView&, ui::GestureRecognizer& g) {
    if (auto s = weak.lock())
      if (auto d = s->kvxdelegate()) d->kvxOnSwipe(g, *s);
  };
}

// Registers `name` (made by kvxHqBaseView::create, base "kvxHqBaseView") and its operations:
// "setNkvxMarket:" (without an argument, defaultMarket), "setNsFirstID:" for a page with an
// nsFirstID, the swipe row's "swippableTableViewCell:didTriggerRightUtilityButtonWithIndex:"
// and "swippableTableViewCell:scrollingToState:", and "HiddenQuickSell:". Missing arguments
// do nothing (the state reads as 0).
template <class Page>
void kvxRegisterMarketTablePage(const char* name, int64_t defaultMarket) {
  kvxRegisterClass(name, "kvxHqBaseView",
                   [] { return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<Page>()); });
  auto as = [](ns::Object& o) -> Page& { return dynamic_cast<Page&>(o); };
  kvxRegisterSelector(name, "setNkvxMarket:", [as, defaultMarket](ns::Object& o, const ns::Array& a) {
    as(o).setNkvxMarket(a.empty() ? defaultMarket : a.at(0).integerValue());
    return ns::Value();
  });
  if constexpr (requires(Page& p) { p.nsFirstID = std::string(); })
    kvxRegisterSelector(name, "setNsFirstID:", [as](ns::Object& o, const ns::Array& a) {
      as(o).nsFirstID = a.empty() ? std::string() : a.at(0).stringValue();
      return ns::Value();
    });
  kvxRegisterSelector(name, "swippableTableViewCell:didTriggerRightUtilityButtonWithIndex:",
                      [as](ns::Object& o, const ns::Array& a) {
                        if (auto cell = a.size() > 1 ? a.at(0).objectAs<ui::TableViewCell>() : nullptr)
                          as(o).swipeButtonTriggered(*cell, a.at(1).integerValue());
                        return ns::Value();
                      });
  kvxRegisterSelector(name, "swippableTableViewCell:scrollingToState:", [as](ns::Object& o, const ns::Array& a) {
    as(o).swipeScrollingToState(a.size() > 1 ? a.at(1).integerValue() : 0);
    return ns::Value();
  });
  kvxRegisterSelector(name, "HiddenQuickSell:", [as](ns::Object& o, const ns::Array& a) {
    if (auto cell = a.empty() ? nullptr : a.at(0).objectAs<ui::TableViewCell>()) as(o).HiddenQuickSell(*cell);
    return ns::Value();
  });
}
