/*
 * Turns the owner's bars into what one chart pane needs: an indicator's lines, the value range of
 * the visible window, the drawing rectangles, and the cross-hair value and texts. A pass runs
 * through calculate, which chooses the parameter set and scale, fills ayParamsValue unless the old
 * lines still hold, and then widens MaxValue and MinValue over the window. The window and cell
 * width have to be set first, and drawBackGround has to set KLineDrawRect before a cross-hair
 * point can be converted. Two subclasses share the base, told apart by newer_, and reach their
 * bars through a weakly held owner.
 */
#include "kvxTechObj.h"
#include "kvxTechDefaults.h"
#include "kvxTechIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/Log.h"
#include "graphics/Context.h"
#include "kvxQuoteFormat.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "ui/Window.h"

namespace {

// Lives as long as the program, so bars() can return a reference even when there is no owner.
const kvxTechValues kTechObjNoBars;

}  // namespace

// The flag must match the real subclass, because the base casts itself to kvxTechObjNew or
// kvxTechObj on the strength of it alone.
kvxTechObjBase::kvxTechObjBase(const cg::Rect& frame, bool newer) : kvxHqBaseView(frame), newer_(newer) {}

void kvxTechObjBase::initdata() {
  // Replaces the base set-up: a pane is a drawing object, not a requesting view.
  KLineDrawRect = cg::Rect();
  KLineParamRect = cg::Rect();
  KLineZhibiao_ = kvxTechIdPriceMA;
  bIsDrawParams = true;
  fKLineViewChangeHeight = 0;
  kLineOutFund = 0;
  bIsShowCheDan = true;
  KLineStart = 0;
  // Stands for no limit: visibleRange takes the smaller of this and the bars that are left.
  KLineCount = 2147483647;
  // Zero means not set yet; the cross-hair and window calls refuse to work until a positive width
  // arrives.
  KLineCellWidth_ = 0;
  KLineWidth = 0;
  YAxisWidth = 0;
  KLineAxisStyle = 3;
  KLineCursor = cg::Point();
  KLineCurIndex = 0;
  KLineDrawCursor = false;
  KLineCursorValue = 0;
  techName.clear();
  techParamSet.reset();
  ayParamsValue.clear();
  linesOf_.reset();
  MaxValue = 0;
  MinValue = 2147483647.0;
  lDiv = 1;
  lDecimal = 0;
  rcCursorTime = cg::Rect();
  bShowLeftInSide = bShowMaxMin = bShowObj = bSupportHisTxt = false;
  nFirstDayPrice = 0;
  KLineCycleStyle = 0;
  ayTimeAndRect.clear();
  fLeftMarginOfParam = 0;
}

void kvxTechObjBase::onClearData() {
  // The lines and the record of what they were computed from go together. With the record left
  // behind, the next window pass could find it unchanged and keep the now empty lines.
  kvxTechReleaseLines(ayParamsValue);
  linesOf_.reset();
  MaxValue = 0;
  MinValue = 2147483647.0;
  lDiv = 1;
  lDecimal = 0;
}

void kvxTechObjBase::setKLineZhibiao(int64_t number) {
  // Prepares the name, scale and parameter set only. The lines in ayParamsValue are still the
  // previous indicator's until the next pass.
  KLineZhibiao_ = number;
  initZhibiaoData();
}

void kvxTechObjBase::setKLineCellWidth(double width) {
  // The newer pane uses whole widths: 3.7 becomes 3, and 0.6 becomes 0, which the next test
  // rejects so that the old width stays.
  if (newer_) width = std::trunc(width);
  if (width > 0 && width != KLineCellWidth_) KLineCellWidth_ = width;
}

void kvxTechObjBase::setDiv(int64_t power, int64_t decimals) {
  // The number of decimals and the divisor are set as a pair: a power of 2 gives a divisor of 100.
  lDiv = static_cast<int64_t>(std::pow(10.0, static_cast<double>(power)));
  lDecimal = decimals;
}

const kvxTechValues& kvxTechObjBase::bars() {
  const kvxTechValues* b = ownerBars();
  // A missing owner looks like an empty list, so callers need no null test, only a size test.
  return b ? *b : kTechObjNoBars;
}

