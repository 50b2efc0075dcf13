/*
 * Shows a scrolling ladder of price levels, asks above and bids below a dividing line that also
 * displays how the two sides' volumes compare. Rows are dictionaries in dataArray, and their cells
 * are found again by tag. Laying out a cell blanks it, so the list refills each one from dataArray
 * after setting its frame. New rows go into the existing cells, and their summed volumes set the
 * widths of the two bars on the line. A tap on a price travels from the cell to the list and on to
 * the list's delegate by selector.
 */
#include "kvxLevel2BuysellTenPriceView.h"

#include <algorithm>
#include <cstdlib>

#include "KVXPriceData.h"
#include "graphics/Color.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"

namespace {

// The leading number of a volume text ("12.5万" reads 12.5; "--" reads 0).
double tpLeadingNumber(const std::string& text) {
  const char* s = text.c_str();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  return end == s ? 0 : v;
}

// A row that is no dictionary, or lacks the key, gives an empty text, so the label goes blank.
std::string tpText(const ns::Value& row, const char* key) {
  const ns::Dictionary* d = row.ifDictionary();
  if (!d) return "";
  const ns::Value* v = d->find(key);
  return v ? v->stringValue() : "";
}

// A dictionary value cannot hold a bare colour, so it travels inside a kvxColorObj, which
// tpColorFromValue unwraps; any other object there gives no colour.
ns::Value tpColorValue(const cg::Color& c) {
  return ns::Value(std::static_pointer_cast<ns::Object>(std::make_shared<kvxColorObj>(c)));
}

std::optional<cg::Color> tpColorFromValue(const ns::Value& v) {
  if (auto* c = dynamic_cast<kvxColorObj*>(v.object().get())) return c->color;
  return std::nullopt;
}

std::shared_ptr<ui::Label> tpLabel(cg::TextAlignment alignment) {
  auto l = std::make_shared<ui::Label>(cg::Rect());
  l->setFont(cg::Font::named("HelveticaNeue", 14));
  l->setAdjustsFontSizeToFitWidth(true);
  l->setTextAlignment(alignment);
  l->setBackgroundColor(cg::Color::clear());
  return l;
}

}  // namespace

// --- row ----------------------------------------------------------------------------------

void kvxLevel2BuysellTenPriceViewCell::setFrame(const cg::Rect& frame) {
  // The base call comes first because addSubView lays out from frame().
  ui::View::setFrame(frame);
  addSubView();
}

void kvxLevel2BuysellTenPriceViewCell::addSubView() {
  // The three children are made once, on the first frame; later calls only move them.
  if (!buysellKey) {
    buysellKey = tpLabel(cg::TextAlignment::Left);
    buysellKey->setTag(1365);
    addSubview(buysellKey);
    priceKey = std::make_shared<ui::Button>(cg::Rect(), ui::ButtonType::Custom);
    priceKey->setTag(1638);
    priceKey->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
    if (auto* t = priceKey->titleLabel()) {
      t->setFont(cg::Font::named("HelveticaNeue", 14));
      t->setAdjustsFontSizeToFitWidth(true);
    }
    // shared_from_this needs an owner, so the cell must already be in a shared_ptr when its first
    // frame is set. The handler holds it weakly, otherwise cell, button and handler would keep
    // each other alive.
    std::weak_ptr<kvxLevel2BuysellTenPriceViewCell> weak =
        std::static_pointer_cast<kvxLevel2BuysellTenPriceViewCell>(shared_from_this());
    priceKey->addTarget(this, [weak](ui::Control&, const ui::Event*) {
      if (auto c = weak.lock()) c->OnPriceClick();
    }, ui::ControlEventTouchUpInside);
    addSubview(priceKey);
    amountKey = tpLabel(cg::TextAlignment::Right);
    amountKey->setTag(1911);
    addSubview(amountKey);
  }
  const cg::Size s = frame().size;
  const double third = s.width / 3;
  buysellKey->setFrame(cg::Rect(0, 0, third, s.height));
  priceKey->setFrame(cg::Rect(third, 0, third, s.height));
  amountKey->setFrame(cg::Rect(2 * third, 0, third, s.height));
  // Every frame change resets the row to "--"; the caller has to fill it again.
  clearData();
}

void kvxLevel2BuysellTenPriceViewCell::clearData() {
  // buysellKey stands for all three children, which are created together; before the first frame
  // there is nothing to clear.
  if (!buysellKey) return;
  buysellKey->setText("--");
  buysellKey->setTextColor(kvxThemeTextColorLabel());
  priceKey->setTitle(std::string("--"), ui::ControlStateNormal);
  priceKey->setTitleColor(kvxThemeTextColorLabel(), ui::ControlStateNormal);
  amountKey->setText("--");
  amountKey->setTextColor(kvxThemeTextColorLabel());
}

