/*
 * Supplies the building blocks of an order form: input controls, the cell table and row look of
 * the price book, a bar weighing bids against asks, the pages below the form, and a gate that lets
 * a confirmation send one order. The free functions work on views, pointers and a page number that
 * the caller owns and passes in, so the form's state stays with the form. The book's cell table is
 * built once and shared, while the bar and the gate are objects with state of their own.
 */
#include "kvxOrderFormKit.h"

#include "kvxBuyTrendView.h"
#include "kvxMutilScrollView.h"
#include "kvxThemeColor.h"
#include "kvxTradeFormCommon.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "ui/Controls.h"

// --- input column ---------------------------------------------------------------------------

std::shared_ptr<ui::Label> kvxOrderLabel(double size, cg::TextAlignment align, bool fit) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(cg::Font::named("HelveticaNeue", size));
  l->setTextColor(kvxThemeTextColorLabel());
  l->setTextAlignment(align);
  if (fit) l->setAdjustsFontSizeToFitWidth(true);
  return l;
}

// The flags choose the picture name: plus and buy give "KVXNavAddStockTradeEx.png", neither gives
// "KVXNavDelStockTrade.png".
std::shared_ptr<kvxUIButton> kvxOrderStepButton(int64_t tag, bool plus, bool buy, const cg::Color& colour) {
  auto b = kvxUIButton::initWithProperty("tag=" + std::to_string(tag) + "|backimage=KVXNav" + (plus ? "Add" : "Del") +
                                         "StockTrade" + (buy ? "Ex" : "") + ".png|showsTouchWhenHighlighted=1|");
  b->setBackgroundColor(colour);
  b->kvxSetTitle(plus ? "+" : "-", ui::ControlStateNormal);
  b->kvxSetTitleColor(cg::Color::white(), ui::ControlStateNormal);
  return b;
}

std::shared_ptr<ui::Label> kvxOrderStepLabel(ui::View& column, const std::string& text, bool fit) {
  auto l = kvxOrderLabel(10, cg::TextAlignment::Center, fit);
  l->setText(text);
  // Replaces the theme colour that kvxOrderLabel has just set, so it must come after that call.
  l->setTextColor(cg::Color::rgb255(250, 250, 250));
  // With touches off, a tap on the text goes to whatever view lies beneath it.
  l->setUserInteractionEnabled(false);
  column.addSubview(l);
  return l;
}

void kvxOrderAddInputs(ui::View& column, const std::weak_ptr<ns::Object>& delegate,
                       std::initializer_list<std::shared_ptr<kvxUITextField>> fields,
                       std::initializer_list<std::shared_ptr<kvxUIDroplistView>> lists,
                       std::initializer_list<std::shared_ptr<kvxUIButton>> buttons) {
  // The pointers are used without a null test, so each list must hold existing controls. Controls
  // are added as fields, lists, then buttons; where they overlap, later ones lie on top.
  for (auto& f : fields) {
    f->setKvxdelegate(delegate);
    f->layer()->setBorderWidth(1);
    f->layer()->setBorderColor(kvxThemeBorderColorEditor());
    f->setBackgroundColor(cg::Color::white());
    column.addSubview(f);
  }
  for (auto& l : lists) {
    l->setKvxdelegate(delegate);
    l->layer()->setBorderWidth(1);
    l->layer()->setBorderColor(kvxThemeBorderColorEditor());
    column.addSubview(l);
  }
  for (auto& b : buttons) {
    b->setKvxdelegate(delegate);
    column.addSubview(b);
  }
}

// --- five-level book ------------------------------------------------------------------------

const std::array<kvxOrderBookCell, 20>& kvxOrderBookCells() {
  // Built on the first call and constant afterwards, so the returned reference stays valid for the
  // whole run.
  static const std::array<kvxOrderBookCell, 20> cells = [] {
    // The first level uses 1 to 4 and the other levels 8 to 23, so one step formula does not fit
    // and the numbers are listed.
    const size_t bidPrice[] = {1, 8, 10, 12, 14}, askPrice[] = {3, 16, 18, 20, 22};
    const size_t bidVolume[] = {2, 9, 11, 13, 15}, askVolume[] = {4, 17, 19, 21, 23};
    std::array<kvxOrderBookCell, 20> c{};
    for (int64_t i = 0; i < 5; ++i) {
      auto k = static_cast<size_t>(i);
      // Each level fills four neighbouring cells: bid price, ask price, bid volume, ask volume.
      // Level i = 0 gives 5009/1, 5008/3, 5017/2 and 5022/4 in cells 0 to 3; i = 4 gives 5013/14,
      // 5004/22, 5021/15 and 5026/23 in cells 16 to 19.
      c[4 * k] = {5009 + i, bidPrice[k], true, true};
      // Counts down while the others count up, so the prices form one run from 5004 to 5013 with
      // the first ask and first bid side by side in the middle.
      c[4 * k + 1] = {5008 - i, askPrice[k], true, false};
      c[4 * k + 2] = {5017 + i, bidVolume[k], false, true};
      c[4 * k + 3] = {5022 + i, askVolume[k], false, false};
    }
    return c;
  }();
  return cells;
}

// rows and names run in parallel, and the search ends with the shorter one. For i = 3 it looks for
// "KVXSALE3"; the first match wins and no match gives null. The pointer is borrowed from rows.
ui::View* kvxOrderBookRow(const std::vector<std::shared_ptr<ui::View>>& rows, const std::vector<std::string>& names,
                          int32_t i) {
  std::string name = "KVXSALE" + std::to_string(i);
  for (size_t k = 0; k < rows.size() && k < names.size(); ++k)
    if (names[k] == name) return rows[k].get();
  return nullptr;
}

