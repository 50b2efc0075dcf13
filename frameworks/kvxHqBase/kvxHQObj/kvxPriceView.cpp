/*
 * Requests the quote of one security, keeps the decoded records and draws them as a field grid, an
 * order book or both. A request goes out with action 43; its answer is decoded into the price
 * records and marks the panel for redraw, and drawing then picks a layout from the security's
 * kind. Grids are painted straight into the context, while the order book is a child view inside a
 * scroll view that is handed copies of the records at each redraw. bPrice chooses between grid and
 * book where they share the space, and both the buttons and a tap change it. initdata has to run
 * before use, as it clears the records and creates the child views.
 */
#include "kvxPriceView.h"

#include <algorithm>
#include <cstring>

#include "KVXCSystermConfig.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "kvxDetailView.h"
#include "kvxJYLoginInfo.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxQuoteParse.h"
#include "kvxScrollWuKou.h"
#include "kvxSelector.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUIImagePrivate.h"
#include "kvxUISwitch.h"
#include "ui/ScrollView.h"

namespace {

// The order book's tap and the landscape host reach the panel by this name.
[[maybe_unused]] const bool kPriceViewClass =
    kvxRegisterClass("kvxPriceView", "kvxHqBaseView", [] { return kvxHqBaseView::create<kvxPriceView>(); });
// The cast is unchecked, so the selector must be invoked on a kvxPriceView; the empty value
// returned means there is no result to read.
[[maybe_unused]] const bool kPriceViewOnSwitch =
    kvxRegisterSelector("kvxPriceView", "OnSwitch", [](ns::Object& self, const ns::Array&) {
      static_cast<kvxPriceView&>(self).OnSwitch();
      return ns::Value();
    });

bool priceViewHKConnect(int32_t kind) { return kvxIsHKKind(kind) && !kvxIsHKConnectExcludedKind(kind); }

// The kinds of the panel, as its dispatch tests them.
bool priceIsIndex(int32_t c) {
  // In the 0x1000 group the sub-market must be non-zero and the last digit 0 or E: 0x1100 and
  // 0x110E are indexes, while 0x1101 and 0x1000 fall through to the stock test.
  return c == 16 || c == 32 || c == 90 ||
         ((c & 0xF000) == 0x1000 && (c & 0xF00) != 0 && ((c & 0xF) == 0 || (c & 0xF) == 0xE));
}
bool priceIsExchangeOrOption(int32_t c) {
  // The unsigned cast turns a negative kind into a very large number, so it fails the test for
  // below 70 instead of passing as a stock.
  return (c & 0xF000) == 0x1000 || static_cast<uint32_t>(c) < 70 || c == 210 || c == 211 || (c & 0xFF00) == 0x6100;
}
bool priceIsHK(int32_t c) { return (c >= 110 && c <= 112) || (c & 0xF000) == 0x2000; }
// Block indexes (0x466x) lie in sub-market 0x600, which the futures test leaves out: they
// are let in by name, so that they reach their stock grid.
bool priceIsBlockIndex(int32_t c) { return (c & 0xFFF0) == 0x4660; }
bool priceIsDomesticFutures(int32_t c) {
  return priceIsBlockIndex(c) || ((c & 0xF00) != 0x600 && ((c >= 70 && c <= 79) || (c & 0xF000) == 0x4000));
}
bool priceIsOuter(int32_t c) { return (c >= 90 && c <= 109) || (c & 0xF000) == 0x5000; }
bool priceIsForex(int32_t c) { return (c >= 80 && c <= 89) || (c & 0xF000) == 0x8000; }

struct PriceDispatchEntry {
  bool (*matches)(int32_t);
  kvxPriceDrawing (*drawing)(int32_t);
};
// The first match wins, so the order carries meaning: 0x1100, 16 and 32 also satisfy the stock
// test and have to meet the index test before it.
const PriceDispatchEntry kPriceDispatch[] = {
    {priceIsIndex, [](int32_t) { return kvxPriceDrawing::Index; }},
    {priceIsExchangeOrOption, [](int32_t) { return kvxPriceDrawing::Stock; }},
    {priceIsHK, [](int32_t) { return kvxPriceDrawing::HongKong; }},
    {priceIsDomesticFutures,
     [](int32_t c) { return priceIsBlockIndex(c) ? kvxPriceDrawing::BlockIndex : kvxPriceDrawing::Futures; }},
    {priceIsOuter,
     [](int32_t c) { return c == 90 || (c & 0xF00) == 0x100 ? kvxPriceDrawing::OuterIndex : kvxPriceDrawing::Futures; }},
    {priceIsForex, [](int32_t) { return kvxPriceDrawing::Forex; }},
};

constexpr double kPriceButtonHeight = 20;

// Titles are set only when they change: a button lays its title out again on every set,
// and the panel asks for "五档" at every redraw.
void priceViewWuKouTitle(kvxUISwitch& b) {
  if (b.yestitle != "五档") b.yestitle = "五档";
  if (b.notitle != "五档") b.notitle = "五档";
  if (b.currentTitle() != "五档") b.setTitle(std::string("五档"), ui::ControlStateNormal);
}

}  // namespace

