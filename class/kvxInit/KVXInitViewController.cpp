/*
 * Runs start-up as a chain of numbered steps held in nInitStep_, from the server connection
 * through the market menu and the device identifier to the finish at 8. A step either waits or
 * calls the next one directly. A waiting step is resumed by a KVX_OnInitFinish notification, by
 * the start-up view's timer or by a channel failure, the last two through OnTimeOutAction. The
 * advertisement runs alongside, and the main screens open only once both it and the chain have
 * ended.
 */
#include "KVXInitViewController.h"

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "device/Device.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxPushDataObj.h"
#include "kvxUserStock.h"
#include "ui/Window.h"

namespace {

constexpr const char* kDefaultTitle = "证券行情交易";
constexpr const char* KVX_OnSendDeviceToken = "KVX_OnSendDeviceToken";

}  // namespace

KVXInitViewController::KVXInitViewController() {
  KVXAppObj::getShareInstance();
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [this](const ns::Notification& n) { OnFinishAction(n.name, n.object); }, KVX_OnInitFinish);
}

// The observer captures a bare this, so it must be removed before the object goes.
KVXInitViewController::~KVXInitViewController() {
  sendTimer_.cancel();
  ns::NotificationCenter::defaultCenter().removeObserver(this, KVX_OnInitFinish);
  kvxMoblieStockComm::freeSharejhInstance();
}

// Text set before viewDidLoad has built the start-up view is dropped.
void KVXInitViewController::setTip(const std::string& text) {
  if (pInitView_) pInitView_->setTipText(text);
}

void KVXInitViewController::viewDidLoad() {
  kvxUserStock::readOldVersionUserStock();
  std::string company = KVXCSystermConfig::getShareClass()->strCompanyName();
  setTitle(company.empty() ? std::string(kDefaultTitle) : company);
  ui::Application::shared().setStatusBarHidden(true);
  view()->setBackgroundColor(cg::Color::black());
  if (pInitView_) return;
  pInitView_ = std::make_shared<kvxInitView>(view()->bounds());
  pInitView_->setBackgroundColor(cg::Color::black());
  // shared_from_this needs a shared owner, so this can't move to the constructor.
  pInitView_->setKvxdelegate(std::dynamic_pointer_cast<kvxInitViewDelegate>(shared_from_this()));
  pInitView_->setAlpha(0);
  view()->addSubview(pInitView_);
  pInitView_->setAlpha(1);
  view()->bringSubviewToFront(pInitView_.get());
}

void KVXInitViewController::viewWillDisappear(bool) { ui::Application::shared().setStatusBarHidden(false); }

void KVXInitViewController::viewDidLayoutSubviews() {
  if (pInitView_) pInitView_->setFrame(view()->bounds());
}

unsigned KVXInitViewController::supportedInterfaceOrientations() const { return ui::InterfaceOrientationMaskLandscape; }
bool KVXInitViewController::shouldAutorotate() const { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }

void KVXInitViewController::OpenInit(bool balance) {
  // The view (and with it the start-up view) exists before the first tip.
  view();
  if (balance)
    OnJhInit();
  else
    OnJHFinish();
}

void KVXInitViewController::OnJhInit() {
  nStepCount_ = 0;
  runLoadBalancing([this] { bJHLoop_ = true; });
  OnJHFinish();
}

void KVXInitViewController::OnJHFinish() {
  // Past step 2 the connection is not opened again; the call resumes the current step instead.
  if (nInitStep_ > 2) return OnTimeOutAction();
  bJHLoop_ = false;
  sendTimer_.cancel();
  if (pInitView_) pInitView_->setJumpBtnText();
  nInitStep_ = 2;
  setTip("均衡完成.开始连接服务器...");
  openConnData();
  doRequestMarket();
}

// True means the step waits for an answer or the timer; false means the chain has already moved on
// from here.
bool KVXInitViewController::doRequestMarket() {
  if (nInitStep_ >= 4) {
    OnTimeOutAction();
    return false;
  }
  if (nStepCount_ == 0) {
    logStep("初始化排名列表");
    setTip("正在初始化排名列表数据...");
  }
  if (tryMarketMenu([this] { if (pInitView_) pInitView_->setupInitTimerWithTimeout(1); })) return true;
  doDownloadHomePage();
  return false;
}

// This step and the next send nothing themselves: one call passes through 5 and 6 and reaches the
// identifier request.
bool KVXInitViewController::doDownloadHomePage() {
  nInitStep_ = 5;
  nStepCount_ = 0;
  doRequestUrl();
  return false;
}

bool KVXInitViewController::doRequestUrl() {
  nInitStep_ = 6;
  nStepCount_ = 0;
  doRequeUniqueId();
  return false;
}

