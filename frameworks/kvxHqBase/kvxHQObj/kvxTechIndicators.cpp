#include "kvxTechIndicators.h"
#include "kvxTechIds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kvxUtility.h"

namespace {

constexpr double kIndNo = kvxTechNoValue;

// Truncation toward zero into 32 bits, as the stored integer values are kept.
double indTrunc32(double v) {
  if (!(v == v)) return 0;
  double t = std::trunc(v);
  if (t >= 2147483647.0) return 2147483647.0;
  if (t <= -2147483648.0) return -2147483648.0;
  return t;
}

// Truncation toward zero for the lines whose values outgrow 32 bits (volume-weighted ones
// on large caps and indices, rates over tiny bases): clamping them onto the marker made the
// line vanish. A real value never becomes the marker.
double indTruncWide(double v) {
  if (!(v == v)) return 0;
  double t = std::trunc(v);
  constexpr double kWideEnd = 9007199254740992.0;  // 2^53: whole and summable in 64 bits
  if (t > kWideEnd) t = kWideEnd;
  if (t < -kWideEnd) t = -kWideEnd;
  return t == kvxTechNoValue ? kvxTechNoValue - 1 : t;
}

// std::lround of a float, without the library call: the float plus or minus a half is exact
// in doubles, and truncation then rounds half away from zero.
double indRound(float x) {
  const double d = x;
  if (!(d > -4e18 && d < 4e18)) return static_cast<double>(std::lround(x));
  return static_cast<double>(d >= 0 ? static_cast<int64_t>(d + 0.5) : -static_cast<int64_t>(0.5 - d));
}

// The smoothing steps and the rounding of kvxUtility, here where the loops can inline them.
inline double indEMA(double x, double n, double p) { return (2 * x + (n - 1) * p) / (n + 1); }
inline float indSMA(float x, float n, float m, float p) { return (x * m + (n - m) * p) / n; }
inline int64_t indRoundToLong(double x) {
  double r = x > 0 ? x + 0.5 : x - 0.5;
  if (!(r > -9.2233720368547758e18 && r < 9.2233720368547758e18)) return r > 0 ? INT64_MAX : INT64_MIN;
  return static_cast<int64_t>(r);
}

// 32-bit wrap of an integer result (the formulas were written in 32-bit arithmetic).
int32_t indWrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// a / b truncated, as integer division gives it (b != 0). While |a| < 2^52 the quotient of
// the two doubles, correctly rounded, cannot reach the next whole number (its distance to
// it is at least 1 / |b|, more than half a unit there), so truncating it gives the same
// integer, and the division of doubles overlaps with its neighbours where the integer one
// does not.
constexpr int64_t kIndDoubleWhole = int64_t{1} << 53;
inline int64_t indDiv(int64_t a, int64_t b) {
  constexpr int64_t kExact = int64_t{1} << 52;
  if (a > -kExact && a < kExact) return static_cast<int64_t>(static_cast<double>(a) / static_cast<double>(b));
  return a / b;
}

// Two doubles side by side: the lanes of one instruction each round as the scalar operation
// would, so loops bound by the divider's throughput divide two values at a time.
typedef double indPair __attribute__((vector_size(16)));
inline indPair indLoad(const double* p) {
  indPair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// out(i, num(i) / den(i)) for i in [first, end), the divisions two at a time.
template <class Num, class Den, class Out>
inline void indDivide(size_t first, size_t end, Num num, Den den, Out out) {
  size_t i = first;
  for (; i + 2 <= end; i += 2) {
    const indPair q = indPair{num(i), num(i + 1)} / indPair{den(i), den(i + 1)};
    out(i, q[0]);
    out(i + 1, q[1]);
  }
  if (i < end) out(i, num(i) / den(i));
}

// Lines and working arrays are kept for the next pass instead of being freed: a pass over
// thousands of bars would otherwise hand its memory back to the system and fault it in
// again every time.
thread_local std::vector<kvxTechLine> g_indSpareLines;

void indRelease(kvxTechLines& out) {
  for (auto& l : out) {
    if (g_indSpareLines.size() >= 64) break;  // enough for every pane of a chart
    l.clear();
    g_indSpareLines.push_back(std::move(l));
  }
  out.clear();
}

kvxTechLines& indLines(kvxTechLines& out, size_t n, size_t reserve) {
  indRelease(out);
  for (size_t i = 0; i < n; ++i) {
    if (g_indSpareLines.empty()) {
      out.emplace_back();
    } else {
      out.push_back(std::move(g_indSpareLines.back()));
      g_indSpareLines.pop_back();
    }
    out.back().reserve(reserve);
  }
  return out;
}

// A working array of n copies of fill, from slot `slot` of this type's kept arrays.
template <class T>
std::vector<T>& indKept(size_t slot) {
  thread_local std::vector<T> kept[8];
  return kept[slot];
}
template <class T>
std::vector<T>& indScratch(size_t slot, size_t n, T fill) {
  std::vector<T>& v = indKept<T>(slot);
  v.assign(n, fill);
  return v;
}
// The same, for arrays the caller writes whole: no fill.
template <class T>
std::vector<T>& indScratchUnfilled(size_t slot, size_t n) {
  std::vector<T>& v = indKept<T>(slot);
  v.resize(n);
  return v;
}

// A float sum of whole numbers added one by one is exact while every partial sum stays below
// 2^24 in magnitude; then a running integer sum gives the very same value.
constexpr int64_t kIndFloatExact = 16777216;

// highs[i] and lows[i]: the greatest high and the least low of bars i - N + 1 .. i (from 0
// while i < N - 1). In blocks of N bars: the running extremes from each block's start and
// the ones towards its end; a window spans the end of one block and the start of the next,
// so its extreme is the better of the two. Branch-free passes, whatever the prices do, the
// highs and the lows of the same windows side by side.
struct indExtremes {
  const std::vector<int32_t>& highs;
  const std::vector<int32_t>& lows;
};
indExtremes indRollingHighLow(const std::vector<int32_t>& high, const std::vector<int32_t>& low, size_t N) {
  const size_t n = std::min(high.size(), low.size());
  std::vector<int32_t>& hi = indScratchUnfilled<int32_t>(0, n);
  std::vector<int32_t>& lo = indScratchUnfilled<int32_t>(1, n);
  if (N <= 1) {
    std::copy(high.begin(), high.begin() + static_cast<std::ptrdiff_t>(n), hi.begin());
    std::copy(low.begin(), low.begin() + static_cast<std::ptrdiff_t>(n), lo.begin());
    return {hi, lo};
  }
  std::vector<int32_t>& hiTail = indScratchUnfilled<int32_t>(2, n);
  std::vector<int32_t>& loTail = indScratchUnfilled<int32_t>(3, n);
  for (size_t b = 0; b < n; b += N) {
    const size_t e = std::min(b + N, n);
    int32_t h = high[b], l = low[b];
    for (size_t i = b; i < e; ++i) {
      hi[i] = h = std::max(h, high[i]);
      lo[i] = l = std::min(l, low[i]);
    }
    h = high[e - 1], l = low[e - 1];
    for (size_t i = e; i-- > b;) {
      hiTail[i] = h = std::max(h, high[i]);
      loTail[i] = l = std::min(l, low[i]);
    }
  }
  // hi and lo hold the running extremes from the block starts: the first N - 1 windows start
  // at 0.
  for (size_t i = n; i-- >= N;) {
    hi[i] = std::max(hiTail[i + 1 - N], hi[i]);
    lo[i] = std::min(loTail[i + 1 - N], lo[i]);
  }
  return {hi, lo};
}

// For every window of N terms ending at j >= N - 1: the terms added left to right, as one
// loop per window adds them (the same roundings). Sixteen windows at a time, two to a vector:
// each lane is one window's own chain of additions, and the chains overlap.
void indWindowSums(const std::vector<double>& t, size_t N, std::vector<double>& sums) {
  constexpr size_t kLanes = 16;
  const size_t n = t.size();
  sums.resize(n);
  if (N == 0 || n < N) return;
  size_t j = N - 1;
  for (; j + kLanes <= n; j += kLanes) {
    indPair a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {}, a6 = {}, a7 = {};
    const double* p = t.data() + (j + 1 - N);
    auto at = [](const double* q) {
      indPair v;
      std::memcpy(&v, q, sizeof v);
      return v;
    };
    for (size_t k = 0; k < N; ++k, ++p) {
      a0 += at(p), a1 += at(p + 2), a2 += at(p + 4), a3 += at(p + 6);
      a4 += at(p + 8), a5 += at(p + 10), a6 += at(p + 12), a7 += at(p + 14);
    }
    const indPair all[kLanes / 2] = {a0, a1, a2, a3, a4, a5, a6, a7};
    std::memcpy(sums.data() + j, all, sizeof all);
  }
  for (; j < n; ++j) {
    double a = 0;
    for (size_t k = j + 1 - N; k <= j; ++k) a += t[k];
    sums[j] = a;
  }
}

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

double kvxTechEMA(double x, double n, double p) { return indEMA(x, n, p); }
float kvxTechSMA(float x, float n, float m, float p) { return indSMA(x, n, m, p); }

// --- moving averages ----------------------------------------------------------------------

void kvxTechMA(const kvxTechSeries& s, const kvxtechParamSet& set, bool ofVolume, kvxTechLines& out) {
  indRelease(out);
  if (set.valueNums < 0) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  size_t k = std::min(static_cast<size_t>(set.valueNums), set.ayParams.size());
  if (k == 0) return;
  // The sums are of whole numbers. While the total of their sizes stays below 2^52 every
  // partial sum is exact in doubles, so a window's sum is the difference of two prefix sums,
  // the very number a running sum gives, and the lines share one pass over the bars.
  std::vector<double>& prefix = indScratchUnfilled<double>(0, n + 1);
  prefix[0] = 0;
  bool exact = true;
  if (ofVolume) {
    double size = 0;
    for (size_t j = 0; j < n; ++j) {
      const double v = s.vol[j];
      exact = exact && v == std::trunc(v);
      size += std::fabs(v);
      prefix[j + 1] = prefix[j] + v;
    }
    exact = exact && size < 4503599627370496.0;
  } else {
    for (size_t j = 0; j < n; ++j) prefix[j + 1] = prefix[j] + static_cast<double>(s.close[j]);
    exact = n < (size_t{1} << 21);  // closes are below 2^31
  }
  for (size_t line = 0; line < k; ++line) {
    int64_t period = set.ayParams[line];
    auto& o = out[line];
    if (period < 1) {
      o.assign(n, kIndNo);
      continue;
    }
    size_t p = static_cast<size_t>(period);
    const double dp = static_cast<double>(period);
    if (exact) {
      const size_t first = std::min(n, p - 1);
      o.assign(first, kIndNo);
      // Two means to a division (each lane rounds as alone): the loop is bound by the
      // divider's throughput.
      size_t j = first;
      const indPair d2 = {dp, dp};
      for (; j + 2 <= n; j += 2) {
        const indPair q = (indLoad(prefix.data() + j + 1) - indLoad(prefix.data() + j + 1 - p)) / d2;
        o.push_back(q[0]);
        o.push_back(q[1]);
      }
      for (; j < n; ++j) o.push_back((prefix[j + 1] - prefix[j + 1 - p]) / dp);
      continue;
    }
    double sum = 0;
    for (size_t j = 0; j < n; ++j) {
      sum += ofVolume ? s.vol[j] : static_cast<double>(s.close[j]);
      if (j >= p) sum -= ofVolume ? s.vol[j - p] : static_cast<double>(s.close[j - p]);
      o.push_back(j + 1 < p ? kIndNo : sum / dp);
    }
  }
}

// --- 11.109: MACD, DMA, TRIX, BOLL, BIAS ----------------------------------------------------

void kvxTechMACD(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdMACD, set)) return;
  const size_t n = s.size();
  indLines(out, 3, n);
  double m = static_cast<double>(set.ayParams[0]), sp = static_cast<double>(set.ayParams[1]),
         lp = static_cast<double>(set.ayParams[2]);
  double es = 0, el = 0, dea = 0;
  for (size_t i = 0; i < n; ++i) {
    double c = s.close[i];
    if (i == 0) {
      es = el = c;
      dea = indEMA(0, m, 0);
    } else {
      es = indEMA(c, sp, es);
      el = indEMA(c, lp, el);
      dea = indEMA(es - el, m, dea);
    }
    double difv = static_cast<double>(indRoundToLong(es - el));
    double deav = static_cast<double>(indRoundToLong(dea));
    out[0].push_back(2 * (difv - deav));
    out[1].push_back(difv);
    out[2].push_back(deav);
  }
}

