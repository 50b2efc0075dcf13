/*
 * Moves the start-up forward by step number, from connecting through the market menu to step 7,
 * the end. Answers and failures arrive as notifications in OnFinishAction, while the timer covers
 * a menu that stays silent. Both routes lead to the same step methods, so OnFinish must stand
 * being called twice.
 */
#include "kvxInitObject.h"

#include "KVXAppObj.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "kvxMoblieStockComm.h"
#include "kvxUserStock.h"

kvxInitObject::kvxInitObject() {
  KVXAppObj::getShareInstance();
  kvxUserStock::readOldVersionUserStock();
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [this](const ns::Notification& n) { OnFinishAction(n.object); }, KVX_OnInitFinish);
}

kvxInitObject::~kvxInitObject() {
  // Timer and observer both hold a raw pointer to this object, so they end with it.
  initTimer_.cancel();
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void kvxInitObject::OpenInit(bool balance, bool callBack) {
  bCallBack_ = callBack;
  if (balance) OnJhInit();
  else OnJHFinish();
}

void kvxInitObject::OnJhInit() {
  nStepCount_ = 0;
  runLoadBalancing();
  OnJHFinish();
}

void kvxInitObject::OnJHFinish() {
  if (nInitStep_ > 2) return OnTimeOutAction();
  openConnData();
  doRequestMarket();
}

void kvxInitObject::doRequestMarket() {
  if (nInitStep_ >= 4) return OnTimeOutAction();
  // When the menu can't be tried, as after its time-out, the steps go straight on.
  if (!tryMarketMenu([this] { setupInitTimerWithTimeout(10); })) doDownloadHomePage();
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
  // A timer that fires after the end also lands here; this check prevents a second hand-over.
  if (nInitStep_ == 7) return;
  nInitStep_ = 7;
  nStepCount_ = 0;
  logStep("均衡和初始化结束");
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
  } else if (isDataChannelFailure(what)) {
    // A failure outside these steps is ignored.
    if (nInitStep_ >= 3 && nInitStep_ <= 5) OnTimeOutAction();
  }
}

void kvxInitObject::OnTimeOutAction() {
  logStep("初始化超时处理");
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
  // A negative time only stops the running timer.
  if (seconds < 0) return;
  // Needs an object owned by a shared_ptr, or shared_from_this throws.
  std::weak_ptr<ns::Object> weak = shared_from_this();
  initTimer_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(seconds), gcd::kOneShot, [this, weak] {
    if (!weak.lock()) return;
    initTimer_.cancel();
    OnTimeOutAction();
  });
}
