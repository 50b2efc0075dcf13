// The indicator formulas against small tables worked out by hand, and the textbook lines
// (averages, bands, oscillators) against a plain computation written here.
#include "kvxTechIndicators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kvxTechSetting.h"
#include "kvxTechTestSupport_test.h"

namespace {

using techtest::bar;
using techtest::calc;
using techtest::closes;
using techtest::kNo;
using techtest::params;
using techtest::walk;

// The end iterator is formed without a length check, so n must not exceed l.size(). Callers ask
// for the 6 or 8 leading bars of lines that hold at least 7 or 9.
std::vector<double> indFirstN(const kvxTechLine& l, size_t n) { return {l.begin(), l.begin() + static_cast<long>(n)}; }

// --- moving averages --------------------------------------------------------------------

TEST(kvxTechIndicators, MovingAveragesMatchTheTextbookMean) {
  auto bars = walk(200);
  kvxtechParamSet set = params(5, {5, 10, 20, 60, 120});
  for (bool ofVolume : {false, true}) {
    kvxTechLines out;
    kvxTechMA(kvxTechSeries(bars), set, ofVolume, out);
    ASSERT_EQ(out.size(), 5u);
    for (size_t line = 0; line < 5; ++line) {
      size_t n = static_cast<size_t>(set.ayParams[line]);
      ASSERT_EQ(out[line].size(), bars.size());
      for (size_t j = 0; j < bars.size(); ++j) {
        // The first full window ends at bar n - 1. With n = 5, bars 0 to 3 have no value and bar 4
        // holds the mean of bars 0 to 4.
        if (j + 1 < n) {
          EXPECT_EQ(out[line][j], kNo);
          continue;
        }
        double sum = 0;
        for (size_t k = j + 1 - n; k <= j; ++k) sum += ofVolume ? bars[k]->ulTotal_h : bars[k]->nClosePrice;
        EXPECT_DOUBLE_EQ(out[line][j], sum / static_cast<double>(n)) << line << " " << j;
      }
    }
  }
}

TEST(kvxTechIndicators, MovingAverageLinesBeyondTheParametersStayEmptyAndPeriodsBelowOneHaveNoValues) {
  kvxTechLines out;
  // Three lines are asked for but only two periods given. Period 0 keeps a full-length line of
  // kNo, period 2 gives (1 + 2) / 2 = 1.5 at bar 1, and the third line, having no period, has
  // length 0. A reader must therefore check a line's length before indexing it by bar.
  kvxTechMA(kvxTechSeries(closes({1, 2, 3})), params(3, {0, 2}), false, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], (kvxTechLine{kNo, kNo, kNo}));
  EXPECT_EQ(out[1], (kvxTechLine{kNo, 1.5, 2.5}));
  EXPECT_TRUE(out[2].empty());
}

// --- MACD, DMA, TRIX, BOLL, BIAS ------------------------------------------------------------

TEST(kvxTechIndicators, MacdOfFlatAndSingleBars) {
  // The set's order is signal, short, long: 9 smooths the difference, 12 and 26 smooth the close.
  // On flat closes both averages equal the close, so the difference, its average and the bars are
  // 0 from the first bar on.
  auto flat = calc(kvxTechMACD, closes(std::vector<int32_t>(40, 5000)), params(3, {9, 12, 26}));
  ASSERT_EQ(flat.size(), 3u);
  for (const auto& l : flat)
    for (double v : l) EXPECT_EQ(v, 0);
  auto one = calc(kvxTechMACD, closes({5000}), params(3, {9, 12, 26}));
  EXPECT_EQ(one, (kvxTechLines{{0}, {0}, {0}}));
}

TEST(kvxTechIndicators, MacdRoundsHalvesAwayFromZeroAndItsBarsAreTwiceTheStoredDifference) {
  // Short period 1 follows the close; long period 3 halves the step; signal 1 follows DIF.
  auto up = calc(kvxTechMACD, closes({100, 101}), params(3, {1, 1, 3}));
  EXPECT_EQ(up[1][1], 1);   // DIF 0.5
  EXPECT_EQ(up[2][1], 1);   // DEA 0.5
  EXPECT_EQ(up[0][1], 0);
  auto down = calc(kvxTechMACD, closes({101, 100}), params(3, {1, 1, 3}));
  // Here the short average is 100 and the long one 100.5. The half of -0.5 goes to -1, where
  // rounding halves upwards would give 0.
  EXPECT_EQ(down[1][1], -1);
  EXPECT_EQ(down[2][1], -1);

  auto bars = walk(300);
  auto m = calc(kvxTechMACD, bars, params(3, {9, 12, 26}));
  // The textbook lines before rounding: exponential averages with weight 2 / (n + 1).
  double es = bars[0]->nClosePrice, el = es, dea = 0;
  for (size_t i = 0; i < bars.size(); ++i) {
    double c = bars[i]->nClosePrice;
    // Bar 0 only seeds the averages: both start at its close and DEA at 0. The step p + 2 / (n +
    // 1) x (x - p) is the same formula as (2x + (n - 1)p) / (n + 1), written another way.
    if (i > 0) {
      es += 2.0 / 13 * (c - es);
      el += 2.0 / 27 * (c - el);
      dea += 2.0 / 10 * ((es - el) - dea);
    }
    // Rounding to a whole number moves a value by 0.5 at most. The extra 1e-6 covers the last-bit
    // differences between two ways of writing the same average.
    EXPECT_LE(std::fabs(m[1][i] - (es - el)), 0.5 + 1e-6) << i;
    EXPECT_LE(std::fabs(m[2][i] - dea), 0.5 + 1e-6) << i;
    // This is exact because the bar is formed from the two rounded lines. Doubling the unrounded
    // difference and rounding afterwards could give an odd number here and fail.
    EXPECT_EQ(m[0][i], 2 * (m[1][i] - m[2][i])) << i;
  }
}

