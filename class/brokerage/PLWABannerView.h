#pragma once
// The endless, self-advancing picture carousel at the top of the brokerage home screen.
// It shows one banner row at a time across the screen width, advances every 4 seconds,
// follows the user's swipes in either direction (holding the advance for the next three
// ticks, 12 seconds), shows a page indicator with two or more banners, and reports a tap
// with the shown banner's index and "linkUrl". Three item views (left, middle, right) are
// filled again as the index moves, so any number of banners scrolls endlessly; the middle
// one is on screen. A row's picture is its "imageName" (a picture of the app), else the
// file "imageDocumentPath", else the address "imageUrl".
//
// Promises: main queue only. The advance runs on the dispatch clock and holds the carousel
// weakly: it ends with the carousel, and stops when the carousel is taken off its superview
// (a carousel that replaced it does not share its ticks; added again, it runs again).
// "imageUrl" pictures are fetched without waiting, each address once, and shown when they
// arrive; a slow or failing picture server holds up no tick and no other banner.
//
//   auto banner = PLWABannerView::initWithFrame(
//       cg::Rect(0, 0, PLWAScreenWidth(), PLWAScaledHeight(136, 160)), rows,
//       [weak](int64_t index, const std::string& link) { if (auto s = weak.lock()) s->open(link); });
//   header->addSubview(banner);
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "dispatch/Timer.h"
#include "foundation/Value.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/ScrollView.h"

class PLWABannerItem : public ui::View {
 public:
  explicit PLWABannerItem(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "PLWABannerItem"; }

  int64_t showIndex() const { return showIndex_; }
  // Stores the index, wrapped: not below allItemCount gives 0, negative allItemCount - 1.
  void setShowIndex(int64_t index);
  const std::shared_ptr<ui::ImageView>& bannerImageView() const { return bannerImageView_; }
  void setBannerImageView(std::shared_ptr<ui::ImageView> v) { bannerImageView_ = std::move(v); }
  int64_t funcId() const { return funcId_; }
  void setFuncId(int64_t id) { funcId_ = id; }
  const std::string& linkUrl() const { return linkUrl_; }
  void setLinkUrl(const std::string& link) { linkUrl_ = link; }
  int64_t allItemCount() const { return allItemCount_; }
  void setAllItemCount(int64_t n) { allItemCount_ = n; }

 private:
  std::shared_ptr<ui::ImageView> bannerImageView_;
  int64_t showIndex_ = 0, funcId_ = 0, allItemCount_ = 0;
  std::string linkUrl_;
};

class PLWABannerView : public ui::View, public ui::ScrollViewDelegate {
 public:
  static constexpr double kAdvanceSeconds = 4;
  static constexpr int64_t kSwipePauseSeconds = 12;
  using SelectedBlock = std::function<void(int64_t index, const std::string& link)>;

  // The carousel of the rows (dictionaries), laid out and, with two or more, running.
  static std::shared_ptr<PLWABannerView> initWithFrame(const cg::Rect& frame, const ns::Array& items,
                                                       SelectedBlock selectedBanner);
  explicit PLWABannerView(const cg::Rect& frame = cg::Rect());
  ~PLWABannerView() override;
  std::string className() const override { return "PLWABannerView"; }

  // The row's picture when it is at hand; an "imageUrl" row's comes later (its fetch starts
  // here when it has not yet), and gives nullptr until then.
  cg::ImagePtr getBannerImageWithDict(const ns::Dictionary& row);
  void tapPmItem(ui::GestureRecognizer& tap);
  // Starts the advance unless it runs (two or more banners only); stopPMTimer ends it.
  void startPMTimer();
  void stopPMTimer();
  bool isTimerRunning() const { return pmTimer_.isValid(); }
  // One tick of the advance.
  void BannerItemChange();
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
  // Every index one forward (true) or back (false), then the three items filled again.
  void indexChangeIsLeftScroll(bool isLeftScroll);

  void didMoveToSuperview() override;

  const std::shared_ptr<ui::ScrollView>& bannerScrollView() const { return bannerScrollView_; }
  int64_t touchInterval() const { return touchInterval_; }
  void setTouchInterval(int64_t seconds) { touchInterval_ = seconds; }
  const std::shared_ptr<PLWABannerItem>& leftItem() const { return leftItem_; }
  const std::shared_ptr<PLWABannerItem>& middleItem() const { return middleItem_; }
  const std::shared_ptr<PLWABannerItem>& rightItem() const { return rightItem_; }
  const SelectedBlock& selectedBlock() const { return selectedBlock_; }
  void setSelectedBlock(SelectedBlock b) { selectedBlock_ = std::move(b); }
  const ns::Array& bannerItems() const { return bannerItems_; }
  const std::shared_ptr<ui::PageControl>& pageControll() const { return pageControll_; }

 private:
  void build(const ns::Array& items, SelectedBlock block);
  void fill(PLWABannerItem& item);
  void pictureArrived(const std::string& url, cg::ImagePtr image);
  std::shared_ptr<ui::ScrollView> bannerScrollView_;
  gcd::TimerSource pmTimer_;
  int64_t touchInterval_ = 0;
  std::shared_ptr<PLWABannerItem> leftItem_, middleItem_, rightItem_;
  SelectedBlock selectedBlock_;
  ns::Array bannerItems_;
  std::shared_ptr<ui::PageControl> pageControll_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  std::map<std::string, cg::ImagePtr> fetched_;  // by address, also the failed ones (nullptr)
  // The pictures read from files, by path, while the file stays as it was read.
  struct FilePicture {
    std::filesystem::file_time_type written;
    std::uintmax_t size = 0;
    cg::ImagePtr image;
  };
  std::map<std::string, FilePicture> fromFiles_;
  cg::ImagePtr pictureInFile(const std::string& path);
  std::map<std::string, uint64_t> fetching_;     // address to its fetch
  bool everOnSuperview_ = false;
};
