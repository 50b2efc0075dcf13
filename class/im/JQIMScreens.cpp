#include "JQIMScreens.h"

#include "JQFriendListSetViewController.h"
#include "JQIMAccountDeatilViewController.h"
#include "JQIMAccountTableViewController.h"
#include "JQIMBlackListCtrl.h"
#include "JQIMChangeFaceViewController.h"
#include "JQIMFeedBackController.h"
#include "JQIMGroupCreateController.h"
#include "JQIMGroupInfoController.h"
#include "JQIMGroupInviteFriendController.h"
#include "JQIMGroupListController.h"
#include "JQIMGroupSearchController.h"
#include "JQIMLoginViewController.h"
#include "JQIMMainViewController.h"
#include "JQIMModifyNameController.h"
#include "JQIMModifySignatureController.h"
#include "JQIMNotifySetViewController.h"
#include "JQIMOfficalDetailViewController.h"
#include "JQIMRoomListViewController.h"
#include "JQIMSetChangeSkinViewController.h"
#include "JQIMSetViewController.h"
#include "kvxSelector.h"

void JQIMRegisterScreens() {
  kvxRegisterClass("JQIMMainViewController", "UIViewController", [] { return std::make_shared<JQIMMainViewController>(); });
  kvxRegisterClass("JQIMAccountTableViewController", "UIViewController",
                   [] { return std::make_shared<JQIMAccountTableViewController>(); });
  kvxRegisterClass("JQIMAccountDeatilViewController", "UIViewController",
                   [] { return std::make_shared<JQIMAccountDeatilViewController>(ui::TableViewStyle::Plain); });
  kvxRegisterClass("JQIMChangeFaceViewController", "UIViewController",
                   [] { return std::make_shared<JQIMChangeFaceViewController>(); });
  kvxRegisterClass("JQIMModifyNameController", "UIViewController",
                   [] { return std::make_shared<JQIMModifyNameController>(); });
  kvxRegisterClass("JQIMModifySignatureController", "UIViewController",
                   [] { return std::make_shared<JQIMModifySignatureController>(); });
  kvxRegisterClass("JQIMNotifySetViewController", "UIViewController",
                   [] { return std::make_shared<JQIMNotifySetViewController>(ui::TableViewStyle::Grouped); });
  kvxRegisterClass("JQFriendListSetViewController", "UIViewController",
                   [] { return std::make_shared<JQFriendListSetViewController>(); });
  kvxRegisterClass("JQIMOfficalDetailViewController", "UIViewController",
                   [] { return std::make_shared<JQIMOfficalDetailViewController>(); });
  auto detail = [](ns::Object& self) -> JQIMOfficalDetailViewController& {
    return static_cast<JQIMOfficalDetailViewController&>(self);
  };
  kvxRegisterSelector("JQIMOfficalDetailViewController", "setItem:", [detail](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) detail(self).setItem(a[0].objectAs<JQIMSrvRichItem>());
    return ns::Value();
  });
  kvxRegisterSelector("JQIMOfficalDetailViewController", "setMenuItem:", [detail](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) detail(self).setMenuItem(a[0].objectAs<JQIMMenuBarItem>());
    return ns::Value();
  });
  kvxRegisterSelector("JQIMOfficalDetailViewController", "setIsAutoTitle:", [detail](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) detail(self).setIsAutoTitle(a[0].boolValue());
    return ns::Value();
  });
  kvxRegisterSelector("JQIMOfficalDetailViewController", "setNavtitle:", [detail](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) detail(self).setNavtitle(a[0].stringValue());
    return ns::Value();
  });
  kvxRegisterClass("JQIMLoginViewController", "UIViewController",
                   [] { return std::make_shared<JQIMLoginViewController>(); });
  kvxRegisterClass("JQIMSetViewController", "UIViewController",
                   [] { return std::make_shared<JQIMSetViewController>(ui::TableViewStyle::Grouped); });
  kvxRegisterClass("JQIMSetChangeSkinViewController", "UIViewController",
                   [] { return std::make_shared<JQIMSetChangeSkinViewController>(ui::TableViewStyle::Grouped); });
  kvxRegisterClass("JQIMFeedBackController", "UIViewController", [] { return std::make_shared<JQIMFeedBackController>(); });
  kvxRegisterClass("JQIMBlackListCtrl", "UIViewController", [] { return std::make_shared<JQIMBlackListCtrl>(); });
  // Groups and chat rooms.
  kvxRegisterClass("JQIMGroupListController", "UIViewController", [] { return std::make_shared<JQIMGroupListController>(); });
  kvxRegisterClass("JQIMGroupSearchController", "UIViewController",
                   [] { return std::make_shared<JQIMGroupSearchController>(); });
  kvxRegisterClass("JQIMGroupInfoController", "UIViewController", [] { return std::make_shared<JQIMGroupInfoController>(); });
  kvxRegisterSelector("JQIMGroupInfoController", "setRoom:", [](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) static_cast<JQIMGroupInfoController&>(self).setRoom(a[0].objectAs<JQIMRoom>());
    return ns::Value();
  });
  kvxRegisterClass("JQIMGroupCreateController", "UIViewController",
                   [] { return std::make_shared<JQIMGroupCreateController>(); });
  kvxRegisterClass("JQIMRoomListViewController", "UIViewController",
                   [] { return std::make_shared<JQIMRoomListViewController>(); });
  kvxRegisterClass("JQIMGroupInviteFriendController", "UIViewController",
                   [] { return std::make_shared<JQIMGroupInviteFriendController>(); });
  // The opener gives the members' user ids (texts), then the group.
  kvxRegisterSelector("JQIMGroupInviteFriendController", "setGroupMembers:", [](ns::Object& self, const ns::Array& a) {
    std::vector<std::string> ids;
    if (!a.empty())
      for (const ns::Value& v : a[0].array())
        if (v.ifText()) ids.push_back(*v.ifText());
    static_cast<JQIMGroupInviteFriendController&>(self).setGroupMembers(std::move(ids));
    return ns::Value();
  });
  kvxRegisterSelector("JQIMGroupInviteFriendController", "setRoom:", [](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) static_cast<JQIMGroupInviteFriendController&>(self).setRoom(a[0].objectAs<JQIMRoom>());
    return ns::Value();
  });
}