TEST(kvxTechIndicators, DmaWindowsAndParameterOrder) {
  auto bars = walk(60);
  auto a = calc(kvxTechDMA, bars, params(2, {10, 50}));
  auto b = calc(kvxTechDMA, bars, params(2, {50, 10}));
  // The two periods may come in either order: the difference is always the shorter mean minus the
  // longer one.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[0][48], kNo);
  EXPECT_NE(a[0][49], kNo);
  // The first difference needs 50 closes and so stands at bar 49. Its average covers 10
  // differences, bars 49 to 58, which makes bar 58 the first with a value.
  EXPECT_EQ(a[1][57], kNo);
  EXPECT_NE(a[1][58], kNo);
  double s10 = 0, s50 = 0;
  for (int k = 40; k <= 49; ++k) s10 += bars[k]->nClosePrice;
  for (int k = 0; k <= 49; ++k) s50 += bars[k]->nClosePrice;
  // The cut to a whole number comes after the subtraction. Cutting each mean first could change
  // the result by one, and the comparison is exact.
  EXPECT_EQ(a[0][49], std::trunc(s10 / 10 - s50 / 50));
  double d = 0;
  for (int k = 49; k <= 58; ++k) d += a[0][k];
  EXPECT_EQ(a[1][58], std::trunc(d / 10));
}

TEST(kvxTechIndicators, TrixTable) {
  // N = 1 smooths nothing, so the rate is the close's own change.
  auto t = calc(kvxTechTRIX, closes({1000, 1010, 1000}), params(2, {1, 2}));
  // Rates are in thousandths of a percent: (1010 - 1000) / 1000 is 1% and gives 1000, and -10 /
  // 1010 is -0.990% and gives -990. The second line averages two rates, (1000 - 990) / 2 = 5.
  EXPECT_EQ(t[0], (kvxTechLine{kNo, 1000, -990}));
  EXPECT_EQ(t[1], (kvxTechLine{kNo, kNo, 5}));
  auto flat = calc(kvxTechTRIX, closes(std::vector<int32_t>(30, 700)), params(2, {12, 20}));
  EXPECT_EQ(flat[0][0], kNo);
  for (size_t i = 1; i < 30; ++i) EXPECT_EQ(flat[0][i], 0);
  // The first rate stands at bar 1, so twenty of them are complete at bar 20, not 19. The run of
  // 20 bars below has only 19 rates and its average line stays without values.
  for (size_t i = 0; i < 30; ++i) EXPECT_EQ(flat[1][i], i < 20 ? kNo : 0);
  auto shortRun = calc(kvxTechTRIX, closes(std::vector<int32_t>(20, 700)), params(2, {12, 20}));
  EXPECT_EQ(shortRun[1], kvxTechLine(20, kNo));
}

TEST(kvxTechIndicators, TrixHasNoRateFromAPreviousValueOfZero) {
  kvxTechSeries s(closes({0, 5, 5}));
  kvxTechLines t;
  kvxTechTRIX(s, params(2, {1, 1}), t);
  // Bar 1 would divide by the previous smoothed value, 0, and so has no value. Bar 2 compares 5
  // with 5 and gives a true 0, which must stay distinct from the marker.
  EXPECT_EQ(t[0][1], kNo);
  EXPECT_EQ(t[0][2], 0);
}

TEST(kvxTechIndicators, BollTableAndTextbookBands) {
  auto b = calc(kvxTechBOLL, closes({10, 20, 30}), params(3, {3, 2}));
  // The deviation divides by the window length n, not n - 1: the squares sum to 200, and 200 / 2
  // would give a deviation of 10 and bands at 40 and 0. The width 16.33 is cut to 16 before it is
  // added to and taken from the middle 20.
  EXPECT_EQ(b[0], (kvxTechLine{kNo, kNo, 20}));
  EXPECT_EQ(b[1], (kvxTechLine{kNo, kNo, 36}));  // 2 x sqrt(200 / 3) = 16.33
  EXPECT_EQ(b[2], (kvxTechLine{kNo, kNo, 4}));
  auto flat = calc(kvxTechBOLL, closes(std::vector<int32_t>(25, 321)), params(3, {20, 2}));
  EXPECT_EQ(flat[0][24], 321);
  EXPECT_EQ(flat[1][24], 321);
  EXPECT_EQ(flat[2][24], 321);
  auto one = calc(kvxTechBOLL, closes({5, 9}), params(3, {1, 2}));
  // A window of one bar has no deviation, so the upper band lies on the close itself.
  EXPECT_EQ(one[1], (kvxTechLine{5, 9}));

  auto bars = walk(120);
  auto w = calc(kvxTechBOLL, bars, params(3, {20, 2}));
  for (size_t i = 19; i < bars.size(); ++i) {
    double mean = 0;
    for (size_t k = i - 19; k <= i; ++k) mean += bars[k]->nClosePrice;
    mean /= 20;
    double var = 0;
    for (size_t k = i - 19; k <= i; ++k) var += (bars[k]->nClosePrice - mean) * (bars[k]->nClosePrice - mean);
    double sd = std::sqrt(var / 20);
    EXPECT_NEAR(w[0][i], mean, 1.0) << i;
    // The tolerances leave room for the middle line and the band width each being cut to whole
    // units. The symmetry check below needs none, since the same whole width goes to both sides.
    EXPECT_NEAR(w[1][i] - w[0][i], 2 * sd, 1.5) << i;
    EXPECT_EQ(w[1][i] - w[0][i], w[0][i] - w[2][i]);
  }
}

