#include "kvxRZRQChangePWView.h"

#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "kvxAccountKind.h"
#include "kvxAppRoutes.h"
#include "kvxRouterSupport.h"
#include "kvxUIVCBaseView.h"
#include "ui/ViewController.h"

std::shared_ptr<kvxRZRQChangePWView> kvxRZRQChangePWView::make() {
  auto form = std::shared_ptr<kvxRZRQChangePWView>(new kvxRZRQChangePWView());
  Register(form);
  return form;
}

void kvxRZRQChangePWView::OnSetPicker(int64_t) {
  ayPWData = {"信用交易密码"};
  ayPWType = {"2"};
  auto config = KVXCSystermConfig::currentShareClass();
  if (!config || config->bSupportChangeFundPW()) {
    ayPWData.push_back("信用资金密码");
    ayPWType.push_back("1");
  }
  nPWType = 2;
  if (kvxTableView) kvxTableView->setComBoxData(ayPWData, ayPWData, 0, 1000);
}

void kvxRZRQChangePWView::OnChangePW() {
  if (ChangeOutstanding() || !CheckInputPW()) return;
  SendChange("432", nPWType == 1 ? "1" : "2", ns::Dictionary{{"tokentype", "1"}});
}

void kvxRZRQChangePWView::OnNeedLoginOut(int64_t) {
  bool creditScreen = kvxAccountKindOf(nMsgType) == kvxAccountKind::Credit;
  if (creditScreen) {
    SetOutCurLoginAccount(1);
    SetOutCurLoginAccount(9);
  } else {
    SetOutCurLoginAccount(0);
  }
  if (kvxIsPadIdiom()) {
    kvxChangePWFirstTab();
    return;
  }
  if (auto nav = kvxCurrentNavController()) nav->popToRootViewControllerAnimated(false);
  if (creditScreen) KVXUIBaseVCMsg::OnMsg(3921, ns::Value(), ns::Value());
}