void kvxTechDMA(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdDMA, set)) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  size_t shortP = static_cast<size_t>(std::min(set.ayParams[0], set.ayParams[1]));
  size_t longP = static_cast<size_t>(std::max(set.ayParams[0], set.ayParams[1]));
  double sumS = 0, sumL = 0, sumD = 0;
  auto& dma = out[0];
  auto& ama = out[1];
  const indPair periods = {static_cast<double>(shortP), static_cast<double>(longP)};
  for (size_t i = 0; i < n; ++i) {
    sumS += s.close[i];
    sumL += s.close[i];
    if (i >= shortP) sumS -= s.close[i - shortP];
    if (i >= longP) sumL -= s.close[i - longP];
    if (i + 1 < longP) {
      dma.push_back(kIndNo);
      ama.push_back(kIndNo);
      continue;
    }
    // Both means in one division (each lane rounds as alone).
    const indPair means = indPair{sumS, sumL} / periods;
    double d = indTrunc32(means[0] - means[1]);
    dma.push_back(d);
    sumD += d;
    // The DMA values summed are those from long - 1 on.
    if (i + 1 >= longP + shortP) sumD -= dma[i - shortP];
    if (i + 2 >= longP + shortP)
      ama.push_back(indTruncWide(sumD / static_cast<double>(shortP)));
    else
      ama.push_back(kIndNo);
  }
}