const kvxTechSeries& kvxTechObjBase::series() {
  const kvxTechValues& b = bars();
  // The fallback is built in a member, so the returned reference holds only until the next call
  // that rebuilds it. Length is the one thing compared with the bars.
  const kvxTechSeries* owned = ownerSeries();
  // An owner's series of another length is out of date: read the bars here instead.
  if (owned && owned->size() == b.size()) return *owned;
  ownSeries_ = kvxTechSeries(b);
  return ownSeries_;
}

const kvxTechSeries* kvxTechObj::ownerSeries() {
  auto d = techView_.lock();
  return d ? d->kvxTechObjSeries(*this) : nullptr;
}

const kvxTechSeries* kvxTechObjNew::ownerSeries() {
  auto d = techView_.lock();
  return d ? d->kvxTechObjNewSeries(*this) : nullptr;
}

// Zero means the version is unknown, and calculate then never reuses lines.
uint64_t kvxTechObjNew::ownerBarsVersion() {
  auto d = techView_.lock();
  return d ? d->kvxTechObjNewBarsVersion(*this) : 0;
}

const kvxTechValues* kvxTechObj::ownerBars() {
  // The lock ends on return, so the pointer is good only while something else keeps the owner
  // alive. Use it within the current pass and do not store it.
  auto d = techView_.lock();
  return d ? &d->kvxTechObjAyValue(*this) : nullptr;
}

const kvxTechValues* kvxTechObjNew::ownerBars() {
  auto d = techView_.lock();
  return d ? &d->kvxTechObjNewAyValue(*this) : nullptr;
}

// --- selection ----------------------------------------------------------------------------

void kvxTechObjBase::initZhibiaoData() {
  // The two ends start crossed over, so the first value scanned replaces both.
  MaxValue = -2147483648.0;
  MinValue = 2147483647.0;
  techName = kvxIndicatorName(static_cast<int>(KLineZhibiao_));
  int64_t n = KLineZhibiao_;
  if (n == kvxTechIdVOL) {
    // Volume is measured from a zero base line, not from the smallest bar.
    MinValue = 0;
  } else if (const kvxTechDefaults* row = kvxTechDefaultsFor(n); row && row->scale) {
    // For these three the older pane keeps the divisor and decimals it was given; only the newer
    // one takes them from the table.
    const bool newerOnly = n == kvxTechIdPriceMA || n == kvxTechIdDDX || n == kvxTechIdDDY;
    if (newer_ || !newerOnly) setDiv(row->scale->power, row->scale->decimals);
    if (n == kvxTechIdKDJ) {
      // Later scans only widen the range, so KDJ is drawn on at least 0 to 10000 even when its
      // lines cover a small part of it.
      MaxValue = 10000.0;
      MinValue = 0.0;
    }
  }
  // The volume pane has no periods of its own here: it averages over the price pane's, so an edit
  // there changes both.
  initParams(n == kvxTechIdVOL ? kvxTechIdPriceMA : n);
}

void kvxTechObjBase::initParams(int64_t number) {
  techParamSet = kvxTechSetting::getInstance()->techParamSettingFor(number);
  // Replaces the set just fetched, so these two never show or alter a stored one.
  if (newer_ && (number == kvxTechIdDDX || number == kvxTechIdDDY)) {
    // The big-order panes keep a set of their own, never stored.
    auto s = std::make_shared<kvxtechParamSet>();
    s->valueNums = 4;
    s->ayNames = {"%d", "%d", "%d", "%d"};
    s->ayParams = {0, 0, 0, 0};  // their names "DDX" .. read as numbers are 0
    techParamSet = std::move(s);
  }
}

// --- pass -------------------------------------------------------------------------------

void kvxTechObjBase::CalculateValue() { calculate(false); }

// The difference from CalculateValue is that lines may be kept when nothing they depend on has
// changed, which suits a scroll.
void kvxTechObjBase::CalculateWindowValue() { calculate(true); }

kvxTechObjBase::LineInputs kvxTechObjBase::lineInputs() {
  const kvxTechValues& b = bars();
  LineInputs in;
  // Everything the lines are computed from belongs in this record. A new input to a calculation
  // has to be added here too, or a window pass would keep stale lines.
  in.barsVersion = ownerBarsVersion();
  in.bars = b.size();
  in.newest = b.empty() ? nullptr : b.back().get();
  in.indicator = KLineZhibiao_;
  in.lDiv = lDiv;
  if (techParamSet) {
    // The pointer alone cannot show an edit made inside the same set, so the count, the names and
    // the periods are recorded beside it.
    in.set = techParamSet.get();
    in.valueNums = techParamSet->valueNums;
    in.names = techParamSet->ayNames.size();
    in.params = techParamSet->ayParams;
  }
  return in;
}

