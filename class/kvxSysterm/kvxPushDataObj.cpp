#include "kvxPushDataObj.h"

#include "dispatch/TestReset.h"
#include "kvxJYLoginInfo.h"
#include "kvxKeyChain.h"
#include "kvxMobileInitParams.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"
#include "foundation/NotificationCenter.h"
#include "kvxNewMSParse.h"
#include "kvxSelector.h"
#include "ui/ApplicationDelegate.h"

namespace {
std::shared_ptr<kvxPushDataObj> g_push;
[[maybe_unused]] const bool kPushDataObjReset = gcd::registerTestReset("kvxPushDataObj", [] { kvxPushDataObj::freeShareInstance(); });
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

void kvxPushDataObj::kvxRegistPush() {
  ui::AppEvents::shared().registerForRemoteNotifications(ui::UserNotificationTypeAlert | ui::UserNotificationTypeBadge |
                                                         ui::UserNotificationTypeSound);
}

void kvxPushDataObj::kvxDidRecivePushData(const ns::Dictionary& payload) { lastPush_ = payload; }

namespace {
constexpr const char* kUniqueIdKey = "com.kvx.uniqueid";
}

void kvxPushDataObj::uniqueIdReady() {
  kvxperformClassSelector("kvxRightsManagerObject", "kvxLoginUniqueID");
  ns::NotificationCenter::defaultCenter().postNotificationName(KVX_OnInitFinish, ns::Value("KVXOnInitReqUniqueId"));
}

void kvxPushDataObj::kvxRequestUniqueId() {
  if (!kvxKeyChain::loadFromChain(kUniqueIdKey).stringValue().empty()) return uniqueIdReady();
  auto comm = kvxMoblieStockComm::getShareInstance(kInfoChannel);
  if (!comm) return;
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, nkvxReqNo_)), "Reqno");
  comm->onSendDataAction("44802", d, false);
}

std::optional<uint64_t> kvxPushDataObj::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), nkvxReqNo_)) return 0;
  // The sign-out's answer carries nothing the client reads.
  if (answer->GetAction() != 44802) return 0;
  // An answer without an id (or with an error) leaves start-up to its time-out.
  std::string id = answer->GetErrorNo() < 0 ? "" : answer->GetByName("uniqueid").value_or("");
  if (id.empty()) return 1;
  kvxKeyChain::saveEx(kUniqueIdKey, ns::Value(id), false);
  uniqueIdReady();
  return 1;
}
