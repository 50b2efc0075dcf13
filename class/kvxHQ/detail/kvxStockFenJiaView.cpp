/*
 * Gives the base price-volume table side margins, a tappable title row and a sort cycle for each
 * of its two columns. All of it turns on sortType: 0 is unsorted, 1 and 2 are price largest and
 * smallest first, 3 and 4 the same for volume. A tap moves sortType on and calls kvxSortData, and
 * the title methods read it to choose the mark for the next header built.
 */
#include "kvxStockFenJiaView.h"

#include <algorithm>
#include <memory>

#include "kvxThemeColor.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

namespace {

// An index past the end or a null entry gives an empty text, which is what the header shows before
// titles have arrived.
std::string stockFenJiaTitleAt(const kvxFenJiaView& v, size_t i) {
  const auto& titles = v.getTitleData();
  return i < titles.size() && titles[i] ? titles[i]->text() : std::string();
}

// An empty title stays empty, so no mark stands alone in the row.
std::string stockFenJiaMarked(const std::string& title, bool sort, const char* mark) {
  if (!sort || title.empty()) return title;
  return title + mark;
}

}  // namespace

void kvxStockFenJiaView::initdata() {
  kvxFenJiaView::initdata();
  // Set after the base's own initdata, so nothing done there can replace this starting order.
  sortType = 3;
}

void kvxStockFenJiaView::layoutSubviews() {
  kvxFenJiaView::layoutSubviews();
  const auto& table = getTableView();
  if (!table) return;
  cg::Rect b = bounds();
  // A pane of 375 by 300 at the origin gives a table at (30, 10) of 315 by 290. The lower bound of
  // 0 keeps a pane narrower than 60 from producing a negative width.
  table->setFrame(cg::Rect(b.origin.x + 30, b.origin.y + 10, std::max(0.0, b.size.width - 60), std::max(0.0, b.size.height - 10)));
  table->setBackgroundColor(kvxThemeBackgroundColorHQ());
  if (bGridLines) table->separatorColor = kvxThemeHQReportSepColor();
}

std::string kvxStockFenJiaView::sortedPriceTitle() const {
  // "⋮" covers both the unsorted state and a sort by the other column: at sortType 3 the price
  // shows "⋮" and the volume "↓".
  const char* mark = sortType == 2 ? "↑" : sortType == 1 ? "↓" : "⋮";
  return stockFenJiaMarked(stockFenJiaTitleAt(*this, 0), bSupportSort, mark);
}

std::string kvxStockFenJiaView::sortedVolumeTitle() const {
  const char* mark = sortType == 4 ? "↑" : sortType == 3 ? "↓" : "⋮";
  return stockFenJiaMarked(stockFenJiaTitleAt(*this, 1), bSupportSort, mark);
}

ui::ViewPtr kvxStockFenJiaView::viewForHeaderInSection(ui::TableView& t, int64_t) {
  double T = t.bounds().size.width, h = fTopCellHeight;
  auto v = std::make_shared<ui::View>(cg::Rect(0, 0, T, h));
  v->setBackgroundColor(kvxThemeBackgroundColorHQ());
  // The buttons' closures hold the pane weakly, so they do not keep it alive, and a tap after it
  // has gone does nothing.
  std::weak_ptr<kvxStockFenJiaView> weak = std::static_pointer_cast<kvxStockFenJiaView>(selfPtr());
  auto button = [&](const cg::Rect& r, const std::string& title, ui::ContentHorizontalAlignment align, bool price) {
    auto b = std::make_shared<ui::Button>(r);
    b->setTitle(title, ui::ControlStateNormal);
    b->setTitleColor(kvxThemeTextColorLabel(), ui::ControlStateNormal);
    b->titleLabel()->setFont(pDrawFont);
    b->contentHorizontalAlignment = align;
    b->setBackgroundColor(cg::Color::clear());
    b->addTarget(this, [weak, price](ui::Control&, const ui::Event*) {
      if (auto self = weak.lock()) price ? self->OnSortByPrice() : self->OnSortByAmount();
    }, ui::ControlEventTouchUpInside);
    v->addSubview(b);
  };
  button(cg::Rect(2, 0, T / 2, h), sortedPriceTitle(), ui::ContentHorizontalAlignment::Left, true);
  button(cg::Rect(T / 2, 0, std::max(0.0, T / 2 - 2), h), sortedVolumeTitle(), ui::ContentHorizontalAlignment::Right, false);
  auto line = std::make_shared<ui::View>(cg::Rect(0, h - 1, T, 1));
  line->setBackgroundColor(kvxThemeBorderColorGrid());
  v->addSubview(line);
  return v;
}

void kvxStockFenJiaView::OnSortByPrice() {
  // Both volume states, 3 and 4, fall through to 1, as does 0; only 1 and 2 continue the cycle.
  sortType = sortType == 1 ? 2 : sortType == 2 ? 0 : 1;
  kvxSortData();
}

void kvxStockFenJiaView::OnSortByAmount() {
  sortType = sortType == 3 ? 4 : sortType == 4 ? 0 : 3;
  kvxSortData();
}
