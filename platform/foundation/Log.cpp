/*
 * Formats each message into one stamped line and hands it to stderr, a file and a sink, as
 * configured. The three outputs share one mutex-guarded state, while the flag word is a separate
 * atomic that logIf consults before any line is built. logLine itself ignores the flags.
 */
#include "foundation/Log.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace ns {
namespace {

std::atomic<int32_t> g_flags{3};

struct LogState {
  std::mutex mutex;
  bool toStderr = true;
  std::FILE* file = nullptr;
  std::function<void(std::string_view)> sink;
};

LogState& state() {
  static LogState* s = new LogState;  // outlives static destructors that may still log
  return *s;
}

std::string stamp() {
  timeval tv;
  ::gettimeofday(&tv, nullptr);
  std::tm tm;
  ::localtime_r(&tv.tv_sec, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d [%d] ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(tv.tv_usec / 1000),
                static_cast<int>(::getpid()));
  return buf;
}

}  // namespace

int32_t logFlags() { return g_flags.load(std::memory_order_relaxed); }
void setLogFlags(int32_t flags) { g_flags.store(flags, std::memory_order_relaxed); }

void logLine(std::string_view message) {
  std::string line = stamp();
  line.append(message);
  if (line.empty() || line.back() != '\n') line += '\n';
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.toStderr) std::fwrite(line.data(), 1, line.size(), stderr);
  if (s.file) {
    std::fwrite(line.data(), 1, line.size(), s.file);
    // Flushed per line, so that the lines already logged reach the file even if the process
    // crashes.
    std::fflush(s.file);
  }
  // The sink runs with the lock held, so it must not log or change the outputs itself: the mutex
  // is not recursive.
  if (s.sink) s.sink(line);
}

void logIf(int32_t bits, std::string_view message) {
  if (logEnabled(bits)) logLine(message);
}

void setLogToStderr(bool on) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.toStderr = on;
}

bool setLogFile(const std::string& path) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // The old file is closed first, so a failed open leaves no log file at all.
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  if (path.empty()) return true;
  // The log is the user's alone, whatever the umask.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  s.file = fd < 0 ? nullptr : ::fdopen(fd, "a");
  if (!s.file && fd >= 0) ::close(fd);
  return s.file != nullptr;
}

void setLogSink(std::function<void(std::string_view)> sink) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.sink = std::move(sink);
}

void resetLogForTests() {
  setLogFlags(3);
  // setLogFile takes the lock itself, so it has to run before the lock below.
  setLogFile("");
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.toStderr = true;
  s.sink = nullptr;
}

}  // namespace ns
