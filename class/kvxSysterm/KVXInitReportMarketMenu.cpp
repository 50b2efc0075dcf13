#include "KVXInitReportMarketMenu.h"

#include "dispatch/TestReset.h"
#include "foundation/NotificationCenter.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"

namespace {
std::shared_ptr<KVXInitReportMarketMenu> g_menu;
[[maybe_unused]] const bool kInitReportMarketMenuReset =
    gcd::registerTestReset("KVXInitReportMarketMenu", [] { KVXInitReportMarketMenu::freeShareInstance(); });
constexpr int32_t kQuoteChannel = 1;

void postInit(const char* what) {
  ns::NotificationCenter::defaultCenter().postNotificationName(KVX_OnInitFinish, ns::Value(std::string(what)));
}
}  // namespace

std::shared_ptr<KVXInitReportMarketMenu> KVXInitReportMarketMenu::initShareInstance() {
  if (!g_menu) {
    g_menu = std::make_shared<KVXInitReportMarketMenu>();
    if (auto comm = kvxMoblieStockComm::getShareInstance(kQuoteChannel)) comm->addObj(g_menu);
  }
  return g_menu;
}

std::shared_ptr<KVXInitReportMarketMenu> KVXInitReportMarketMenu::getShareInstance() { return g_menu; }

void KVXInitReportMarketMenu::freeShareInstance() {
  if (!g_menu) return;
  auto menu = std::move(g_menu);
  if (auto comm = kvxMoblieStockComm::getInstance(kQuoteChannel)) comm->removeObj(menu);
}

void KVXInitReportMarketMenu::RequestReportMarketMenu() {
  auto comm = kvxMoblieStockComm::getShareInstance(kQuoteChannel);
  if (!comm) return;
  nReqNo_ = static_cast<uint16_t>(nReqNo_ >= 0xFFFE ? 1 : nReqNo_ + 1);
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, nReqNo_)), "Reqno");
  comm->onSendDataAction("20190", d, false);
}

std::optional<uint64_t> KVXInitReportMarketMenu::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), nReqNo_)) return 0;
  switch (answer->GetAction()) {
    case 20190:
      // A failed answer (or the channel's time-out) keeps the last menu and leaves the
      // start-up step to its own time-out.
      if (answer->GetErrorNo() < 0) return 1;
      if (auto grid = answer->GetArrayByName("Grid")) rows_ = *grid;
      postInit("KVXOnInitReportMarketInfo");
      return 1;
    case 28001:
      postInit("KVXOnInitDownloadHomePage");
      return 1;
    case 44001:
      postInit("KVXOnInitRequestUrl");
      return 1;
    default:
      return 0;
  }
}
