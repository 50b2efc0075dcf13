#pragma once
// The options risk-confirmation page: a web page screen that shows the local page
// "/jy/ggqq/jsd.html" after an options login without the customer's confirmation mark, and
// holds the router message that waited for the login. "进入股票期权" runs the page's
// "GGQQGetInto();"; when the page is done it asks the app to go back (a page link's back
// action), which closes the screen and re-sends the held message. Leaving by the back
// button drops the message and logs the options account out.
//
// Main thread only.
//
//   auto page = std::make_shared<kvxOptionJSDViewController>();
//   page->setMsgID(17603, ns::Value(), ns::Value());
//   page->nHasToolbar = 0;
//   page->setWebURL(kvxlocalHTTPServer::getLocalHttpUrl("/jy/ggqq/jsd.html"));
//   nav->pushViewController(page, true);
#include <cstdint>
#include <string>

#include "foundation/Value.h"
#include "kvxWebViewController.h"

class kvxOptionJSDViewController : public kvxWebViewController {
 public:
  std::string className() const override { return "kvxOptionJSDViewController"; }

  void setMsgID(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  void LoadLayoutView() override;
  void OnEnter();
  void OnReturnBack() override;
  void OnCloseVC();

  int64_t nMsgID = 0;
  ns::Value pMsgInfo;
  ns::Value lParam;
};

void kvxRegisterOptionRiskPage();
