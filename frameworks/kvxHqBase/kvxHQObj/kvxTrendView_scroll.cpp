/*
 * Runs a paged row of quote cells, three to a width, with a small minute chart of the chosen stock
 * beside it. onRequestData sends action 60, OnCommNotify takes the matching answer into dataArray
 * and ayStockType, setAyScrollData rebuilds the cells from them, and DealWithSelect then points
 * the chart at the selected one. Taps and swipes change nCurSel_ through the same DealWithSelect,
 * or open the stock through the router. setFrame builds the subviews and must have run with a real
 * frame before an answer can be shown.
 */
#include "kvxTrendView_scroll.h"

#include <algorithm>
#include <cmath>

#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxAppRoutes.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxTrendView.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIImagePrivate.h"
#include "kvxUISwitch.h"
#include "kvxUIViewPrivate.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/ScrollView.h"

namespace {

// Each field of a quote is itself a dictionary holding its text under "value". A missing field,
// one of another type, or one without "value" gives an empty string.
std::string trendScrollValue(const ns::Dictionary& d, const char* key) {
  const ns::Value* v = d.find(key);
  if (!v || !v->isDictionary()) return {};
  const ns::Value* text = v->dictionary().find("value");
  return text ? text->stringValue() : std::string();
}

// The "--" set here also marks a label as not filled yet: getStockCode turns it back into an empty
// code.
std::shared_ptr<ui::Label> trendScrollLabel(const char* font, double size) {
  auto l = std::make_shared<ui::Label>(cg::Rect());
  l->setFont(cg::Font(font, size));
  l->setTextAlignment(cg::TextAlignment::Center);
  l->setTextColor(kvxThemeHQBalanceColor());
  l->setText("--");
  l->setBackgroundColor(cg::Color::clear());
  l->setUserInteractionEnabled(false);
  return l;
}

}  // namespace

// --- the cell ----------------------------------------------------------------------------------

kvxTrendScrollCell::kvxTrendScrollCell(const cg::Rect& frame) : ui::View(cg::Rect()) {
  // The base gets an empty rectangle and the real frame goes through this class's setFrame, which
  // builds the labels. With an empty or null frame nothing is built, and the label pointers stay
  // null until a later setFrame.
  setFrame(frame);
}

// Creates each subview on the first real frame and only moves it afterwards. nShowType must be set
// before the call, since it decides the placement. For a height of 70 and nShowType 0, e is 60 and
// third is 20: the price takes 0 to 40, name and ratio 35 to 55, and the selection image sits at
// 60.
void kvxTrendScrollCell::setFrame(const cg::Rect& frame) {
  if (frame.isEmpty() || frame.isNull()) return;
  ui::View::setFrame(frame);
  cg::Rect b = bounds();
  double x = b.x(), y = b.y(), w = b.width(), h = b.height(), e = h - 10;
  if (!imageLabel) {
    imageLabel = std::make_shared<ui::ImageView>(cg::Rect());
    imageLabel->setBackgroundColor(cg::Color::clear());
    imageLabel->setUserInteractionEnabled(false);
    addSubview(imageLabel);
  }
  imageLabel->setFrame(cg::Rect(x, nShowType == 1 ? 10 : y + e, w, 5));
  imageLabel->setImage(imageKvxNamed(nShowType == 1 ? "kvxKuohuEx" : "kvxKuohu"));
  imageLabel->setHidden(!bSelected_);
  double third = std::floor(e / 3);
  cg::Rect price(x + 2, nShowType == 1 ? y + 10 : y, w - 8, 2 * third);
  if (!priceLabel) {
    priceLabel = trendScrollLabel("HelveticaNeue-Bold", 20);
    priceLabel->setAdjustsFontSizeToFitWidth(true);
    addSubview(priceLabel);
  }
  priceLabel->setFrame(price);
  // The code label stays hidden and shares the price's place; it is the cell's storage for the
  // code that getStockCode reads back.
  if (!codeLabel) {
    codeLabel = trendScrollLabel("HelveticaNeue-Bold", 20);
    codeLabel->setHidden(true);
    addSubview(codeLabel);
  }
  codeLabel->setFrame(price);
  double ny = price.y() + price.height() - 5, half = (w - 8) / 2;
  if (!nameLabel) {
    nameLabel = trendScrollLabel("HelveticaNeue", 12);
    nameLabel->setAdjustsFontSizeToFitWidth(true);
    addSubview(nameLabel);
  }
  nameLabel->setFrame(cg::Rect(x + 2, ny, half, third));
  if (!ratioLabel) {
    ratioLabel = trendScrollLabel("HelveticaNeue", 12);
    addSubview(ratioLabel);
  }
  ratioLabel->setFrame(cg::Rect(x + 2 + half, ny, half, third));
}

