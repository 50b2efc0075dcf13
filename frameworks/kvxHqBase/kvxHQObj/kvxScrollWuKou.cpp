/*
 * Draws a security's order book from two raw quote records and reports taps to its owner. The
 * setters only copy bytes; at draw time layoutBook decodes them into rows, texts, colours and
 * totals, and onDrawPrice paints that result and passes the totals on for the bar. Layout is kept
 * apart from painting so that it can be examined without a context. initData has to come first, on
 * an object already held by a shared_ptr, and it clears the records, so data is set after it. The
 * setters do not request a redraw.
 */
#include "kvxScrollWuKou.h"

#include <algorithm>
#include <cstring>

#include "KVXCSystermConfig.h"
#include "foundation/Log.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxJYLoginInfo.h"
#include "kvxLogFile.h"
#include "kvxQuoteFormat.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxUIBaseViewDelegate.h"

namespace {

// Offsets of (bid price, bid volume, ask price, ask volume) of levels 1 to 5 in the price
// record; levels 6 to 10 sit in the extension at 8 (k - 6) and 40 + 8 (k - 6).
struct LevelAt {
  size_t bidPrice, bidVolume, askPrice, askVolume;
};
// A table and not a formula, because the spacing is uneven: bids 1 to 3 start at 56, 64 and 72,
// but bid 4 is at 104, after the first three asks. A volume follows its price by 4 bytes.
constexpr LevelAt kLevels[5] = {{56, 60, 80, 84}, {64, 68, 88, 92}, {72, 76, 96, 100}, {104, 108, 120, 124},
                                {112, 116, 128, 132}};

}  // namespace

kvxScrollWuKou::kvxScrollWuKou(const cg::Rect& frame) : ui::View(frame) {}

kvxScrollWuKou::~kvxScrollWuKou() {
  if (tgr_) removeGestureRecognizer(tgr_.get());
}

// Cannot run from the constructor, because shared_from_this needs an owning shared_ptr. A second
// call clears the records again but keeps the one recognizer, so a tap is not reported twice.
void kvxScrollWuKou::initData() {
  std::memset(&price_, 0, sizeof price_);
  std::memset(&priceEx_, 0, sizeof priceEx_);
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  if (!tgr_) {
    // The view owns the recognizer, so a strong pointer in its handler would form a cycle and keep
    // the view alive for good.
    std::weak_ptr<kvxScrollWuKou> weak = std::static_pointer_cast<kvxScrollWuKou>(shared_from_this());
    tgr_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
      if (auto v = weak.lock()) v->tapped(g);
    });
    addGestureRecognizer(tgr_);
  }
}

// Clears the record before copying, so a short buffer leaves zeros behind it and not bytes of the
// previous security. Null data or a length of zero or less just clears; a longer buffer is cut to
// the record's size.
void kvxScrollWuKou::setPriceData(const void* data, int32_t len) {
  std::memset(&price_, 0, sizeof price_);
  if (data && len > 0) std::memcpy(&price_, data, std::min<size_t>(static_cast<size_t>(len), sizeof price_));
}

void kvxScrollWuKou::setPriceDataEx(const void* data, int32_t len) {
  std::memset(&priceEx_, 0, sizeof priceEx_);
  if (data && len > 0) std::memcpy(&priceEx_, data, std::min<size_t>(static_cast<size_t>(len), sizeof priceEx_));
}

// The owner is held weakly; once it is gone a tap does nothing.
void kvxScrollWuKou::tapped(ui::GestureRecognizer&) {
  if (auto d = kvxDelegate()) kvxperformSelector(d.get(), ns::Value("OnSwitch"));
}

bool kvxScrollWuKou::isHKVariant() const {
  int32_t k = pStockInfo_ ? pStockInfo_->stockType() : 0;
  return kvxIsHKKind(k) && !kvxIsHKConnectExcludedKind(k);
}

void kvxScrollWuKou::drawRect(const cg::Rect& rect) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  ctx->setAlpha(1);
  onDrawPrice(*ctx, rect);
}

