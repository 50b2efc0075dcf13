#pragma once
// The older K-line chart view, its data side: the bar list of one security in one cycle,
// the K-line request (function 64) on the shared quote channel with its refresh and paging
// forms, the decoding of answers into bars, the merge of refreshed and older pages into one
// time-ordered list, and the cache of the first day-K answer under "Library/Documents/Tech".
// It owns up to three older panes (price, volume, indicator) and is their data source. The
// drawing pass, buttons, indicator and cycle switching are in kvxTechViewDraw.cpp, the
// window, zoom and touches in kvxTechViewTouch.cpp, the cursor tips and the cost-price line
// in kvxTechViewTips.cpp.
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
#include "kvxTechIds.h"
#include "kvxTechObj.h"
#include "kvxTechValue.h"

namespace ns {
struct Notification;
}
namespace ui {
class Button;
class Control;
class PinchGestureRecognizer;
}  // namespace ui

// The K-line owner's own messages; the ones it shares with the minute chart (double tap,
// landscape, cursor tips and data) are kvxTrendOwnerDelegate's. All optional.
class kvxTechOwnerDelegate {
 public:
  virtual ~kvxTechOwnerDelegate() = default;
  // A tap on the time axis under the cross-hair: that day's minute chart ("%u" of the date).
  virtual std::optional<bool> kvxhqView_RequestHisTrend(ui::View& /*view*/, const kvxStockInfoPtr& /*stock*/,
                                                        const std::string& /*date*/) {
    return std::nullopt;
  }
  // The user cycled the indicator; storing and announcing it is the owner's part.
  virtual std::optional<bool> kvxChangeZhiBiao(int64_t /*number*/) { return std::nullopt; }
};

// The zoom level every K-line chart view shares (3 at start), and its bound: levels run
// from 0 to kvxTechZoomBound - 1.
inline constexpr int16_t kvxTechZoomBound = 300;
int16_t kvxTechZoomLevel();
void kvxSetTechZoomLevel(int16_t level);
// Bar and cell width of a level: level / 4 + 2 and two more.
inline int64_t kvxTechBarWidthOfLevel(int64_t level) { return level / 4 + 2; }

class kvxTechView : public kvxHqBaseView, public kvxTechObjDelegate {
 public:
  explicit kvxTechView(const cg::Rect& frame = cg::Rect());
  ~kvxTechView() override;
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
  // After every merge of an answer into ayTechValue, and after a clear: views built on this
  // one pass the bars on.
  virtual void onTechDataChanged() {}

  // Panes: map bit 1 price, 2 volume, 4 indicator; panes are made on demand.
  void setTechMapNum(int64_t map);
  int64_t KLineMapNum() const { return KLineMapNum_; }
  void setKLineZhibiao(int64_t number);
  int64_t KLineZhibiao() const { return KLineZhibiao_; }
  // A new cycle: clears, requests, and shows the cached day bars for cycle 0.
  void kvxChangeCycle(int64_t cycle);
  // The user's cycle choice: 7 and 8 ask for the custom count first, 200 reloads, the
  // current cycle changes nothing.
  void kvxChangeCycle(int64_t cycle, ui::View* picker);
  // The custom count prompt's answer: 1 or more is stored, saved and requested.
  void onEditCustomCycle(int64_t cycle, const std::string& text);
  // Every visible pane's calculation pass, then the value-axis width and the backgrounds.
  void CalculateValue();
  // The visible window: 0 newest bars, 1 keep the position, 2 zoom about the fingers'
  // midpoint, 3 after a drag towards newer bars. False without bars, cell width or room.
  virtual bool CalculateDrawIndex(int64_t kind);

