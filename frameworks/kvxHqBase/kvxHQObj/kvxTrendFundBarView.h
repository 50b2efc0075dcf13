#pragma once
// Money flow of the main force ("主力") today as three animated bars: inflow, outflow and
// net, each with its caption and amount in 万 (function 20130, money flow by investor
// category). The request and the taking of its answer are shared with the intraday
// money-flow pie (kvxTrendFundView).
//
// Main thread only. The bars are kvxTrendBarView subviews made on the first drawing with
// data and only re-animated later; captions and the base line are drawn in drawRect.
// Amounts that are not numbers count as 0; with inflow and outflow both 0 every bar gets
// height 0 (no division).
//
//   auto bars = kvxHqBaseView::create<kvxTrendFundBarView>(cg::Rect(0, 0, 375, 200));
//   host->addSubview(bars);
//   bars->onSetViewRequest(true);
//   bars->setStockInfo(stock, true);     // sends 20130, draws on the answer
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kvxHqBaseView.h"
#include "kvxQuoteRecords.h"
#include "kvxQuoteValues.h"

class kvxTrendBarView;

// --- shared by the two money-flow views ----------------------------------------------------

// Sends 20130 for the view's security when requesting is on and the code is non-empty;
// false when nothing could be sent for want of a security.
bool kvxSendFundFlowRequest(kvxHqBaseView& view, bool show);
// What an answer of 20130 carries, taken in the order the views rely on.
struct kvxFundFlowAnswer {
  std::vector<std::string> titles;
  std::vector<std::shared_ptr<kvxTrendFundFlows>> flows;
};
// Takes an answer of the view: nullopt for one not its own (nothing touched); otherwise
// `lists` is emptied first, and for 20130 the kind code, the price record and "Grid" are
// taken (rows 2 and 3 skipped, rows of three columns or fewer too) after the delegate's
// UpdateData. `taken` tells whether the function number was 20130.
bool kvxTakeFundFlowAnswer(kvxHqBaseView& view, const std::shared_ptr<kvxNewMSParse>& answer, TNewPriceData& price,
                           kvxFundFlowAnswer& lists, bool* taken);
// An amount text as a number (0 when it is not one).
double kvxFundAmount(const std::string& text);

// The frames of the three bars in a drawn rectangle (tests and the drawing share them).
struct kvxFundBarGeometry {
  double G = 0, H = 0, J = 0, B = 0, O = 0;
  cg::Rect in, out, net;
  bool netOut = false;  // outflow above inflow
};
kvxFundBarGeometry kvxFundBarLayout(const cg::Rect& rect, const kvxTrendFundFlows& shown);

class kvxTrendFundBarView : public kvxHqBaseView {
 public:
  explicit kvxTrendFundBarView(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  ~kvxTrendFundBarView() override;
  std::string className() const override { return "kvxTrendFundBarView"; }

  void initdata() override;
  void onRequestData(bool show) override;
  void onRequestDataAutoPush(const std::vector<std::string>&) override { onRequestData(false); }
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void drawRect(const cg::Rect& rect) override;
  const TNewPriceData* GetNewPriceData() const { return &price_; }

  // The category the bars show: the first 主力 row, else the last one (nullptr: none).
  std::shared_ptr<kvxTrendFundFlows> shownFlows() const;

  std::vector<std::string> ayTitle;
  std::vector<std::shared_ptr<kvxTrendFundFlows>> ayFundValues;
  std::shared_ptr<kvxTrendBarView> zlInView, zlOutView, zlJEView;

 private:
  void animateBars(const kvxFundBarGeometry& g, const kvxTrendFundFlows& shown);
  TNewPriceData price_{};
};
