/*
 * Shows entries as a list or a grid inside a panel and reports the chosen one to the delegate.
 * layoutSubviews computes the content's place and creates it on the first run that has entries;
 * later runs reposition it. A chosen row, a chosen cell and a tap outside all lead to hideMoreBar,
 * which slides the content out and leaves the removal to RemoveView when the animation ends.
 * Between the two, removed_ blocks further layout and a second hide. The panel calls
 * shared_from_this, so a shared_ptr must own it.
 */
#include "kvxToolbarMoreView.h"

#include <cmath>

#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "KVXUIToolBarView.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIImagePrivate.h"
#include "ui/Layer.h"

// Forwards the table's questions to the panel. The back pointer does not own, since the panel
// already holds this object and a strong pointer would form a cycle. Once detached it reports zero
// rows and ignores selections.
class kvxToolbarMoreView::ListSource : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  explicit ListSource(kvxToolbarMoreView* panel) : panel_(panel) {}
  void detach() { panel_ = nullptr; }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override {
    return panel_ ? static_cast<int64_t>(panel_->entries_.size()) : 0;
  }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
    return panel_ ? panel_->cellForRow(t, ip.row) : std::make_shared<ui::TableViewCell>();
  }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return panel_ ? std::optional<double>(panel_->fCellHeight) : std::nullopt;
  }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
    if (panel_) panel_->didSelectRow(ip.row);
  }

 private:
  kvxToolbarMoreView* panel_;
};

kvxToolbarMoreView::kvxToolbarMoreView(const cg::Rect& frame, int64_t showType)
    : KVXUIBaseView(frame), nShowType(showType) {
  setTag(kTag);
  setBackgroundColor(cg::Color::clear());
}

kvxToolbarMoreView::~kvxToolbarMoreView() {
  // pTableView() hands out shared ownership, so the table and its source can outlive the panel;
  // detaching keeps them from using a dangling pointer.
  if (listSource_) listSource_->detach();
}

void kvxToolbarMoreView::SetAyGridCell(const std::vector<std::string>& entries) {
  entries_ = entries;
  if (pTableView_) pTableView_->reloadData();
  // The content height depends on the number of entries, so a reload alone is not enough.
  setNeedsLayout();
}

std::shared_ptr<kvxNineGridViewDelegate> kvxToolbarMoreView::gridDelegate() const {
  return std::dynamic_pointer_cast<kvxNineGridViewDelegate>(pDelegate());
}

// Null until the first layout with entries has created the content, so callers check it.
ui::View* kvxToolbarMoreView::content() const {
  if (nShowType == kList) return pTableView_.get();
  if (nShowType == kGrid) return pNineGridView_.get();
  return nullptr;
}

