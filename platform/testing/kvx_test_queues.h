#pragma once
// Waiting on the main queue instead of the wall clock: what a test does often puts a block
// on the main queue (an answer's completion, a redraw); a check that it changed something, or
// nothing, waits until those blocks have run, never for a fixed time.
//
// Main (test) thread only.
//
//   screen->refresh();
//   ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
//   EXPECT_EQ(table->numberOfRowsInSection(0), 0);  // nothing arrived, and nothing was pending
#include <atomic>
#include <chrono>
#include <memory>

#include "dispatch/Queue.h"

namespace kvx::testing {

// Serves the main queue until every block that was on it when called has run (the queue is
// served in order), and what those put there in turn, a few links deep (a block that puts
// itself back, such as a poll, ends no chain); false only when that took longer than the limit.
inline bool mainQueueCaughtUp(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto ran = std::make_shared<std::atomic<bool>>(false);
  gcd::async(gcd::mainQueue(), [ran] { ran->store(true); });
  if (!gcd::runMainLoopUntil([ran] { return ran->load(); }, limit)) return false;
  for (int link = 0; link < 8 && gcd::drainMainQueue() > 0; ++link) {
  }
  return true;
}

}  // namespace kvx::testing
