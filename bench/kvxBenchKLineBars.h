#pragma once
// The K-line benchmarks' bars: the demo market's daily bars, share after share, numbered
// day after day, until there are n of them.
#include <memory>

#include "SimKLine.h"
#include "SimMarket.h"
#include "SimServer.h"
#include "kvxTechValue.h"

inline kvxTechValues kvxBenchKLineDemoBars(size_t n) {
  kvxTechValues out;
  kvxsim::Market market;
  market.setTime({20170322, 15, 0});
  kvxsim::Server server;
  kvxsim::KLine kline(server, market, false);
  uint32_t day = 0;
  while (out.size() < n) {
    for (const auto& i : market.instruments()) {
      if (i.cls != kvxsim::Class::Share) continue;
      for (const auto& b : kline.bars(i, 0, 0, 1)) {
        auto v = std::make_shared<kvxTechValue>();
        v->ulTime = 20000000 + ++day;
        v->nOpenPrice = b.open, v->nHighPrice = b.high, v->nLowPrice = b.low, v->nClosePrice = b.close;
        v->ulTotal_h = static_cast<double>(b.volume);
        out.push_back(std::move(v));
        if (out.size() == n) return out;
      }
    }
  }
  return out;
}