void kvxToolbarMoreView::layoutSubviews() {
  KVXUIBaseView::layoutSubviews();
  // A layout during the slide-out would put the content back at its full frame.
  if (removed_ || entries_.empty()) return;
  if (fCellHeight <= 10) fCellHeight = 64;
  const auto n = static_cast<int64_t>(entries_.size());
  if (nShowType == kGrid) {
    if (nColCount < 1) nColCount = 3;
    // Rounds up so that a partly filled last row counts: 7 entries in 3 columns give (7 + 2) / 3 =
    // 3 rows.
    if (nRowCount < 1) nRowCount = (n + nColCount - 1) / nColCount;
  }
  const cg::Rect B = bounds();
  // A list shows up to five rows and scrolls beyond that: 6 entries at the default 64 points give
  // a height of 320, the same as 5.
  const double h = nShowType == kGrid ? static_cast<double>(nRowCount) * fCellHeight
                                      : static_cast<double>(n < 6 ? n : 5) * fCellHeight;
  // nPosition is a set of bits: 1 aligns to the bottom, 2 places the content below the top and 8
  // aligns it to the right. With bounds 600 high, bit 1, no offset and a height of 192, y is 408.
  double y = (nPosition & 1) ? B.size.height - h - szOffset.height : B.origin.y;
  if (nPosition & 2) {
    // A positive offset is added to y, whereas without one the position below the bars replaces
    // it.
    if (szOffset.height > 0) y += szOffset.height;
    else y = 45 + (dev::systemVersionNumber() >= 7 ? dev::statusBarFrame().height : 0);
  }
  double x = (nPosition & 8) ? B.size.width - fMenuWidth : 0;
  if (szOffset.width > 0) x += szOffset.width;
  const double w = fMenuWidth > 0 ? fMenuWidth : B.size.width;
  double t = 0;
  if (!nsTitle.empty()) {
    if (!titleLabel_) {
      titleLabel_ = std::make_shared<ui::Label>(cg::Rect(x, y, w, 20));
      titleLabel_->setBackgroundColor(kvxThemeBackgroundColorSection());
      titleLabel_->setTextColor(clText);
      titleLabel_->setFont(cg::Font(kvxDefaultFontName, 11));
      titleLabel_->setTextAlignment(cg::TextAlignment::Center);
      titleLabel_->setAdjustsFontSizeToFitWidth(true);
      addSubview(titleLabel_);
    }
    // Only a titled panel dims what lies behind it.
    setBackgroundColor(cg::Color(0, 0, 0, 0.3));
    titleLabel_->setText(nsTitle);
    t = 20;
  }
  // The title's 20 points come out of the content height, so title and content together still take
  // h.
  const cg::Rect R(x, y + t, w, h - t);
  if (nShowType == kList) setFrameList(R);
  else setFrameGrid(R);
}

// From the bottom, the view starts at the lower edge of r and moves up while it grows: y 408 and
// height 192 start at y 600 and height 0. The view is captured by reference, so callers store it
// in a member first.
void kvxToolbarMoreView::slideIn(ui::View& v, const cg::Rect& r, bool fromTop) {
  if (fromTop) {
    v.setFrame(cg::Rect(r.origin.x, r.origin.y, r.size.width, 0));
    ui::View::animate(0.2, [&v, r] { v.setFrame(r); });
  } else {
    v.setFrame(cg::Rect(r.origin.x, r.origin.y + std::trunc(r.size.height), r.size.width, 0));
    ui::View::animate(0.2, [&v, r] { v.setFrame(r); });
  }
}

void kvxToolbarMoreView::setFrameList(const cg::Rect& r) {
  if (!pTableView_) {
    selectionView_ = std::make_shared<ui::View>();
    selectionView_->setBackgroundColor(cg::Color::rgb255(0, 140, 220));
    pTableView_ = std::make_shared<ui::TableView>();
    listSource_ = std::make_shared<ListSource>(this);
    pTableView_->setAlpha(0.95);
    // The table's background, separators and row height are taken over only at creation, so these
    // fields have to be set before the first layout. The border below is applied on each layout.
    if (bgColor) pTableView_->setBackgroundColor(*bgColor);
    pTableView_->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
    pTableView_->separatorColor = clSeporater;
    pTableView_->rowHeight = fCellHeight;
    pTableView_->setTableDelegate(listSource_);
    pTableView_->setDataSource(listSource_);
    addSubview(pTableView_);
    // Only new content slides in; a later layout moves it directly and does not replay the
    // animation.
    slideIn(*pTableView_, r, (nPosition & 2) != 0);
  } else {
    pTableView_->setFrame(r);
  }
  if (fBorderWidth > 0) {
    pTableView_->layer()->setBorderWidth(fBorderWidth);
    pTableView_->layer()->setBorderColor(clBorderColor);
  }
}

