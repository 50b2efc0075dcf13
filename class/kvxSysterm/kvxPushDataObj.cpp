#include "kvxPushDataObj.h"

#include "dispatch/TestReset.h"
#include "kvxJYLoginInfo.h"
#include "kvxKeyChain.h"
#include "kvxMobileInitParams.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"

namespace {
std::shared_ptr<kvxPushDataObj> g_push;
[[maybe_unused]] const bool kReset = gcd::registerTestReset("kvxPushDataObj", [] { kvxPushDataObj::freeShareInstance(); });
constexpr int32_t kInfoChannel = 4;
}  // namespace

std::shared_ptr<kvxPushDataObj> kvxPushDataObj::getShareInstance() {
  if (!g_push) {
    g_push = std::make_shared<kvxPushDataObj>();
    if (auto comm = kvxMoblieStockComm::getShareInstance(kInfoChannel)) comm->addObj(g_push);
  }
  return g_push;
}

void kvxPushDataObj::freeShareInstance() {
  if (!g_push) return;
  auto push = std::move(g_push);
  if (auto comm = kvxMoblieStockComm::getInstance(kInfoChannel)) comm->removeObj(push);
}

kvxPushDataObj::~kvxPushDataObj() = default;

void kvxPushDataObj::kvxRequestSignOutTrade(const std::string& account) {
  if (account.empty()) return;
  auto comm = kvxMoblieStockComm::getShareInstance(kInfoChannel);
  if (!comm) return;
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, nkvxReqNo_)), "Reqno");
  setKvxValue(d, ns::Value(account), "Account");
  if (std::string id = kvxKeyChain::loadEx("com.kvx.uniqueid", false).stringValue(); !id.empty())
    setKvxValue(d, ns::Value(id), "uniqueid");
  if (const auto& v = kvxMobileInitParams::getShareInstance()->g_nsUpVersion(); !v.empty())
    setKvxValue(d, ns::Value(v), "version");
  if (auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0); login && !login->nsKHBranch().empty())
    setKvxValue(d, ns::Value(login->nsKHBranch()), "khbranch");
  comm->onSendDataAction("44801", d, false);
}

// The sign-out's answer carries nothing the client reads.
std::optional<uint64_t> kvxPushDataObj::OnCommNotify(const std::shared_ptr<kvxNewMSParse>&, int64_t) { return 0; }