void kvxTechTRIX(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdTRIX, set)) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  int64_t N = set.ayParams[0];
  size_t M = static_cast<size_t>(set.ayParams[1]);
  const float a = 2.0f / static_cast<float>(N + 1);
  std::vector<float>& t3 = indScratchUnfilled<float>(0, n);
  auto& trix = out[0];
  auto& trma = out[1];
  if (n == 0) return;
  // The smoothing chain alone (the previous value kept at hand), then the rates and their
  // average, whose divisions go several at a time: the same operations on the same values.
  float e1 = static_cast<float>(s.close[0]), e2 = e1, t = e1;
  t3[0] = t;
  for (size_t i = 1; i < n; ++i) {
    e1 = e1 + (static_cast<float>(s.close[i]) - e1) * a;
    e2 = e2 + (e1 - e2) * a;
    float p = static_cast<float>(static_cast<int32_t>(t));
    t = p + (e2 - p) * a;
    t3[i] = t;
  }
  trix.push_back(kIndNo);
  typedef float indQuad __attribute__((vector_size(16)));
  const indQuad k4 = {100000.0f, 100000.0f, 100000.0f, 100000.0f};
  size_t i = 1;
  for (; i + 4 <= n; i += 4) {
    indQuad now, before;
    std::memcpy(&now, t3.data() + i, sizeof now);
    std::memcpy(&before, t3.data() + i - 1, sizeof before);
    const indQuad q = (now - before) / before * k4;
    // No rate from a previous value of 0 (only closes of 0 give one).
    for (size_t l = 0; l < 4; ++l) trix.push_back(before[l] == 0 ? kIndNo : indTruncWide(q[l]));
  }
  for (; i < n; ++i)
    trix.push_back(t3[i - 1] == 0 ? kIndNo : indTruncWide((t3[i] - t3[i - 1]) / t3[i - 1] * 100000.0f));
  std::vector<double>& sums = indScratchUnfilled<double>(0, n);
  double sum = 0;
  for (size_t j = 0; j < n; ++j) {
    if (trix[j] != kIndNo) sum += trix[j];
    if (j >= M && trix[j - M] != kIndNo) sum -= trix[j - M];
    sums[j] = sum;
  }
  trma.assign(std::min(n, M), kIndNo);
  const double dM = static_cast<double>(M);
  indDivide(
      M, n, [&](size_t j) { return sums[j]; }, [&](size_t) { return dM; },
      [&](size_t, double q) { trma.push_back(indTruncWide(q)); });
}

void kvxTechBOLL(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdBOLL, set)) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  size_t N = static_cast<size_t>(set.ayParams[0]);
  double k = static_cast<double>(set.ayParams[1]);
  int64_t sum = 0;
  // The window's sum of squares as whole numbers: sum (c - mid)^2 = sum c^2 - 2 mid sum c +
  // N mid^2. While every square and every partial sum of them is below 2^53 the loop over the
  // window adds exact values in doubles, so the exact total is the very same number.
  __int128 squares = 0;
  constexpr int64_t kExact = int64_t{1} << 53;
  const __int128 wN = static_cast<__int128>(N);
  for (size_t i = 0; i < n; ++i) {
    sum += s.close[i];
    squares += static_cast<__int128>(s.close[i]) * s.close[i];
    if (i >= N) {
      sum -= s.close[i - N];
      squares -= static_cast<__int128>(s.close[i - N]) * s.close[i - N];
    }
    if (i + 1 < N) {
      for (int l = 0; l < 3; ++l) out[l].push_back(kIndNo);
      continue;
    }
    int64_t mid = sum / static_cast<int64_t>(N);
    const __int128 exact = squares - 2 * static_cast<__int128>(mid) * sum + wN * mid * mid;
    double v = 0;
    if (exact >= 0 && exact < kExact) {
      v = static_cast<double>(static_cast<int64_t>(exact));
    } else {
      for (size_t j = i + 1 - N; j <= i; ++j) {
        double d = static_cast<double>(s.close[j] - mid);
        v += d * d;
      }
    }
    double w = std::trunc(k * std::sqrt(v / static_cast<double>(N)));
    out[0].push_back(static_cast<double>(mid));
    out[1].push_back(static_cast<double>(mid) + w);
    out[2].push_back(static_cast<double>(mid) - w);
  }
}

void kvxTechBIAS(const kvxTechSeries& s, const kvxtechParamSet& set, bool newerPane, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdBIAS, set)) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  for (size_t line = 0; line < 3; ++line) {
    int64_t N = set.ayParams[line];
    size_t w = static_cast<size_t>(N);
    auto& o = out[line];
    double newerSum = 0;
    int64_t olderSum = 0, olderAbs = 0;
    for (size_t i = 0; i < n; ++i) {
      if (!newerPane) {
        olderSum += s.close[i], olderAbs += std::llabs(s.close[i]);
        if (i >= w) olderSum -= s.close[i - w], olderAbs -= std::llabs(s.close[i - w]);
      }
      if (newerPane) {
        // The N bars before the current one; whole numbers, so a running sum is exact.
        if (i >= 1) newerSum += s.close[i - 1];
        if (i >= w + 1) newerSum -= s.close[i - 1 - w];
      }
      if (i < w) {
        o.push_back(kIndNo);
        continue;
      }
      if (newerPane) {
        double v = newerSum == 0 ? 0 : std::trunc((static_cast<double>(N) * s.close[i] - newerSum) * 100 / newerSum);
        o.push_back(v);
      } else {
        // Summed in single precision, bar by bar, as the older pane does (a running sum where
        // that is exact).
        float sum = 0;
        if (olderAbs < kIndFloatExact) {
          sum = static_cast<float>(olderSum);
        } else {
          for (size_t k = i + 1 - w; k <= i; ++k) sum += static_cast<float>(s.close[k]);
        }
        if (sum == 0) {
          o.push_back(0);
          continue;
        }
        float diff = static_cast<float>(indWrap32(N * s.close[i])) - sum;
        o.push_back(static_cast<float>(static_cast<double>(diff) * 100 / sum * 1000));
      }
    }
  }
}

// --- 11.110: KDJ, RSI, WR, CCI, ROC -------------------------------------------------------