void kvxToolbarMoreView::setFrameGrid(const cg::Rect& r) {
  if (pNineGridView_) {
    if (bgColor) pNineGridView_->setBackgroundColor(*bgColor);
    pNineGridView_->setFrame(r);
    return;
  }
  auto g = std::make_shared<kvxUINineGridView>(r);
  g->clText = cg::Color::black();
  // Opaque: the screen under the panel must not show between its icons.
  g->bgColor = bgColor;
  g->setBackgroundColor(bgColor.value_or(cg::Color::white()));
  g->bIsMoreView = true;
  // The panel itself receives the grid's taps, so that it can hide before passing the choice to
  // its own delegate.
  g->kvxdelegate = shared_from_this();
  g->fCellSize = fCellHeight;
  g->setRowCount(nRowCount);
  g->setColCount(nColCount);
  g->setAyCellDataAll(entries_);
  g->setAyCellData(entries_);
  pNineGridView_ = g;
  addSubview(g);
  slideIn(*g, r, nPosition == 2);
}

ui::TableViewCellPtr kvxToolbarMoreView::cellForRow(ui::TableView& table, int64_t row) {
  auto cell = table.dequeueReusableCellWithIdentifier("kvxTableMenu");
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "kvxTableMenu");
    if (bgColor) cell->setBackgroundColor(*bgColor);
    cell->setSelectedBackgroundView(selectionView_);
  }
  // A reused cell shows only this row.
  for (int64_t tag : {kButtonRow, kTagCheck, kTagRowText})
    while (ui::View* v = cell->contentView()->viewWithTag(tag)) v->removeFromSuperview();
  // The three row styles share one reuse identifier, so a cell last used as a plain row would show
  // its old text behind a button or check row.
  cell->textLabel()->setText("");
  if (row < 0 || row >= static_cast<int64_t>(entries_.size())) return cell;
  auto f = ns::componentsSeparatedByString(entries_[static_cast<size_t>(row)], "|");
  // An entry without a second field has no text to show and leaves the row blank.
  if (f.size() < 2) return cell;
  const cg::Font font(kvxDefaultFontName, nFontSize < 1 ? 17.0 : static_cast<double>(nFontSize));
  const double W = bounds().size.width;
  if (f[0] == std::to_string(kButtonRow)) {
    auto l = std::make_shared<ui::Label>(cg::Rect((W - 120) / 2, (fCellHeight - 40) / 2, 120, 40));
    l->setTag(kButtonRow);
    l->layer()->setCornerRadius(4);
    if (auto img = imageKvxNamed("KVXButtonBack.png")) l->setBackgroundColor(cg::Color::withPatternImage(img));
    l->setTextColor(cg::Color::white());
    l->setTextAlignment(cg::TextAlignment::Center);
    l->setAdjustsFontSizeToFitWidth(true);
    l->setFont(font);
    l->setText(f[1]);
    cell->contentView()->addSubview(l);
  } else if (bHasSelected) {
    auto img = imageKvxNamed("KVXChoosed.png");
    cg::Size s = img ? img->size() : cg::Size();
    auto check = std::make_shared<ui::ImageView>(img);
    check->setTag(kTagCheck);
    // The mark sits to the left of a centred text column 180 wide: with W = 375 and a mark 20 wide
    // it starts at 72.5, and the text follows at 95.5.
    check->setFrame(cg::Rect((W - 180) / 2 - s.width - 5, (fCellHeight - s.height) / 2, s.width, s.height));
    // The selection is compared with the entry's third field, not with the text shown. Both must
    // be non-empty, so an unset selection does not tick a row whose third field is blank.
    check->setHidden(!(f.size() > 2 && !f[2].empty() && !selectedCellText.empty() &&
                       ns::equalsIgnoreCase(f[2], selectedCellText)));
    auto l = std::make_shared<ui::Label>(cg::Rect(check->frame().maxX() + 3, 0, 180, fCellHeight));
    l->setTag(kTagRowText);
    l->setBackgroundColor(cg::Color::clear());
    l->setTextAlignment(cg::TextAlignment::Center);
    l->setAdjustsFontSizeToFitWidth(true);
    l->setTextColor(clText);
    l->setFont(font);
    l->setText(f[1]);
    cell->contentView()->addSubview(check);
    cell->contentView()->addSubview(l);
  } else {
    auto* l = cell->textLabel();
    l->setFont(font);
    l->setTextAlignment(cg::TextAlignment::Center);
    l->setAdjustsFontSizeToFitWidth(true);
    l->setTextColor(clText);
    l->setText(f[1]);
  }
  // The background is set again for reused cells, because their row may now be odd instead of
  // even. Odd rows are 5 steps darker, so 30,30,30 becomes 25,25,25; a colour whose components
  // cannot be read stays as it is.
  if (bgColor) {
    cg::Color c = *bgColor;
    double r = 0, g = 0, b = 0, a = 0;
    if (row % 2 == 1 && getKvxRed(c, &r, &g, &b, &a)) c = cg::Color(r - 5.0 / 255, g - 5.0 / 255, b - 5.0 / 255, a);
    cell->setBackgroundColor(c);
  }
  return cell;
}

