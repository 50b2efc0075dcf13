#include "kvxUITradeLogindViewController.h"

#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "kvxAppRoutes.h"
#include "kvxMoblieStockComm.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxTradeLoginView.h"
#include "kvxUIAddAccountViewController.h"

std::string kvxUITradeLogindViewController::TitleOfLoginType(int64_t loginType) {
  if (loginType == 8) return "个股期权登录";
  if (loginType == 1) return "融资融券登录";
  return "交易登录";
}

// The channel holds its receivers: the form leaves it with its screen.
kvxUITradeLogindViewController::~kvxUITradeLogindViewController() {
  if (pLoginView)
    if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(pLoginView);
}

void kvxUITradeLogindViewController::setMsgID(int64_t msg, ns::Value info, ns::Value lParam) {
  msg_ = msg;
  info_ = std::move(info);
  lParam_ = std::move(lParam);
  if (pLoginView) pLoginView->setMsgID(msg_, info_, lParam_);
}

void kvxUITradeLogindViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  if (pLoginView) pLoginView->OnRefreshData();
}

void kvxUITradeLogindViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  LoadLayoutView();
  if (pLoginView) pLoginView->refreshWhenAppear();
}

void kvxUITradeLogindViewController::LoadLayoutView() {
  if (!kvxBaseView()) return;
  if (nLoginType == 8 || nLoginType == 1) setNWebTitleType(nLoginType);
  setTitle(TitleOfLoginType(nLoginType));
  onSetKvxTitleView(TitleOfLoginType(nLoginType), 4097);
  cg::Rect r = kvxBounds();
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  r.origin.y += titleH;
  r.size.height = std::max(0.0, r.size.height - titleH);
  if (!pLoginView) {
    pLoginView = kvxTradeLoginView::make();
    pLoginView->delegate = std::dynamic_pointer_cast<kvxBaseTradeViewDelegate>(shared_from_this());
    pLoginView->nLoginType = nLoginType;
    pLoginView->nMsgType = 10401;
    pLoginView->setMsgID(msg_, info_, lParam_);
    kvxBaseView()->addSubview(pLoginView);
  }
  pLoginView->setFrame(r);
  if (kvxTitleView()) kvxBaseView()->bringSubviewToFront(kvxTitleView().get());
}

void kvxUITradeLogindViewController::OnMenuOK() {
  if (pLoginView) pLoginView->OnLogin();
}

void kvxUITradeLogindViewController::OnToolbarMenuClick(ui::Button& button) {
  auto config = KVXCSystermConfig::currentShareClass();
  if (!config || !config->bShowbottomTool()) return;
  if (pLoginView && pLoginView->OnToolbarMenuClick(button.tag())) return;
  if (button.tag() == 6819) {
    if (auto nav = kvxCurrentNavController()) nav->popViewControllerAnimated(true);
    return;
  }
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

void kvxRegisterTradeLoginScreens() {
  const char* cls = "kvxUITradeLogindViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<kvxUITradeLogindViewController>(); });
  kvxRegisterSelector(cls, "setNLoginType:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxUITradeLogindViewController&>(self).setNLoginType(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setKvxDelegate:", [](ns::Object&, const ns::Array&) { return ns::Value(); });
  kvxRegisterSelector(cls, "setMsgID:MsgInfo:LPARAM:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxUITradeLogindViewController&>(self).setMsgID(a.empty() ? -1 : a[0].integerValue(),
                                                                a.size() > 1 ? a[1] : ns::Value(),
                                                                a.size() > 2 ? a[2] : ns::Value());
    return ns::Value();
  });
  kvxRegisterAddAccountScreen();
}
