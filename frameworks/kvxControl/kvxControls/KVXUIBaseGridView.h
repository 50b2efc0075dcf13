#pragma once
// The paged grid's foundation: a direction-locking scroll view for three of its four areas,
// and the base grid that owns the areas (corner, header, frozen columns, cells), sizes them,
// keeps them scrolled together and turns a drag into the outer thirds of the loaded rows
// into a page request with an animated tip.
//
// Main thread only. Subclasses (the report grid) fill the areas and answer the page requests.
//
//   auto grid = KVXUIBaseGridView::initWithFrame(cg::Rect(0, 0, 320, 400));
//   grid->setColCount(6);
//   grid->setFixColCount(1);  // one frozen column
//   grid->SetCenterViewSize(cg::Size(480, 51 * 20));
#include <cstdint>
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/ScrollView.h"

class kvxUIScrollViewDelegate {
 public:
  virtual ~kvxUIScrollViewDelegate() = default;
  virtual std::optional<bool> kvxGestureRecognizerShouldBegin(ui::GestureRecognizer&) { return std::nullopt; }
};

class KVXUIScrollView : public ui::ScrollView {
 public:
  explicit KVXUIScrollView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "KVXUIScrollView"; }

  void CatchStarPoint();
  void ReleaseStarPoint();
  void SetStarPoint(cg::Point p);
  // Negative horizontal offsets become 0; a locked drag keeps the other axis.
  void setContentOffset(cg::Point p);
  void setContentOffset(cg::Point p, bool animated);
  bool touchesShouldBegin(const ui::TouchSet& touches, const ui::Event& e, ui::View* contentView) override;

  cg::Point starPointScroll() const { return starPointScroll_; }
  bool singleScroll = false;
  int64_t orientationScroll = 0;  // 0 none, -1 axis not chosen, 1 horizontal, 2 vertical
  std::weak_ptr<kvxUIScrollViewDelegate> kvxDelegate;

 protected:
  void contentOffsetChanged() override;

 private:
  cg::Point lockedOffset(cg::Point p);
  cg::Point starPointScroll_;
  bool correcting_ = false;
};
using KVXUIScrollViewPtr = std::shared_ptr<KVXUIScrollView>;

class KVXUIBaseGridView : public ui::View, public ui::ScrollViewDelegate, public kvxUIScrollViewDelegate {
 public:
  // Made through initWithFrame: the areas need the grid as their delegate.
  explicit KVXUIBaseGridView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "KVXUIBaseGridView"; }
  static std::shared_ptr<KVXUIBaseGridView> initWithFrame(const cg::Rect& frame);
  // Builds the missing areas; subclasses call the base first.
  virtual void initdata();

  void setFrame(const cg::Rect& f) override;
  void layoutSubviews() override;

  void setColCount(int64_t n);
  void setFixColCount(int64_t n);
  void setFixRowCount(int64_t n);
  void setNDefaultCellHeight(double h);
  void setBScrollEnable(bool b);
  // False without a centre area or for an unchanged size.
  virtual bool SetCenterViewSize(cg::Size s);

  virtual int64_t OnPageBack() { return 1; }
  virtual int64_t OnPageNext() { return 1; }
  virtual int64_t OnPageRefresh() { return 1; }
  bool IsLastPage() const { return indexStarPos + rowCount >= nValueCount; }
  // Keeps the rows the user looked at in place after the window moved by n rows.
  void dataupdataOffset(int64_t n);
  // The page check at the area's vertical offset.
  void scrollviewDidRequest(cg::Point offset);

  // ScrollViewDelegate
  void scrollViewWillBeginDragging(ui::ScrollView& s) override;
  void scrollViewDidScroll(ui::ScrollView& s) override;
  void scrollViewDidEndScrollingAnimation(ui::ScrollView& s) override;
  void scrollViewDidEndDragging(ui::ScrollView& s, bool decelerate) override;
  void scrollViewWillBeginDecelerating(ui::ScrollView& s) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& s) override;
  void animationDidStart(ui::Animation&) override;
  void animationDidStop(ui::Animation&, bool finished) override;

  int64_t nPageRow() const { return nPageRow_; }
  ui::Label* labtip() const { return labtip_.get(); }
  bool bCenterpDraging() const { return bCenterpDraging_; }
  int64_t colCount() const { return colCount_; }
  int64_t fixColCount() const { return fixColCount_; }
  int64_t fixRowCount() const { return fixRowCount_; }
  double nDefaultCellHeight() const { return nDefaultCellHeight_; }
  bool bScrollEnable() const { return bScrollEnable_; }
  cg::Size szCenterViewSize() const { return szCenterViewSize_; }
  void setSzCenterViewSize(cg::Size s) { szCenterViewSize_ = s; }

  // Plain fields (the owner sets them from each answer).
  double fLastOffsetY = 0;
  bool haveCode = false;
  std::shared_ptr<ui::View> topleftview;
  KVXUIScrollViewPtr topview, leftview, centerview;
  double nTopViewHeight = 31;
  double nLeftCellWidth = 0;
  double nDefaultCellWidth = 0;
  int64_t reqAdd = 0;
  int64_t rowCount = 0;
  int64_t nCurPage = 1;
  int64_t nValueCount = 0;
  int64_t nPageCount = 1;
  int64_t nReqPage = 3;
  int64_t indexStarPos = 1;
  int64_t nReportType = 0;

 protected:
  void rowArithmetic();
  // Moves the peers of the scrolled area (centre or left).
  void SetContentScrollView(ui::ScrollView& s, bool flag);
  void SetScrollViewContent(ui::ScrollView& peer, cg::Point offset, cg::Size centreSize, bool flag);
  void setScrollViewEnd(ui::ScrollView& s, bool flag);
  // Told after the areas moved together (the report grid follows with its visible rows).
  virtual void areasDidScroll() {}
  bool isArea(const ui::ScrollView& s) const { return &s == centerview.get() || &s == leftview.get(); }

  int64_t nPageRow_ = 0;
  std::shared_ptr<ui::Label> labtip_;
  bool bTopDraging_ = false, bLeftDraging_ = false;
  bool bCenterpDraging_ = false;
  bool syncing_ = false;
  bool bScrollEnable_ = true;
  double nDefaultCellHeight_ = 51;
  int64_t colCount_ = 4;
  int64_t fixColCount_ = 1;
  int64_t fixRowCount_ = 0;
  cg::Size szCenterViewSize_;
};
