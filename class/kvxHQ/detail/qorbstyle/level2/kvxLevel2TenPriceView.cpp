/*
 * Draws the level-2 order book and lays out the totals row and collapse control beneath it.
 * Records enter through UpdateData, which picks them from the sending chart view and copies them
 * both into the container, for the totals, and into the inner book view, for its next draw. The
 * price record has to arrive before the extended one, because the totals are formatted on arrival
 * with the price record's decimals. The button's selected state means "collapsed" and is shared by
 * the layout and the toggle, which also share the row height.
 */
#include "kvxLevel2TenPriceView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "KVXTimeTechView.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxFuctionListObj.h"
#include "kvxHoriTrendView.h"
#include "kvxJYLoginInfo.h"
#include "kvxLevel2BookSupport.h"
#include "kvxQuoteFormat.h"
#include "kvxTechView.h"
#include "kvxThemeColor.h"
#include "kvxTrendView.h"

namespace {

// Clearing first means a short record leaves zeros behind its last byte and never a mix with the
// previous stock's data. Null data or a length of 0 or less just clears the target, and a longer
// record is cut to the target's size.
void l2tCopy(void* to, size_t size, const void* data, int32_t nLen) {
  std::memset(to, 0, size);
  if (data && nLen > 0) std::memcpy(to, data, std::min<size_t>(static_cast<size_t>(nLen), size));
}

// The offset is in bytes from the start of the record, and the four bytes from it must lie inside
// the record. Copying them avoids reading a float through a pointer that may be misaligned.
float l2tFloat(const TNewPriceDataEx& ex, size_t at) {
  float f;
  std::memcpy(&f, reinterpret_cast<const uint8_t*>(&ex) + at, sizeof f);
  return f;
}

// Floats from the server cut to integers without overflow (NaN: 0).
int64_t l2tPriceOf(float f) {
  // The test is written as a negated range because NaN fails both comparisons and so lands here
  // too. The bounds stay just inside the int64_t range, outside which the cast would be undefined.
  if (!(f > -9.2e18f && f < 9.2e18f)) return 0;
  return static_cast<int64_t>(f);
}
// Zero, negative values, NaN and anything from 1.8e19 up give 0, as the cast is defined only for
// values that fit uint64_t. Fractions are dropped: 1234.9 becomes 1234.
uint64_t l2tVolumeOf(float f) {
  if (!(f > 0 && f < 1.8e19f)) return 0;
  return static_cast<uint64_t>(f);
}

std::shared_ptr<ui::Label> l2tLabel(const std::string& text, cg::TextAlignment alignment) {
  auto l = std::make_shared<ui::Label>(cg::Rect());
  l->setBackgroundColor(cg::Color::clear());
  l->setTextColor(kvxThemeTextColorLabel());
  l->setFont(cg::Font::named("HelveticaNeue", 12));
  // Long prices and volumes shrink to fit, since the columns have fixed places.
  l->setAdjustsFontSizeToFitWidth(true);
  l->setTextAlignment(alignment);
  l->setText(text);
  return l;
}

}  // namespace

// --- the book ---------------------------------------------------------------------------

void kvxLevel2ShiDangView::initdata() {
  kvxHqBaseView::initdata();
  std::memset(&price_, 0, sizeof price_);
  std::memset(&priceEx_, 0, sizeof priceEx_);
  bVerticalOpen_ = true;
}

void kvxLevel2ShiDangView::setTPriceData(const void* data, int32_t nLen) { l2tCopy(&price_, sizeof price_, data, nLen); }
void kvxLevel2ShiDangView::setTPriceDataEx(const void* data, int32_t nLen) {
  l2tCopy(&priceEx_, sizeof priceEx_, data, nLen);
}

void kvxLevel2ShiDangView::drawLinerect(cg::Context& ctx, const cg::Rect& rect, const cg::Color& color) {
  ctx.setFillColor(color);
  ctx.fillRect(rect);
}

void kvxLevel2ShiDangView::drawRect(const cg::Rect& rect) {
  // Without a current context nothing is drawn. The drawing itself takes the context as an
  // argument, so it can also run on one that is not current.
  if (cg::Context* ctx = cg::currentContext()) drawBook(*ctx, rect);
}

