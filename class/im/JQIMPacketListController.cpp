/*
 * Feeds the friend-group list from three sources: the stored groups, the server's reply on each
 * appearance, and the engine's reports while the screen is visible. The last two go through
 * showGroups(), which sorts the members, rebuilds the entries and marks the screen as fetched, so
 * that a late stored result cannot replace newer data. The open or closed state of the groups
 * lives in one dictionary shared with the list view, read from the user defaults on first use and
 * written back when the screen disappears. Taps in the list arrive as named router events.
 */
#include "JQIMPacketListController.h"

#include "chat/JQIMChatScreens.h"
#include "chat/JQIMChatViewController.h"
#include "JQIMFriendAddViewController.h"
#include "JQIMManager.h"
#include "JQIMPacketManageController.h"
#include "JQIMPersonalInfomationController.h"
#include "JQIMSDKHelper.h"
#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"
#include "foundation/UserDefaults.h"

JQIMPacketListController::JQIMPacketListController() {
  navigationItem()->title = "好友";
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("");
  // The ways to the own profile and to adding friends from the contacts tab.
  navigationItem()->setRightBarButtonItem(JQIMBarItem("我的", [this](ui::BarButtonItem&) { personInformation(); }));
  auto add = ui::BarButtonItem::withImage(JQIMSourceHelper::getImage("im_icon_jia"), [this](ui::BarButtonItem&) {
    auto screen = std::make_shared<JQIMFriendAddViewController>();
    screen->hidesBottomBarWhenPushed = true;
    if (auto* nav = navigationController()) nav->pushViewController(screen, true);
  });
  add->tintColor = cg::Color::white();
  navigationItem()->setLeftBarButtonItem(add);
}

// The login user is read at the tap, so the profile opens with the record current at that moment.
void JQIMPacketListController::personInformation() {
  auto profile = std::make_shared<JQIMPersonalInfomationController>();
  profile->setUser(JQIMManager::shareInstance()->loginUser());
  profile->setIsSelf(true);
  profile->hidesBottomBarWhenPushed = true;
  if (auto* nav = navigationController()) nav->pushViewController(profile, true);
}

// Unregisters by raw pointer, since no shared pointer to the object can be obtained any more
// during destruction.
JQIMPacketListController::~JQIMPacketListController() { JQIMManager::shareInstance()->unRegisterDelegate(this); }

// The user name in front keeps accounts on one device apart: "anna" gives "annaJQIMPacketStatus".
// Without a login user the key is the bare suffix.
std::string JQIMPacketListController::statusKey() {
  return JQIMSDKHelper::getLoginUserName().value_or("") + "JQIMPacketStatus";
}

std::string JQIMPacketListController::existKey() {
  return JQIMSDKHelper::getLoginUserName().value_or("") + "JQIMPacketListExist";
}

// Loaded once; later calls return the same dictionary, or an empty one if nothing was stored. The
// list view receives this very object through setDataGroups(), so it must not be replaced by a
// copy, or saveStatus() would write a different one from the view's.
const JQIMPacketStatusMap& JQIMPacketListController::statusDic() {
  if (!statusDic_) {
    auto stored = ns::UserDefaults::standardUserDefaults()->dictionaryForKey(statusKey());
    statusDic_ = std::make_shared<ns::Dictionary>(stored.value_or(ns::Dictionary{}));
  }
  return statusDic_;
}

void JQIMPacketListController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  if (auto* nav = navigationController()) nav->navigationBar()->setTintColor(cg::Color::white());
}

void JQIMPacketListController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  packetListView_ = std::make_shared<JQIMPacketListView>(view()->bounds());
  packetListView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  addCssClass(packetListView_, ".IMBground");
  view()->addSubview(packetListView_);
  layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  // dataSource_ may still be empty here; the call gives the view its status dictionary before any
  // groups arrive.
  packetListView_->setDataGroups(dataSource_, statusDic());
  // The stored groups, members in their stored order.
  std::weak_ptr<JQIMPacketListController> weak = std::dynamic_pointer_cast<JQIMPacketListController>(sharedSelf());
  // The query answers later through the callback, which holds the controller weakly so that a
  // closed screen is not kept alive.
  if (auto groups = JQIMManager::shareInstance()->friendGroups())
    groups->asyncQueryHistoryFriendGroup([weak](const JQIMUserGroupList& stored) {
      auto self = weak.lock();
      // The server's groups may have come first: they are newer.
      if (!self || self->fetched_) return;
      for (const auto& g : stored)
        if (g) self->dataSource_.push_back(self->datasourceWithUserGroup(g));
      self->packetListView_->setDataGroups(self->dataSource_, self->statusDic());
    });
}

void JQIMPacketListController::viewWillLayoutSubviews() {
  if (packetListView_) packetListView_->setFrame(view()->bounds());
}