void kvxLevel2BuysellTenPriceViewCell::upDataPriceValue(const ns::Value& row) {
  // A null or malformed row leaves the cell showing what it had.
  if (row.isNull() || !row.ifDictionary() || !buysellKey) return;
  buysellKey->setText(tpText(row, "buysellKey"));
  priceKey->setTitle(tpText(row, "priceKey"), ui::ControlStateNormal);
  // Without a usable colour the price keeps its previous one.
  if (const ns::Value* c = row.ifDictionary()->find("kvxColor")) {
    if (auto color = tpColorFromValue(*c)) priceKey->setTitleColor(*color, ui::ControlStateNormal);
  }
  amountKey->setText(tpText(row, "AmountKey"));
}

void kvxLevel2BuysellTenPriceViewCell::OnPriceClick() {
  // Passes on the title as displayed, which is "--" while the row has no price.
  if (auto d = kvxdelegate.lock()) d->clickSelfWithLabelText(priceKey->currentTitle());
}

// --- list ---------------------------------------------------------------------------------

ns::Array kvxLevel2BuysellTenPriceView::defaultRows() {
  ns::Array rows;
  auto row = [](const std::string& title) {
    return ns::Value(ns::Dictionary{{"buysellKey", title},
                                    {"priceKey", "--"},
                                    {"kvxColor", tpColorValue(kvxThemeTextColorLabel())},
                                    {"AmountKey", "--"}});
  };
  // Index 0 is the tenth ask, 9 the best ask, 10 the best bid and 19 the tenth bid. The summing in
  // updataPriceDataArray relies on the asks coming first.
  for (int k = 10; k >= 1; --k) rows.push_back(row("卖" + std::to_string(k)));
  for (int k = 1; k <= 10; ++k) rows.push_back(row("买" + std::to_string(k)));
  return rows;
}

void kvxLevel2BuysellTenPriceView::initdata() {
  kvxHqBaseView::initdata();
  dataArray = defaultRows();
  pScrollView = std::make_shared<ui::ScrollView>(cg::Rect());
  addSubview(pScrollView);
  lineView = std::make_shared<ui::View>(cg::Rect());
  lineView->setBackgroundColor(kvxThemeBorderColorEditor());
  lineView->setTag(kLineTag);
  pScrollView->addSubview(lineView);
  // Comes last, as it reads dataArray, adds to pScrollView and places lineView.
  loadScrollViewCell();
}

void kvxLevel2BuysellTenPriceView::setFrame(const cg::Rect& frame) {
  // An empty frame is ignored entirely, so the view keeps its last real size.
  if (frame.size.width <= 0 || frame.size.height <= 0) return;
  kvxHqBaseView::setFrame(frame);
  // A frame may be set before initdata has made the scroll view.
  if (!pScrollView) return;
  setScrollViewContextSize();
  pScrollView->setFrame(cg::Rect(0, 0, frame.size.width, frame.size.height));
}

void kvxLevel2BuysellTenPriceView::setCellHeight(int64_t h) {
  cellHeight = h;
  // Uses pScrollView, so initdata must have run before the height is changed.
  setScrollViewContextSize();
}

void kvxLevel2BuysellTenPriceView::setScrollViewContextSize() {
  const int64_t rows = std::max<int64_t>(static_cast<int64_t>(dataArray.size()), 20);
  const double height = rowHeight() * static_cast<double>(rows);
  pScrollView->setContentSize(cg::Size(bounds().size.width, height));
  loadScrollViewCell();
  // A quarter of the height puts the middle of the ladder in the centre of a view half as tall as
  // the content: 20 rows of 30 make 600, and an offset of 150 shows 150 to 450. Each resize
  // therefore drops the user's scroll position.
  pScrollView->setContentOffset(cg::Point(0, height / 4));
}

kvxLevel2BuysellTenPriceViewCell* kvxLevel2BuysellTenPriceView::cellAt(int64_t i) const {
  // Null when no cell has been made for i, which loadScrollViewCell takes as the sign to create
  // one.
  return dynamic_cast<kvxLevel2BuysellTenPriceViewCell*>(pScrollView->viewWithTag(kCellTag + i));
}

