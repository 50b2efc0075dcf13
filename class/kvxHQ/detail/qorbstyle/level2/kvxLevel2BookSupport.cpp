/*
 * Reads order-book levels out of the raw price records and draws them as a two-column grid. The
 * small helpers decide where a level lies, how many shares make a lot, which market a kind belongs
 * to and which colour a price gets. kvxL2DrawLevelGrid combines the lot, colour, screen and share
 * helpers: it measures the widest price and volume first, then draws the rows, and last the ratio
 * strip and separator. Nothing is kept between calls; the two display switches come from the
 * shared kvxFuctionListObj.
 */
#include "kvxLevel2BookSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "graphics/Text.h"
#include "kvxFuctionListObj.h"
#include "kvxQuoteFormat.h"
#include "kvxStockInfo.h"
#include "kvxThemeColor.h"
#include "ui/Window.h"

namespace {

// Offsets of (bid price, bid volume, ask price, ask volume) of levels 1 to 5.
struct kvxL2At {
  // Byte offsets into TNewPriceData. A table is needed because the levels don't follow one stride:
  // levels 1 to 3 fill 56 to 103, bids before asks, and levels 4 and 5 follow from 104 in the same
  // pattern.
  size_t bidPrice, bidVolume, askPrice, askVolume;
};
constexpr kvxL2At kL2Levels[5] = {{56, 60, 80, 84}, {64, 68, 88, 92}, {72, 76, 96, 100}, {104, 108, 120, 124},
                                  {112, 116, 128, 132}};

}  // namespace

void kvxL2LevelOf(const TNewPriceData& price, const TNewPriceDataEx& ex, int k, bool bid, int64_t* levelPrice,
                  uint64_t* volume) {
  if (k >= 1 && k <= 5) {
    const kvxL2At& at = kL2Levels[k - 1];
    *levelPrice = kvxRecordI32(&price, bid ? at.bidPrice : at.askPrice);
    *volume = kvxRecordU32(&price, bid ? at.bidVolume : at.askVolume);
  } else if (k >= 6 && k <= 10) {
    // The extension holds five bid levels from 0 and five ask levels from 40, 8 bytes each, price
    // before volume. Ask level 7 gives 1 * 8 + 40 = 48 for the price and 52 for the volume. A k
    // outside 1 to 10 yields zeros.
    size_t base = static_cast<size_t>(k - 6) * 8 + (bid ? 0 : 40);
    *levelPrice = kvxRecordI32(&ex, base);
    *volume = kvxRecordU32(&ex, base + 4);
  } else {
    *levelPrice = 0;
    *volume = 0;
  }
}

// The result is at least 1, so callers can divide by it without a test.
int64_t kvxL2LotDivisor(const TNewPriceData& price, int32_t kind) {
  if (kind == 0x1203) return 1;
  int32_t lot = kvxRecordI32(&price, 258);
  return lot < 1 ? 100 : lot;
}

bool kvxL2IsHKBook(int32_t kind) {
  // 0x2101 passes by its family, while 0x2301 has the same family but is turned away by its 0x300
  // part.
  return (kind & 0xF00) != 0x300 && ((kind >= 110 && kind <= 112) || (kind & 0xF000) == 0x2000);
}

bool kvxL2IsUSBook(int32_t kind) { return (kind & 0xFFF0) == 0x5F40; }

cg::Color kvxL2PriceColor(int64_t levelPrice, int32_t previousClose) {
  // Tested before the comparison, since a missing price of 0 would otherwise count as a fall and
  // 2147483647 as a rise.
  if (levelPrice == 0 || levelPrice == kvxL2NoPrice) return kvxThemeHQBalanceColor();
  if (levelPrice > previousClose) return kvxThemeHQUpColor();
  if (levelPrice < previousClose) return kvxThemeHQDownColor();
  return kvxThemeHQBalanceColor();
}

bool kvxL2StandardScreen() {
  // Exact match in portrait orientation; any other size gets the 13-point font in the grid instead
  // of 15.
  cg::Size s = ui::Screen::mainScreen().bounds().size;
  return (s.width == 375 && s.height == 667) || (s.width == 414 && s.height == 736);
}

