#pragma once
// The quote view behind the ranking and list screens: asks for one page of a ranked list
// (the host's function number, a start row, a row count, a sort column and direction),
// hands titles and rows with their cell colours to the paged report grid it owns, pages
// on the grid's requests, re-sorts on title taps, tells the host which security was picked
// and steps to the previous or next one. Block lists (report types 5 and 6) carry the block
// itself as their first row; it goes to the host (kvxBlockIndexInfo_updateInfo) instead.
//
// Main thread only. Answers of an older request are dropped, so fast paging shows only the
// latest page. An error answer or an empty list stops the list until the host sets a
// function number again. A list of codes (function 60) that has no code to ask for (a new
// user's recent stocks) says "查无相应的排名数据!" once each time the host sets the function.
//
//   auto list = kvxHqBaseView::create<kvxReportListView>(cg::Rect(0, 0, 320, 400));
//   list->setKvxdelegate(screen);        // kvxhqView_setStockCode, kvxBlockIndexInfo_updateInfo
//   list->setReqAction("20401");
//   list->setNReportType(5);             // a block ranking
//   list->setStockInfo(sector, false);   // "StockCode" of the request
//   list->onSetViewRequest(true);
//   list->onRequestData(true);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXUIReportGridView.h"
#include "foundation/Value.h"
#include "kvxHqBaseView.h"

class kvxReportListView : public kvxHqBaseView, public kvxGridViewDelegate {
 public:
  explicit kvxReportListView(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  ~kvxReportListView() override;
  std::string className() const override { return "kvxReportListView"; }

  void initdata() override;

  // Host-facing set-up.
  void setReqAction(const std::string& action);
  const std::string& reqAction() const { return reqAction_; }
  void setNReportType(int64_t type);
  int64_t nReportType() const { return nReportType_; }
  void setFixRowCount(int32_t count);
  int32_t fixRowCount() const { return fixRowCount_; }
  void setNsBackColor(const std::string& style);
  void setCurrentIndex(int64_t row);
  void setFrame(const cg::Rect& f) override;
  void kvxShowNewType();
  cg::Rect getLeftTopViewFrame() const;

  void onRequestData(bool show) override;
  void onRequestDataAutoPush(const std::vector<std::string>& items) override;
  void onClearData() override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;

  // The previous, current or next row as [name cell, kind cell, code cell] (the kind cell
  // left out when the row has no kind); empty when the grid has no rows, nullopt without
  // a grid.
  std::optional<KVXGridRow> kvxGetPreStock() override;
  std::optional<KVXGridRow> kvxGetNextStock() override;
  std::optional<KVXGridRow> kvxGetCurrent() override;
  std::optional<KVXGridRow> kvxGetCurStock();

  // Grid delegate.
  bool kvxGridView_didSelectRowAtIndex(KVXUIReportGridView* grid, int64_t row, int64_t clicknum,
                                       const KVXGridRow* gridData) override;
  std::optional<int64_t> kvxGridView_pageRefreshAtPage(KVXUIReportGridView* grid, int64_t page) override;
  std::optional<int64_t> kvxGridView_pageBackAtPage(KVXUIReportGridView* grid, int64_t page) override;
  std::optional<int64_t> kvxGridView_pageNextAtPage(KVXUIReportGridView* grid, int64_t page) override;
  bool kvxGridView_didClickTitle(KVXUIReportGridView* grid, int64_t column, const KVXGridDataTitlePtr& title) override;
  void kvxGridView_showEditUserStockButton(KVXUIReportGridView* grid, bool show);

  // The host's "OnMoveUpOrDown:" (performed by name when the host is a registered object).
  void OnMoveUpOrDown(const std::shared_ptr<ui::GestureRecognizer>& recogniser);
  bool gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
      const std::shared_ptr<ui::GestureRecognizer>& first, const std::shared_ptr<ui::GestureRecognizer>& other);

  void drawRect(const cg::Rect& rect) override;

  // Plain state (the hosts and the tests read and set it).
  int64_t startindex = 1;
  int64_t reqchange = 0;
  int64_t maxcount = 20;
  int64_t reqAdd = 0;
  int64_t valuecount = 0;
  int64_t pagecount = 0;
  int64_t accountIndex = 0;
  bool direction = true;
  bool bFlag = true;
  bool bMoveFirst = false;
  std::string nsDefautlOrderType;
  std::string nsLead;
  ns::Array ayStockData;
  std::vector<std::string> ayStockType;
  std::vector<std::string> ayStockProp;
  std::shared_ptr<KVXUIReportGridView> reportView;

 private:
  void takeGridCounts();
  // Empties the grid's page (no rows, no titles) with the pending shift.
  void emptyGridPage();
  // The kind text of a grid row (block lists: one further on); nullopt when outside.
  std::optional<std::string> kindOfGridRow(int64_t row) const;
  std::optional<KVXGridRow> stepResult(const std::optional<KVXGridRow>& cells);
  void sendPageRequest();

  std::string reqAction_;
  bool hasReqAction_ = false;
  bool toldNoCodes_ = false;  // the refresh tick does not repeat the message
  int64_t nReportType_ = 0;
  int32_t fixRowCount_ = 0;
};