// The labels are used without a check, so a real frame must have been set first. A quote lacking
// Name, Code, NewPrice or Range leaves the old texts and colours in place.
void kvxTrendScrollCell::setData(const ns::Dictionary& stock, uint32_t kind) {
  if (stock.size() <= 3) return;
  nStockType = kind;
  std::string name = trendScrollValue(stock, "Name"), code = trendScrollValue(stock, "Code"),
              price = trendScrollValue(stock, "NewPrice"), range = trendScrollValue(stock, "Range");
  if (!stock.find("Name") || !stock.find("Code") || !stock.find("NewPrice") || !stock.find("Range")) return;
  nameLabel->setText(GetStringAfterSeperator(name, "."));
  priceLabel->setText(price);
  ratioLabel->setText(range);
  codeLabel->setText(code);
  cg::Color colour = kvxThemeHQBalanceColor();
  // The sign of Ratio colours both price and ratio: "-1.25" gives the down colour, "1.25" the up
  // colour. The placeholders are tested first because they too begin with a minus; they keep the
  // neutral colour.
  if (stock.find("Ratio")) {
    std::string change = trendScrollValue(stock, "Ratio");
    std::string lower = ns::lowercaseString(change);
    if (lower != "-.-" && lower != "--" && lower != "-") colour = !change.empty() && change[0] == '-' ? kvxThemeHQDownColor() : kvxThemeHQUpColor();
  }
  priceLabel->setTextColor(colour);
  ratioLabel->setTextColor(colour);
}

void kvxTrendScrollCell::setBSelected(bool selected) {
  bSelected_ = selected;
  if (imageLabel) imageLabel->setHidden(!selected);
}

// Picks up a changed theme for the name only; price and ratio keep the colour that setData chose
// until the next quote.
void kvxTrendScrollCell::layoutSubviews() {
  if (nameLabel) nameLabel->setTextColor(kvxThemeHQBalanceColor());
}

std::string kvxTrendScrollCell::getStockCode() const {
  if (!codeLabel || codeLabel->text() == "--") return {};
  return codeLabel->text();
}

std::string kvxTrendScrollCell::getStockName() const { return nameLabel ? nameLabel->text() : std::string(); }

// --- the strip ---------------------------------------------------------------------------------

kvxTrendView_scroll::~kvxTrendView_scroll() = default;

// Needs the strip to be owned by a shared_ptr already, so neither this nor the methods that use it
// can run from a constructor.
std::shared_ptr<kvxTrendView_scroll> kvxTrendView_scroll::selfStrip() {
  return std::static_pointer_cast<kvxTrendView_scroll>(shared_from_this());
}

// With -1 nothing is selected, so the first answer's DealWithSelect, which raises a negative index
// to 0, sees a change and loads the first stock.
void kvxTrendView_scroll::initdata() {
  nCurSel_ = -1;
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->addObj(selfStrip());
}

void kvxTrendView_scroll::removeFromSuperview() {
  if (auto ch = kvxMoblieStockComm::gethqInstance()) ch->removeObj(selfStrip());
  ui::View::removeFromSuperview();
}

// Registration for answers and the bRequest_ flag change together, and the chart is told the same,
// so strip and chart start and stop as one.
void kvxTrendView_scroll::onSetViewRequest(bool request) {
  bRequest_ = request;
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) {
    if (request) {
      ch->addObj(selfStrip());
    } else {
      ch->removeObj(selfStrip());
    }
  }
  if (pTrendView) pTrendView->onSetViewRequest(request);
}

void kvxTrendView_scroll::RequestReportData() {
  bRequest_ = true;
  onRequestData(true);
  // Makes the next DealWithSelect go through even for the same index; without it the answer would
  // refresh the cells but not the chart.
  bFlag_ = true;
}

