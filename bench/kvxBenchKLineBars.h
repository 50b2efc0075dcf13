#pragma once
// The K-line benchmarks' bars: the demo market's daily bars, share after share, numbered
// day after day, until there are n of them.
#include <algorithm>
#include <memory>

#include "SimKLine.h"
#include "SimMarket.h"
#include "SimServer.h"
#include "kvxBase64.h"
#include "kvxNewMSParse.h"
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

// A refresh answer of function 64 carrying the two newest of these bars, the newest one as
// the live bar changes between refreshes: refresh `k` moves its close by k % 7 and adds k to
// its volume (which only grows, so the answer's bar replaces the held one).
inline std::shared_ptr<kvxNewMSParse> kvxBenchKLineRefreshAnswer(const kvxTechValues& bars, uint32_t k) {
  ns::Data grid;
  auto put = [&grid](uint32_t x) {
    for (int i = 0; i < 4; ++i) grid.push_back(static_cast<uint8_t>(x >> (8 * i)));
  };
  for (size_t i = bars.size() - 2; i < bars.size(); ++i) {
    const kvxTechValue& b = *bars[i];
    const bool live = i + 1 == bars.size();
    const int32_t close = live ? b.nClosePrice + static_cast<int32_t>(k % 7) : b.nClosePrice;
    put(b.ulTime);
    put(static_cast<uint32_t>(b.nOpenPrice));
    put(static_cast<uint32_t>(std::max(b.nHighPrice, close)));
    put(static_cast<uint32_t>(std::min(b.nLowPrice, close)));
    put(static_cast<uint32_t>(close));
    put(static_cast<uint32_t>(b.ulTotal_h) + (live ? k : 0));
  }
  ns::Dictionary f;
  f.set("ACTION", "64");
  f.set("GRID", kvxbase64EncodedString(grid));
  f.set("VOLUME", "1");
  auto a = std::make_shared<kvxNewMSParse>();
  a->setDictvalue(std::move(f));
  return a;
}
