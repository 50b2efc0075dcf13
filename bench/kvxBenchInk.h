#pragma once
// Proof that a benchmark's frame was drawn: the share of a bitmap's pixels (sampled on a
// grid) that differ from its most common colour, the background, and how many colours the
// frame holds. An empty or blank frame has neither.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "graphics/Context.h"
#include "kvxBenchCheck.h"

struct kvxBenchInk {
  double share = 0;      // of the sampled pixels, those not of the background
  size_t colours = 0;    // distinct colours sampled
};

inline kvxBenchInk kvxBenchInkOf(const cg::BitmapContext& bmp, int step = 3) {
  const int w = static_cast<int>(bmp.size().width * bmp.scale());
  const int h = static_cast<int>(bmp.size().height * bmp.scale());
  std::unordered_map<uint32_t, size_t> counts;
  size_t total = 0;
  for (int y = 0; y < h; y += step)
    for (int x = 0; x < w; x += step) {
      const cg::Pixel p = bmp.pixelAt(x, y);
      ++counts[uint32_t{p.r} << 24 | uint32_t{p.g} << 16 | uint32_t{p.b} << 8 | p.a];
      ++total;
    }
  size_t background = 0;
  for (const auto& [colour, n] : counts) background = std::max(background, n);
  kvxBenchInk ink;
  ink.colours = counts.size();
  ink.share = total == 0 ? 0 : static_cast<double>(total - background) / static_cast<double>(total);
  return ink;
}

// Whether the ink makes a frame (else the benchmark stops with the figures); reports both.
inline bool kvxBenchInkEnough(benchmark::State& state, const kvxBenchInk& ink, double share, size_t colours,
                              const char* what) {
  kvxbench::noteCheck();
  state.counters["ink%"] = ink.share * 100;
  state.counters["colours"] = static_cast<double>(ink.colours);
  if (ink.share >= share && ink.colours >= colours) return true;
  state.SkipWithError((std::string(what) + ": the frame is not drawn (" + std::to_string(ink.share * 100) + "% ink, " +
                       std::to_string(ink.colours) + " colours)")
                          .c_str());
  return false;
}

// Stops the benchmark with an error unless the frame has at least `share` of its pixels
// drawn in at least `colours` colours (checked with the timer paused).
inline bool kvxBenchCheckInk(benchmark::State& state, const cg::BitmapContext& bmp, double share, size_t colours,
                             const char* what) {
  state.PauseTiming();
  const kvxBenchInk ink = kvxBenchInkOf(bmp);
  state.ResumeTiming();
  return kvxBenchInkEnough(state, ink, share, colours, what);
}

// The same for a bitmap drawn into every round: the pixels are cleared after the check in
// the same pause, so the next round's frame must draw them again and a round that draws
// nothing fails.
inline bool kvxBenchCheckFreshInk(benchmark::State& state, cg::BitmapContext& bmp, double share, size_t colours,
                                  const char* what) {
  state.PauseTiming();
  const kvxBenchInk ink = kvxBenchInkOf(bmp);
  bmp.reset();
  state.ResumeTiming();
  return kvxBenchInkEnough(state, ink, share, colours, what);
}

// A 32-bit hash of every pixel (exact in a counter): a change meant to leave the drawing as
// it was must leave it the same.
inline double kvxBenchPixelHash(const cg::BitmapContext& bmp) {
  const int w = static_cast<int>(bmp.size().width * bmp.scale());
  const int h = static_cast<int>(bmp.size().height * bmp.scale());
  uint32_t hash = 2166136261u;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const cg::Pixel p = bmp.pixelAt(x, y);
      for (uint8_t c : {p.r, p.g, p.b, p.a}) hash = (hash ^ c) * 16777619u;
    }
  return static_cast<double>(hash);
}
