#pragma once
// The K-line panes: one horizontal band of a K-line chart (price with moving averages,
// volume, or one technical indicator), used as a drawing object by its owner. The owner
// keeps the bars and hands them over through the data-source protocol; the pane keeps the
// visible window, the value range of that window, the indicator's value lines and the
// cross-hair state, and lays out its rectangles inside the band the owner gives it.
//
// kvxTechObj is the older pane (the K-line chart view owns three), kvxTechObjNew the newer
// (the scrollable hosts own them); they differ where the comments say. Main thread only;
// CalculateValue recomputes the lines over the whole bar list from nothing; the newer pane's
// window pass (a scroll, a redraw) keeps them while its owner's bars and the indicator with
// its parameters are those they were computed for.
//
//   auto pane = kvxHqBaseView::create<kvxTechObjNew>();
//   pane->setTechView(owner);                       // kvxTechObjNewDelegate, not retained
//   pane->setKLineZhibiao(kvxTechIdKDJ);
//   pane->setKLineCellWidth(6);
//   pane->KLineWidth = 4;
//   pane->drawBackGround(band, 1, nullptr);         // layout only
//   std::vector<kvxTechValuePtr> shown;
//   pane->resetKlineStartLocationStartIndex(start, count, shown);   // CalculateWindowValue
//   double y = pane->ValueToVertPos(pane->KLineDrawRect, pane->ayParamsValue[0][i]);
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Geometry.h"
#include "graphics/Color.h"
#include "kvxHqBaseView.h"
#include "kvxQuoteRecords.h"
#include "kvxTechIds.h"
#include "kvxTechIndicators.h"
#include "kvxTechParamSet.h"
#include "kvxTechValue.h"

namespace cg {
class Context;
}

class kvxTechObj;
class kvxTechObjNew;

// The owner of older panes: the whole bar list (oldest first) and the trade marks (null:
// none). Both required.
class kvxTechObjDelegate {
 public:
  virtual ~kvxTechObjDelegate() = default;
  virtual const kvxTechValues& kvxTechObjAyValue(kvxTechObj& pane) = 0;
  virtual ns::Value kvxTechObjAyValueTime(kvxTechObj& pane) = 0;
  // Optional: the prices of the same bars, read once by the owner for all its panes (it
  // reads them again whenever the bars change). nullptr: each pane reads them itself.
  virtual const kvxTechSeries* kvxTechObjSeries(kvxTechObj& /*pane*/) { return nullptr; }
};
class kvxTechObjNewDelegate {
 public:
  virtual ~kvxTechObjNewDelegate() = default;
  virtual const kvxTechValues& kvxTechObjNewAyValue(kvxTechObjNew& pane) = 0;
  virtual ns::Value kvxTechObjNewAyValueTime(kvxTechObjNew& pane) = 0;
  virtual const kvxTechSeries* kvxTechObjNewSeries(kvxTechObjNew& /*pane*/) { return nullptr; }
  // Optional: the number of the bar list, changed by the owner whenever its bars change (a
  // list replaced, a bar merged, the list cleared). 0: not numbered, and every window pass
  // computes the lines again.
  virtual uint64_t kvxTechObjNewBarsVersion(kvxTechObjNew& /*pane*/) { return 0; }
};

// What both panes share; not used on its own.
class kvxTechObjBase : public kvxHqBaseView {
 public:
  explicit kvxTechObjBase(const cg::Rect& frame, bool newer);
  std::string className() const override { return "kvxTechObjBase"; }

  void initdata() override;
  void onClearData() override;