  // --- drawing, buttons and indicators (kvxTechViewDraw.cpp) ---
  void drawRect(const cg::Rect& rect) override;
  void setBtnFrame(const cg::Rect& price);
  // Views built on this one switch their own panes too (also on "kvxTechZhiBiaoChangeNoti").
  virtual void kvxChangeZhiBiao(int64_t number);
  // The tap on an indicator or volume pane: the next indicator of the order, wrapping.
  void onNextZhiBiao();
  void OnChangeZhiBiaoNoti(const ns::Notification& n);
  void OnChangeMASetting(const ns::Notification& n);
  const std::vector<int32_t>& GetZhibiaoArray() const { return ayZhiBiao; }
  void onClickCycle(ui::Control* sender);
  void onClickZhiBiao(ui::Control* sender);
  void OnChuQuan(ui::Control* sender);
  void onClickUserPrice(ui::Control* sender);
  void onClickDrawLine(ui::Control* sender);
  void setDrawLineBtnSelected(bool selected);
  void setFLeftMarginOfParam(double margin);
  void setBHiddenCycle(bool hidden);
  void setBHiddenObj(bool hidden);
  void setBShowChuQuan(bool show);
  void setUerPriceBtnShow(bool show);
  void setHisBtnShow(bool show) { bShowHisBtn = show; }
  void setTipsShow(bool show) { bShowTips = show; }
  bool isFund() const;
  bool isMoneyFund() const;