// Reads both records afresh on each draw, so a setter only needs to be followed by
// setNeedsDisplay. It builds one entry per level and side and leaves the placing to
// kvxL2DrawLevelGrid.
void kvxLevel2ShiDangView::drawBook(cg::Context& ctx, const cg::Rect& rect) {
  if (rect.size.width == 0) return;
  ctx.setFillColor(kvxThemeBackgroundColorHQ());
  ctx.setStrokeColor(kvxThemeBackgroundColorHQ());
  ctx.fillRect(bounds());
  ctx.strokeRect(rect);
  const int32_t kind = pStockInfo ? pStockInfo->stockType() : 0;
  nAmount = kvxL2LotDivisor(price_, kind);
  const bool hk = kvxL2IsHKBook(kind);
  const int64_t hkCount = std::clamp<int64_t>(kvxHKQuoteLevelCount(), 0, 10);
  // Hong Kong books show at most five rows a side and ignore the collapsed state; the others show
  // ten when open and five when collapsed.
  const int n = hk ? static_cast<int>(std::min<int64_t>(hkCount, 5)) : bVerticalOpen_ ? 10 : 5;
  std::vector<kvxL2Entry> asks, bids;
  kvxL2GridStyle style;
  style.strip = 15;
  style.stepLess = 10;
  style.topAdd = 5;
  style.tenLevelBook = true;
  // The totals cover more levels than may be drawn: a collapsed book still sums ten, so its totals
  // do not change with the toggle. A Hong Kong book with ten quoted levels draws five and sums
  // ten.
  const int summed = hk ? static_cast<int>(hkCount) : 10;
  for (int k = 1; k <= 10; ++k) {
    kvxL2Entry a, b;
    uint64_t av = 0, bv = 0;
    kvxL2LevelOf(price_, priceEx_, k, false, &a.price, &av);
    kvxL2LevelOf(price_, priceEx_, k, true, &b.price, &bv);
    a.volume = static_cast<int64_t>(av), b.volume = static_cast<int64_t>(bv);
    a.title = "卖" + std::to_string(k), b.title = "买" + std::to_string(k);
    if (k <= summed) style.askTotal += av, style.bidTotal += bv;
    if (k <= n) asks.push_back(a), bids.push_back(b);
  }
  // Asks come first, then bids, each side from level 1 outwards: "卖1", "卖2" and so on, then "买1",
  // "买2" and so on.
  std::vector<kvxL2Entry> all = asks;
  all.insert(all.end(), bids.begin(), bids.end());
  kvxL2DrawLevelGrid(ctx, rect, all, price_, kind, style,
                     [&](const cg::Rect& r, const cg::Color& c) { drawLinerect(ctx, r, c); });
}

// --- the container ----------------------------------------------------------------------

void kvxLevel2TenPriceView::initdata() {
  kvxHqBaseView::initdata();
  std::memset(&price_, 0, sizeof price_);
  std::memset(&priceEx_, 0, sizeof priceEx_);
  // The book is added before backView, so the totals row lies above it where the two overlap.
  // setFrame lays nothing out until this child exists.
  shiDangView = kvxHqBaseView::create<kvxLevel2ShiDangView>();
  addSubview(shiDangView);
  backView = std::make_shared<ui::View>(cg::Rect());
  backView->setBackgroundColor(kvxThemeBackgroundColorHQ());
  addSubview(backView);
  labelTotalBuyTitle = l2tLabel("总卖", cg::TextAlignment::Left);
  labelTotalBuyPrice = l2tLabel("--", cg::TextAlignment::Left);
  labelTotalBuyAmount = l2tLabel("--", cg::TextAlignment::Right);
  labelTotalSellTitle = l2tLabel("总买", cg::TextAlignment::Left);
  labelTotalSellPrice = l2tLabel("--", cg::TextAlignment::Left);
  labelTotalSellAmount = l2tLabel("--", cg::TextAlignment::Right);
  for (auto& l : {labelTotalBuyTitle, labelTotalBuyPrice, labelTotalBuyAmount, labelTotalSellTitle,
                  labelTotalSellPrice, labelTotalSellAmount})
    backView->addSubview(l);
  btnHiddenTen = std::make_shared<ui::Button>(cg::Rect(), ui::ButtonType::Custom);
  btnHiddenTen->setTitleColor(kvxThemeBorderColor(), ui::ControlStateNormal);
  if (auto* t = btnHiddenTen->titleLabel()) t->setFont(cg::Font::named("HelveticaNeue", 12));
  // The button belongs to this view, so a strong capture in its action would keep the view alive
  // for ever. shared_from_this also requires that a shared_ptr already owns the view when initdata
  // runs.
  std::weak_ptr<kvxLevel2TenPriceView> weak = std::static_pointer_cast<kvxLevel2TenPriceView>(shared_from_this());
  btnHiddenTen->addTarget(this, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->OnHiddenTen();
  }, ui::ControlEventTouchUpInside);
  backView->addSubview(btnHiddenTen);
  lblHiddenTen = l2tLabel("收缩十档", cg::TextAlignment::Center);
  lblHiddenTen->setTextColor(cg::Color::gray());
  // The label covers the middle of the button and supplies its visible text and border, so it must
  // let touches through to the button.
  lblHiddenTen->setUserInteractionEnabled(false);
  lblHiddenTen->layer()->setBorderWidth(1);
  lblHiddenTen->layer()->setBorderColor(kvxThemeBorderColor());
  backView->addSubview(lblHiddenTen);
  sepLine = std::make_shared<ui::View>(cg::Rect());
  sepLine->setBackgroundColor(kvxThemeBorderColor());
  addSubview(sepLine);
}