void kvxTechObjBase::calculate(bool keepCurrentLines) {
  // Has to come first: it resets the range and sets lDiv and techParamSet, which both the
  // calculations and the record of inputs read.
  initZhibiaoData();
  if (KLineZhibiao_ == kvxTechIdVOL) {
    CalculateVolMaxMinValue();
  } else if (KLineZhibiao_ == kvxTechIdPriceMA) {
    if (!newer_) static_cast<kvxTechObj*>(this)->CalculateKLineValues();
    CalculatePriceMaxMinValue();
  }
  // In these modes the pane has no indicator lines and the range is left as the bars gave it.
  // Dropping the record makes the next normal pass compute the lines afresh.
  if (kLineOutFund != 0) {
    linesOf_.reset();
    return;
  }
  // A scroll or a redraw over the same bars would compute every value of the lines again
  // (the whole list, for a window of a hundred bars).
  LineInputs in = lineInputs();
  // Lines are kept only if the caller allows it, the bars have a known version and every recorded
  // input is the same. With 300 bars and a window moved from 100 to 120, none of these change and
  // only the range below is worked out again.
  if (!keepCurrentLines || in.barsVersion == 0 || linesOf_ != in) {
    CalculateParamValues();
    if (in.barsVersion != 0) linesOf_ = std::move(in);
    else linesOf_.reset();
  }
  // Runs even when the lines were kept, since the range depends on the visible window, which is no
  // part of the record.
  CalculateParamMaxMinValue();
}

void kvxTechObjBase::CalculateParamValues() { runIndicator(); }

void kvxTechObjBase::runIndicator() {
  // Counts real computations, so it stands still on a pass that reuses the lines.
  ++indicatorPasses_;
  switch (KLineZhibiao_) {
    case kvxTechIdPriceMA: case kvxTechIdVOL: CalculateMAParamValues(); return;
    case kvxTechIdMACD: CalculateMACDValues(); return;
    case kvxTechIdDMI: CalculateDMIValues(); return;
    case kvxTechIdDMA: CalculateDMAValues(); return;
    case kvxTechIdTRIX: CalculateTRIXValues(); return;
    case kvxTechIdBRAR: CalculateBRARValues(); return;
    case kvxTechIdVR: CalculateVRValues(); return;
    case kvxTechIdOBV: CalculateOBVValues(); return;
    case kvxTechIdASI: CalculateASIValues(); return;
    case kvxTechIdEMV: CalculateEMVValues(); return;
    case kvxTechIdWVAD: CalculateWVADValues(); return;
    case kvxTechIdRSI: CalculateRSIValues(); return;
    case kvxTechIdWR: CalculateWRValues(); return;
    case kvxTechIdKDJ: CalculateKDJValues(); return;
    case kvxTechIdCCI: CalculateCCIValues(); return;
    case kvxTechIdROC: CalculateROCValues(); return;
    case kvxTechIdBOLL: CalculateBOLLValues(); return;
    case kvxTechIdBIAS: CalculateBIASValues(); return;
    case kvxTechIdCR: CalculateCRValues(); return;
    case kvxTechIdSAR: CalculateSARValues(); return;
    case kvxTechIdDDX:
      // The flag guards the cast. In an older pane the case falls out of the switch and the lines
      // are released below.
      if (newer_) {
        static_cast<kvxTechObjNew*>(this)->CalculateDDXValues();
        return;
      }
      break;
    case kvxTechIdDDY:
      if (newer_) {
        static_cast<kvxTechObjNew*>(this)->CalculateDDYValues();
        return;
      }
      break;
    default: break;
  }
  // No calculation (1919, 1922, 1923 and the rest): no lines, rather than the previous
  // indicator's lines under this one's name.
  kvxTechReleaseLines(ayParamsValue);
}