void JQIMPacketListController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  auto im = JQIMManager::shareInstance();
  // Unregistering first keeps a single registration however often the screen appears.
  im->unRegisterDelegate(this);
  im->registerDelegate(std::dynamic_pointer_cast<JQIMManagerDelegate>(sharedSelf()));
  auto defaults = ns::UserDefaults::standardUserDefaults();
  // The flag is set after the first successful reply, so later appearances refresh the list
  // without a loading layer.
  if (!defaults->boolForKey(existKey())) {
    layerUtils_->showLoading(true);
    loadingShown_ = true;
  }
  std::weak_ptr<JQIMPacketListController> weak = std::dynamic_pointer_cast<JQIMPacketListController>(sharedSelf());
  im->queryUserPacketDetailInfo([weak](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (!self || !r) return;
    if (r->errorNo != 0) {
      self->layerUtils_->showLoading(false);
      self->loadingShown_ = false;
      JQIMLayerUtils::instance()->showTip(r->errorInfo.value_or(""));
      return;
    }
    if (self->loadingShown_) {
      self->layerUtils_->showLoading(false);
      self->loadingShown_ = false;
    }
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // Written only on success: after a failed first request the next appearance shows the loading
    // layer again.
    defaults->setObject(ns::Value(true), existKey());
    defaults->synchronize();
    JQIMUserGroupList groups;
    // Results that are not an array leave the list empty, and rows that are not groups are
    // skipped; showGroups() then replaces what was on screen.
    if (const ns::Array* rows = r->results.ifArray())
      for (const auto& v : *rows)
        if (auto g = v.objectAs<JQIMUserGroup>()) groups.push_back(g);
    self->showGroups(groups);
  });
}

// Ends the engine's reports while the screen is out of sight; viewWillAppear() registers again and
// asks for the current groups.
void JQIMPacketListController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  JQIMManager::shareInstance()->unRegisterDelegate(this);
  saveStatus();
}

void JQIMPacketListController::saveStatus() {
  auto defaults = ns::UserDefaults::standardUserDefaults();
  // Goes through statusDic() and not the field, which is null until its first use.
  defaults->setObject(ns::Value(*statusDic()), statusKey());
  defaults->synchronize();
}

void JQIMPacketListController::didReceiveFriendGroupList(const JQIMUserGroupList& groups) { showGroups(groups); }

// Common end of the server's reply and the engine's reports. The entries are new each time, yet a
// group keeps its open state because datasourceWithUserGroup() looks it up by group id.
void JQIMPacketListController::showGroups(const JQIMUserGroupList& groups) {
  fetched_ = true;
  std::vector<JQIMPacketGroupEntryRef> entries;
  for (const auto& g : groups) {
    if (!g) continue;
    sortoutOnlineUsers(g->users());
    entries.push_back(datasourceWithUserGroup(g));
  }
  // Has to copy before the next line moves the entries away.
  dataSource_ = entries;
  if (packetListView_) packetListView_->setDataGroups(std::move(entries), statusDic());
}

// Splits into two lists and joins them again, which keeps the order within each part: A offline, B
// online, C offline, D online becomes B, D, A, C. Null users count as not online. The caller's
// vector itself is changed, so showGroups() reorders the members inside the group.
std::vector<std::shared_ptr<JQIMUser>>& JQIMPacketListController::sortoutOnlineUsers(
    std::vector<std::shared_ptr<JQIMUser>>& users) {
  std::vector<std::shared_ptr<JQIMUser>> online, others;
  for (auto& u : users) (u && u->onlineState() == "available" ? online : others).push_back(u);
  users.clear();
  users.insert(users.end(), online.begin(), online.end());
  users.insert(users.end(), others.begin(), others.end());
  return users;
}

JQIMPacketGroupEntryRef JQIMPacketListController::datasourceWithUserGroup(const std::shared_ptr<JQIMUserGroup>& group) {
  auto entry = std::make_shared<JQIMPacketGroupEntry>();
  entry->data = group;
  // find() gives a pointer that is null for a group without a stored state. Such a group starts
  // closed, as does one stored as 0; any other number opens it.
  const ns::Value* state = group ? statusDic()->find(group->groupId()) : nullptr;
  entry->expanded = state && state->integerValue() != 0 ? 1 : 0;
  return entry;
}

// Returning true means the event was handled here. A friend click without a user record or a
// navigation controller also counts as handled and opens nothing.
bool JQIMPacketListController::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMPacketFriendClickEvent") {
    auto user = userInfo.objectAs<JQIMUser>();
    auto* nav = navigationController();
    if (!user || !nav) return true;
    auto chat = std::make_shared<JQIMChatViewController>();
    chat->setUser(user);
    chat->hidesBottomBarWhenPushed = true;
    nav->pushViewController(chat, true);
    return true;
  }
  if (name == "JQIMPacketManageEvent") {
    auto manage = std::make_shared<JQIMPacketManageController>();
    // Takes the groups out of their entries as shared pointers, so the management screen gets the
    // same group objects in the list's order.
    std::vector<std::shared_ptr<JQIMUserGroup>> groups;
    for (const auto& e : dataSource_)
      if (e && e->data) groups.push_back(e->data);
    manage->setFriendGroups(std::move(groups));
    presentViewController(std::make_shared<ui::NavigationController>(manage), true);
    return true;
  }
  // The leading :: picks the free function; without it the name would refer to this method.
  return ::routerEventWithName(*this, name, userInfo);
}
