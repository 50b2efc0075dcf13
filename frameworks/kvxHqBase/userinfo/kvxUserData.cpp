#include "kvxUserData.h"

#include "dispatch/TestReset.h"

namespace {
std::mutex g_mutex;
std::shared_ptr<kvxUserData> g_shared;
const bool kReset = gcd::registerTestReset("kvxUserData", [] { kvxUserData::resetForTests(); });
}  // namespace

std::shared_ptr<kvxUserData> kvxUserData::getShareClass() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_shared) g_shared = std::make_shared<kvxUserData>();
  return g_shared;
}

void kvxUserData::resetForTests() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_shared.reset();
}

std::string kvxUserData::getAccountTokenOfKind(uint64_t kind, uint64_t index) const {
  if (kind > kMaxTokenIndex || index > kMaxTokenIndex) return {};
  std::lock_guard<std::mutex> lock(mutex_);
  return tokens_[kind][index];
}

void kvxUserData::setAccountToken(const std::string& token, uint64_t kind, uint64_t index) {
  if (kind > kMaxTokenIndex || index > kMaxTokenIndex) return;
  std::lock_guard<std::mutex> lock(mutex_);
  tokens_[kind][index] = token;
}

int64_t kvxUserData::getCanUseTokenOfKind(uint64_t kind) const {
  if (kind > kMaxTokenIndex) return 1;
  std::lock_guard<std::mutex> lock(mutex_);
  for (uint64_t i = 1; i <= kMaxTokenIndex; ++i)
    if (tokens_[kind][i].empty()) return static_cast<int64_t>(i);
  return 1;
}