// The sender's type decides where the records come from. The first three chart types clear the old
// records first, so a null record empties the book; KVXTimeTechView keeps what is shown when it
// has none. Any other sender only causes a redraw.
void kvxLevel2TenPriceView::UpdateData(ui::View& sender) {
  const TNewPriceData* p = nullptr;
  const TNewPriceDataEx* e = nullptr;
  bool clear = true;
  if (auto* t = dynamic_cast<kvxHoriTrendView*>(&sender)) {
    p = t->GetNewPriceData(), e = t->GetNewPriceDataEx();
  } else if (auto* tr = dynamic_cast<kvxTrendView*>(&sender)) {
    p = tr->GetNewPriceData(), e = tr->GetNewPriceDataEx();
  } else if (auto* k = dynamic_cast<kvxTechView*>(&sender)) {
    p = &k->GetNewPriceData(), e = &k->GetNewPriceDataEx();
  } else if (auto* c = dynamic_cast<KVXTimeTechView*>(&sender)) {
    p = c->GetNewPriceData(), e = c->GetNewPriceDataEx();
    clear = false;
  } else {
    shiDangView->setNeedsDisplay();
    return;
  }
  if (clear) {
    setTPriceData(nullptr, 0);
    setTPriceDataEx(nullptr, 0);
  }
  // The price record first: the totals take its decimals.
  if (p) setTPriceData(p, sizeof(TNewPriceData));
  if (e) setTPriceDataEx(e, sizeof(TNewPriceDataEx));
  shiDangView->setNeedsDisplay();
}

// The container's own copy is kept for its decimals. Totals already on screen are not reformatted
// here; that happens with the next extended record.
void kvxLevel2TenPriceView::setTPriceData(const void* data, int32_t nLen) {
  l2tCopy(&price_, sizeof price_, data, nLen);
  shiDangView->setTPriceData(data, nLen);
}

void kvxLevel2TenPriceView::setTPriceDataEx(const void* data, int32_t nLen) {
  l2tCopy(&priceEx_, sizeof priceEx_, data, nLen);
  shiDangView->setTPriceDataEx(data, nLen);
  const int decimals = price_.cDecimals;
  // The record: 80 total ask volume, 84 average ask price, 92 total bid volume, 96 average
  // bid price. "总卖" (the Buy labels, under the ask column) shows the ask totals.
  labelTotalBuyPrice->setText(kvxFormatPrice(l2tPriceOf(l2tFloat(priceEx_, 84)), decimals, 1000));
  labelTotalBuyAmount->setText(kvxFormatLongVolume(l2tVolumeOf(l2tFloat(priceEx_, 80))));
  labelTotalSellPrice->setText(kvxFormatPrice(l2tPriceOf(l2tFloat(priceEx_, 96)), decimals, 1000));
  labelTotalSellAmount->setText(kvxFormatLongVolume(l2tVolumeOf(l2tFloat(priceEx_, 92))));
}

// Only hands the stock on: neither a layout nor a redraw follows from it.
void kvxLevel2TenPriceView::setPStockInfo(const kvxStockInfoPtr& stock) {
  pStockInfo = stock;
  shiDangView->pStockInfo = stock;
}

