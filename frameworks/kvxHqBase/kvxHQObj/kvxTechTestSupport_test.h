#pragma once
// Shared by the K-line tests: bars made by hand, parameter sets, a seeded walk of bars.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "kvxTechIndicators.h"
#include "kvxTechParamSet.h"
#include "kvxTechValue.h"

namespace techtest {

inline constexpr double kNo = kvxTechNoValue;

inline kvxTechValuePtr bar(int32_t o, int32_t h, int32_t l, int32_t c, double vol = 0, uint32_t time = 0) {
  auto b = std::make_shared<kvxTechValue>();
  b->nOpenPrice = o, b->nHighPrice = h, b->nLowPrice = l, b->nClosePrice = c;
  b->ulTotal_h = vol;
  b->ulTime = time;
  return b;
}

// Bars whose four prices all equal the close.
inline kvxTechValues closes(const std::vector<int32_t>& cs, double vol = 100) {
  kvxTechValues out;
  for (size_t i = 0; i < cs.size(); ++i) out.push_back(bar(cs[i], cs[i], cs[i], cs[i], vol, 20260101 + static_cast<uint32_t>(i)));
  return out;
}

inline kvxtechParamSet params(int32_t lines, std::vector<int64_t> ps) {
  kvxtechParamSet s;
  s.valueNums = lines;
  s.ayParams = std::move(ps);
  return s;
}

// A seeded walk: prices around 10000, ranges of a few per cent, volumes in the thousands.
inline kvxTechValues walk(size_t n, uint64_t seed = 7) {
  kvxTechValues out;
  uint64_t x = seed * 0x9E3779B97F4A7C15ULL + 1;
  auto next = [&x] {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return x;
  };
  int32_t close = 10000;
  for (size_t i = 0; i < n; ++i) {
    int32_t open = close + static_cast<int32_t>(next() % 101) - 50;
    close = std::max<int32_t>(100, open + static_cast<int32_t>(next() % 301) - 150);
    int32_t high = std::max(open, close) + static_cast<int32_t>(next() % 80);
    int32_t low = std::max<int32_t>(1, std::min(open, close) - static_cast<int32_t>(next() % 80));
    out.push_back(bar(open, high, low, close, static_cast<double>(1000 + next() % 9000), 20200101 + static_cast<uint32_t>(i)));
  }
  return out;
}

inline kvxTechLines calc(void (*fn)(const kvxTechSeries&, const kvxtechParamSet&, kvxTechLines&),
                         const kvxTechValues& bars, const kvxtechParamSet& set) {
  kvxTechLines out;
  fn(kvxTechSeries(bars), set, out);
  return out;
}

}  // namespace techtest
