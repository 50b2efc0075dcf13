#include "kvxTechValue.h"

#include <algorithm>

namespace {
uint32_t techValueU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

void kvxTechValue::setdata(const uint8_t* r) {
  uYear = 0;
  nTotalMoney = 0;
  ulTime = techValueU32(r);
  nOpenPrice = static_cast<int32_t>(techValueU32(r + 4));
  nHighPrice = static_cast<int32_t>(techValueU32(r + 8));
  nLowPrice = static_cast<int32_t>(techValueU32(r + 12));
  nClosePrice = static_cast<int32_t>(techValueU32(r + 16));
  ulTotal_h = static_cast<double>(techValueU32(r + 20)) * nVolume;
}

std::shared_ptr<kvxTechValue> kvxTechValue::initwithdata(const uint8_t* record, int32_t volumeFactor) {
  auto v = std::make_shared<kvxTechValue>();
  v->nVolume = volumeFactor;
  v->setdata(record);
  return v;
}

void kvxMergeTechValues(kvxTechValues& bars) {
  std::erase(bars, nullptr);
  const auto earlier = [](const kvxTechValuePtr& a, const kvxTechValuePtr& b) {
    if (a->uYear != b->uYear) return a->uYear < b->uYear;
    if (a->ulTime != b->ulTime) return a->ulTime < b->ulTime;
    return a->ulTotal_h < b->ulTotal_h;
  };
  // The held bars are in order and an answer adds a few at the end: only those are sorted
  // and merged in, as a stable sort of the whole would order them (every refresh sorted
  // ten thousand bars again).
  const auto inOrder = std::is_sorted_until(bars.begin(), bars.end(), earlier);
  if (inOrder != bars.end()) {
    std::stable_sort(inOrder, bars.end(), earlier);
    std::inplace_merge(bars.begin(), inOrder, bars.end(), earlier);
  }
  size_t kept = 0;
  for (size_t i = 0; i < bars.size(); ++i) {
    // Of a pair with equal time the earlier (smaller volume) goes.
    if (i + 1 < bars.size() && bars[i]->ulTime == bars[i + 1]->ulTime) continue;
    if (kept != i) bars[kept] = std::move(bars[i]);
    ++kept;
  }
  bars.resize(kept);
}