void kvxTechKDJ(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdKDJ, set)) return;
  const size_t n = s.size();
  indLines(out, 3, n);
  size_t N = static_cast<size_t>(set.ayParams[0]);
  float m1 = set.ayParams[1] < 1 ? 3.0f : static_cast<float>(set.ayParams[1]);
  float m2 = set.ayParams[2] < 1 ? 3.0f : static_cast<float>(set.ayParams[2]);
  float K = 5000, D = 5000;
  const auto [highs, lows] = indRollingHighLow(s.high, s.low, N);
  for (size_t i = 0; i < n; ++i) {
    if (i + 1 < N) {
      for (int l = 0; l < 3; ++l) out[l].push_back(5000);
      continue;
    }
    int32_t hh = highs[i], ll = lows[i];
    float rsv = hh == ll ? 0.0f
                         : static_cast<float>(static_cast<int64_t>(s.close[i]) - ll) * 10000.0f /
                               static_cast<float>(static_cast<int64_t>(hh) - ll);
    K = indSMA(rsv, m1, 1, K);
    D = indSMA(K, m2, 1, D);
    float J = 3 * K - 2 * D;
    out[0].push_back(indRound(K));
    out[1].push_back(indRound(D));
    out[2].push_back(indRound(J));
  }
}

namespace {
// RSI and WR: one line per parameter while the parameters are at least 1; a parameter below
// 1 stops the making of lines, and none gets values.
size_t indPeriodLines(const kvxtechParamSet& set, kvxTechLines& out, size_t n) {
  size_t k = std::min(static_cast<size_t>(std::max(set.valueNums, 0)), set.ayParams.size());
  for (size_t i = 0; i < k; ++i) {
    if (set.ayParams[i] < 1) return 0;
    out.emplace_back();
    out.back().reserve(n);
  }
  return k;
}
}  // namespace

void kvxTechRSI(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdRSI, set)) return;
  const size_t n = s.size();
  size_t lines = indPeriodLines(set, out, n);
  // The lines advance together, bar by bar: each is its own chain of divisions, and the
  // chains overlap instead of waiting on each other. Every line computes as alone.
  struct Line {
    size_t N = 0;
    double dn = 0, up = 0, down = 0, au = 0, ad = 0;
  };
  std::vector<Line> ls(lines);
  size_t longest = 0;
  for (size_t line = 0; line < lines; ++line) {
    ls[line].N = static_cast<size_t>(set.ayParams[line]);
    ls[line].dn = static_cast<double>(ls[line].N);
    longest = std::max(longest, ls[line].N);
    out[line].resize(n);
  }
  auto change = [&](size_t j) { return j == 0 ? 0 : static_cast<int64_t>(s.close[j]) - s.close[j - 1]; };
  // Until the longest line has its first value: line by line.
  const size_t warm = std::min(n, longest + 1);
  for (size_t j = 0; j < warm; ++j) {
    const int64_t ch = change(j);
    const double g = ch > 0 ? static_cast<double>(indWrap32(10 * ch)) : 0;
    const double f = ch < 0 ? static_cast<double>(indWrap32(-10 * ch)) : 0;
    for (size_t line = 0; line < lines; ++line) {
      Line& L = ls[line];
      double& o = out[line][j];
      if (j == 0) {
        o = kIndNo;
        continue;
      }
      if (j <= L.N) {
        if (ch > 0) L.up += static_cast<double>(ch);
        if (ch < 0) L.down += static_cast<double>(-ch);
        if (j < L.N) {
          o = kIndNo;
          continue;
        }
        L.au = L.up * 10 / L.dn;
        L.ad = L.down * 10 / L.dn;
        o = L.au + L.ad == 0 ? 0 : std::trunc((L.up * 100000 / (L.up + L.down) + 5) / 10);
        continue;
      }
      L.au = (L.au * (L.dn - 1) + g) / L.dn;
      L.ad = (L.ad * (L.dn - 1) + f) / L.dn;
      o = L.au + L.ad == 0 ? 0 : std::trunc((L.au * 100000 / (L.au + L.ad) + 5) / 10);
    }
  }
  // Then every line is smoothing: the same operations, a line's two averages side by side in
  // one vector and two lines' values side by side (each lane rounds as the scalar would),
  // four lines to a pass so that their chains overlap.
  for (size_t first = 0; first < lines; first += 4) {
    const size_t count = std::min<size_t>(4, lines - first);
    Line* L[4];
    double* o[4];
    for (size_t q = 0; q < 4; ++q) {
      const size_t line = first + std::min(q, count - 1);  // a missing line repeats the last
      L[q] = &ls[line];
      o[q] = out[line].data();
    }
    indPair a[4], dn[4], dm[4];
    for (size_t q = 0; q < 4; ++q) {
      a[q] = indPair{L[q]->au, L[q]->ad};
      dn[q] = indPair{L[q]->dn, L[q]->dn};
      dm[q] = dn[q] - 1;
    }
    for (size_t j = warm; j < n; ++j) {
      const int64_t ch = change(j);
      const indPair gf = {ch > 0 ? static_cast<double>(indWrap32(10 * ch)) : 0,
                          ch < 0 ? static_cast<double>(indWrap32(-10 * ch)) : 0};
      // A missing line's lane is not divided (the divider bounds the loop).
      a[0] = (a[0] * dm[0] + gf) / dn[0];
      if (count > 1) a[1] = (a[1] * dm[1] + gf) / dn[1];
      if (count > 2) a[2] = (a[2] * dm[2] + gf) / dn[2];
      if (count > 3) a[3] = (a[3] * dm[3] + gf) / dn[3];
      const indPair s01 = {a[0][0] + a[0][1], a[1][0] + a[1][1]}, u01 = {a[0][0], a[1][0]};
      const indPair v01 = (u01 * 100000 / s01 + 5) / 10;
      o[0][j] = s01[0] == 0 ? 0 : std::trunc(v01[0]);
      if (count > 1) o[1][j] = s01[1] == 0 ? 0 : std::trunc(v01[1]);
      if (count < 3) continue;
      const indPair s23 = {a[2][0] + a[2][1], a[3][0] + a[3][1]}, u23 = {a[2][0], a[3][0]};
      const indPair v23 = (u23 * 100000 / s23 + 5) / 10;
      o[2][j] = s23[0] == 0 ? 0 : std::trunc(v23[0]);
      if (count > 3) o[3][j] = s23[1] == 0 ? 0 : std::trunc(v23[1]);
    }
  }
}

void kvxTechWR(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdWR, set)) return;
  const size_t n = s.size();
  size_t lines = indPeriodLines(set, out, n);
  for (size_t line = 0; line < lines; ++line) {
    size_t N = static_cast<size_t>(set.ayParams[line]);
    auto& o = out[line];
    const auto [highs, lows] = indRollingHighLow(s.high, s.low, N);
    const size_t first = std::min(n, N - 1);
    o.assign(first, kIndNo);
    indDivide(
        first, n, [&](size_t j) { return (static_cast<double>(highs[j]) - s.close[j]) * 10000; },
        [&](size_t j) { return highs[j] == lows[j] ? 1.0 : static_cast<double>(highs[j]) - lows[j]; },
        [&](size_t j, double q) { o.push_back(highs[j] == lows[j] ? 0 : std::trunc(q)); });
  }
}

