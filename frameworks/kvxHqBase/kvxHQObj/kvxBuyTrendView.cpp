/*
 * Fills a quote title bar above an embedded minute chart. Calls run downward: setStockInfo and
 * onSetViewRequest pass on to the chart. Data comes back up through ChartOwner into UpdateData,
 * which formats the chart's price record into the labels. nFXJS carries the current mark from
 * UpdateData to layoutSubviews, and bSendAutoPush records that the first subscription step is
 * done. initdata has to run before the rest, since several methods use the labels without checking
 * them.
 */
#include "kvxBuyTrendView.h"

#include <cstring>

#include "kvxAutoPushObj.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteParse.h"
#include "kvxSelector.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "ui/Window.h"

namespace {

// Registration happens as a side effect of initialising this constant; nothing reads it
// afterwards, hence the attribute.
[[maybe_unused]] const bool kBuyTrendViewClass =
    kvxRegisterClass("kvxBuyTrendView", "kvxHqBaseView", [] { return kvxHqBaseView::create<kvxBuyTrendView>(); });

// The switch is read anew on each call, while the chart gets a copy of the result once, when
// initdata creates it.
bool buyTrendPushOn() { return kvxAutoPushSwitch.load() == 1; }

// Bits 8 to 15 decide: 0x6101 gives 0x61, which is 'a', while 0x1101 gives 0x11 and is no option.
bool buyTrendIsOption(int32_t kind) { return ((kind >> 8) & 0xFF) == 'a'; }

}  // namespace

// The chart's delegate: a separate object, so the chart does not own this view.
struct kvxBuyTrendView::ChartOwner : ns::Object, kvxHqBaseViewDelegate, kvxTrendOwnerDelegate {
  // Weak, because the view holds this object through chartOwner_, and a strong pointer back would
  // keep both alive. Once the view is gone, UpdateData answers nullopt.
  std::weak_ptr<kvxBuyTrendView> view;
  std::optional<bool> UpdateData(ui::View& sender) override {
    if (auto v = view.lock()) return v->UpdateData(sender);
    return std::nullopt;
  }
};

kvxBuyTrendView::~kvxBuyTrendView() {
  if (buyTrendPushOn() && bSendAutoPush) {
    // Going, this view no longer holds its subscription: one without a living receiver was ours.
    auto push = kvxAutoPushObj::getShareInstance();
    if (!push->delegate()) push->cancelAutoPush({});
  }
}

void kvxBuyTrendView::initdata() {
  // Not the base set-up: this view never requests and is not on the quote channel.
  bRequest = false;
  nFXJS = -1;
  auto label = [](const std::shared_ptr<ui::View>& parent, double size) {
    auto l = std::make_shared<ui::Label>();
    l->setFont(cg::Font("HelveticaNeue", size));
    l->setTextAlignment(cg::TextAlignment::Center);
    l->setAdjustsFontSizeToFitWidth(true);
    l->setBackgroundColor(cg::Color::clear());
    parent->addSubview(l);
    return l;
  };
  // Each part is built only when its pointer is still null, so a repeated call adds no second set
  // of subviews.
  if (!pTitleBack) {
    pTitleBack = std::make_shared<ui::View>();
    pTitleBack->setBackgroundColor(kvxThemeBackgroundColorSection());
    addSubview(pTitleBack);
  }
  auto mark = [&](std::shared_ptr<ui::Label>& l, const std::string& text) {
    if (l) return;
    l = label(pTitleBack, 12);
    l->setBackgroundColor(kvxThemeHQUpColor());
    l->setTextColor(cg::Color::white());
    l->setText(text);
  };
  mark(pLabelJS, "");
  pLabelJS->setHidden(true);
  mark(pLabelMarket, "--");
  for (auto* l : {&pLabelName, &pLabelData, &pLabelMoney}) {
    if (*l) continue;
    *l = label(pTitleBack, 14);
    (*l)->setTextColor(kvxThemeTextColorLabel());
  }
  for (auto* line : {&pTopLine, &pBottomLine}) {
    if (*line) continue;
    *line = std::make_shared<ui::View>();
    (*line)->setBackgroundColor(kvxThemeHQGridColor());
    pTitleBack->addSubview(*line);
  }
  if (!pTrendView) {
    pTrendView = kvxHqBaseView::create<kvxTrendView>();
    pTrendView->bAutoPush = buyTrendPushOn();
    // The owner gets its view before the chart gets the owner, so even the first callback finds a
    // receiver. The shared pointer is kept in this view as well.
    chartOwner_ = std::make_shared<ChartOwner>();
    chartOwner_->view = std::static_pointer_cast<kvxBuyTrendView>(selfPtr());
    pTrendView->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(chartOwner_));
    pTrendView->bShowTips = false;
    pTrendView->bHiddenTime = false;
    pTrendView->bShowMaxMinPrice = true;
    pTrendView->bShowLeftPriceInSide = true;
    pTrendView->bHiddenParams = true;
    pTrendView->setKvxPriceStyle(0);
    addSubview(pTrendView);
  }
}

