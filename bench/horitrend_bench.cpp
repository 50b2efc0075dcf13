// Landscape trend view: one frame of the 667 x 375 view of a Shanghai share, the minute chart
// of a whole day (241 minutes with volume) beside the side panel with the five-level order
// book, rendered through the view tree as the screen does (every layer of the chart and the
// panel redrawn into fresh backing; goal: under 6 ms). Anchor: the plain loop that strokes
// the 241 price points and draws the panel's 20 book texts straight into one context.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "kvxBenchCheck.h"
#include "KVXCSystermConfig.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxBenchInk.h"
#include "kvxBenchQuoteData.h"
#include "kvxHoriTrendView.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxPriceView.h"
#include "kvxTrendView.h"
#include "ui/Layer.h"

namespace {

std::shared_ptr<kvxNewMSParse> benchHoriAnswer(kvxTrendView& v) {
  std::vector<int32_t> recs;
  for (int i = 0; i < 241; ++i) {
    recs.push_back(200 + static_cast<int32_t>(std::lround(150 * std::sin(i / 15.0))));
    recs.push_back(80);
    recs.push_back(1000 + (i % 10) * 100);
  }
  auto a = std::make_shared<kvxNewMSParse>();
  a->setDictvalue(ns::Dictionary{{"ACTION", "20109"},
                                 {"REQNO", kvxMakeReqnoWithToken(v.kvxReceiverKey(), v.requestNumber(), 0, 0, 2)},
                                 {"NEWMARKETNO", "4353"},
                                 {"ERRORNO", "241"},
                                 {"STARTPOS", "0"},
                                 {"MAXCOUNT", "241"},
                                 {"BINDATA", kvxBenchTrendHead()},
                                 {"GRID", kvxBenchTrendWords(recs)}});
  return a;
}

std::shared_ptr<kvxHoriTrendView> benchHoriView() {
  KVXCSystermConfig::getShareClass();
  auto v = kvxHqBaseView::create<kvxHoriTrendView>();
  v->fDetailWidth = 150;
  v->setFrame(cg::Rect(0, 0, 667, 375));
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockCode("600001");
  s->setStockType(0x1101);
  v->setStockInfo(s, false);
  v->pTrendView->dealParse(*benchHoriAnswer(*v->pTrendView), false);
  v->pTrendView->PriceData = kvxBenchPriceRecord();
  v->UpdateData(*v->pTrendView);  // the book takes the chart's record
  v->layoutIfNeeded();
  return v;
}

void markTree(ui::View& v) {
  v.setNeedsDisplay();
  for (const auto& s : v.subviews()) markTree(*s);
}

void HoriTrendFrame(benchmark::State& state) {
  auto v = benchHoriView();
  cg::BitmapContext ctx(cg::Size(667, 375), 1);
  for (auto _ : state) {
    markTree(*v->pTrendView);
    markTree(*v->pPriceView);
    v->layer()->renderInContext(ctx);
    benchmark::ClobberMemory();
    if (!kvxbench::check(state, v->pTrendView->ayTrendValues.size() == 241,
                         "the chart does not hold the day's 241 minutes"))
      break;
    if (!kvxBenchCheckFreshInk(state, ctx, 0.05, 6, "landscape trend")) break;
  }
}
BENCHMARK(HoriTrendFrame)->Unit(benchmark::kMillisecond);

// Anchor: 241 price points stroked as one path and the 20 book texts, straight into one context.
void HoriTrendFramePlain(benchmark::State& state) {
  cg::BitmapContext ctx(cg::Size(667, 375), 1);
  cg::Font font("HelveticaNeue", 12);
  for (auto _ : state) {
    ctx.beginPath();
    for (int i = 0; i < 241; ++i) {
      double x = 40 + i * 477.0 / 240, y = 120 - 80 * std::sin(i / 15.0);
      if (i == 0)
        ctx.moveToPoint(x, y);
      else
        ctx.addLineToPoint(x, y);
    }
    ctx.strokePath();
    for (int r = 0; r < 10; ++r) {
      cg::drawText(ctx, r < 5 ? "卖5" : "买1", cg::Point(520, 25 + r * 33), font, cg::Color::white());
      cg::drawText(ctx, "10.08", cg::Point(560, 25 + r * 33), font, cg::Color::red());
    }
    benchmark::ClobberMemory();
    if (!kvxBenchCheckFreshInk(state, ctx, 0.005, 3, "the plain landscape trend")) break;
  }
}
BENCHMARK(HoriTrendFramePlain)->Unit(benchmark::kMillisecond);

}  // namespace