namespace {
// The moving averages the legend names: every name with a period, the drawn lines among
// them (a phone draws three of five, the legend reads all five).
size_t techObjNamedAverages(const kvxtechParamSet& set) {
  // With three drawn lines and five names with periods this gives max(3, min(5, 5)) = 5. A
  // negative count is taken as 0 before the conversion, which would otherwise turn it into a huge
  // size.
  return std::max(static_cast<size_t>(std::max(set.valueNums, 0)), std::min(set.ayNames.size(), set.ayParams.size()));
}
}  // namespace

void kvxTechObjBase::CalculateMAParamValues() {
  kvxTechReleaseLines(ayParamsValue);
  if (!techParamSet) return;
  // A copy, because the raised count is for this computation only. Written into the shared set it
  // would change how many lines the settings say are drawn.
  kvxtechParamSet named = *techParamSet;
  named.valueNums = static_cast<int32_t>(techObjNamedAverages(named));
  kvxTechMA(series(), named, KLineZhibiao_ == kvxTechIdVOL, ayParamsValue);
}

// For the averages the settings decide: five computed lines with a setting of 3 give 3, and 0 when
// the lines are switched off. Other indicators draw all they have.
size_t kvxTechObjBase::drawnLineCount() const {
  size_t n = ayParamsValue.size();
  if (KLineZhibiao_ == kvxTechIdPriceMA || KLineZhibiao_ == kvxTechIdVOL)
    n = std::min<size_t>(n, static_cast<size_t>(std::max(0, kvxTechSetting::getInstance()->getTechParamSettingMAnum())));
  return n;
}

// Old lines are released before the test for a set, so a pane without parameters ends up empty
// instead of showing the last indicator. The call is pasted into the body and may use s and the
// set, which is known to be there by then.
#define KVX_TECHOBJ_CALC(Name, call)                          \
  void kvxTechObjBase::Calculate##Name##Values() {            \
    kvxTechReleaseLines(ayParamsValue);                       \
    if (!techParamSet) return;                                \
    const kvxTechSeries& s = series();                        \
    call;                                                     \
  }
// VR and WVAD also take lDiv, so a changed divisor changes their lines even over the same bars.
KVX_TECHOBJ_CALC(MACD, kvxTechMACD(s, *techParamSet, ayParamsValue))
KVX_TECHOBJ_CALC(DMI, kvxTechDMI(s, *techParamSet, ayParamsValue))
KVX_TECHOBJ_CALC(DMA, kvxTechDMA(s, *techParamSet, ayParamsValue))
KVX_TECHOBJ_CALC(TRIX, kvxTechTRIX(s, *techParamSet, ayParamsValue))
KVX_TECHOBJ_CALC(BRAR, kvxTechBRAR(s, *techParamSet, ayParamsValue))
KVX_TECHOBJ_CALC(VR, kvxTechVR(s, *techParamSet, lDiv, ayParamsValue))
KVX_TECHOBJ_CALC(OBV, kvxTechOBV(s, *techParamSet, ayParamsValue))
KVX_TECHOBJ_CALC(ASI, kvxTechASI(s, *techParamSet, ayParamsValue))
KVX_TECHOBJ_CALC(EMV, kvxTechEMV(s, *techParamSet, ayParamsValue))
KVX_TECHOBJ_CALC(WVAD, kvxTechWVAD(s, *techParamSet, lDiv, ayParamsValue))
KVX_TECHOBJ_CALC(RSI, kvxTechRSI(s, *techParamSet, ayParamsValue))
KVX_TECHOBJ_CALC(WR, kvxTechWR(s, *techParamSet, ayParamsValue))
KVX_TECHOBJ_CALC(KDJ, kvxTechKDJ(s, *techParamSet, ayParamsValue))
KVX_TECHOBJ_CALC(CCI, kvxTechCCI(s, *techParamSet, ayParamsValue))
KVX_TECHOBJ_CALC(ROC, kvxTechROC(s, *techParamSet, ayParamsValue))
KVX_TECHOBJ_CALC(BOLL, kvxTechBOLL(s, *techParamSet, ayParamsValue))
KVX_TECHOBJ_CALC(BIAS, kvxTechBIAS(s, *techParamSet, newer_, ayParamsValue))
KVX_TECHOBJ_CALC(CR, kvxTechCR(s, *techParamSet, ayParamsValue))
KVX_TECHOBJ_CALC(SAR, kvxTechSAR(s, *techParamSet, ayParamsValue))
#undef KVX_TECHOBJ_CALC

