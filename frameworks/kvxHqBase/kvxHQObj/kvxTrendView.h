#pragma once
// The minute chart of one security for the trading day (function 20109): a price line with
// its fill and the average line, a volume pane, lead bars of indexes, the open interest of
// futures, an optional overlaid second security, price and time labels, and a cursor with a
// tip box. It decodes the packed 12-byte minute records of each answer against the answer's
// trend head, merges them into the minutes held (the last held minute is asked again and
// replaced, new ones appended) and keeps the last full answer of each security in
// "Library/Documents/Trend/<code>_<kind>.data", shown again when the security is reopened.
//
// Main thread only. Cache files are written and read on a serial queue "filewrite" made for
// each access; a cached answer reaches the chart on the main thread and is dropped when a
// live answer came first. A malformed answer logs one error line and leaves the minutes
// held as they were. Nothing is allocated from an answer's counts before the record bytes
// are checked against them.
//
//   auto chart = kvxHqBaseView::create<kvxTrendView>(cg::Rect(0, 0, 375, 300));
//   chart->setKvxdelegate(screen);        // kvxHqBaseViewDelegate / kvxTrendOwnerDelegate
//   host->addSubview(chart);
//   chart->setStockInfo(stock, true);     // clears, asks from 0, shows the cache meanwhile
//   // the channel's tick then asks from the last held minute and merges
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "kvxHqBaseView.h"
#include "kvxQuoteRecords.h"

class kvxPriceView;
class KVXUIFundFlowsView;
namespace cg {
class Context;
}
namespace ui {
class Button;
}

// One minute of the chart.
class kvxTrendValue : public ns::Object {
 public:
  static constexpr uint64_t kNone = 4294967295ULL;
  std::string className() const override { return "kvxTrendValue"; }
  bool isVaild() const { return ulClosePrice != kNone && nTotal_h != INT_MAX; }
  uint64_t ulClosePrice = kNone;
  uint64_t ulAvgPrice = kNone;  // 0: no average for the minute
  int32_t nTotal_h = INT_MAX;
  int32_t nLead = INT_MAX;      // INT_MAX ends the lead values
  int32_t nChiCangL = INT_MAX;
};
using kvxTrendValuePtr = std::shared_ptr<kvxTrendValue>;

// --- helpers without a view ---------------------------------------------------------------

// Hours x 60 + minutes of "hh:mm"; 0 for fewer than two parts.
int32_t kvxTrendTimeData(std::string_view text);
// The clock time "%02d:%02d" of a minute position over the periods "s|e|s|e|..." (hour
// modulo 24, periods across midnight allowed); "" beyond the periods or for fewer than two
// parts. The search stops after maxCount positions.
std::string kvxTrendTimeOfPos(std::string_view periods, int64_t maxCount, int64_t pos);
// "星期N\r\nyyyy-mm-dd" of a date text (yyyymmdd without a separator, else split at it);
// a malformed text is logged and returned unchanged.
std::string kvxTrendWeekDayByDate(std::string_view date, std::string_view separator = "");
// Whether answers of the kind are cached (never 80-89 nor family 0x8000).
bool kvxTrendCacheKind(int32_t kind);
// Whether a code of outside origin may name a cache file: [A-Za-z0-9._-] only, no "..".
bool kvxTrendSafeCacheCode(std::string_view code);
// Kinds that draw no average line: index kinds (but codes beginning "1A0001" or "2A01") and
// the codes "HSI", "HSCCI", "HSCEI".
bool kvxTrendHasAverageLine(int32_t kind, std::string_view code);

class kvxTrendView : public kvxHqBaseView {
 public:
  explicit kvxTrendView(const cg::Rect& frame = cg::Rect());
  ~kvxTrendView() override;
  std::string className() const override { return "kvxTrendView"; }

