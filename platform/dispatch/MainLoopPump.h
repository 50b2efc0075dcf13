#pragma once
// An event source of another library that lives on the main thread (the web engine's
// GLib context) and is served by the main run loop beside the main queue:
// runMainLoopUntil/For and drainMainQueue run what it has ready, and the loop's idle wait
// becomes its wait, which a main-queue post ends through wake. One at a time; nullptr
// removes it. Its functions run on the main thread, except wake (any thread).
//
//   auto pump = std::make_shared<gcd::MainLoopPump>();
//   pump->dispatchReady = [] { return g_main_context_iteration(nullptr, false) != 0; };
//   pump->waitAtMost = waitForGlibEvents;  // polls the context's sources at most that long
//   pump->wake = [] { g_main_context_wakeup(nullptr); };
//   gcd::setMainLoopPump(pump);  // nullptr later removes it
#include <functional>
#include <memory>

#include "dispatch/Queue.h"

namespace gcd {

struct MainLoopPump {
  std::function<bool()> dispatchReady;           // runs what is ready now; true when anything ran
  std::function<void(Duration most)> waitAtMost;  // waits at most that long for its events or wake, runs them
  std::function<void()> wake;
};
void setMainLoopPump(std::shared_ptr<MainLoopPump> pump);
// Whether one is installed: its events wake no other wait, so a host's loop must turn.
bool hasMainLoopPump();

}  // namespace gcd