std::string kvxBuyTrendView::marketText(int32_t kind) {
  if (kind >= 0x1000 && kind <= 0x1FFF) {
    // The second hex digit picks the market: 0x1201 gives 2 and so "深", while 0x1300 gives 3 and
    // falls through to "--".
    int second = (kind >> 8) & 0xF;
    if (second == 1) return "沪";
    if (second == 2) return "深";
  }
  if (kind >= 0x2000 && kind <= 0x2FFF) return "港";
  return "--";
}

void kvxBuyTrendView::setMarket(int32_t kind) { pLabelMarket->setText(marketText(kind)); }

// Stores the security in both view and chart and sends nothing itself. A null stock counts as kind
// 0, which shows "--" and leaves the average line on.
void kvxBuyTrendView::setPStockInfo(const kvxStockInfoPtr& stock) {
  pStockInfo = stock;
  if (pTrendView) pTrendView->pStockInfo = stock;
  int32_t kind = stock ? stock->stockType() : 0;
  setMarket(kind);
  if (pTrendView) pTrendView->bShowAvgPriceLine = !buyTrendIsOption(kind);
}

void kvxBuyTrendView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  kvxHqBaseView::setStockInfo(stock, request);
  if (pTrendView) pTrendView->setStockInfo(stock, request);
}

// Takes the security from the chart, not from this view's own field, and does nothing without a
// code. The text is code, bar and decimal kind: 600001 with 0x1101 becomes "600001|4353".
void kvxBuyTrendView::subscribe() {
  auto s = pTrendView ? pTrendView->pStockInfo : nullptr;
  if (!s || s->stockCode().empty()) return;
  kvxAutoPushObj::getShareInstance()->setAutoPushDataWithString(
      s->stockCode() + "|" + std::to_string(s->stockType()),
      std::static_pointer_cast<kvxAutoPushDelegate>(std::static_pointer_cast<kvxHqBaseView>(selfPtr())));
}

// The chart is switched in either case; the rest applies only with push on. Switching on while
// bSendAutoPush is still false subscribes nothing here and leaves that to UpdateData.
void kvxBuyTrendView::onSetViewRequest(bool request) {
  if (pTrendView) pTrendView->onSetViewRequest(request);
  if (!buyTrendPushOn()) return;
  if (!request) {
    bSendAutoPush = true;  // suspended: the first answer does not subscribe again
    kvxAutoPushObj::getShareInstance()->cancelAutoPush(
        std::static_pointer_cast<kvxAutoPushDelegate>(std::static_pointer_cast<kvxHqBaseView>(selfPtr())));
  } else if (bSendAutoPush) {
    subscribe();
  }
}

std::optional<bool> kvxBuyTrendView::didReceiveAutoPushData(const std::vector<std::string>& items) {
  onRequestDataAutoPush(items);
  return true;
}

// The pushed items are not read: a notice only makes the chart ask again, and the new figures
// reach the title through UpdateData.
void kvxBuyTrendView::onRequestDataAutoPush(const std::vector<std::string>&) {
  if (pTrendView) pTrendView->onRequestData(false);
}

