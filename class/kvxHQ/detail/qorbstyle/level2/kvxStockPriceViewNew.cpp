/*
 * Paints a quote book in two columns, asks on the left and bids on the right, with a volume bar
 * per level and an optional strip showing how the volume splits between them. UpdateData copies
 * the quote records out of the chart view that sends it, and drawing later reads those copies
 * instead of going back to the chart. drawRect picks the Hong Kong or the general form by stock
 * kind, and both end in drawBook, which works out the whole layout again on each draw.
 */
#include "kvxStockPriceViewNew.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/Log.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxFuctionListObj.h"
#include "kvxHoriTrendView.h"
#include "kvxJYLoginInfo.h"
#include "kvxLevel2BookSupport.h"
#include "kvxLogFile.h"
#include "kvxQuoteFormat.h"
#include "kvxTechView.h"
#include "kvxThemeColor.h"
#include "kvxTrendView.h"

void kvxStockPriceViewNew::initdata() {
  kvxHqBaseView::initdata();
  // Both records are plain bytes filled by memcpy, so they start zeroed and a draw before the
  // first update reads defined values.
  std::memset(&price_, 0, sizeof price_);
  std::memset(&priceEx_, 0, sizeof priceEx_);
}

// The sender's dynamic type decides where the records come from. A sender of another type leaves
// the held data as it was and only causes a redraw.
void kvxStockPriceViewNew::UpdateData(ui::View& sender) {
  const TNewPriceData* p = nullptr;
  const TNewPriceDataEx* e = nullptr;
  if (auto* t = dynamic_cast<kvxHoriTrendView*>(&sender)) {
    p = t->GetNewPriceData();
    e = t->GetNewPriceDataEx();
  } else if (auto* tr = dynamic_cast<kvxTrendView*>(&sender)) {
    p = tr->GetNewPriceData();
    e = tr->GetNewPriceDataEx();
  } else if (auto* k = dynamic_cast<kvxTechView*>(&sender)) {
    p = &k->GetNewPriceData();
    e = &k->GetNewPriceDataEx();
  }
  // One record is enough to go on. The setter given null then clears its own copy, so an old half
  // is not mixed with a new one.
  if (p || e) {
    setTPriceData(p, sizeof(TNewPriceData));
    setTPriceDataEx(e, sizeof(TNewPriceDataEx));
  }
  setNeedsDisplay();
}

// Clearing first means a shorter record leaves zeros in the tail, not values of the previous
// stock. A longer one is cut to the struct size, and null or a length of zero or less just clears.
// The source must not be price_ itself, as it would be wiped before the copy.
void kvxStockPriceViewNew::setTPriceData(const void* data, int32_t nLen) {
  std::memset(&price_, 0, sizeof price_);
  if (data && nLen > 0) std::memcpy(&price_, data, std::min<size_t>(static_cast<size_t>(nLen), sizeof price_));
}

void kvxStockPriceViewNew::setTPriceDataEx(const void* data, int32_t nLen) {
  std::memset(&priceEx_, 0, sizeof priceEx_);
  if (data && nLen > 0) std::memcpy(&priceEx_, data, std::min<size_t>(static_cast<size_t>(nLen), sizeof priceEx_));
}

void kvxStockPriceViewNew::drawRect(const cg::Rect& rect) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  ctx->setAlpha(1);
  // Without a stock the kind is 0 and the records are still drawn.
  int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  if (kvxL2IsHKBook(kind)) drawPriceHK(*ctx, rect);
  else drawPrice(*ctx, rect);
}

void kvxStockPriceViewNew::drawLinerect(cg::Context& ctx, const cg::Rect& rect, const cg::Color& color) {
  ctx.setFillColor(color);
  ctx.fillRect(rect);
}

void kvxStockPriceViewNew::drawPrice(cg::Context& ctx, const cg::Rect& rect) { drawBook(ctx, rect, false); }
void kvxStockPriceViewNew::drawPriceHK(cg::Context& ctx, const cg::Rect& rect) { drawBook(ctx, rect, true); }