void kvxTrendView_scroll::onRequestData(bool show) {
  ns::logIf(kvxLogBitTrace, "onRequestData");
  if (!bRequest_) return;
  ns::Dictionary d;
  d.set("Grid", kvxTrendScrollCodes);
  d.set("StockIndex", "1");
  d.set("NewMarketNo", "1");
  d.set("StartPos", "0");
  d.set("MaxCount", "10");
  d.set("AccountIndex", "9");
  d.set("Direction", "1");
  d.set("DeviceType", "0");
  d.set("Lead", "1");
  // The number runs from 1 to 0xFFFE and then starts again at 1, so 0 and 0xFFFF are not sent.
  // OnCommNotify checks answers against the latest number, so a new request supersedes the one
  // before.
  nReqno_ = nReqno_ >= 0xFFFE ? 1 : static_cast<uint16_t>(nReqno_ + 1);
  d.set("Reqno", kvxMakeReqno(kvxReceiverKey(), nReqno_));
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("60", d, show);
}

std::optional<uint64_t> kvxTrendView_scroll::OnRequestData(uint64_t, uint64_t) {
  if (gcd::isMainThread()) {
    onRequestData(true);
  } else {
    // Off the main thread the request is queued to the main one, where views and nReqno_ are used.
    // The weak pointer lets the strip go away before the block runs.
    std::weak_ptr<kvxTrendView_scroll> weak = selfStrip();
    gcd::async(gcd::mainQueue(), [weak] {
      if (auto s = weak.lock()) s->onRequestData(true);
    });
  }
  return 1;
}

// The pushed list is not read; a push just asks again for the quotes and the chart, with false for
// show.
void kvxTrendView_scroll::onRequestDataAutoPush(const std::vector<std::string>&) {
  if (!bRequest_) return;
  onRequestData(false);
  if (pTrendView) pTrendView->onRequestData(false);
}

// Returns 0 only for a null answer. An answer with another action or request number is left alone
// but still returns 1.
std::optional<uint64_t> kvxTrendView_scroll::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  if (answer->GetAction() == 60 && answer->IsIphoneKey(kvxReceiverKey(), nReqno_)) {
    FixStockData(*answer);
    setAyScrollData();
  }
  return 1;
}

// Fills both arrays from one answer. They are read by the same index later: ayStockType[i] is the
// type of dataArray[i].
void kvxTrendView_scroll::FixStockData(const kvxNewMSParse& answer) { GetHQRecevData(answer, &dataArray, &ayStockType); }

// Ignores its argument and rebuilds from dataArray. The old buttons and cells are dropped even
// when there is no scroll view yet, which leaves both lists empty and selection without effect.
void kvxTrendView_scroll::setAyScrollData(const ns::Value&) {
  for (auto& b : pAyButton) b->removeFromSuperview();
  pAyButton.clear();
  pAyData.clear();
  if (!pScrollView) return;
  if (!hasHiddenBtn) {
    nHiddenBtnWidth = 0;
  } else if (nHiddenBtnWidth < 1) {
    // setFrame has its own default of 30, and whichever runs first with the button enabled sets
    // the width. This one applies when, for instance, hasHiddenBtn is turned on after the last
    // setFrame.
    nHiddenBtnWidth = 40;
  }
  cg::Rect sf = pScrollView->frame();
  // A third of the width left of the hide button: 375 wide without the button gives cells of 125,
  // and ten stocks a content width of 1250. With one or two stocks the content stays as wide as
  // the scroll view.
  double c = (frame().width() - nHiddenBtnWidth) / 3;
  double n = static_cast<double>(dataArray.size());
  pScrollView->setContentSize(cg::Size(std::max(sf.width(), std::floor(c * n)), sf.height()));
  std::weak_ptr<kvxTrendView_scroll> weak = selfStrip();
  for (size_t i = 0; i < dataArray.size(); ++i) {
    auto b = kvxUISwitch::init();
    b->setFrame(cg::Rect(static_cast<double>(i) * c, 0, c, sf.height()));
    b->yesImage = nullptr;
    b->noImage = nullptr;
    // The tag carries the index; OnClick subtracts kFirstButtonTag to get it back.
    b->setTag(kFirstButtonTag + static_cast<int64_t>(i));
    b->addTarget(
        this,
        [weak](ui::Control& sender, const ui::Event*) {
          if (auto s = weak.lock()) s->OnClick(sender);
        },
        ui::ControlEventTouchUpInside);
    auto cell = std::make_shared<kvxTrendScrollCell>();
    // Must come before setFrame, which reads it to place the image and the price.
    cell->nShowType = nShowTop;
    cell->setFrame(cg::Rect(0, 0, c, sf.height()));
    // The cell covers its button, so it has to let touches through for the button to fire.
    cell->setUserInteractionEnabled(false);
    cell->setBSelected(static_cast<int64_t>(i) == nCurSel_);
    const ns::Value& v = dataArray[i];
    if (v.isDictionary()) cell->setData(v.dictionary(), 0);
    b->addSubview(cell);
    pScrollView->addSubview(b);
    pAyButton.push_back(b);
    pAyData.push_back(cell);
  }
  // On a plain refresh the index is unchanged and this returns early, so the chart is not reloaded
  // with each quote answer. It acts on the first load or after RequestReportData.
  DealWithSelect(nCurSel_, false);
}

