/*
 * Moves start-up along two numbers, the step and the tries made within it. Balancing runs first
 * and restarts the data channels, the connection data follow as step 2, and the market menu is
 * tried at step 3. From step 4 on the owner carries the numbers further.
 */
#include "kvxInitSteps.h"

#include "KVXAppObj.h"
#include "KVXInitReportMarketMenu.h"
#include "KVXServerListDeal.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"

bool kvxInitSteps::runLoadBalancing(const std::function<void()>& starting) {
  auto servers = KVXServerListDeal::getShareClass();
  if (servers->GetAddressInfo(kLoadBalancingBit).empty()) return false;
  if (starting) starting();
  // The old sockets go before the four initialisations; freed afterwards, the new ones would go
  // with them.
  servers->onSendJHAction([] {
    kvxMoblieStockComm::freeAllInstanceSocket();
    kvxMoblieStockComm::getSharekhInstance()->onInitGCDDataSocket();
    kvxMoblieStockComm::getSharezxInstance()->onInitGCDDataSocket();
    kvxMoblieStockComm::getShareInstance()->onInitGCDDataSocket();
    kvxMoblieStockComm::getSharehqInstance()->onInitGCDDataSocket();
  });
  return true;
}

void kvxInitSteps::openConnData() {
  nInitStep_ = 2;
  logStep("均衡结束");
  KVXAppObj::InitConnData();
  nInitStep_ = 3;
  nStepCount_ = 0;
}

bool kvxInitSteps::tryMarketMenu(const std::function<void()>& arm) {
  nInitStep_ = 3;
  // openConnData leaves the count at 0, so the first call makes it 1 and asks for the menu, and
  // the second makes it 2 and falls through to step 4.
  ++nStepCount_;
  if (nStepCount_ == 1)
    if (auto menu = KVXInitReportMarketMenu::getShareInstance()) {
      if (arm) arm();
      menu->RequestReportMarketMenu();
      return true;
    }
  nInitStep_ = 4;
  nStepCount_ = 0;
  return false;
}

bool kvxInitSteps::isDataChannelFailure(const std::string& what) {
  if (what.rfind(KVXSysOnConnectFail, 0) != 0) return false;
  auto us = what.find('_');
  // Bits of 4 give true, 8 or 12 (8 + 4) give false; a notice without an underscore counts as 0
  // and gives true.
  int32_t bits = us == std::string::npos ? 0 : ns::textIntValue(what.substr(us + 1));
  return !(bits & kLoadBalancingBit);
}

void kvxInitSteps::logStep(std::string_view what) const {
  ns::logIf(kvxLogBitTrace, std::string(what) + " " + std::to_string(nInitStep_) + "==" + std::to_string(nStepCount_));
}
