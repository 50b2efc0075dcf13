#include "GlibPump.h"

#include <glib.h>

#include <chrono>
#include <vector>

namespace web {

namespace {

bool dispatchReady() {
  bool any = false;
  for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) any = true;
  return any;
}

gboolean onWaitTimeout(gpointer) { return G_SOURCE_REMOVE; }

void waitAtMost(gcd::Duration most) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(most).count();
  if (ms <= 0) {
    dispatchReady();
    return;
  }
  // A timeout source bounds the blocking iteration; g_main_context_wakeup ends it early.
  GSource* t = g_timeout_source_new(static_cast<guint>(ms));
  g_source_set_callback(t, onWaitTimeout, nullptr, nullptr);
  g_source_attach(t, nullptr);
  g_main_context_iteration(nullptr, TRUE);
  g_source_destroy(t);
  g_source_unref(t);
}

// One iteration split around the host's poll, as GLib's own loop does it: prepared and
// queried before, checked and dispatched after, the context held in between.
struct Polled {
  bool held = false;
  gint priority = 0;
  std::vector<GPollFD> fds;
};

Polled& polled() {
  static Polled p;
  return p;
}

int prepare(std::vector<pollfd>& out) {
  Polled& p = polled();
  GMainContext* ctx = g_main_context_default();
  p.fds.clear();
  // Iterated by another thread: nothing of it to wait on here, and the loop turns as before.
  p.held = g_main_context_acquire(ctx);
  if (!p.held) return 16;
  const bool ready = g_main_context_prepare(ctx, &p.priority);
  gint timeout = -1;
  p.fds.resize(8);
  for (;;) {
    const gint n = g_main_context_query(ctx, p.priority, &timeout, p.fds.data(), static_cast<gint>(p.fds.size()));
    const bool fitted = static_cast<size_t>(n) <= p.fds.size();
    p.fds.resize(static_cast<size_t>(n));
    if (fitted) break;
  }
  for (const GPollFD& f : p.fds) out.push_back({f.fd, static_cast<short>(f.events), 0});
  return ready ? 0 : timeout;
}

void dispatchPolled(const pollfd* fds, size_t count) {
  Polled& p = polled();
  if (!p.held) return;
  GMainContext* ctx = g_main_context_default();
  for (size_t i = 0; i < p.fds.size(); ++i) p.fds[i].revents = i < count ? static_cast<gushort>(fds[i].revents) : 0;
  if (g_main_context_check(ctx, p.priority, p.fds.data(), static_cast<gint>(p.fds.size())))
    g_main_context_dispatch(ctx);
  g_main_context_release(ctx);
  p.held = false;
}

}  // namespace

std::shared_ptr<gcd::MainLoopPump> glibMainLoopPump() {
  auto pump = std::make_shared<gcd::MainLoopPump>();
  pump->dispatchReady = dispatchReady;
  pump->waitAtMost = waitAtMost;
  pump->wake = [] { g_main_context_wakeup(nullptr); };
  pump->prepare = prepare;
  pump->dispatchPolled = dispatchPolled;
  return pump;
}

}  // namespace web
