#include "JQIMLoginViewController.h"

#include "JQIMLayerUtils.h"
#include "JQIMManager.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKManager.h"
#include "dispatch/Queue.h"

JQIMLoginViewController::~JQIMLoginViewController() { JQIMManager::shareInstance()->unRegisterDelegate(this); }

void JQIMLoginViewController::loadView() {
  JQIMBaseViewController::loadView();
  navigationItem()->title = "消息登录";
  view()->setBackgroundColor(cg::Color::white());
  tip_ = std::make_shared<ui::Label>();
  tip_->setText("您已退出消息服务");
  tip_->setFont(cg::Font::systemFont(15));
  tip_->setTextColor(cg::Color::gray());
  tip_->setTextAlignment(cg::TextAlignment::Center);
  loginButton_ = std::make_shared<ui::Button>();
  loginButton_->setTag(0);
  loginButton_->setTitle("登录", ui::ControlStateNormal);
  loginButton_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  loginButton_->setBackgroundColor(cg::Color::rgb255(0x26, 0x7b, 0xe0));
  loginButton_->layer()->setCornerRadius(5);
  loginButton_->addTarget(this, [this](ui::Control&, const ui::Event*) { loginOrRegister(); },
                          ui::ControlEventTouchUpInside);
  view()->addSubview(tip_);
  view()->addSubview(loginButton_);
}

void JQIMLoginViewController::viewWillLayoutSubviews() {
  const double w = view()->bounds().width();
  tip_->setFrame({20, 80, w - 40, 24});
  loginButton_->setFrame({20, 130, w - 40, 44});
}

void JQIMLoginViewController::viewWillAppear(bool animated) {
  JQIMBaseViewController::viewWillAppear(animated);
  auto im = JQIMManager::shareInstance();
  im->unRegisterDelegate(this);
  im->registerDelegate(std::dynamic_pointer_cast<JQIMLoginViewController>(sharedSelf()));
}

void JQIMLoginViewController::viewDidDisappear(bool animated) {
  JQIMBaseViewController::viewDidDisappear(animated);
  JQIMManager::shareInstance()->unRegisterDelegate(this);
}

void JQIMLoginViewController::loginOrRegister() {
  view()->endEditing(true);
  JQIMLayerUtils::instance()->showLoading(true, std::string("...."));
  // The guest account; the move to the list waits for the engine's status 0.
  JQIMSDKManager::bindingUser(JQIMSDKConfig::shareInstance()->getConfigByKey("appkey"), std::nullopt,
                              [](int64_t, const std::string&) {
                                gcd::async(gcd::mainQueue(), [] { JQIMLayerUtils::instance()->showLoading(false); });
                              });
}

void JQIMLoginViewController::didReceiveServerStatus(const JQIMStatusRef& status) {
  if (!status) return;
  JQIMLayerUtils::instance()->showLoading(false);
  switch (status->statusCode()) {
    case 0:
      JQIMRouterEvent(*view(), "JQIMLoginSucEvent");
      break;
    case 100: case 101: case 102: case 103: case 108: case 109: case 110: case 111:
      JQIMLayerUtils::instance()->showTip(status->statusInfo().value_or(""));
      break;
    default:
      break;
  }
}

bool JQIMLoginViewController::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMLoginOutEvent") {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
  }
  return ::routerEventWithName(*this, name, userInfo);
}
