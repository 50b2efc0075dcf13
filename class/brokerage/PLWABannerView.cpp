/*
 * Scrolls any number of banners with three item views on a scroll view three screens wide, whose
 * middle page is the resting place. build lays this out and starts the timer. A tick and a
 * finished swipe both go through indexChangeIsLeftScroll, which moves the indexes and fills the
 * items again, and both leave the offset on the middle page. Filling takes a picture that is at
 * hand at once; a fetched one comes later through pictureArrived, which fills the items again.
 */
#include "PLWABannerView.h"

#include <chrono>

#include "PLWALayout.h"
#include "PLWAUtils.h"
#include "dispatch/Queue.h"

namespace {

std::string plwaBannerText(const ns::Dictionary& row, const char* key) {
  // A missing key and an empty text look the same to the callers, so either one passes on to the
  // next picture key.
  const ns::Value* v = row.find(key);
  return v ? v->stringValue() : std::string();
}

}  // namespace

// --- item ---

PLWABannerItem::PLWABannerItem(const cg::Rect& frame) : ui::View(frame) {
  bannerImageView_ = std::make_shared<ui::ImageView>(bounds());
  bannerImageView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  addSubview(bannerImageView_);
}

void PLWABannerItem::setShowIndex(int64_t index) {
  showIndex_ = index;
  // Wraps to an end, not by remainder, which is exact for steps of one: with three banners 3 gives
  // 0 and -1 gives 2, but 4 also gives 0. The count must be set first, since with a count of 0
  // every positive index becomes 0.
  if (showIndex_ >= allItemCount_) showIndex_ = 0;
  if (showIndex_ < 0) showIndex_ = allItemCount_ - 1;
}

// --- carousel ---

PLWABannerView::PLWABannerView(const cg::Rect& frame) : ui::View(frame) {}

PLWABannerView::~PLWABannerView() {
  pmTimer_.cancel();
  // Arrived pictures have left fetching_, so only the fetches still open are cancelled.
  for (const auto& [url, id] : fetching_) PLWAUtils::cancelImgFetch(id);
}

std::shared_ptr<PLWABannerView> PLWABannerView::initWithFrame(const cg::Rect& frame, const ns::Array& items,
                                                             SelectedBlock selectedBanner) {
  // Two steps, because build calls shared_from_this, which works only once a shared_ptr owns the
  // view.
  auto view = std::make_shared<PLWABannerView>(frame);
  view->build(items, std::move(selectedBanner));
  return view;
}

void PLWABannerView::build(const ns::Array& items, SelectedBlock block) {
  const double W = PLWAScreenWidth(), h = bounds().size.height;
  const auto n = static_cast<int64_t>(items.size());
  selectedBlock_ = std::move(block);
  bannerItems_ = items;
  // Held to its place: a slide then redraws the carousel's box alone, not the row under it.
  setClipsToBounds(true);

  bannerScrollView_ = std::make_shared<ui::ScrollView>(cg::Rect(0, 0, W, h));
  bannerScrollView_->setContentSize(cg::Size(3 * W, h));
  bannerScrollView_->pagingEnabled = true;
  bannerScrollView_->showsHorizontalScrollIndicator = false;
  bannerScrollView_->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
  addSubview(bannerScrollView_);
  auto item = [&](double x) {
    auto i = std::make_shared<PLWABannerItem>(cg::Rect(x, 0, W, h));
    i->setBackgroundColor(cg::Color::clear());
    i->setAllItemCount(n);
    bannerScrollView_->addSubview(i);
    return i;
  };
  leftItem_ = item(0);
  middleItem_ = item(W);
  rightItem_ = item(2 * W);
  bannerScrollView_->setContentOffset(cg::Point(W, 0));

  if (n >= 2) {
    leftItem_->setShowIndex(n - 1);
    middleItem_->setShowIndex(0);
    rightItem_->setShowIndex(1);
    fill(*leftItem_);
    fill(*middleItem_);
    fill(*rightItem_);
    bannerScrollView_->setContentOffset(cg::Point(W, 0));
    // Both branches put the 20-point indicator at the bottom: 116 is 136 - 20 for the short
    // screens, and the others take 20 off the scaled height.
    const double y = PLWAScreenHeight() <= 568 ? 116 : PLWAScaledHeight(136, 160) - 20;
    pageControll_ = std::make_shared<ui::PageControl>(cg::Rect(0, y, W, 20));
    pageControll_->setNumberOfPages(n);
    pageControll_->setCurrentPage(middleItem_->showIndex());
    addSubview(pageControll_);
    startPMTimer();
  } else if (n == 1) {
    // The side items stay empty, so scrolling is turned off to keep them out of reach.
    middleItem_->setShowIndex(0);
    fill(*middleItem_);
    bannerScrollView_->setScrollEnabled(false);
  } else {
    bannerScrollView_->setScrollEnabled(false);
  }

  // Held weakly, because the view owns tap_ and a strong capture would keep both alive for good.
  std::weak_ptr<PLWABannerView> weak = std::static_pointer_cast<PLWABannerView>(shared_from_this());
  tap_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto self = weak.lock(); self && g.state() == ui::GestureRecognized) self->tapPmItem(g);
  });
  bannerScrollView_->addGestureRecognizer(tap_);
}

