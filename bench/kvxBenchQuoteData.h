#pragma once
// Quote data the chart and panel benchmarks share: minute records and the trend head of a
// 20109 answer as the server encodes them, and the price record of a Shanghai share with its
// five-level book.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxBase64.h"
#include "kvxQuoteRecords.h"

// Little-endian words, base64 ("Grid").
inline std::string kvxBenchTrendWords(const std::vector<int32_t>& w) {
  ns::Data raw(w.size() * 4);
  std::memcpy(raw.data(), w.data(), raw.size());
  return kvxbase64EncodedString(raw);
}

inline std::string kvxBenchTrendHead() {
  uint8_t b[31] = {};
  int32_t prev = 10000, open = 10010, low = 9800, high = 10200, now = 300;
  std::memcpy(b, &prev, 4);
  std::memcpy(b + 4, &open, 4);
  b[8] = 2;
  b[9] = 3;
  std::memcpy(b + 10, &low, 4);
  std::memcpy(b + 22, &high, 4);
  std::memcpy(b + 27, &now, 4);
  return "600001|" + kvxbase64EncodedString(ns::Data(b, b + sizeof b));
}

// The record of 600001 at 10.08 with its book.
inline TNewPriceData kvxBenchPriceRecord() {
  TNewPriceData d{};
  std::memcpy(d.szCode, "600001", 6);
  d.cDecimals = 2;
  d.lPreClosePrice = 10000;
  d.lOpenPrice = 10020;
  d.lMaxPrice = 10150;
  d.lMinPrice = 9960;
  d.lNewPrice = 10080;
  d.ulTotalVolume = 12345600;
  d.fTotalAmount = 1.24e8f;
  d.lAveragePrice = 10060;
  d.lTurnoverRate = 42;
  d.lPE = 6540;
  d.lNetAssetsPerShare = 85000;
  d.lTotalShares = 2935200;
  d.lFloatShares = 2810000;
  d.lVolumeRatio = 118;
  d.lImbalanceRatio = 1250;
  d.lImbalance = 56000;
  d.lHandSize = 100;
  d.lOuterVolume = 6500000;
  d.lInnerVolume = 5800000;
  TNewStockView& s = d.view.stock;
  s.lBuyPrice1 = 10070, s.lBuyCount1 = 12300, s.lBuyPrice2 = 10060, s.lBuyCount2 = 4500;
  s.lBuyPrice3 = 10050, s.lBuyCount3 = 8800, s.lBuyPrice4 = 10040, s.lBuyCount4 = 2100;
  s.lBuyPrice5 = 10030, s.lBuyCount5 = 9900;
  s.lSellPrice1 = 10080, s.lSellCount1 = 3300, s.lSellPrice2 = 10090, s.lSellCount2 = 7700;
  s.lSellPrice3 = 10100, s.lSellCount3 = 15000, s.lSellPrice4 = 10110, s.lSellCount4 = 600;
  s.lSellPrice5 = 10120, s.lSellCount5 = 4200;
  return d;
}
