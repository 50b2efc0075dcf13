#pragma once
// The host of the news module's topic subscription screen inside the brokerage app: it
// holds the subscription screen (ZRLSubscribeController) as a child over its whole view,
// made for this host and the user's id (ZRLHostUserID), and answers the module's host
// protocol as the news root does. Main thread; the bottom bar hides when it is pushed and
// the child draws the bar (the navigation bar stays hidden).
//
//   nav->pushViewController(ZRLSubscribe::shareVC(), true);
#include <memory>
#include <string>

#include "ZRLDelegate.h"
#include "ui/ViewController.h"

class ZRLSubscribeController;

class ZRLSubscribe : public ui::ViewController, public ZRLDelegate {
 public:
  std::string className() const override { return "ZRLSubscribe"; }
  // A new host with its subscription screen already inside.
  static std::shared_ptr<ZRLSubscribe> shareVC();

  ns::Dictionary ZRLDelegate_OperateType(int32_t type, const ns::Dictionary& info) override;
  void goToHQDetailWithStkInfo(const ns::Dictionary& info);

  const std::shared_ptr<ZRLSubscribeController>& subscribeController() const { return subscribe_; }

  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

 private:
  std::shared_ptr<ZRLSubscribeController> subscribe_;
};