  // --- layout fields (set by the owner before each drawing pass) ---
  cg::Rect KLineDrawRect;
  cg::Rect KLineParamRect;
  bool bIsDrawParams = true;
  double fKLineViewChangeHeight = 0;
  int64_t kLineOutFund = 0;  // 0 ordinary, 1 net-value fund, 2 money-market fund
  bool bIsShowCheDan = true;
  int64_t KLineStart = 0;
  int64_t KLineCount = 2147483647;
  double KLineWidth = 0;
  double YAxisWidth = 0;
  int64_t KLineAxisStyle = 3;  // bit 0 time axis, bit 1 value axis
  cg::Point KLineCursor;
  int64_t KLineCurIndex = 0;
  bool KLineDrawCursor = false;
  int64_t KLineCursorValue = 0;
  std::string techName;
  kvxtechParamSetPtr techParamSet;
  kvxTechLines ayParamsValue;
  double MaxValue = 0;
  double MinValue = 2147483647.0;
  int64_t lDiv = 1;
  int64_t lDecimal = 0;
  cg::Rect rcCursorTime;
  bool bShowLeftInSide = false;
  bool bShowMaxMin = false;
  bool bShowObj = false;
  bool bSupportHisTxt = false;
  int32_t nFirstDayPrice = 0;
  int64_t KLineCycleStyle = 0;
  ns::Array ayTimeAndRect;
  double fLeftMarginOfParam = 0;
  // Room the parameter line leaves at its right end for a button over it.
  double fRightMarginOfParam = 0;

  int64_t KLineZhibiao() const { return KLineZhibiao_; }
  void setKLineZhibiao(int64_t number);
  double KLineCellWidth() const { return KLineCellWidth_; }
  // Kept only when above 0 and different (the newer pane keeps whole points).
  void setKLineCellWidth(double width);
  void setNFirstDayPrice(int32_t price) { nFirstDayPrice = price; }
  // lDiv = 10^power, lDecimal = decimals.
  void setDiv(int64_t power, int64_t decimals);

  // --- calculation frame ---
  void initZhibiaoData();
  void initParams(int64_t number);
  void CalculateValue();
  // The same for a window moved over the same bars: the lines are computed again only when
  // the owner's bars (by its version, count and newest bar), the indicator or its
  // parameters differ from those of the lines held; the window's range always is.
  void CalculateWindowValue();
  void CalculateParamValues();
  void CalculateMAParamValues();
  void CalculatePriceMaxMinValue();
  void CalculateVolMaxMinValue();
  void CalculateParamMaxMinValue();
  // The value lines drawn (and scanned for the range): the averages up to the number set
  // to be shown, every line of the other indicators.
  size_t drawnLineCount() const;
  static double EMA(double x, double n, double previous) { return kvxTechEMA(x, n, previous); }
  static float SMA(float x, float n, float m, float previous) { return kvxTechSMA(x, n, m, previous); }
  int32_t getNeedNumber();
  bool isNewerPane() const { return newer_; }
  // How many indicator passes over the bars this pane has made (each CalculateValue of a
  // pane with an indicator and no fund display).
  uint64_t indicatorPasses() const { return indicatorPasses_; }

  // The indicators (each empties and refills ayParamsValue).
  void CalculateMACDValues();
  void CalculateDMIValues();
  void CalculateDMAValues();
  void CalculateTRIXValues();
  void CalculateBRARValues();
  void CalculateVRValues();
  void CalculateOBVValues();
  void CalculateASIValues();
  void CalculateEMVValues();
  void CalculateWVADValues();
  void CalculateRSIValues();
  void CalculateWRValues();
  void CalculateKDJValues();
  void CalculateCCIValues();
  void CalculateROCValues();
  void CalculateBOLLValues();
  void CalculateBIASValues();
  void CalculateCRValues();
  void CalculateSARValues();

  // --- layout and geometry ---
  // Lays out both rectangles inside r; with a context also draws the frame. True when it
  // drew (false without a context or when the drawing rectangle came out empty).
  bool drawBackGround(const cg::Rect& r, double alpha, cg::Context* ctx);
  bool drawBackGround(const cg::Rect& r, double alpha) { return drawBackGround(r, alpha, nullptr); }
  void SetDrawBackGroundRect();
  cg::Rect getDrawRect() const { return KLineDrawRect; }
  cg::Rect getTimeDrawRect() const;
  bool ParamRectContainsPoint(cg::Point p) const;
  // The value's height in r, held inside it; r's top when the range is empty.
  double ValueToVertPos(const cg::Rect& r, double value) const;