// An empty frame is dropped before it reaches the base class, so the previous frame and row height
// stay in force.
void kvxLevel2TenPriceView::setFrame(const cg::Rect& frame) {
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  kvxHqBaseView::setFrame(frame);
  if (!shiDangView) return;
  const cg::Rect B = bounds();
  const double W = B.size.width, H = B.size.height;
  const double d = bFullShow ? 0 : 30;
  // The height is split into eleven rows, after the button's 30 points and 25 points of margins:
  // 330 gives (330 - 30 - 25) / 11 = 25. While collapsed the old value is kept, so that expanding
  // uses the same step as collapsing did.
  if (!btnHiddenTen->isSelected()) fLineHeight = (H - d - 10 - 15) / 11;
  const double a = fLineHeight;
  if (H > 200 && kvxUseLevel2Quote(pStockInfo)) {
    shiDangView->setBVerticalOpen(true);
    btnHiddenTen->setSelected(false);
    lblHiddenTen->setText("收缩十档");
  }
  // The book gets what is left above the totals row and button: 330 - (30 + 25) = 275.
  const double e = H - (d + a);
  shiDangView->setFrame(cg::Rect(B.origin.x, B.origin.y + 5, W, e));
  shiDangView->setNeedsDisplay();
  auto fl = kvxFuctionListObj::getShareInstance();
  // With the volume rate switched on, the separator starts 15 points lower and is 15 shorter, so
  // its lower end stays where it was.
  const double g = fl && fl->bHQWuDangVolumeRate() ? 15 : 0;
  sepLine->setFrame(cg::Rect(B.origin.x + W / 2, g + 5, 1, e + a - 10 - g));
  backView->setFrame(cg::Rect(0, B.origin.y + 5 + e - (bFullShow ? 20 : 5), W, d + a));
  layoutTotals(W, a);
  btnHiddenTen->setFrame(cg::Rect((W - 90) / 2, a + 2, 90, 30));
  lblHiddenTen->setFrame(cg::Rect((W - 90) / 2, a + 2 + 5, 90, 20));
  btnHiddenTen->setHidden(bFullShow);
  lblHiddenTen->setHidden(bFullShow);
}

void kvxLevel2TenPriceView::layoutTotals(double W, double a) {
  auto width = [](const ui::Label& l) { return cg::sizeWithFont(l.text(), l.font()).width; };
  auto amountWidth = [&](const ui::Label& l) {
    double o = std::trunc(width(l));
    // A text narrower than 10 points gets a width of 45, which leaves room for a real number.
    return o < 10 ? 45.0 : o;
  };
  labelTotalBuyTitle->setFrame(cg::Rect(3, 0, width(*labelTotalBuyTitle), a));
  const double o = amountWidth(*labelTotalBuyAmount);
  labelTotalBuyAmount->setFrame(cg::Rect(W / 2 - 5 - o, 0, o, a));
  // The price takes the space between its title and the amount, never below 0. With a width of 375
  // and a 45-point amount it gets 187.5 - 37 - 5 - 45 = 100.5.
  labelTotalBuyPrice->setFrame(cg::Rect(37, 0, std::max(0.0, W / 2 - 37 - 5 - o), a));
  labelTotalSellTitle->setFrame(cg::Rect(W / 2 + 3, 0, std::trunc(width(*labelTotalSellTitle)), a));
  const double o2 = amountWidth(*labelTotalSellAmount);
  labelTotalSellAmount->setFrame(cg::Rect(W - o2, 0, o2, a));
  labelTotalSellPrice->setFrame(cg::Rect(W / 2 + 37, 0, (W / 2 - 37) / 2, a));
}

// Moves the totals row directly and does not go through setFrame, which would open a level-2 book
// taller than 200 points again at once.
void kvxLevel2TenPriceView::OnHiddenTen() {
  const bool collapsed = !btnHiddenTen->isSelected();
  btnHiddenTen->setSelected(collapsed);
  shiDangView->setBVerticalOpen(!collapsed);
  lblHiddenTen->setText(collapsed ? "展开十档" : "收缩十档");
  // Five rows disappear or return: at a row height of 25 the shift is -125 on collapsing and 125
  // on expanding. The same signed value goes out with the notification, so an observer can move
  // its own content by it.
  const double shift = (collapsed ? -5 : 5) * fLineHeight;
  cg::Rect f = backView->frame();
  f.origin.y += shift;
  backView->setFrame(f);
  ns::logLine("隐藏");
  ns::NotificationCenter::defaultCenter().postNotificationName(kvxLevel2TenPriceShowOrHidden, ns::Value(shift));
}