std::optional<bool> kvxBuyTrendView::UpdateData(ui::View& sender) {
  auto* chart = dynamic_cast<kvxTrendView*>(&sender);
  // A sender that is no chart, or a hidden one, blanks the title and returns before the price
  // record is touched.
  if (!chart || chart->isHidden()) {
    nFXJS = -1;
    pLabelJS->setHidden(true);
    for (auto* l : {&pLabelJS, &pLabelName, &pLabelData, &pLabelMoney}) (*l)->setText("");
    return true;
  }
  const TNewPriceData& p = *chart->GetNewPriceData();
  const auto* bytes = reinterpret_cast<const uint8_t*>(&p);
  // Byte 243 is tested first, so a record with both bytes set shows only the first mark.
  int32_t mark = bytes[243] == '1' ? 1 : bytes[244] == '1' ? 2 : 0;
  // A mark pushes the following labels 17 points to the right, so a change needs a new layout. The
  // comparison has to come before nFXJS is overwritten.
  if (mark != nFXJS) setNeedsLayout();
  nFXJS = mark;
  pLabelJS->setHidden(mark != 1 && mark != 2);
  pLabelJS->setText(mark == 1 ? "警" : mark == 2 ? "退" : "");
  const int32_t kind = chart->pStockInfo ? chart->pStockInfo->stockType() : 0;
  setMarket(kind);
  cg::Color dir = p.lNewPrice > p.lPreClosePrice   ? kvxThemeHQUpColor()
                  : p.lNewPrice < p.lPreClosePrice ? kvxThemeHQDownColor()
                                                   : kvxThemeHQBalanceColor();
  pLabelName->setText(buyTrendIsOption(kind) ? kvxPriceDataLongText(&p) : kvxPriceDataName(&p));
  const int64_t divisor = kvxPriceDivisor(kind);
  std::string price = kvxFormatPrice(p.lNewPrice, p.cDecimals, divisor);
  // When the latest price is zero, change and percentage are formatted from zero instead of from
  // the record's own fields.
  std::string change = p.lNewPrice ? kvxFormatPrice(p.lUpDown, p.cDecimals, divisor) : kvxFormatPrice(0, 2, divisor);
  // The ratio is divided by 100 and shown with two decimals, so 123 reads 1.23%.
  std::string pct = kvxFormatPrice(p.lNewPrice ? p.lChangeRatio : 0, 2, 100) + "%";
  pLabelData->setText("  " + price + "    " + change + "    " + pct + "  ");
  pLabelData->setTextColor(dir);
  pLabelMoney->setText(kvxFormatAmount(p.fTotalAmount));
  // The first subscription waits for an applied answer; the flag then keeps later answers from
  // replacing whatever subscription is current.
  if (buyTrendPushOn() && !bSendAutoPush) {
    subscribe();
    bSendAutoPush = true;
  }
  return true;
}

void kvxBuyTrendView::onClearData() {
  pLabelName->setText("--");
  pLabelData->setText("  --.--    --.--    --.--%  ");
  pLabelMoney->setText("--");
  pLabelJS->setText("--");
  // With nFXJS back at -1, the next layout returns the market label to the left edge.
  nFXJS = -1;
  pLabelJS->setHidden(true);
  if (pTrendView) pTrendView->onClearData();
}

void kvxBuyTrendView::setNeedsDisplay() {
  if (pTrendView) pTrendView->setNeedsDisplay();
}

void kvxBuyTrendView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  setBackgroundColor(kvxThemeBackgroundColorJY());
  const cg::Rect bounds = this->bounds();
  const cg::Rect B(bounds.origin.x + 5, bounds.origin.y, std::max(0.0, bounds.size.width - 10), bounds.size.height);
  const cg::Size screen = ui::Screen::mainScreen().bounds().size;
  const double H = screen.width == 320 && screen.height == 480 ? 25 : 32;
  // The labels are children of pTitleBack, so their frames start from 0, while the bar and the
  // chart are placed in this view's own coordinates.
  pTitleBack->setFrame(cg::Rect(B.origin.x, B.origin.y, B.size.width, H));
  const bool marked = nFXJS == 1 || nFXJS == 2;
  double x = 0;
  auto lineHeight = [](const ui::Label& l) { return l.font().lineHeight(); };
  if (marked) {
    double lh = lineHeight(*pLabelJS);
    pLabelJS->setFrame(cg::Rect(0, (H - lh) / 2, 15, lh));
    x = 17;
  }
  double lh = lineHeight(*pLabelMarket);
  pLabelMarket->setFrame(cg::Rect(x, (H - lh) / 2, 15, lh));
  const double nameW = B.size.width * 0.2;
  pLabelName->setFrame(cg::Rect(x + 17, 0, nameW, H));
  const double dataX = x + 17 + nameW + 5;
  // For a bar 365 wide without a mark, the name is 73 wide, the data starts at 95 and is 219 - 25
  // = 194 wide, and the amount runs from 294 to 362. With a mark, everything starts 17 further
  // right and the data gives up 15, so the amount ends at 364, still inside the bar.
  const double dataW = std::max(0.0, B.size.width * 0.6 - 20 - 5 - (marked ? 15 : 0));
  pLabelData->setFrame(cg::Rect(dataX, 0, dataW, H));
  pLabelMoney->setFrame(cg::Rect(dataX + dataW + 5, 0, std::max(0.0, B.size.width * 0.2 - 5), H));
  pTopLine->setFrame(cg::Rect(0, 0, B.size.width, 1));
  pBottomLine->setFrame(cg::Rect(0, H - 1, B.size.width, 1));
  // The chart takes what is left under the bar and a 5-point gap: a height of 220 leaves 220 - 32
  // - 5 = 183. The lower bound of 0 prevents a negative height in a very low view.
  if (pTrendView)
    pTrendView->setFrame(cg::Rect(B.origin.x, B.origin.y + H + 5, B.size.width, std::max(0.0, B.size.height - H - 5)));
}