  // --- data, requests and cache (kvxTrendView.cpp) ---
  void initdata() override;
  void setStockInfo(const kvxStockInfoPtr& stock, bool request) override;
  // Only tells the delegate (kvxhqView_setStockCode).
  void setStockInfo(const kvxStockInfoPtr& stock);
  void onRequestData(bool show) override;
  virtual void onRequestAddStockData(bool show);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  virtual int dealParse(const kvxNewMSParse& answer, bool fromCache);
  virtual int dealParseForAddStock(const kvxNewMSParse& answer);
  void onClearData() override;
  void onClearDataAdd();
  void onSetViewRequest(bool request) override;
  void removeFromSuperview() override;
  // The trade-login notices only ask again.
  void OnTradeLoginSuccess(uint64_t wParam, uint64_t lParam);
  void OnDealLoginSucc(uint64_t wParam, uint64_t lParam);
  void OnBtnNoRights(uint64_t) {}

  // The cache file of the security ("" when its code may not name a file).
  virtual std::string getTrendPath() const;
  virtual void readParse();
  // Cache reads and writes not finished yet (tests wait for them).
  static int pendingCacheWork();

  const TNewPriceData* GetNewPriceData() const { return &PriceData; }
  const TNewPriceDataEx* GetNewPriceDataEx() const { return &PriceDataEx; }
  const TNewTrendHead* GetNewTrendHead() const { return &TrendHead; }
  const TNewPriceData* GetNewPriceDataOverlay() const { return &PriceDataAdd; }
  const TNewTrendHead* GetNewTrendHeadOverlay() const { return &TrendHeadAdd; }

  std::string getValueString(int64_t value) const;
  std::string getValueStringAdd(int64_t value) const;
  static std::string getDiffPercent(double numerator, int64_t denominator);
  static int32_t getTimeData(std::string_view text) { return kvxTrendTimeData(text); }
  virtual std::string getstrTimeofPos(int64_t pos) const { return kvxTrendTimeOfPos(trendTimes, nMaxCount, pos); }
  static std::string getWeekDayByDate(std::string_view date, std::string_view separator = "") {
    return kvxTrendWeekDayByDate(date, separator);
  }
  // (scale of the security, scale of the overlay) on one percentage scale.
  std::pair<double, double> getScalSize() const;
  // The values at the cursor; nullopt without minutes or previous close.
  std::optional<ns::Dictionary> GetCurrentTendData();

  // --- drawing, cursor and touches (kvxTrendViewDraw.cpp) ---
  void drawRect(const cg::Rect& rect) override;
  virtual bool drawBackGround(cg::Context& ctx, const cg::Rect& r);
  void onDrawTrend(cg::Context& ctx);
  void drawTrendPrice(cg::Context& ctx, double fDiffWidth, int64_t nMaxDiff);
  void onDrawVol(cg::Context& ctx);
  virtual void onDrawXAxis(cg::Context& ctx);
  void onDrawYAxis(cg::Context& ctx);
  void onDrawCursor(cg::Context& ctx);
  void onDrawTips(cg::Context& ctx, const cg::Rect& r);
  void drawUserPrice(cg::Context& ctx);
  // A linear gradient of the colours from the rectangle's top-left to its bottom-left,
  // clipped to it (for subclasses; the chart itself does not use it).
  void _drawGradientColor(cg::Context& ctx, const cg::Rect& r, unsigned options, const std::vector<cg::Color>& colours);
  static double ValueToVertPos(const cg::Rect& r, int64_t diff, int64_t maxdiff);
  static double ValueToVertPosValue(const cg::Rect& r, int64_t value, int64_t maxValue);
  // The largest difference from the previous close the scale reaches (md).
  int64_t maxDiff() const;
  // The x of a minute in the trend pane (nullopt while the axis has fewer than 2 positions).
  std::optional<double> minuteX(int64_t i) const;

