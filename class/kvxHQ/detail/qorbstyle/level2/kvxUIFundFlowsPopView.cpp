/*
 * Shows the money-flow chart as the header of a table whose rows come from the chart's summaryPOP.
 * Security changes and requests are passed down to the chart, which calls back through its
 * delegate into UpdateData once an answer has given it lines to draw, and the table is then
 * reloaded. The panel holds no copy of the figures, so whatever changes the chart's summary has to
 * be followed by a reload.
 */
#include "kvxUIFundFlowsPopView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "graphics/Font.h"
#include "graphics/Text.h"
#include "kvxStockInfo.h"
#include "kvxThemeColor.h"
#include "ui/Controls.h"

fundFlowCell::fundFlowCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  selectionStyle = ui::TableViewCellSelectionStyle::None;
}

void fundFlowCell::setSubLables(const std::vector<std::string>& labels) {
  subLables = labels;
  initSubViews();
}

cg::Color fundFlowCell::figureColour(int64_t row, const std::string& text) {
  switch (row) {
    case 0: return kvxHQFundFlowDWColor();
    case 1: return kvxHQFundFlowZLColor();
    case 2: return kvxHQFundFlowSHColor();
    // Only the whole part counts: "1.2" gives 1 and the first colour, while "0.9" and "-3" give
    // the second, as does text with no leading number, which reads as 0.
    case 3: return std::trunc(std::strtod(text.c_str(), nullptr)) >= 1 ? kvxHQFundFlowZLColor() : kvxHQFundFlowSHColor();
    default: return kvxHQFundFlowDWColor();
  }
}

void fundFlowCell::initSubViews() {
  // Labels of an earlier, longer row are hidden rather than left with stale text.
  for (int64_t i = static_cast<int64_t>(subLables.size()); i < 16; ++i)
    if (auto* old = viewWithTag(kLabelTag + 100 * i)) old->setHidden(true);
  // Labels are found again by tag, so a recycled cell reuses them: four texts use tags 4660, 4760,
  // 4860 and 4960, and a label is created only where none has the tag yet.
  for (size_t i = 0; i < subLables.size(); ++i) {
    auto* label = dynamic_cast<ui::Label*>(viewWithTag(kLabelTag + 100 * static_cast<int64_t>(i)));
    if (!label) {
      auto l = std::make_shared<ui::Label>(cg::Rect());
      l->setTag(kLabelTag + 100 * static_cast<int64_t>(i));
      contentView()->addSubview(l);
      label = l.get();
    }
    label->setHidden(false);
    label->setText(subLables[i]);
    if (i == 0) {
      label->setFont(cg::Font("HelveticaNeue", 12));
      label->setTextColor(kvxHQFundFlowDWColor());
      label->setTextAlignment(cg::TextAlignment::Natural);
    } else {
      label->setFont(cg::Font("HelveticaNeue", 13));
      label->setTextAlignment(cg::TextAlignment::Right);
      label->setTextColor(figureColour(changeColorIndex, subLables[i]));
    }
  }
  setNeedsLayout();
}

void fundFlowCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const size_t n = subLables.size();
  if (n == 0) return;
  const cg::Rect b = bounds();
  // The margin of 15 at each side comes off before the division: a cell 365 wide with four labels
  // gives floor(335 / 4) = 83, so they start at 15, 98, 181 and 264.
  const double u = std::floor((b.size.width - 30) / static_cast<double>(n));
  for (size_t i = 0; i < n; ++i) {
    auto* label = viewWithTag(kLabelTag + 100 * static_cast<int64_t>(i));
    if (!label) continue;
    const cg::Font measure("HelveticaNeue", i == 0 ? 10 : 13);
    const double h = std::floor(cg::sizeWithFont(subLables[i], measure).height);
    label->setFrame(cg::Rect(15 + static_cast<double>(i) * u, std::floor((b.size.height / 2 - h / 2)), u, h));
  }
}

