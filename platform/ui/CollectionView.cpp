/*
 * Lays out sections of items in lines or columns and keeps views only for what meets the visible
 * bounds. computeLayout() asks the data source and delegate for counts and sizes and fills frames_
 * and supplementary_; tile() then compares those rectangles with the bounds, returns leaving views
 * to the pools and asks the data source for missing ones. A scroll runs just tile(), while reloads
 * and updates compute the layout first. Index queries answer from the last computed layout, not
 * from the data source, which is what lets a batch update compare old counts with new ones.
 */
#include "CollectionView.h"

#include <algorithm>

#include "foundation/Log.h"

namespace ui {

using cg::Rect;

CollectionViewCell::CollectionViewCell(const Rect& frame) : View(frame) {}

// Made on first use and owned by the cell; the returned pointer lives no longer than the cell
// does.
View* CollectionViewCell::contentView() {
  if (!content_) {
    content_ = std::make_shared<View>(bounds());
    content_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(content_);
  }
  return content_.get();
}

void CollectionViewCell::layoutSubviews() {
  if (content_) content_->setFrame(bounds());
}

CollectionView::CollectionView(const Rect& frame, CollectionViewFlowLayout layout)
    : ScrollView(frame), layout_(layout) {
  alwaysBounceVertical = true;
}

// One object serves as scroll delegate and as flow delegate. Item sizes, insets and header sizes
// may now differ, hence the full reload, which also clears the selection.
void CollectionView::setFlowDelegate(std::weak_ptr<CollectionViewDelegateFlowLayout> d) {
  delegate_ = d;
  setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
  reloadData();
}

// Counts come from the last layout, and an unknown section has 0 items. Callers rely on that: with
// a bad section the row test fails before frames_ is indexed.
int64_t CollectionView::numberOfItemsInSection(int64_t s) const {
  return s >= 0 && s < numberOfSections() ? static_cast<int64_t>(frames_[static_cast<size_t>(s)].size()) : 0;
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& ip) const {
  if (ip.row < 0 || ip.row >= numberOfItemsInSection(ip.section)) return Rect();
  return frames_[static_cast<size_t>(ip.section)][static_cast<size_t>(ip.row)];
}

// Walks down the sections with y as the running edge: header, top inset, lines of items, bottom
// inset, footer. While the delegate is being asked, frames_ holds only the finished sections, so a
// callback that queries a later one gets 0 items and an empty frame.
void CollectionView::computeLayout() {
  if (layout_.scrollDirection == CollectionViewScrollDirection::Horizontal) return computeHorizontalLayout();
  auto ds = dataSource_.lock();
  auto d = delegate_.lock();
  frames_.clear();
  supplementary_.clear();
  double width = bounds().width();
  double y = 0;
  int64_t n = ds ? std::max<int64_t>(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
  for (int64_t s = 0; s < n; ++s) {
    cg::EdgeInsets in = layout_.sectionInset;
    if (d)
      if (auto v = d->insetForSectionAtIndex(*this, s)) in = *v;
    cg::Size hs = layout_.headerReferenceSize, fs = layout_.footerReferenceSize;
    if (d) {
      if (auto v = d->referenceSizeForHeaderInSection(*this, s)) hs = *v;
      if (auto v = d->referenceSizeForFooterInSection(*this, s)) fs = *v;
    }
    // Headers and footers span the full width here; only the height of their reference size
    // counts.
    Rect header(0, y, width, hs.height);
    y += hs.height + in.top;
    int64_t items = std::max<int64_t>(0, ds->numberOfItemsInSection(*this, s));
    std::vector<Rect> row;
    std::vector<Rect> out;
    double x = in.left, lineHeight = 0;
    // With width 375, side insets of 15, items of 100 and spacing 10, right is 360. Items start at
    // x 15, 125 and 235; a fourth would begin at 345 and end at 445, so it wraps.
    double right = width - in.right;
    for (int64_t i = 0; i < items; ++i) {
      cg::Size sz = layout_.itemSize;
      if (d)
        if (auto v = d->sizeForItemAtIndexPath(*this, {s, i})) sz = *v;
      // Items flow left to right and wrap when the next does not fit.
      if (x > in.left && x + sz.width > right + 0.001) {
        // The next line starts below the tallest item of this one, so items of mixed heights do
        // not overlap. The test on x > in.left above keeps an item wider than the line on its own
        // line instead of wrapping before it, and the 0.001 absorbs rounding in the sums.
        y += lineHeight + layout_.minimumLineSpacing;
        x = in.left;
        lineHeight = 0;
      }
      out.emplace_back(x, y, sz.width, sz.height);
      x += sz.width + layout_.minimumInteritemSpacing;
      lineHeight = std::max(lineHeight, sz.height);
    }
    if (items > 0) y += lineHeight;
    y += in.bottom;
    Rect footer(0, y, width, fs.height);
    y += fs.height;
    frames_.push_back(std::move(out));
    supplementary_.emplace_back(header, footer);
  }
  setContentSize({width, y});
}

// The vertical layout with the axes exchanged: x is the running edge, headers and footers span the
// full height and use only their reference width, and minimumLineSpacing separates columns while
// minimumInteritemSpacing separates items within one.
void CollectionView::computeHorizontalLayout() {
  auto ds = dataSource_.lock();
  auto d = delegate_.lock();
  frames_.clear();
  supplementary_.clear();
  double height = bounds().height();
  double x = 0;
  int64_t n = ds ? std::max<int64_t>(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
  for (int64_t s = 0; s < n; ++s) {
    cg::EdgeInsets in = layout_.sectionInset;
    if (d)
      if (auto v = d->insetForSectionAtIndex(*this, s)) in = *v;
    cg::Size hs = layout_.headerReferenceSize, fs = layout_.footerReferenceSize;
    if (d) {
      if (auto v = d->referenceSizeForHeaderInSection(*this, s)) hs = *v;
      if (auto v = d->referenceSizeForFooterInSection(*this, s)) fs = *v;
    }
    Rect header(x, 0, hs.width, height);
    x += hs.width + in.left;
    int64_t items = std::max<int64_t>(0, ds->numberOfItemsInSection(*this, s));
    std::vector<Rect> out;
    double y = in.top, columnWidth = 0;
    double bottom = height - in.bottom;
    for (int64_t i = 0; i < items; ++i) {
      cg::Size sz = layout_.itemSize;
      if (d)
        if (auto v = d->sizeForItemAtIndexPath(*this, {s, i})) sz = *v;
      // Items flow top to bottom and start a new column when the next does not fit.
      if (y > in.top && y + sz.height > bottom + 0.001) {
        // With height 480, insets of 5 above and below, items 100 by 200, item spacing 10 and line
        // spacing 20, items sit at y 5 and 215. A third would reach 625, past 475, so it opens a
        // column 100 + 20 further right.
        x += columnWidth + layout_.minimumLineSpacing;
        y = in.top;
        columnWidth = 0;
      }
      out.emplace_back(x, y, sz.width, sz.height);
      y += sz.height + layout_.minimumInteritemSpacing;
      columnWidth = std::max(columnWidth, sz.width);
    }
    if (items > 0) x += columnWidth;
    x += in.right;
    Rect footer(x, 0, fs.width, height);
    x += fs.width;
    frames_.push_back(std::move(out));
    supplementary_.emplace_back(header, footer);
  }
  setContentSize({x, height});
}

void CollectionView::enqueue(CollectionViewCellPtr c) {
  c->removeFromSuperview();
  c->setSelected(false);
  c->prepareForReuse();
  if (!c->reuseIdentifier_.empty()) pool_[c->reuseIdentifier_].push_back(std::move(c));
}

// Takes a waiting cell if there is one, else runs the factory. The identifier is stamped on the
// new cell here, because enqueue() reads it later to find the right pool. created_ counts new
// cells only, so it shows how well reuse works.
CollectionViewCellPtr CollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& id, const IndexPath&) {
  auto& p = pool_[id];
  if (!p.empty()) {
    auto c = p.back();
    p.pop_back();
    return c;
  }
  CollectionViewCellPtr c;
  if (auto f = factories_.find(id); f != factories_.end() && f->second) c = f->second();
  if (!c) {
    ns::logLine("ui: no collection cell registered for identifier " + id + "; a plain cell stands in");
    c = std::make_shared<CollectionViewCell>();
  }
  c->reuseIdentifier_ = id;
  ++created_;
  return c;
}

// The data source may hand over a plain view. That one is just taken off screen, since only a
// reusable view carries the kind and identifier that name its pool.
void CollectionView::enqueueSupplementary(const ViewPtr& v) {
  v->removeFromSuperview();
  auto r = std::dynamic_pointer_cast<CollectionReusableView>(v);
  if (!r || r->reuseIdentifier_.empty()) return;
  r->prepareForReuse();
  supPool_[{r->kind_, r->reuseIdentifier_}].push_back(std::move(r));
}

CollectionReusableViewPtr CollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind,
                                                                                 const std::string& id,
                                                                                 const IndexPath&) {
  auto& p = supPool_[{kind, id}];
  if (!p.empty()) {
    auto v = p.back();
    p.pop_back();
    return v;
  }
  CollectionReusableViewPtr v;
  if (auto f = supFactories_.find({kind, id}); f != supFactories_.end() && f->second) v = f->second();
  if (!v) {
    ns::logLine("ui: no collection " + kind + " registered for identifier " + id + "; a plain view stands in");
    v = std::make_shared<CollectionReusableView>();
  }
  v->kind_ = kind;
  v->reuseIdentifier_ = id;
  ++supCreated_;
  return v;
}

// Views go back to the pools before tile() runs, so the data source can dequeue the same ones
// again. The selection is dropped because its index paths may name other items after the reload.
void CollectionView::reloadData() {
  for (auto& [ip, c] : visible_) enqueue(c);
  visible_.clear();
  for (auto& [k, v] : supViews_) enqueueSupplementary(v);
  supViews_.clear();
  selected_.clear();
  computeLayout();
  setContentOffset(contentOffset());
  tile();
}

void CollectionView::layoutSubviews() {
  ScrollView::layoutSubviews();
  // The vertical layout sets the content width to the bounds width, so there a gap of more than
  // half a point means the view was resized and lines must wrap anew.
  if (frames_.empty() || std::abs(contentSize().width - bounds().width()) > 0.5) computeLayout();
  tile();
}

// Brings the views on screen in line with the computed frames. The data source is called in the
// middle of the pass and may scroll, which leads back here through contentOffsetChanged(); inTile_
// turns that nested call away, as it could erase the entry that slot refers to.
void CollectionView::tile() {
  auto ds = dataSource_.lock();
  if (!ds || inTile_) return;
  inTile_ = true;
  // The item frames are compared with the bounds directly, so the bounds origin has to follow the
  // content offset.
  Rect vis = bounds();
  std::set<IndexPath> want;
  for (size_t s = 0; s < frames_.size(); ++s)
    for (size_t i = 0; i < frames_[s].size(); ++i)
      if (frames_[s][i].intersects(vis)) want.insert({static_cast<int64_t>(s), static_cast<int64_t>(i)});
  // Leaving cells are pooled before new ones are requested, so a cell scrolled off one edge can
  // serve the other edge in the same pass. The other order would create extra cells.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (!want.count(it->first)) {
      enqueue(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& ip : want) {
    auto& slot = visible_[ip];
    if (!slot) {
      slot = ds->cellForItemAtIndexPath(*this, ip);
      if (!slot) slot = std::make_shared<CollectionViewCell>();
      addSubview(slot);
    }
    // Cells that stayed are placed again too, as the layout may have moved them. Selection is
    // applied from selected_, since a cell fresh from the pool comes back unselected.
    slot->setFrame(frameForItemAtIndexPath(ip));
    slot->setSelected(selected_.count(ip) > 0);
  }
  for (size_t s = 0; s < supplementary_.size(); ++s) {
    for (int k = 0; k < 2; ++k) {
      Rect r = k == 0 ? supplementary_[s].first : supplementary_[s].second;
      // The key is 0 for a header or 1 for a footer, then the section; supplementaryView() looks
      // up with the same numbers.
      auto key = std::make_pair(k, static_cast<int64_t>(s));
      bool show = r.width() > 0 && r.height() > 0 && r.intersects(vis);
      auto it = supViews_.find(key);
      if (!show) {
        if (it != supViews_.end()) {
          enqueueSupplementary(it->second);
          supViews_.erase(it);
        }
        continue;
      }
      if (it == supViews_.end()) {
        auto v = ds->viewForSupplementaryElementOfKind(
            *this, k == 0 ? CollectionElementKindSectionHeader : CollectionElementKindSectionFooter, {static_cast<int64_t>(s), 0});
        // Nothing is stored for a null answer, so the data source is asked again on the next pass.
        if (!v) continue;
        addSubview(v);
        it = supViews_.emplace(key, v).first;
      }
      it->second->setFrame(r);
    }
  }
  inTile_ = false;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(cg::Point p) const {
  for (size_t s = 0; s < frames_.size(); ++s)
    for (size_t i = 0; i < frames_[s].size(); ++i)
      if (frames_[s][i].contains(p)) return IndexPath{static_cast<int64_t>(s), static_cast<int64_t>(i)};
  return std::nullopt;
}

CollectionViewCellPtr CollectionView::cellForItemAtIndexPath(const IndexPath& ip) const {
  auto it = visible_.find(ip);
  return it == visible_.end() ? nullptr : it->second;
}

// Ordered by index path, because visible_ is a sorted map.
std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
  std::vector<IndexPath> v;
  for (auto& [ip, c] : visible_) v.push_back(ip);
  return v;
}

std::vector<CollectionViewCellPtr> CollectionView::visibleCells() const {
  std::vector<CollectionViewCellPtr> v;
  for (auto& [ip, c] : visible_) v.push_back(c);
  return v;
}

// Finds only views now on screen. A kind other than the header constant is looked up as a footer.
View* CollectionView::supplementaryView(const std::string& kind, int64_t section) const {
  auto it = supViews_.find({kind == CollectionElementKindSectionHeader ? 0 : 1, section});
  return it == supViews_.end() ? nullptr : it->second.get();
}

// --- updates ---

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
  // Calls may nest: only the outermost one records the old counts and checks the result. They come
  // from the last layout, so the data source may change before this call or inside updates, but
  // must be final when the outermost updates function returns. An inner completion gets true, as
  // nothing has been checked yet.
  if (batch_++ == 0) {
    before_.clear();
    for (int64_t s = 0; s < numberOfSections(); ++s) before_.push_back(numberOfItemsInSection(s));
    delta_.clear();
    reloadedSections_.clear();
    reloadedItems_.clear();
  }
  if (updates) updates();
  bool ok = true;
  if (--batch_ == 0) ok = checkUpdates();
  if (completion) completion(ok);
}