// For example, 0x1100 gives Index, 0x1101 Stock, 0x2101 HongKong, 0x4101 Futures, 0x5100
// OuterIndex and 0x8001 Forex. A kind that no entry accepts gives None, for which onDrawPrice
// draws no grid and no book.
kvxPriceDrawing kvxPriceDrawingForKind(int32_t kind) {
  for (const auto& e : kPriceDispatch)
    if (e.matches(kind)) return e.drawing(kind);
  return kvxPriceDrawing::None;
}

kvxPriceView::kvxPriceView(const cg::Rect& frame) : kvxHqBaseView(frame) {}

kvxPriceView::~kvxPriceView() = default;

// The records are zeroed on each call, but child views are created just once, so a repeated call
// resets the data without adding second buttons or scroll views.
void kvxPriceView::initdata() {
  std::memset(&TrendpriceData, 0, sizeof TrendpriceData);
  std::memset(&TrendpriceDataEx, 0, sizeof TrendpriceDataEx);
  std::memset(&techData_, 0, sizeof techData_);
  // Style 2 stacks book and grid on a tablet; style 1 shows one at a time on a phone and lets a
  // tap switch them.
  kvxPriceStyle_ = kvxIsTablet() ? 2 : 1;
  bPrice = false;
  // The panel holds the buttons and the buttons hold their handlers. A strong pointer in the
  // handler would close that circle and keep the panel alive for good.
  std::weak_ptr<kvxPriceView> weak = std::static_pointer_cast<kvxPriceView>(selfPtr());
  auto makeSwitch = [&](const char* title, bool checked) {
    auto s = kvxUISwitch::init();
    s->yesImage = imageKvxNamed("KVXBtnYesSelect.png");
    s->noImage = imageKvxNamed("KVXBtnNoSelect.png");
    s->switched = false;
    s->yestitle = title;
    s->notitle = title;
    s->setTitle(std::string(title), ui::ControlStateNormal);
    s->fontSize = 14;
    s->titleLabel()->setFont(cg::Font("HelveticaNeue", 14));
    s->setKvxTitleColor(kvxThemeHQFixTextColor());
    s->setChecked(checked);
    // Buttons start hidden; onDrawPrice shows them for the layouts that offer a choice.
    s->setHidden(true);
    s->addTarget(this, [weak](ui::Control& c, const ui::Event*) {
      if (auto v = weak.lock()) v->onClickPrice(dynamic_cast<ui::Button*>(&c));
    }, ui::ControlEventTouchUpInside);
    addSubview(s);
    return s;
  };
  // The two buttons act as a pair with exactly one checked. bPrice is false here, so the book's
  // button starts checked.
  if (!btnPrice_) btnPrice_ = makeSwitch("盘口", bPrice);
  if (!btnWuKou_) btnWuKou_ = makeSwitch("五档", !bPrice);
  if (!pScrollView_) {
    pScrollView_ = std::make_shared<ui::ScrollView>();
    addSubview(pScrollView_);
    pScrollView_->setHidden(bPrice);
  }
  // This view goes inside pScrollView_, so the scroll view must be created first. The panel makes
  // itself the delegate.
  if (!pScrollViewIn_) {
    pScrollViewIn_ = std::make_shared<kvxScrollWuKou>();
    pScrollViewIn_->initData();
    pScrollViewIn_->setKvxDelegate(std::static_pointer_cast<ns::Object>(selfPtr()));
    pScrollView_->addSubview(pScrollViewIn_);
    // Makes the next layout of a deep book scroll to its middle once.
    bFirstLayout_ = true;
  }
  registerOnQuoteChannel();
}

void kvxPriceView::removeFromSuperview() {
  if (pDetailView_) pDetailView_->unregisterFromQuoteChannel();
  kvxHqBaseView::removeFromSuperview();
}