  // --- window and cross-hair ---
  // Refused (false) without a cell width, with end - start below 1, or without bars.
  bool setDrawcursor(bool show, cg::Point point, int64_t curIndex, int64_t startIndex, int64_t endIndex);

  // --- texts ---
  std::string getValueString(double value) const;
  std::string getTimeString(int64_t time) const;

  // --- drawing (kvxTechObjDraw.cpp); every step reads the window set by the owner ---
  // The security's price divisor (kvxPriceDivisor): trade-mark prices are in currency units.
  int32_t lPriceDivisor = 1000;
  // The steps in order, in a saved state at the alpha; the current context when ctx is null.
  void drawKLine(double alpha, cg::Context* ctx = nullptr);
  void onDrawKLineValues(cg::Context& ctx);
  void onDrawPKLineStyle(cg::Context& ctx);
  void onDrawAmericaLineStyle(cg::Context& ctx);
  void onDrawOutFundLineStyle(cg::Context& ctx);
  void onDrawVolStyle(cg::Context& ctx, const cg::Rect& r, double maxValue);
  void onDrawMACDStyle(cg::Context& ctx, const cg::Rect& r, const kvxTechLine& values);
  // DDX and DDY bars (the newer pane's big-order indicators).
  void onDrawDDXStyle(cg::Context& ctx, const cg::Rect& r, const kvxTechLine& values);
  void onDrawParamLines(cg::Context& ctx, double alpha = 1);
  void onDrawLinesStyle(cg::Context& ctx, int64_t index, double alpha = 1);
  // Mark type 0 buy, 1 sell, 2 other.
  void drawCircle(cg::Context& ctx, cg::Point p, int type);
  void drawRoundRect(const cg::Rect& r, cg::Context& ctx);
  void drawMaxMinPriceCircle(cg::Context& ctx, cg::Point p);
  void onDrawAxis(cg::Context& ctx);
  void onDrawYAxis(cg::Context& ctx, int middleLevels);
  void onDrawXAxis(cg::Context& ctx);
  void onDrawParams(cg::Context& ctx);
  void onDrawOutFundParams(cg::Context& ctx);
  // The right-aligned fund summary in the parameter strip (older chart view, tablets).
  void onDrawOutFundParams_ipadAdd(const TNewPriceData* quote, const TNewKLineHead& head, bool moneyFund,
                                   cg::Context& ctx);
  void onDrawCursor(cg::Context& ctx);
  // The value box of the cross-hair on the value axis.
  void onDrawCursorValue(cg::Context& ctx);
  // The (text, colour) items of the parameter line, and the text they make together.
  struct ParamItem {
    std::string text;
    cg::Color color;
  };
  std::vector<ParamItem> paramItems(std::string* lineText = nullptr);
  // The indicator line colour i: the theme's list taken round when it is shorter.
  static cg::Color paramColor(const std::vector<cg::Color>& colors, size_t i);
  // The x of bar k's centre line (older: half the body; newer: its integer half).
  double barCentre(int64_t k) const;

  // The owner's bars (empty without an owner).
  const kvxTechValues& bars();
  // Their prices: the owner's series when it keeps one for these bars, else read here.
  const kvxTechSeries& series();

 protected:
  virtual const kvxTechValues* ownerBars() = 0;
  virtual const kvxTechSeries* ownerSeries() = 0;
  // The owner's version of its bars; 0: unknown.
  virtual uint64_t ownerBarsVersion() { return 0; }
  // The visible indices [first, end) of an array of n entries.
  void visibleRange(size_t n, size_t& first, size_t& end) const;
  void runIndicator();
  // The visible values of a histogram line that are neither 0 nor missing: window index,
  // value, the height of 0 and the value's height held inside the drawing rectangle.
  void eachSignedValue(const kvxTechLine& values, const std::function<void(int64_t k, double v, double y0, double y)>& fn);

