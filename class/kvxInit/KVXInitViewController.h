#pragma once
// The start-up screen and its step machine: load balancing, the connection data, the
// market menu, two placeholder steps (home page, URL table), the device unique id, and the
// finish, which hands over to the application object once the start-up advertisement is
// over. Each data step is tried once with a time-out and then given up, so start-up never
// hangs on a missing answer; nothing here shows an error or ends the process. Main queue
// only; every time-out runs on the dispatch clock.
//
//   auto screen = std::make_shared<KVXInitViewController>();
//   ui::setRootViewController(*window, screen);
//   screen->OpenInit(true);   // returns after load balancing; the rest follows on answers
//
// Steps: 0 created, 2 balanced, 3 market menu, 4 home page, 5 URL table, 6 unique id,
// 7 finishing, 8 finished.
#include <cstdint>
#include <memory>
#include <string>

#include "dispatch/Timer.h"
#include "kvxInitSteps.h"
#include "kvxInitView.h"
#include "kvxSocketDataDelegate.h"
#include "ui/ViewController.h"

class KVXInitViewController : public ui::ViewController, public kvxSocketDataDelegate, public kvxInitViewDelegate, public kvxInitSteps {
 public:
  KVXInitViewController();
  ~KVXInitViewController() override;
  std::string className() const override { return "KVXInitViewController"; }

  // YES starts with load balancing; NO goes straight to the connection data.
  void OpenInit(bool balance);

  void OnJhInit();
  void OnJHFinish();
  bool doRequestMarket();
  bool doDownloadHomePage();
  bool doRequestUrl();
  bool doRequeUniqueId();
  void OnFinish();
  void OnTimeOutAction();
  void OnInit();
  // The notices of other parts ("KVX_OnInitFinish" with their object).
  void OnFinishAction(const std::string& name, const ns::Value& object);

  void kvxInitViewTimeOut(kvxInitView& view) override;
  void OnADTimeOut(bool countDownEnded) override;
  void OnADURLClick(const std::string& address) override;

  bool bADTimeOut() const { return bADTimeOut_; }
  bool bJHLoop() const { return bJHLoop_; }
  const std::string& nsADURL() const { return nsADURL_; }
  const std::shared_ptr<kvxInitView>& pInitView() const { return pInitView_; }
  // Times the device-token notice was posted (the finish posts it).
  int32_t finishCount() const { return finishCount_; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;
  unsigned supportedInterfaceOrientations() const override;
  bool shouldAutorotate() const override;

 private:
  void setTip(const std::string& text);
  std::shared_ptr<kvxInitView> pInitView_;
  bool bJHLoop_ = false;
  gcd::TimerSource sendTimer_;
  bool bADTimeOut_ = false;
  std::string nsUpdateURL_;
  std::string nsADURL_;
  int32_t finishCount_ = 0;
};
