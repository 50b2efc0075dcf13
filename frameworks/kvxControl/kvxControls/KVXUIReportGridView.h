#pragma once
// The paged report grid screens place on themselves: turns one page of rows and titles into
// the contents of the four areas, moves the frozen columns and the security code to the
// left, keeps the highlighted row and talks to its owner (row taps, title taps for sorting,
// page requests, walking to the previous or next row from a detail screen).
//
// Main thread only; the owner (kvxGridViewDelegate) is held weakly.
//
//   auto grid = KVXUIReportGridView::initWithFrame(cg::Rect(0, 64, 375, 460));
//   grid->delegate = owner;
//   grid->haveCode = true;  // the code goes under the name in the frozen column
//   grid->CreatePageData(&rows, &titles, 0);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIBaseGridView.h"
#include "KVXUIHQINView.h"
#include "kvxGridViewDelegate.h"

class KVXUIReportGridView : public KVXUIBaseGridView, public kvxGridViewDelegate {
 public:
  explicit KVXUIReportGridView(const cg::Rect& frame = cg::Rect()) : KVXUIBaseGridView(frame) {}
  std::string className() const override { return "KVXUIReportGridView"; }
  static std::shared_ptr<KVXUIReportGridView> initWithFrame(const cg::Rect& frame);
  void initdata() override;
  void layoutSubviews() override;

  // Shows a page: rows, titles, and how many rows the owner moved the loaded window (0 for
  // a fresh list).
  void CreatePageData(const KVXGridRows* rows, const KVXGridRow* titles, int64_t shift);
  void ClearGridData();
  void setShowColNum(int64_t n);
  void setSelectRow(int64_t row);
  void setCurIndexRow(int64_t row);
  void setNGridType(int64_t t);
  void setBGridLines(bool b);
  void setBLeftTop(bool b);
  void setBackBg(const std::string& s);
  // Redraws the grid and its four areas.
  void redraw();
  bool SetCenterViewSize(cg::Size s) override;

  int64_t OnPageRefresh() override;
  int64_t OnPageBack() override;
  int64_t OnPageNext() override;

  // From the areas.
  bool kvxGridView_shouldSelectRowAtIndex(KVXUIReportGridView*, int64_t row) override;
  bool kvxGridView_didSelectRowAtIndex(KVXUIReportGridView*, int64_t row, int64_t clicknum,
                                       const KVXGridRow* gridData) override;
  bool kvxGridView_didClickTitle(KVXUIReportGridView*, int64_t column, const KVXGridDataTitlePtr& title) override;
  std::optional<KVXGridRow> kvxGetPreStock() override;
  std::optional<KVXGridRow> kvxGetNextStock() override;
  std::optional<KVXGridRow> kvxGetCurrent() override;
  std::optional<KVXGridRow> kvxGetCurStock();

  cg::Rect getLeftTopViewFrame() const { return inLeftTopView_ ? inLeftTopView_->frame() : cg::Rect(); }
  void touchesEnded(const ui::TouchSet&, const ui::Event&) override {}

  const std::shared_ptr<KVXUIHQINTopView>& inLeftTopView() const { return inLeftTopView_; }
  const std::shared_ptr<KVXUIHQINTopView>& inTopView() const { return inTopView_; }
  const std::shared_ptr<KVXUIHQINLeftView>& inLeftView() const { return inLeftView_; }
  const std::shared_ptr<KVXUIHQINCenterView>& inCenterView() const { return inCenterView_; }
  int64_t curIndexRow() const { return curIndexRow_; }
  int64_t nGridType() const { return nGridType_; }
  bool bGridLines() const { return bGridLines_; }
  bool bLeftTop() const { return bLeftTop_; }
  const std::string& nsBackBg() const { return nsBackBg_; }
  const std::optional<KVXGridRows>& ayData() const { return ayData_; }

  std::weak_ptr<kvxGridViewDelegate> delegate;
  KVXGridRows ayFixTitle, ayFixData, ayGridTitle, ayGriddata;
  bool reportType = false;
  int64_t nMaxColNum = -1;
  std::optional<cg::Font> pDrawFont;
  std::vector<std::string> ayStockType, ayStockProp;

 protected:
  void areasDidScroll() override;

 private:
  void createAreaViews();
  // Frames the left and cell views over the rows now on screen.
  void placeVisibleRows(bool force);
  double contentWidth() const;

  std::optional<KVXGridRows> ayData_;
  std::shared_ptr<KVXUIHQINTopView> inLeftTopView_, inTopView_;
  std::shared_ptr<KVXUIHQINLeftView> inLeftView_;
  std::shared_ptr<KVXUIHQINCenterView> inCenterView_;
  int64_t curIndexRow_ = -1;
  int64_t preIndexRow_ = -1;
  std::string nsBackBg_ = "0";
  bool bGridLines_ = false;
  bool bLeftTop_ = false;
  int64_t nGridType_ = 0;
  int64_t shownFirst_ = -1, shownCount_ = -1;
};