TEST(kvxTechIndicators, BiasWindowsOfTheTwoPanes) {
  std::vector<int32_t> cs(6, 100);
  cs.push_back(110);
  kvxTechSeries s(closes(cs));
  kvxTechLines older, newer;
  kvxTechBIAS(s, params(3, {6, 12, 24}), false, older);
  kvxTechBIAS(s, params(3, {6, 12, 24}), true, newer);
  // Older: bars 1 to 6 (sum 610), percent x 1000 as a real; newer: bars 0 to 5, whole percent.
  EXPECT_EQ(indFirstN(older[0], 6), kvxTechLine(6, kNo));
  // The mean of bars 1 to 6 is 610 / 6, so the bias is 50 / 610 = 8.1967%, or about 8196.7. Both
  // sides are narrowed to float because this pane's values are single-precision reals held in
  // doubles.
  EXPECT_FLOAT_EQ(static_cast<float>(older[0][6]), static_cast<float>(50.0 * 100 / 610 * 1000));
  // The mean of bars 0 to 5 is 100 and the current close 110, hence 10%. The current bar is left
  // out of its own mean here, unlike in the older pane.
  EXPECT_EQ(newer[0][6], 10);
  EXPECT_EQ(older[1], kvxTechLine(7, kNo));
  kvxTechLines zero;
  kvxTechBIAS(kvxTechSeries(closes({0, 0, 0})), params(3, {1, 1, 1}), false, zero);
  // A mean of 0 gives a bias of 0, not kNo, so a zero divisor is not reported the same way by
  // every indicator: TRIX gives no value there.
  EXPECT_EQ(zero[0][1], 0);
}

// --- KDJ, RSI, WR, CCI, ROC ----------------------------------------------------------------

TEST(kvxTechIndicators, KdjFiguresAndTheDefaultSmoothing) {
  kvxTechValues bars;
  for (int i = 0; i < 9; ++i) bars.push_back(bar(100 + i, 105 + i, 95 + i, 100 + i));
  // The bar is changed through its pointer before the calculation reads it. Its close becomes 113,
  // the highest high of the nine bars, which puts it at 100% of the range from 95 to 113.
  bars.back()->nClosePrice = bars.back()->nHighPrice;  // at the top of the 9-bar range
  auto k = calc(kvxTechKDJ, bars, params(3, {9, 3, 3}));
  ASSERT_EQ(k.size(), 3u);
  // Before the 9-bar range is complete the three lines hold the neutral 50.00%, not kNo, and the
  // smoothing starts from that value.
  for (size_t l = 0; l < 3; ++l) EXPECT_EQ(indFirstN(k[l], 8), kvxTechLine(8, 5000)) << l;
  // K = (100 + 2 x 50) / 3 = 66.67, D = (66.67 + 2 x 50) / 3 = 55.56 and J = 3K - 2D = 88.89, each
  // stored in hundredths.
  EXPECT_EQ(k[0][8], 6667);
  EXPECT_EQ(k[1][8], 5556);
  EXPECT_EQ(k[2][8], 8889);
  // Smoothing periods of 0 fall back to 3 and 3, so the result equals the one above.
  EXPECT_EQ(calc(kvxTechKDJ, bars, params(3, {9, 0, 0})), k);
}

TEST(kvxTechIndicators, RsiAgainstWilderSmoothing) {
  std::vector<int32_t> rising;
  for (int i = 0; i < 20; ++i) rising.push_back(1000 + 7 * i);
  auto r = calc(kvxTechRSI, closes(rising), params(1, {6}));
  // Six price changes need seven bars, so bar 6 is the first with a value. With gains only, the
  // ratio is 100%, stored as 10000.
  EXPECT_EQ(indFirstN(r[0], 6), kvxTechLine(6, kNo));
  for (size_t i = 6; i < 20; ++i) EXPECT_EQ(r[0][i], 10000);
  auto flat = calc(kvxTechRSI, closes(std::vector<int32_t>(10, 50)), params(1, {6}));
  // With neither gains nor losses the ratio would be 0 / 0, and the value is 0.
  EXPECT_EQ(flat[0][6], 0);

  auto bars = walk(150);
  auto w = calc(kvxTechRSI, bars, params(3, {6, 12, 24}));
  ASSERT_EQ(w.size(), 3u);
  for (size_t line = 0; line < 3; ++line) {
    size_t n = line == 0 ? 6 : line == 1 ? 12 : 24;
    double gain = 0, loss = 0;
    for (size_t j = 1; j <= n; ++j) {
      double ch = bars[j]->nClosePrice - bars[j - 1]->nClosePrice;
      gain += std::max(ch, 0.0), loss += std::max(-ch, 0.0);
    }
    // The first averages are plain means of n changes. Each later bar keeps (n - 1) / n of the old
    // average and adds 1 / n of the new change, so an early change fades but never drops out of
    // the value.
    gain /= static_cast<double>(n), loss /= static_cast<double>(n);
    for (size_t j = n; j < bars.size(); ++j) {
      if (j > n) {
        double ch = bars[j]->nClosePrice - bars[j - 1]->nClosePrice;
        gain = (gain * static_cast<double>(n - 1) + std::max(ch, 0.0)) / static_cast<double>(n);
        loss = (loss * static_cast<double>(n - 1) + std::max(-ch, 0.0)) / static_cast<double>(n);
      }
      double textbook = 100 * gain / (gain + loss);
      // The line holds hundredths, so rounding accounts for up to 0.005 and the rest of the
      // tolerance is for floating-point differences.
      EXPECT_NEAR(w[line][j] / 100, textbook, 0.0051) << line << " " << j;
    }
  }
}

TEST(kvxTechIndicators, RsiAndWrStopAtAPeriodBelowOne) {
  auto r = calc(kvxTechRSI, walk(30), params(3, {6, 0, 24}));
  // A period of 0 in second place ends the RSI with a single, empty line, although the first
  // period is usable. WR, whose first period is 0, ends with no lines. Callers cannot count on one
  // line per parameter.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].empty());
  auto w = calc(kvxTechWR, walk(30), params(2, {0, 10}));
  EXPECT_TRUE(w.empty());
}