void kvxTechObjNew::CalculateDDXValues() { kvxTechDDX(series(), ayParamsValue); }
void kvxTechObjNew::CalculateDDYValues() { kvxTechDDY(series(), ayParamsValue); }

// --- range scans --------------------------------------------------------------------------

void kvxTechObjBase::visibleRange(size_t n, size_t& first, size_t& end) const {
  // Clips the window to the n entries there are, with end one past the last. For n = 100, a start
  // of 80 and a count of 50 only 20 are left, giving 80 to 100. A start at or beyond n gives the
  // empty range 0 to 0, so callers can loop without a test.
  first = end = 0;
  int64_t start = std::max<int64_t>(KLineStart, 0);
  int64_t count = std::min<int64_t>(static_cast<int64_t>(n) - start, KLineCount);
  if (count <= 0) return;
  first = static_cast<size_t>(start);
  end = first + static_cast<size_t>(count);
}

void kvxTechObjBase::CalculatePriceMaxMinValue() {
  MaxValue = -2147483648.0;
  MinValue = 2147483647.0;
  const auto& b = bars();
  size_t first, end;
  visibleRange(b.size(), first, end);
  for (size_t i = first; i < end; ++i) {
    const kvxTechValue& v = *b[i];
    if (v.nHighPrice > MaxValue) MaxValue = v.nHighPrice;
    if (v.nLowPrice < MinValue) MinValue = v.nLowPrice;
    // In this mode ulTotal_h shares the price scale, so it has to be inside the range along with
    // the highs and lows.
    if (kLineOutFund == 2) {
      double f = std::trunc(v.ulTotal_h);
      if (f > MaxValue) MaxValue = f;
      if (f < MinValue) MinValue = f;
    }
  }
  if (!newer_ && ns::logEnabled(8)) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "PriceMax=%f,Min=%f", MaxValue, MinValue);
    ns::logLine(buf);
  }
}

void kvxTechObj::CalculateKLineValues() {
  MaxValue = -2147483648.0;
  MinValue = 2147483647.0;
  const auto& b = bars();
  size_t first, end;
  visibleRange(b.size(), first, end);
  for (size_t i = first; i < end; ++i) {
    if (b[i]->nHighPrice > MaxValue) MaxValue = b[i]->nHighPrice;
    if (b[i]->nLowPrice < MinValue) MinValue = b[i]->nLowPrice;
  }
  if (ns::logEnabled(8)) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "PriceMax=%f,Min=%f", MaxValue, MinValue);
    ns::logLine(buf);
  }
}

void kvxTechObjBase::CalculateVolMaxMinValue() {
  // Starting both ends at zero keeps the base line in view: volumes of 300 and 500 give a range of
  // 0 to 500. An empty window gives 0 to 0, which ValueToVertPos handles.
  MaxValue = 0;
  MinValue = 0;
  const auto& b = bars();
  size_t first, end;
  visibleRange(b.size(), first, end);
  for (size_t i = first; i < end; ++i) {
    if (b[i]->ulTotal_h > MaxValue) MaxValue = b[i]->ulTotal_h;
    if (b[i]->ulTotal_h < MinValue) MinValue = b[i]->ulTotal_h;
  }
  if (!newer_ && ns::logEnabled(8)) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "PriceMax=%f,Min=%f", MaxValue, MinValue);
    ns::logLine(buf);
  }
}

void kvxTechObjBase::CalculateParamMaxMinValue() {
  // The minimum starts at the marker, meaning none yet: values above it (beyond 32 bits)
  // must still give the pane its lower end.
  bool noMin = MinValue == kvxTechNoValue;
  // Averages computed for the legend alone leave the scale to the drawn ones.
  const size_t lines = drawnLineCount();
  for (size_t l = 0; l < lines; ++l) {
    const kvxTechLine& line = ayParamsValue[l];
    size_t first, end;
    visibleRange(line.size(), first, end);
    for (size_t i = first; i < end; ++i) {
      double v = line[i];
      // The marker fills places without a value, such as the first bars of an average. Counted as
      // a value it would stretch the range far beyond the real lines.
      if (v == kvxTechNoValue) continue;
      // The range already set by the bars is widened, not replaced: prices from 900 to 1000 with
      // an average of 880 give 880 to 1000.
      if (v > MaxValue) MaxValue = v;
      if (noMin || v < MinValue) MinValue = v;
      noMin = false;
    }
  }
  // BOLL is drawn over the bars, whose highs and lows the pass has not scanned yet. The scan
  // resets both ends, so the bands' range is put aside first and the two are then joined.
  if (KLineZhibiao_ == kvxTechIdBOLL) {
    double maxLines = std::trunc(MaxValue), minLines = std::trunc(MinValue);
    CalculatePriceMaxMinValue();
    MaxValue = std::max(maxLines, MaxValue);
    MinValue = std::min(minLines, MinValue);
  }
  if (!newer_ && ns::logEnabled(8)) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Max=%f,Min=%f", MaxValue, MinValue);
    ns::logLine(buf);
  }
}