void kvxToolbarMoreView::didSelectRow(int64_t row) {
  if (row < 0 || row >= static_cast<int64_t>(entries_.size())) return;
  auto keep = shared_from_this();
  // A copy, since the delegate may call SetAyGridCell and replace entries_ while the entry is
  // still in use.
  const std::string entry = entries_[static_cast<size_t>(row)];
  auto f = ns::componentsSeparatedByString(entry, "|");
  // An entry with fewer than three fields has no function number: the panel hides without telling
  // the delegate.
  if (f.size() >= 3) {
    if (auto d = gridDelegate()) {
      auto data = kvxNineCellData::initwithCellData(entry);
      // For "kvxMoreSet.png|设置|3227" the record gets cmdid 3227, the middle field as text and the
      // whole entry as cmdparam. The grid argument is null because the choice came from the list.
      data->cmdid = ns::textIntegerValue(f[2]);
      data->text = f[1];
      data->cmdparam = entry;
      d->kvxNineGridView_clickCellData(nullptr, data);
    }
  }
  hideMoreBar();
}

void kvxToolbarMoreView::hideMoreBar() {
  // Further taps during the slide-out must not post the notification again.
  if (removed_) return;
  auto keep = shared_from_this();
  // The completion holds the panel weakly, so a pending animation does not prolong its life.
  std::weak_ptr<ns::Object> weak = keep;
  ui::View* v = content();
  const bool bottom = (nPosition & 1) != 0;
  ui::View::animate(
      0.2,
      [v, bottom] {
        if (!v) return;
        cg::Rect f = v->frame();
        // Mirrors slideIn: bottom content sinks to its lower edge as it shrinks, while other
        // content folds up towards its top.
        if (bottom) f.origin.y += std::trunc(f.size.height);
        f.size.height = 0;
        v->setFrame(f);
      },
      [weak](bool) {
        if (auto self = std::dynamic_pointer_cast<kvxToolbarMoreView>(weak.lock())) self->RemoveView();
      });
  removed_ = true;
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_HiddenMoreView, ns::Value(keep));
}

void kvxToolbarMoreView::RemoveView() {
  auto keep = shared_from_this();  // the superview may hold the last reference
  // Cleared so that the same panel can be added again; layoutSubviews and hideMoreBar would
  // otherwise return at once.
  removed_ = false;
  removeFromSuperview();
}

void kvxToolbarMoreView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  cg::Point p = (*touches.begin())->locationInView(this);
  // The content frame starts below the title, so a tap on the title strip counts as outside.
  // Without content, a tap anywhere hides the panel.
  if (ui::View* c = content(); c && c->frame().contains(p)) return;
  hideMoreBar();
}

void kvxToolbarMoreView::kvxNineGridView_clickCellData(kvxUINineGridView* grid, const kvxNineCellDataPtr& data) {
  auto keep = shared_from_this();
  // Listeners hear of the hiding before the delegate gets the choice; in didSelectRow the order is
  // the reverse.
  hideMoreBar();
  if (auto d = gridDelegate()) d->kvxNineGridView_clickCellData(grid, data);
}
