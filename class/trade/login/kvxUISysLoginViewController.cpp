#include "kvxUISysLoginViewController.h"

#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUserInfoDeal.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxUserData.h"
#include "kvxUserStock.h"

kvxUISysLoginViewController::~kvxUISysLoginViewController() {
  if (pLoginView) pLoginView->Release();
}

void kvxUISysLoginViewController::setMsgID(int64_t msg, ns::Value info, ns::Value lParam) {
  msgID = msg;
  msgInfo = std::move(info);
  msgLParam = std::move(lParam);
}

void kvxUISysLoginViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
  if (!pLoginView) return;
  const std::string stored = kvxUserData::getShareClass()->nsMobileCode();
  if (ns::utf16Length(stored) > 10 && !nLevel2Login && isNoFirstTime.empty()) {
    pLoginView->setControlEnable(false);
    std::weak_ptr<kvxUISysLoginView> form = pLoginView;
    gcd::after(gcd::seconds(0.2), gcd::mainQueue(), [form] {
      if (auto f = form.lock()) f->OnAutoLogin();
    });
  } else {
    pLoginView->setControlEnable(true);
  }
}

void kvxUISysLoginViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  LoadLayoutView();
}

void kvxUISysLoginViewController::LoadLayoutView() {
  auto base = kvxBaseView();
  if (!base) return;
  onSetKvxTitleView(std::string("手机号码验证"), 4097);
  cg::Rect b = base->bounds();
  double top = kvxTitleView() ? kvxTitleView()->frame().maxY() : 0;
  cg::Rect area(b.origin.x, top, b.size.width, std::max(0.0, b.maxY() - top));
  if (!pLoginView) {
    pLoginView = kvxUISysLoginView::make();
    pLoginView->delegate = std::dynamic_pointer_cast<kvxUISysLoginViewDelegate>(shared_from_this());
    pLoginView->isNoFirstTime = kvxUserData::getShareClass()->nsMobileCode();
    pLoginView->nLevel2Login = nLevel2Login;
    base->addSubview(pLoginView);
  }
  pLoginView->setFrame(area);
}

void kvxUISysLoginViewController::OnToolbarMenuClick(ui::Button& button) {
  if (button.tag() == 6801 && pLoginView) {
    pLoginView->OnLogin();
    return;
  }
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

void kvxUISysLoginViewController::OnReturnBack() {
  if (pLoginView) pLoginView->delegate.reset();
  KVXUIBaseViewController::OnReturnBack();
}

void kvxUISysLoginViewController::OnLoginSucc() {
  if (delegate.isObject() && kvxTell(delegate, "OnDealLoginSuccChangeToNine")) return;
  auto config = KVXCSystermConfig::getShareClass();
  if (config && config->bRegistSucToDownload())
    if (auto shared = kvxUserStock::getShareClass()) shared->Merger(false);
  auto keep = shared_from_this();
  if (auto nav = kvxCurrentNavController()) nav->popViewControllerAnimated(false);
  if (msgID > 0 && !bIsServer) KVXUIBaseVCMsg::OnMsg(msgID, msgInfo, msgLParam);
  if (auto nav = kvxCurrentNavController())
    if (auto top = nav->topViewController(); top && kvxIsKindOfClass(top.get(), "kvxUITradeLogindViewController"))
      kvxTell(top, "onLoginOK");
  if (isRegister) ns::NotificationCenter::defaultCenter().postNotificationName("PLWARegisterSuccess");
}

void kvxUISysLoginViewController::viewDidDisappear(bool animated) {
  KVXUIBaseViewController::viewDidDisappear(animated);
  if (!delegate.isObject()) return;
  ns::Array args{ns::Value(msgID), msgInfo, msgLParam};
  if (KVXUserInfoDeal::IsHaveTradeLogin(KVXUserInfoDeal::kMobileLoginBit))
    kvxTell(delegate, "OnDealLoginSucc:wParam_:lParam_:", args);
  else
    kvxTell(delegate, "OnDealLoginCancel:wParam_:lParam_:", args);
}

namespace {
kvxUISysLoginViewController& kvxSysLoginScreenOf(ns::Object& o) { return static_cast<kvxUISysLoginViewController&>(o); }
bool kvxSysLoginFlag(const ns::Array& a) { return !a.empty() && a[0].integerValue() != 0; }
}  // namespace

void kvxRegisterSysLoginScreens() {
  const char* cls = "kvxUISysLoginViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<kvxUISysLoginViewController>(); });
  kvxRegisterSelector(cls, "setMsgID:MsgInfo:LPARAM:", [](ns::Object& self, const ns::Array& a) {
    kvxSysLoginScreenOf(self).setMsgID(a.empty() ? 0 : a[0].integerValue(), a.size() > 1 ? a[1] : ns::Value(),
                                       a.size() > 2 ? a[2] : ns::Value());
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setDelegate:", [](ns::Object& self, const ns::Array& a) {
    kvxSysLoginScreenOf(self).delegate = a.empty() ? ns::Value() : a[0];
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setBIsServer:", [](ns::Object& self, const ns::Array& a) {
    kvxSysLoginScreenOf(self).bIsServer = kvxSysLoginFlag(a);
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setNLevel2Login:", [](ns::Object& self, const ns::Array& a) {
    kvxSysLoginScreenOf(self).nLevel2Login = kvxSysLoginFlag(a);
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setIsNoFirstTime:", [](ns::Object& self, const ns::Array& a) {
    kvxSysLoginScreenOf(self).isNoFirstTime = a.empty() ? std::string() : a[0].stringValue();
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setIsRegister:", [](ns::Object& self, const ns::Array& a) {
    kvxSysLoginScreenOf(self).isRegister = kvxSysLoginFlag(a);
    return ns::Value();
  });
}
