#pragma once
// A page indicator drawn with images: each character of the pattern names a registered
// normal/highlighted image pair, one page per character.
//
// Main thread only; the delegate is held weakly.
//
//   auto dots = std::make_shared<kvxPageControl>(cg::Rect(0, 0, 60, 10));
//   dots->setImage(dot, dotOn, "o");
//   dots->setPattern("ooo");  // three pages
//   dots->setPage(1);
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/Controls.h"

class kvxPageControl;

class kvxPageControlDelegate {
 public:
  virtual ~kvxPageControlDelegate() = default;
  virtual void kvxPageControl_didUpdateTpPage(kvxPageControl& /*control*/, int64_t /*page*/) {}
};

class kvxPageControl : public ui::Label {
 public:
  explicit kvxPageControl(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxPageControl"; }

  void setImage(cg::ImagePtr image, cg::ImagePtr highlighted, const std::string& key);
  void setPattern(const std::string& pattern);
  const std::string& pattern() const { return pattern_; }
  // Pages: one per character (UTF-8 aware).
  int64_t numberOfPages() const { return static_cast<int64_t>(keys_.size()); }
  void setPage(int64_t page);
  int64_t page() const { return page_; }
  std::shared_ptr<ui::ImageView> imageViewForKey(const std::string& key) const;
  // The action of tap recognisers an owner attaches to the page views.
  void tapped(ui::View& pageView);
  void removeAllObjects();
  void layoutSubviews() override;
  void setDelegate(std::weak_ptr<kvxPageControlDelegate> d) { delegate_ = std::move(d); }

  std::vector<std::shared_ptr<ui::ImageView>> pageViews;
  cg::Size szImage;

 private:
  struct Pair {
    cg::ImagePtr normal, highlighted;
  };
  std::map<std::string, Pair> images_;
  std::string pattern_;
  std::vector<std::string> keys_;
  int64_t page_ = 0;
  std::weak_ptr<kvxPageControlDelegate> delegate_;
};
