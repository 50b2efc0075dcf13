#pragma once
// The messaging store's home for a benchmark: a fresh folder of this process and the shipped
// migrations, which give the message table its columns (without them every insert fails).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "JQIMDBManager.h"
#include "kvxBenchHome.h"

namespace kvxbench {

// $KVX_SOURCE_DIR/resources, else the resources beside the build folder.
inline std::string imAssetsBundle() {
  std::filesystem::path root;
  if (const char* src = std::getenv("KVX_SOURCE_DIR")) {
    root = src;
  } else {
    std::error_code ec;
    root = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path().parent_path();
  }
  return (root / "resources/JQIMSDKAssets.bundle").string();
}

inline bool useImStoreHome(const std::string& prefix) {
  kvxbench::benchHome(prefix);
  JQIMDBSettings s;
  s.assetsPath = imAssetsBundle();
  JQIMDBManager::setSettings(s);
  return true;
}

// The messages in the current user's store (-1 without one): what a round must have written.
inline int64_t storedMessages() {
  auto store = JQIMDBManager::shareInstance();
  if (!store || !store->msgDB()) return -1;
  int64_t stored = -1;
  store->msgDB()->dbQueue()->inDatabase([&](JQIMDatabase& d) {
    if (auto row = d.firstRow("SELECT count(*) AS n FROM userMsgTable")) stored = row->get("n").integerValue();
  });
  return stored;
}

}  // namespace kvxbench
