#include "JQIMMainViewController.h"

#include "JQIMAccountTableViewController.h"
#include "chat/JQIMChatScreens.h"
#include "chat/JQIMConverseViewController.h"
#include "JQIMHelper.h"
#include "JQIMManager.h"
#include "JQIMNotificationCenter.h"
#include "JQIMPacketListController.h"
#include "chat/JQIMRouterEvent.h"
#include "JQIMSDKHelper.h"
#include "JQIMSourceHelper.h"

JQIMMainViewController::JQIMMainViewController() = default;

JQIMMainViewController::~JQIMMainViewController() { JQIMManager::shareInstance()->unRegisterDelegate(this); }

void JQIMMainViewController::loadView() {
  ui::ViewController::loadView();
  view()->setBackgroundColor(cg::Color::white());
  setupSubviews();
}

void JQIMMainViewController::setupSubviews() {
  tabBarCtl_ = std::make_shared<ui::TabBarController>();
  converse_ = std::make_shared<JQIMConverseViewController>();
  converseNav_ = std::make_shared<ui::NavigationController>(converse_);
  friendgroup_ = std::make_shared<JQIMPacketListController>();
  friendgroupNav_ = std::make_shared<ui::NavigationController>(friendgroup_);
  set_ = std::make_shared<JQIMAccountTableViewController>();
  setNav_ = std::make_shared<ui::NavigationController>(set_);
  struct Tab {
    std::shared_ptr<ui::NavigationController> nav;
    const char *title, *image, *selected;
  };
  // The settings tab has one picture for both states.
  const Tab tabs[] = {{converseNav_, "消息", "im_icon_converse_unselect", "im_icon_converse_select"},
                      {friendgroupNav_, "联系人", "im_icon_friend_unselect", "im_icon_friend_select"},
                      {setNav_, "设置", "im_icon_set_select", "im_icon_set_select"}};
  std::vector<ui::ViewControllerPtr> controllers;
  for (const auto& tab : tabs) {
    JQIMSetNavStyle(*tab.nav);
    tab.nav->setTabBarItem(std::make_shared<ui::TabBarItem>(tab.title, JQIMSourceHelper::getImage(tab.image),
                                                             JQIMSourceHelper::getImage(tab.selected)));
    controllers.push_back(tab.nav);
  }
  setNav_->view()->setAutoresizingMask(ui::FlexibleHeight);
  tabBarCtl_->setViewControllers(controllers);
  tabBarCtl_->tabBar()->selectedTintColor = JQIMThemeColor();
  addChildViewController(tabBarCtl_);
  tabBarCtl_->view()->setFrame(view()->bounds());
  view()->addSubview(tabBarCtl_->view());
  tabBarCtl_->didMoveToParentViewController(this);
  loading_ = std::make_shared<ui::Label>();
  loading_->setTextAlignment(cg::TextAlignment::Center);
  loading_->setTextColor(cg::Color::white());
  loading_->setBackgroundColor(cg::Color::white(0, 0.7));
  loading_->setFont(cg::Font::systemFont(15));
  loading_->layer()->setCornerRadius(8);
  loading_->setClipsToBounds(true);
  loading_->setHidden(true);
  view()->addSubview(loading_);
}

void JQIMMainViewController::viewWillLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  tabBarCtl_->view()->setFrame(b);
  loading_->setFrame({b.width() / 2 - 80, b.height() / 2 - 30, 160, 60});
}

void JQIMMainViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto im = JQIMManager::shareInstance();
  if (im->isConnect()) return;
  im->loginWithUserName(JQIMSDKHelper::getLoginUserName().value_or(""),
                        JQIMSDKHelper::getLoginUserPassword().value_or(""), [](const JQIMResultVoRef&) {});
  showLoading("自动登录中...");
}

void JQIMMainViewController::showLoading(const std::string& text) {
  if (!loading_) return;
  loading_->setText(text);
  loading_->setHidden(text.empty());
}

void JQIMMainViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Pushed by the host: its tabs' bars take the place of the host's bar.
  if (auto* holder = navigationController()) holder->setNavigationBarHidden(true, animated);
  auto im = JQIMManager::shareInstance();
  im->unRegisterDelegate(this);
  im->registerDelegate(std::dynamic_pointer_cast<JQIMManagerDelegate>(sharedSelf()));
  listening_ = true;
}

void JQIMMainViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (auto* holder = navigationController()) holder->setNavigationBarHidden(false, animated);
  JQIMManager::shareInstance()->unRegisterDelegate(this);
  listening_ = false;
}

bool JQIMMainViewController::respondsTo(JQIMListenerOp op) const {
  return op == JQIMListenerOp::didReceiveServerStatus || op == JQIMListenerOp::didReceiveMessage;
}

void JQIMMainViewController::didReceiveServerStatus(const JQIMStatusRef& status) {
  if (!status) return;
  showLoading("");
  const int64_t code = status->statusCode();
  std::string button;
  auto im = JQIMManager::shareInstance();
  switch (code) {
    case 0: im->roomImpl()->getGroupList(); return;
    case 100:
    case 102:
    case 103:
    case 111: button = "重新连接"; break;
    case 101: button = "重新验证"; break;
    case 107: button = "重新登录"; break;
    case 108:
      if (!im->isConnect()) button = "重新连接";
      break;
    default: break;
  }
  if (button.empty() || alert_) return;
  alert_ = ui::AlertController::alertControllerWithTitle("提示", status->statusInfo().value_or(""),
                                                         ui::AlertControllerStyle::Alert);
  std::weak_ptr<JQIMMainViewController> weak = std::dynamic_pointer_cast<JQIMMainViewController>(sharedSelf());
  alert_->addAction(ui::AlertAction::actionWithTitle("退出", ui::AlertActionStyle::Cancel, [weak](ui::AlertAction&) {
    if (auto self = weak.lock()) self->alertButton(0);
  }));
  alert_->addAction(ui::AlertAction::actionWithTitle(button, ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
    if (auto self = weak.lock()) self->alertButton(1);
  }));
  presentViewController(alert_, true);
}

void JQIMMainViewController::alertButton(size_t index) {
  if (index == 0) {
    JQIMRouterEvent(*this, "JQIMLoginOutEvent");
  } else {
    showLoading("正在重连...");
    JQIMManager::shareInstance()->loginWithUserName(JQIMSDKHelper::getLoginUserName().value_or(""),
                                                    JQIMSDKHelper::getLoginUserPassword().value_or(""));
  }
  alert_.reset();
}

std::string JQIMMainViewController::previewText(const JQIMMessage& msg) {
  switch (msg.type()) {
    case 1: return "[图片]";
    case 3: return "[语音]";
    case 4: return "[位置]";
    case 2: return "[视频]";
    case 5: return "[文件]";
    default: return JQIMHelper::filterMessage(msg.text().value_or(""));
  }
}

void JQIMMainViewController::didReceiveMessage(const JQIMMessageRef& msg) {
  if (!msg || !listening_) return;
  JQIMNotificationCenter::shareInstance()->postLocalNotification(msg->senderName().value_or(""), previewText(*msg), {});
}