// A negative index counts as 0, and one past the last cell changes nothing. Choosing the current
// index again is ignored unless bFlag_ is set, and a selection that goes through clears the flag.
void kvxTrendView_scroll::DealWithSelect(int64_t k, bool) {
  if (k < 0) k = 0;
  int64_t count = static_cast<int64_t>(std::min(pAyButton.size(), pAyData.size()));
  if (k >= count || (k == nCurSel_ && !bFlag_)) return;
  nCurSel_ = k;
  bFlag_ = false;
  for (size_t i = 0; i < pAyData.size(); ++i) {
    pAyData[i]->setBSelected(static_cast<int64_t>(i) == k);
    pAyData[i]->setNeedsLayout();
  }
  const auto& cell = pAyData[static_cast<size_t>(k)];
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(cell->getStockCode());
  stock->setStockType(static_cast<int32_t>(cell->getStockType()));
  if (!pTrendView) return;
  auto current = pTrendView->GetCurrentStock();
  // Codes are compared without regard to case, and a cell type of 0, the kind setAyScrollData
  // hands to setData, matches whatever type the chart has. The same stock then only gets fresh
  // data instead of being set anew.
  if (current && ns::lowercaseString(current->stockCode()) == ns::lowercaseString(stock->stockCode()) &&
      (current->stockType() == stock->stockType() || stock->stockType() == 0)) {
    pTrendView->onRequestData(true);
  } else {
    pTrendView->setStockInfo(stock, true);
  }
}

// The first tap on a cell selects it; a tap on the one already selected goes on to JumpStock.
void kvxTrendView_scroll::OnClick(ui::View& button) {
  if (button.tag() == kFirstButtonTag + nCurSel_) {
    JumpStock(nCurSel_);
  } else {
    DealWithSelect(button.tag() - kFirstButtonTag, false);
  }
}

// Code and name come from the cell at nCurSel_, while k only picks the type, so both must mean the
// same stock. Callers check first that the cell exists, since pAyData is indexed here without a
// test.
kvxStockInfoPtr kvxTrendView_scroll::selectedStock(int64_t k, bool withName) const {
  const auto& cell = pAyData[static_cast<size_t>(nCurSel_ < 0 ? 0 : nCurSel_)];
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(cell->getStockCode());
  if (withName) stock->setStockName(cell->getStockName());
  if (k < static_cast<int64_t>(ayStockType.size()) && !ayStockType[static_cast<size_t>(k)].empty())
    stock->setStockType(ns::textIntValue(ayStockType[static_cast<size_t>(k)]));
  return stock;
}

void kvxTrendView_scroll::JumpStock(int64_t k) {
  // While the strip is open its chart is there to be tapped; the cell opens only when closed.
  if (!ns::UserDefaults::standardUserDefaults()->boolForKey("trendscrollHidden")) return;
  if (k < 0) k = 0;
  int64_t count = static_cast<int64_t>(std::min(pAyButton.size(), pAyData.size()));
  if (k >= count) return;
  kvxRouterOnMsg(kvxTrendScrollOpenMessage, selectedStock(k, true), getSendStockArray(dataArray));
}

