/*
 * Shows a data source's rows in a scrolling table, keeping cells only for rows in view and reusing
 * those that leave it. rebuildGeometry turns the counts and heights it is given into section and
 * row offsets; index path lookups, rectangles and tile read those offsets, so they must be rebuilt
 * before tiling after a change. tile compares the visible rectangle with visible_, sends departing
 * cells to the pool and asks for the missing ones. Scrolling, layout, reloads and batched updates
 * end in tile. Selection, editing and swipe state are held by index path in the table and copied
 * onto cells.
 */
#include "TableView.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"

namespace ui {

using cg::Rect;

namespace {
// A section's header or footer the table makes when its delegate gives none: a box, with
// the section's title when it has one.
class MadeSectionView : public View {
 public:
  // Kept beside the label so that tile can compare it with the current title after a reload and
  // decide whether the box can be taken again.
  std::optional<std::string> title;
};

// Raising a view that is already on top would mark its parent for another layout pass.
void raise(View& parent, View* v) {
  if (!parent.subviews().empty() && parent.subviews().back().get() != v) parent.bringSubviewToFront(v);
}
// Puts the views on top of every other subview, in the given order. Moving a subview
// asks for layout, so views already there in that order are left alone: a layout pass
// that re-raised them would schedule the next pass for ever.
void raiseInOrder(View& parent, const std::vector<View*>& top) {
  const auto& subs = parent.subviews();
  // Compares top with the tail of the subview list. With subviews a, b, h0, h1, x and top h0, h1,
  // x the offset is 5 - 3 = 2, so h0, h1 and x are found in place and nothing moves.
  bool inPlace = subs.size() >= top.size();
  for (size_t i = 0; inPlace && i < top.size(); ++i)
    inPlace = subs[subs.size() - top.size() + i].get() == top[i];
  if (inPlace) return;
  // Each call brings one view to the front, so going through the list in order leaves its last
  // view topmost.
  for (View* v : top) parent.bringSubviewToFront(v);
}
}  // namespace

// --- cell ---

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
  setBackgroundColor(cg::Color::white());
}

// The content view is made on first use, so a cell that only draws its own content carries no
// extra view. The accessors below call this before adding their part to content_.
void TableViewCell::ensureContent() {
  if (content_) return;
  content_ = std::make_shared<View>(bounds());
  // No background colour, so that the cell's background and selection views, which lie underneath,
  // show through.
  content_->setBackgroundColor(std::nullopt);
  addSubview(content_);
}

View* TableViewCell::contentView() {
  ensureContent();
  return content_.get();
}

Label* TableViewCell::textLabel() {
  ensureContent();
  // Made once and then handed out again; its frame is set in layoutSubviews, so a caller should
  // not rely on a frame it sets itself.
  if (!text_) {
    text_ = std::make_shared<Label>();
    text_->setFont(cg::Font::systemFont(17));
    text_->setBackgroundColor(std::nullopt);
    content_->addSubview(text_);
  }
  return text_.get();
}

Label* TableViewCell::detailTextLabel() {
  // The Default style has no second label, so callers must be ready for null here. textLabel has
  // no such case.
  if (style_ == TableViewCellStyle::Default) return nullptr;
  ensureContent();
  if (!detail_) {
    detail_ = std::make_shared<Label>();
    detail_->setFont(cg::Font::systemFont(style_ == TableViewCellStyle::Subtitle ? 12 : 15));
    detail_->setTextColor(cg::Color::gray());
    detail_->setBackgroundColor(std::nullopt);
    if (style_ == TableViewCellStyle::Value1) detail_->setTextAlignment(cg::TextAlignment::Right);
    content_->addSubview(detail_);
  }
  return detail_.get();
}

// An image view without an image may exist: layoutSubviews gives it room only once it holds one,
// so asking for it does not shift the text.
ImageView* TableViewCell::imageView() {
  ensureContent();
  if (!image_) {
    image_ = std::make_shared<ImageView>();
    content_->addSubview(image_);
  }
  return image_.get();
}

