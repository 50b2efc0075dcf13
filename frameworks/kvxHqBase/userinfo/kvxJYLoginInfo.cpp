#include "kvxJYLoginInfo.h"

#include <array>
#include <mutex>

#include "dispatch/TestReset.h"
#include "kvxUserData.h"

namespace {
std::mutex g_mutex;
std::array<std::shared_ptr<kvxJYLoginInfo>, kvxJYLoginInfo::kLoginTypeCount> g_current;
const bool kReset = gcd::registerTestReset("kvxJYLoginInfo", [] { kvxJYLoginInfo::resetForTests(); });
}  // namespace

std::shared_ptr<kvxJYLoginInfo> kvxJYLoginInfo::GetCurJYLoginInfo(int64_t type) {
  if (type < 0 || type >= kLoginTypeCount) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_current[static_cast<size_t>(type)];
}

void kvxJYLoginInfo::SetCurJYLoginInfo(int64_t type, std::shared_ptr<kvxJYLoginInfo> info) {
  if (type < 0 || type >= kLoginTypeCount) return;
  if (info) info->setNLoginType(type);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_current[static_cast<size_t>(type)] = std::move(info);
}

void kvxJYLoginInfo::resetForTests() {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto& c : g_current) c.reset();
}

int64_t kvxJYLoginInfo::GetTokenIndex() {
  if (tokenIndex_ < 1 || tokenIndex_ > 10)
    tokenIndex_ = kvxUserData::getShareClass()->getCanUseTokenOfKind(static_cast<uint64_t>(nLoginType_));
  return tokenIndex_;
}
