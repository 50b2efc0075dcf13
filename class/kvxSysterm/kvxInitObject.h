#pragma once
// The start-up steps without a screen: load balancing, the channels, the market menu (10 s
// at most, tried once), the home-page and address steps (no requests), then the hand-over
// to the application object (or only the end of its start-up flag). The steps advance on
// "KVX_OnInitFinish"; a connection failure of a data channel during the menu, home-page or
// address step ends that step as its time-out does. Main queue only; the step timer runs on
// the dispatch clock.
//
//   auto init = std::make_shared<kvxInitObject>();
//   init->OpenInit(true);          // later: KVXAppObj::kvxAppObjCallAppViewControl()
#include <cstdint>
#include <memory>
#include <string>

#include "dispatch/Timer.h"
#include "foundation/Value.h"
#include "kvxInitSteps.h"
#include "kvxSocketDataDelegate.h"

class kvxInitObject : public ns::Object, public kvxSocketDataDelegate, public kvxInitSteps {
 public:
  kvxInitObject();
  ~kvxInitObject() override;
  std::string className() const override { return "kvxInitObject"; }

  void OpenInit(bool balance) { OpenInit(balance, true); }
  void OpenInit(bool balance, bool callBack);
  void OnFinishAction(const ns::Value& object);
  void OnTimeOutAction();
  void setupInitTimerWithTimeout(double seconds);

  bool bCallBack() const { return bCallBack_; }

 private:
  void OnJhInit();
  void OnJHFinish();
  void doRequestMarket();
  void doDownloadHomePage();
  void doRequestUrl();
  void OnFinish();
  bool bCallBack_ = true;
  gcd::TimerSource initTimer_;
};