void kvxTechCCI(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdCCI, set)) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  size_t N = static_cast<size_t>(set.ayParams[0]);
  auto four = [&](size_t k) {
    return static_cast<int64_t>(s.close[k]) + s.open[k] + s.high[k] + s.low[k];
  };
  // Each bar's typical price once (a quarter of a whole number: exact in doubles).
  std::vector<double>& tp = indScratchUnfilled<double>(0, n);
  for (size_t k = 0; k < n; ++k) tp[k] = static_cast<double>(four(k)) * 0.25;
  // The windows' means, then their deviations (whole numbers, summed in any order) four
  // windows at a time.
  std::vector<double>& mean = indScratchUnfilled<double>(1, n);
  std::vector<int64_t>& devs = indScratchUnfilled<int64_t>(0, n);
  int64_t tpSum = 0;
  for (size_t i = 0; i < n; ++i) {
    tpSum += four(i) / 4;
    if (i >= N) tpSum -= four(i - N) / 4;
    mean[i] = static_cast<double>(tpSum) / static_cast<double>(N);
  }
  size_t w = N - 1;
  for (; w + 3 < n; w += 4) {
    int64_t a = 0, b = 0, c = 0, d = 0;
    const double ma = mean[w], mb = mean[w + 1], mc = mean[w + 2], md = mean[w + 3];
    const double* p = tp.data() + (w + 1 - N);
    for (size_t k = 0; k < N; ++k) {
      a += static_cast<int64_t>(std::fabs(p[k] - ma));
      b += static_cast<int64_t>(std::fabs(p[k + 1] - mb));
      c += static_cast<int64_t>(std::fabs(p[k + 2] - mc));
      d += static_cast<int64_t>(std::fabs(p[k + 3] - md));
    }
    devs[w] = a, devs[w + 1] = b, devs[w + 2] = c, devs[w + 3] = d;
  }
  for (; w < n; ++w) {
    int64_t a = 0;
    for (size_t k = w + 1 - N; k <= w; ++k) a += static_cast<int64_t>(std::fabs(tp[k] - mean[w]));
    devs[w] = a;
  }
  auto& cci = out[0];
  const size_t first = std::min(n, N - 1);
  cci.assign(first, kIndNo);
  // The mean deviations first, then the values: each a loop of divisions two at a time.
  std::vector<double>& md = indScratchUnfilled<double>(2, n);
  const double dN = static_cast<double>(N);
  indDivide(
      first, n, [&](size_t i) { return static_cast<double>(devs[i]); }, [&](size_t) { return dN; },
      [&](size_t i, double q) { md[i] = q; });
  indDivide(
      first, n, [&](size_t i) { return (tp[i] - mean[i]) * 100000; },
      [&](size_t i) { return md[i] > 0 ? md[i] * 15 : 1.0; },
      [&](size_t i, double q) { cci.push_back(md[i] > 0 ? indTruncWide(q) : 0); });
}

void kvxTechROC(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdROC, set)) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  size_t N = static_cast<size_t>(set.ayParams[0]);
  int64_t M = set.ayParams[1];
  auto& roc = out[0];
  roc.assign(std::min(n, N), kIndNo);
  indDivide(
      N, n, [&](size_t i) { return s.close[i] - static_cast<double>(s.close[i - N]); },
      [&](size_t i) { return s.close[i - N] == 0 ? 1.0 : static_cast<double>(s.close[i - N]); },
      [&](size_t i, double q) { roc.push_back(s.close[i - N] == 0 ? kIndNo : indTruncWide(q * 10000)); });
  if (M < 1) return;
  auto& ma = out[1];
  size_t m = static_cast<size_t>(M);
  int64_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    if (roc[i] != kIndNo) sum += static_cast<int64_t>(roc[i]);
    if (i >= m && roc[i - m] != kIndNo) sum -= static_cast<int64_t>(roc[i - m]);
    if (i < N || i + 1 < m)
      ma.push_back(kIndNo);
    else
      ma.push_back(indTruncWide(static_cast<double>(sum / M)));
  }
}

// --- 11.111: DMI, SAR, ASI, EMV -----------------------------------------------------------

