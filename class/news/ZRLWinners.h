#pragma once
// The host of the dragon-tiger list home inside the brokerage app: it holds the list home
// as a child over its whole view and answers the module's host protocol as the news root
// does. The home is made by name, so this host does not link it: the class operation
// "shareVCWithZRLDelegate:UserID:" of "ZRLWinnersHomeController" with this host (the value
// of the host object itself) and the user's id (ZRLHostUserID). While no such class is
// registered the host shows a placeholder page. Main thread; the bottom bar hides when it
// is pushed and the navigation bar stays hidden (the home draws its own).
//
//   nav->pushViewController(ZRLWinners::shareVC(), true);
#include <memory>
#include <string>

#include "ZRLDelegate.h"
#include "ui/ViewController.h"

class ZRLWinners : public ui::ViewController, public ZRLDelegate {
 public:
  std::string className() const override { return "ZRLWinners"; }
  static std::shared_ptr<ZRLWinners> shareVC();

  ns::Dictionary ZRLDelegate_OperateType(int32_t type, const ns::Dictionary& info) override;
  void goToHQDetailWithStkInfo(const ns::Dictionary& info);

  // The list home, or the placeholder.
  const ui::ViewControllerPtr& homeController() const { return home_; }

  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

 private:
  ui::ViewControllerPtr home_;
};