  void touchesBegan(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& e) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  void trendTouchMoved(cg::Point p, int64_t mode);
  void ShowFenshiCurLine(bool cursor, cg::Point p);
  void setKvxPriceStyle(int64_t style);
  void setBHoriShow(bool on);

  // --- data ---
  std::vector<kvxTrendValuePtr> ayTrendValues, ayTrendValuesEx;
  kvxStockInfoPtr pOverlayStockInfo;
  TNewTrendHead TrendHead{}, TrendHeadAdd{};
  TNewPriceData PriceData{}, PriceDataAdd{};
  TNewPriceDataEx PriceDataEx{};
  std::string trendTimes = "09:30|11:30|13:00|15:00|";
  std::string trendEndDate;
  int32_t nMaxCount = 241;
  int64_t nDayCount = 0;
  int32_t nMaxVol = 0, nMaxChiCangL = 0, nMinChiCangL = INT_MAX;
  std::string nsAccount;
  std::shared_ptr<ui::Button> pBtnNoRights, pBtnDetail;
  std::shared_ptr<kvxPriceView> kvxPriceView_;
  std::shared_ptr<KVXUIFundFlowsView> kvxFundFlows;

  // --- display switches ---
  bool bHideVolume = false, bHideFundFlows = false, bTrendDrawCursor = false, bSupportTrendCursor = true;
  bool bShowMaxMinPrice = false, bShowLeadLine = true, bShowAvgPriceLine = true, bShowRightRatio = true;
  bool bHiddenTime = false, bHide = true, bPercent = false, bShowLeftPriceInSide = false;
  bool bShowTips = true, bIgnorTouch = false, bDrawHoriSwtich = false, bHiddenParams = false;
  int64_t kvxPriceStyle = 1;
  std::optional<cg::Color> clBackground;
  double fYAxisWidth = 0;

  // --- layout and cursor ---
  cg::Rect TrendDrawRect, VolParamRect, VolDrawRect, PriceDrawRect, FundFlowsRect, HoriSwitchRect;
  cg::Point TrendCursor;
  int64_t TrendCurIndex = INT_MAX;
  int64_t TrendCursorValue = INT_MAX;
  bool bCursorAllowed = false, bMoved = false;
  cg::Point lastTouchDown{-1000, -1000};
  bool bHoriShow = false;

 protected:
  std::shared_ptr<kvxTrendOwnerDelegate> ownerDelegate() const;
  // The minute request: the code under codeKey, the held start position, the extra fields (a
  // day count, a date), with todayFields the level fields and "EndDate", and the request
  // number with caller number 1 from the start or 2 from the last held minute
  // (callerNumber >= 0 replaces both).
  void sendMinuteRequest(bool show, const std::string& codeKey = "StockCode", const ns::Dictionary& extra = {},
                         int64_t callerNumber = -1, bool todayFields = true);
  // Reads a cache file on a "filewrite" queue and decodes it on the main queue, unless a live
  // answer or another security came first.
  void readCacheFile(const std::string& path);
  // Several days on one axis: the answer's "EndDate" lists the days (cached ones too), the
  // axis keeps room for every day asked, and the property string is only copied.
  virtual bool isMultiDay() const { return false; }
  virtual int32_t daysAsked() const { return 1; }
  uint64_t liveAnswers_ = 0;  // counts live answers, so a late cache read does not replace one
  // The price axis width of the labels the scale needs (0 with the prices inside).
  void fitYAxisWidth();
  // The fund-flow chart, the price panel (A wide, right of TrendDrawRect) and its buttons.
  void placeSidePanels(double A);
  // The price of a scaled value on the trend scale (y), the scale's md.
  double priceY(uint64_t price, int64_t md) const;

 private:
  void writeCache(const std::shared_ptr<kvxNewMSParse>& answer);
  void applyMinutes(const ns::Data& grid, int64_t count, int64_t start, const ns::Data* lead, const ns::Data* interest);
  bool clickHandled_ = false;  // the touch went to the owner as a second tap
};