TEST(kvxTechIndicators, WrEndsOfTheRangeAndTextbook) {
  kvxTechValues top = {bar(10, 12, 8, 10), bar(11, 15, 9, 15)};
  // The scale runs downwards from the top of the range: a close at the highest high gives 0 and
  // one at the lowest low gives 10000.
  EXPECT_EQ(calc(kvxTechWR, top, params(1, {2}))[0], (kvxTechLine{kNo, 0}));
  kvxTechValues bottom = {bar(10, 12, 8, 10), bar(9, 11, 8, 8)};
  EXPECT_EQ(calc(kvxTechWR, bottom, params(1, {2}))[0], (kvxTechLine{kNo, 10000}));
  auto bars = walk(80);
  auto w = calc(kvxTechWR, bars, params(1, {10}));
  for (size_t j = 9; j < bars.size(); ++j) {
    double hh = 0, ll = 1e18;
    for (size_t k = j - 9; k <= j; ++k) hh = std::max<double>(hh, bars[k]->nHighPrice), ll = std::min<double>(ll, bars[k]->nLowPrice);
    EXPECT_EQ(w[0][j], std::trunc((hh - bars[j]->nClosePrice) * 10000 / (hh - ll))) << j;
  }
}

TEST(kvxTechIndicators, CciFlatAndTextbook) {
  auto flat = calc(kvxTechCCI, closes(std::vector<int32_t>(20, 400)), params(1, {14}));
  // A flat window has a mean deviation of 0, and from the first full window, bar 13, the value is
  // 0 instead of a division by zero.
  EXPECT_EQ(flat[0][12], kNo);
  for (size_t i = 13; i < 20; ++i) EXPECT_EQ(flat[0][i], 0);
  auto bars = walk(100);
  auto c = calc(kvxTechCCI, bars, params(1, {14}));
  for (size_t i = 13; i < bars.size(); ++i) {
    auto tp = [&](size_t k) {
      const auto& b = *bars[k];
      // The typical price here averages four prices with the open included, where the common
      // definition takes high, low and close only.
      return (b.nClosePrice + b.nOpenPrice + b.nHighPrice + b.nLowPrice) / 4.0;
    };
    double ma = 0, md = 0;
    for (size_t k = i - 13; k <= i; ++k) ma += tp(k);
    ma /= 14;
    for (size_t k = i - 13; k <= i; ++k) md += std::fabs(tp(k) - ma);
    md /= 14;
    double textbook = (tp(i) - ma) / (0.015 * md);
    // Hundredths; the typical prices and deviations are cut to whole units first.
    EXPECT_NEAR(c[0][i] / 100, textbook, std::fabs(textbook) * 0.05 + 2) << i;
  }
}

TEST(kvxTechIndicators, RocAndItsAverage) {
  std::vector<int32_t> cs;
  for (int i = 0; i <= 12; ++i) cs.push_back(1000 + 1000 * i / 12);
  auto r = calc(kvxTechROC, closes(cs), params(2, {12, 6}));
  EXPECT_EQ(r[0][11], kNo);
  // The close doubles from 1000 to 2000 in twelve bars: 100% in hundredths of a percent.
  EXPECT_EQ(r[0][12], 10000);
  auto bars = walk(40);
  auto m = calc(kvxTechROC, bars, params(2, {3, 8}));
  // The average starts once 8 bars exist, at bar 7, although the first ROC is at bar 3 and only
  // five of the eight bars have one.
  EXPECT_EQ(m[1][6], kNo);
  EXPECT_NE(m[1][7], kNo);
  for (size_t i = 3; i < bars.size(); ++i) {
    double past = bars[i - 3]->nClosePrice;
    EXPECT_EQ(m[0][i], std::trunc((bars[i]->nClosePrice - past) / past * 10000));
  }
  // Bars 0 to 2 have no ROC and add nothing; the divisor stays 8.
  int64_t s = 0;
  for (int k = 0; k <= 7; ++k)
    if (m[0][k] != kNo) s += static_cast<int64_t>(m[0][k]);
  EXPECT_EQ(m[1][7], static_cast<double>(s / 8));
  EXPECT_TRUE(calc(kvxTechROC, bars, params(2, {3, 0}))[1].empty());
}

// --- DMI, SAR, ASI, EMV ---------------------------------------------------------------------

TEST(kvxTechIndicators, DmiTableAndFirstValues) {
  kvxTechValues bars = {bar(10, 11, 9, 10), bar(10, 12, 9, 11), bar(10, 11, 7, 8), bar(8, 9, 7, 8)};
  auto d = calc(kvxTechDMI, bars, params(4, {1}));
  // Bar 1's high rises by 1 and its low is unchanged. Its true range is 12 - 9 = 3, so the rising
  // line is 1 / 3. On bar 2 the low falls by 2 over a true range of 11 - 7 = 4, hence 5000 on the
  // falling line.
  EXPECT_EQ(d[0][1], 3333);
  EXPECT_EQ(d[1][1], 0);
  EXPECT_EQ(d[0][2], 0);
  EXPECT_EQ(d[1][2], 5000);
  EXPECT_EQ(d[2][1], kNo);
  EXPECT_EQ(d[2][2], 10000);
  EXPECT_EQ(d[3][2], kNo);
  EXPECT_NE(d[3][3], kNo);

  auto w = calc(kvxTechDMI, walk(30), params(4, {7}));
  // Each stage begins a whole period after the one it builds on: the two direction lines at bar 7,
  // their averaged index at 14, the last line at 21. With period 1 above, the same steps are bars
  // 1, 2 and 3.
  EXPECT_EQ(w[0][6], kNo);
  EXPECT_NE(w[0][7], kNo);
  EXPECT_EQ(w[2][13], kNo);
  EXPECT_NE(w[2][14], kNo);
  EXPECT_EQ(w[3][20], kNo);
  EXPECT_NE(w[3][21], kNo);
  auto flat = calc(kvxTechDMI, closes(std::vector<int32_t>(30, 50)), params(4, {7}));
  for (const auto& l : flat)
    for (double v : l)
      if (v != kNo) {
        EXPECT_EQ(v, 0);
      }
}