  // --- window, zoom and touch (kvxTechViewTouch.cpp) ---
  bool onSetTechZoom(int64_t level);
  // The cell width the bars are drawn at: the zoom level's, or wider when the bars would fill
  // less of the pane (a monthly chart of a few years), so that they fill it; at most the
  // widest level's. Panes follow it; YES when it changed.
  bool fitCellWidthToBars();
  // The desktop's pinch, where a pinch or the zoom buttons zoom: a wheel notch away from the
  // user widens the bars about the pointer (four levels, as a zoom button), towards the user
  // narrows them.
  bool scrollWheel(double steps, cg::Point p) override;
  void OnZoom(bool narrower);
  void OnZoomAction(bool narrower);
  void onClickZoom(ui::Control* sender);
  bool isInZoomButton(cg::Point p) const;
  void OnScale(ui::GestureRecognizer& pinch);
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  // A host's recogniser took the finger (a long press): the cursor it shows stays.
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event& e) override;
  // A host moves the cursor: below 0 nothing, 0 hides it, others show it.
  void trendTouchMoved(cg::Point p, int64_t showCursor);
  void OnRefresh();
  void setTechCursorDraw(bool show) { TechCursorDraw = show; }

  // --- cursor tips and overlays (kvxTechViewTips.cpp) ---
  void onDrawTips(const cg::Rect& rect);
  void onDrawHisBtn(const cg::Rect& price, cg::Context* ctx);
  void drawUserPrice(cg::Context& ctx);
  // The cursor bar's texts under the display keys; empty outside the bars or with a
  // previous close of 0.
  ns::Dictionary cursorData();
  // The time text of the tips: minute cycles "MM-DD\r\nhh:mm", others "YYYY\r\nMM-DD".
  std::string cursorTimeText(uint32_t time) const;

  const TNewPriceData& GetNewPriceData() const { return PriceData; }
  const TNewPriceDataEx& GetNewPriceDataEx() const { return PriceDataEx; }
  const TNewKLineHead& GetNewKLineHead() const { return techHead; }
  int32_t GetFirstDayPrice() const { return nFirstDayPrice; }
  const kvxTechValues& GetTechObjDataArray() const { return ayTechValue; }
  // What the chart says in place of bars once its request was answered without any (the
  // server had none, or the request failed: the channel's words); "" while it waits.
  const std::string& emptyText() const { return emptyText_; }
  kvxTechValuePtr GetCurIndexTechValue() const;
  // Moves the cursor to the previous (0) or next (1) bar, other directions keep it, and
  // answers that bar's time; "" for another view or an index outside the bars.
  std::string GetHisDate(const ui::View& view, int64_t direction);

  const kvxTechValues& kvxTechObjAyValue(kvxTechObj& pane) override;
  ns::Value kvxTechObjAyValueTime(kvxTechObj& pane) override;
  const kvxTechSeries* kvxTechObjSeries(kvxTechObj& pane) override;

  kvxTechValues ayTechValue;
  std::string emptyText_;
  int64_t nStartPos = 0;
  int64_t KLineCycleStyle = 0;
  TNewPriceData PriceData{};
  TNewPriceDataEx PriceDataEx{};
  TNewKLineHead techHead{};
  int32_t nFirstDayPrice = 0;
  std::shared_ptr<kvxTechObj> TechObjPKLine, TechObjVol, TechObjMACD;

  // Indicators.
  std::vector<int32_t> ayZhiBiao;
  int64_t nObjIndex = 0;
  // Layout.
  cg::Rect KLineDrawRect;
  double YAxisWidth = 0;
  double KLineCellWidth = 0;
  double zoomCellWidth = 0;  // the zoom level's cell width, which fitCellWidthToBars widens
  std::shared_ptr<ui::Button> btnZoomIn, btnZoomOut, btnCycle, btnZhiBiao, btnChuQuan, btnDrawLine, btnSetUserPrice;
  cg::Rect rcZoomIn, rcZoomOut, rcSetting, rcObjEx, rcChuQuanEx, rcDrawLine, rcUserPrice, rcObj, rcChuQuan, rcHisTrend;
  int64_t PKLineAxisStyle = -1, ObjAxisStyle = -1;
  double fLeftMarginOfParam = 0;
  bool bLeftMarginOfParam = false;
  bool bShowTechParams = true, bShowLeftInSide = false, bShowMaxMin = false, bShowObj = false;
  bool bHiddenObj = false, bHiddenCycle = false, bShowChuQuan = false, bShowPriceBtn = true;
  bool bShowHisBtn = true, bSupportHisTrend = true, bShowTips = true;
  bool bSupportTechCursor = true, bSupportScale = true, bTechMoved = false, bIgnorTouch = false;
  bool bTouchParams = true, needPickerView = false;
  // The zoom buttons at the price pane's lower right (as with bIgnorTouch) rather than over
  // the indicator pane's parameter line.
  bool bZoomInPricePane = false;
  std::shared_ptr<ui::PinchGestureRecognizer> pinchGestureRecognizer;

  // Window and touch.
  int64_t TechStartIndex = 0, TechEndIndex = 0, TechCurIndex = -1, TechCount = 0, lastStartIndex = 0;
  int64_t lastKLineCellWidth = 0;
  double zoomMiddlePoint = 0;
  bool TechCursorDraw = false;
  cg::Point TechCursorPoint;
  bool bMoved = false;
  double nPrevious = 0;
  cg::Point preClickPoint, currentPoint, currentPointEx, lastPoint, lastPointEx, beginPoint;

 private:
  // The largest getNeedNumber of the visible panes; 50 when none answers.
  int64_t neededBars();
  // Creation of the drawing side: defaults, pinch, observers, indicator, panes, buttons.
  void initViewParts();
  void makeButtons();
  std::shared_ptr<ui::Button> makeButton(const std::string& title, std::function<void(ui::Control*)> action);
  void setButtonTitle(ui::Button& b, const std::string& title);
  void ownerPerform(const char* selector, const ns::Value& first, const ns::Value* second = nullptr);
  // The next indicator of a drag or a tap: the pane rectangles of the last drawing pass.
  cg::Rect priceRect_, objRect_;
  bool tapHandled_ = false;
  // The part of a drag's distance, in bars, not yet scrolled.
  double dragCarry_ = 0;
  std::shared_ptr<ns::Object> cyclePrompt_;
  ns::Dictionary requestFields(bool paging, bool first);
  void sendRequest(ns::Dictionary fields, bool show);
  std::shared_ptr<kvxTechObj> makePane(int64_t number);
  void forEachPane(const std::function<void(kvxTechObj&)>& fn);

  int64_t KLineMapNum_ = 0;
  int64_t KLineZhibiao_ = kvxTechIdMACD;
  // The prices of ayTechValue for the panes, read again after every merge.
  kvxTechSeries series_;
  // Counts clears, so that a cache read begun before one is not applied after it.
  uint64_t cacheGeneration_ = 0;
};

// The cursor time text of a bar of the cycle: minute cycles "MM-DD\r\nhh:mm", others
// "YYYY\r\nMM-DD".
std::string kvxTechCursorTimeText(uint32_t time, int64_t cycle);
// The user's dashed cost-price line of the security across the pane's drawing rectangle,
// with its value label (above the line near the bottom); nothing without the feature switch,
// a record with a "Flag" of 1 or more, or a price inside the pane's range.
void kvxDrawUserPriceLine(cg::Context& ctx, const kvxStockInfo& stock, const kvxTechObjBase& pane);

// The turnover of a bar's volume: volume x shares per trading unit / circulating shares x 100
// as "%.3f%%", "-.-%" without circulating shares (the record keeps them in 10,000s).
std::string kvxTechTurnoverText(double volume, const TNewPriceData& price);

// The serial queue of every day-K cache read and write.
gcd::QueuePtr kvxTechCacheQueue();
