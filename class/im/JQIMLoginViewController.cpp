/*
 * Runs the messaging login from the form to the engine's status. A tap on the login button sets up
 * the SDK for the typed account and then binds the user; an empty account goes straight to the
 * binding. The callbacks only handle the loading sign, the tip and the remembered account. Success
 * is announced separately, when the engine reports status 0 to this screen, which listens from
 * viewWillAppear until viewDidDisappear.
 */
#include "JQIMLoginViewController.h"

#include "JQCacheHelper.h"
#include "JQHttpService.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMMainViewController.h"
#include "JQIMManager.h"
#include "chat/JQIMRootViewController.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKManager.h"
#include "dispatch/Queue.h"

namespace {

// Cache key of the last account bound with success; bindEvent() reads it back to fill the field.
constexpr const char* kUserNameKey = "User_Name";

std::optional<std::string> loginAppKey() { return JQIMSDKConfig::shareInstance()->getConfigByKey("appkey"); }

void hideLoading() { JQIMLayerUtils::instance()->showLoading(false); }

}  // namespace

JQIMLoginViewController::~JQIMLoginViewController() { JQIMManager::shareInstance()->unRegisterDelegate(this); }

// The title before the bar first shows the screen: the brokerage's short name.
JQIMLoginViewController::JQIMLoginViewController() {
  navigationItem()->title =
      JQIMSDKConfig::shareInstance()->getConfigByKey("brokerShortName").value_or(std::string("消息登录"));
}

void JQIMLoginViewController::loadView() {
  JQIMBaseViewController::loadView();
  view()->setBackgroundColor(cg::Color::white());
  loginView_ = JQIMLoginView::initWithFrame(view()->bounds());
  loginView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  view()->addSubview(loginView_);
  // Must come after loginView_ is made, since it fills the form's fields and hooks its buttons.
  bindEvent();
}

// With nothing stored, or a stored value that is not text, the account field starts empty.
void JQIMLoginViewController::bindEvent() {
  std::string account;
  if (auto stored = JQCacheHelper::getItemWithKey(ns::Value(std::string(kUserNameKey))))
    if (const std::string* text = stored->ifText()) account = *text;
  loginView_->accountTextField()->setText(account);
  // The saved password is never fetched for display; the login does not read this field.
  loginView_->pwdTextField()->setText("");
  for (const auto& button : {loginView_->registerButton(), loginView_->loginButton()}) {
    button->addTarget(
        this,
        [this](ui::Control& c, const ui::Event*) {
          if (auto* b = dynamic_cast<ui::Button*>(&c)) loginOrRegister(*b);
        },
        ui::ControlEventTouchUpInside);
  }
}

void JQIMLoginViewController::viewWillAppear(bool animated) {
  JQIMBaseViewController::viewWillAppear(animated);
  auto im = JQIMManager::shareInstance();
  // Removing first keeps a single registration even if the screen appears twice without having
  // disappeared between.
  im->unRegisterDelegate(this);
  im->registerDelegate(std::dynamic_pointer_cast<JQIMLoginViewController>(sharedSelf()));
}

void JQIMLoginViewController::viewDidDisappear(bool animated) {
  JQIMBaseViewController::viewDidDisappear(animated);
  JQIMManager::shareInstance()->unRegisterDelegate(this);
}

// One handler for both buttons, told apart by tag. A tag other than 0 opens the message centre and
// returns before any login work: presented as a screen of its own for the "service" app type,
// otherwise pushed, which needs a navigation controller.
void JQIMLoginViewController::loginOrRegister(const ui::Button& sender) {
  view()->endEditing(true);
  const std::string account = loginView_->accountTextField()->text();
  if (sender.tag() != 0) {
    if (JQHttpService::app_type().value_or("") == "service") {
      presentViewController(std::make_shared<JQIMMainViewController>(), true);
    } else if (auto* nav = navigationController()) {
      nav->pushViewController(std::make_shared<JQIMRootViewController>(), true);
    }
    return;
  }
  JQIMLayerUtils::instance()->showLoading(true, std::string("...."));
  // The move to the list waits for the engine's status 0, which the binding's login causes.
  auto bind = [account] {
    const std::optional<std::string> name = account.empty() ? std::nullopt : std::optional<std::string>(account);
    JQIMSDKManager::bindingUser(loginAppKey(), name, [account](int64_t code, const std::string&) {
      gcd::async(gcd::mainQueue(), [code, account] {
        hideLoading();
        // The value comes first and the key second. The account is remembered only after a
        // successful binding, so a failed attempt leaves the earlier one in place.
        if (code == 0) JQCacheHelper::setItem(ns::Value(account), ns::Value(std::string(kUserNameKey)));
      });
    });
  };
  if (account.empty()) {
    bind();
    return;
  }
  // The binding waits for this step to report code 0; any other code ends the attempt with the
  // returned text as a tip.
  JQIMSDKManager::initData(JQIMSDKManager::imUDID(), loginAppKey(), 1, account,
                           [bind](int64_t code, const std::string& text) {
                             gcd::async(gcd::mainQueue(), [bind, code, text] {
                               if (code != 0) {
                                 hideLoading();
                                 JQIMLayerUtils::instance()->showTip(text);
                                 return;
                               }
                               bind();
                             });
                           });
}

// Any status that is not null takes the loading sign away, including codes that show nothing. For
// example, 0 sends the success event, 101 shows its own text, and 104 only hides the sign.
void JQIMLoginViewController::didReceiveServerStatus(const JQIMStatusRef& status) {
  if (!status) return;
  hideLoading();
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

// The logout event counts as handled even when there is no navigation controller to go back in.
bool JQIMLoginViewController::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMLoginOutEvent") {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
  }
  // The leading :: is needed: without it the name would find this member, which takes two
  // arguments, and not the free function.
  return ::routerEventWithName(*this, name, userInfo);
}
