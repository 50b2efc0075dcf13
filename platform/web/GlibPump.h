#pragma once
// The GLib default main context (the web engine's, on the main thread) as the main run
// loop's pump: its ready sources run beside the main queue, the loop's idle wait is a
// blocking iteration of it, and a host that polls itself (the window) waits on its
// descriptors and timers, so a page that is still costs no turn of the loop.
//
//   gcd::setMainLoopPump(web::glibMainLoopPump());
#include <memory>

#include "dispatch/MainLoopPump.h"

namespace web {

std::shared_ptr<gcd::MainLoopPump> glibMainLoopPump();

}  // namespace web
