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
  std::stable_sort(bars.begin(), bars.end(), [](const kvxTechValuePtr& a, const kvxTechValuePtr& b) {
    if (a->uYear != b->uYear) return a->uYear < b->uYear;
    if (a->ulTime != b->ulTime) return a->ulTime < b->ulTime;
    return a->ulTotal_h < b->ulTotal_h;
  });
  kvxTechValues kept;
  kept.reserve(bars.size());
  for (size_t i = 0; i < bars.size(); ++i) {
    // Of a pair with equal time the earlier (smaller volume) goes.
    if (i + 1 < bars.size() && bars[i]->ulTime == bars[i + 1]->ulTime) continue;
    kept.push_back(std::move(bars[i]));
  }
  bars = std::move(kept);
}
