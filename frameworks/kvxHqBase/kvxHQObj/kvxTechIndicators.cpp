#include "kvxTechIndicators.h"
#include "kvxTechIds.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kvxUtility.h"

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#include <immintrin.h>  // the AVX2 copy's own vector code
#endif

namespace {

// Lines and working arrays are kept for the next pass instead of being freed: a pass over
// thousands of bars would otherwise hand its memory back to the system and fault it in
// again every time. A kept line keeps its old values too: the loops write every value of
// the lines they fill, and a line of the same length then needs no zeroing first (a pass
// of its own over memory that is no longer in the cache).
thread_local std::vector<kvxTechLine> g_indSpareLines;

void indRelease(kvxTechLines& out) {
  for (auto& l : out) {
    if (g_indSpareLines.size() >= 64) break;  // enough for every pane of a chart
    if (l.capacity() == 0) continue;
    g_indSpareLines.push_back(std::move(l));
  }
  out.clear();
}

// n lines, empty; each takes a kept line's memory when it is sized (indSized).
kvxTechLines& indLines(kvxTechLines& out, size_t n) {
  indRelease(out);
  out.resize(n);
  return out;
}

// A kept line for an empty one, with its length and its old values.
void indTakeSpare(kvxTechLine& line) {
  if (line.capacity() != 0 || g_indSpareLines.empty()) return;
  line = std::move(g_indSpareLines.back());
  g_indSpareLines.pop_back();
}
}  // namespace

// The loops twice: for the baseline processor, and for one with AVX2, where the compiler's
// loops take four doubles an instruction and a truncation is one instruction instead of a
// sequence. The same operations in the same order (no fused multiply-adds), so both give the
// same values bit for bit. The headers' inline code, included above, stays the baseline's:
// no AVX2 instruction reaches a baseline caller through a shared copy of it.
namespace kvxTechLoopsBase {
#include "kvxTechIndicatorLoops.inc"
}  // namespace kvxTechLoopsBase

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define KVX_TECH_WIDE_LOOPS 1
#pragma GCC push_options
#pragma GCC target("avx2", "no-fma")
// The pragma does not define __AVX2__: the copy's own vector code asks for this instead.
#define KVX_TECH_AVX2_COPY 1
namespace kvxTechLoopsWide {
#include "kvxTechIndicatorLoops.inc"
}  // namespace kvxTechLoopsWide
#undef KVX_TECH_AVX2_COPY
#pragma GCC pop_options
#endif

namespace {
std::atomic<bool> g_indBaselineOnly{false};

#ifdef KVX_TECH_WIDE_LOOPS
bool indWide() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has && !g_indBaselineOnly.load(std::memory_order_relaxed);
}
#endif
}  // namespace

void kvxTechReleaseLines(kvxTechLines& lines) { indRelease(lines); }

kvxTechSeries::kvxTechSeries(const kvxTechValues& bars) {
  size_t n = bars.size();
  open.resize(n), high.resize(n), low.resize(n), close.resize(n), vol.resize(n), ddx.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const kvxTechValue& b = *bars[i];
    open[i] = b.nOpenPrice, high[i] = b.nHighPrice, low[i] = b.nLowPrice, close[i] = b.nClosePrice;
    vol[i] = b.ulTotal_h;
    ddx[i] = b.Ddxobj.get();
  }
}

double kvxTechEMA(double x, double n, double p) { return kvxTechLoopsBase::indEMA(x, n, p); }
float kvxTechSMA(float x, float n, float m, float p) { return kvxTechLoopsBase::indSMA(x, n, m, p); }

void kvxTechUseBaselineLoops(bool only) { g_indBaselineOnly.store(only, std::memory_order_relaxed); }

#ifdef KVX_TECH_WIDE_LOOPS
#define KVX_TECH_LOOP(name, params, args)       \
  void name params {                            \
    if (indWide()) kvxTechLoopsWide::name args; \
    else kvxTechLoopsBase::name args;           \
  }
#else
#define KVX_TECH_LOOP(name, params, args) \
  void name params { kvxTechLoopsBase::name args; }
#endif
// Most take the bars, a parameter set and the lines.
#define KVX_TECH_PLAIN(name) \
  KVX_TECH_LOOP(name, (const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out), (s, set, out))
KVX_TECH_LOOP(kvxTechMA, (const kvxTechSeries& s, const kvxtechParamSet& set, bool ofVolume, kvxTechLines& out),
              (s, set, ofVolume, out))
KVX_TECH_PLAIN(kvxTechMACD)
KVX_TECH_PLAIN(kvxTechDMA)
KVX_TECH_PLAIN(kvxTechTRIX)
KVX_TECH_PLAIN(kvxTechBOLL)
KVX_TECH_LOOP(kvxTechBIAS, (const kvxTechSeries& s, const kvxtechParamSet& set, bool newerPane, kvxTechLines& out),
              (s, set, newerPane, out))
KVX_TECH_PLAIN(kvxTechKDJ)
KVX_TECH_PLAIN(kvxTechRSI)
KVX_TECH_PLAIN(kvxTechWR)
KVX_TECH_PLAIN(kvxTechCCI)
KVX_TECH_PLAIN(kvxTechROC)
KVX_TECH_PLAIN(kvxTechDMI)
KVX_TECH_PLAIN(kvxTechSAR)
KVX_TECH_PLAIN(kvxTechASI)
KVX_TECH_PLAIN(kvxTechEMV)
KVX_TECH_PLAIN(kvxTechBRAR)
KVX_TECH_PLAIN(kvxTechCR)
KVX_TECH_LOOP(kvxTechVR, (const kvxTechSeries& s, const kvxtechParamSet& set, int64_t lDiv, kvxTechLines& out),
              (s, set, lDiv, out))
KVX_TECH_PLAIN(kvxTechOBV)
KVX_TECH_LOOP(kvxTechWVAD, (const kvxTechSeries& s, const kvxtechParamSet& set, int64_t lDiv, kvxTechLines& out),
              (s, set, lDiv, out))
KVX_TECH_LOOP(kvxTechDDX, (const kvxTechSeries& s, kvxTechLines& out), (s, out))
KVX_TECH_LOOP(kvxTechDDY, (const kvxTechSeries& s, kvxTechLines& out), (s, out))
#undef KVX_TECH_PLAIN
#undef KVX_TECH_LOOP
