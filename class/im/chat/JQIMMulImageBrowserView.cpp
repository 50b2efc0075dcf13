/*
 * Lays a paged collection view under a footer bar and turns scroll offsets into page numbers for a
 * weakly held delegate. Data enters through reloadData, which stores a list that the data source
 * methods then read by row. Events from the cells come up through routerEventWithName, where the
 * tap event flips the footer and has its payload replaced before it goes on.
 */
#include "JQIMMulImageBrowserView.h"

#include <cmath>

#include "JQMMulBrowserCell.h"

// Two steps, because build() reaches shared_from_this() through collectionView(), and that needs a
// shared_ptr already owning the object. Calling build() from the constructor would throw
// std::bad_weak_ptr.
std::shared_ptr<JQIMMulImageBrowserView> JQIMMulImageBrowserView::create(const cg::Rect& frame) {
  auto v = std::make_shared<JQIMMulImageBrowserView>(frame);
  v->build();
  return v;
}

// The collection view goes in first so that the footer lies above the photos.
void JQIMMulImageBrowserView::build() {
  addSubview(collectionView());
  const cg::Rect b = bounds();
  footerView_ = std::make_shared<JQIMImageFooterView>(cg::Rect(0, b.height() - 44, b.width(), 44));
  footerView_->setBackgroundColor(cg::Color(1, 1, 1, 0.95));
  auto line = std::make_shared<ui::View>(cg::Rect(0, 0, b.width(), 0.5));
  line->setBackgroundColor(cg::Color::lightGray());
  footerView_->addSubview(line);
  footerView_->previewButton()->setHidden(true);
  footerView_->confirmButton()->setEnabled(true);
  addSubview(footerView_);
}

const std::shared_ptr<ui::CollectionView>& JQIMMulImageBrowserView::collectionView() {
  if (!collectionView_) {
    const cg::Rect b = bounds();
    ui::CollectionViewFlowLayout layout;
    layout.scrollDirection = ui::CollectionViewScrollDirection::Horizontal;
    layout.itemSize = b.size;
    // With no gaps, one page is exactly one view width, which reportPage relies on when it
    // divides.
    layout.minimumLineSpacing = 0;
    layout.minimumInteritemSpacing = 0;
    collectionView_ = std::make_shared<ui::CollectionView>(cg::Rect(0, 5, b.width(), b.height()), layout);
    collectionView_->setBackgroundColor(cg::Color::clear());
    collectionView_->pagingEnabled = true;
    collectionView_->showsHorizontalScrollIndicator = false;
    collectionView_->showsVerticalScrollIndicator = false;
    collectionView_->alwaysBounceVertical = false;
    collectionView_->registerClass("Cell", [] { return JQMMulBrowserCell::create(); });
    auto self = std::static_pointer_cast<JQIMMulImageBrowserView>(shared_from_this());
    collectionView_->setFlowDelegate(self);
    collectionView_->setDataSource(self);
  }
  return collectionView_;
}

void JQIMMulImageBrowserView::reloadData(const std::optional<std::vector<JQIMPhotoModelRef>>& list) {
  if (!list) return;
  // A copied list: photos later removed from the caller's list keep their pages here until the
  // next call. An empty list, unlike nullopt, clears the pages.
  dataSource_ = *list;
  collectionView()->reloadData();
}

ui::CollectionViewCellPtr JQIMMulImageBrowserView::cellForItemAtIndexPath(ui::CollectionView& cv, const ui::IndexPath& ip) {
  auto cell = std::static_pointer_cast<JQMMulBrowserCell>(cv.dequeueReusableCellWithReuseIdentifier("Cell", ip));
  cell->setBackgroundColor(cg::Color::clear());
  const auto i = static_cast<size_t>(ip.row);
  // A row past the end gives the cell a null model; a negative row becomes a huge size_t and ends
  // up the same way.
  cell->setModel(i < dataSource_.size() ? dataSource_[i] : nullptr);
  return cell;
}

void JQIMMulImageBrowserView::reportPage(ui::ScrollView& s) {
  const double w = bounds().width();
  if (w <= 0) return;
  // At width 375, offset 750 gives 2 and is reported as page 3; offset 700 floors to 1 and is
  // reported as page 2. A bounce left of the first photo, say -10, floors to -1 and is dropped
  // below. There is no upper check here, so the delegate must bound the number.
  const double page = std::floor(s.contentOffset().x / w);
  if (page < 0) return;
  if (auto d = delegate_.lock()) d->didScrollToPage(static_cast<int64_t>(page) + 1);
}

void JQIMMulImageBrowserView::scrollViewDidEndDecelerating(ui::ScrollView& s) { reportPage(s); }

void JQIMMulImageBrowserView::scrollViewDidEndDragging(ui::ScrollView& s, bool willDecelerate) {
  if (willDecelerate) reportPage(s);
}

bool JQIMMulImageBrowserView::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name != "JQIMImageBrowersHideNavBarEvent") return ::routerEventWithName(*this, name, userInfo);
  const bool hidden = !footerView_->isHidden();
  // The closure holds its own reference to the footer, so it doesn't depend on this view staying
  // alive.
  auto footer = footerView_;
  ui::View::animate(0.25, [footer, hidden] { footer->setHidden(hidden); });
  return ::routerEventWithName(*this, name, ns::Value(hidden));
}