int32_t kvxTechObjBase::getNeedNumber() {
  // The answer is the longest look-back plus the bars that fit across the pane, so that the first
  // visible bar already has its values.
  int64_t a = 0;
  if (techParamSet) {
    size_t k = std::min(static_cast<size_t>(std::max(techParamSet->valueNums, 0)), techParamSet->ayParams.size());
    // The averages' legend reads every named period: its bars too.
    if (KLineZhibiao_ == kvxTechIdPriceMA || KLineZhibiao_ == kvxTechIdVOL)
      k = std::min(techObjNamedAverages(*techParamSet), techParamSet->ayParams.size());
    for (size_t i = 0; i < k; ++i) a = std::max(a, techParamSet->ayParams[i]);
  }
  int64_t b = 0;
  // MACD smooths twice, so one period is not enough. The list holds M, short, long: 9, 12, 26
  // gives 26 + 9 - 2 = 33, more than the longest period, 26.
  if (KLineZhibiao_ == kvxTechIdMACD && techParamSet && techParamSet->ayParams.size() > 2)
    b = techParamSet->ayParams[2] + techParamSet->ayParams[0] - 2;
  double w = KLineDrawRect.size.width;
  if (!newer_ && (KLineDrawRect.size.width < 1 || KLineDrawRect.size.height < 1)) {
    // Not laid out yet: the key window's height stands in (the chart is shown in landscape).
    ui::Window* key = ui::Application::shared().keyWindow();
    w = key ? key->bounds().size.height : 0;
  }
  // KLineDrawRect leaves out the axis margin unless the labels are inside, so the margin is added
  // back to get the full width.
  if (!bShowLeftInSide) w += YAxisWidth;
  int64_t count;
  // Both ways hold the cell between 1 and 4, so wide cells still ask for at least a quarter of the
  // width. The newer pane divides by a whole number and the older by the exact width: 320 wide
  // with cells of 2.5 gives 160 and 128.
  if (newer_) {
    int64_t c = KLineCellWidth_ > 1 ? static_cast<int64_t>(KLineCellWidth_) : 1;
    c = std::min<int64_t>(c, 4);
    count = static_cast<int64_t>(w) / c;
  } else {
    double c = std::min(std::max(KLineCellWidth_, 1.0), 4.0);
    count = static_cast<int64_t>(static_cast<double>(static_cast<int64_t>(w)) / c);
  }
  return static_cast<int32_t>(std::max(a, b) + count);
}

// --- layout -----------------------------------------------------------------------------