// Compares old count plus recorded change with the data source, section by section. With 1001
// items before and two deletes, 999 are expected; a data source still answering 1001 fails the
// check, and the view reloads and reports false.
bool CollectionView::checkUpdates() {
  auto ds = dataSource_.lock();
  if (!ds) return false;
  updateError_.clear();
  int64_t n = std::max<int64_t>(0, ds->numberOfSectionsInCollectionView(*this));
  bool ok = n == static_cast<int64_t>(before_.size());
  for (int64_t s = 0; ok && s < n; ++s) {
    // A reloaded section may change its count freely, so it is not compared.
    if (reloadedSections_.count(s)) continue;
    int64_t expect = before_[static_cast<size_t>(s)] + delta_[s];
    ok = expect == ds->numberOfItemsInSection(*this, s);
    if (!ok) updateError_ = "section " + std::to_string(s) + ": " + std::to_string(ds->numberOfItemsInSection(*this, s)) +
                            " items after the update, " + std::to_string(expect) + " expected";
  }
  if (!ok && updateError_.empty()) updateError_ = "the number of sections changed";
  if (!ok) {
    ns::logLine("ui: collection update disagrees with the data source (" + updateError_ + "); reloading instead");
    reloadData();
    return false;
  }
  bool structural = false;
  // The check above leaves a zero entry in delta_ for sections without changes, so the values must
  // be tested, not just whether the map is empty.
  for (auto& [s, d] : delta_) structural = structural || d != 0;
  // Items that were only reloaded give back just their cells; shifts redo every cell.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (structural || reloadedSections_.count(it->first.section) || reloadedItems_.count(it->first)) {
      enqueue(it->second);
      it = visible_.erase(it);
    } else {
      ++it;
    }
  }
  if (structural) selected_.clear();
  computeLayout();
  setContentOffset(contentOffset());
  tile();
  return true;
}