TEST(kvxTechIndicators, SarOnRisingBarsAndItsSplitLines) {
  kvxTechValues rising;
  for (int i = 0; i < 8; ++i) rising.push_back(bar(95 + 10 * i, 100 + 10 * i, 90 + 10 * i, 95 + 10 * i));
  auto s = calc(kvxTechSAR, rising, params(4, {4}));
  EXPECT_EQ(s[0], (kvxTechLine{kNo, kNo, kNo, kNo, 90, 90, 92, 95}));
  EXPECT_EQ(s[1], (kvxTechLine{kNo, kNo, kNo, kNo, 1, 1, 1, 1}));
  EXPECT_EQ(s[2], s[0]);
  EXPECT_EQ(s[3], kvxTechLine(8, kNo));

  auto bars = walk(400);
  auto w = calc(kvxTechSAR, bars, params(4, {4}));
  bool sawFalling = false;
  for (size_t i = 0; i < bars.size(); ++i) {
    EXPECT_FALSE(w[2][i] != kNo && w[3][i] != kNo) << i;
    if (w[2][i] != kNo) {
      EXPECT_EQ(w[2][i], w[0][i]);
    }
    if (w[3][i] != kNo) {
      EXPECT_EQ(w[3][i], w[0][i]);
      sawFalling = true;
    }
  }
  // Without this, a walk that never turned down would let the checks on the falling line pass
  // without testing anything.
  EXPECT_TRUE(sawFalling);
  EXPECT_TRUE(calc(kvxTechSAR, bars, params(4, {0})).empty());
}

TEST(kvxTechIndicators, AsiTable) {
  EXPECT_EQ(calc(kvxTechASI, {bar(10, 12, 9, 11)}, params(1, {})), (kvxTechLines{{kNo}}));
  auto a = calc(kvxTechASI, {bar(10, 12, 9, 11), bar(11, 14, 10, 13), bar(13, 13, 12, 12)}, params(1, {}));
  // Bar 1: a = 14 - 11 = 3, b = 1, c = 14 - 9 = 5, d = (11 - 10) / 4 = 0, so r = 5 and k = 3. x =
  // 2 + 1 + 1 = 4, and 50 x 4 / 5 x 3 / 38 = 3 in whole numbers. The line is a running total.
  EXPECT_EQ(a[0][1], 3);
  // Bar 2: a 0, b 1, c 3, d 0, k 1; r = c + d = 3; x = -1 + 0 + 2 = 1; si = (50 / 3) x 1 / 38 = 0.
  EXPECT_EQ(a[0][2], 3);
}

// Ranges wrapped past 32 bits give a divisor of -1 and 50 x the move the least 32-bit integer:
// the quotient wraps as the rest of the arithmetic does (the division trapped before).
TEST(kvxTechIndicators, AsiWrapsTheOneQuotientBeyondThirtyTwoBits) {
  const int32_t pc = 2147483647, po = -2147483633, c = -1073741809;
  auto a = calc(kvxTechASI, {bar(po, pc, 2147483643, pc), bar(c, 2147483646, 2147483647, c)}, params(1, {}));
  // r = c + d = 3 + -16 / 4 = -1; x = 2^30, so 50x wraps to -2^31; k = 1; -2^31 / 38.
  EXPECT_EQ(a[0][1], -56512727);
}

TEST(kvxTechIndicators, EmvTableAndItsChecks) {
  kvxTechValues bars = {bar(10, 12, 8, 10, 100), bar(12, 14, 10, 12, 100)};
  auto e = calc(kvxTechEMV, bars, params(2, {1, 1}));
  EXPECT_EQ(e[0], (kvxTechLine{kNo, 6666666}));
  EXPECT_EQ(e[1], (kvxTechLine{kNo, 6666666}));
  auto flat = calc(kvxTechEMV, closes(std::vector<int32_t>(30, 10)), params(2, {14, 9}));
  EXPECT_EQ(flat[0][14], 0);
  // The first value is at bar 14, because each step needs the bar before. Nine of them are
  // complete at 14 + 8 = 22.
  EXPECT_EQ(flat[1][21], kNo);
  EXPECT_EQ(flat[1][22], 0);
  // An average over 0 bars would divide by zero: no values.
  EXPECT_TRUE(calc(kvxTechEMV, bars, params(2, {1, 0})).empty());
}

// --- BRAR, CR, VR, OBV, WVAD, DDX, DDY -----------------------------------------------------

TEST(kvxTechIndicators, BrarTableWindowsAndFlatBars) {
  auto b = calc(kvxTechBRAR, {bar(10, 10, 10, 10), bar(10, 13, 9, 12)}, params(2, {1}));
  EXPECT_EQ(b[0], (kvxTechLine{kNo, 60000}));
  EXPECT_EQ(b[1], (kvxTechLine{kNo, 60000}));
  // Each bar is measured against the one before, so a period of 26 needs 27 bars, and 26 bars give
  // no value.
  EXPECT_EQ(calc(kvxTechBRAR, walk(26), params(2, {26}))[0], kvxTechLine(26, kNo));
  auto w = calc(kvxTechBRAR, walk(27), params(2, {26}));
  EXPECT_NE(w[0][26], kNo);
  EXPECT_EQ(w[0][25], kNo);
  auto flat = calc(kvxTechBRAR, closes(std::vector<int32_t>(30, 9)), params(2, {26}));
  EXPECT_EQ(flat[0][29], 0);
  EXPECT_EQ(flat[1][29], 0);
}

