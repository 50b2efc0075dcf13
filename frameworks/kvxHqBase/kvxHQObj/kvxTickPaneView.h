#pragma once
// The compact tick pane the detail screen (kvxDetailsViewNew) and the side panel
// (kvxDetailViewQorb) build on: the newest nMaxCount ticks from nStartPos of its security,
// asked for with function 44 and shown as two columns of labels. An answer is read with the
// shared tick helpers (kvxTickRows.h): a new set of rows replaces the shown ones and is
// reported (tellDetailRows); an answer without ticks leaves them. A derived pane chooses its
// style, its log name, who is told the rows and what an emptied pane keeps.
//
// Main thread only. Only the answer to its latest request counts. A Hong Kong security
// without the quote right empties the pane (onClearData).
//
//   class MyTicks : public kvxTickPaneView {
//    public:
//     MyTicks() : kvxTickPaneView(cg::Rect(), "ticks", /*shrinkRight=*/true) { style_.seconds = true; }
//     void tellDetailRows() override { ... detailArray() ... }
//   };
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KVXGridData.h"
#include "kvxHqBaseView.h"
#include "kvxQuoteRecords.h"
#include "kvxTickRows.h"

class kvxTickPaneView : public kvxHqBaseView {
 public:
  // paneName names the pane in log lines; shrinkRight as kvxTickLayoutLabels.
  kvxTickPaneView(const cg::Rect& frame, std::string paneName, bool shrinkRight);
  ~kvxTickPaneView() override;

  // The quote background, the state emptied, the window from 0 for 20 ticks.
  void initdata() override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  // The head, price record and ticks emptied; the rows shown stay.
  void onClearData() override;
  void drawRect(const cg::Rect& rect) override;
  void reloadDetailView();

  const TNewPriceData& GetNewPriceData() const { return PriceData_; }
  const TNewDetailHead& tNewDetailHead() const { return tNewDetailHead_; }
  const std::vector<kvxDetailValuePtr>& ayDetailData() const { return ayDetailData_; }
  const KVXGridRows& detailArray() const { return detailArray_; }
  int64_t nStartPos = 0;
  int64_t nMaxCount = 20;

 protected:
  // New rows were set (detailArray): tell whoever shows or keeps them.
  virtual void tellDetailRows() = 0;
  // Written at the trace bit after each request sent; none when empty.
  std::string requestTrace_;
  kvxTickStyle style_;
  KVXGridRows detailArray_;

 private:
  void clearTickState();

  std::string paneName_;
  bool shrinkRight_;
  TNewDetailHead tNewDetailHead_{};
  TNewPriceData PriceData_{};
  std::vector<kvxDetailValuePtr> ayDetailData_;
};
