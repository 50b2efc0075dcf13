// The GLib main context as the main loop's pump, split around a host's own poll: what it
// has ready, a descriptor of one of its sources and its timers reach the host's wait, and
// the sources run when the host hands the poll's results back.
#include "GlibPump.h"

#include <glib-unix.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <vector>

namespace {

// One wait of a host: the pump's descriptors polled for at most its timeout (or `most`).
void hostWait(gcd::MainLoopPump& pump, int most = 5000) {
  std::vector<pollfd> fds;
  int t = pump.prepare(fds);
  if (t < 0 || t > most) t = most;
  ::poll(fds.data(), fds.size(), t);
  pump.dispatchPolled(fds.data(), fds.size());
}

TEST(GlibPump, AHostsOwnPollServesTheContextsSourcesAndTimers) {
  auto pump = web::glibMainLoopPump();
  ASSERT_TRUE(pump->prepare && pump->dispatchPolled);

  // An idle source is ready now: no wait, and it runs (an iteration runs the most urgent of
  // what is ready, so after whatever else was waiting).
  int idled = 0;
  guint idle = g_idle_add(
      [](gpointer n) -> gboolean {
        ++*static_cast<int*>(n);
        return G_SOURCE_REMOVE;
      },
      &idled);
  ASSERT_NE(idle, 0u);
  for (int i = 0; i < 20 && idled == 0; ++i) {
    std::vector<pollfd> fds;
    EXPECT_EQ(pump->prepare(fds), 0) << "the idle source is ready, but the wait would last";
    pump->dispatchPolled(fds.data(), fds.size());
  }
  EXPECT_EQ(idled, 1);

  // A descriptor's source: its descriptor is among the wait's, and written, it runs.
  int p[2] = {-1, -1};
  ASSERT_EQ(::pipe(p), 0);
  int read = 0;
  struct Reading {
    int fd;
    int* count;
  } reading{p[0], &read};
  guint watch = g_unix_fd_add(
      p[0], G_IO_IN,
      [](gint fd, GIOCondition, gpointer r) -> gboolean {
        char c = 0;
        if (::read(fd, &c, 1) == 1) ++*static_cast<Reading*>(r)->count;
        return G_SOURCE_CONTINUE;
      },
      &reading);
  {
    std::vector<pollfd> fds;
    pump->prepare(fds);
    bool listed = false;
    for (const pollfd& f : fds) listed = listed || (f.fd == p[0] && (f.events & POLLIN));
    EXPECT_TRUE(listed) << "the source's descriptor is not in the wait";
    pump->dispatchPolled(fds.data(), fds.size());
  }
  ASSERT_EQ(::write(p[1], "ab", 2), 2);
  for (int i = 0; i < 10 && read < 2; ++i) hostWait(*pump);
  EXPECT_EQ(read, 2);
  g_source_remove(watch);
  ::close(p[0]), ::close(p[1]);

  // A timer: the wait lasts until it is due (a few waits at most, not a turn a frame), and
  // then it runs.
  bool fired = false;
  guint timer = g_timeout_add(
      120,
      [](gpointer f) -> gboolean {
        *static_cast<bool*>(f) = true;
        return G_SOURCE_REMOVE;
      },
      &fired);
  ASSERT_NE(timer, 0u);
  int waits = 0;
  while (!fired && waits < 100) {
    std::vector<pollfd> fds;
    const int t = pump->prepare(fds);
    EXPECT_NE(t, -1) << "the timer does not bound the wait";
    ::poll(fds.data(), fds.size(), t < 0 ? 5000 : t);
    pump->dispatchPolled(fds.data(), fds.size());
    ++waits;
  }
  EXPECT_TRUE(fired);
  EXPECT_LE(waits, 4);
}

}  // namespace