void kvxLevel2BuysellTenPriceView::loadScrollViewCell() {
  const int64_t rows = std::max<int64_t>(static_cast<int64_t>(dataArray.size()), 20);
  const double w = bounds().size.width, h = rowHeight();
  auto self = std::static_pointer_cast<kvxLevel2BuysellTenPriceView>(shared_from_this());
  for (int64_t i = 0; i < rows; ++i) {
    auto* cell = cellAt(i);
    if (!cell) {
      auto c = std::make_shared<kvxLevel2BuysellTenPriceViewCell>(cg::Rect());
      c->setTag(kCellTag + i);
      pScrollView->addSubview(c);
      cell = c.get();
    }
    cell->kvxdelegate = self;
    const double di = static_cast<double>(i);
    if (i == rows / 2) lineView->setFrame(cg::Rect(0, di * h, w, 2));
    // The bids start 2 lower to leave room for the line. With 20 rows of 30, row 9 ends at 300,
    // the line covers 300 to 302 and row 10 begins at 302. The width is held at zero while the
    // view has no size yet.
    cell->setFrame(cg::Rect(5, di * h + (i < rows / 2 ? 0 : 2), std::max(0.0, w - 10), h));
    // Needed after setFrame, which has just blanked the cell; rows beyond dataArray stay at "--".
    if (i < static_cast<int64_t>(dataArray.size())) cell->upDataPriceValue(dataArray[static_cast<size_t>(i)]);
  }
}

void kvxLevel2BuysellTenPriceView::updataPriceDataArray(const ns::Array& rows) {
  dataArray = rows;
  // Rows past the twentieth stay in dataArray but are neither displayed nor summed here.
  const size_t count = rows.size(), shown = std::min<size_t>(count, 20);
  double ask = 0, bid = 0;
  for (size_t i = 0; i < shown; ++i) {
    if (auto* cell = cellAt(static_cast<int64_t>(i))) cell->upDataPriceValue(rows[i]);
    double v = tpLeadingNumber(tpText(rows[i], "AmountKey"));
    // The first half counts as asks: with 20 rows, indexes 0 to 9.
    if (i < count / 2) ask += v;
    else bid += v;
  }
  kvxShowBuySellAmount(bid, ask);
}

void kvxLevel2BuysellTenPriceView::clearData() {
  dataArray = defaultRows();
  for (size_t i = 0; i < dataArray.size(); ++i)
    if (auto* cell = cellAt(static_cast<int64_t>(i))) cell->upDataPriceValue(dataArray[i]);
  // A zero total hides both bars.
  kvxShowBuySellAmount(0, 0);
  pScrollView->setContentOffset(cg::Point(0, pScrollView->contentSize().height / 4), true);
}

ui::View* kvxLevel2BuysellTenPriceView::bar(int64_t tag, const cg::Color& color) {
  ui::View* b = lineView->viewWithTag(tag);
  if (!b) {
    auto v = std::make_shared<ui::View>(cg::Rect());
    v->setTag(tag);
    v->setBackgroundColor(lineView->backgroundColor().value_or(kvxThemeBorderColorEditor()));
    lineView->addSubview(v);
    // The raw pointer stays valid because lineView now owns the view.
    b = v.get();
  }
  // Set on every call, so a changed theme shows at the next update.
  b->setBackgroundColor(color);
  return b;
}

void kvxLevel2BuysellTenPriceView::kvxShowBuySellAmount(double bid, double sell) {
  const cg::Rect D = lineView->bounds();
  ui::View* bidBar = bar(kBidBarTag, kvxThemeHQBuyVolumeColor(-1));
  ui::View* askBar = bar(kAskBarTag, kvxThemeHQSellVolumeColor(-1));
  // Also keeps the division below away from a zero total.
  if (bid + sell < 1) {
    bidBar->setHidden(true);
    askBar->setHidden(true);
    return;
  }
  // The bids take their share from the left and the asks the rest: 300 against 100 on a width of
  // 200 gives 150 and 50.
  const double w = bid / (bid + sell) * D.size.width;
  const double y = D.origin.y + (D.size.height - 2) / 2;
  bidBar->setFrame(cg::Rect(D.origin.x, y, w, 2));
  bidBar->setHidden(w <= 0.001);
  askBar->setFrame(cg::Rect(D.origin.x + w, y, D.size.width - w, 2));
  askBar->setHidden(D.size.width - w <= 0.001);
}

void kvxLevel2BuysellTenPriceView::clickSelfWithLabelText(const std::string& text) {
  auto d = kvxdelegate();
  // The delegate is called by selector and so must be an ns::Object; with none set, or one of
  // another kind, the tap does nothing.
  if (auto* o = dynamic_cast<ns::Object*>(d.get()))
    kvxperformSelector(o, ns::Value("clickPriceViewGetPrice:"), ns::Value(text));
}