void kvxTechDMI(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdDMI, set)) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  size_t N = static_cast<size_t>(set.ayParams[0]);
  int64_t sN = static_cast<int64_t>(N);
  auto& pdi = out[0];
  auto& mdi = out[1];
  auto& adx = out[2];
  auto& adxr = out[3];
  // Whole-number sums: running sums give the same totals.
  std::vector<int64_t>& trk = indScratchUnfilled<int64_t>(0, n);
  std::vector<int64_t>& dpk = indScratchUnfilled<int64_t>(1, n);
  std::vector<int64_t>& dmk = indScratchUnfilled<int64_t>(2, n);
  if (n > 0) trk[0] = dpk[0] = dmk[0] = 0;
  for (size_t k = 1; k < n; ++k) {
    int64_t h = s.high[k], l = s.low[k], pc = s.close[k - 1];
    trk[k] = std::max({std::llabs(h - l), std::llabs(h - pc), std::llabs(l - pc)});
    int64_t hd = std::max<int64_t>(h - s.high[k - 1], 0), ld = std::max<int64_t>(s.low[k - 1] - l, 0);
    dpk[k] = hd > ld ? hd : 0;
    dmk[k] = ld > hd ? ld : 0;
  }
  // The window sums, the two lines and the DX terms in one pass over the bars, two bars at a
  // time: each division of a bar beside the same one of the next (each lane rounds as alone).
  std::vector<int64_t>& dxk = indScratchUnfilled<int64_t>(3, n);
  const size_t lead = std::min(n, N);
  pdi.assign(lead, kIndNo);
  mdi.assign(lead, kIndNo);
  for (size_t i = 0; i < lead; ++i) dxk[i] = 0;
  constexpr int64_t kExact = int64_t{1} << 52;
  // indDiv of a by b, from the quotient of the doubles where that one is exact.
  auto whole = [](int64_t a, int64_t b, double q) {
    return a > -kExact && a < kExact ? static_cast<int64_t>(q) : a / b;
  };
  int64_t tr = 0, dp = 0, dm = 0;
  auto step = [&](size_t i) {
    if (i >= 1) tr += trk[i], dp += dpk[i], dm += dmk[i];
    if (i > N) tr -= trk[i - N], dp -= dpk[i - N], dm -= dmk[i - N];
  };
  for (size_t i = 1; i < lead; ++i) step(i);
  struct Bar {
    int64_t tr, dp, dm, dx, dxNum;
  };
  // The two lines of a bar from its quotients; the DX term reads their values back as whole
  // numbers: its divisor (0: no term) and its dividend.
  auto lines = [&](Bar& b, double qp, double qm) {
    const int64_t p = b.tr == 0 ? 0 : whole(b.dp * 10000, b.tr, qp);
    const int64_t m = b.tr == 0 ? 0 : whole(b.dm * 10000, b.tr, qm);
    pdi.push_back(static_cast<double>(p));
    mdi.push_back(static_cast<double>(m));
    const int64_t pv = static_cast<int64_t>(static_cast<double>(p)), mv = static_cast<int64_t>(static_cast<double>(m));
    b.dx = std::llabs(pv + mv);
    b.dxNum = std::llabs(pv - mv) * 10000;
  };
  auto den = [](int64_t d) { return d == 0 ? 1.0 : static_cast<double>(d); };
  auto dxOf = [&](const Bar& b, double q) { return b.dx == 0 ? 0 : whole(b.dxNum, b.dx, q); };
  size_t i = N;
  for (; i + 2 <= n; i += 2) {
    Bar b0, b1;
    step(i);
    b0.tr = tr, b0.dp = dp, b0.dm = dm;
    step(i + 1);
    b1.tr = tr, b1.dp = dp, b1.dm = dm;
    const indPair d = {den(b0.tr), den(b1.tr)};
    const indPair qp = indPair{static_cast<double>(b0.dp * 10000), static_cast<double>(b1.dp * 10000)} / d;
    const indPair qm = indPair{static_cast<double>(b0.dm * 10000), static_cast<double>(b1.dm * 10000)} / d;
    lines(b0, qp[0], qm[0]);
    lines(b1, qp[1], qm[1]);
    const indPair qd =
        indPair{static_cast<double>(b0.dxNum), static_cast<double>(b1.dxNum)} / indPair{den(b0.dx), den(b1.dx)};
    dxk[i] = dxOf(b0, qd[0]);
    dxk[i + 1] = dxOf(b1, qd[1]);
  }
  if (i < n) {
    Bar b;
    step(i);
    b.tr = tr, b.dp = dp, b.dm = dm;
    lines(b, static_cast<double>(b.dp * 10000) / den(b.tr), static_cast<double>(b.dm * 10000) / den(b.tr));
    dxk[i] = dxOf(b, static_cast<double>(b.dxNum) / den(b.dx));
  }
  int64_t prev = 0;
  // x / sN for 0 <= x < 2^52 as the high half of x times a magic number: with l bits for
  // sN and M = ceil(2^(52+l) / sN), M·sN exceeds 2^(52+l) by less than 2^l, so the product
  // shifted right by 52 + l is the quotient exactly (Granlund and Montgomery); M is kept
  // shifted so that the shift is the whole low word. The chain of the average waits on one
  // multiplication instead of a division.
  unsigned l = 0;
  while (l < 63 && (uint64_t{1} << l) < static_cast<uint64_t>(sN)) ++l;
  const bool magic = sN >= 2 && l <= 11;
  uint64_t M = 0;
  if (magic) {
    const unsigned __int128 top = static_cast<unsigned __int128>(1) << (52 + l);
    const unsigned __int128 m = (top + static_cast<uint64_t>(sN) - 1) / static_cast<uint64_t>(sN);
    M = static_cast<uint64_t>(m << (12 - l));
  }
  constexpr int64_t kMagicExact = int64_t{1} << 52;
  for (size_t i = 0; i < n; ++i) {
    if (i < 2 * N) {
      adx.push_back(kIndNo);
    } else if (i == 2 * N) {
      int64_t sum = 0;
      for (size_t k = N + 1; k <= 2 * N; ++k) sum += dxk[k];
      adx.push_back(static_cast<double>(sum / sN));
      prev = static_cast<int64_t>(adx[i]);
    } else {
      const int64_t x = (sN - 1) * prev + dxk[i];
      int64_t q;
      if (magic && x >= 0 && x < kMagicExact) {
        q = static_cast<int64_t>((static_cast<unsigned __int128>(static_cast<uint64_t>(x)) * M) >> 64);
      } else {
        q = x / sN;
      }
      adx.push_back(static_cast<double>(q));
      // The value read back as a whole number is q itself below 2^53.
      prev = q > -kIndDoubleWhole && q < kIndDoubleWhole ? q : static_cast<int64_t>(adx[i]);
    }
  }
  for (size_t i = 0; i < n; ++i) adxr.push_back(i < 3 * N ? kIndNo : std::trunc((adx[i] + adx[i - N]) * 0.5));
}

void kvxTechSAR(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdSAR, set)) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  size_t N = static_cast<size_t>(set.ayParams[0]);
  auto& sar = out[0];
  auto& dirLine = out[1];
  double af = -1, ep = 0, last = 0;
  int dir = 1;
  // highs[k] and lows[k]: the extremes of the N bars ending at k.
  const auto [highs, lows] = indRollingHighLow(s.high, s.low, N);
  for (size_t i = 0; i < n; ++i) {
    if (i < N) {
      sar.push_back(kIndNo), dirLine.push_back(kIndNo);
      continue;
    }
    if (af < 0) {
      double hh = highs[i - 1], ll = lows[i - 1];
      ep = hh;
      last = dir == 1 ? ll : hh;
      sar.push_back(last);
      dirLine.push_back(dir);
      af = 0;
      continue;
    }
    // The N bars ending two bars back (a run's second bar is at least N + 1).
    double e = highs[i - 2];
    double a = e == ep ? af : af + 0.02;
    if (a < 0.02 && dir == 1) a = 0.02;
    a = std::min(a, 0.2);
    // The previous value from the register, not read back from the line just written.
    const double prev = last;
    last = indTruncWide(prev + a * (e - prev));
    sar.push_back(last);
    int d = s.close[i - 1] >= prev ? 1 : 0;
    dirLine.push_back(d);
    af = d == dir ? a : -1;
    dir = d;
    ep = e;
  }
  out[2] = sar;
  out[3] = sar;
  for (size_t i = 0; i < n; ++i) {
    if (sar[i] < 1 || sar[i] == kIndNo || dirLine[i] == kIndNo) {
      out[2][i] = out[3][i] = kIndNo;
    } else if (dirLine[i] == 1) {
      out[3][i] = kIndNo;
    } else {
      out[2][i] = kIndNo;
    }
  }
}

