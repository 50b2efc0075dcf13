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

// Points KVX_APP_HOME at <temp>/<prefix><pid> (created) and returns the folder.
inline std::filesystem::path benchHome(const std::string& prefix) {
  // Never destroyed: the exit handler runs after static objects may be gone.
  static auto* lock = new std::mutex();
  static auto* homes = new std::vector<std::filesystem::path>();
  auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ::setenv("KVX_APP_HOME", dir.c_str(), 1);
  std::lock_guard<std::mutex> guard(*lock);
  if (homes->empty())
    std::atexit([] {
      std::lock_guard<std::mutex> g(*lock);
      for (const auto& h : *homes) {
        std::error_code ec;
        std::filesystem::remove_all(h, ec);
      }
    });
  homes->push_back(dir);
  return dir;
}

}  // namespace kvxbench