// Works out everything a draw needs without touching a context. Besides returning the book it may
// change nAmount_, so it is not const.
kvxScrollWuKou::Book kvxScrollWuKou::layoutBook(const cg::Rect& rect) {
  Book b;
  if (isHKVariant()) {
    // The records hold ten levels: a larger count from the account is clamped to them.
    b.levels = static_cast<int>(std::clamp<int64_t>(kvxHKQuoteLevelCount(), 0, 10));
    // Fewer than six levels still get five rows a side. With one level the other four rows are
    // blank, which keeps the row height steady.
    b.rowsPerSide = b.levels < 6 ? 5 : b.levels;
  } else {
    b.levels = kvxUseLevel2Quote(pStockInfo_) ? 10 : 5;
    b.rowsPerSide = b.levels;
  }
  const int L = b.levels, R = b.rowsPerSide;
  cg::Font font = kvxThemeHQWudangFont();
  cg::Size label = cg::sizeWithFont("卖10", font);
  // The 8 is the gap between asks and bids. For a height of 300 and five rows a side a row is 292
  // / 10 = 29.2 high; taller views stop at 35.
  double h = std::min(35.0, (rect.size.height - 8) / (2.0 * R));
  b.rowHeight = h;
  double t = (h - label.height) / 2;
  if (t < 0) ns::logIf(kvxLogBitErrorRecord, "绘制区域不足");
  float lineHeight = static_cast<float>(font.lineHeight());

  // Takes k from 1. For k = 10 the extension offset is 32 for the bid and 72 for the ask, each
  // volume 4 bytes on. Volumes are read unsigned, so large ones do not turn negative.
  auto level = [&](int k, bool bid, int64_t* price, int64_t* volume) {
    if (k <= 5) {
      const LevelAt& at = kLevels[k - 1];
      *price = kvxRecordI32(&price_, bid ? at.bidPrice : at.askPrice);
      *volume = kvxRecordU32(&price_, bid ? at.bidVolume : at.askVolume);
    } else {
      size_t base = static_cast<size_t>(k - 6) * 8 + (bid ? 0 : 40);
      *price = kvxRecordI32(&priceEx_, base);
      *volume = kvxRecordU32(&priceEx_, base + 4);
    }
  };
  // Counts down so that the best ask is at index R - 1, next to the gap; the bar's place below
  // relies on this.
  for (int i = R - 1; i >= 0; --i) {
    Row r;
    if (i < L) {
      r.label = "卖" + std::to_string(i + 1);
      level(i + 1, false, &r.price, &r.volume);
    }
    b.rows.push_back(r);
  }
  for (int i = 0; i < R; ++i) {
    Row r;
    if (i < L) {
      r.label = "买" + std::to_string(i + 1);
      level(i + 1, true, &r.price, &r.volume);
    }
    b.rows.push_back(r);
  }
  // The corrected unit is stored, so the division below cannot meet zero and nAmount() reports 100
  // afterwards.
  if (nAmount_ < 1) nAmount_ = 100;
  int32_t kind = pStockInfo_ ? pStockInfo_->stockType() : 0;
  int32_t prev = price_.lPreClosePrice;
  for (size_t n = 0; n < b.rows.size(); ++n) {
    Row& r = b.rows[n];
    bool bidRow = static_cast<int>(n) >= R;
    r.y = rect.origin.y + t + static_cast<double>(n) * h + (bidRow ? 8 : 0);
    // Blank rows keep the price -1 and stop here, with a y but no texts and no share in the
    // totals. A price of 0 goes on and does count.
    if (r.price < 0) continue;
    r.priceText = kvxFormatPrice(r.price, price_.cDecimals, kvxPriceDivisor(kind));
    r.priceColor = r.price > prev ? kvxThemeHQUpColor() : r.price < prev ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
    r.volumeText = kvxFormatSignedVolume(static_cast<int64_t>(static_cast<uint32_t>(r.volume) / static_cast<uint32_t>(nAmount_)));
    // The totals add up raw volumes, before the division by the unit.
    if (bidRow) b.bidTotal += static_cast<float>(r.volume);
    else b.askTotal += static_cast<float>(r.volume);
    // Only a drawn best ask places the bar; otherwise it stays empty. When label and line heights
    // agree, it starts 2 below the last ask row, centred in the gap of 8.
    if (static_cast<int>(n) == R - 1)
      b.bar = cg::Rect(rect.origin.x, r.y + h + 2 + (lineHeight - h) / 2, rect.size.width, 4);
  }
  return b;
}