void kvxTechASI(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdASI, set)) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  int32_t asi = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i == 0) {
      out[0].push_back(kIndNo);
      continue;
    }
    int64_t h = s.high[i], l = s.low[i], c = s.close[i], o = s.open[i];
    int64_t pc = s.close[i - 1], po = s.open[i - 1], pl = s.low[i - 1];
    int32_t a = indWrap32(std::llabs(h - pc)), b = indWrap32(std::llabs(l - pc)), cc = indWrap32(std::llabs(h - pl));
    int32_t d = indWrap32(std::llabs(pc - po)) / 4;
    int32_t k = std::max(a, b);
    int32_t r;
    if (a >= b && a >= cc)
      r = indWrap32(static_cast<int64_t>(a) + b / 2 + d);
    else if (b >= a && b >= cc)
      r = indWrap32(static_cast<int64_t>(b) + a / 2 + d);
    else
      r = indWrap32(static_cast<int64_t>(cc) + d);
    int32_t x = indWrap32((c - pc) + indWrap32(c - o) / 2 + (pc - po));
    int32_t si = 0;
    if (r != 0) {
      int32_t t = indWrap32(static_cast<int64_t>(x) * 50) / r;
      si = indWrap32(static_cast<int64_t>(t) * k) / 38;
    }
    asi = i == 1 ? si : indWrap32(static_cast<int64_t>(asi) + si);
    out[0].push_back(asi);
  }
}

void kvxTechEMV(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdEMV, set)) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  size_t N = static_cast<size_t>(set.ayParams[0]);
  size_t M = static_cast<size_t>(set.ayParams[1]);
  auto& emv = out[0];
  auto& emva = out[1];
  // Each bar's term once; the window adds them in the same order as before.
  std::vector<double>& term = indScratchUnfilled<double>(0, n);
  if (n > 0) term[0] = 0;
  for (size_t k = 1; k < n; ++k) {
    int64_t h = s.high[k], l = s.low[k];
    term[k] = 0;
    if (h == l || std::trunc(s.vol[k]) < 1) continue;
    double br = s.vol[k] * static_cast<double>((h + l + 2 * static_cast<int64_t>(s.close[k])) / 4) /
                static_cast<double>(h - l);
    if (br == 0) continue;
    int64_t move = (h + l) / 2 - (static_cast<int64_t>(s.high[k - 1]) + s.low[k - 1]) / 2;
    term[k] = static_cast<double>(move) * 1000000000.0 / br;
  }
  // The bars without a term add 0.0, which leaves every sum as it was.
  std::vector<double>& sums = indKept<double>(1);
  indWindowSums(term, N, sums);
  emv.assign(std::min(n, N), kIndNo);
  const double dN = static_cast<double>(N);
  indDivide(
      N, n, [&](size_t j) { return sums[j]; }, [&](size_t) { return dN; },
      [&](size_t, double q) { emv.push_back(indTruncWide(q)); });
  int64_t sum = 0;
  for (size_t j = 0; j < n; ++j) {
    if (emv[j] != kIndNo) sum += static_cast<int64_t>(emv[j]);
    if (j >= M && emv[j - M] != kIndNo) sum -= static_cast<int64_t>(emv[j - M]);
    emva.push_back(j + 1 < N + M ? kIndNo : indTruncWide(static_cast<double>(sum) / static_cast<double>(M)));
  }
}

// --- 11.112: BRAR, CR, VR, OBV, WVAD, DDX, DDY --------------------------------------------

void kvxTechBRAR(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdBRAR, set)) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  size_t N = static_cast<size_t>(set.ayParams[0]);
  // Whole-number sums: running sums give the same totals.
  auto terms = [&](size_t k, int64_t& bu, int64_t& bd, int64_t& au, int64_t& ad, int64_t sign) {
    int64_t pc = s.close[k - 1];
    bu += sign * std::max<int64_t>(s.high[k] - pc, 0);
    bd += sign * std::max<int64_t>(pc - s.low[k], 0);
    au += sign * std::max<int64_t>(static_cast<int64_t>(s.high[k]) - s.open[k], 0);
    ad += sign * std::max<int64_t>(static_cast<int64_t>(s.open[k]) - s.low[k], 0);
  };
  int64_t bu = 0, bd = 0, au = 0, ad = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i >= 1) terms(i, bu, bd, au, ad, 1);
    if (i > N) terms(i - N, bu, bd, au, ad, -1);
    if (i < N) {
      out[0].push_back(kIndNo), out[1].push_back(kIndNo);
      continue;
    }
    out[0].push_back(bu == 0 || bd == 0 ? 0 : indTrunc32(static_cast<double>(bu * 20000 / bd)));
    out[1].push_back(au == 0 || ad == 0 ? 0 : indTrunc32(static_cast<double>(au * 20000 / ad)));
  }
}

void kvxTechCR(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdCR, set)) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  size_t N = static_cast<size_t>(set.ayParams[0]);
  // Each bar's terms once, against the previous bar's middle price.
  std::vector<int64_t>& upOf = indScratchUnfilled<int64_t>(0, n);
  std::vector<int64_t>& downOf = indScratchUnfilled<int64_t>(2, n);
  for (size_t l = 0; l + 1 < n; ++l) {
    const int64_t mid = (static_cast<int64_t>(s.high[l]) + s.low[l] + s.close[l]) / 3;
    upOf[l] = std::max<int64_t>(s.high[l + 1] - mid, 0);
    downOf[l] = std::max<int64_t>(mid - s.low[l + 1], 0);
  }
  auto& cr = out[0];
  // Whole-number sums: running sums give the same totals; kept for the divisions, which go
  // two at a time.
  std::vector<double>& ups = indScratchUnfilled<double>(3, n);
  std::vector<double>& downs = indScratchUnfilled<double>(4, n);
  int64_t up = 0, down = 0;
  for (size_t k = 0; k < n; ++k) {
    if (k >= 1) up += upOf[k - 1], down += downOf[k - 1];
    if (k > N) up -= upOf[k - 1 - N], down -= downOf[k - 1 - N];
    ups[k] = static_cast<double>(up);
    downs[k] = static_cast<double>(down);
  }
  cr.assign(std::min(n, N), kIndNo);
  indDivide(
      N, n, [&](size_t k) { return ups[k]; }, [&](size_t k) { return downs[k] == 0 ? 1.0 : downs[k]; },
      [&](size_t k, double q) { cr.push_back(downs[k] == 0 ? 0 : indTrunc32(q * 10000)); });
  // The line's values as whole numbers, once for all the averages.
  std::vector<int64_t>& whole = indScratchUnfilled<int64_t>(1, n);
  for (size_t k = 0; k < n; ++k) whole[k] = static_cast<int64_t>(cr[k]);
  for (size_t j = 1; j < out.size(); ++j) {
    auto& o = out[j];
    int64_t Mj = set.ayParams[j];
    if (Mj < 1) {
      o.assign(n, kIndNo);
      continue;
    }
    size_t m = static_cast<size_t>(Mj);
    size_t first = N + m - 1;
    // The average of bar k shows at bar k + shift; bars before the first shown have none.
    size_t shift = static_cast<size_t>(static_cast<double>(Mj) / 2.5 + 1);
    o.assign(n, kIndNo);
    double* w = o.data();
    int64_t run = 0, runAbs = 0;
    const float fm = static_cast<float>(Mj);
    std::vector<float>& sums = indScratchUnfilled<float>(0, n);
    size_t end = first;
    for (size_t k = N; k + shift < n; ++k) {
      const int64_t v = whole[k];
      run += v, runAbs += std::llabs(v);
      if (k >= N + m) {
        const int64_t old = whole[k - m];
        run -= old, runAbs -= std::llabs(old);
      }
      if (k < first) continue;
      float sum = 0;  // single precision, as the averages were summed
      if (runAbs < kIndFloatExact) {
        sum = static_cast<float>(run);
      } else {
        for (size_t q = k + 1 - m; q <= k; ++q) sum += static_cast<float>(cr[q]);
      }
      sums[k] = sum;
      end = k + 1;
    }
    // The divisions four at a time (each lane rounds as alone).
    typedef float indQuad __attribute__((vector_size(16)));
    const indQuad m4 = {fm, fm, fm, fm};
    size_t k = first;
    for (; k + 4 <= end; k += 4) {
      indQuad v;
      std::memcpy(&v, sums.data() + k, sizeof v);
      const indQuad q = v / m4;
      for (size_t l = 0; l < 4; ++l) w[k + l + shift] = std::trunc(q[l]);
    }
    for (; k < end; ++k) w[k + shift] = std::trunc(sums[k] / fm);
  }
}

