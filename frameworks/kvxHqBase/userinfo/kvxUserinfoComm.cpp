#include "kvxUserinfoComm.h"

#include "dispatch/TestReset.h"
#include "kvxJYLoginInfo.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxUserData.h"

namespace {
const bool kUserinfoCommReset = gcd::registerTestReset("kvxUserinfoComm", [] { kvxUserinfoInstallCommHooks(); });
}  // namespace

void kvxUserinfoInstallCommHooks() {
  kvxMoblieStockComm::setTradeLoginProvider([](int32_t kind) -> std::optional<kvxMoblieStockComm::TradeLogin> {
    auto login = kvxJYLoginInfo::GetCurJYLoginInfo(kind);
    if (!login) return std::nullopt;
    return kvxMoblieStockComm::TradeLogin{login->GetTokenIndex(), login->nsAccount()};
  });
  kvxMoblieStockComm::setAccountTokenProvider([](uint64_t kind, uint64_t slot) {
    return kvxUserData::getShareClass()->getAccountTokenOfKind(kind, slot);
  });
  // An accepted answer's token goes back to the slot its request number names.
  kvxNewMSParse::setCommTokenStore([](const kvxNewMSParse& a) {
    std::string token = a.GetToken();
    if (token.empty() || a.IsAllJyLogin() || a.GetAction() == 105) return;
    std::string reqno = a.GetByName("Reqno").value_or("");
    if (reqno.empty()) return;
    auto r = kvxNewReqno::reqnoWithString(reqno);
    if (r->getTokenKind() < 0 || r->getTokenIndex() < 0) return;
    kvxUserData::getShareClass()->setAccountToken(token, static_cast<uint64_t>(r->getTokenKind()),
                                                  static_cast<uint64_t>(r->getTokenIndex()));
  });
}