void TableViewCell::setBackgroundView(ViewPtr v) {
  if (background_) background_->removeFromSuperview();
  background_ = std::move(v);
  // Index 0 puts it under everything else, including a selection view that is already shown.
  if (background_) insertSubview(background_, 0);
  setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(ViewPtr v) {
  if (selectedBackground_) selectedBackground_->removeFromSuperview();
  selectedBackground_ = std::move(v);
  // Runs the selection logic again with the state unchanged, so a selected cell shows the new view
  // at once. If v is null, setSelected makes the default grey view when one is needed.
  setSelected(selected_);
}

// The one place that shows or hides the selection view. What is shown follows showsSelection(),
// not the argument alone, which lets setHighlighted reuse this method.
void TableViewCell::setSelected(bool s, bool) {
  selected_ = s;
  const bool show = showsSelection();
  if (show) {
    if (!selectedBackground_) {
      selectedBackground_ = std::make_shared<View>();
      selectedBackground_->setBackgroundColor(cg::Color::white(0.85));
    }
    // Just above the background view when there is one, otherwise at the bottom. Either way it
    // stays below the content view, so the labels remain visible on it.
    if (!selectedBackground_->superview()) insertSubview(selectedBackground_, background_ ? 1 : 0);
    selectedBackground_->setFrame(bounds());
  } else if (selectedBackground_) {
    selectedBackground_->removeFromSuperview();
  }
  if (text_) text_->setHighlighted(show);
  if (detail_) detail_->setHighlighted(show);
}

void TableViewCell::setHighlighted(bool h, bool animated) {
  // Stored before setSelected runs, and selected_ is passed on as it is, so that ending a
  // highlight does not change the selection.
  highlighted_ = h;
  setSelected(selected_, animated);
}

void TableViewCell::setEditing(bool e, bool) {
  editing_ = e;
  setNeedsLayout();
}

void TableViewCell::layoutSubviews() {
  // The arrow or tick is drawn by the cell: a changed type is drawn again.
  if (accessoryType != drawnAccessoryType_) {
    drawnAccessoryType_ = accessoryType;
    setNeedsDisplay();
  }
  Rect b = bounds();
  if (background_) background_->setFrame(b);
  if (selectedBackground_) selectedBackground_->setFrame(b);
  // Worked example: a cell 320 wide, editing, with a disclosure arrow and no accessory view, has
  // left 38 and accessory 33. The content view is then 320 - 38 - 33 = 249 wide, starting at 38.
  double left = editing_ ? 38 : 0;
  double accessory = (accessoryView ? accessoryView->frame().width() + 15 : 0) +
                     (accessoryType != TableViewCellAccessoryType::None && !accessoryView ? 33 : 0);
  if (accessoryView) {
    // accessoryView is a plain field that can be assigned at any time, so it is put into the cell
    // here, at the first layout after the assignment.
    if (accessoryView->superview().get() != this) addSubview(accessoryView);
    Rect f = accessoryView->frame();
    // Centred vertically, 15 points from the right edge: a view 50 wide in a cell 320 wide starts
    // at 255. The 65 points it takes up are what accessory reserves above.
    accessoryView->setFrame(Rect(b.width() - f.width() - 15, (b.height() - f.height()) / 2, f.width(), f.height()));
  }
  if (content_) {
    content_->setFrame(Rect(left, 0, std::max(0.0, b.width() - left - accessory), b.height()));
    // x is the running left edge inside the content view. An image moves it on by its width plus
    // 15, and the text takes what is left up to a 15 point right margin.
    double x = 15 + static_cast<double>(indentationLevel) * indentationWidth;
    Rect cb = content_->bounds();
    if (image_ && image_->image()) {
      cg::Size s = image_->image()->size();
      image_->setFrame(Rect(x, (cb.height() - s.height) / 2, s.width, s.height));
      x += s.width + 15;
    }
    // Kept at zero or more, since deep indentation or a wide image can use up the whole width of a
    // narrow cell.
    double w = std::max(0.0, cb.width() - x - 15);
    // The two-line layout needs both labels. If only the main label has been made, the last branch
    // gives it the full height instead.
    if (style_ == TableViewCellStyle::Subtitle && text_ && detail_) {
      text_->setFrame(Rect(x, cb.height() * 0.12, w, cb.height() * 0.45));
      detail_->setFrame(Rect(x, cb.height() * 0.55, w, cb.height() * 0.35));
    } else if ((style_ == TableViewCellStyle::Value1 || style_ == TableViewCellStyle::Value2) && detail_) {
      if (text_) text_->setFrame(Rect(x, 0, w / 2, cb.height()));
      detail_->setFrame(Rect(x + w / 2, 0, w / 2, cb.height()));
    } else if (text_) {
      text_->setFrame(Rect(x, 0, w, cb.height()));
    }
  }
  if (actionsView_) {
    Rect f = actionsView_->frame();
    // The swipe buttons stay at the right edge with their own width and follow the cell when it is
    // resized. They cover the content, which is not moved aside.
    actionsView_->setFrame(Rect(b.width() - f.width(), 0, f.width(), b.height()));
    raise(*this, actionsView_.get());
  }
}

void TableViewCell::drawRect(const Rect& r) {
  auto* ctx = cg::currentContext();
  // The base's drawRect marks the cell as drawing nothing: only then is it called.
  if (!ctx || accessoryView || accessoryType == TableViewCellAccessoryType::None) return View::drawRect(r);
  Rect b = bounds();
  ctx->setStrokeColor(cg::Color::white(0.6));
  ctx->setLineWidth(2);
  if (accessoryType == TableViewCellAccessoryType::DisclosureIndicator) {
    double x = b.width() - 20, y = b.height() / 2;
    // Points are taken in pairs, one line each, so the tip is listed twice. In a cell of 320 by
    // 44, x is 300 and y is 22: the lines run (296,16) to (302,22) and (302,22) to (296,28).
    ctx->strokeLineSegments({{x - 4, y - 6}, {x + 2, y}, {x + 2, y}, {x - 4, y + 6}});
  } else if (accessoryType == TableViewCellAccessoryType::Checkmark) {
    double x = b.width() - 25, y = b.height() / 2;
    // In the tint the cell or its table sets (the system blue otherwise).
    ctx->setStrokeColor(tintColor().value_or(cg::Color::rgb255(0, 122, 255)));
    ctx->strokeLineSegments({{x, y}, {x + 4, y + 5}, {x + 4, y + 5}, {x + 12, y - 6}});
  }
}

// --- table ---

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
  setBackgroundColor(style == TableViewStyle::Grouped ? cg::Color::rgb255(239, 239, 244) : cg::Color::white());
  alwaysBounceVertical = true;
  if (style == TableViewStyle::Grouped) sectionHeaderHeight = sectionFooterHeight = 10;
}

TableView::~TableView() = default;

void TableView::setTableDelegate(std::weak_ptr<TableViewDelegate> d) {
  tableDelegate_ = d;
  // The scrolling delegate is the same object seen through its base type. It is set before the
  // reload because rebuildGeometry asks the table delegate for heights.
  setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
  reloadData();
}

void TableView::setBackgroundView(ViewPtr v) {
  if (background_) background_->removeFromSuperview();
  background_ = std::move(v);
  if (background_) insertSubview(background_, 0);
  setNeedsLayout();
}

void TableView::setTableHeaderView(ViewPtr v) {
  if (header_) header_->removeFromSuperview();
  header_ = std::move(v);
  if (header_) addSubview(header_);
  // The header's height is the offset of the first section, so all the section tops have to be
  // computed again. A header resized later shifts the rows only at the next rebuild.
  rebuildGeometry();
  setNeedsLayout();
}

void TableView::setTableFooterView(ViewPtr v) {
  if (footer_) footer_->removeFromSuperview();
  footer_ = std::move(v);
  if (footer_) addSubview(footer_);
  rebuildGeometry();
  setNeedsLayout();
}

void TableView::registerClass(const std::string& id, CellFactory factory) { factories_[id] = std::move(factory); }

// Takes the cell out of the pool and hands it over. It was reset when it went in, by enqueue, so
// nothing is reset here; null means that the caller has to make one.
TableViewCellPtr TableView::dequeueReusableCellWithIdentifier(const std::string& id) {
  auto it = pool_.find(id);
  if (it == pool_.end() || it->second.empty()) return nullptr;
  auto c = it->second.back();
  it->second.pop_back();
  return c;
}

// Unlike the overload above, this one does not return null: it tries the pool, then the registered
// factory, then falls back to a plain cell. A factory that returns null is treated as if there
// were none.
TableViewCellPtr TableView::dequeueReusableCellWithIdentifier(const std::string& id, const IndexPath&) {
  if (auto c = dequeueReusableCellWithIdentifier(id)) return c;
  auto f = factories_.find(id);
  if (f != factories_.end() && f->second)
    if (auto c = f->second(id)) return c;
  ns::logLine("ui: no cell registered for identifier " + id + "; a plain cell stands in");
  return std::make_shared<TableViewCell>(TableViewCellStyle::Default, id);
}

int64_t TableView::numberOfRowsInSection(int64_t s) const {
  return s >= 0 && s < numberOfSections() ? sections_[static_cast<size_t>(s)].rows() : 0;
}

bool TableView::isValid(const IndexPath& ip) const {
  return ip.section >= 0 && ip.section < numberOfSections() && ip.row >= 0 && ip.row < numberOfRowsInSection(ip.section);
}

// The delegate's answer wins, with negative heights raised to zero; rowHeight is used when there
// is no delegate or it gives no value.
double TableView::rowHeightFor(const IndexPath& ip) {
  if (auto d = tableDelegate())
    if (auto h = d->heightForRowAtIndexPath(*this, ip)) return std::max(0.0, *h);
  return rowHeight;
}

