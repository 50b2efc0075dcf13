#pragma once
// The topic subscription screen as far as the module's other screens open it: made for a
// host and a user id, which it stores under "ZK_SaveUIDKey" (every later request of the
// subscription model carries it), with the module's bar titled "订阅" and a back button.
// Its hot-topic and subscribed-topic pages come with the subscription screen's own work.
//
//   navigationController->pushViewController(ZRLSubscribeController::shareVCWithZRLDelegate(host, uid), true);
#include <memory>
#include <string>

#include "ZRLDelegate.h"
#include "ui/Controls.h"
#include "ui/ViewController.h"

class ZRLSubscribeController : public ui::ViewController {
 public:
  std::string className() const override { return "ZRLSubscribeController"; }
  static std::shared_ptr<ZRLSubscribeController> shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate,
                                                                       const std::string& UserID);
  std::shared_ptr<ZRLDelegate> zrlDelegate() const { return zrlDelegate_.lock(); }
  void setZrlDelegate(std::weak_ptr<ZRLDelegate> d) { zrlDelegate_ = std::move(d); }

  void back(ui::Control& sender);
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

 private:
  std::weak_ptr<ZRLDelegate> zrlDelegate_;
};
