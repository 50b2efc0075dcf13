#pragma once
// The technical indicators of the K-line panes, computed over the whole bar list: one value
// line per indicator line, one entry per bar, kvxTechNoValue where no value can be formed.
// Values are whole numbers in the units each indicator keeps (prices in the bars' scale,
// ratios in hundredths of a percent and so on), except the moving averages (means) and the
// older pane's BIAS (single-precision reals). Every calculation checks its parameter set
// first (kvxTechParamSetUsable) and makes no values from one it cannot use. Pure functions:
// no state, any thread; nothing is cached between calls.
//
//   kvxTechSeries s(bars);                 // the prices and volumes, read once
//   kvxTechLines lines;
//   kvxTechKDJ(s, *set, lines);            // K, D, J
//   double k = lines[0][i];                // kvxTechNoValue: none
#include <cstdint>
#include <vector>

#include "kvxTechParamSet.h"
#include "kvxTechValue.h"

inline constexpr double kvxTechNoValue = 2147483647.0;

using kvxTechLine = std::vector<double>;
using kvxTechLines = std::vector<kvxTechLine>;

// The fields the formulas read, as arrays by bar index.
struct kvxTechSeries {
  kvxTechSeries() = default;
  explicit kvxTechSeries(const kvxTechValues& bars);
  size_t size() const { return close.size(); }
  std::vector<int32_t> open, high, low, close;
  std::vector<double> vol;
  std::vector<const kvxDDXValueObj*> ddx;
};

// Empties the lines, keeping their memory for the next calculation on this thread.
void kvxTechReleaseLines(kvxTechLines& lines);

// The smoothing steps: (2x + (n-1)p) / (n+1) in doubles, (x·m + (n-m)·p) / n in floats.
double kvxTechEMA(double x, double n, double previous);
float kvxTechSMA(float x, float n, float m, float previous);

// Moving averages of the close (price pane) or the volume (volume pane) with the periods of
// the set, valueNums lines.
void kvxTechMA(const kvxTechSeries& s, const kvxtechParamSet& set, bool ofVolume, kvxTechLines& out);

void kvxTechMACD(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);
void kvxTechDMA(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);
void kvxTechTRIX(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);
void kvxTechBOLL(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);
// Older pane: window up to the current bar, percent x 1000 as reals; newer: the N bars
// before it, whole percent.
void kvxTechBIAS(const kvxTechSeries& s, const kvxtechParamSet& set, bool newerPane, kvxTechLines& out);

void kvxTechKDJ(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);
void kvxTechRSI(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);
void kvxTechWR(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);
void kvxTechCCI(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);
void kvxTechROC(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);

void kvxTechDMI(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);
void kvxTechSAR(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);
void kvxTechASI(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);
void kvxTechEMV(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);

// VR and WVAD divide the volumes by the pane's display divisor.
void kvxTechBRAR(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);
void kvxTechCR(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);
void kvxTechVR(const kvxTechSeries& s, const kvxtechParamSet& set, int64_t lDiv, kvxTechLines& out);
void kvxTechOBV(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out);
void kvxTechWVAD(const kvxTechSeries& s, const kvxtechParamSet& set, int64_t lDiv, kvxTechLines& out);
// Four lines copied from the bars' big-order records; a bar without one has no value.
void kvxTechDDX(const kvxTechSeries& s, kvxTechLines& out);
void kvxTechDDY(const kvxTechSeries& s, kvxTechLines& out);

// The loops run in a copy built for AVX2 where the processor has it (the same values bit for
// bit); true makes this process use the baseline copy.
void kvxTechUseBaselineLoops(bool only);