// Like the three methods below, it only notes the change inside a batch. Alone it is a batch of
// one and takes effect, count check included, before it returns.
void CollectionView::reloadSections(const std::set<int64_t>& s) {
  performBatchUpdates([&] { reloadedSections_.insert(s.begin(), s.end()); });
}
void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& ips) {
  performBatchUpdates([&] { reloadedItems_.insert(ips.begin(), ips.end()); });
}
void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& ips) {
  performBatchUpdates([&] {
    for (auto& ip : ips) ++delta_[ip.section];
  });
}
void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& ips) {
  performBatchUpdates([&] {
    for (auto& ip : ips) --delta_[ip.section];
  });
}

// --- selection ---

void CollectionView::selectItemAtIndexPath(const IndexPath& ip) {
  if (ip.row < 0 || ip.row >= numberOfItemsInSection(ip.section)) return;
  if (!allowsMultipleSelection)
    for (auto& old : std::set<IndexPath>(selected_)) deselectItemAtIndexPath(old);
  selected_.insert(ip);
  if (auto c = cellForItemAtIndexPath(ip)) c->setSelected(true);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& ip) {
  selected_.erase(ip);
  if (auto c = cellForItemAtIndexPath(ip)) c->setSelected(false);
}

// Brings the item's leading edge to the start of the view as far as the offset limits allow. An
// unknown index path has an empty frame and is ignored.
void CollectionView::scrollToItemAtIndexPath(const IndexPath& ip, bool animated) {
  Rect r = frameForItemAtIndexPath(ip);
  if (r.isEmpty()) return;
  if (layout_.scrollDirection == CollectionViewScrollDirection::Horizontal) {
    // The inner max keeps the upper limit from falling below the lower one, for which std::clamp
    // is undefined.
    double x = std::clamp(r.minX(), minimumContentOffset().x, std::max(minimumContentOffset().x, maximumContentOffset().x));
    setContentOffset({x, contentOffset().y}, animated);
    return;
  }
  double y = std::clamp(r.minY(), minimumContentOffset().y, std::max(minimumContentOffset().y, maximumContentOffset().y));
  setContentOffset({contentOffset().x, y}, animated);
}

void CollectionView::touchesBegan(const TouchSet& t, const Event&) {
  touchItem_.reset();
  if (!t.empty()) touchItem_ = indexPathForItemAtPoint(t[0]->locationInView(this));
}

// A tap counts only when the first touch ends on the item where it began; lifting in a gap yields
// no path and so differs too. The delegate may refuse before the state changes and is told after
// it. With multiple selection, a second tap on a selected item deselects it.
void CollectionView::touchesEnded(const TouchSet& t, const Event&) {
  if (!touchItem_ || t.empty() || !allowsSelection) return;
  auto ip = *touchItem_;
  touchItem_.reset();
  if (indexPathForItemAtPoint(t[0]->locationInView(this)) != ip) return;
  auto d = delegate_.lock();
  if (d && !d->shouldSelectItemAtIndexPath(*this, ip)) return;
  if (allowsMultipleSelection && selected_.count(ip)) {
    deselectItemAtIndexPath(ip);
    if (d) d->didDeselectItemAtIndexPath(*this, ip);
    return;
  }
  selectItemAtIndexPath(ip);
  if (d) d->didSelectItemAtIndexPath(*this, ip);
}

}  // namespace ui
