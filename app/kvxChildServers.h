#pragma once
// The demo servers the program runs as its children: the market simulator, the scripted
// messaging servers (XMPP and HTTP, python3) and a local MQTT broker. Each child is told by
// the kernel to end when this program ends, however it ends (PR_SET_PDEATHSIG, set between
// fork and exec), and stop() ends it at once; none outlives the program. The signal follows
// the thread that forked: start children from the main thread. A child that ends of itself
// is reaped by its watch (watch()), so that it stays no zombie while this program runs, and
// started again by keepRunning(), as a phone's server comes back.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dispatch/Timer.h"

class kvxChildServer {
 public:
  explicit kvxChildServer(std::string name) : name_(std::move(name)) {}
  ~kvxChildServer() { stop(); }
  kvxChildServer(const kvxChildServer&) = delete;
  kvxChildServer& operator=(const kvxChildServer&) = delete;

  // Starts argv (argv[0] looked up on the PATH, then in /usr/sbin) with stdin on /dev/null,
  // stdout on a pipe (readFirstLine reads it), stderr on logFile (empty: inherited) and
  // this program's environment plus env ("NAME=value" entries, which win). False when it
  // could not start; the reason is in error().
  // listenFd: a listening socket the child gets as its descriptor 3 (kvxListeningSocket), so
  // that its address is known, and connections to it wait in its queue, before it runs;
  // this program's copy is closed, so a child that ends leaves nothing listening there.
  bool start(const std::vector<std::string>& argv, const std::string& logFile = "",
             const std::vector<std::string>& env = {}, int listenFd = -1);
  // The first line the child writes on stdout, without its line end; empty when none came
  // within the time or the child ended first.
  std::string readFirstLine(int timeoutMs);
  // The read end of the child's stdout handed over (-1 when there is none): the caller reads
  // it with kvxReadFirstLine, on any thread, and this object no longer touches it.
  int takeOutput();
  // Waits until the child accepts on 127.0.0.1:port; false at the limit or when it ended.
  bool waitForPort(uint16_t port, int timeoutMs);
  bool running();
  // SIGTERM without waiting (so that several children end side by side before stop()).
  void terminate();
  // SIGTERM (unless terminate() sent it), then SIGKILL after a second; reaps the child.
  // Both end the watch first: a child stopped is not reported as ended.
  void stop();
  static constexpr std::chrono::milliseconds kWatchInterval{2000};
  // Looks every two seconds on the main queue whether the running child ended of itself
  // (killed, crashed, exited); once it has, reaps it and calls ended, once, with how it
  // ended ("killed by signal 9", "exited with 1"). Nothing when no child runs. Main thread;
  // this object must outlive the main queue's blocks or be stopped before it goes (its
  // destructor stops).
  void watch(std::function<void(const std::string& how)> ended);
  static constexpr std::chrono::milliseconds kRestartFirst{1000}, kRestartSettled{30000}, kRestartLongest{60000};
  // watch(), and the child started again each time it ends of itself: restart() starts it
  // (start() with what the owner first gave it, on the same port) and says whether it did.
  // The first start again comes kRestartFirst after the end is seen; while each start ends
  // (or fails) within kRestartSettled, the pause doubles up to kRestartLongest, so a server
  // that dies at once is not started in a loop. ended hears of each end, and of each start
  // again that failed, with the pause before the next try. The restarted child's first line
  // stays in its pipe unread (its port is known). stop() and terminate() end the restarts
  // too. Main thread, as watch().
  // KVX_DEMO_RESTART=0 leaves an ended server down (ended hears a pause of 0): a server gone
  // for good, as a test of the app's offline words needs it.
  void keepRunning(std::function<void(const std::string& how, std::chrono::milliseconds again)> ended,
                   std::function<bool()> restart);
  static bool restartsWanted();
  // "starting it again in 2 s", or what a pause of 0 means.
  static std::string restartText(std::chrono::milliseconds again);
  // How a wait status says a child ended.
  static std::string endedHow(int status);
  pid_t pid() const { return pid_; }
  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }

 private:
  std::string name_, error_;
  pid_t pid_ = 0;
  int out_ = -1;
  bool terminated_ = false;
  gcd::TimerSource watch_, restartTimer_;
  // When the running child started (the dispatch clock's seconds) and the pause before the
  // last start again (zero: none yet).
  double startedAt_ = 0;
  std::chrono::milliseconds restartPause_{0};
  // keepRunning()'s handlers, kept for the starts again.
  std::function<void(const std::string&, std::chrono::milliseconds)> restartEnded_;
  std::function<bool()> restartFn_;
  // The pause before the next start again, after an end (or failed start) seen now.
  std::chrono::milliseconds nextRestartPause();
  void scheduleRestart(const std::string& how);
};

// A socket listening on a free port of the loopback interface, for a child to serve
// (kvxChildServer::start's listenFd); closed with this object unless handed over.
class kvxListeningSocket {
 public:
  kvxListeningSocket();
  // On that port (a net::ReservedLoopbackPort held for a child across its restarts), bound
  // with SO_REUSEADDR beside the reservation.
  explicit kvxListeningSocket(uint16_t port);
  ~kvxListeningSocket();
  kvxListeningSocket(const kvxListeningSocket&) = delete;
  kvxListeningSocket& operator=(const kvxListeningSocket&) = delete;
  // -1 and 0 when no socket could be had.
  int fd() const { return fd_; }
  uint16_t port() const { return port_; }
  // After a child got it: this program's copy closed, the port kept.
  void close();

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// The first line written on fd (a child's stdout, kvxChildServer::takeOutput) within the
// time, without its line end; empty when none came or the writer ended first. Closes fd.
std::string kvxReadFirstLine(int fd, int timeoutMs);

// The descriptor a child finds its listening socket at.
inline constexpr int kvxChildListenFd = 3;

// A port nothing listens on now on the loopback interface (0 when none could be had).
uint16_t kvxFreeLoopbackPort();
// Whether the program is on the PATH or in /usr/sbin.
bool kvxProgramInstalled(const std::string& name);