TEST(kvxTechIndicators, CrTableAndTheShiftedAverages) {
  kvxTechValues small = {bar(10, 12, 8, 10), bar(10, 13, 9, 11), bar(11, 12, 10, 11)};
  auto c = calc(kvxTechCR, small, params(5, {1, 1, 1, 1, 1}));
  // Bar 0's middle price is 10. Bar 1 reaches 3 above it and 1 below it, a ratio of 300%, stored
  // as 30000.
  EXPECT_EQ(c[0][1], 30000);
  EXPECT_EQ(c[1][2], c[0][1]);  // period 1 moved one bar later

  auto bars = walk(130);
  auto f = calc(kvxTechCR, bars, params(5, {26, 10, 20, 40, 62}));
  EXPECT_EQ(f[0][25], kNo);
  EXPECT_NE(f[0][26], kNo);
  // CR starts at bar 26, so a mean of n is complete at bar 25 + n. It is then moved later by 2n /
  // 5 + 1 bars in whole numbers. For n = 10 that is 35 + 5 = 40, and for n = 62 it is 87 + 25 =
  // 112.
  size_t firsts[] = {40, 54, 82, 112};
  for (size_t j = 1; j <= 4; ++j) {
    EXPECT_EQ(f[j][firsts[j - 1] - 1], kNo) << j;
    EXPECT_NE(f[j][firsts[j - 1]], kNo) << j;
  }
  auto noB = calc(kvxTechCR, bars, params(5, {26, 10, 0, 40, 62}));
  // A period of 0 blanks only its own line, and the averages beside it are unchanged.
  EXPECT_EQ(noB[2], kvxTechLine(130, kNo));
  EXPECT_EQ(noB[1], f[1]);
  EXPECT_EQ(noB[4], f[4]);
}

TEST(kvxTechIndicators, VrBalancedVolumes) {
  kvxTechLines v;
  kvxTechVR(kvxTechSeries(closes({10, 11, 10}, 100)), params(1, {2}), 100, v);
  // One rise and one fall of equal volume give a ratio of 100%. Two changes need three bars, so
  // bar 2 is the first with a value.
  EXPECT_EQ(v[0], (kvxTechLine{kNo, kNo, 10000}));
}

TEST(kvxTechIndicators, ObvFlatAndTheLargeAmountRule) {
  auto flat = calc(kvxTechOBV, closes(std::vector<int32_t>(5, 100)), params(1, {}));
  EXPECT_EQ(flat[0], kvxTechLine(5, 0));
  auto large = calc(kvxTechOBV, {bar(1, 1, 1, 300000, 1e9), bar(1, 1, 1, 300001, 1e9)}, params(1, {}));
  EXPECT_EQ(large[0][1], 3000010);  // divided by 100: the first bar trades over 268435455
  auto plain = calc(kvxTechOBV, {bar(1, 1, 1, 1000, 1e6), bar(1, 1, 1, 1001, 1e6), bar(1, 1, 1, 1000, 1e6)}, params(1, {}));
  // The first bar counts 0. Later bars add or subtract price x volume in millions by the direction
  // of the close: +1001 for the rise, then -1000 for the fall, leaving 1.
  EXPECT_EQ(plain[0], (kvxTechLine{0, 1001, 1}));
}

TEST(kvxTechIndicators, WvadTableAndItsChecks) {
  kvxTechLines w;
  kvxTechWVAD(kvxTechSeries({bar(10, 12, 8, 11, 100), bar(12, 14, 10, 10, 200)}), params(1, {2}), 1, w);
  // The bars weigh 1 / 4 x 100 = 25 and -2 / 4 x 200 = -100. Their mean is -37.5, stored in
  // hundredths.
  EXPECT_EQ(w[0], (kvxTechLine{kNo, -3750}));
  kvxTechWVAD(kvxTechSeries(closes(std::vector<int32_t>(8, 10))), params(1, {6}), 1, w);
  EXPECT_EQ(w[0][5], 0);
  kvxTechWVAD(kvxTechSeries(closes({1, 2})), params(1, {0}), 1, w);
  // w still held the line of the previous call, so this also checks that an unusable period clears
  // the output.
  EXPECT_TRUE(w.empty());
}

TEST(kvxTechIndicators, ValuesBeyondThirtyTwoBitsStayValues) {
  // A large cap: prices in thousandths, 130 million shares a bar.
  kvxTechValues bigCap;
  for (int i = 0; i < 8; ++i) bigCap.push_back(bar(10000, 10600, 9900, 10500, 1.3e8));
  kvxTechLines w;
  kvxTechWVAD(kvxTechSeries(bigCap), params(1, {6}), 1, w);
  // 500 x 130e6 / 700 a bar, six bars, x 100 / 6.
  EXPECT_EQ(w[0][5], std::trunc(500.0 * 1.3e8 / 700.0 * 6 * 100 / 6));
  // A real value may exceed the marker's 2147483647, so a missing value must be recognised by
  // equality and not by size.
  EXPECT_GT(w[0][7], 2147483647.0);
  // A rate over a base of 1 and a move on a thin bar.
  auto roc = calc(kvxTechROC, closes({1, 1, 2000000000}), params(2, {1, 1}));
  EXPECT_EQ(roc[0][2], 1999999999.0 * 10000);
  EXPECT_EQ(roc[1][2], 1999999999.0 * 10000);
  auto emv = calc(kvxTechEMV, {bar(100, 110, 90, 100, 1), bar(900000000, 1000000000, 999999000, 999999500, 1)},
                  params(2, {1, 1}));
  EXPECT_GT(emv[0][1], 2147483647.0);
  EXPECT_EQ(emv[1][1], emv[0][1]);
  // The marker itself is never a value: one below it stands for it.
  struct Case {
    const char* what;
    kvxTechLines lines;
  } cases[] = {{"WVAD", w}, {"ROC", roc}, {"EMV", emv}};
  for (const auto& c : cases)
    for (const auto& l : c.lines)
      for (double v : l) EXPECT_TRUE(v == kNo || (v != -kNo && v != -2147483648.0)) << c.what;
}