void kvxScrollWuKou::onDrawPrice(cg::Context& ctx, const cg::Rect& rect) {
  ctx.setFillColor(kvxThemeBackgroundColorHQ());
  ctx.setStrokeColor(kvxThemeBackgroundColorHQ());
  ctx.fillRect(rect);
  ctx.strokeRect(rect);
  Book b = layoutBook(rect);
  cg::Font font = kvxThemeHQWudangFont();
  cg::Size label = cg::sizeWithFont("卖10", font);
  bool tablet = kvxIsTablet();
  double labelX = tablet ? 10 : rect.origin.x + 2;
  double right = rect.origin.x + rect.size.width - (tablet ? 10 : 0);
  double priceX = rect.origin.x + label.width + 1;
  double w = static_cast<float>((right - (label.width + 1)) / 2 - 1);
  double lineHeight = static_cast<float>(font.lineHeight());
  // A price wider than its half (four decimals) takes the room from the right-aligned
  // volumes rather than losing its last digit.
  double priceW = w;
  // The widest price sets one column width for every row, so the columns stay aligned. At the cap
  // of 2 * w the volumes have no room left.
  for (const Row& r : b.rows)
    if (r.price >= 0) priceW = std::min(2 * w, std::max(priceW, cg::sizeWithFont(r.priceText, font).width));
  for (const Row& r : b.rows) {
    cg::drawText(ctx, r.label, cg::Rect(labelX, r.y, label.width, label.height), font, kvxThemeHQFixTextColor(),
                 cg::LineBreakMode::CharWrap, cg::TextAlignment::Left);
    if (r.price < 0) continue;
    cg::drawText(ctx, r.priceText, cg::Rect(priceX, r.y, priceW, lineHeight), font, r.priceColor,
                 cg::LineBreakMode::Clip, cg::TextAlignment::Center);
    cg::drawText(ctx, r.volumeText, cg::Rect(priceX + priceW, r.y, 2 * w - priceW, lineHeight), font,
                 kvxThemeHQBalanceColor(), cg::LineBreakMode::Clip, cg::TextAlignment::Right);
  }
  drawBuySellAmount(ctx, b.bar, b.bidTotal, b.askTotal);
}

void kvxScrollWuKou::drawBuySellAmount(cg::Context& ctx, const cg::Rect& bar, float bid, float ask) {
  if (KVXCSystermConfig::getIntValueWithKey("kvxBuySellAmountWithColor") <= 0) return;
  double x = bar.origin.x, y = bar.origin.y, width = bar.size.width;
  ctx.setLineWidth(4);
  // Keeps the division below from a zero total: an empty book gets one line in the grid colour.
  if (bid + ask < 1) {
    ctx.setStrokeColor(kvxThemeHQGridColor());
    ctx.strokeLineSegments({{x, y}, {x + width, y}});
    return;
  }
  // Bids of 300 against asks of 100 on a width of 200 split at 200 * 300 / 400 = 150 from the
  // left.
  double split = x + width * bid / (bid + ask);
  ctx.setStrokeColor(kvxThemeHQBuyVolumeColor(-1));
  ctx.strokeLineSegments({{x, y + 2}, {split, y + 2}});
  ctx.setStrokeColor(kvxThemeHQSellVolumeColor(-1));
  ctx.strokeLineSegments({{split, y + 2}, {x + width, y + 2}});
}