// Asks for every section and row up front, so a delegate's heightForRowAtIndexPath runs once per
// row of the whole table, not just for the visible ones. It replaces sections_ but leaves cells
// and their frames alone; tile places them afterwards.
void TableView::rebuildGeometry() {
  auto ds = dataSource();
  auto d = tableDelegate();
  double y = header_ ? header_->frame().height() : 0;
  int64_t n = ds ? std::max<int64_t>(0, ds->numberOfSectionsInTableView(*this)) : 0;
  sections_.assign(static_cast<size_t>(n), Section());
  for (int64_t s = 0; s < n; ++s) {
    auto& sec = sections_[static_cast<size_t>(s)];
    sec.top = y;
    std::optional<double> hh = d ? d->heightForHeaderInSection(*this, s) : std::nullopt;
    std::optional<double> fh = d ? d->heightForFooterInSection(*this, s) : std::nullopt;
    bool grouped = style_ == TableViewStyle::Grouped;
    // A height from the delegate comes first, even zero. Otherwise a grouped table gives each
    // section the default height, while a plain one gives it only to sections with a title and 0
    // to the rest.
    sec.headerHeight = std::max(0.0, hh ? *hh : (grouped || ds->titleForHeaderInSection(*this, s)) ? sectionHeaderHeight : 0);
    sec.footerHeight = std::max(0.0, fh ? *fh : (grouped || ds->titleForFooterInSection(*this, s)) ? sectionFooterHeight : 0);
    int64_t rows = std::max<int64_t>(0, ds->numberOfRowsInSection(*this, s));
    // One entry more than there are rows, measured from the top of the first row. Three rows of 44
    // give 0, 44, 88, 132: row r spans entries r to r + 1, and the last entry is the height of all
    // rows.
    sec.rowTops.resize(static_cast<size_t>(rows) + 1);
    double ry = 0;
    for (int64_t r = 0; r < rows; ++r) {
      sec.rowTops[static_cast<size_t>(r)] = ry;
      ry += rowHeightFor({s, r});
    }
    sec.rowTops[static_cast<size_t>(rows)] = ry;
    y += sec.height();
  }
  if (footer_) y += footer_->frame().height();
  // The height runs from the table header to the table footer. The width is that of the bounds, so
  // the content does not scroll sideways.
  setContentSize({bounds().width(), y});
}

Rect TableView::rectForSection(int64_t s) const {
  if (s < 0 || s >= numberOfSections()) return Rect();
  auto& sec = sections_[static_cast<size_t>(s)];
  return Rect(0, sec.top, bounds().width(), sec.height());
}

Rect TableView::rectForHeaderInSection(int64_t s) const {
  if (s < 0 || s >= numberOfSections()) return Rect();
  auto& sec = sections_[static_cast<size_t>(s)];
  return Rect(0, sec.top, bounds().width(), sec.headerHeight);
}

Rect TableView::rectForFooterInSection(int64_t s) const {
  if (s < 0 || s >= numberOfSections()) return Rect();
  auto& sec = sections_[static_cast<size_t>(s)];
  return Rect(0, sec.top + sec.headerHeight + sec.rowsHeight(), bounds().width(), sec.footerHeight);
}