TEST(kvxTechIndicators, BigOrderLinesKeepTheirPlaceWithoutARecord) {
  auto bars = closes({1, 2, 3});
  for (size_t i : {0u, 2u}) {
    auto r = std::make_shared<kvxDDXValueObj>();
    r->m_nDDX = 10 + static_cast<int32_t>(i), r->m_nDDX3 = 30;
    r->m_nDDY = 1, r->m_nDDY1 = 2, r->m_nDDY3 = 3;
    bars[i]->Ddxobj = r;
  }
  kvxTechLines x, y;
  // The series holds bare pointers to the bars' records, so bars has to outlive both calls.
  kvxTechDDX(kvxTechSeries(bars), x);
  kvxTechDDY(kvxTechSeries(bars), y);
  ASSERT_EQ(x.size(), 4u);
  EXPECT_EQ(x[0], (kvxTechLine{10, kNo, 12}));
  EXPECT_EQ(x[3], (kvxTechLine{30, kNo, 30}));
  EXPECT_EQ(y[2], (kvxTechLine{3, kNo, 3}));
  // The record's m_nDDY3 fills the third line and the fourth repeats it.
  EXPECT_EQ(y[3], y[2]);
}

// Every indicator over seeded random bars (ordinary walks, prices near the 32-bit end, zero
// and tiny closes, fractional and huge volumes, flat runs, 0 to 2,500 bars) with the factory
// parameters and varied ones, folded into one digest of every value's bits. The digest is
// the one these formulas gave before their loops were restructured for speed: any reordered
// rounding anywhere changes it.
uint64_t indDigestOfAll() {
  uint64_t h = 1469598103934665603ULL;
  auto fold = [&h](uint64_t v) {
    // The bytes go in from lowest to highest, and the multiplication after each makes the result
    // depend on order as well as content. Line counts and lengths are folded too, so a value
    // moving from one line to the next changes the digest.
    for (int b = 0; b < 8; ++b) h = (h ^ ((v >> (8 * b)) & 0xFF)) * 1099511628211ULL;
  };
  auto foldLines = [&](const kvxTechLines& lines) {
    fold(lines.size());
    for (const auto& l : lines) {
      fold(l.size());
      for (double v : l) {
        uint64_t bits;
        // Copying the bits tells apart values that compare equal, such as 0.0 and -0.0.
        std::memcpy(&bits, &v, sizeof bits);
        fold(bits);
      }
    }
  };
  // One fixed-seed stream supplies both the bars and the varied parameters. An extra, missing or
  // reordered draw shifts everything after it and so changes the expected digest.
  uint64_t x = 0x2545F4914F6CDD1DULL;
  auto next = [&x] {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return x;
  };
  std::vector<kvxTechValues> sets;
  for (size_t n : {0u, 1u, 2u, 7u, 31u, 300u, 2500u}) sets.push_back(walk(n, n + 3));
  for (int kind = 0; kind < 5; ++kind) {
    kvxTechValues bars;
    const size_t n = 400 + next() % 400;
    for (size_t i = 0; i < n; ++i) {
      auto r = [&](int64_t lo, int64_t hi) { return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1)); };
      int64_t base = kind == 0 ? r(2000000000, 2147483000) : kind == 1 ? r(0, 3) : kind == 2 ? r(1, 60) : r(9000, 11000);
      int32_t o = static_cast<int32_t>(base), c = static_cast<int32_t>(kind == 4 && i % 9 < 5 ? base : base + r(-2, 2));
      if (kind == 1 && i % 5 == 0) c = 0;
      // The sum is formed in 64 bits and capped before narrowing. Kind 0 starts near the 32-bit
      // limit and adds up to 400000, which would overflow in 32 bits.
      int32_t hi = static_cast<int32_t>(std::min<int64_t>(2147483647, std::max(o, c) + r(0, kind == 0 ? 400000 : 5)));
      int32_t lo = static_cast<int32_t>(std::max<int64_t>(0, std::min(o, c) - r(0, 5)));
      if (kind == 4 && i % 9 < 5) hi = lo = o = c;
      double vol = kind == 2 ? static_cast<double>(r(0, 1000)) / 7.0 : kind == 0 ? 1e12 + static_cast<double>(r(0, 1 << 30)) : static_cast<double>(r(0, 5000));
      bars.push_back(bar(o, hi, lo, c, vol, 20200101 + static_cast<uint32_t>(i)));
    }
    sets.push_back(std::move(bars));
  }
  auto factory = kvxTechSetting::factoryParamSets(false);
  std::vector<std::map<int64_t, kvxtechParamSet>> paramSets(3);
  for (const auto& [name, set] : factory) {
    const int64_t number = std::stoll(name);
    paramSets[0][number] = *set;
    for (size_t v = 1; v < 3; ++v) {
      kvxtechParamSet changed = *set;
      // Each period moves by -3 to +3 and is held at 1 or more, and the second variant doubles the
      // result: 9 with a draw of 0 becomes 6, then 12. The draw is made signed before 3 is taken
      // off, since an unsigned one would wrap.
      for (auto& p : changed.ayParams) p = std::max<int64_t>(1, p + static_cast<int64_t>(next() % 7) - 3) * (v == 2 ? 2 : 1);
      paramSets[v][number] = changed;
    }
  }
  using Plain = void (*)(const kvxTechSeries&, const kvxtechParamSet&, kvxTechLines&);
  const std::map<int64_t, Plain> plain = {
      {1902, kvxTechMACD}, {1903, kvxTechDMI}, {1904, kvxTechDMA}, {1905, kvxTechTRIX}, {1906, kvxTechBRAR},
      {1908, kvxTechOBV},  {1909, kvxTechASI}, {1910, kvxTechEMV}, {1912, kvxTechRSI},  {1913, kvxTechWR},
      {1914, kvxTechKDJ},  {1915, kvxTechCCI}, {1916, kvxTechROC}, {1917, kvxTechBOLL}, {1920, kvxTechCR},
      {1921, kvxTechSAR}};
  for (const auto& bars : sets) {
    const kvxTechSeries s(bars);
    for (const auto& byNumber : paramSets) {
      // One output serves every indicator in turn, so lines left by one calculation are recycled
      // by the next and a stale value would show in the digest.
      kvxTechLines out;
      for (const auto& [number, set] : byNumber) {
        fold(static_cast<uint64_t>(number));
        if (auto f = plain.find(number); f != plain.end()) {
          f->second(s, set, out), foldLines(out);
        } else if (number == 1900 || number == 1901) {
          kvxTechMA(s, set, number == 1901, out), foldLines(out);
        } else if (number == 1907 || number == 1911) {
          for (int64_t div : {1, 100}) (number == 1907 ? kvxTechVR : kvxTechWVAD)(s, set, div, out), foldLines(out);
        } else if (number == 1918) {
          for (bool newer : {false, true}) kvxTechBIAS(s, set, newer, out), foldLines(out);
        }
      }
    }
  }
  return h;
}