bool kvxTechObjBase::drawBackGround(const cg::Rect& r, double alpha, cg::Context* ctx) {
  // The rectangles are worked out from r on each call, so repeated drawing does not shrink them
  // further.
  if (bShowLeftInSide) {
    KLineDrawRect = r;
  } else {
    // The inset cuts both sides and the width then gets one margin back, leaving a margin on the
    // left alone: 320 wide with a margin of 40 starts at 40 and is 280 wide.
    cg::Rect inset = r.insetBy(YAxisWidth, 0);
    if (inset.isNull() || inset.size.width <= 0) inset = r;
    inset.size.width += YAxisWidth;
    KLineDrawRect = inset;
  }
  KLineParamRect = KLineDrawRect;
  // The parameter strip takes the top 25 and the chart starts right below it, so the two never
  // overlap.
  if (bIsDrawParams) {
    KLineParamRect.size.height = 24;
    KLineParamRect = KLineParamRect.insetBy(1, 1);
    KLineDrawRect.origin.y += 25;
    KLineDrawRect.size.height -= 25;
  } else {
    KLineParamRect.size.height = 0;
  }
  // With no context the rectangles above are still set, but the time-axis strip and
  // fKLineViewChangeHeight have not been taken off.
  if (!ctx) return false;
  ctx->saveGState();
  ctx->setAlpha(alpha);
  ctx->setStrokeColor(kvxThemeHQGridColor());
  ctx->setFillColor(kvxThemeBackgroundColorHQ());
  ctx->setLineWidth(0.5);
  ctx->setLineJoin(cg::LineJoin::Round);
  ctx->fillRect(KLineDrawRect);
  ctx->strokeRect(KLineDrawRect);
  // Done after the fill and the frame, so those cover the strip for the time axis while later
  // drawing stays above the line.
  if (KLineAxisStyle & 1) {
    KLineDrawRect.size.height -= 16;
    ctx->beginPath();
    ctx->moveToPoint(KLineDrawRect.minX(), KLineDrawRect.maxY());
    ctx->addLineToPoint(KLineDrawRect.maxX(), KLineDrawRect.maxY());
    ctx->strokePath();
  }
  if (KLineDrawRect.isEmpty() || KLineDrawRect.size.height <= 0) {
    // This early way out has to undo saveGState as well, or the alpha and colours would leak into
    // later drawing.
    ctx->restoreGState();
    return false;
  }
  ctx->beginPath();
  ctx->moveToPoint(KLineDrawRect.minX(), KLineDrawRect.minY());
  ctx->addLineToPoint(KLineDrawRect.minX(), KLineDrawRect.maxY());
  ctx->strokePath();
  ctx->restoreGState();
  // The drawing steps that follow keep the thin line.
  ctx->setLineWidth(0.5);
  // Comes last, so the background and the left edge keep the full height and only what is drawn
  // afterwards moves down.
  if (fKLineViewChangeHeight > 0) {
    KLineDrawRect.origin.y += fKLineViewChangeHeight;
    KLineDrawRect.size.height -= fKLineViewChangeHeight;
  }
  return true;
}

void kvxTechObjBase::SetDrawBackGroundRect() {
  // Works on the present rectangle: 200 high becomes 130. Repeated calls add up until
  // drawBackGround sets the rectangle afresh.
  KLineDrawRect.origin.y += 35;
  KLineDrawRect.size.height -= 70;
  fKLineViewChangeHeight = 35;
}

cg::Rect kvxTechObjBase::getTimeDrawRect() const { return KLineCycleStyle != 0 ? cg::Rect::null() : rcCursorTime; }

bool kvxTechObjBase::ParamRectContainsPoint(cg::Point p) const {
  // The rectangle keeps its last value while the pane is hidden, so without this test a hidden
  // pane would still claim the point.
  if (isHidden()) return false;
  return KLineParamRect.contains(p);
}

double kvxTechObjBase::ValueToVertPos(const cg::Rect& r, double v) const {
  // A flat range would divide by zero below, so its values go to the top edge.
  if (MaxValue == MinValue) return r.origin.y;
  // The maximum is at the top: in a rectangle from 25 with a height of 100 and a range of 900 to
  // 1000, the value 950 lands at 75. Values outside the range stay on the nearest edge.
  double y = r.origin.y + r.size.height * (MaxValue - v) / (MaxValue - MinValue);
  return std::clamp(y, r.origin.y, r.origin.y + r.size.height);
}

// --- window and cross-hair ----------------------------------------------------------------

bool kvxTechObjBase::setDrawcursor(bool show, cg::Point point, int64_t curIndex, int64_t startIndex, int64_t endIndex) {
  // Nothing has been changed yet when this returns false, so the pane keeps its previous window
  // and cursor.
  if (KLineCellWidth_ <= 0 || endIndex - startIndex < 1 || bars().empty()) return false;
  KLineCount = endIndex - startIndex;
  // A negative start would read before the first bar.
  KLineStart = std::max<int64_t>(startIndex, 0);
  KLineCurIndex = curIndex;
  KLineDrawCursor = show;
  KLineCursor = point;
  // The point is converted with MaxValue and MinValue, so the pass for the new window has to come
  // before it.
  CalculateValue();
  if (newer_)
    static_cast<kvxTechObjNew*>(this)->onGetCursorYValue(point);
  else
    static_cast<kvxTechObj*>(this)->onGetCursorValue(point);
  return true;
}