// An empty rectangle stands for a path the table does not have. The height is the difference of
// two neighbouring row tops, so it agrees with what rebuildGeometry stored rather than asking the
// delegate again.
Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) const {
  if (!isValid(ip)) return Rect();
  auto& sec = sections_[static_cast<size_t>(ip.section)];
  double top = sec.top + sec.headerHeight + sec.rowTops[static_cast<size_t>(ip.row)];
  return Rect(0, top, bounds().width(), sec.rowTops[static_cast<size_t>(ip.row) + 1] - sec.rowTops[static_cast<size_t>(ip.row)]);
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& r) const {
  std::vector<IndexPath> out;
  double y0 = r.minY(), y1 = r.maxY();
  // Sections lie in ascending order, so a binary search finds the first one whose bottom is below
  // y0. Only the vertical extent of r is used; its x and width play no part.
  auto first = std::upper_bound(sections_.begin(), sections_.end(), y0,
                                [](double y, const Section& s) { return y < s.top + s.height(); });
  for (auto it = first; it != sections_.end() && it->top < y1; ++it) {
    int64_t s = it - sections_.begin();
    double base = it->top + it->headerHeight;
    if (it->rows() == 0) continue;
    auto& t = it->rowTops;
    // The first row whose bottom is below y0.
    auto lo = std::upper_bound(t.begin() + 1, t.end(), y0 - base);
    for (auto rt = lo; rt != t.end() && *(rt - 1) + base < y1; ++rt) {
      int64_t row = (rt - t.begin()) - 1;
      // Rows of zero height are left out, so no cell is asked for on their behalf.
      if (*rt > *(rt - 1)) out.push_back({s, row});
    }
  }
  return out;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(cg::Point p) const {
  // A sliver 0.001 high finds the row at this height. The contains test then rejects a point
  // beside the table, or one just above a row that only the sliver reaches.
  auto v = indexPathsForRowsInRect(Rect(p.x, p.y, 1, 0.001));
  if (v.empty() || !rectForRowAtIndexPath(v[0]).contains(p)) return std::nullopt;
  return v[0];
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* c) const {
  for (auto& [ip, cell] : visible_)
    if (cell.get() == c) return ip;
  return std::nullopt;
}

// Null for a row that is out of view, even when the row exists. Callers that change a row's state
// must therefore also record it in the table, as selected_ does.
TableViewCellPtr TableView::cellForRowAtIndexPath(const IndexPath& ip) const {
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<TableViewCellPtr> TableView::visibleCells() const {
  std::vector<TableViewCellPtr> v;
  for (auto& [ip, c] : visible_) v.push_back(c);
  return v;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> v;
  for (auto& [ip, c] : visible_) v.push_back(ip);
  return v;
}

View* TableView::headerViewForSection(int64_t s) const {
  auto it = headers_.find(s);
  return it == headers_.end() ? nullptr : it->second.get();
}

View* TableView::footerViewForSection(int64_t s) const {
  auto it = footers_.find(s);
  return it == footers_.end() ? nullptr : it->second.get();
}

// Ends a cell's time on a row. With park set the cell stays a subview and is also put in the pool,
// so a reload can claim it again without taking it off; releaseParked removes those left over.
void TableView::enqueue(const IndexPath& ip, TableViewCellPtr cell, bool park) {
  if (!cell) return;
  if (park) parked_.push_back(cell);
  else cell->removeFromSuperview();
  // The delegate is told before prepareForReuse, while the cell still has the contents of the row
  // it showed.
  if (auto d = tableDelegate()) d->didEndDisplayingCell(*this, *cell, ip);
  // Without this a cell reused for another row would still carry the swipe buttons of the old one.
  if (cell->actionsView_) {
    cell->actionsView_->removeFromSuperview();
    cell->actionsView_.reset();
  }
  cell->setHighlighted(false);
  cell->setSelected(false);
  cell->prepareForReuse();
  // A cell with an empty identifier is not pooled, since no row could ask for it by name; it is
  // dropped once nothing else holds it.
  if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(std::move(cell));
}

void TableView::releaseParked() {
  // Parked cells not asked for again leave the table.
  auto parked = std::move(parked_);
  parked_.clear();
  for (auto& c : parked) {
    // A parked cell may have been dequeued and placed on a row again, in which case it must stay.
    // The others are taken off the table but remain in the pool.
    const bool shown = std::any_of(visible_.begin(), visible_.end(), [&](auto& v) { return v.second == c; });
    if (!shown && c->superview().get() == this) c->removeFromSuperview();
  }
}

void TableView::releaseParkedSectionViews() {
  for (auto* views : {&parkedHeaders_, &parkedFooters_}) {
    auto left = std::move(*views);
    views->clear();
    for (auto& [s, v] : left)
      if (v->superview().get() == this) v->removeFromSuperview();
  }
}

void TableView::recycleAll(bool park) {
  // Moved out first, so that delegate calls made from enqueue find no visible cells rather than a
  // half-emptied map.
  auto v = std::move(visible_);
  visible_.clear();
  // Parked last row first: the pool gives its last cell first, so the rows, asked for in
  // order, get the cells they had.
  if (park) {
    for (auto it = v.rbegin(); it != v.rend(); ++it) enqueue(it->first, it->second, true);
  } else {
    for (auto& [ip, c] : v) enqueue(ip, c);
  }
  // A section view the table made (a plain box, perhaps titled) stays in place for the
  // tile that follows a reload, which takes it again for the same title: a reload every
  // few seconds (quotes) would otherwise make them anew and draw them again each time.
  for (auto [views, kept] : {std::pair{&headers_, &parkedHeaders_}, std::pair{&footers_, &parkedFooters_}}) {
    for (auto& [s, v] : *views) {
      if (park && dynamic_cast<MadeSectionView*>(v.get())) (*kept)[s] = v;
      else v->removeFromSuperview();
    }
    views->clear();
  }
  swiped_.reset();
}

// Brings a cell in line with the table's state for this row: frame, selection and editing. tile
// runs it for every visible row on each pass, so a cell that was out of view catches up when it
// returns.
void TableView::configureCell(const TableViewCellPtr& cell, const IndexPath& ip) {
  Rect r = rectForRowAtIndexPath(ip);
  bool sep = separatorStyle != TableViewCellSeparatorStyle::None;
  // With separators on, the cell ends half a point above the next row and leaves a gap there: a
  // row of 44 gets a cell of 43.5. The floor at zero covers rows thinner than the gap.
  cell->setFrame(Rect(r.minX(), r.minY(), r.width(), std::max(0.0, r.height() - (sep ? 0.5 : 0))));
  cell->setSelected(selected_.count(ip) > 0);
  // Only on a change, because setEditing asks for layout each time it is called.
  if (cell->isEditing() != editing_) cell->setEditing(editing_);
}

void TableView::reloadData() {
  // Cells are recycled while visible_ still has their old paths, before the geometry changes.
  // Parking them lets the tile pass below pick the same ones up again.
  recycleAll(true);
  selected_.clear();
  rebuildGeometry();
  // New data may bring other index titles.
  buildSectionIndex();
  setContentOffset(contentOffset());  // kept inside the new content
  setNeedsLayout();
  // Called directly, so the rows are in place when reloadData returns, rather than at the next
  // layout pass.
  tile();
}

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  // A new width is taken over without asking for heights again. Row heights that depend on the
  // width need a reload.
  if (std::fabs(contentSize().width - bounds().width()) > 0.5) setContentSize({bounds().width(), contentSize().height});
  tile();
}

void TableView::contentOffsetChanged() { tile(); }

// The central pass: rows first, then section headers and footers, then the table's own views, and
// last the stacking order. It relies on sections_ matching the data source, since the paths it
// asks for come from there.
void TableView::tile() {
  // The data source, the delegate and the views changed below can lead back here, for instance by
  // scrolling. Such a nested call returns at once instead of changing visible_ under the loops of
  // the outer one.
  if (inTile_) return;
  auto ds = dataSource();
  if (!ds) {
    releaseParkedSectionViews();
    return releaseParked();
  }
  inTile_ = true;
  if (!swipe_) {
    // Made here and not in the constructor, because shared_from_this needs an owning shared_ptr.
    // The handler holds a weak pointer: the table owns the recognizer, so a strong one would keep
    // the table alive for ever.
    std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
    swipe_ = std::make_shared<SwipeGestureRecognizer>([weak](GestureRecognizer& g) {
      auto self = weak.lock();
      if (!self || g.state() != GestureState::Ended) return;
      auto* table = static_cast<TableView*>(self.get());
      if (auto ip = table->indexPathForRowAtPoint(g.locationInView(table))) table->showSwipeActions(*ip);
    });
    swipe_->direction = SwipeLeft;
    swipe_->cancelsTouchesInView = true;
    addGestureRecognizer(swipe_);
  }
  Rect vis = bounds();
  auto wanted = indexPathsForRowsInRect(vis);
  std::set<IndexPath> want(wanted.begin(), wanted.end());
  // Collected as copies first, since erasing from visible_ while looping over it would break the
  // loop. These cells are pooled before new rows are asked for, so a row scrolling in can reuse
  // one that has just left.
  std::vector<std::pair<IndexPath, TableViewCellPtr>> gone;
  for (auto& [ip, c] : visible_)
    if (!want.count(ip)) gone.emplace_back(ip, c);
  for (auto& [ip, c] : gone) {
    visible_.erase(ip);
    enqueue(ip, c);
  }
  auto d = tableDelegate();
  for (auto& ip : wanted) {
    auto it = visible_.find(ip);
    // A row that was already visible is only placed again; the data source is not asked. Changed
    // contents therefore appear only after a reload of the row.
    if (it != visible_.end()) {
      configureCell(it->second, ip);
      continue;
    }
    auto cell = ds->cellForRowAtIndexPath(*this, ip);
    if (!cell) {
      ns::logLine("ui: the data source gave no cell; an empty cell stands in");
      cell = std::make_shared<TableViewCell>();
    }
    // Counts distinct cells, not uses: a cell that comes back from the pool has the mark set and
    // is not counted again.
    if (!cell->everDisplayed_) {
      cell->everDisplayed_ = true;
      ++cellsCreated_;
    }
    configureCell(cell, ip);
    // A parked cell asked for again is still here: it keeps its place (taken off and put
    // back, the whole row would be drawn again).
    if (cell->superview().get() != this) insertSubview(cell, background_ ? 1 : 0);
    // Entered before the delegate is told, so that cellForRowAtIndexPath finds the cell from
    // within willDisplayCell.
    visible_[ip] = cell;
    if (d) d->willDisplayCell(*this, *cell, ip);
  }
  // Must come after the loop above: only then is it known which parked cells were claimed.
  releaseParked();
  // Section headers and footers; plain tables keep the header of the top section pinned.
  std::set<int64_t> visHeaders, visFooters;
  std::vector<View*> onTop;  // pinned headers, then the section index
  for (int64_t s = 0; s < numberOfSections(); ++s) {
    auto& sec = sections_[static_cast<size_t>(s)];
    if (sec.top > vis.maxY() || sec.top + sec.height() < vis.minY()) continue;
    // Picks the view in order: the delegate's own, then the box kept from before a reload if its
    // title is unchanged, then a new box. It runs only when the section has no view yet, so the
    // delegate is not asked on every scroll step.
    auto makeView = [&](bool header) -> ViewPtr {
      ViewPtr v = d ? (header ? d->viewForHeaderInSection(*this, s) : d->viewForFooterInSection(*this, s)) : nullptr;
      if (v) return v;
      auto title = header ? ds->titleForHeaderInSection(*this, s) : ds->titleForFooterInSection(*this, s);
      auto& kept = header ? parkedHeaders_ : parkedFooters_;
      if (auto it = kept.find(s); it != kept.end()) {
        // The cast holds because recycleAll parks only views it has found to be of this type.
        auto made = std::static_pointer_cast<MadeSectionView>(it->second);
        kept.erase(it);
        if (made->title == title && made->superview().get() == this) return made;
        made->removeFromSuperview();
      }
      auto box = std::make_shared<MadeSectionView>();
      box->title = title;
      box->setBackgroundColor(style_ == TableViewStyle::Plain ? std::optional(cg::Color::white(0.95)) : std::nullopt);
      if (title) {
        auto l = std::make_shared<Label>(Rect(15, 0, bounds().width() - 30, header ? sec.headerHeight : sec.footerHeight));
        l->setText(*title);
        l->setFont(cg::Font::systemFont(style_ == TableViewStyle::Plain ? 15 : 13));
        l->setTextColor(cg::Color::white(0.4));
        l->setBackgroundColor(std::nullopt);
        l->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        box->addSubview(l);
      }
      return box;
    };
    if (sec.headerHeight > 0) {
      visHeaders.insert(s);
      auto& h = headers_[s];
      if (!h) {
        h = makeView(true);
        if (h->superview().get() != this) addSubview(h);
      }
      double y = sec.top;
      // Example: a section at 100, 300 high with a header of 30, no inset. Scrolled to 250, the
      // header sits at 250; scrolled to 390, it stops at 370, so the next section at 400 pushes it
      // out. The inner max keeps the upper limit from falling below the lower, as std::clamp
      // requires.
      if (style_ == TableViewStyle::Plain)
        y = std::clamp(vis.minY() + contentInset().top, sec.top, std::max(sec.top, sec.top + sec.height() - sec.headerHeight));
      h->setFrame(Rect(0, y, bounds().width(), sec.headerHeight));
      onTop.push_back(h.get());
    }
    if (sec.footerHeight > 0) {
      visFooters.insert(s);
      auto& f = footers_[s];
      if (!f) {
        f = makeView(false);
        if (f->superview().get() != this) addSubview(f);
      }
      f->setFrame(rectForFooterInSection(s));
    }
  }
  // What is left belongs to sections now out of view, or was replaced by a view from the delegate.
  releaseParkedSectionViews();
  // Section views out of sight are dropped, not pooled: when the section returns, makeView
  // supplies one again.
  for (auto it = headers_.begin(); it != headers_.end();) {
    if (!visHeaders.count(it->first)) {
      it->second->removeFromSuperview();
      it = headers_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = footers_.begin(); it != footers_.end();) {
    if (!visFooters.count(it->first)) {
      it->second->removeFromSuperview();
      it = footers_.erase(it);
    } else {
      ++it;
    }
  }
  if (header_) header_->setFrame(Rect(0, 0, bounds().width(), header_->frame().height()));
  if (footer_) {
    // Directly below the last section, or below the table header when there are no sections.
    double y = sections_.empty() ? (header_ ? header_->frame().height() : 0)
                                 : sections_.back().top + sections_.back().height();
    footer_->setFrame(Rect(0, y, bounds().width(), footer_->frame().height()));
  }
  if (background_) background_->setFrame(bounds());
  // While there is no index, each pass asks the data source again, so titles that turn up later
  // are shown without a reload.
  if (!indexView_ || indexView_->subviews().empty()) buildSectionIndex();
  if (indexView_) {
    // Placed in content coordinates at the top of the visible part, so it moves along with
    // scrolling and seems to stand still at the right edge.
    indexView_->setFrame(Rect(vis.maxX() - 20, vis.minY(), 20, vis.height()));
    onTop.push_back(indexView_.get());
  }
  raiseInOrder(*this, onTop);
  // Reached by every path that set the flag. A return added in between would leave it set, and the
  // table would stop tiling.
  inTile_ = false;
}

void TableView::buildSectionIndex() {
  auto ds = dataSource();
  if (!ds) return;
  auto titles = ds->sectionIndexTitlesForTableView(*this);
  if (titles.empty()) {
    if (indexView_) indexView_->removeFromSuperview();
    indexView_.reset();
    return;
  }
  if (!indexView_) {
    indexView_ = std::make_shared<View>();
    addSubview(indexView_);
  }
  indexView_->setBackgroundColor(sectionIndexBackgroundColor);
  // Works on a copy of the list, because each removal changes the parent's own list.
  for (auto& v : std::vector<ViewPtr>(indexView_->subviews())) v->removeFromSuperview();
  // At most 16 points a title, less when they would not fit, and the whole column is centred. With
  // 26 titles in a height of 480, h is 16 and top is (480 - 416) / 2 = 32; in a height of 260, h
  // is 10 and top is 0.
  double h = std::min(16.0, bounds().height() / static_cast<double>(titles.size()));
  double top = (bounds().height() - h * static_cast<double>(titles.size())) / 2;
  for (size_t i = 0; i < titles.size(); ++i) {
    auto b = std::make_shared<Button>(Rect(0, top + h * static_cast<double>(i), 20, h));
    // The search symbol is drawn as a magnifier (the font's nearest sign).
    b->setTitle(titles[i] == TableViewIndexSearch ? std::string("\u2315") : titles[i], ControlStateNormal);
    b->setTitleColor(sectionIndexColor, ControlStateNormal);
    b->titleLabel()->setFont(cg::Font::systemFont(11));
    std::string t = titles[i];
    b->addTarget(this, [this, t, i](Control&, const Event*) {
      auto ds2 = dataSource();
      if (!ds2) return;
      int64_t s = ds2->sectionForSectionIndexTitle(*this, t, static_cast<int64_t>(i));
      if (s < 0 || s >= numberOfSections()) return;
      Rect r = rectForSection(s);
      // A section near the end cannot reach the top: with its top at 900 and a largest offset of
      // 700, the table stops at 700.
      cg::Point p{contentOffset().x, std::min(r.minY(), maximumContentOffset().y)};
      setContentOffset(p, false);
    }, ControlEventTouchUpInside);
    indexView_->addSubview(b);
  }
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition pos, bool animated) {
  if (!isValid(ip)) {
    ns::logLine("ui: scroll to a row the table does not have: ignored");
    return;
  }
  Rect r = rectForRowAtIndexPath(ip);
  Rect b = bounds();
  double y = contentOffset().y;
  double top = contentInset().top, bottom = contentInset().bottom;
  switch (pos) {
    case TableViewScrollPosition::Top: y = r.minY() - top; break;
    case TableViewScrollPosition::Middle: y = r.midY() - b.height() / 2; break;
    case TableViewScrollPosition::Bottom: y = r.maxY() - b.height() + bottom; break;
    // Moves only as far as needed, and not at all for a row in full view. Without insets, in a
    // table 480 high at offset 0, a row from 500 to 544 gives 544 - 480 = 64.
    case TableViewScrollPosition::None:
      if (r.minY() < y + top) y = r.minY() - top;
      else if (r.maxY() > y + b.height() - bottom) y = r.maxY() - b.height() + bottom;
      break;
  }
  // Keeps the first and last rows from being pulled past the edges of the content. The inner max
  // covers content shorter than the table, where the largest offset could lie below the smallest.
  y = std::clamp(y, minimumContentOffset().y, std::max(minimumContentOffset().y, maximumContentOffset().y));
  setContentOffset({contentOffset().x, y}, animated);
}

bool TableView::gestureRecognizerShouldBegin(GestureRecognizer& g) {
  // The row swipe only over a row that has swipe buttons: elsewhere the swipe is left to
  // the views around (a paging scroll view the table is a page of).
  if (swipe_ && &g == swipe_.get()) {
    auto ip = indexPathForRowAtPoint(g.locationInView(this));
    return ip && canSwipeRow(*ip);
  }
  // A sideways drag on a table that cannot scroll sideways is left to the row swipe.
  if (&g == panGestureRecognizer()) {
    cg::Point t = panGestureRecognizer()->translationInView(this);
    // The half point matches the tolerance in layoutSubviews, so a content width that was left
    // slightly off does not count as sideways scrolling.
    if (std::fabs(t.x) > std::fabs(t.y) && contentSize().width <= bounds().width() + 0.5) return false;
  }
  return ScrollView::gestureRecognizerShouldBegin(g);
}

// --- updates ---

void TableView::beginUpdates() {
  if (updateDepth_++ == 0) {
    pending_ = Pending();
    countsBefore_.clear();
    // Taken from the table's own geometry, not from the data source, which may already have
    // changed by the time the batch ends. applyUpdates measures the announced changes against
    // these counts.
    for (auto& s : sections_) countsBefore_.push_back(s.rows());
  }
}

void TableView::endUpdates() {
  if (updateDepth_ == 0) return;
  if (--updateDepth_ > 0) return;
  if (!applyUpdates()) return;
}

// Recovers from a batch that does not add up: the reason and a count are kept, and a full reload
// brings the table back in step with the data source. The selection is lost with it.
void TableView::reportMismatch(const std::string& why) {
  updateError_ = why;
  ++updateErrorCount_;
  ns::logLine("ui: table update disagrees with the data source (" + why + "); reloading instead");
  reloadData();
}

// Checks the batch against the data source before touching any cell. Deletions and reloads use the
// numbering from before the batch, insertions the numbering after it. Returns false when there is
// no data source or when the numbers disagree and a reload was done instead.
bool TableView::applyUpdates() {
  auto ds = dataSource();
  Pending p = std::move(pending_);
  pending_ = Pending();
  if (!ds) return false;
  updateError_.clear();
  int64_t oldSections = static_cast<int64_t>(countsBefore_.size());
  int64_t newSections = std::max<int64_t>(0, ds->numberOfSectionsInTableView(*this));
  for (auto s : p.deleteSections)
    if (s < 0 || s >= oldSections) return reportMismatch("deleted section " + std::to_string(s) + " does not exist"), false;
  // Example: 3 sections before, 1 deleted and 2 inserted must leave 3 - 1 + 2 = 4.
  int64_t expectSections = oldSections - static_cast<int64_t>(p.deleteSections.size()) + static_cast<int64_t>(p.insertSections.size());
  if (newSections != expectSections)
    return reportMismatch("sections: " + std::to_string(newSections) + " after the update, " + std::to_string(expectSections) +
                          " expected"), false;
  for (auto s : p.insertSections)
    if (s < 0 || s >= newSections) return reportMismatch("inserted section " + std::to_string(s) + " out of range"), false;
  // Old section of each new section that was neither inserted.
  std::vector<int64_t> oldOf(static_cast<size_t>(newSections), -1);
  {
    // Walks both numberings side by side, skipping inserted sections in the new one and deleted
    // ones in the old. With 3 old sections, 0 deleted and 2 inserted, oldOf becomes 1, 2, -1. The
    // checks above make the survivors equal in number on both sides, so os stays below
    // oldSections.
    int64_t os = 0;
    for (int64_t ns = 0; ns < newSections; ++ns) {
      if (p.insertSections.count(ns)) continue;
      while (os < oldSections && p.deleteSections.count(os)) ++os;
      oldOf[static_cast<size_t>(ns)] = os++;
    }
  }
  std::vector<int64_t> newOf(static_cast<size_t>(oldSections), -1);
  for (int64_t ns = 0; ns < newSections; ++ns)
    if (oldOf[static_cast<size_t>(ns)] >= 0) newOf[static_cast<size_t>(oldOf[static_cast<size_t>(ns)])] = ns;
  for (auto& ip : p.deleteRows) {
    if (ip.section < 0 || ip.section >= oldSections || ip.row < 0 || ip.row >= countsBefore_[static_cast<size_t>(ip.section)])
      return reportMismatch("deleted row " + std::to_string(ip.section) + "/" + std::to_string(ip.row) + " does not exist"), false;
  }
  std::vector<int64_t> newCounts(static_cast<size_t>(newSections));
  for (int64_t s = 0; s < newSections; ++s) newCounts[static_cast<size_t>(s)] = std::max<int64_t>(0, ds->numberOfRowsInSection(*this, s));
  for (auto& ip : p.insertRows) {
    if (ip.section < 0 || ip.section >= newSections || ip.row < 0 || ip.row >= newCounts[static_cast<size_t>(ip.section)])
      return reportMismatch("inserted row " + std::to_string(ip.section) + "/" + std::to_string(ip.row) + " out of range"), false;
  }
  // Each surviving section must end with its old count, less its deleted rows, plus its inserted
  // ones: 5 rows with 2 deleted and 1 inserted must now be 4. A move within a section cancels out;
  // one between sections takes from the first and adds to the second.
  for (int64_t ns = 0; ns < newSections; ++ns) {
    int64_t os = oldOf[static_cast<size_t>(ns)];
    if (os < 0) continue;
    // A reloaded section may come back with any number of rows, so its count is not checked.
    if (p.reloadSections.count(os)) continue;
    int64_t expect = countsBefore_[static_cast<size_t>(os)];
    for (auto& ip : p.deleteRows) expect -= ip.section == os;
    for (auto& ip : p.insertRows) expect += ip.section == ns;
    for (auto& [from, to] : p.moves) {
      expect -= from.section == os;
      expect += to.section == ns;
    }
    if (expect != newCounts[static_cast<size_t>(ns)])
      return reportMismatch("section " + std::to_string(ns) + ": " + std::to_string(newCounts[static_cast<size_t>(ns)]) +
                            " rows after the update, " + std::to_string(expect) + " expected"), false;
  }
  bool structural = !p.insertRows.empty() || !p.deleteRows.empty() || !p.insertSections.empty() ||
                    !p.deleteSections.empty() || !p.moves.empty();
  // Reloads in the same batch need no separate step here, since every visible cell is asked for
  // again anyway. The selection is cleared because its paths could now point at other rows.
  if (structural) {
    // Rows shift, so every visible cell is asked for again (the pool makes that cheap).
    recycleAll();
    selected_.clear();
  } else {
    // Reloads: only the reloaded sections' and rows' cells go back to the pool.
    std::vector<std::pair<IndexPath, TableViewCellPtr>> drop;
    for (auto& [ip, c] : visible_)
      if (p.reloadSections.count(ip.section) || p.reloadRows.count(ip)) drop.emplace_back(ip, c);
    for (auto& [ip, c] : drop) {
      visible_.erase(ip);
      enqueue(ip, c);
      selected_.erase(ip);
    }
    // Their headers and footers are dropped too, so tile asks for them again and picks up new
    // titles. Old and new section numbers are the same in this branch, which makes the lookup by s
    // valid.
    for (auto s : p.reloadSections) {
      if (auto it = headers_.find(s); it != headers_.end()) {
        it->second->removeFromSuperview();
        headers_.erase(it);
      }
      if (auto it = footers_.find(s); it != footers_.end()) {
        it->second->removeFromSuperview();
        footers_.erase(it);
      }
    }
  }
  // New offsets first, then the scroll position is brought within the new content, then the rows
  // are placed by both.
  rebuildGeometry();
  setContentOffset(contentOffset());
  tile();
  return true;
}

void TableView::reloadSections(const std::set<int64_t>& sections, TableViewRowAnimation) {
  beginUpdates();
  pending_.reloadSections.insert(sections.begin(), sections.end());
  endUpdates();
}
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation) {
  beginUpdates();
  pending_.reloadRows.insert(ips.begin(), ips.end());
  endUpdates();
}
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation) {
  beginUpdates();
  pending_.insertRows.insert(ips.begin(), ips.end());
  endUpdates();
}
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation) {
  beginUpdates();
  pending_.deleteRows.insert(ips.begin(), ips.end());
  endUpdates();
}
void TableView::insertSections(const std::set<int64_t>& s, TableViewRowAnimation) {
  beginUpdates();
  pending_.insertSections.insert(s.begin(), s.end());
  endUpdates();
}
void TableView::deleteSections(const std::set<int64_t>& s, TableViewRowAnimation) {
  beginUpdates();
  pending_.deleteSections.insert(s.begin(), s.end());
  endUpdates();
}
void TableView::moveRowAtIndexPath(const IndexPath& from, const IndexPath& to) {
  beginUpdates();
  pending_.moves.emplace_back(from, to);
  endUpdates();
}

