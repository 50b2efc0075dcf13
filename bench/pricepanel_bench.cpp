// Price panel: one redraw of the phone panel of a Shanghai share into a bitmap context, with
// the order book shown and with the field grid shown (goal: under 2 ms each): the panel's
// drawing and the book's into one context (PhonePanelDraw*), and the same through the view
// layer's render, which also makes a fresh backing bitmap for every layer redrawn
// (PhonePanelRender*). Anchor: the plain loop that draws the grid's label and value texts
// straight into the context.
#include <benchmark/benchmark.h>

#include <cstring>

#include "kvxBenchCheck.h"
#include "KVXCSystermConfig.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxBenchInk.h"
#include "kvxBenchQuoteData.h"
#include "kvxPriceView.h"
#include "kvxScrollWuKou.h"
#include "ui/Layer.h"
#include "ui/ScrollView.h"

namespace {

std::shared_ptr<kvxPriceView> benchPanel(bool grid) {
  KVXCSystermConfig::getShareClass();
  auto p = kvxHqBaseView::create<kvxPriceView>(cg::Rect(0, 0, 140, 300));
  auto s = std::make_shared<kvxStockInfo>();
  s->setStockCode("600001");
  s->setStockType(0x1101);
  p->setStockInfo(s, false);
  TNewPriceData d = kvxBenchPriceRecord();
  p->setPriceData(&d, sizeof d);
  p->bPrice = grid;
  return p;
}

// The panel's drawRect and, when shown, the book's, into one context (no layer backing).
void draw(benchmark::State& state, bool grid) {
  auto p = benchPanel(grid);
  cg::BitmapContext ctx({140, 300}, 2);
  for (auto _ : state) {
    cg::pushContext(&ctx);
    p->drawRect(p->bounds());
    if (!p->pScrollView()->isHidden()) {
      cg::Point at = p->pScrollView()->frame().origin;
      ctx.saveGState();
      ctx.translateCTM(at.x, at.y);
      p->pScrollViewIn()->drawRect(p->pScrollViewIn()->bounds());
      ctx.restoreGState();
    }
    cg::popContext();
    benchmark::ClobberMemory();
    if (!kvxBenchCheckFreshInk(state, ctx, 0.05, 4, grid ? "panel with the grid" : "panel with the book")) break;
  }
}

void PhonePanelDrawBook(benchmark::State& state) { draw(state, false); }
BENCHMARK(PhonePanelDrawBook)->Unit(benchmark::kMillisecond);

void PhonePanelDrawGrid(benchmark::State& state) { draw(state, true); }
BENCHMARK(PhonePanelDrawGrid)->Unit(benchmark::kMillisecond);

void redraw(benchmark::State& state, bool grid) {
  auto p = benchPanel(grid);
  cg::BitmapContext ctx({140, 300}, 2);
  p->layer()->renderInContext(ctx);
  ctx.reset();  // the first timed frame must draw the panel on blank pixels
  for (auto _ : state) {
    p->setNeedsDisplay();
    p->pScrollViewIn()->setNeedsDisplay();
    p->layer()->renderInContext(ctx);
    benchmark::ClobberMemory();
    if (!kvxBenchCheckFreshInk(state, ctx, 0.05, 4, grid ? "rendered grid" : "rendered book")) break;
  }
}

void PhonePanelRenderBook(benchmark::State& state) { redraw(state, false); }
BENCHMARK(PhonePanelRenderBook)->Unit(benchmark::kMillisecond);

void PhonePanelRenderGrid(benchmark::State& state) { redraw(state, true); }
BENCHMARK(PhonePanelRenderGrid)->Unit(benchmark::kMillisecond);

// The anchor: the grid's 13 labels and values drawn straight into the same context.
void PlainTextsOfTheGrid(benchmark::State& state) {
  auto p = benchPanel(true);
  kvxPriceGrid g = p->layoutStockPrice(cg::Rect(0, 20, 140, 280));
  cg::BitmapContext ctx({140, 300}, 2);
  for (auto _ : state) {
    ctx.setFillColor(cg::Color::black());
    ctx.fillRect(cg::Rect(0, 0, 140, 300));
    for (const auto& r : g.rows) {
      cg::drawText(ctx, r.label, cg::Point(0, r.y), g.font, cg::Color::white());
      cg::drawText(ctx, r.value, cg::Point(80, r.y), g.font, r.color);
    }
    benchmark::ClobberMemory();
    if (!kvxBenchCheckFreshInk(state, ctx, 0.05, 4, "the grid's texts")) break;
  }
}
BENCHMARK(PlainTextsOfTheGrid)->Unit(benchmark::kMillisecond);

}  // namespace
