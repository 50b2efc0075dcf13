#include "foundation/AppHome.h"

#include "foundation/FileManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace ns {
namespace {

// Made when missing (and made again when something removed it); a folder already there
// costs one stat, not a walk of mkdir calls (every page request asks for the documents).
std::string ensure(std::string path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) createOwnerDirectories(path);
  return path;
}

std::string sub(std::string_view relative) { return ensure(homeDirectory() + "/" + std::string(relative)); }

}  // namespace

std::string homeDirectoryPath() {
  const char* env = std::getenv("KVX_APP_HOME");
  std::string root;
  if (env && *env) {
    root = env;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    root = std::string(home) + "/.local/share/kvxapp";
  } else {
    root = "/tmp/kvxapp-" + std::to_string(::getuid());
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string homeDirectory() { return ensure(homeDirectoryPath()); }

std::string documentsDirectory() { return sub("Documents"); }
std::string libraryDirectory() { return sub("Library"); }
std::string cachesDirectory() { return sub("Library/Caches"); }
std::string preferencesDirectory() { return sub("Library/Preferences"); }
std::string temporaryDirectory() { return sub("tmp"); }

std::string appGroupDirectory(std::string_view group) {
  if (group.empty() || group == "." || group == ".." || group.find('/') != std::string_view::npos ||
      group.find('\0') != std::string_view::npos)
    return {};
  return sub("AppGroups/" + std::string(group));
}

}  // namespace ns