void kvxStockPriceViewNew::drawBook(cg::Context& ctx, const cg::Rect& rect, bool hk) {
  const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  const bool us = !hk && kvxL2IsUSBook(kind);
  auto fl = kvxFuctionListObj::getShareInstance();
  // The first switch adds the share strip and moves the rows down, the second puts a coloured box
  // behind each level title.
  const bool rate = fl && fl->bHQWuDangVolumeRate();
  const bool titleBack = fl && fl->bHQWuDangBackColor();
  const double W = rect.size.width, H = rect.size.height, x0r = rect.origin.x, y0r = rect.origin.y;

  ctx.setFillColor(kvxThemeBackgroundColorHQ());
  ctx.setStrokeColor(kvxThemeBackgroundColorHQ());
  ctx.fillRect(rect);
  ctx.strokeRect(rect);

  cg::Font font = cg::Font::named("HelveticaNeue", kvxL2StandardScreen() ? 12 : 11);
  // The longest title sets the width for all levels, so the title boxes match whatever the level
  // count.
  cg::Size title = cg::sizeWithFont("卖10", font);
  const double lineHeight = font.lineHeight();
  // The records hold ten levels: a larger account level is clamped to them.
  const int n = hk ? static_cast<int>(std::clamp<int64_t>(kvxHKQuoteLevelCount(), 1, 10)) : us ? 1 : 5;
  const double a = rate ? 15 : 0;
  // Rows share the height left under the strip and stop growing at 35. With H 215, the strip on
  // and ten Hong Kong levels, (215 - 15) / 10 - 1 gives 19. The general form divides by five even
  // when a US book shows one level.
  const double rowHeight = hk ? std::min((H - a) / n - 1, 35.0) : std::min((H - a) / 5 - 3.2, 35.0);
  const int64_t divisor = hk ? 1000 : kvxPriceDivisor(kind);
  const int64_t lot = kvxL2LotDivisor(price_, kind);
  const int decimals = price_.cDecimals;
  const int32_t prev = price_.lPreClosePrice;

  struct Level {
    std::string title;
    int64_t price;
    uint64_t volume;
  };
  std::vector<Level> asks, bids;
  for (int k = 1; k <= n; ++k) {
    Level l;
    kvxL2LevelOf(price_, priceEx_, k, false, &l.price, &l.volume);
    l.title = "卖" + std::to_string(k);
    asks.push_back(l);
    kvxL2LevelOf(price_, priceEx_, k, true, &l.price, &l.volume);
    l.title = "买" + std::to_string(k);
    bids.push_back(l);
  }
  // Volumes are unsigned: compared and summed as such.
  int64_t maxPrice = 0;
  uint64_t maxVolume = 0, askTotal = 0, bidTotal = 0;
  // The maxima span both sides, so bar lengths compare across columns, while the totals stay apart
  // for the share strip.
  for (const auto& l : asks) maxPrice = std::max(maxPrice, l.price), maxVolume = std::max(maxVolume, l.volume), askTotal += l.volume;
  for (const auto& l : bids) maxPrice = std::max(maxPrice, l.price), maxVolume = std::max(maxVolume, l.volume), bidTotal += l.volume;
  const double maxPriceWidth = cg::sizeWithFont(kvxFormatPrice(maxPrice, decimals, divisor), font).width;
  const double maxVolumeWidth =
      cg::sizeWithFont(kvxFormatVolume(maxVolume / static_cast<uint64_t>(lot)), font).width;
  // What is left of half the width after title, price, volume and margins. With W 375, a volume 30
  // wide and a price 35 wide it is 63.5; a narrow view gives 0, not a negative length.
  const double barMax = std::max(0.0, W / 2 - maxVolumeWidth - 9 - maxPriceWidth - 40 - 5 - 5);

  const double gap = (rowHeight - title.height) / 2;
  // A negative gap means the rows are lower than the title text. It is logged and drawing goes on.
  if (gap < 0)
    ns::logIf(kvxLogBitErrorRecord, std::string("File=kvxStockPriceViewNew.cpp\r\nFunction=drawBook\r\nLine=") +
                                        std::to_string(__LINE__) + "\r\n绘制区域不足");
  const double y0 = y0r + gap + (rate ? 15 : 5);

  cg::Color titleColor = kvxHQTextColorOfTitle(-1);
  if (rate || (!hk && titleBack)) titleColor = cg::Color::white();
  const double titleRectH = hk && rowHeight < lineHeight ? rowHeight - 1 : lineHeight;

  // Level 1 is the top row in both columns, with deeper levels below it.
  for (int side = 0; side < 2; ++side) {
    const auto& levels = side == 0 ? asks : bids;
    const double x0 = x0r + (side == 0 ? 0 : W / 2);
    const double colRight = x0r + (side == 0 ? W / 2 : W);
    for (size_t i = 0; i < levels.size(); ++i) {
      const Level& l = levels[i];
      const double top = y0 + static_cast<double>(i) * rowHeight;
      cg::Rect tr(x0 + (side == 0 ? 0 : 5), top, title.width, side == 0 || hk ? titleRectH : rowHeight);
      if (titleBack) {
        kvxL2FillRounded(ctx, cg::Rect(tr.origin.x, top, title.width, lineHeight), 2.5,
                         side == 0 ? kvxHQWudangTitleSellColor(-1) : kvxHQWudangTitleBuyColor(-1));
      }
      cg::drawText(ctx, l.title, tr, font, titleColor, cg::LineBreakMode::CharWrap,
                   titleBack ? cg::TextAlignment::Center : cg::TextAlignment::Left);
      std::string p = kvxFormatPrice(l.price, decimals, divisor);
      // The formatted text decides: a price shown as "--" gets the neutral colour instead of being
      // compared with the previous close.
      cg::Color pc = p == "--" ? kvxThemeHQBalanceColor() : kvxL2PriceColor(l.price, prev);
      cg::drawText(ctx, p, cg::Rect(x0 + 40, top, barMax, rowHeight), font, pc, cg::LineBreakMode::CharWrap,
                   cg::TextAlignment::Left);
      std::string v = kvxFormatVolume(l.volume / static_cast<uint64_t>(lot));
      cg::Size vs = cg::sizeWithFont(v, font);
      // A volume wider than the usual box widens it to the left, so the right edge stays 9 from
      // the column's end.
      double vw = std::max(vs.width, W / 2 - 45);
      cg::drawText(ctx, v, cg::Rect(colRight - 9 - vw, top, vw, rowHeight), font, kvxThemeHQBalanceColor(),
                   cg::LineBreakMode::CharWrap, cg::TextAlignment::Right);
      // Guards the division below. The largest volume fills barMax, and 300 against a maximum of
      // 1200 gives a quarter of it.
      if (maxVolume > 0) {
        cg::Color bc = l.price > prev ? kvxThemeHQUpColor() : l.price < prev ? kvxThemeHQDownColor() : kvxThemeHQGridColor();
        double len = barMax * static_cast<double>(l.volume) / static_cast<double>(maxVolume);
        drawLinerect(ctx, cg::Rect(x0 + 40 + maxPriceWidth + 5, top + vs.height / 4 + 1, len, vs.height / 3), bc);
      }
    }
  }
  if (rate) {
    cg::Rect strip(x0r, y0r, W, 13);
    uint64_t all = askTotal + bidTotal;
    // With no volume on either side there is no share to compute, so the strip is one plain
    // colour.
    if (all < 1) {
      ctx.setFillColor(kvxThemeHQGridColor());
      ctx.fillRect(strip);
    } else {
      // Only the levels shown count. Asks of 300 and bids of 700 give 0.3, so at W 200 the sell
      // part is 60 wide and the buy part takes the other 140.
      double share = static_cast<double>(askTotal) / static_cast<double>(all);
      ctx.setFillColor(hk ? kvxHQWudangTitleSellColor(-1) : kvxThemeHQSellVolumeColor(-1));
      ctx.fillRect(cg::Rect(x0r, y0r, W * share, 13));
      ctx.setFillColor(hk ? kvxHQWudangTitleBuyColor(-1) : kvxThemeHQBuyVolumeColor(-1));
      ctx.fillRect(cg::Rect(x0r + W * share, y0r, W - W * share, 13));
      cg::drawText(ctx, kvxL2ShareText(share), rect, font, cg::Color::white(), cg::LineBreakMode::CharWrap,
                   cg::TextAlignment::Left);
      cg::drawText(ctx, kvxL2ShareText(1 - share), rect, font, cg::Color::white(), cg::LineBreakMode::CharWrap,
                   cg::TextAlignment::Right);
    }
  }
  ctx.setStrokeColor(kvxThemeBorderColor());
  ctx.setLineWidth(1);
  ctx.strokeLineSegments({{x0r + W / 2, y0 + 3}, {x0r + W / 2, y0r + H - 15}});
}
