#pragma once
// A benchmark proves its work inside its timed loop: each round checks what it was to make
// (the answer's content, the status, the count, the result beside the library's) and, when
// the work was not done, stops with the reason. The programs' main (kvxBenchMain.cpp) then
// exits non-zero, so a figure never stands for work that did not happen.
//   for (auto _ : state) {
//     auto r = work();
//     if (!kvxbench::check(state, r.ok(), "what was missing")) break;
//   }
// The reason is a text, or a function making it (only called when the check fails, so a
// round pays nothing for a reason put together from its figures).
#include <benchmark/benchmark.h>

#include <string>
#include <type_traits>

namespace kvxbench {

template <class Why>
bool check(benchmark::State& state, bool ok, Why&& why) {
  if (ok) return true;
  if constexpr (std::is_invocable_v<Why>)
    state.SkipWithError(std::string(why()).c_str());
  else
    state.SkipWithError(std::string(why).c_str());
  return false;
}

}  // namespace kvxbench
