// Rendering and text measurement costs of the view layer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxBenchCheck.h"
#include "kvxBenchInk.h"
#include "ui/Controls.h"
#include "ui/Layer.h"
#include "ui/View.h"

namespace {

std::shared_ptr<ui::View> labelTree() {
  auto root = ui::View::make(cg::Rect(0, 0, 375, 667));
  root->setBackgroundColor(cg::Color::white());
  for (int i = 0; i < 200; ++i) {
    auto l = std::make_shared<ui::Label>(cg::Rect((i % 4) * 93.75, (i / 4) * 13.3, 93, 13));
    l->setFont(cg::Font("HelveticaNeue", 11));
    l->setText(i % 3 == 0 ? "浦发银行 " + std::to_string(600000 + i) : std::to_string(10.0 + i * 0.37).substr(0, 6));
    l->setTextColor(i % 2 ? cg::Color::red() : cg::Color::rgb255(75, 179, 40));
    root->addSubview(l);
  }
  auto path = ui::ShapeLayer::layer();
  path->setFrame(root->bounds());
  cg::Path p;
  for (int i = 0; i <= 200; ++i) {
    double y = 400 + 80 * std::sin(i * 0.15) + (i % 7) * 3;
    if (i == 0)
      p.moveTo({0, y});
    else
      p.lineTo({i * 375.0 / 200, y});
  }
  path->path = p;
  path->fillColor.reset();
  path->strokeColor = cg::Color::blue();
  path->lineWidth = 1;
  root->layer()->addSublayer(path);
  return root;
}

// A frame of the tree whose labels are already drawn (their content is kept).
void BM_RenderTreeFrame(benchmark::State& state) {
  auto root = labelTree();
  cg::BitmapContext ctx({375, 667}, 2);
  root->layer()->renderInContext(ctx);
  ctx.reset();  // the first timed frame must draw the tree on blank pixels
  for (auto _ : state) {
    root->layer()->renderInContext(ctx);
    benchmark::ClobberMemory();
    if (!kvxBenchCheckFreshInk(state, ctx, 0.03, 4, "the label tree")) break;
  }
  root->layer()->renderInContext(ctx);  // the last frame again: the loop cleared it
  state.counters["frame_hash"] = kvxBenchPixelHash(ctx);
}
BENCHMARK(BM_RenderTreeFrame)->Unit(benchmark::kMillisecond);

// A frame in which every label's text changed (all redrawn).
void BM_RenderTreeFrameAllLabelsChanged(benchmark::State& state) {
  auto root = labelTree();
  cg::BitmapContext ctx({375, 667}, 2);
  for (auto _ : state) {
    for (auto& v : root->subviews()) v->setNeedsDisplay();
    root->layer()->renderInContext(ctx);
    benchmark::ClobberMemory();
    if (!kvxBenchCheckFreshInk(state, ctx, 0.03, 4, "the label tree")) break;
  }
  root->layer()->renderInContext(ctx);  // the last frame again: the loop cleared it
  state.counters["frame_hash"] = kvxBenchPixelHash(ctx);
}
BENCHMARK(BM_RenderTreeFrameAllLabelsChanged)->Unit(benchmark::kMillisecond);

// The chart's own drawing: one 200-segment path stroked per frame.
void BM_Stroke200SegmentPath(benchmark::State& state) {
  cg::BitmapContext ctx({375, 667}, 2);
  for (auto _ : state) {
    ctx.beginPath();
    for (int i = 0; i <= 200; ++i) {
      double y = 400 + 80 * std::sin(i * 0.15);
      if (i == 0)
        ctx.moveToPoint(0, y);
      else
        ctx.addLineToPoint(i * 375.0 / 200, y);
    }
    ctx.strokePath();
    if (!kvxBenchCheckFreshInk(state, ctx, 0.0005, 2, "the path")) break;
  }
}
BENCHMARK(BM_Stroke200SegmentPath)->Unit(benchmark::kMicrosecond);

void BM_Measure10000ShortLabels(benchmark::State& state) {
  std::vector<std::string> texts;
  for (int i = 0; i < 10000; ++i)
    texts.push_back(i % 2 ? std::to_string(i * 1.01).substr(0, 6) : "中国平安" + std::to_string(i % 100));
  cg::Font f("HelveticaNeue", 15);
  double first = -1;
  for (auto _ : state) {
    double total = 0;
    for (auto& t : texts) total += cg::sizeWithFont(t, f).width;
    benchmark::DoNotOptimize(total);
    // Every text measured, and the same widths every round.
    if (first < 0) first = total;
    if (!kvxbench::check(state, total > 10000 * 20 && total == first, "the widths are not the texts'")) break;
  }
}
BENCHMARK(BM_Measure10000ShortLabels)->Unit(benchmark::kMillisecond);

}  // namespace