void kvxUIFundFlowsPopView::initdata() {
  kvxHqBaseView::initdata();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  pTableView = std::make_shared<ui::TableView>(cg::Rect(), ui::TableViewStyle::Plain);
  pTableView->showsVerticalScrollIndicator = false;
  pTableView->showsHorizontalScrollIndicator = false;
  pTableView->separatorColor = kvxThemeHQGridColor();
  pTableView->separatorInset = cg::EdgeInsets{0, 15, 0, 15};
  pTableView->setBackgroundColor(kvxThemeBackgroundColorHQ());
  pTableView->setTableFooterView(std::make_shared<ui::View>(cg::Rect()));
  addSubview(pTableView);
  pFunFlowView = kvxHqBaseView::create<kvxUIFundFlowsViewNew>();
  pFunFlowView->setKvxdelegate(std::dynamic_pointer_cast<kvxHqBaseViewDelegate>(selfPtr()));
  // The chart's own initdata sets this flag to false, so it is set afterwards, and before any
  // setFrame, because the chart measures its top band by it.
  pFunFlowView->drawYAxisInRect = true;
  pFunFlowView->setBackgroundColor(kvxThemeBackgroundColorHQ());
  pTableView->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(selfPtr()));
  pTableView->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(selfPtr()));
}

void kvxUIFundFlowsPopView::setFrame(const cg::Rect& frame) {
  kvxHqBaseView::setFrame(frame);
  const cg::Rect b = bounds();
  pTableView->setFrame(cg::Rect(5, 0, std::max(0.0, b.size.width - 10), b.size.height));
  pFunFlowView->setFrame(cg::Rect(0, 0, std::max(0.0, b.size.width - 10), 150));
  pTableView->setTableHeaderView(pFunFlowView);
  if (pStockInfo) pFunFlowView->setPStockInfo(pStockInfo);
}

void kvxUIFundFlowsPopView::setPStockInfo(const kvxStockInfoPtr& stock) {
  if (stock && !stock->stockCode().empty()) pStockInfo = stock;
  pFunFlowView->setPStockInfo(stock);
}

void kvxUIFundFlowsPopView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  if (stock && !stock->stockCode().empty()) pStockInfo = stock;
  // The chart stores this argument as its own bRequest, so while the panel's flag is off this call
  // sends nothing and turns the chart's flag off too.
  pFunFlowView->setStockInfo(stock, request && bRequest);
  // The chart may just have dropped its summary for a new security; without the reload the old
  // rows would stay on screen.
  pTableView->reloadData();
}

void kvxUIFundFlowsPopView::onSetViewRequest(bool request) {
  kvxHqBaseView::onSetViewRequest(request);
  pFunFlowView->onSetViewRequest(request);
  // The argument only becomes the show flag of the request; whether anything is sent depends on
  // the chart's own bRequest, its visibility and its having a security.
  pFunFlowView->onRequestData(request);
}

void kvxUIFundFlowsPopView::onRequestData(bool show) {
  if (bRequest) pFunFlowView->onRequestData(show);
}

std::optional<bool> kvxUIFundFlowsPopView::UpdateData(ui::View& view) {
  if (&view != pFunFlowView.get()) return true;
  cg::Rect f = pFunFlowView->frame();
  f.origin.y = 0;
  f.size.height = 150;
  pFunFlowView->setFrame(f);
  pTableView->setTableHeaderView(pFunFlowView);
  pTableView->reloadData();
  return true;
}

void kvxUIFundFlowsPopView::drawRect(const cg::Rect&) { setBackgroundColor(kvxThemeBackgroundColorHQ()); }

int64_t kvxUIFundFlowsPopView::numberOfRowsInSection(ui::TableView&, int64_t) {
  if (!pFunFlowView) return 4;
  return static_cast<int64_t>(pFunFlowView->summaryPOP.size());
}

ui::TableViewCellPtr kvxUIFundFlowsPopView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<fundFlowCell>(t.dequeueReusableCellWithIdentifier("fundFlowCell"));
  if (!cell) cell = std::make_shared<fundFlowCell>(ui::TableViewCellStyle::Default, "fundFlowCell");
  // Must precede setSubLables, which picks the label colours from this index straight away.
  cell->changeColorIndex = ip.row;
  std::vector<std::string> column;
  // A row outside the summary leaves the column empty, and setSubLables then hides the labels of a
  // recycled cell.
  if (pFunFlowView && ip.row >= 0 && ip.row < static_cast<int64_t>(pFunFlowView->summaryPOP.size()))
    column = pFunFlowView->summaryPOP[static_cast<size_t>(ip.row)];
  cell->setSubLables(column);
  return cell;
}