// --- selection ---

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  return *selected_.begin();
}

// Selection by the program: the delegate is not told. userSelectRow adds those calls for taps.
void TableView::selectRowAtIndexPath(const IndexPath& ip, bool animated, TableViewScrollPosition pos) {
  if (!isValid(ip)) return;
  if (!allowsMultipleSelection) {
    // Loops over a copy, because deselectRowAtIndexPath erases from selected_.
    for (auto& old : std::set<IndexPath>(selected_))
      if (old != ip) deselectRowAtIndexPath(old, false);
  }
  selected_.insert(ip);
  // A row out of view has no cell to change. Its path in selected_ is enough: configureCell
  // applies it when the row scrolls in.
  if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(true, animated);
  if (pos != TableViewScrollPosition::None) scrollToRowAtIndexPath(ip, pos, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) {
  selected_.erase(ip);
  if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(false, animated);
}

// Handles a tap on a row, in the order the delegate sees it: will select, did deselect for the
// rows given up, then did select. In single selection, tapping the selected row again reports it
// as selected once more.
void TableView::userSelectRow(const IndexPath& ip) {
  if (!isValid(ip)) return;
  // With swipe buttons open, the tap only closes them, whichever row it lands on.
  if (swiped_) {
    hideSwipeActions();
    return;
  }
  if (editing_ ? !allowsSelectionDuringEditing : !allowsSelection) return;
  auto d = tableDelegate();
  // The delegate can refuse the tap by giving no path, or send it to another row; the rest of the
  // method works on target, not on ip.
  std::optional<IndexPath> target = d ? d->willSelectRowAtIndexPath(*this, ip) : std::optional<IndexPath>(ip);
  if (!target || !isValid(*target)) return;
  if (allowsMultipleSelection && selected_.count(*target)) {
    deselectRowAtIndexPath(*target, false);
    if (d) d->didDeselectRowAtIndexPath(*this, *target);
    return;
  }
  if (!allowsMultipleSelection) {
    for (auto& old : std::set<IndexPath>(selected_)) {
      if (old == *target) continue;
      deselectRowAtIndexPath(old, false);
      if (d) d->didDeselectRowAtIndexPath(*this, old);
    }
  }
  selectRowAtIndexPath(*target, false);
  if (d) d->didSelectRowAtIndexPath(*this, *target);
}

TableViewCellPtr TableView::cellAt(cg::Point p, IndexPath* ipOut) const {
  auto ip = indexPathForRowAtPoint(p);
  if (!ip) return nullptr;
  if (ipOut) *ipOut = *ip;
  return cellForRowAtIndexPath(*ip);
}

void TableView::touchesBegan(const TouchSet& t, const Event& e) {
  touchRow_.reset();
  if (t.empty()) return ScrollView::touchesBegan(t, e);
  IndexPath ip;
  auto cell = cellAt(t[0]->locationInView(this), &ip);
  if (!cell) return;
  // Remembered even if the row will not be highlighted, so that lifting the finger still reaches
  // userSelectRow, which closes open swipe buttons or decides on selection by its own rules.
  touchRow_ = ip;
  auto d = tableDelegate();
  bool highlight = !swiped_ && (!d || d->shouldHighlightRowAtIndexPath(*this, ip)) && allowsSelection;
  if (!highlight) return;
  cell->setHighlighted(true);
  if (d) d->didHighlightRowAtIndexPath(*this, ip);
}

// The highlight stays while the finger moves; whether it is still on the same row is checked when
// it lifts.
void TableView::touchesMoved(const TouchSet&, const Event&) {}

void TableView::touchesEnded(const TouchSet& t, const Event&) {
  if (!touchRow_ || t.empty()) return;
  IndexPath ip = *touchRow_;
  // Cleared before userSelectRow, whose delegate calls may reload the table or lead to new
  // touches.
  touchRow_.reset();
  if (auto c = cellForRowAtIndexPath(ip)) c->setHighlighted(false);
  auto now = indexPathForRowAtPoint(t[0]->locationInView(this));
  if (now && *now == ip) userSelectRow(ip);
}

void TableView::touchesCancelled(const TouchSet&, const Event&) {
  if (touchRow_)
    if (auto c = cellForRowAtIndexPath(*touchRow_)) c->setHighlighted(false);
  touchRow_.reset();
}

// --- editing ---

void TableView::setEditing(bool e, bool animated) {
  hideSwipeActions();
  editing_ = e;
  // Only visible cells are told here; the others get the state from configureCell when they come
  // into view.
  for (auto& [ip, c] : visible_) c->setEditing(e, animated);
}

// A row can be swiped unless the data source forbids editing it. Actions from the delegate are
// enough by themselves; without them the data source must be able to commit an edit and the
// delegate, if there is one, must give the Delete style.
bool TableView::canSwipeRow(const IndexPath& ip) {
  auto ds = dataSource();
  if (!ds || !isValid(ip) || editing_) return false;
  if (!ds->canEditRowAtIndexPath(*this, ip).value_or(true)) return false;
  auto d = tableDelegate();
  auto actions = d ? d->editActionsForRowAtIndexPath(*this, ip) : std::vector<TableViewRowActionPtr>{};
  if (actions.empty() && !ds->implementsCommitEditingStyle()) return false;
  if (d && actions.empty() && d->editingStyleForRowAtIndexPath(*this, ip) != TableViewCellEditingStyle::Delete) return false;
  return true;
}

bool TableView::showSwipeActions(const IndexPath& ip) {
  if (!canSwipeRow(ip)) return false;
  // Only one row shows its buttons at a time, so those of another row are taken away first.
  hideSwipeActions();
  auto cell = cellForRowAtIndexPath(ip);
  if (!cell) return false;
  swiped_ = ip;
  showActionButtons(cell, ip);
  return true;
}

void TableView::showActionButtons(const TableViewCellPtr& cell, const IndexPath& ip) {
  auto d = tableDelegate();
  auto actions = d ? d->editActionsForRowAtIndexPath(*this, ip) : std::vector<TableViewRowActionPtr>{};
  if (actions.empty()) {
    std::string title = "Delete";
    if (d)
      if (auto t = d->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, ip)) title = *t;
    std::weak_ptr<View> weak = std::static_pointer_cast<View>(shared_from_this());
    actions.push_back(std::make_shared<TableViewRowAction>(
        TableViewRowAction::Style::Destructive, title, [weak](TableViewRowAction&, const IndexPath& at) {
          auto self = weak.lock();
          if (!self) return;
          auto* table = static_cast<TableView*>(self.get());
          // The buttons go first, while the path still names this row: the commit may delete it
          // and shift the rows after it.
          table->hideSwipeActions();
          if (auto ds = table->dataSource()) ds->commitEditingStyle(*table, TableViewCellEditingStyle::Delete, at);
        }));
  }
  auto box = std::make_shared<View>();
  double x = 0, h = cell->bounds().height();
  std::vector<std::pair<std::shared_ptr<Button>, TableViewRowActionPtr>> buttons;
  for (auto& a : actions) {
    auto b = std::make_shared<Button>();
    b->setTitle(a->title, ControlStateNormal);
    b->setTitleColor(cg::Color::white(), ControlStateNormal);
    b->setBackgroundColor(a->backgroundColor.value_or(a->style == TableViewRowAction::Style::Normal ? cg::Color::gray()
                                                                                                    : cg::Color::red()));
    // At least 74 wide, else the fitted width plus 30. Fitted widths of 30 and 60 give buttons of
    // 74 and 90, so the box is 164 wide and starts at 156 in a cell 320 wide.
    double w = std::max(74.0, b->sizeThatFits({200, h}).width + 30);
    b->setFrame(Rect(x, 0, w, h));
    x += w;
    IndexPath at = ip;
    // Weak, because actionsKeep_ in the table owns the actions. Once other buttons replace them
    // there, a late tap on an old one does nothing unless someone else still holds the action.
    std::weak_ptr<TableViewRowAction> wa = a;
    b->addTarget(this, [wa, at](Control&, const Event*) {
      if (auto act = wa.lock())
        if (act->handler) act->handler(*act, at);
    }, ControlEventTouchUpInside);
    box->addSubview(b);
  }
  box->setFrame(Rect(cell->bounds().width() - x, 0, x, h));
  cell->actionsView_ = box;
  cell->addSubview(box);
  // The buttons keep their actions alive while shown.
  box->setTag(static_cast<int64_t>(actions.size()));
  actionsKeep_ = std::move(actions);
}

void TableView::hideSwipeActions() {
  if (!swiped_) return;
  // Only the visible cell needs clearing: a swiped cell that left the view lost its buttons in
  // enqueue.
  if (auto c = cellForRowAtIndexPath(*swiped_))
    if (c->actionsView_) {
      c->actionsView_->removeFromSuperview();
      c->actionsView_.reset();
    }
  swiped_.reset();
}

bool TableView::userMoveRow(const IndexPath& from, const IndexPath& to) {
  auto ds = dataSource();
  if (!ds || !ds->implementsMoveRow() || !isValid(from)) return false;
  if (!ds->canMoveRowAtIndexPath(*this, from).value_or(true)) return false;
  IndexPath target = to;
  // The delegate may send the row to a different place. Its answer is checked against the table's
  // current rows before the data source is told.
  if (auto d = tableDelegate()) target = d->targetIndexPathForMoveFromRowAtIndexPath(*this, from, to);
  if (!isValid(target)) return false;
  // The data source changes its order first, so the rebuild that follows reads the new one.
  ds->moveRowAtIndexPath(*this, from, target);
  // The user moved it on screen already: the table only follows.
  recycleAll();
  rebuildGeometry();
  tile();
  return true;
}

}  // namespace ui
