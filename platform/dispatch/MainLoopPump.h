#pragma once
// An event source of another library that lives on the main thread (the web engine's
// GLib context) and is served by the main run loop beside the main queue:
// runMainLoopUntil/For and drainMainQueue run what it has ready, and the loop's idle wait
// becomes its wait, which a main-queue post ends through wake. One at a time; nullptr
// removes it. Its functions run on the main thread, except wake (any thread).
// A host that waits in a poll of its own (the window's, on the X connection) waits on the
// source's descriptors too, when it gives them (prepare and dispatchPolled): it sleeps
// until something is ready instead of turning every frame to ask.
//
//   auto pump = std::make_shared<gcd::MainLoopPump>();
//   pump->dispatchReady = [] { return g_main_context_iteration(nullptr, false) != 0; };
//   pump->waitAtMost = waitForGlibEvents;  // polls the context's sources at most that long
//   pump->wake = [] { g_main_context_wakeup(nullptr); };
//   gcd::setMainLoopPump(pump);  // nullptr later removes it
#include <poll.h>

#include <functional>
#include <memory>
#include <vector>

#include "dispatch/Queue.h"

namespace gcd {

struct MainLoopPump {
  std::function<bool()> dispatchReady;           // runs what is ready now; true when anything ran
  std::function<void(Duration most)> waitAtMost;  // waits at most that long for its events or wake, runs them
  std::function<void()> wake;
  // Optional, both or neither. prepare appends the descriptors its sources wait on and
  // returns the longest the wait may last in ms (-1: no limit, 0: something is ready now);
  // dispatchPolled then takes those descriptors with the revents the host's poll gave them
  // and runs what is ready. Every prepare is followed by one dispatchPolled.
  std::function<int(std::vector<pollfd>& fds)> prepare;
  std::function<void(const pollfd* fds, size_t count)> dispatchPolled;
};
void setMainLoopPump(std::shared_ptr<MainLoopPump> pump);
// Whether one is installed: its events wake no other wait, so a host's loop must turn
// unless it polls the pump's descriptors (mainLoopPump()->prepare).
bool hasMainLoopPump();
std::shared_ptr<MainLoopPump> mainLoopPump();

}  // namespace gcd