void kvxTechObj::onGetCursorValue(cg::Point p) {
  double top = KLineDrawRect.minY(), bottom = KLineDrawRect.maxY(), h = KLineDrawRect.size.height;
  // A point outside leaves KLineCursorValue as it was. Up to fLeftMarginOfParam above the top is
  // accepted, and the clamp below then gives the maximum.
  if (p.y < top - fLeftMarginOfParam || p.y > bottom || h == 0) return;
  double v = std::trunc(MaxValue - (p.y - top) * (MaxValue - MinValue) / h);
  if (v < MinValue) v = MinValue;
  if (v > MaxValue) v = MaxValue;
  KLineCursorValue = static_cast<int64_t>(v);
}

int64_t kvxTechObjNew::onGetCursorYValue(cg::Point p) {
  double top = KLineDrawRect.minY(), bottom = KLineDrawRect.maxY(), h = KLineDrawRect.size.height;
  double v;
  // Unlike the older pane, this one always answers: above the top is the maximum, below the bottom
  // the minimum. The zero-height case has to be caught before the division.
  if (p.y < top) {
    v = MaxValue;
  } else if (p.y > bottom || h == 0) {
    v = MinValue;
  } else {
    v = std::trunc(MaxValue - (p.y - top) * (MaxValue - MinValue) / h);
    if (v < MinValue) v = MinValue;
    if (v > MaxValue) v = MaxValue;
  }
  // Converting a double beyond the 64-bit range is undefined, and 9.2e18 lies just inside it.
  KLineCursorValue = static_cast<int64_t>(std::clamp(v, -9.2e18, 9.2e18));
  return KLineCursorValue;
}

bool kvxTechObjNew::resetKlineStartLocationStartIndex(int64_t start, int64_t count, kvxTechValues& shown) {
  const auto& b = bars();
  int64_t n = static_cast<int64_t>(b.size());
  if (KLineCellWidth_ <= 0 || n <= 0) return false;
  KLineCount = std::min(count, n);
  // A negative start would make the drawing read before the first bar.
  KLineStart = std::max<int64_t>(start, 0);
  // Cleared only once the guard has passed, so a refused call leaves the caller's list alone.
  shown.clear();
  int64_t f = KLineStart;
  // A window that reaches past the newest bar is cut short: 100 bars, a start of 80 and a count of
  // 50 leave 20.
  if (f + KLineCount >= n) {
    KLineCount = n - f;
    if (KLineCount < 0) {
      KLineCount = n;
      f = 0;
    }
  }
  for (int64_t i = f; i < f + KLineCount; ++i) shown.push_back(b[static_cast<size_t>(i)]);
  // The indicator and the periods have not changed here, so the lines can be kept if the bars are
  // also the same.
  CalculateWindowValue();
  return true;
}

void kvxTechObjNew::setDrawCursor(bool show, int64_t curIndex) {
  KLineDrawCursor = show;
  // Hiding keeps the last index, so it still names the bar the cross-hair was on.
  if (show) KLineCurIndex = curIndex;
}

// --- texts ------------------------------------------------------------------------------

std::string kvxTechObjBase::getValueString(double v) const {
  // A negative double cannot be converted to an unsigned number, so it is raised to 0 first.
  if (KLineZhibiao_ == kvxTechIdVOL) return kvxFormatLongVolume(static_cast<uint64_t>(std::max(v, 0.0)));
  return kvxFormatPrice(static_cast<int64_t>(v), static_cast<int>(lDecimal), lDiv);
}

std::string kvxTechObjBase::getTimeString(int64_t t) const {
  char buf[48];
  // The number is cut into pairs of digits. For the cycles listed, 12345678 reads as 12/34 56:78
  // and anything above the last eight digits is dropped; for the others it reads as 1234/56/78.
  switch (KLineCycleStyle) {
    case 1: case 2: case 3: case 4: case 8: case 9: case 90:
      std::snprintf(buf, sizeof buf, "%02d/%02d %02d:%02d", static_cast<int>(t / 1000000 % 100),
                    static_cast<int>(t % 1000000 / 10000), static_cast<int>(t % 10000 / 100), static_cast<int>(t % 100));
      break;
    default:
      std::snprintf(buf, sizeof buf, "%4d/%02d/%02d", static_cast<int>(t / 10000), static_cast<int>(t % 10000 / 100),
                    static_cast<int>(t % 100));
  }
  return buf;
}
