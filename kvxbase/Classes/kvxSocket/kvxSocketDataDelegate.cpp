/*
 * Hands out receiver keys and finds a session's shared channel through the provider installed
 * last.
 */
#include "kvxSocketDataDelegate.h"

#include <atomic>
#include <mutex>


namespace {
std::atomic<int64_t> g_nextKey{1};
std::mutex g_providerMutex;
// Function-local: the channel layer installs its provider during static initialisation.
kvxCommChannel::Provider& provider() {
  static kvxCommChannel::Provider p;
  return p;
}
}  // namespace

int64_t kvxNextReceiverKey() { return g_nextKey.fetch_add(1, std::memory_order_relaxed); }

std::shared_ptr<kvxCommChannel> kvxCommChannel::getShareInstance(int32_t session) {
  // Copied under the lock and called outside it, so the provider may itself use these functions
  // without a deadlock.
  Provider p;
  {
    std::lock_guard<std::mutex> lock(g_providerMutex);
    p = provider();
  }
  return p ? p(session) : nullptr;
}

void kvxCommChannel::setShareProvider(Provider provider) {
  std::lock_guard<std::mutex> lock(g_providerMutex);
  ::provider() = std::move(provider);
}
