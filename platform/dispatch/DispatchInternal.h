#pragma once
// Shared between the queue and timer sources of this folder; not for other folders.
//
// postAsync from any thread; settle on the thread that fired the test clock.
//
//   gcd::detail::postAsync(core, std::move(block));  // counted until it has run
//   gcd::detail::moveTestClockTo(gcd::detail::monotonicNanos() + 30'000'000'000);
//   gcd::detail::settle();  // the main queue served, the other queues idle
#include "dispatch/Queue.h"

#include <cstdint>

namespace gcd::detail {

// Puts fn on the queue of core (counted as outstanding work until it has run).
// shortBlock: queued by asyncOrRunNow on a held queue (its holder may run it on release).
void postAsync(const std::shared_ptr<QueueCore>& core, Block fn, bool shortBlock = false);

// After a test-clock firing: on the main thread, serves the main queue; everywhere,
// waits until no block of another queue is pending or running.
void settle();

// Clock internals, in nanoseconds.
int64_t monotonicNanos();
// Test clock: moves both clocks forward to the given monotonic time (never back).
void moveTestClockTo(int64_t monotonic);
void setTestClockActive(bool active, double startSecondsSince1970);
// Tells the timer thread that the clock changed between real and test.
void clockModeChanged();

void resetTimersAndClock();

}  // namespace gcd::detail
