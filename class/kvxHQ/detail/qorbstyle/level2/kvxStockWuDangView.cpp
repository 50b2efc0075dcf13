/*
 * Draws a security's ask and bid levels inside a scroll pane. UpdateData copies both quote records
 * from a KVXTimeTechView into the drawing view, sizes that view for the number of levels and marks
 * it for redraw; drawBook later takes prices and volumes from those copies, not from the chart.
 * initdata must have run before UpdateData, which uses both views without checking them.
 */
#include "kvxStockWuDangView.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "KVXTimeTechView.h"
#include "graphics/Context.h"
#include "kvxJYLoginInfo.h"
#include "kvxLevel2BookSupport.h"
#include "kvxThemeColor.h"

void kvxStockWuDangScrollView::setTPriceData(const void* data, int32_t nLen) {
  // Clearing first means a null, empty or short input leaves zeros instead of figures from the
  // previous record, and the min keeps a longer input from writing past price_.
  std::memset(&price_, 0, sizeof price_);
  if (data && nLen > 0) std::memcpy(&price_, data, std::min<size_t>(static_cast<size_t>(nLen), sizeof price_));
}

void kvxStockWuDangScrollView::setTPriceDataEx(const void* data, int32_t nLen) {
  std::memset(&priceEx_, 0, sizeof priceEx_);
  if (data && nLen > 0) std::memcpy(&priceEx_, data, std::min<size_t>(static_cast<size_t>(nLen), sizeof priceEx_));
}

void kvxStockWuDangScrollView::drawLinerect(cg::Context& ctx, const cg::Rect& rect, const cg::Color& color) {
  ctx.setFillColor(color);
  ctx.fillRect(rect);
}

void kvxStockWuDangScrollView::drawRect(const cg::Rect& rect) {
  if (cg::Context* ctx = cg::currentContext()) drawBook(*ctx, rect);
}

void kvxStockWuDangScrollView::drawBook(cg::Context& ctx, const cg::Rect& rect) {
  ctx.setFillColor(kvxThemeBackgroundColorHQ());
  ctx.fillRect(rect);
  const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  nAmount = kvxL2LotDivisor(price_, kind);
  std::vector<kvxL2Entry> asks, bids;
  auto level = [&](int k, bool bid) {
    kvxL2Entry e;
    uint64_t v = 0;
    kvxL2LevelOf(price_, priceEx_, k, bid, &e.price, &v);
    e.volume = static_cast<int64_t>(v);
    e.title = (bid ? "买" : "卖") + std::to_string(k);
    return e;
  };
  const bool hk = kvxL2IsHKBook(kind), us = kvxL2IsUSBook(kind);
  if (!hk && !us) {
    for (int k = 1; k <= 5; ++k) asks.push_back(level(k, false)), bids.push_back(level(k, true));
  } else {
    const int u = us ? 1 : static_cast<int>(std::clamp<int64_t>(kvxHKQuoteLevelCount(), 0, 10));
    // Each side gets at least five rows: with a HK level count of 2, u is 2 and r is 5, so rows 3
    // to 5 are blank entries. A US security has one real row and four blank ones.
    const int r = std::max(u, 5);
    for (int i = 0; i < r; ++i) {
      asks.push_back(i < u ? level(i + 1, false) : kvxL2Entry{});
      bids.push_back(i < u ? level(i + 1, true) : kvxL2Entry{});
    }
  }
  // Both sides have the same length, so with five rows the asks take indexes 0 to 4 and the bids 5
  // to 9.
  std::vector<kvxL2Entry> all = asks;
  all.insert(all.end(), bids.begin(), bids.end());
  kvxL2GridStyle style;
  // The strip sums the five levels of the price record only.
  for (int k = 1; k <= 5; ++k) {
    int64_t p;
    uint64_t v;
    kvxL2LevelOf(price_, priceEx_, k, false, &p, &v);
    style.askTotal += v;
    kvxL2LevelOf(price_, priceEx_, k, true, &p, &v);
    style.bidTotal += v;
  }
  kvxL2DrawLevelGrid(ctx, rect, all, price_, kind, style,
                     [&](const cg::Rect& r, const cg::Color& c) { drawLinerect(ctx, r, c); });
}

void kvxStockWuDangView::initdata() {
  kvxHqBaseView::initdata();
  scrollView = std::make_shared<ui::ScrollView>(cg::Rect());
  pScrollView = std::make_shared<kvxStockWuDangScrollView>(cg::Rect());
  pScrollView->setBackgroundColor(kvxThemeBackgroundColorHQ());
  scrollView->addSubview(pScrollView);
  addSubview(scrollView);
}

void kvxStockWuDangView::UpdateData(ui::View& sender) {
  auto* chart = dynamic_cast<KVXTimeTechView*>(&sender);
  if (!chart) return;
  pScrollView->setPStockInfo(pStockInfo);
  pScrollView->setTPriceData(chart->GetNewPriceData(), sizeof(TNewPriceData));
  pScrollView->setTPriceDataEx(chart->GetNewPriceDataEx(), sizeof(TNewPriceDataEx));
  const cg::Rect b = bounds();
  scrollView->setFrame(b);
  const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  if (kvxL2IsHKBook(kind)) {
    const int64_t n = kvxHKQuoteLevelCount();
    // Each row counts 20, plus 20 more, and the result is at least the pane's height: ten levels
    // need 10 * 20 + 20 = 220, so a pane 200 high scrolls by 20, while five or fewer need 120.
    const double contentHeight = std::max(b.size.height, static_cast<double>(std::max<int64_t>(n, 5) * 20 + 20));
    if (n > 5) {
      pScrollView->setFrame(cg::Rect(0, 0, b.size.width, contentHeight));
      scrollView->setContentSize(cg::Size(b.size.width, contentHeight));
    } else {
      pScrollView->setFrame(cg::Rect(b.origin.x, b.origin.y, b.size.width, contentHeight));
      scrollView->setContentSize(cg::Size(b.size.width, contentHeight));
      // A longer book shown before may have left the pane scrolled, so the short one goes back to
      // the top.
      scrollView->setContentOffset(cg::Point(0, 0));
    }
  } else {
    pScrollView->setFrame(b);
  }
  pScrollView->setNeedsDisplay();
}