// Switching off undoes the scale, background, corner and border. The border colour may stay, as a
// border of width 0 is not drawn.
void kvxOrderBookLift(ui::View& r, bool on) {
  r.setTransform(on ? cg::AffineTransform::scale(1.05, 1.05) : cg::AffineTransform::identity());
  r.setBackgroundColor(on ? kvxThemeBackgroundColorEditor() : cg::Color::clear());
  r.setAlpha(1);
  r.layer()->setCornerRadius(on ? 2.5 : 0);
  r.layer()->setBorderWidth(on ? 0.5 : 0);
  if (on) r.layer()->setBorderColor(kvxThemeBackgroundColorEditor());
}

kvxOrderBalanceBar::kvxOrderBalanceBar(double height, cg::Color bidColour, cg::Color askColour)
    : height_(height), bidColour_(bidColour), askColour_(askColour) {
  addSubview(bidPart);
  addSubview(askPart);
}

void kvxOrderBalanceBar::show(const cg::Rect& line, double bidTotal, double askTotal) {
  bool empty = bidTotal + askTotal <= 0;
  if (empty) bidTotal = askTotal = 1;
  bidPart->setBackgroundColor(empty ? kvxThemeBorderColorEditor() : bidColour_);
  askPart->setBackgroundColor(empty ? kvxThemeBorderColorEditor() : askColour_);
  double bw = line.size.width * bidTotal / (bidTotal + askTotal);
  setFrame(cg::Rect(line.origin.x, line.origin.y + (line.size.height - height_) / 2, line.size.width, height_));
  bidPart->setFrame(cg::Rect(0, 0, bw, height_));
  askPart->setFrame(cg::Rect(bw, 0, line.size.width - bw, height_));
  // A side without width is hidden; the small tolerance absorbs rounding in the division.
  bidPart->setHidden(bw <= 0.001);
  askPart->setHidden(line.size.width - bw <= 0.001);
  // Views added to the book later would otherwise cover the bar.
  if (auto* book = superviewPtr()) book->bringSubviewToFront(this);
}

// --- pages below the form -------------------------------------------------------------------

ui::View* kvxOrderPageAppeared(kvxMutilScrollView* pages, int64_t page, kvxBuyTrendView* trend, bool trendRequest) {
  // The trend view's requests are stopped first and resumed below only if its page is the one that
  // appeared. An index out of range therefore leaves them off.
  if (trend) trend->onSetViewRequest(false);
  if (!pages) return nullptr;
  const auto& all = pages->getPageViews();
  if (page < 0 || page >= static_cast<int64_t>(all.size())) return nullptr;
  ui::View* v = all[static_cast<size_t>(page)].get();
  // Another page is handed back for the caller to deal with; null means there is nothing more to
  // do.
  if (v != trend) return v;
  if (trend) trend->onSetViewRequest(trendRequest);
  return nullptr;
}

// Trend and withdraws keep their old view when none was made, whereas positions is replaced in
// every case, even by null.
void kvxOrderTakePages(const kvxTradeFormPages& made, std::shared_ptr<kvxBuyTrendView>& trend,
                       std::shared_ptr<ui::View>& positions, std::shared_ptr<ui::View>& withdraws) {
  if (made.trend) trend = made.trend;
  positions = made.positions;
  if (made.withdraws) withdraws = made.withdraws;
}

std::shared_ptr<kvxMutilScrollView> kvxOrderMakeCarousel(const std::vector<std::shared_ptr<ui::View>>& pages,
                                                         const std::weak_ptr<kvxMutilScrollViewDelegate>& delegate) {
  auto carousel = kvxMutilScrollView::init();
  // With one page or none there is nothing to page through.
  if (pages.size() < 2) carousel->hidePagecontrol = true;
  carousel->setPageViews(pages);
  carousel->setKvxdelegate(delegate);
  return carousel;
}

void kvxOrderScrollToPage(kvxMutilScrollView* pages, int64_t page, int64_t& current) {
  if (!pages || page < 0 || page >= static_cast<int64_t>(pages->getPageViews().size())) return;
  // Set before the scroll, so code that runs during it already reads the new page. An invalid page
  // has returned above and left current as it was.
  current = page;
  pages->scrollToIndex(page, false);
}

// Gives -1 when nothing matches, which kvxOrderScrollToPage rejects, so the result can be passed
// on unchecked.
int64_t kvxOrderPageIndex(kvxMutilScrollView* pages, const ui::View* view) {
  if (!pages || !view) return -1;
  const auto& all = pages->getPageViews();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].get() == view) return static_cast<int64_t>(i);
  return -1;
}

// A page that already has an address is not loaded again but runs its GoBackOnLoad script. An
// empty page gets the url only when load is set.
void kvxOrderLoadPage(ui::View& page, const std::string& url, bool load) {
  auto shown = kvxperformSelector(&page, ns::Value("nsURL"));
  if (shown && !shown->stringValue().empty())
    kvxperformSelector(&page, ns::Value("kvxStringByEvaluatingJavaScriptFromString:"), ns::Value("GoBackOnLoad();"));
  else if (load)
    kvxperformSelector(&page, ns::Value("setWebURL:"), ns::Value(url));
}

// --- confirmation and order -----------------------------------------------------------------

bool kvxOrderSendGate::confirmed(int64_t index) {
  // The box may report more than once (double taps): only the open confirmation sends.
  if (!confirming) return false;
  // Cleared before the index is looked at, so a cancel also uses up the confirmation. With
  // confirming set and nothing outstanding, a first index 0 returns true and a repeat returns
  // false.
  confirming = false;
  if (index != 0 || outstanding) return false;
  // Marks the order as under way, so a new confirmation cannot send another while this is set.
  outstanding = true;
  return true;
}