// Opens the selected stock from a touch on the chart. Unlike JumpStock it does not look at the
// "trendscrollHidden" setting, and it passes no name.
void kvxTrendView_scroll::InsideTrend() {
  int64_t count = static_cast<int64_t>(std::min(pAyButton.size(), pAyData.size()));
  if (nCurSel_ < 0 || nCurSel_ >= count) return;
  kvxRouterOnMsg(kvxTrendScrollOpenMessage, selectedStock(nCurSel_, false), getSendStockArray(dataArray));
}

// Steps round the ends: with ten cells, left from 9 gives 10 % 10 = 0, and right from 0 gives 9.
// Adding n first keeps the remainder from going negative.
void kvxTrendView_scroll::OnMoveLeftRight(bool left) {
  int64_t n = static_cast<int64_t>(pAyData.size());
  if (n == 0) return;
  int64_t cur = nCurSel_ < 0 ? 0 : nCurSel_;
  DealWithSelect(left ? (cur + 1) % n : (cur - 1 + n) % n, false);
}

// Turns the arrow to the opposite of what setFrame shows for the same ishidden, that is, to the
// state about to be entered. It therefore has to run before the flag changes.
void kvxTrendView_scroll::setHiddButtonArrow() {
  if (!pHiddenBtn) return;
  auto btn = pHiddenBtn;
  bool hidden = ishidden;
  // The button and the flag are captured by value, so the block depends neither on the strip's
  // lifetime nor on a later change of ishidden.
  ui::View::animate(0.2, [btn, hidden] {
    btn->setTransform(hidden ? cg::AffineTransform::identity() : cg::AffineTransform::rotation(-M_PI));
  });
}

// The arrow goes first because it relies on the old ishidden; the delegate is told afterwards.
// With no delegate left, only the arrow turns.
void kvxTrendView_scroll::OnBtnHiden() {
  setHiddButtonArrow();
  if (auto d = kvxDelegate.lock()) d->kvxTrendScroll_showOrHiddenWithRect(*this, frame());
}

// Adds each stock's type to a copy of the list for the page being opened. Entries without a type,
// or that are not dictionaries, go out unchanged, so positions still match dataArray.
ns::Array kvxTrendView_scroll::getSendStockArray(ns::Array stocks) const {
  for (size_t i = 0; i < stocks.size(); ++i) {
    if (i >= ayStockType.size() || ayStockType[i].empty() || !stocks[i].isDictionary()) continue;
    ns::Dictionary d = stocks[i].dictionary();
    d.set("StockType", ayStockType[i]);
    stocks[i] = ns::Value(std::move(d));
  }
  return stocks;
}

