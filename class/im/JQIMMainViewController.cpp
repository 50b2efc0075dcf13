#include "JQIMMainViewController.h"

#include <map>

#include "JQIMChatScreens.h"
#include "JQIMConverseViewController.h"
#include "JQIMManager.h"
#include "JQIMNotificationCenter.h"
#include "JQIMRouterEvent.h"
#include "JQIMSDKHelper.h"
#include "dispatch/Queue.h"
#include "kvxSelector.h"
#include "ui/TableView.h"

namespace {

// The contacts tab until the app has its own: the friend requests, then the friends by
// friend group, from storage, kept current by the engine's reports.
class JQIMMainContactsScreen : public ui::ViewController,
                               public JQIMManagerDelegate,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
 public:
  std::string className() const override { return "JQIMMainContactsScreen"; }
  void loadView() override {
    ui::ViewController::loadView();
    edgesForExtendedLayout = ui::RectEdgeNone;
    navigationItem()->title = "联系人";
    // Made at the view's size: the header titles are laid out for the width the table has then.
    table_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    table_->sectionHeaderHeight = 36;
    view()->addSubview(table_);
  }
  void viewWillLayoutSubviews() override { table_->setFrame(view()->bounds()); }
  void viewWillAppear(bool animated) override {
    ui::ViewController::viewWillAppear(animated);
    auto self = std::dynamic_pointer_cast<JQIMMainContactsScreen>(sharedSelf());
    if (!table_->dataSource()) {
      table_->setDataSource(self);
      table_->setTableDelegate(self);
    }
    auto im = JQIMManager::shareInstance();
    im->unRegisterDelegate(this);
    im->registerDelegate(self);
    reload();
    // The friend groups with their friends come from the server and are stored.
    std::weak_ptr<JQIMMainContactsScreen> weak = self;
    im->queryUserPacketDetailInfo([weak](const JQIMResultVoRef&) {
      gcd::async(gcd::mainQueue(), [weak] {
        if (auto me = weak.lock()) me->reload();
      });
    });
  }
  ~JQIMMainContactsScreen() override { JQIMManager::shareInstance()->unRegisterDelegate(this); }
  bool respondsTo(JQIMListenerOp op) const override {
    return op == JQIMListenerOp::didReceiveNotification || op == JQIMListenerOp::didReceiveFriendList ||
           op == JQIMListenerOp::didReceiveFriendGroupList || op == JQIMListenerOp::didReceiveFriendListChange;
  }
  void didReceiveNotification(const JQIMNotifyRef&) override { reload(); }
  void didReceiveFriendList(const JQIMUserList&) override { reload(); }
  void didReceiveFriendGroupList(const JQIMUserGroupList&) override { reload(); }
  void didReceiveFriendListChange() override { reload(); }

  void reload() {
    sections_.clear();
    auto im = JQIMManager::shareInstance();
    Section requests{"新的朋友", {}};
    for (const auto& n : im->notifyImpl()->queryNotify()) {
      if (!n || !n->title()) continue;
      const std::string reason = n->userInfo() ? n->userInfo()->get("reason").stringValue() : std::string();
      requests.rows.push_back({*n->title(), reason});
    }
    if (requests.rows.empty()) requests.rows.push_back({"暂无新的好友请求", ""});
    sections_.push_back(std::move(requests));
    std::map<std::string, std::vector<Row>> groups;
    for (const auto& u : im->queryHistoryFriend())
      if (u) groups[u->groupName().empty() ? "未分组" : u->groupName()].push_back({JQIMShowName(*u), u->onlineDescription()});
    for (auto& [name, rows] : groups) sections_.push_back({name + "（" + std::to_string(rows.size()) + "）", rows});
    if (table_) table_->reloadData();
  }
  int64_t numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int64_t>(sections_.size()); }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t s) override {
    return s < static_cast<int64_t>(sections_.size()) ? static_cast<int64_t>(sections_[size_t(s)].rows.size()) : 0;
  }
  std::optional<std::string> titleForHeaderInSection(ui::TableView&, int64_t s) override {
    if (s >= static_cast<int64_t>(sections_.size())) return std::nullopt;
    return sections_[size_t(s)].title;
  }
  // The section's title just above its rows.
  ui::ViewPtr viewForHeaderInSection(ui::TableView& t, int64_t s) override {
    auto box = std::make_shared<ui::View>();
    auto label = std::make_shared<ui::Label>(cg::Rect(15, 14, t.bounds().width() - 30, 18));
    label->setText(titleForHeaderInSection(t, s).value_or(""));
    label->setFont(cg::Font::systemFont(13));
    label->setTextColor(cg::Color::white(0.45));
    box->addSubview(label);
    return box;
  }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "");
    if (ip.section < static_cast<int64_t>(sections_.size()) &&
        ip.row < static_cast<int64_t>(sections_[size_t(ip.section)].rows.size())) {
      const Row& row = sections_[size_t(ip.section)].rows[size_t(ip.row)];
      cell->textLabel()->setText(row.title);
      cell->textLabel()->setFont(cg::Font::systemFont(15));
      cell->detailTextLabel()->setText(row.detail);
      cell->detailTextLabel()->setTextColor(cg::Color::rgb255(0x99, 0x99, 0x99));
    }
    return cell;
  }

 private:
  struct Row {
    std::string title, detail;
  };
  struct Section {
    std::string title;
    std::vector<Row> rows;
  };
  std::vector<Section> sections_;
  std::shared_ptr<ui::TableView> table_;
};