// Brings the buttons and the scroll host in line with bPrice. Call it after changing bPrice, or
// the checked button and the visible content disagree until something else updates them.
void kvxPriceView::showBookOrGrid() {
  if (btnPrice_) btnPrice_->setChecked(bPrice);
  if (btnWuKou_) btnWuKou_->setChecked(!bPrice);
  if (pScrollView_) pScrollView_->setHidden(bPrice);
  setNeedsDisplay();
}

void kvxPriceView::onClickPrice(ui::Button* sender) {
  // A null sender, or one that is not the grid's button, selects the order book.
  bPrice = sender && sender == btnPrice_.get();
  showBookOrGrid();
}

void kvxPriceView::OnSwitch() {
  // Style 2 already shows book and grid together, so a tap has nothing to switch there; 0 and 4 do
  // not switch either.
  if (kvxPriceStyle_ == 0 || kvxPriceStyle_ == 2 || kvxPriceStyle_ == 4) return;
  if (auto d = kvxdelegate()) {
    // A delegate that returns true has handled the tap itself. No answer counts as false, and the
    // panel then switches on its own.
    if (d->OnSwitch().value_or(false)) return;
  }
  bPrice = !bPrice;
  showBookOrGrid();
}

void kvxPriceView::touchesEnded(const ui::TouchSet&, const ui::Event&) { OnSwitch(); }

void kvxPriceView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  // A security without a usable code does not replace the current one, yet the base class still
  // receives the call. The member is set first so that whatever the base starts already finds the
  // new security.
  if (stock && stock->stockCodeValue()) setPStockInfo(stock);
  kvxHqBaseView::setStockInfo(stock, request);
}

void kvxPriceView::setPStockInfo(const kvxStockInfoPtr& stock) {
  pStockInfo = stock;
  int32_t kind = kindCode();
  // Kinds 0x5F40 to 0x5F4F get a detail list, created the first time one is needed. For other
  // kinds an existing list is hidden and kept for reuse.
  if ((kind & 0xFFF0) == 0x5F40) {
    if (!pDetailView_) {
      pDetailView_ = kvxHqBaseView::create<kvxDetailView>();
      pDetailView_->setBGridLines(false);
      pDetailView_->pDrawFont = kvxThemeHQWudangFont();
      pDetailView_->fCellHeight = 19;
      pDetailView_->fTopCellHeight = 18;
      if (kvxAutoPushSwitch.load() != 0) pDetailView_->bAutoPush = bAutoPush;
      pDetailView_->setHidden(true);
      addSubview(pDetailView_);
    }
    pDetailView_->setHidden(false);
  } else if (pDetailView_) {
    pDetailView_->setHidden(true);
  }
  if (!pDetailView_) return;
  pDetailView_->bShowSeconds = bHoriShow_;
  auto held = pDetailView_->GetCurrentStock();
  // Rows of another security are dropped before the new one is set, since afterwards the held code
  // would no longer differ. The comparison ignores case, so the same code keeps its rows.
  if (stock && (!held || !ns::equalsIgnoreCase(held->stockCode(), stock->stockCode()))) pDetailView_->ClearGridData();
  // A hidden list is not given the new security, and so starts no request for something nobody
  // sees.
  if (!pDetailView_->isHidden()) pDetailView_->setStockInfo(stock, true);
}

void kvxPriceView::onSetViewRequest(bool request) {
  kvxHqBaseView::onSetViewRequest(request);
  if (pDetailView_) pDetailView_->onSetViewRequest(request);
}

void kvxPriceView::setBHoriShow(bool on) {
  // The value is kept as well as passed on, because the detail view may be created later;
  // setPStockInfo then applies it.
  bHoriShow_ = on;
  if (pDetailView_) pDetailView_->bShowSeconds = on;
}

void kvxPriceView::onClearData() {
  kvxHqBaseView::onClearData();
  std::memset(&TrendpriceData, 0, sizeof TrendpriceData);
}

namespace {
// Clearing first means a short record leaves zeros in the missing fields and no remains of the
// previous quote; a longer one is cut at the buffer's size. Null data or a length of 0 or less
// just clears. The source must not be the buffer itself, as it would be wiped before the copy.
void priceViewCopy(void* buffer, size_t size, const void* data, int32_t len) {
  std::memset(buffer, 0, size);
  if (data && len > 0) std::memcpy(buffer, data, std::min(size, static_cast<size_t>(len)));
}
}  // namespace