// Builds the subviews on the first real frame and later only moves them. The cells are not resized
// here: setAyScrollData takes their width from the frame at the time it runs.
void kvxTrendView_scroll::setFrame(const cg::Rect& frame) {
  if (frame.isEmpty() || frame.isNull()) return;
  ui::View::setFrame(frame);
  cg::Rect b = bounds();
  double x = b.x(), y = b.y(), w = b.width(), h = b.height();
  if (!hasHiddenBtn) {
    nHiddenBtnWidth = 0;
  } else if (nHiddenBtnWidth < 1) {
    nHiddenBtnWidth = 30;
  }
  // The row takes a third of the height but at least 40: a height of 240 gives 80, and 90 gives 40
  // instead of 30. nShowTop 1 puts the row at the bottom, other values at the top.
  double d = std::max(h / 3, 40.0);
  cg::Rect sf = nShowTop == 1 ? cg::Rect(x, h - d, w - nHiddenBtnWidth, d) : cg::Rect(x, y, w - nHiddenBtnWidth, d);
  if (!pScrollView) {
    pScrollView = std::make_shared<ui::ScrollView>(sf);
    pScrollView->pagingEnabled = true;
    pScrollView->setBackgroundColor(kvxThemeBackgroundColorHQ());
    addSubview(pScrollView);
  }
  pScrollView->setFrame(sf);
  std::weak_ptr<kvxTrendView_scroll> weak = selfStrip();
  if (!pHiddenBtn) {
    pHiddenBtn = std::make_shared<ui::Button>(cg::Rect());
    setKvxTitle(*pHiddenBtn, "▲");
    pHiddenBtn->setTitleColor(colorWithKvxRGBStr(std::string_view("82,82,82")), ui::ControlStateNormal);
    if (auto* l = pHiddenBtn->titleLabel()) l->setFont(cg::Font("HelveticaNeue", 13));
    pHiddenBtn->setBackgroundColor(cg::Color::clear());
    pHiddenBtn->showsTouchWhenHighlighted = true;
    // A strip that starts out hidden shows the arrow already turned, which setHiddButtonArrow
    // expects as its starting point.
    if (ishidden) pHiddenBtn->setTransform(cg::AffineTransform::rotation(-M_PI));
    pHiddenBtn->addTarget(
        this,
        [weak](ui::Control&, const ui::Event*) {
          if (auto s = weak.lock()) s->OnBtnHiden();
        },
        ui::ControlEventTouchUpInside);
    addSubview(pHiddenBtn);
  }
  // The button may be turned: place it by centre and bounds.
  cg::Rect hb(frame.width() - nHiddenBtnWidth, sf.y() + 5, nHiddenBtnWidth, 2 * d / 3);
  pHiddenBtn->setBounds(cg::Rect(0, 0, hb.width(), hb.height()));
  pHiddenBtn->setCenter(cg::Point(hb.midX(), hb.midY()));
  pHiddenBtn->setHidden(!hasHiddenBtn);
  cg::Rect chart(x + 4, y + (nShowTop != 0 ? 10 : d), w - 8, h - d);
  if (!pTrendView) {
    pTrendView = kvxHqBaseView::create<kvxTrendView>(chart);
    pTrendView->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(selfStrip()));
    // Reduces the chart to the bare price curve with its highest and lowest price. The cursor is
    // off because touches on the chart open the stock instead.
    pTrendView->bHideVolume = true;
    pTrendView->bHideFundFlows = true;
    pTrendView->bShowMaxMinPrice = true;
    pTrendView->bSupportTrendCursor = false;
    pTrendView->bShowAvgPriceLine = false;
    pTrendView->bShowLeadLine = false;
    pTrendView->bShowRightRatio = false;
    pTrendView->bShowLeftPriceInSide = true;
    pTrendView->setKvxPriceStyle(0);
    addSubview(pTrendView);
    // A clear button added after the chart lies over it and takes its touches. It fires on touch
    // down, not on release, and must follow the chart's frame in the branch below.
    trendButton = std::make_shared<ui::Button>(chart);
    trendButton->setBackgroundColor(cg::Color::clear());
    trendButton->addTarget(
        this,
        [weak](ui::Control&, const ui::Event*) {
          if (auto s = weak.lock()) s->InsideTrend();
        },
        ui::ControlEventTouchDown);
    addSubview(trendButton);
  } else {
    pTrendView->setFrame(chart);
    trendButton->setFrame(chart);
  }
  if (!pSwipeLeft) {
    // The strip owns its recognizers, so a strong capture here would form a cycle and keep the
    // strip alive.
    pSwipeLeft = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer& g) {
      if (auto s = weak.lock(); s && g.state() == ui::GestureRecognized) s->OnMoveLeftRight(true);
    });
    pSwipeLeft->direction = ui::SwipeLeft;
    addGestureRecognizer(pSwipeLeft);
    pSwipeRight = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer& g) {
      if (auto s = weak.lock(); s && g.state() == ui::GestureRecognized) s->OnMoveLeftRight(false);
    });
    pSwipeRight->direction = ui::SwipeRight;
    addGestureRecognizer(pSwipeRight);
  }
}

// Reapplies the theme at every layout. The chart holds its own copy of the background settings, so
// they are set again and a redraw is requested.
void kvxTrendView_scroll::layoutSubviews() {
  cg::Color back = kvxThemeBackgroundColorHQ();
  setBackgroundColor(back);
  if (pScrollView) pScrollView->setBackgroundColor(back);
  if (pTrendView) {
    static const std::string kDark = "0", kWhite = "1";
    pTrendView->nsBackColor = kvxThemeIsWhite() ? kWhite : kDark;
    pTrendView->clBackground = back;
    pTrendView->setNeedsDisplay();
  }
}