TEST(kvxTechIndicators, EveryValueOverRandomBarsIsTheOneTheFormulasGaveBefore) {
  EXPECT_EQ(indDigestOfAll(), 0xf471cca342fb09b6ULL);
  // The copy of the loops for processors without AVX2 (the one above where it has it).
  kvxTechUseBaselineLoops(true);
  // Both runs must match the same constant, which ties the two copies of the loops to each other
  // as well as to the expected values.
  EXPECT_EQ(indDigestOfAll(), 0xf471cca342fb09b6ULL);
  // The switch applies to the whole process, so it is put back for the tests that follow. A failed
  // EXPECT does not leave the function, and this line still runs.
  kvxTechUseBaselineLoops(false);
}

// The lines reuse the memory of lines given back before, old values and all: every value a
// calculation leaves must be its own. Each indicator over one set of bars, its lines given
// back, then over fewer, other bars (and with more parameters), against the same on a
// thread of its own, where no line was kept.
TEST(kvxTechIndicators, LinesReusingEarlierLinesHoldOnlyTheirOwnValues) {
  auto factory = kvxTechSetting::factoryParamSets(false);
  const kvxTechSeries longer(walk(900, 11)), shorter(walk(300, 5));
  using Run = std::function<void(const kvxTechSeries&, const kvxtechParamSet&, kvxTechLines&)>;
  auto plain = [](void (*f)(const kvxTechSeries&, const kvxtechParamSet&, kvxTechLines&)) { return Run(f); };
  const std::vector<std::pair<const char*, Run>> cases = {
      {"1900", [](auto& s, auto& set, auto& out) { kvxTechMA(s, set, false, out); }},
      {"1901", [](auto& s, auto& set, auto& out) { kvxTechMA(s, set, true, out); }},
      {"1902", plain(kvxTechMACD)}, {"1903", plain(kvxTechDMI)}, {"1904", plain(kvxTechDMA)},
      {"1905", plain(kvxTechTRIX)}, {"1906", plain(kvxTechBRAR)},
      {"1907", [](auto& s, auto& set, auto& out) { kvxTechVR(s, set, 100, out); }},
      {"1908", plain(kvxTechOBV)}, {"1909", plain(kvxTechASI)}, {"1910", plain(kvxTechEMV)},
      {"1911", [](auto& s, auto& set, auto& out) { kvxTechWVAD(s, set, 100, out); }},
      {"1912", plain(kvxTechRSI)}, {"1913", plain(kvxTechWR)}, {"1914", plain(kvxTechKDJ)},
      {"1915", plain(kvxTechCCI)}, {"1916", plain(kvxTechROC)}, {"1917", plain(kvxTechBOLL)},
      {"1918", [](auto& s, auto& set, auto& out) { kvxTechBIAS(s, set, true, out); }},
      {"1920", plain(kvxTechCR)}, {"1921", plain(kvxTechSAR)},
      {"1925", [](auto& s, auto&, auto& out) { kvxTechDDX(s, out); }},
      {"1926", [](auto& s, auto&, auto& out) { kvxTechDDY(s, out); }},
  };
  for (const auto& [number, run] : cases) {
    SCOPED_TRACE(number);
    auto it = factory.find(number);
    // Numbers without a factory set get four zeros, which serves the DDX and DDY cases because
    // they ignore the set.
    const kvxtechParamSet set = it != factory.end() ? *it->second : params(4, {0, 0, 0, 0});
    const kvxtechParamSet longerPeriods = [&] {
      kvxtechParamSet more = set;
      for (auto& p : more.ayParams) p += 3;
      return more;
    }();
    // Longer periods leave more bars at the front without a value, and those are the places where
    // an old value would survive if the marker were not written.
    for (const kvxtechParamSet* second : {&set, &longerPeriods}) {
      kvxTechLines first, reused, fresh;
      run(longer, set, first);
      // The release must come between the two runs on this thread: it puts the longer lines into
      // the thread's store, from which the shorter calculation can take them with their old
      // values.
      kvxTechReleaseLines(first);
      run(shorter, *second, reused);
      // The store is thread_local, so a new thread begins with none and its result cannot contain
      // old values. The join comes before the comparison because the thread writes to fresh.
      std::thread alone([&] { run(shorter, *second, fresh); });
      alone.join();
      // Two empty results would compare equal and prove nothing.
      EXPECT_FALSE(fresh.empty());
      EXPECT_EQ(reused, fresh);
    }
  }
}

TEST(kvxTechIndicators, EveryFactorySetComputesAndAShortSetComputesNothing) {
  auto sets = kvxTechSetting::factoryParamSets(false);
  auto bars = walk(200);
  kvxTechSeries s(bars);
  kvxTechLines out;
  // Only one of the three parameters is present, so the set is refused as a whole and the missing
  // two are not replaced by defaults. Zeros that are present, as in the smoothing test, are
  // accepted.
  kvxTechKDJ(s, params(3, {9}), out);  // reads three parameters
  EXPECT_TRUE(out.empty());
  kvxTechROC(s, params(2, {12}), out);
  EXPECT_TRUE(out.empty());
  kvxTechBOLL(s, params(2, {20, 2}), out);  // three lines
  EXPECT_TRUE(out.empty());
  kvxTechKDJ(s, *sets["1914"], out);
  EXPECT_EQ(out.size(), 3u);
  kvxTechBOLL(s, *sets["1917"], out);
  EXPECT_EQ(out.size(), 3u);
}

}  // namespace