void kvxPriceView::setPriceData(const void* data, int32_t len) {
  priceViewCopy(&TrendpriceData, sizeof TrendpriceData, data, len);
}
void kvxPriceView::setPriceDataEx(const void* data, int32_t len) {
  priceViewCopy(&TrendpriceDataEx, sizeof TrendpriceDataEx, data, len);
}
void kvxPriceView::setTechHeadData(const void* data, int32_t len) {
  priceViewCopy(&techData_, sizeof techData_, data, len);
}

void kvxPriceView::onRequestData(bool show) {
  // With bRequest off nothing is sent from here and the call goes on to the base class.
  if (!bRequest) {
    kvxHqBaseView::onRequestData(show);
    return;
  }
  // Without a code the request is dropped after a log line, and the base class is not called.
  if (!pStockInfo || pStockInfo->stockCode().empty()) {
    ns::logIf(kvxLogBitTrace, "报价请求－－－股票代码有误！！！");
    return;
  }
  int32_t kind = kindCode();
  ns::Dictionary d;
  d.set("StockCode", pStockInfo->stockCode());
  d.set("AccountIndex", "2");
  d.set("Reqno", kvxMakeReqno(*this, nextRequestNumber()));
  d.set("NewMarketNo", std::to_string(kind));
  // Hong Kong connect is tested first and the branches exclude each other, so such a request
  // carries account fields and does not get the "level" field added here.
  if (priceViewHKConnect(kind)) {
    kvxAddHKAccountFields(d);
  } else if (kvxUseLevel2Quote(pStockInfo)) {
    d.set("level", "2");
  }
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("43", d, show);
  kvxHqBaseView::onRequestData(show);
}

std::optional<uint64_t> kvxPriceView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  // Answers to other views or other actions are passed over before any record is touched; each
  // path returns 0.
  if (!answer || !isOwnAnswer(answer) || answer->GetAction() != 43) return 0;
  // The answer's kind is stored on the security before decoding, because the additional record
  // below is decoded by kindCode(). "stocktype" serves when "NewMarketNo" is missing or empty.
  std::string kind = answer->GetValueData("NewMarketNo").value_or("");
  if (kind.empty()) kind = answer->GetValueData("stocktype").value_or("");
  if (!kind.empty() && pStockInfo) pStockInfo->setStockType(ns::textIntValue(kind));
  std::string code = pStockInfo ? pStockInfo->stockCode() : std::string();
  // Parts that do not decode leave zero fields ("--" on screen): one error line each.
  if (!kvxParsePriceData(&TrendpriceData, answer->GetByName("BinData").value_or("")))
    ns::logIf(kvxLogBitError, "报价: 行情记录有误 " + code);
  std::string add = answer->GetByName("QuoteAdd").value_or("");
  // Writes into the same TrendpriceData as the main record, so it has to follow that decoding. An
  // answer without the field is normal and logs nothing.
  if (!add.empty() && !kvxParseQuoteAddField(&TrendpriceData, add, kindCode()))
    ns::logIf(kvxLogBitError, "报价: 附加记录有误 " + code);
  if (!kvxParsePriceDataEx(&TrendpriceDataEx, answer->GetByName("Level2Bin").value_or("")))
    ns::logIf(kvxLogBitError, "报价: 十档记录有误 " + code);
  setNeedsDisplay();
  return 0;
}

void kvxPriceView::setButtonsHidden(bool hidden) {
  if (btnPrice_) btnPrice_->setHidden(hidden);
  if (btnWuKou_) btnWuKou_->setHidden(hidden);
}

// Leaves its fill and stroke colours set in the context, so later drawing must choose its own; the
// saved state in onDrawPrice is what finally undoes them.
void kvxPriceView::fillAndOutline(cg::Context& ctx, const cg::Rect& r) {
  ctx.setFillColor(kvxThemeBackgroundColorHQ());
  ctx.fillRect(r);
  ctx.setStrokeColor(kvxThemeHQHideGridColor());
  ctx.strokeRect(r);
}

void kvxPriceView::drawRect(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  if (priceViewHKConnect(kindCode())) kvxHKQuoteRights();
  if (btnWuKou_) priceViewWuKouTitle(*btnWuKou_);
  ctx->setAlpha(1);
  onDrawPrice(*ctx, bounds());
}

