#pragma once
// Test support: a serial queue's work held back, a slow worker seen from the test.
//
//   gcd::holdQueueForTests(q, true);   // what q has and gets waits; clock.advance(...) does not
//   ...                                // the screen while the worker is stuck
//   gcd::holdQueueForTests(q, false);  // q runs it all, in order
#include "dispatch/Queue.h"

namespace gcd {

// A held serial queue starts none of its blocks (a block already running goes on), nor a
// sync onto it, until it is let go. Meanwhile the blocks it keeps are not outstanding, so the
// test clock's settling does not wait for them. resetForTests lets go of every held queue.
void holdQueueForTests(const QueuePtr& q, bool hold);

}  // namespace gcd
