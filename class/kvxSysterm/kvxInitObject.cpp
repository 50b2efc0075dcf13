#include "kvxInitObject.h"

#include "KVXAppObj.h"
#include "KVXInitReportMarketMenu.h"
#include "KVXServerListDeal.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxUserStock.h"

namespace {
constexpr int32_t kLoadBalancingBit = 8;
}

kvxInitObject::kvxInitObject() {
  KVXAppObj::getShareInstance();
  kvxUserStock::readOldVersionUserStock();
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [this](const ns::Notification& n) { OnFinishAction(n.object); }, KVX_OnInitFinish);
}

kvxInitObject::~kvxInitObject() {
  initTimer_.cancel();
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void kvxInitObject::log(const char* what) const {
  ns::logIf(8, std::string(what) + " " + std::to_string(nInitStep_) + "==" + std::to_string(nStepCount_));
}

void kvxInitObject::OpenInit(bool balance, bool callBack) {
  bCallBack_ = callBack;
  if (balance) OnJhInit();
  else OnJHFinish();
}

void kvxInitObject::OnJhInit() {
  nStepCount_ = 0;
  auto servers = KVXServerListDeal::getShareClass();
  if (!servers->GetAddressInfo(kLoadBalancingBit).empty()) {
    // Returns once the exchange has ended; the main run loop runs meanwhile.
    servers->onSendJHAction([] {
      kvxMoblieStockComm::freeAllInstanceSocket();
      kvxMoblieStockComm::getSharekhInstance()->onInitGCDDataSocket();
      kvxMoblieStockComm::getSharezxInstance()->onInitGCDDataSocket();
      kvxMoblieStockComm::getShareInstance()->onInitGCDDataSocket();
      kvxMoblieStockComm::getSharehqInstance()->onInitGCDDataSocket();
    });
  }
  OnJHFinish();
}

void kvxInitObject::OnJHFinish() {
  if (nInitStep_ > 2) return OnTimeOutAction();
  nInitStep_ = 2;
  log("均衡结束");
  KVXAppObj::InitConnData();
  nInitStep_ = 3;
  nStepCount_ = 0;
  doRequestMarket();
}

void kvxInitObject::doRequestMarket() {
  if (nInitStep_ >= 4) return OnTimeOutAction();
  nInitStep_ = 3;
  ++nStepCount_;
  if (nStepCount_ == 1)
    if (auto menu = KVXInitReportMarketMenu::getShareInstance()) {
      setupInitTimerWithTimeout(10);
      menu->RequestReportMarketMenu();
      return;
    }
  nInitStep_ = 4;
  nStepCount_ = 0;
  doDownloadHomePage();
}

void kvxInitObject::doDownloadHomePage() {
  nInitStep_ = 5;
  nStepCount_ = 0;
  doRequestUrl();
}

void kvxInitObject::doRequestUrl() {
  nInitStep_ = 6;
  OnFinish();
}

void kvxInitObject::OnFinish() {
  if (nInitStep_ == 7) return;
  nInitStep_ = 7;
  nStepCount_ = 0;
  log("均衡和初始化结束");
  if (bCallBack_) KVXAppObj::getShareInstance()->kvxAppObjCallAppViewControl();
  else KVXAppObj::getShareInstance()->setInitFlag(false);
}

void kvxInitObject::OnFinishAction(const ns::Value& object) {
  if (!object.isText()) return;
  const std::string what = object.stringValue();
  if (what == "KVXOnInitReportMarketInfo") {
    // A late answer after the step's time-out changes nothing.
    if (nInitStep_ != 3) return;
    nStepCount_ = 0;
    doDownloadHomePage();
  } else if (what == "KVXOnInitDownloadHomePage") {
    nStepCount_ = 0;
    doRequestUrl();
  } else if (what == "KVXOnInitRequestUrl") {
    nStepCount_ = 0;
    OnFinish();
  } else if (what == "KVXOnInitStockCode") {
    OnFinish();
  } else if (what.rfind(KVXSysOnConnectFail, 0) == 0) {
    auto us = what.find('_');
    int32_t bits = us == std::string::npos ? 0 : ns::textIntValue(what.substr(us + 1));
    if (!(bits & kLoadBalancingBit) && nInitStep_ >= 3 && nInitStep_ <= 5) OnTimeOutAction();
  }
}

void kvxInitObject::OnTimeOutAction() {
  log("初始化超时处理");
  switch (nInitStep_) {
    case 0: break;
    case 2: OnJHFinish(); break;
    case 3: doRequestMarket(); break;
    case 4: doDownloadHomePage(); break;
    case 5: doRequestUrl(); break;
    default: OnFinish(); break;
  }
}

void kvxInitObject::setupInitTimerWithTimeout(double seconds) {
  initTimer_.cancel();
  if (seconds < 0) return;
  std::weak_ptr<ns::Object> weak = shared_from_this();
  initTimer_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(seconds), gcd::kOneShot, [this, weak] {
    if (!weak.lock()) return;
    initTimer_.cancel();
    OnTimeOutAction();
  });
}