cg::ImagePtr PLWABannerView::getBannerImageWithDict(const ns::Dictionary& row) {
  if (const std::string name = plwaBannerText(row, "imageName"); !name.empty()) return cg::Image::named(name);
  if (const std::string path = plwaBannerText(row, "imageDocumentPath"); !path.empty()) return pictureInFile(path);
  const std::string url = plwaBannerText(row, "imageUrl");
  if (url.empty()) return nullptr;
  // A failed fetch is stored as nullptr and found here as well, so its address is not asked again.
  if (auto it = fetched_.find(url); it != fetched_.end()) return it->second;
  if (fetching_.count(url)) return nullptr;
  // Fetched without waiting: the ticks and the other banners go on meanwhile.
  std::weak_ptr<PLWABannerView> weak = std::static_pointer_cast<PLWABannerView>(shared_from_this());
  fetching_[url] = PLWAUtils::getImgFromWebURLAsync(url, [weak, url](cg::ImagePtr image) {
    if (auto self = weak.lock()) self->pictureArrived(url, std::move(image));
  });
  return nullptr;
}

// Read once while the file stays the same: the banner shows each picture again at every turn,
// and the same picture keeps the pixels drawn of it at its size on the screen.
cg::ImagePtr PLWABannerView::pictureInFile(const std::string& path) {
  std::error_code e1, e2;
  const auto written = std::filesystem::last_write_time(path, e1);
  const auto size = std::filesystem::file_size(path, e2);
  // When the file's time or size cannot be read, the kept picture is dropped, so a removed file
  // does not go on showing.
  if (e1 || e2) {
    fromFiles_.erase(path);
    return cg::Image::fromFile(path);
  }
  if (auto it = fromFiles_.find(path);
      it != fromFiles_.end() && it->second.written == written && it->second.size == size && it->second.image)
    return it->second.image;
  auto image = cg::Image::fromFile(path);
  // Only a picture that could be read is kept; a failed read is tried again at the next fill.
  if (image) fromFiles_[path] = FilePicture{written, size, image};
  else fromFiles_.erase(path);
  return image;
}

void PLWABannerView::pictureArrived(const std::string& url, cg::ImagePtr image) {
  fetching_.erase(url);
  // Stored before the items are filled: with the address gone from fetching_ and not yet in
  // fetched_, fill would start a second fetch.
  fetched_[url] = std::move(image);
  for (const auto& item : {leftItem_, middleItem_, rightItem_})
    if (item) fill(*item);
}

