#include "kvxRightsManagerObject.h"

#include <mutex>

#include "dispatch/TestReset.h"
#include "kvxKeyChain.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"

namespace {
std::shared_ptr<kvxRightsManagerObject> g_rights;
std::mutex g_once;
[[maybe_unused]] const bool kRightsManagerObjectReset =
    gcd::registerTestReset("kvxRightsManagerObject", [] { kvxRightsManagerObject::freeShareInstance(); });
}  // namespace

std::shared_ptr<kvxRightsManagerObject> kvxRightsManagerObject::getShareInstance() {
  std::lock_guard<std::mutex> lock(g_once);
  if (!g_rights) {
    g_rights = std::make_shared<kvxRightsManagerObject>();
    if (auto comm = kvxMoblieStockComm::getShareInstance(g_rights->nSessionType_)) comm->addObj(g_rights);
  }
  return g_rights;
}

void kvxRightsManagerObject::freeShareInstance() {
  std::shared_ptr<kvxRightsManagerObject> old;
  {
    std::lock_guard<std::mutex> lock(g_once);
    old = std::move(g_rights);
  }
  if (!old) return;
  if (auto comm = kvxMoblieStockComm::getInstance(old->nSessionType_)) comm->removeObj(old);
}

void kvxRightsManagerObject::requestRights(const ns::Dictionary& params) {
  auto comm = kvxMoblieStockComm::getShareInstance(nSessionType_);
  if (!comm) return;
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, 0)), "Reqno");
  for (const auto& [k, v] : params) d.set(k, v);
  comm->onSendDataAction("41094", d, false);
}

bool kvxRightsManagerObject::sendWithUniqueId(const char* action) {
  std::string id = kvxKeyChain::loadFromChain("com.kvx.uniqueid").stringValue();
  if (id.empty()) return false;
  auto comm = kvxMoblieStockComm::getShareInstance(nSessionType_);
  if (!comm) return false;
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, 0)), "Reqno");
  setKvxValue(d, ns::Value(id), "uniqueid");
  comm->onSendDataAction(action, d, false);
  return true;
}

std::optional<uint64_t> kvxRightsManagerObject::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  return answer && answer->IsIphoneKey(kvxReceiverKey(), 0) ? 1 : 0;
}