// Works from the outside in: background, tablet strip, then the layout for the kind. Each branch
// must settle PriceDrawRect and, for a book, WuKouDrawRect before calling a drawing method, since
// those read the rectangles from the members.
void kvxPriceView::onDrawPrice(cg::Context& ctx, const cg::Rect& rect) {
  // The scroll host is hidden unless the book is placed below; its state is applied once at
  // the end, so that a redraw does not hide and show it again.
  bHostShown_ = false;
  if (pDetailView_) pDetailView_->setHidden(true);
  ctx.saveGState();
  bool tablet = kvxIsTablet();
  // The background and the buttons' places.
  PriceDrawRect = rect;
  if (tablet) {
    // The strip takes the top 56 points: a panel 300 high leaves 244 for grid and book.
    NewPriceDrawRect = cg::Rect(rect.origin.x, rect.origin.y, rect.size.width, 56);
    PriceDrawRect = cg::Rect(rect.origin.x, rect.origin.y + 56, rect.size.width, rect.size.height - 56);
  }
  ctx.setFillColor(kvxThemeBackgroundColorHQ());
  ctx.setStrokeColor(kvxThemeBackgroundColorHQ());
  ctx.fillRect(rect);
  ctx.strokeRect(rect);
  // Width 160 gives W = 78: one button runs from 1 to 79, the other from 80 to 158.
  double W = PriceDrawRect.size.width / 2 - 2;
  if (btnPrice_) btnPrice_->setFrame(cg::Rect(1, 0, W, kPriceButtonHeight));
  if (btnWuKou_) btnWuKou_->setFrame(cg::Rect(1 + W + 1, 0, W, kPriceButtonHeight));
  if (tablet) onDrawNewPrice(ctx);

  int32_t kind = kindCode();
  // Moves the content below the button row. It changes PriceDrawRect in place, so it may run once
  // per redraw and just where the buttons are shown.
  auto withoutButtons = [&] {
    cg::Rect& r = PriceDrawRect;
    r = cg::Rect(r.origin.x, r.origin.y + kPriceButtonHeight, r.size.width, r.size.height - kPriceButtonHeight);
  };
  auto config = KVXCSystermConfig::getShareClass();
  switch (kvxPriceDrawingForKind(kind)) {
    case kvxPriceDrawing::Index:
      setButtonsHidden(true);
      onDrawIndexPrice(ctx);
      break;
    case kvxPriceDrawing::Stock:
      if (kvxPriceStyle_ == 2) {
        setButtonsHidden(true);
        cg::Rect p = PriceDrawRect;
        // The book gets the upper two fifths and the grid the rest: 244 points split into 97.6 and
        // 146.4. The copy p is needed because PriceDrawRect itself is overwritten two lines on.
        WuKouDrawRect = cg::Rect(p.origin.x, p.origin.y, p.size.width, p.size.height * 2 / 5);
        PriceDrawRect = cg::Rect(p.origin.x, p.origin.y + p.size.height * 2 / 5, p.size.width, p.size.height * 3 / 5);
        fillAndOutline(ctx, WuKouDrawRect);
        fillAndOutline(ctx, PriceDrawRect);
        onDrawStockWuKou(ctx);
        onDrawStockPrice(ctx);
        if (pScrollView_) {
          pScrollView_->layer()->setBorderWidth(0.5);
          pScrollView_->layer()->setBorderColor(kvxThemeHQHideGridColor());
        }
      } else {
        // Without a configuration, or when it allows just the book, the choice is withdrawn and
        // bPrice forced to false. An earlier choice of the grid does not come back by itself.
        if (!config || config->bWudangOnly()) {
          setButtonsHidden(true);
          bPrice = false;
        } else {
          setButtonsHidden(false);
          withoutButtons();
        }
        WuKouDrawRect = PriceDrawRect;
        if (bPrice) onDrawStockPrice(ctx);
        else onDrawStockWuKou(ctx);
      }
      break;
    case kvxPriceDrawing::HongKong: {
      bool excluded = (kind & 0xF00) == 0x300;
      if (kvxPriceStyle_ == 2) {
        setButtonsHidden(true);
        cg::Rect p = PriceDrawRect;
        // For a height of 300 the book is 118 high, the grid starts at 120 after a gap of 2, and
        // is 177 high, ending 3 points above the bottom.
        double top = 2 * p.size.height / 5 - 2;
        WuKouDrawRect = cg::Rect(p.origin.x, p.origin.y, p.size.width, top);
        PriceDrawRect = cg::Rect(p.origin.x, p.origin.y + top + 2, p.size.width, top * 1.5);
        fillAndOutline(ctx, PriceDrawRect);
        // Skipping this call leaves bHostShown_ false, so the scroll host is hidden at the end and
        // the book's area stays plain background.
        if (!excluded) onDrawStockWuKou(ctx);
        onDrawHKPrice(ctx);
      } else {
        if (excluded || (config && config->bWudangOnly())) {
          setButtonsHidden(true);
          bPrice = false;
        } else {
          setButtonsHidden(false);
          withoutButtons();
        }
        WuKouDrawRect = PriceDrawRect;
        if (bPrice) onDrawHKPrice(ctx);
        else onDrawStockWuKou(ctx);
      }
      break;
    }
    case kvxPriceDrawing::BlockIndex:
      // A block index uses the stock grid across the whole rectangle, with no book beside it.
      setButtonsHidden(true);
      onDrawStockPrice(ctx);
      break;
    case kvxPriceDrawing::Futures:
      setButtonsHidden(true);
      onDrawQHPrice(ctx);
      break;
    case kvxPriceDrawing::OuterIndex:
      setButtonsHidden(true);
      onDrawWPPrice(ctx);
      break;
    case kvxPriceDrawing::Forex:
      setButtonsHidden(true);
      onDrawWHPrice(ctx);
      break;
    case kvxPriceDrawing::None:
      break;
  }
  // A branch must not return early: this line and the restore below have to run, or the host keeps
  // its old state and the saved graphics state stays on the stack.
  if (pScrollView_) pScrollView_->setHidden(!bHostShown_);
  ctx.restoreGState();
}

