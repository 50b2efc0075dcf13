#pragma once
// A benchmark's app home: a fresh temporary folder of this process, never the user's home,
// removed when the process ends so that repeated runs leave nothing behind in /tmp.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace kvxbench {

namespace detail {
// Never destroyed: the exit handler runs after static objects may be gone.
inline std::mutex& homesLock() {
  static auto* lock = new std::mutex();
  return *lock;
}
inline std::vector<std::filesystem::path>& homes() {
  static auto* homes = new std::vector<std::filesystem::path>();
  return *homes;
}
}  // namespace detail

// Removes the homes benchHome made. Runs at exit; a program that leaves with std::_Exit
// (past the app's own teardown) calls it first.
inline void removeBenchHomes() {
  std::lock_guard<std::mutex> guard(detail::homesLock());
  for (const auto& h : detail::homes()) {
    std::error_code ec;
    std::filesystem::remove_all(h, ec);
  }
  detail::homes().clear();
}

// Points KVX_APP_HOME at <temp>/<prefix><pid> (created) and returns the folder.
inline std::filesystem::path benchHome(const std::string& prefix) {
  auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ::setenv("KVX_APP_HOME", dir.c_str(), 1);
  static const bool registered = [] { return std::atexit(removeBenchHomes) == 0; }();
  (void)registered;
  std::lock_guard<std::mutex> guard(detail::homesLock());
  detail::homes().push_back(dir);
  return dir;
}

}  // namespace kvxbench