void kvxL2FillRounded(cg::Context& ctx, const cg::Rect& r, double radius, const cg::Color& c) {
  ctx.beginPath();
  ctx.addPath(cg::Path::roundedRect(r, radius));
  ctx.setFillColor(c);
  ctx.fillPath();
}

std::string kvxL2ShareText(double share) {
  char buf[32];
  // A share of 1/3 becomes 3333.33, rounds to 3333 and prints as "33.33%".
  std::snprintf(buf, sizeof buf, "%.2f%%", std::roundf(static_cast<float>(share * 10000)) / 100.0);
  return buf;
}

void kvxL2DrawLevelGrid(cg::Context& ctx, const cg::Rect& rect, const std::vector<kvxL2Entry>& entries,
                        const TNewPriceData& price, int32_t kind, const kvxL2GridStyle& style,
                        const std::function<void(const cg::Rect&, const cg::Color&)>& bar) {
  // Entries must come in equal halves, asks then bids. With an odd count the last entry would land
  // one row below the grid.
  const size_t rows = entries.size() / 2;
  if (rows == 0) return;
  auto fl = kvxFuctionListObj::getShareInstance();
  const bool rate = fl && fl->bHQWuDangVolumeRate();
  const bool titleBack = fl && fl->bHQWuDangBackColor();
  const double W = rect.size.width, H = rect.size.height, minX = rect.origin.x, midX = rect.origin.x + W / 2;
  cg::Font font = cg::Font::named("HelveticaNeue", kvxL2StandardScreen() ? 15 : 13);
  // Serves as the common width of all titles, so single-digit levels line up with level 10.
  cg::Size title = cg::sizeWithFont("买10", font);
  const double strip = rate ? style.strip : 0;
  // With the default style, the strip off, H = 180 and five rows, step is (180 - 20) / 5 = 32 and
  // the rows start at 10, 42, 74, 106 and 138.
  const double step = (H - style.stepLess - strip) / static_cast<double>(rows);
  auto top = [&](size_t k) { return rect.origin.y + strip + step * static_cast<double>(k) + style.topAdd; };
  const int64_t lot = kvxL2LotDivisor(price, kind);
  const int decimals = price.cDecimals;
  const int64_t divisor = kvxPriceDivisor(kind);
  const int32_t prev = price.lPreClosePrice;

  int64_t maxP = 0;
  uint64_t maxQ = 0;
  for (const auto& e : entries) {
    maxP = std::max(maxP, e.price);
    // The test keeps a filler's -1 from turning into a huge unsigned maximum.
    if (e.volume > 0) maxQ = std::max(maxQ, static_cast<uint64_t>(e.volume));
  }
  const double maxPriceWidth = cg::sizeWithFont(kvxFormatPrice(maxP, decimals, divisor), font).width;
  const double maxVolumeWidth =
      cg::sizeWithFont(kvxFormatAmount(static_cast<float>(maxQ / static_cast<uint64_t>(lot))), font).width;
  // What is left of a half column after the title (45), the widest price, the widest volume and
  // two gaps of 4. Narrow views give 0 rather than a negative length.
  const double barMax = std::max(0.0, W / 2 - 45 - maxVolumeWidth - 8 - maxPriceWidth);

  for (size_t i = 0; i < entries.size(); ++i) {
    const kvxL2Entry& e = entries[i];
    const bool left = i < rows;
    const size_t k = left ? i : i - rows;
    const double t = top(k);
    const double colX = left ? minX : midX;
    const double colRight = left ? minX + W / 2 : minX + W;
    // Title.
    if (!e.title.empty()) {
      cg::Rect tr(colX + 4, t, title.width + 1, style.tenLevelBook ? font.lineHeight() : title.height);
      if (titleBack) {
        cg::Color back = style.tenLevelBook ? (left ? kvxHQWudangTitleSellColor(-1) : kvxHQWudangTitleBuyColor(-1))
                                            : (left ? kvxThemeHQSellVolumeColor(-1) : kvxThemeHQBuyVolumeColor(-1));
        kvxL2FillRounded(ctx, tr, 2.5, back);
        cg::drawText(ctx, e.title, tr, font, cg::Color::white(), cg::LineBreakMode::CharWrap,
                     cg::TextAlignment::Center);
      } else {
        cg::drawText(ctx, e.title, tr, font, kvxThemeHQBalanceColor(), cg::LineBreakMode::CharWrap,
                     cg::TextAlignment::Left);
      }
    }
    // Volume in lots.
    if (e.volume >= 0) {
      std::string v = kvxFormatVolume(static_cast<uint64_t>(e.volume) / static_cast<uint64_t>(lot));
      cg::Size s = cg::sizeWithFont(v, font);
      cg::drawText(ctx, v, cg::Rect(colRight - 4 - (s.width + 1), t, s.width + 1, s.height + 1), font,
                   kvxThemeHQBalanceColor(), cg::LineBreakMode::CharWrap, cg::TextAlignment::Right);
    }
    // Price: a filler's or a negative one shows nothing.
    std::string p = kvxFormatPrice(e.price, decimals, divisor);
    cg::Size ps = cg::sizeWithFont(p, font);
    // The scroll book also hides any formatted price that contains a minus sign, except the
    // placeholder "--", which stays visible in the balance colour.
    bool hidden = e.price < 0 || (!style.tenLevelBook && p != "--" && std::find(p.begin(), p.end(), '-') != p.end());
    if (!hidden) {
      cg::Color c = p == "--" ? kvxThemeHQBalanceColor() : kvxL2PriceColor(e.price, prev);
      cg::drawText(ctx, p, cg::Rect(colX + 45, t, ps.width + 1, ps.height + 1), font, c,
                   cg::LineBreakMode::CharWrap, cg::TextAlignment::Left);
    }
    // Bar, proportional to the raw volume.
    bool drawBar = style.tenLevelBook ? e.volume >= 0 && !e.title.empty() : e.volume > 0;
    // maxQ is the divisor below, so a book without volume draws no bars. With barMax = 40, 200
    // shares out of a largest 800 give a bar of 10.
    if (drawBar && maxQ > 0) {
      double len = barMax * static_cast<double>(std::max<int64_t>(e.volume, 0)) / static_cast<double>(maxQ);
      cg::Color c = e.price > prev ? kvxThemeHQUpColor() : e.price < prev ? kvxThemeHQDownColor() : kvxThemeHQGridColor();
      bar(cg::Rect(colX + maxPriceWidth + 49, t + ps.height / 3, len, ps.height / 3), c);
    }
  }
  // Ratio strip.
  if (rate) {
    cg::Rect s(minX + 5, rect.origin.y, W - 10, style.strip);
    uint64_t all = style.askTotal + style.bidTotal;
    // Without shares on either side there is no ratio: a plain strip without percentages avoids 0
    // / 0.
    if (all < 1) {
      ctx.setFillColor(kvxThemeHQGridColor());
      ctx.fillRect(s);
    } else {
      double ask = static_cast<double>(style.askTotal) / static_cast<double>(all);
      ctx.setFillColor(kvxHQWudangTitleSellColor(-1));
      ctx.fillRect(cg::Rect(s.origin.x, s.origin.y, s.size.width * ask, s.size.height));
      ctx.setFillColor(kvxHQWudangTitleBuyColor(-1));
      ctx.fillRect(cg::Rect(s.origin.x + s.size.width * ask, s.origin.y, s.size.width * (1 - ask), s.size.height));
      // Both percentages use the whole strip as their rectangle and differ in alignment, so the
      // text stays readable at the ends even when one side's part is tiny.
      cg::drawText(ctx, kvxL2ShareText(ask), s, font, cg::Color::white(), cg::LineBreakMode::CharWrap,
                   cg::TextAlignment::Left);
      cg::drawText(ctx, kvxL2ShareText(1 - ask), s, font, cg::Color::white(), cg::LineBreakMode::CharWrap,
                   cg::TextAlignment::Right);
    }
  }
  if (!style.tenLevelBook) {
    ctx.setStrokeColor(kvxThemeBorderColorGrid());
    ctx.setLineWidth(1);
    ctx.setLineCap(cg::LineCap::Square);
    ctx.strokeLineSegments({{midX, rect.origin.y + strip + 10}, {midX, rect.origin.y + H - 10}});
  }
}