bool KVXInitViewController::doRequeUniqueId() {
  if (nInitStep_ >= 7) {
    OnTimeOutAction();
    return false;
  }
  nInitStep_ = 6;
  // The count allows one request. The first call makes it 1, sends and waits; a time-out at step 6
  // calls again, the count becomes 2 and start-up finishes without the identifier. doRequestUrl
  // must zero the count first, or nothing would be sent.
  ++nStepCount_;
  if (nStepCount_ == 1) {
    logStep("请求设备唯一标识url");
    setTip("正在初始化数据...");
    if (pInitView_) pInitView_->setupInitTimerWithTimeout(10);
    kvxPushDataObj::getShareInstance()->kvxRequestUniqueId();
    return true;
  }
  nInitStep_ = 7;
  OnFinish();
  return false;
}

void KVXInitViewController::OnFinish() {
  sendTimer_.cancel();
  // Step 8 makes a repeated finish do nothing, so the advertisement's handlers set 7 before
  // calling here.
  if (nInitStep_ == 8) return;
  nInitStep_ = 7;
  if (pInitView_) pInitView_->endInitTimer();
  nInitStep_ = 8;
  nStepCount_ = 0;
  logStep("均衡和初始化结束");
  ++finishCount_;
  ns::NotificationCenter::defaultCenter().postNotificationName(KVX_OnSendDeviceToken, ns::Value("FinishInit"));
  if (ns::textIntValue(kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey("kvxNeedDownloadUserStock").value_or("")) > 0)
    kvxUserStock::getShareClass()->Merger(false);
  if (!bADTimeOut_) return;  // the advertisement's end finishes again
  // Detached before the hand-over, so the start-up view no longer reports to this controller.
  if (pInitView_) pInitView_->setKvxdelegate(nullptr);
  KVXAppObj::getShareInstance()->kvxAppObjCallAppViewControl(nsADURL_);
}

// Re-enters the current step, whose own count or guard decides whether to go on. Step 1 has no
// action, and step 8 ends in OnFinish's early return.
void KVXInitViewController::OnTimeOutAction() {
  if (pInitView_) pInitView_->endInitTimer();
  logStep("初始化超时处理");
  switch (nInitStep_) {
    case 0: OnInit(); break;
    case 2: OnJHFinish(); break;
    case 3: doRequestMarket(); break;
    case 4: doDownloadHomePage(); break;
    case 5: doRequestUrl(); break;
    case 6: doRequeUniqueId(); break;
    default:
      if (nInitStep_ >= 7) OnFinish();
      break;
  }
}

void KVXInitViewController::OnInit() { setTip("正在初始化数据..."); }

void KVXInitViewController::OnFinishAction(const std::string& name, const ns::Value& object) {
  if (name != KVX_OnInitFinish || !object.isText()) return;
  const std::string what = object.stringValue();
  if (what == "KVXOnInitReportMarketInfo") {
    // The menu's answer (or its time-out, when a silent connection is ended) after its step was
    // given up: a later step that waits goes on waiting, not started over with its time-out.
    if (nInitStep_ >= 4 && nInitStep_ <= 7) return;
    nStepCount_ = 0;
    doDownloadHomePage();
  } else if (what == "KVXOnInitDownloadHomePage") {
    nStepCount_ = 0;
    doRequestUrl();
  } else if (what == "KVXOnInitRequestUrl") {
    nStepCount_ = 0;
    doRequeUniqueId();
  } else if (what == "KVXOnInitReqUniqueId") {
    nStepCount_ = 0;
    OnFinish();
  } else if (what == "KVXOnInitStockCode") {
    OnFinish();
  } else if (isDataChannelFailure(what)) {
    // A failed channel ends the wait early: at step 6 with the request sent, start-up finishes at
    // once instead of waiting for the timer.
    if (nInitStep_ >= 3 && nInitStep_ <= 6) OnTimeOutAction();
  }
}

void KVXInitViewController::kvxInitViewTimeOut(kvxInitView& v) {
  if (&v == pInitView_.get()) OnTimeOutAction();
}

void KVXInitViewController::OnADTimeOut(bool countDownEnded) {
  bADTimeOut_ = true;
  // A countdown that ends at step 6 only leaves the flag set, and OnFinish later opens the main
  // screens itself. At step 8 that finish has already run, so it is repeated here. An end without
  // the countdown doesn't wait for the remaining steps.
  if (countDownEnded && nInitStep_ <= 7) return;
  nInitStep_ = 7;
  OnFinish();
}

void KVXInitViewController::OnADURLClick(const std::string& address) {
  bADTimeOut_ = true;
  nsADURL_ = address;
  // Up to step 2 the address is only kept, and the later finish passes it on.
  if (nInitStep_ <= 2) return;
  nInitStep_ = 7;
  OnFinish();
}
