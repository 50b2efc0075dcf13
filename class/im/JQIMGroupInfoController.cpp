/*
 * Runs one group's preview from the details query to the join. viewDidLoad shows the loading
 * indicator and asks the room service; each good answer may replace room_ and goes to the info
 * view's setRoom. A tap on the button climbs back as a named event to routerEventWithName, which
 * calls joinGroup. room_ links the steps: it starts as the search result, and the join rules read
 * whatever the newest answer left there. Call setRoom before the view loads, since the title and
 * the query's id are read from room_ at that time.
 */
#include "JQIMGroupInfoController.h"

#include "JQIMEngineServices.h"
#include "JQIMGroupAuthInfoController.h"
#include "JQIMManager.h"
#include "JQIMSDKHelper.h"

JQIMGroupInfoController::JQIMGroupInfoController() {
  edgesForExtendedLayout = ui::RectEdgeNone;
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("", nullptr);
}

void JQIMGroupInfoController::loadView() {
  ui::ViewController::loadView();
  navigationItem()->title = room_ ? room_->roomName() : "";
  // The bar may show the item already.
  if (navigationItem()->changed) navigationItem()->changed();
}

const std::shared_ptr<JQIMLayerUtils>& JQIMGroupInfoController::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  return layerUtils_;
}

// The superview owns the info view and the controller holds it weakly, so it is added before this
// local pointer goes. A later call finds the same view.
std::shared_ptr<JQIMGroupInfoView> JQIMGroupInfoController::groupInfoView() {
  auto info = groupInfoView_.lock();
  if (!info) {
    info = JQIMGroupInfoView::initWithFrame(view()->bounds());
    view()->addSubview(info);
    groupInfoView_ = info;
  }
  return info;
}

void JQIMGroupInfoController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  layerUtils()->showLoading(true);
  // Weak, so a pending query does not keep a closed screen alive; a late answer finds nothing and
  // returns.
  std::weak_ptr<JQIMGroupInfoController> weak = std::dynamic_pointer_cast<JQIMGroupInfoController>(sharedSelf());
  // Answered from the service's cache first, then from the server: each alike.
  JQIMManager::shareInstance()->roomImpl()->queryGroupDetailInfo(room_ ? room_->roomId() : "",
                                                                 [weak](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (!self || !r) return;
    self->layerUtils()->showLoading(false);
    if (r->errorNo != 0) {
      JQIMLayerUtils::instance()->showTip(r->errorInfo.value_or(""));
      return;
    }
    const JQIMRoomList rooms = JQIMObjectsOf<JQIMRoom>(r->results);
    // An answer without the group shows the search result itself.
    if (!rooms.empty() && rooms.front()) self->room_ = rooms.front();
    self->groupInfoView()->setRoom(self->room_);
  });
  groupInfoView();
}

bool JQIMGroupInfoController::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMGroupJionButtonClickEvent") {
    joinGroup();
    return true;
  }
  return ::routerEventWithName(*this, name, userInfo);
}

void JQIMGroupInfoController::joinGroup() {
  if (!room_) return;
  // Tested before the approval rule: at 50 of 50 members, a group that needs approval gets the tip
  // too and opens no application screen.
  if (room_->maxUsers() == room_->memberCount()) {
    layerUtils()->showTip("群成员数已满");
    return;
  }
  if (room_->isNeedVerify()) {
    if (auto* nav = navigationController()) nav->pushViewController(JQIMGroupAuthInfoController::initWithRoom(room_), true);
    return;
  }
  std::weak_ptr<JQIMGroupInfoController> weak = std::dynamic_pointer_cast<JQIMGroupInfoController>(sharedSelf());
  JQIMManager::shareInstance()->roomImpl()->joinGroup(
      room_, JQIMSDKHelper::getLoginUserName().value_or(""), [weak](const JQIMResultVoRef& r) {
        auto self = weak.lock();
        if (!self || !r) return;
        if (r->errorNo != 0) {
          // "已经加入了群", "IM服务器未连接" or the server's text: the user learns why.
          self->layerUtils()->showTip(r->errorInfo.value_or("加入群组失败"));
          return;
        }
        // On the window: this screen leaves at once.
        JQIMLayerUtils::instance()->showTip("加入群组成功");
        if (auto* nav = self->navigationController()) nav->popViewControllerAnimated(true);
      });
}
