#pragma once
// The more panel a screen opens over itself: the tool bar's further functions as a grid
// of cells or as a list, sliding in at the bottom (or below the title bar); a tap outside
// the content or on a choice slides it out, and hiding posts "KVXNotifi_HiddenMoreView".
// Entries are "image|text|function number"; the choice reaches pDelegate as a nine-grid
// cell record when the delegate adopts kvxNineGridViewDelegate.
//
// Main thread only.
//
//   auto more = std::make_shared<kvxToolbarMoreView>(cg::Rect(0, 0, 375, 600), kvxToolbarMoreView::kList);
//   more->SetAyGridCell({"kvxMoreNews.png|资讯|3207", "kvxMoreSet.png|设置|3227"});
//   screen->view()->addSubview(more);
//   more->hideMoreBar();  // slides out; "KVXNotifi_HiddenMoreView" is posted at once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIBaseView.h"
#include "kvxUINineGridView.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class kvxToolbarMoreView : public KVXUIBaseView, public kvxNineGridViewDelegate {
 public:
  static constexpr int64_t kTag = 30840;
  // Show types.
  static constexpr int64_t kGrid = 0, kList = 1;
  // A first field of this value makes a button-like list row.
  static constexpr int64_t kButtonRow = -4660;
  static constexpr int64_t kTagCheck = 39304, kTagRowText = 39303;

  explicit kvxToolbarMoreView(const cg::Rect& frame = cg::Rect(), int64_t showType = kGrid);
  ~kvxToolbarMoreView() override;
  std::string className() const override { return "kvxToolbarMoreView"; }

  void SetAyGridCell(const std::vector<std::string>& entries);
  const std::vector<std::string>& ayGridCell() const { return entries_; }
  void layoutSubviews() override;
  // Slides the content out, then removes the panel; posts "KVXNotifi_HiddenMoreView" at once.
  void hideMoreBar();
  void RemoveView();
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  // The grid's tap: the panel hides, then the delegate hears of it.
  void kvxNineGridView_clickCellData(kvxUINineGridView* grid, const kvxNineCellDataPtr& data) override;
  // The list's choice of a row.
  void didSelectRow(int64_t row);

  int64_t nShowType = kGrid;
  int64_t nPosition = 0, nColCount = 0, nRowCount = 0;
  double fCellHeight = 0, fMenuWidth = 0;
  cg::Size szOffset;
  std::optional<cg::Color> bgColor;
  cg::Color clSeporater = cg::Color::rgb255(0x37, 0x37, 0x37);
  cg::Color clText = cg::Color::rgb255(0xC6, 0xC6, 0xC6);
  int64_t nFontSize = 0;
  double fBorderWidth = 0;
  cg::Color clBorderColor = cg::Color::clear();
  std::string nsTitle;
  bool bHasSelected = false;
  std::string selectedCellText;

  const std::shared_ptr<ui::TableView>& pTableView() const { return pTableView_; }
  const std::shared_ptr<kvxUINineGridView>& pNineGridView() const { return pNineGridView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  bool isRemoving() const { return removed_; }

 private:
  class ListSource;
  void setFrameList(const cg::Rect& r);
  void setFrameGrid(const cg::Rect& r);
  // Grows the new content from a zero height to r: downward from the top, or upward.
  void slideIn(ui::View& content, const cg::Rect& r, bool fromTop);
  ui::TableViewCellPtr cellForRow(ui::TableView& table, int64_t row);
  std::shared_ptr<kvxNineGridViewDelegate> gridDelegate() const;
  ui::View* content() const;

  std::vector<std::string> entries_;
  std::shared_ptr<ui::TableView> pTableView_;
  std::shared_ptr<kvxUINineGridView> pNineGridView_;
  std::shared_ptr<ListSource> listSource_;
  std::shared_ptr<ui::View> selectionView_;
  std::shared_ptr<ui::Label> titleLabel_;
  bool removed_ = false;
};
