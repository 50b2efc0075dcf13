#pragma once
// The order withdraw screen of the ordinary account: the title, today's orders (or the
// withdrawable ones) in a kvxTradeWithDrawView and the bottom bar "详细", "刷新", "撤单". The
// list does the requests and the withdraw; the screen routes the buttons and the row
// detail's previous/next to it. The router reuses an open one and only asks its list again.
//
//   auto vc = std::make_shared<kvxUITradeWithDrawViewController>();
//   vc->setNMsgType(12341);
//   nav->pushViewController(vc, true);
#include <memory>
#include <string>

#include "KVXUIBaseViewController.h"
#include "kvxBaseTradeView.h"

class kvxTradeWithDrawView;

class kvxUITradeWithDrawViewController : public KVXUIBaseViewController, public kvxBaseTradeViewDelegate {
 public:
  std::string className() const override { return "kvxUITradeWithDrawViewController"; }
  ~kvxUITradeWithDrawViewController() override;

  // The title of a message number: the configured one, else the built-in one.
  static std::string TitleOf(int64_t msg);

  void viewDidLoad() override;
  void LoadLayoutView() override;
  void OnToolbarMenuClick(ui::Button& button) override;
  void OnBtnNextStock(ui::Button& button) override;
  void OnBtnPreStock(ui::Button& button) override;

  std::shared_ptr<kvxTradeWithDrawView> pWithDrawView;
};

void kvxRegisterTradeQueryScreens();