void PLWABannerView::fill(PLWABannerItem& item) {
  const int64_t i = item.showIndex();
  // With no banners the index 0 is already out of range, and the item stays empty.
  if (i < 0 || i >= static_cast<int64_t>(bannerItems_.size())) return;
  const ns::Value& row = bannerItems_[static_cast<size_t>(i)];
  static const ns::Dictionary kEmpty;
  // A row that is no dictionary counts as an empty one, which clears the picture and link left
  // from the item's former index.
  const ns::Dictionary& dict = row.isDictionary() ? row.dictionary() : kEmpty;
  item.bannerImageView()->setImage(getBannerImageWithDict(dict));
  item.setLinkUrl(plwaBannerText(dict, "linkUrl"));
}

void PLWABannerView::tapPmItem(ui::GestureRecognizer&) {
  if (selectedBlock_) selectedBlock_(middleItem_->showIndex(), middleItem_->linkUrl());
}

void PLWABannerView::startPMTimer() {
  // Makes repeated calls harmless: build starts the timer, and didMoveToSuperview asks again when
  // the view is added.
  if (pmTimer_.isValid() || bannerItems_.size() < 2) return;
  std::weak_ptr<PLWABannerView> weak = std::static_pointer_cast<PLWABannerView>(shared_from_this());
  pmTimer_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(kAdvanceSeconds), gcd::seconds(kAdvanceSeconds), [weak] {
    if (auto self = weak.lock()) self->BannerItemChange();
  });
}

void PLWABannerView::stopPMTimer() { pmTimer_ = gcd::TimerSource(); }

void PLWABannerView::BannerItemChange() {
  // After a swipe the 12 seconds go down to 8, 4 and 0 over three ticks, and the fourth tick moves
  // on.
  if (touchInterval_ > 0) {
    touchInterval_ -= static_cast<int64_t>(kAdvanceSeconds);
    return;
  }
  const double W = PLWAScreenWidth();
  // The indexes move at once; the picture slides from the banner that was shown (now on
  // the left) to the next one in 0.3 seconds.
  indexChangeIsLeftScroll(true);
  if (pageControll_) pageControll_->setCurrentPage(middleItem_->showIndex());
  // The indexes 2, 0, 1 have become 0, 1, 2, so the left page now holds the banner just shown and
  // the jump there is not seen. Only the way back to the middle is animated.
  ui::View::performWithoutAnimation([&] { bannerScrollView_->setContentOffset(cg::Point(0, 0)); });
  ui::View::animate(0.3, [&] { bannerScrollView_->setContentOffset(cg::Point(W, 0)); });
}

void PLWABannerView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  const double W = PLWAScreenWidth();
  const double x = scrollView.contentOffset().x;
  // A swipe that fell back to the middle page changes no index and sets no pause.
  if (x == W) return;
  // Offset 0 means the left page was reached, one back; otherwise it was the right page, one
  // forward.
  indexChangeIsLeftScroll(x != 0);
  touchInterval_ = kSwipePauseSeconds;
  // By now the middle item has been filled with the banner the swipe ended on, so returning to it
  // shows no change.
  bannerScrollView_->setContentOffset(cg::Point(W, 0));
  if (pageControll_) pageControll_->setCurrentPage(middleItem_->showIndex());
}

void PLWABannerView::indexChangeIsLeftScroll(bool isLeftScroll) {
  const int64_t step = isLeftScroll ? 1 : -1;
  for (const auto& item : {leftItem_, middleItem_, rightItem_}) item->setShowIndex(item->showIndex() + step);
  fill(*leftItem_);
  fill(*middleItem_);
  fill(*rightItem_);
}

void PLWABannerView::didMoveToSuperview() {
  if (!superviewPtr()) {
    // Taken off (the home screen put a new carousel in its place): no more ticks.
    if (everOnSuperview_) stopPMTimer();
    return;
  }
  everOnSuperview_ = true;
  startPMTimer();
}
