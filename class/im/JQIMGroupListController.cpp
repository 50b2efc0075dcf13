/*
 * Fills the group list from two sources, the local store and then the server, and turns the list's
 * router events into pushed screens. viewWillAppear registers the listener, shows the stored
 * groups and sends the query; the answer comes back through didReceiveGroupList. A ban or a
 * dissolved group only sends the query again, so the rows change when that answer arrives.
 */
#include "JQIMGroupListController.h"

#include "JQIMGroupCreateController.h"
#include "JQIMGroupSearchController.h"
#include "JQIMManager.h"
#include "chat/JQIMRoomChatViewController.h"
#include "JQViewTheme.h"

JQIMGroupListController::JQIMGroupListController() {
  navigationItem()->title = "群组";
  // The content starts under the bar.
  edgesForExtendedLayout = ui::RectEdgeNone;
  // Screens pushed from here show only the arrow.
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("", nullptr);
}

// Unregisters by raw pointer, since a shared_ptr to this object can no longer be had during
// destruction.
JQIMGroupListController::~JQIMGroupListController() { JQIMManager::shareInstance()->unRegisterDelegate(this); }

void JQIMGroupListController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  if (auto* nav = navigationController()) nav->navigationBar()->setTintColor(cg::Color::white());
  view()->addSubview(groupListView());
  addCssClass(view(), ".IMBground");
}

const std::shared_ptr<JQIMGroupListView>& JQIMGroupListController::groupListView() {
  if (!groupListView_) groupListView_ = JQIMGroupListView::initWithFrame(view()->bounds());
  return groupListView_;
}

void JQIMGroupListController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  auto im = JQIMManager::shareInstance();
  // Out and in again: registered exactly once however often the screen appears.
  im->unRegisterDelegate(this);
  im->registerDelegate(std::dynamic_pointer_cast<JQIMGroupListController>(sharedSelf()));
  groupsArray_ = im->roomImpl()->queryHistoryGroupList();
  groupListView()->setGroupsArray(groupsArray_);
  // Asked last, when the listener is registered and the stored groups are shown: an answer that
  // comes at once is heard, and the older stored list does not overwrite it.
  im->roomImpl()->getGroupList();
}

// Names the reports handled below; a new handler needs its op added here too.
bool JQIMGroupListController::respondsTo(JQIMListenerOp op) const {
  return op == JQIMListenerOp::didReceiveGroupList || op == JQIMListenerOp::didReceiveBeBanFromGroup ||
         op == JQIMListenerOp::didReceiveGroupDestroy;
}

// Goes to the view only. groupsArray_ keeps the stored groups read at the last appearance.
void JQIMGroupListController::didReceiveGroupList(const JQIMRoomList& groups) { groupListView()->setGroupsArray(groups); }

void JQIMGroupListController::didReceiveBeBanFromGroup(const JQIMRoomRef&) {
  JQIMManager::shareInstance()->roomImpl()->getGroupList();
}

void JQIMGroupListController::didReceiveGroupDestroy(const JQIMRoomRef&) {
  JQIMManager::shareInstance()->roomImpl()->getGroupList();
}

void JQIMGroupListController::push(const ui::ViewControllerPtr& vc) {
  if (auto* nav = navigationController()) nav->pushViewController(vc, true);
}

bool JQIMGroupListController::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMCreateRoomSelectedEvent") {
    push(std::make_shared<JQIMGroupCreateController>());
    return true;
  }
  if (name == "JQIMSearchPublicRoomEvent") {
    push(std::make_shared<JQIMGroupSearchController>());
    return true;
  }
  if (name == "JQIMGroupClickEvent") {
    // A click that carries no room opens nothing, yet still counts as handled and is not passed
    // on.
    if (auto room = userInfo.objectAs<JQIMRoom>()) {
      auto chat = std::make_shared<JQIMRoomChatViewController>();
      chat->setRoom(room);
      push(chat);
    }
    return true;
  }
  // The leading :: picks the free function; inside the class the plain name would find only this
  // method.
  return ::routerEventWithName(*this, name, userInfo);
}