  int64_t KLineZhibiao_ = kvxTechIdPriceMA;
  double KLineCellWidth_ = 0;
  bool newer_;
  uint64_t indicatorPasses_ = 0;
  kvxTechSeries ownSeries_;

 private:
  // What the lines held were computed from.
  struct LineInputs {
    uint64_t barsVersion = 0;
    size_t bars = 0;
    const kvxTechValue* newest = nullptr;
    int64_t indicator = 0;
    int64_t lDiv = 0;
    const kvxtechParamSet* set = nullptr;
    int32_t valueNums = 0;
    size_t names = 0;
    std::vector<int64_t> params;
    bool operator==(const LineInputs&) const = default;
  };
  LineInputs lineInputs();
  void calculate(bool keepCurrentLines);
  std::optional<LineInputs> linesOf_;
};

class kvxTechObj : public kvxTechObjBase {
 public:
  explicit kvxTechObj(const cg::Rect& frame = cg::Rect()) : kvxTechObjBase(frame, false) {}
  std::string className() const override { return "kvxTechObj"; }
  std::shared_ptr<kvxTechObjDelegate> techView() const { return techView_.lock(); }
  void setTechView(std::weak_ptr<kvxTechObjDelegate> d) { techView_ = std::move(d); }
  // The high and low scan without the fund clause (run before the price scan).
  void CalculateKLineValues();
  // Sets KLineCursorValue from the point's height while it is within the drawing rectangle.
  void onGetCursorValue(cg::Point p);

 protected:
  const kvxTechValues* ownerBars() override;
  const kvxTechSeries* ownerSeries() override;

 private:
  std::weak_ptr<kvxTechObjDelegate> techView_;
};

class kvxTechObjNew : public kvxTechObjBase {
 public:
  explicit kvxTechObjNew(const cg::Rect& frame = cg::Rect()) : kvxTechObjBase(frame, true) {}
  std::string className() const override { return "kvxTechObjNew"; }
  std::shared_ptr<kvxTechObjNewDelegate> techView() const { return techView_.lock(); }
  void setTechView(std::weak_ptr<kvxTechObjNewDelegate> d) { techView_ = std::move(d); }

  cg::Rect getKlineDrawRect() const { return KLineDrawRect; }
  int64_t getYAxisWidth() const { return static_cast<int64_t>(YAxisWidth); }
  static bool checkUnevenMark(int64_t n) { return n % 2 != 0; }

  // --- unfilled gaps (kvxTechObjDraw.cpp) ---
  struct Gap {
    int64_t index;  // the bar after the gap
    double hmax, hmin;  // highest high and lowest low from that bar to the last visible one
    bool up;
  };
  // The unfilled gaps of the window, newest first.
  std::vector<Gap> findGaps();
  void onDrawGapContext(cg::Context& ctx, int64_t maxNum);
  void onDrawGapValue(cg::Context& ctx, int64_t gapIndex, bool gapUp, double minValue, double maxValue);
  // Sets the window (a negative start counts as 0), copies the visible bars into shown and
  // recalculates (CalculateWindowValue); refused without a cell width or bars.
  bool resetKlineStartLocationStartIndex(int64_t start, int64_t count, kvxTechValues& shown);
  void setDrawCursor(bool show, int64_t curIndex);
  // The value at the point's height: the range's top above the rectangle, its bottom below.
  int64_t onGetCursorYValue(cg::Point p);
  void CalculateDDXValues();
  void CalculateDDYValues();

 protected:
  const kvxTechValues* ownerBars() override;
  const kvxTechSeries* ownerSeries() override;
  uint64_t ownerBarsVersion() override;

 private:
  std::weak_ptr<kvxTechObjNewDelegate> techView_;
};
