#include "kvxUserData.h"

#include "KVXUserInfoDeal.h"
#include "dispatch/TestReset.h"
#include "kvxUserinfoComm.h"

namespace {
std::mutex g_userDataMutex;
std::shared_ptr<kvxUserData> g_userDataShared;
const bool kUserDataReset = gcd::registerTestReset("kvxUserData", [] { kvxUserData::resetForTests(); });
// The channels below keep their tokens here and read them for the trade head.
const bool kCommHooks = (kvxUserinfoInstallCommHooks(), true);
}  // namespace

kvxUserData::kvxUserData() = default;

std::shared_ptr<kvxUserData> kvxUserData::getShareClass() {
  std::shared_ptr<kvxUserData> made;
  {
    std::lock_guard<std::mutex> lock(g_userDataMutex);
    if (g_userDataShared) return g_userDataShared;
    made = std::make_shared<kvxUserData>();
    g_userDataShared = made;
  }
  // Outside the lock: the reset clears the mask, which posts notifications.
  made->initData();
  return made;
}

std::shared_ptr<kvxUserData> kvxUserData::peekShareClass() {
  std::lock_guard<std::mutex> lock(g_userDataMutex);
  return g_userDataShared;
}

void kvxUserData::freeShareClass() {
  std::lock_guard<std::mutex> lock(g_userDataMutex);
  g_userDataShared.reset();
}

void kvxUserData::resetForTests() { freeShareClass(); }

void kvxUserData::initData() {
  reSetUserData();
  nMobileType_ = 3;
  nMZTKFlag_ = 0;
}

void kvxUserData::reSetUserData() {
  nsMobileCode_.clear();
  nsCheckKEY_.clear();
  nsPassword_.clear();
  isRegist_ = 1;
  iUserType_ = 0;
  bRememberPWD_ = false;
  nsLockTradeTime_.clear();
  nsSecure_.clear();
  bNeedShowLock_ = false;
  bCGFenXiang_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& kind : tokens_)
      for (auto& t : kind) t.clear();
  }
  KVXUserInfoDeal::SetTradeLogState(0, KVXUserInfoDeal::kAllBits);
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

void kvxUserData::delAccountToken(uint64_t kind) {
  if (kind > kMaxTokenIndex) return;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& t : tokens_[kind]) t.clear();
}

int64_t kvxUserData::getCanUseTokenOfKind(uint64_t kind) {
  if (kind > kMaxTokenIndex) return 1;
  std::lock_guard<std::mutex> lock(mutex_);
  for (uint64_t i = 1; i <= kMaxTokenIndex; ++i)
    if (tokens_[kind][i].empty()) {
      tokens_[kind][i].assign(1, '1');  // reserved until the login gets its token
      return static_cast<int64_t>(i);
    }
  return 0;
}
