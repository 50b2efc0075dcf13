/*
 * Empties the caches folder in the background and keeps one lazily made, process-wide user switch
 * object. Listing and deleting run on a serial queue and the callback then moves to the main
 * queue; the shared object is made and dropped under one mutex.
 */
#include "FileUtilities.h"

#include <filesystem>
#include <mutex>
#include <vector>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/AppHome.h"

namespace {
std::mutex g_userShareMutex;
std::shared_ptr<kvxUserShareInstance> g_userShare;
[[maybe_unused]] const bool kUserShareReset =
    gcd::registerTestReset("kvxUserShareInstance", [] { kvxUserShareInstance::resetForTests(); });
}  // namespace

void FileUtilities::deleteAllDocumentFile(std::function<void()> done) {
  const std::string caches = ns::cachesDirectory();
  auto queue = gcd::createSerialQueue("cleanCache");
  gcd::async(queue, [caches, done = std::move(done)] {
    // Each entry of the folder is removed with everything below it; a link is removed
    // itself, never what it points at.
    std::error_code ec;
    // Paths are collected before the first removal, because it is unspecified whether a
    // directory_iterator notices entries deleted during its walk.
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(caches, ec), end; !ec && it != end; it.increment(ec))
      entries.push_back(it->path());
    for (const auto& p : entries) {
      std::error_code ignored;
      std::filesystem::remove_all(p, ignored);
    }
    // Posted even when the listing or a removal failed.
    if (done) gcd::async(gcd::mainQueue(), done);
  });
}

std::shared_ptr<kvxUserShareInstance> kvxUserShareInstance::shareInstance() {
  std::lock_guard<std::mutex> l(g_userShareMutex);
  if (!g_userShare) g_userShare = std::make_shared<kvxUserShareInstance>();
  return g_userShare;
}

void kvxUserShareInstance::resetForTests() {
  std::lock_guard<std::mutex> l(g_userShareMutex);
  g_userShare.reset();
}
