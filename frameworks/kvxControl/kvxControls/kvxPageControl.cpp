/*
 * Draws a row of page images from a pattern, in which each character is the key of a registered
 * image pair. setImage and setPattern ask for a later layout, while setPage lays out at once and
 * then tells the delegate. Layout throws the old image views away and builds new ones, so pointers
 * into pageViews do not outlive it.
 */
#include "kvxPageControl.h"

#include <algorithm>

kvxPageControl::kvxPageControl(const cg::Rect& frame) : ui::Label(frame) {}

void kvxPageControl::setImage(cg::ImagePtr image, cg::ImagePtr highlighted, const std::string& key) {
  if (image) szImage = image->size();
  images_[key] = Pair{std::move(image), std::move(highlighted)};
  setNeedsLayout();
}

void kvxPageControl::setPattern(const std::string& pattern) {
  pattern_ = pattern;
  keys_.clear();
  for (size_t i = 0; i < pattern.size();) {
    size_t len = 1;
    unsigned char c = static_cast<unsigned char>(pattern[i]);
    // The lead byte gives the length of the UTF-8 character: 0xC3 starts a two-byte one. A
    // sequence cut short at the end gives a shorter key, since substr stops there.
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    keys_.push_back(pattern.substr(i, len));
    i += len;
  }
  setNeedsLayout();
}

void kvxPageControl::setPage(int64_t page) {
  // The page is not checked against the pattern; an index outside it highlights nothing.
  page_ = page;
  layoutSubviews();
  if (auto d = delegate_.lock()) d->kvxPageControl_didUpdateTpPage(*this, page_);
}

std::shared_ptr<ui::ImageView> kvxPageControl::imageViewForKey(const std::string& key) const {
  auto v = std::make_shared<ui::ImageView>();
  // An unregistered key yields a view without an image, which layout gives a size of zero.
  if (auto it = images_.find(key); it != images_.end()) {
    v->setImage(it->second.normal);
    v->setHighlightedImage(it->second.highlighted);
  }
  v->setUserInteractionEnabled(true);
  return v;
}

void kvxPageControl::tapped(ui::View& pageView) {
  for (size_t i = 0; i < pageViews.size(); ++i)
    if (pageViews[i].get() == &pageView) setPage(static_cast<int64_t>(i));
}

void kvxPageControl::removeAllObjects() {
  images_.clear();
  for (const auto& v : pageViews) v->removeFromSuperview();
  pageViews.clear();
  setPattern("");
  page_ = 0;
}

void kvxPageControl::layoutSubviews() {
  ui::Label::layoutSubviews();
  for (const auto& v : pageViews) v->removeFromSuperview();
  pageViews.clear();
  if (keys_.empty()) return;
  double c = static_cast<double>(std::max<size_t>(keys_.size(), 1));
  cg::Size sz = szImage;
  if (sz.width <= 15) sz.width = 15;
  // Three images 15 wide with gaps of 5 take 55, so in a frame 60 wide the row starts at x 2.5.
  double total = c * sz.width + 5 * (c - 1);
  double x = (frame().size.width - total) / 2;
  double y = (frame().size.height - sz.height) / 2;
  for (size_t i = 0; i < keys_.size(); ++i) {
    auto v = imageViewForKey(keys_[i]);
    cg::Size own = v->image() ? v->image()->size() : cg::Size();
    v->setFrame(cg::Rect(x, y, own.width, own.height));
    v->setHighlighted(static_cast<int64_t>(i) == page_);
    addSubview(v);
    pageViews.push_back(v);
    x += own.width + 5;
  }
}
