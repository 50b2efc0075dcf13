#pragma once
// One K-line bar as the K-line answer (function 64) carries it: the year code, the time
// (YYYYMMDD for day-type cycles, MMDDhhmm for minute cycles), the four prices as scaled
// integers, the answer's volume factor, the volume and the traded amount, and an optional
// big-order record. Plain records; main thread only.
//
//   auto bar = std::make_shared<kvxTechValue>();
//   bar->nVolume = factor;          // before setdata: the volume is scaled by it
//   bar->setdata(grid + 24 * i);    // one 24-byte TNewKLineData record
//   if (bar->isVaild()) bars.push_back(bar);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"

// The per-bar big-order figures behind DDX and DDY.
class kvxDDXValueObj : public ns::Object {
 public:
  std::string className() const override { return "kvxDDXValueObj"; }
  int32_t m_nDDX = 0, m_nDDX1 = 0, m_nDDX2 = 0, m_nDDX3 = 0;
  int32_t m_nDDY = 0, m_nDDY1 = 0, m_nDDY3 = 0;
};

inline constexpr size_t kvxKLineRecordSize = 24;

class kvxTechValue : public ns::Object {
 public:
  std::string className() const override { return "kvxTechValue"; }

  uint16_t uYear = 0;
  uint32_t ulTime = 0;
  int32_t nOpenPrice = 0, nHighPrice = 0, nLowPrice = 0, nClosePrice = 0;
  int32_t nVolume = 1;  // the answer's volume factor
  double ulTotal_h = 0;  // volume: the record's volume times nVolume
  double nTotalMoney = 0;
  std::shared_ptr<kvxDDXValueObj> Ddxobj;

  // Fills the bar from a 24-byte record (u32 time, i32 open, high, low, close, u32 volume,
  // little-endian): year and amount 0, the volume scaled by the current nVolume.
  void setdata(const uint8_t* record);
  static std::shared_ptr<kvxTechValue> initwithdata(const uint8_t* record, int32_t volumeFactor = 1);
  // Time and all four prices non-zero.
  bool isVaild() const {
    return ulTime != 0 && nOpenPrice != 0 && nHighPrice != 0 && nLowPrice != 0 && nClosePrice != 0;
  }
};

using kvxTechValuePtr = std::shared_ptr<kvxTechValue>;
using kvxTechValues = std::vector<kvxTechValuePtr>;

// Sorts by year code, time, then volume, and keeps one bar per time: the one with the larger
// volume (a refresh replaces the growing last bar; an older page joins in front).
void kvxMergeTechValues(kvxTechValues& bars);
