#pragma once
// The older K-line chart view, its data side: the bar list of one security in one cycle,
// the K-line request (function 64) on the shared quote channel with its refresh and paging
// forms, the decoding of answers into bars, the merge of refreshed and older pages into one
// time-ordered list, and the cache of the first day-K answer under "Library/Documents/Tech".
// It owns up to three older panes (price, volume, indicator) and is their data source. The
// drawing, buttons and touch handling come with the chart view itself.
//
// Main queue only. Answers are taken only for the view's latest request counter. The cache
// file is read and written on one serial queue ("filewrite"); a cached answer is decoded
// back on the main queue.
//
//   auto v = kvxHqBaseView::create<kvxTechView>(cg::Rect(0, 0, 320, 300));
//   v->setKvxdelegate(screen);
//   v->onSetViewRequest(true);
//   v->setStockInfo(stock, true);     // first request; the cached day bars show at once
//   v->kvxChangeCycle(1);             // 5-minute bars
//   v->OnMovess(v->ayTechValue.size());  // an older page
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dispatch/Queue.h"
#include "kvxHqBaseView.h"
#include "kvxQuoteRecords.h"
#include "kvxTechObj.h"
#include "kvxTechValue.h"

class kvxTechView : public kvxHqBaseView, public kvxTechObjDelegate {
 public:
  explicit kvxTechView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxTechView"; }

  void initdata() override;
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  void onClearData() override;
  // The K-line request: first (after a change of security or cycle) or a refresh.
  void onRequestData(bool first) override;
  // The paging request for older bars from a start position.
  void OnMovess(int64_t startPos);
  // The owner's switch of the timed refresh (only while a refresh interval is set).
  void kvxStopRequest(bool request);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  // Decodes an answer of function 64; always true.
  bool dealParse(const std::shared_ptr<kvxNewMSParse>& answer, bool fromCache);
  // Reads the cached day-K answer (on the cache queue) and decodes it on the main queue.
  void readParse();
  // "<home>/Library/Documents/Tech/<code>_<kind>.data"; "" when the code is no safe file
  // name (letters, digits, ".", "_", "-", no ".."), and then nothing is cached.
  std::string getTechPath() const;
  // Sorts and de-duplicates the bar list.
  void onCacluteTechArray();

  // Panes: map bit 1 price, 2 volume, 4 indicator; panes are made on demand.
  void setTechMapNum(int64_t map);
  int64_t KLineMapNum() const { return KLineMapNum_; }
  void setKLineZhibiao(int64_t number);
  int64_t KLineZhibiao() const { return KLineZhibiao_; }
  // A new cycle: clears, requests, and shows the cached day bars for cycle 0.
  void kvxChangeCycle(int64_t cycle);
  // Every visible pane's calculation pass.
  void CalculateValue();
  // The visible window from the bars held (kind 0 newest, 1 keep the position); the chart
  // view refines it with zoom and drags.
  virtual bool CalculateDrawIndex(int64_t kind);

  const TNewPriceData& GetNewPriceData() const { return PriceData; }
  const TNewPriceDataEx& GetNewPriceDataEx() const { return PriceDataEx; }
  const TNewKLineHead& GetNewKLineHead() const { return techHead; }
  int32_t GetFirstDayPrice() const { return nFirstDayPrice; }
  const kvxTechValues& GetTechObjDataArray() const { return ayTechValue; }
  kvxTechValuePtr GetCurIndexTechValue() const;
  // Moves the cursor to the previous (0) or next (1) bar, other directions keep it, and
  // answers that bar's time; "" for another view or an index outside the bars.
  std::string GetHisDate(const ui::View& view, int64_t direction);

  const kvxTechValues& kvxTechObjAyValue(kvxTechObj& pane) override;
  ns::Value kvxTechObjAyValueTime(kvxTechObj& pane) override;
  const kvxTechSeries* kvxTechObjSeries(kvxTechObj& pane) override;

  kvxTechValues ayTechValue;
  int64_t nStartPos = 0;
  int64_t KLineCycleStyle = 0;
  TNewPriceData PriceData{};
  TNewPriceDataEx PriceDataEx{};
  TNewKLineHead techHead{};
  int32_t nFirstDayPrice = 0;
  int64_t TechCount = 0;
  int64_t KLineCurIndex = 0;

  std::shared_ptr<kvxTechObj> TechObjPKLine, TechObjVol, TechObjMACD;

 private:
  // The largest getNeedNumber of the visible panes; 50 when none answers.
  int64_t neededBars();
  ns::Dictionary requestFields(bool paging, bool first);
  void sendRequest(ns::Dictionary fields, bool show);
  std::shared_ptr<kvxTechObj> makePane(int64_t number);
  void forEachPane(const std::function<void(kvxTechObj&)>& fn);

  int64_t KLineMapNum_ = 0;
  int64_t KLineZhibiao_ = 1902;
  // The prices of ayTechValue for the panes, read again after every merge.
  kvxTechSeries series_;
  // Counts clears, so that a cache read begun before one is not applied after it.
  uint64_t cacheGeneration_ = 0;
};

// The serial queue of every day-K cache read and write.
gcd::QueuePtr kvxTechCacheQueue();
