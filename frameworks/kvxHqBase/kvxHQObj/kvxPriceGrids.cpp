// The price panel's field grids and the tablet's price strip: each grid reads the panel's
// price record and lays out one labelled value a row in PriceDrawRect.
#include <algorithm>
#include <cstdio>

#include "foundation/Text.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxPriceView.h"
#include "kvxQuoteFormat.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxUIBaseViewDelegate.h"

namespace {

// The record keeps percentages in hundredths, so 123 prints as "1.23%" and -2550 as "-25.50%".
std::string gridPercent(int64_t v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f%%", static_cast<double>(v) / 100);
  return buf;
}

std::string gridFixed2(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// V of a count that a malformed record may make negative: shown with its sign.
std::string gridVolume(int64_t v) { return v < 0 ? kvxFormatSignedVolume(v) : kvxFormatVolume(static_cast<uint64_t>(v)); }

// Integer division drops the fraction towards zero: -3000 by 100 is -30, and 50 by 100 is 0. A
// zero unit yields 0 instead of a division trap.
int64_t gridDivide(int64_t v, int64_t unit) { return unit == 0 ? 0 : v / unit; }

// Both tests are strict, so a value equal to its reference takes the balance colour. The 64-bit
// parameters let 32-bit record fields be passed without narrowing.
cg::Color gridVs(int64_t v, int64_t ref) {
  return v > ref ? kvxThemeHQUpColor() : v < ref ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
}
cg::Color gridSign(int64_t v) { return gridVs(v, 0); }

// Reads two bytes at a byte offset of the record, low byte first. Going through uint8_t works at
// odd offsets and breaks no aliasing rule, but nothing checks the offset: at + 1 must lie inside
// TNewPriceData.
uint16_t gridU16(const TNewPriceData& d, size_t at) {
  const auto* b = reinterpret_cast<const uint8_t*>(&d);
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// The flat members of an index: "--" unless above 0.
std::string gridFlatCount(const TNewPriceData& d) {
  // Signed 64-bit arithmetic keeps a count smaller than its parts negative instead of wrapping to
  // a huge number. With 1290 at 86, 600 at 56 and 500 at 58 the result is 190; with 1100 at 86 it
  // is 0 and shows as "--".
  int64_t flat = static_cast<int64_t>(gridU16(d, 86)) - gridU16(d, 56) - gridU16(d, 58);
  return flat < 1 ? std::string("--") : kvxFormatVolume(static_cast<uint64_t>(flat));
}

struct GridValue {
  std::string text;
  cg::Color color;
};

// Tells outer-market kinds from domestic ones when a futures record brings no hand size. The
// ranges are those of priceIsOuter in kvxPriceView.cpp and have to stay in step with it.
bool gridOuterGroup(int32_t c) { return (c >= 90 && c <= 109) || (c & 0xF000) == 0x5000; }

}  // namespace

namespace {

// Rows at height min(35, height / labels), the sample label centring each line.
kvxPriceGrid gridLayout(const cg::Rect& r, const std::string& labels, const char* sample, const cg::Font& font,
                        const std::vector<GridValue>& values, bool valuesAtMaxX) {
  // Labels and values are paired by position, so the order of the label string and of the value
  // list must change together. A trailing "|" counts as one more, empty label and therefore takes
  // a share of the height.
  kvxPriceGrid g;
  g.font = font;
  std::vector<std::string> names = ns::componentsSeparatedByString(labels, "|");
  size_t n = std::max<size_t>(1, names.size());
  // Thirteen labels in 200 points give rows of about 15.4; from 455 points up (13 * 35) the cap
  // holds and space stays free below the last row.
  g.rowHeight = std::min(35.0, r.size.height / static_cast<double>(n));
  // Half of what the font's line height leaves of the row. It turns negative when the font is
  // taller than the row, and the text then starts above the row's top instead of being clipped.
  double t = (g.rowHeight - cg::sizeWithFont(sample, font).height) / 2;
  bool tablet = kvxIsTablet();
  g.labelX = tablet ? 10 : r.origin.x;
  // Values are right-aligned to this edge. On tablets it lies 10 points inside the rectangle
  // unless the caller asks for the full width.
  g.right = r.origin.x + r.size.width - (tablet && !valuesAtMaxX ? 10 : 0);
  for (size_t i = 0; i < names.size(); ++i) {
    kvxPriceGridRow row;
    row.label = names[i];
    row.y = r.origin.y + t + static_cast<double>(i) * g.rowHeight;
    // A label beyond the end of the value list keeps an empty value, which drawGrid skips.
    if (i < values.size()) {
      row.value = values[i].text;
      row.color = values[i].color;
    }
    g.rows.push_back(std::move(row));
  }
  return g;
}

}  // namespace

// Label and value are skipped independently when empty, so a blank row costs no drawing call but
// still keeps its height. Labels share one fixed colour; each value brings its own.
void kvxPriceView::drawGrid(cg::Context& ctx, const kvxPriceGrid& g) {
  cg::Color fixed = kvxThemeHQFixTextColor();
  for (const auto& row : g.rows) {
    if (!row.label.empty()) cg::drawText(ctx, row.label, cg::Point(g.labelX, row.y), g.font, fixed);
    if (row.value.empty()) continue;
    // Right alignment needs the measured width: with the edge at 160 and a value 30 wide, the text
    // starts at 129, one point short of the edge.
    double w = cg::sizeWithFont(row.value, g.font).width;
    cg::drawText(ctx, row.value, cg::Point(g.right - w - 1, row.y), g.font, row.color);
  }
}

kvxPriceGrid kvxPriceView::layoutStockPrice(const cg::Rect& r) const {
  const TNewPriceData& d = TrendpriceData;
  int32_t kind = kindCode();
  // Two units are in play: the hand b, 100 when the record has none, and the volume unit u, which
  // falls back to the hand. With a hand of 10 and a unit of 1000, a current volume of 5000 shows
  // as 5, while an imbalance of -3000 is divided by the hand and shows as -300.
  int64_t b = d.lHandSize < 1 ? 100 : d.lHandSize;
  int64_t u = d.lVolumeUnit < 1 ? b : d.lVolumeUnit;
  int64_t prev = d.lPreClosePrice;
  int dec = d.cDecimals;
  cg::Color balance = kvxThemeHQBalanceColor();
  // The order is that of the labels below. Share counts come in ten-thousands, so 2935200 becomes
  // 29352000000; they are clamped at 0 first because a negative count cast to unsigned would turn
  // enormous. 委差 takes its colour from the ratio's sign, so both imbalance rows agree. PE is
  // stored in thousandths (6540 is 6.54), net assets in ten-thousandths (85000 is 8.50).
  std::vector<GridValue> v = {
      {kvxFormatPrice(d.lAveragePrice, dec, kvxPriceDivisor(kind)), gridVs(d.lAveragePrice, prev)},
      {gridVolume(gridDivide(d.view.stock.lNowVolume, u)), balance},
      {gridVolume(gridDivide(d.ulTotalVolume, u)), balance},
      {gridPercent(d.lTurnoverRate), balance},
      {gridFixed2(d.lPE / 1000.0), balance},
      {gridFixed2(d.lNetAssetsPerShare / 10000.0), balance},
      {kvxFormatLongVolume(static_cast<uint64_t>(std::max<int64_t>(0, d.lTotalShares)) * 10000), balance},
      {kvxFormatLongVolume(static_cast<uint64_t>(std::max<int64_t>(0, d.lFloatShares)) * 10000), balance},
      {kvxFormatPrice(d.lVolumeRatio, 2, 100), balance},
      {gridPercent(d.lImbalanceRatio), gridSign(d.lImbalanceRatio)},
      {std::to_string(gridDivide(d.lImbalance, b)), gridSign(d.lImbalanceRatio)},
      {kvxFormatSignedVolume(gridDivide(d.lOuterVolume, u)), kvxThemeHQUpColor()},
      {kvxFormatSignedVolume(gridDivide(d.lInnerVolume, u)), kvxThemeHQDownColor()},
  };
  return gridLayout(r, "均价|现手|总手|换手|PE|净资产|总股本|流通盘|量比|委比|委差|外盘|内盘", "均价",
                    kvxThemeHQWudangFont(), v, false);
}

kvxPriceGrid kvxPriceView::layoutIndexPrice(const cg::Rect& r) const {
  const TNewPriceData& d = TrendpriceData;
  int dec = d.cDecimals;
  int64_t prev = d.lPreClosePrice;
  cg::Color balance = kvxThemeHQBalanceColor(), fixed = kvxThemeHQFixTextColor();
  // Prices are divided by a fixed 1000 whatever the kind: 3241760 with two decimals is "3241.76".
  // The amount arrives in hundreds and is multiplied back. The rising and falling counts are read
  // by byte offset, the same ones gridFlatCount subtracts.
  std::vector<GridValue> v = {
      {kvxFormatPrice(d.lPreClosePrice, dec, 1000), balance},
      {kvxFormatPrice(d.lOpenPrice, dec, 1000), gridVs(d.lOpenPrice, prev)},
      {gridPercent(d.lAmplitude), fixed},
      {kvxFormatAmount(d.fTotalAmount * 100), fixed},
      {gridPercent(d.lImbalanceRatio), gridSign(d.lImbalanceRatio)},
      {std::to_string(d.lImbalance), gridSign(d.lImbalanceRatio)},
      {gridVolume(d.view.index.lTotalBuyVolume), kvxThemeHQUpColor()},
      {gridVolume(d.view.index.lTotalSellVolume), kvxThemeHQDownColor()},
      {kvxFormatVolume(gridU16(d, 56)), kvxThemeHQUpColor()},
      {gridFlatCount(d), balance},
      {kvxFormatVolume(gridU16(d, 58)), kvxThemeHQDownColor()},
  };
  return gridLayout(r, "昨收|开盘|振幅|成交额|委比|委差|委买手数|委卖手数|上涨家数|平盘家数|下跌家数", "昨收",
                    kvxTechSetting::getInstance()->drawTxtFont(), v, false);
}

kvxPriceGrid kvxPriceView::layoutHKPrice(const cg::Rect& r) const {
  // Without a security the grid has no rows at all, so callers must not index into it.
  if (!pStockInfo) return kvxPriceGrid{};
  const TNewPriceData& d = TrendpriceData;
  int32_t kind = kindCode();
  int64_t u = d.lVolumeUnit;
  // The volume unit wins, then the hand, then 1. For a total of 1000000, a unit of 500 gives 2000;
  // with no unit, a hand of 2000 gives 500.
  if (u < 1) u = d.lHandSize >= 2 ? d.lHandSize : 1;
  int dec = d.cDecimals;
  cg::Color balance = kvxThemeHQBalanceColor();
  // Kind 112 has its own price divisor of 1000. The unit applies to 现量 and 总量; the imbalance and
  // the last two rows are printed as they come.
  std::vector<GridValue> v = {
      {kvxFormatPrice(d.lAveragePrice, dec, kind == 112 ? 1000 : kvxPriceDivisor(kind)), gridVs(d.lAveragePrice, d.lPreClosePrice)},
      {gridVolume(gridDivide(d.view.stock.lNowVolume, u)), balance},
      {gridVolume(gridDivide(d.ulTotalVolume, u)), balance},
      {kvxFormatPrice(d.lVolumeRatio, 2, 100), balance},
      {gridPercent(d.lImbalanceRatio), gridSign(d.lImbalanceRatio)},
      {std::to_string(d.lImbalance), gridSign(d.lImbalanceRatio)},
      {gridVolume(d.lOuterVolume), kvxThemeHQUpColor()},
      {gridVolume(d.lInnerVolume), kvxThemeHQDownColor()},
  };
  return gridLayout(r, "均价|现量|总量|量比|委比|委差|IEP|IEV", "均价", kvxTechSetting::getInstance()->drawTxtFont(), v,
                    false);
}

kvxPriceGrid kvxPriceView::layoutQHPrice(const cg::Rect& r) const {
  const TNewPriceData& d = TrendpriceData;
  int32_t kind = kindCode();
  int64_t E = d.lHandSize;
  // Without a hand size the default depends on the market: a total of 1000000 shows as 100 for
  // outer kinds and as 10000 for domestic ones.
  if (E < 1) E = gridOuterGroup(kind) ? 10000 : 100;
  int64_t F = d.lVolumeUnit < 1 ? E : d.lVolumeUnit;
  int dec = d.cDecimals;
  int32_t div = kvxPriceDivisor(kind);
  int64_t prev = d.lPreClosePrice;
  // Futures records reuse the stock view's price slots for other figures: lBuyPrice5 feeds 前结,
  // lBuyPrice4 日增, lBuyPrice2 持仓, and lSellPrice2 and lSellPrice4 feed 内盘 and 外盘. They are volumes
  // or settlement prices here, not order book levels.
  const TNewStockView& s = d.view.stock;
  auto price = [&](int32_t p) { return GridValue{kvxFormatPrice(p, dec, div), gridVs(p, prev)}; };
  int64_t dayChange = gridDivide(s.lBuyPrice4, E);
  cg::Color axis = kvxThemeHQAxisTextColor();
  std::vector<GridValue> v = {
      price(s.lBuyPrice5),
      price(d.lOpenPrice),
      price(d.lMaxPrice),
      price(d.lMinPrice),
      {gridPercent(d.lImbalanceRatio), gridSign(d.lImbalanceRatio)},
      {std::to_string(d.lImbalance), gridSign(d.lImbalanceRatio)},
      price(s.lSellPrice1),
      price(s.lBuyPrice1),
      {gridVolume(gridDivide(d.ulTotalVolume, E)), kvxThemeHQBalanceColor()},
      {gridVolume(gridDivide(s.lNowVolume, F)), axis},
      {kvxFormatSignedVolume(dayChange), gridSign(s.lBuyPrice4)},
      {gridVolume(gridDivide(s.lBuyPrice2, E)), axis},
      {gridVolume(gridDivide(s.lSellPrice2, F)), kvxThemeHQDownColor()},
      {gridVolume(gridDivide(s.lSellPrice4, F)), kvxThemeHQUpColor()},
  };
  // The closing "|" makes a fifteenth row without a value, so rows are a fifteenth of the height.
  // The last argument lets values reach the right edge on tablets too.
  return gridLayout(r, "前结|开盘|最高|最低|委比|委差|卖价|买价|总手|现手|日增|持仓|内盘|外盘|", "前结",
                    kvxTechSetting::getInstance()->drawTxtFont(), v, true);
}

kvxPriceGrid kvxPriceView::layoutWHPrice(const cg::Rect& r) const {
  const TNewPriceData& d = TrendpriceData;
  int dec = d.cDecimals;
  int64_t prev = d.lPreClosePrice;
  // Forex prices carry four implied decimals: 68912 prints as "6.8912". A price of 0 prints as
  // "--".
  auto price = [&](int32_t p) { return GridValue{kvxFormatPrice(p, dec, 10000), gridVs(p, prev)}; };
  std::vector<GridValue> v = {
      {kvxFormatPrice(d.lPreClosePrice, dec, 10000), kvxThemeHQBalanceColor()},
      price(d.lOpenPrice),
      price(d.lMaxPrice),
      price(d.lMinPrice),
      {gridPercent(d.lAmplitude), kvxThemeHQAxisTextColor()},
      price(d.view.stock.lSellPrice1),
      price(d.view.stock.lBuyPrice1),
  };
  return gridLayout(r, "昨收|开盘|最高|最低|振幅|卖价|买价", "最新", kvxTechSetting::getInstance()->drawTxtFont(), v, false);
}

kvxPriceGrid kvxPriceView::layoutWPPrice(const cg::Rect& r) const {
  const TNewPriceData& d = TrendpriceData;
  int32_t kind = kindCode();
  // The volume unit, then the hand, then 10000: a total of 1000000 shows as 1000 with a unit of
  // 1000, as 20000 with just a hand of 50, and as 100 with neither.
  int64_t unit = d.lVolumeUnit;
  if (unit < 1) unit = d.lHandSize;
  if (unit < 1) unit = 10000;
  int dec = d.cDecimals;
  int32_t div = kvxPriceDivisor(kind);
  cg::Color axis = kvxThemeHQAxisTextColor();
  std::vector<GridValue> v = {
      {kvxFormatPrice(d.lPreClosePrice, dec, div), kvxThemeHQBalanceColor()},
      {kvxFormatPrice(d.lOpenPrice, dec, div), gridVs(d.lOpenPrice, d.lPreClosePrice)},
      {gridPercent(d.lAmplitude), axis},
      {gridVolume(gridDivide(d.ulTotalVolume, unit)), axis},
      {gridPercent(d.lImbalanceRatio), gridSign(d.lImbalanceRatio)},
      {std::to_string(d.lImbalance), gridSign(d.lImbalanceRatio)},
      {gridVolume(d.view.index.lTotalBuyVolume), kvxThemeHQUpColor()},
      {gridVolume(d.view.index.lTotalSellVolume), kvxThemeHQDownColor()},
      {kvxFormatVolume(gridU16(d, 56)), kvxThemeHQUpColor()},
      {gridFlatCount(d), kvxThemeHQBalanceColor()},
      {kvxFormatVolume(gridU16(d, 58)), kvxThemeHQDownColor()},
  };
  return gridLayout(r, "昨收|开盘|振幅|成交|委比|委差|委买手数|委卖手数|上涨家数|平盘家数|下跌家数", "昨收",
                    kvxTechSetting::getInstance()->drawTxtFont(), v, false);
}

// These wrappers read PriceDrawRect, which onDrawPrice sets and may shrink for the buttons, the
// tablet strip or the book, so they have to run after it has done so.
void kvxPriceView::onDrawStockPrice(cg::Context& ctx) { drawGrid(ctx, layoutStockPrice(PriceDrawRect)); }
void kvxPriceView::onDrawIndexPrice(cg::Context& ctx) { drawGrid(ctx, layoutIndexPrice(PriceDrawRect)); }
void kvxPriceView::onDrawHKPrice(cg::Context& ctx) {
  if (pStockInfo) drawGrid(ctx, layoutHKPrice(PriceDrawRect));
}
void kvxPriceView::onDrawQHPrice(cg::Context& ctx) { drawGrid(ctx, layoutQHPrice(PriceDrawRect)); }
void kvxPriceView::onDrawWHPrice(cg::Context& ctx) { drawGrid(ctx, layoutWHPrice(PriceDrawRect)); }
void kvxPriceView::onDrawWPPrice(cg::Context& ctx) { drawGrid(ctx, layoutWPPrice(PriceDrawRect)); }

std::string kvxPriceView::newPriceRatioText() const {
  const TNewPriceData& d = TrendpriceData;
  int dec = d.cDecimals;
  // The ratio is worked out from the prices when there is a previous close: 10120 against 10000
  // gives "1.20%" at two decimals. A latest price below 1 counts as no trade and gives 0, not
  // -100%. Without a previous close, dividing is impossible and the record's own ratio in
  // hundredths is used.
  if (d.lPreClosePrice != 0) {
    double ratio = d.lNewPrice < 1 ? 0
                                   : 100.0 * static_cast<double>(d.lNewPrice - static_cast<int64_t>(d.lPreClosePrice)) /
                                         static_cast<double>(d.lPreClosePrice);
    char buf[64];
    // The clamp bounds the precision, since cDecimals comes straight from the record.
    std::snprintf(buf, sizeof buf, "%.*f%%", std::clamp(dec, 0, 9), ratio);
    return buf;
  }
  return kvxFormatPrice(d.lChangeRatio, dec, 100) + "%";
}

// Draws the tablet strip inside NewPriceDrawRect, which onDrawPrice must have set. Price, change
// and ratio share one colour, taken from the latest price against the previous close.
void kvxPriceView::onDrawNewPrice(cg::Context& ctx) {
  const TNewPriceData& d = TrendpriceData;
  int32_t kind = kindCode();
  cg::Color c = gridVs(d.lNewPrice, d.lPreClosePrice);
  const cg::Rect& r = NewPriceDrawRect;
  double x = r.origin.x, y = r.origin.y;
  cg::drawText(ctx, kvxFormatPrice(d.lNewPrice, d.cDecimals, kvxPriceDivisor(kind)), cg::Point(x, y),
               cg::Font("HelveticaNeue", 40), c);
  cg::drawText(ctx, kvxFormatPrice(d.lUpDown, d.cDecimals, kvxPriceDivisor(kind)), cg::Point(x + 185, y),
               cg::Font("HelveticaNeue", 15), c);
  cg::drawText(ctx, newPriceRatioText(), cg::Point(x + 175, y + 20), cg::Font("HelveticaNeue", 18), c);
  ctx.setStrokeColor(kvxThemeHQGridColor());
  double bottom = r.origin.y + r.size.height;
  ctx.strokeLineSegments({{x, bottom}, {x + r.size.width - 1, bottom}});
}