// Paints nothing itself: it passes security and records to the book view, sizes it inside the
// scroll host and asks it to redraw. WuKouDrawRect must be set beforehand.
void kvxPriceView::onDrawStockWuKou(cg::Context&) {
  if (!pScrollView_ || !pScrollViewIn_) return;
  // With the grid chosen the host stays hidden even though the book is laid out.
  bHostShown_ = !bPrice;
  pScrollViewIn_->setPStockInfo(pStockInfo);
  pScrollViewIn_->setNAmount(nAmount_);
  pScrollViewIn_->setPriceData(&TrendpriceData, sizeof TrendpriceData);
  pScrollViewIn_->setPriceDataEx(&TrendpriceDataEx, sizeof TrendpriceDataEx);
  pScrollView_->setFrame(WuKouDrawRect);
  pScrollViewIn_->setNAmount(TrendpriceData.lHandSize);
  int32_t kind = kindCode();
  bool level2 = kvxUseLevel2Quote(pStockInfo) != 0;
  double width = WuKouDrawRect.size.width, height = WuKouDrawRect.size.height;
  if (level2 || priceViewHKConnect(kind)) {
    kvxHKQuoteRights();
    int64_t L = kvxHKQuoteLevelCount();
    // Level 2 gives ten levels a side; otherwise the Hong Kong level count decides, with 5 as the
    // minimum.
    int64_t rows = level2 ? 10 : L < 6 ? 5 : L;
    double bookHeight = height;
    // A deep book needs 40 points a level. Ten levels in 120 points fall short of 400, so the
    // height doubles to 240; 250 points would double to 500 and are held at 400. A host already
    // tall enough keeps its height.
    if (rows > 5 && bookHeight < static_cast<double>(rows) * 40) bookHeight = std::min(bookHeight * 2, 400.0);
    pScrollViewIn_->setFrame(cg::Rect(0, 0, width, bookHeight));
    pScrollView_->setScrollEnabled(level2 || L > 5);
    pScrollView_->setContentSize(cg::Size(width, bookHeight));
    // The first layout centres the book, for instance at offset (240 - 120) / 2 = 60. Doing it
    // once lets the user's scroll position survive later redraws.
    if (bFirstLayout_) {
      bFirstLayout_ = false;
      pScrollView_->setContentOffset(cg::Point(0, (bookHeight - height) / 2));
    }
  } else {
    if (btnWuKou_) priceViewWuKouTitle(*btnWuKou_);
    pScrollViewIn_->setFrame(cg::Rect(0, 0, width, height));
    pScrollView_->setContentSize(cg::Size(width, height));
    pScrollView_->setContentOffset(cg::Point(0, 0));
    // The book fits without scrolling here, so the offset goes back to the top and the centring is
    // armed again for the next deep book.
    bFirstLayout_ = true;
  }
  pScrollViewIn_->setNeedsDisplay();
}
