#pragma once
// The web page forms of the withdraw and today's-orders entries (the router opens them when
// the menu entry carries a page "url"): the framework web page screen without the title
// bar's fourth button; its 3302 button opens today's orders (from the withdraw page) or the
// past trades (from today's orders); a theme change or kvxRefreshData reloads the page.
//
//   auto vc = kvxMakeScreen("kvxWebTradeWithDrawViewController");
//   kvxSetScreenMsgType(vc, 12340);
//   kvxTell(vc, "setWebURL:", {ns::Value(localUrl)});
#include <cstdint>
#include <string>

#include "kvxWebViewController.h"

class kvxWebTradeWithDrawViewController : public kvxWebViewController {
 public:
  ~kvxWebTradeWithDrawViewController() override;
  std::string className() const override { return "kvxWebTradeWithDrawViewController"; }
  // The router number of the 3302 button for a screen's number; 0 when it has none.
  static int64_t HistoryMessageOf(int64_t msg);

  void viewDidLoad() override;
  void LoadLayoutView() override;
  void OnToolbarMenuClick(ui::Button& button) override;
  void kvxRefreshData();
};

void kvxRegisterWebTradeWithDrawScreen();
