/*
 * Turns one section of the plist into a grid of cells laid out page after page, and keeps the page
 * indicator in step with scrolling. drawView works out the geometry, asks getItem for each cell
 * and wires its tap to item; both scroll callbacks end in pageCameToRest, which sets the
 * indicator. Rows, columns and offset are read while drawing, so set them before drawView. Drawing
 * calls shared_from_this, so a shared_ptr must already own the view.
 */
#include "JQIMToolBarBottomBaseView.h"

#include <cmath>

#include "JQIMSourceHelper.h"
#include "foundation/Plist.h"
#include "ui/Gesture.h"

JQIMToolBarBottomBaseView::JQIMToolBarBottomBaseView(const cg::Rect& frame) : ui::View(frame) {}

ns::Array JQIMToolBarBottomBaseView::getConfigDataByKey(const std::string& key) {
  ns::Array out;
  auto path = JQIMSourceHelper::pathForResource("JQIMToolBar.plist");
  if (!path) return out;
  auto plist = ns::readPlistFile(*path);
  const ns::Dictionary* root = plist ? plist->ifDictionary() : nullptr;
  const ns::Dictionary* section = root && root->find(key) ? root->get(key).ifDictionary() : nullptr;
  if (!section) return out;
  const ns::Array* keys = section->get("keys").ifArray();
  const ns::Array* values = section->get("values").ifArray();
  if (!keys || !values) return out;
  // Unequal lists are cut to the shorter one: 5 keys with 3 values give 3 entries.
  const size_t n = std::min(keys->size(), values->size());
  for (size_t i = 0; i < n; ++i) {
    ns::Dictionary entry;
    // A key or value that isn't text becomes an empty string, so the entries after it keep their
    // index.
    entry.set("key", (*keys)[i].isText() ? (*keys)[i] : ns::Value(std::string()));
    entry.set("value", (*values)[i].isText() ? (*values)[i] : ns::Value(std::string()));
    out.push_back(ns::Value(std::move(entry)));
  }
  return out;
}

ui::ViewPtr JQIMToolBarBottomBaseView::getItem(const ns::Dictionary&, const cg::Rect& frame) {
  return std::make_shared<ui::View>(frame);
}

void JQIMToolBarBottomBaseView::item(ui::View&, int64_t) {}

void JQIMToolBarBottomBaseView::initData() { drawView(getConfigDataByKey("")); }

void JQIMToolBarBottomBaseView::setIsShowPageCount(bool show) {
  isShowPageCount_ = show;
  // Turning it off takes effect at once; turning it on sets the flag, and the indicator appears
  // with the next drawView.
  if (!show && pageControl_) {
    pageControl_->removeFromSuperview();
    pageControl_.reset();
  }
}

void JQIMToolBarBottomBaseView::drawView(const ns::Array& entries) {
  entries_ = entries;
  if (entries.empty() || row_ <= 0 || cloum_ <= 0) return;
  const double w = bounds().width(), hp = bounds().height();
  const double cw = w / static_cast<double>(cloum_);
  // Cells are square, except that a single column takes the full height less 30: a height of 217.5
  // gives 187.5.
  const double ch = cloum_ == 1 ? hp - 30 : cw;
  const int64_t count = static_cast<int64_t>(entries.size());
  const int64_t first = std::max<int64_t>(0, dataoffset_);
  const int64_t perPage = row_ * cloum_;
  // Rounds up: 50 entries at 21 a page give (50 + 20) / 21 = 3 pages. An offset past the end gives
  // none.
  pages_ = first >= count ? 0 : (count - first + perPage - 1) / perPage;

  scrollView_ = std::make_shared<ui::ScrollView>(bounds());
  scrollView_->pagingEnabled = true;
  scrollView_->showsHorizontalScrollIndicator = false;
  scrollView_->showsVerticalScrollIndicator = false;
  scrollView_->setBackgroundColor(cg::Color::clear());
  scrollView_->setContentSize(cg::Size(static_cast<double>(pages_) * w, hp));
  scrollView_->setDelegate(std::static_pointer_cast<JQIMToolBarBottomBaseView>(shared_from_this()));
  addSubview(scrollView_);

  std::weak_ptr<JQIMToolBarBottomBaseView> weak = std::static_pointer_cast<JQIMToolBarBottomBaseView>(shared_from_this());
  for (int64_t p = 0; p < pages_; ++p) {
    const int64_t start = first + p * perPage;
    for (int64_t r = 0; r < row_; ++r) {
      for (int64_t c = 0; c < cloum_; ++c) {
        const int64_t index = start + r * cloum_ + c;
        if (index >= count) break;
        const ns::Dictionary* entry = entries[static_cast<size_t>(index)].ifDictionary();
        // The place stays empty and later cells keep theirs, since position comes from the index.
        if (!entry) continue;
        cg::Rect f(static_cast<double>(p) * w + static_cast<double>(c) * cw, static_cast<double>(r) * ch, cw, ch);
        auto cell = getItem(*entry, f);
        if (!cell) continue;
        cell->setTag(index);
        ui::View* raw = cell.get();
        // The closure lives in the cell's own recognizer, so a shared pointer to the cell would be
        // a cycle; the panel is held weakly for the same reason.
        cell->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, raw](ui::GestureRecognizer&) {
          if (auto self = weak.lock()) self->item(*raw, raw->tag());
        }));
        scrollView_->addSubview(cell);
      }
    }
  }

  if (isShowPageCount_) {
    if (pageControl_) pageControl_->removeFromSuperview();
    pageControl_ = std::make_shared<ui::PageControl>(cg::Rect(0, hp - 35, w, 30));
    pageControl_->setNumberOfPages(pages_);
    pageControl_->setCurrentPage(0);
    pageControl_->pageIndicatorTintColor = cg::Color::lightGray();
    pageControl_->currentPageIndicatorTintColor = cg::Color::gray();
    pageControl_->setUserInteractionEnabled(false);
    addSubview(pageControl_);
  }
}

void JQIMToolBarBottomBaseView::pageCameToRest(ui::ScrollView& s) {
  const double w = bounds().width();
  if (w <= 0) return;
  // A small pull past the left edge, -10 / 375, truncates to zero and still selects the first
  // page.
  const double page = std::trunc(s.contentOffset().x / w);
  if (page >= 0 && pageControl_) pageControl_->setCurrentPage(static_cast<int64_t>(page));
}

void JQIMToolBarBottomBaseView::scrollViewDidEndDecelerating(ui::ScrollView& s) { pageCameToRest(s); }

void JQIMToolBarBottomBaseView::scrollViewDidEndDragging(ui::ScrollView& s, bool willDecelerate) {
  // While the view still glides the offset isn't final; scrollViewDidEndDecelerating reports that
  // case.
  if (!willDecelerate) pageCameToRest(s);
}