// The settings tab until the app has its own: who is logged in.
class JQIMMainSettingsScreen : public ui::ViewController, public ui::TableViewDataSource {
 public:
  std::string className() const override { return "JQIMMainSettingsScreen"; }
  void loadView() override {
    ui::ViewController::loadView();
    edgesForExtendedLayout = ui::RectEdgeNone;
    navigationItem()->title = "设置";
    // Made at the view's size: the header titles are laid out for the width the table has then.
    table_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
    view()->addSubview(table_);
  }
  void viewWillLayoutSubviews() override { table_->setFrame(view()->bounds()); }
  void viewWillAppear(bool animated) override {
    ui::ViewController::viewWillAppear(animated);
    if (!table_->dataSource()) table_->setDataSource(std::dynamic_pointer_cast<JQIMMainSettingsScreen>(sharedSelf()));
    table_->reloadData();
  }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return 2; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1);
    auto im = JQIMManager::shareInstance();
    if (ip.row == 0) {
      cell->textLabel()->setText("当前账号");
      cell->detailTextLabel()->setText(JQIMSDKHelper::getLoginUserName().value_or("未登录"));
    } else {
      cell->textLabel()->setText("连接状态");
      cell->detailTextLabel()->setText(im->isAuthenticate() ? "已登录" : "未连接");
    }
    return cell;
  }

 private:
  std::shared_ptr<ui::TableView> table_;
};

ui::ViewControllerPtr mainTabRoot(const char* className, const std::function<ui::ViewControllerPtr()>& standIn) {
  if (auto vc = kvxCreateObjectAs<ui::ViewController>(className)) return vc;
  return standIn();
}

}  // namespace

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
  friendgroupNav_ = std::make_shared<ui::NavigationController>(
      mainTabRoot("JQIMPacketListController", [] { return std::make_shared<JQIMMainContactsScreen>(); }));
  setNav_ = std::make_shared<ui::NavigationController>(
      mainTabRoot("JQIMAccountTableViewController", [] { return std::make_shared<JQIMMainSettingsScreen>(); }));
  const std::pair<std::shared_ptr<ui::NavigationController>, const char*> tabs[] = {
      {converseNav_, "消息"}, {friendgroupNav_, "联系人"}, {setNav_, "设置"}};
  std::vector<ui::ViewControllerPtr> controllers;
  for (const auto& [nav, title] : tabs) {
    JQIMSetNavStyle(*nav);
    nav->setTabBarItem(std::make_shared<ui::TabBarItem>(title, nullptr));
    controllers.push_back(nav);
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
    default: return msg.text().value_or("");
  }
}

void JQIMMainViewController::didReceiveMessage(const JQIMMessageRef& msg) {
  if (!msg || !listening_) return;
  JQIMNotificationCenter::shareInstance()->postLocalNotification(msg->senderName().value_or(""), previewText(*msg), {});
}
