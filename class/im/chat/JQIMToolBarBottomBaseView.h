#pragma once
// The base of the panels that take the keyboard's place under the chat input bar (emoji,
// voice, more tools): a horizontally paged grid of the entries of one section of the
// bundle's "JQIMToolBar.plist" (each section a map of the parallel lists "keys" and
// "values"; entry i is {"key": keys[i], "value": values[i]}), rows x columns a page (3 x 7
// unless a panel says otherwise), with a page indicator, each cell taking taps. Panels make
// their cells (getItem) and act on taps (item); a cell may be left out (no view), leaving
// its place empty. Every page is filled from the first entry shown (dataoffset, 0 unless
// set), however long the list. Made with create, which lets the panel read and draw its
// section. Main thread.
//
//   class Tools : public JQIMToolBarBottomBaseView {
//     void initData() override { drawView(getConfigDataByKey("tool")); }
//     ui::ViewPtr getItem(const ns::Dictionary& entry, const cg::Rect& frame) override;
//     void item(ui::View& cell, int64_t index) override;
//   };
//   auto panel = JQIMToolBarBottomBaseView::create<Tools>(cg::Rect(0, 50, 375, 217.5));
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "ui/Controls.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

class JQIMToolBarBottomBaseView : public ui::View, public ui::ScrollViewDelegate {
 public:
  // initWithFrame: the defaults, nothing drawn yet.
  explicit JQIMToolBarBottomBaseView(const cg::Rect& frame);
  std::string className() const override { return "JQIMToolBarBottomBaseView"; }
  template <class T>
  static std::shared_ptr<T> create(const cg::Rect& frame) {
    auto v = std::make_shared<T>(frame);
    static_cast<JQIMToolBarBottomBaseView&>(*v).awake();
    return v;
  }

  // The section's entries; empty when the file, the section or its lists are missing.
  static ns::Array getConfigDataByKey(const std::string& key);
  // Builds the grid of the entries (nothing for an empty list).
  void drawView(const ns::Array& entries);
  // One cell; nullptr leaves the place empty. The base gives an empty view.
  virtual ui::ViewPtr getItem(const ns::Dictionary& entry, const cg::Rect& frame);
  // A tap on a cell (its tag is the entry's index). The base does nothing.
  virtual void item(ui::View& cell, int64_t index);
  // Reads the section with the empty name and draws it; panels read their own.
  virtual void initData();

  int64_t row() const { return row_; }
  void setRow(int64_t r) { row_ = r; }
  int64_t cloum() const { return cloum_; }
  void setCloum(int64_t c) { cloum_ = c; }
  int64_t dataoffset() const { return dataoffset_; }
  void setDataoffset(int64_t o) { dataoffset_ = o; }
  bool isShowPageCount() const { return isShowPageCount_; }
  // Off removes the page indicator.
  void setIsShowPageCount(bool show);
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  // The entries of the last drawing.
  const ns::Array& entries() const { return entries_; }
  int64_t pageCount() const { return pages_; }

  void scrollViewDidEndDecelerating(ui::ScrollView& s) override;
  void scrollViewDidEndDragging(ui::ScrollView& s, bool willDecelerate) override;

 protected:
  // Called once by create, after construction: the panels read and draw their section.
  virtual void awake() {}

 private:
  void pageCameToRest(ui::ScrollView& s);
  int64_t row_ = 3, cloum_ = 7, dataoffset_ = 0;
  bool isShowPageCount_ = true;
  int64_t pages_ = 0;
  ns::Array entries_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::PageControl> pageControl_;
};