void kvxTechVR(const kvxTechSeries& s, const kvxtechParamSet& set, int64_t lDiv, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdVR, set)) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  size_t N = static_cast<size_t>(set.ayParams[0]);
  double div = lDiv == 0 ? 1.0 : static_cast<double>(lDiv);
  std::vector<double>& upv = indScratch<double>(0, n, 0.0);
  std::vector<double>& downv = indScratch<double>(1, n, 0.0);
  std::vector<double>& flatv = indScratch<double>(2, n, 0.0);
  for (size_t k = 1; k < n; ++k) {
    double v = s.vol[k] / div;
    if (s.close[k] > s.close[k - 1])
      upv[k] = v;
    else if (s.close[k] < s.close[k - 1])
      downv[k] = v;
    else
      flatv[k] = v;
  }
  // Adding 0.0 for the bars of the other kinds leaves each sum as it was.
  std::vector<double>&ups = indKept<double>(3), &downs = indKept<double>(4), &flats = indKept<double>(5);
  indWindowSums(upv, N, ups);
  indWindowSums(downv, N, downs);
  indWindowSums(flatv, N, flats);
  auto& vr = out[0];
  vr.assign(std::min(n, N), kIndNo);
  auto below = [&](size_t i) { return downs[i] + flats[i] / 2; };
  indDivide(
      N, n, [&](size_t i) { return (ups[i] + flats[i] / 2) * 10000; },
      [&](size_t i) { return below(i) == 0 ? 1.0 : below(i); },
      [&](size_t i, double q) { vr.push_back(below(i) == 0 ? 0 : indTrunc32(q)); });
}

void kvxTechOBV(const kvxTechSeries& s, const kvxtechParamSet& set, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdOBV, set)) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  if (n == 0) return;
  double f = s.vol[0] * s.close[0] / 1000000 > 268435455 ? 100 : 1;
  double obv = 0;
  out[0].push_back(0);
  for (size_t i = 1; i < n; ++i) {
    double inc = indTrunc32(s.vol[i] * s.close[i] / 1000000 / f);
    if (s.close[i] > s.close[i - 1]) obv += inc;
    else if (s.close[i] < s.close[i - 1]) obv -= inc;
    out[0].push_back(obv);
  }
}

void kvxTechWVAD(const kvxTechSeries& s, const kvxtechParamSet& set, int64_t lDiv, kvxTechLines& out) {
  indRelease(out);
  if (!kvxTechParamSetUsable(kvxTechIdWVAD, set)) return;
  const size_t n = s.size();
  indLines(out, static_cast<size_t>(set.valueNums), n);
  size_t N = static_cast<size_t>(set.ayParams[0]);
  double div = lDiv == 0 ? 1.0 : static_cast<double>(lDiv);
  // Each bar's term once; the window adds them in the same order.
  std::vector<double>& term = indScratchUnfilled<double>(0, n);
  for (size_t k = 0; k < n; ++k) {
    double v = s.vol[k] / div;
    term[k] = 0;
    if (s.high[k] == s.low[k] || !(v > 0)) continue;
    term[k] = static_cast<double>(static_cast<int64_t>(s.close[k]) - s.open[k]) * v /
              static_cast<double>(static_cast<int64_t>(s.high[k]) - s.low[k]);
  }
  // The bars without a term add 0.0, which leaves every sum as it was.
  std::vector<double>& sums = indKept<double>(1);
  indWindowSums(term, N, sums);
  auto& wvad = out[0];
  const size_t first = std::min(n, N - 1);
  wvad.assign(first, kIndNo);
  const double dN = static_cast<double>(N);
  indDivide(
      first, n, [&](size_t i) { return sums[i] * 100; }, [&](size_t) { return dN; },
      [&](size_t, double q) { wvad.push_back(indTruncWide(q)); });
}

namespace {
void indBigOrderLines(const kvxTechSeries& s, kvxTechLines& out, int32_t kvxDDXValueObj::*const fields[4]) {
  indLines(out, 4, s.size());
  for (auto& l : out) l.assign(s.size(), kIndNo);
  for (size_t i = 0; i < s.size(); ++i)
    // A bar without a record keeps its place with no value, so the lines stay by bar index.
    if (const kvxDDXValueObj* r = s.ddx[i])
      for (size_t l = 0; l < 4; ++l) out[l][i] = static_cast<double>(r->*fields[l]);
}
}  // namespace

void kvxTechDDX(const kvxTechSeries& s, kvxTechLines& out) {
  static int32_t kvxDDXValueObj::*const kFields[4] = {&kvxDDXValueObj::m_nDDX, &kvxDDXValueObj::m_nDDX1,
                                                       &kvxDDXValueObj::m_nDDX2, &kvxDDXValueObj::m_nDDX3};
  indBigOrderLines(s, out, kFields);
}

void kvxTechDDY(const kvxTechSeries& s, kvxTechLines& out) {
  // The record has three DDY fields; the fourth line shows the third again.
  static int32_t kvxDDXValueObj::*const kFields[4] = {&kvxDDXValueObj::m_nDDY, &kvxDDXValueObj::m_nDDY1,
                                                       &kvxDDXValueObj::m_nDDY3, &kvxDDXValueObj::m_nDDY3};
  indBigOrderLines(s, out, kFields);
}
