#include "JQIMScreens.h"

#include "JQFriendListSetViewController.h"
#include "JQIMAccountDeatilViewController.h"
#include "JQIMAccountTableViewController.h"
#include "JQIMBlackListCtrl.h"
#include "JQIMChangeFaceViewController.h"
#include "JQIMFeedBackController.h"
#include "JQIMGroupAllUserViewController.h"
#include "JQIMGroupBanMembersController.h"
#include "JQIMGroupInformationController.h"
#include "JQIMGroupIntroModifyController.h"
#include "JQIMGroupNameModifyController.h"
#include "JQIMGroupSettingController.h"
#include "JQIMManageGroupController.h"
#include "JQIMLoginViewController.h"
#include "JQIMMainViewController.h"
#include "JQIMModifyNameController.h"
#include "JQIMModifySignatureController.h"
#include "JQIMNotifySetViewController.h"
#include "JQIMOfficalDetailViewController.h"
#include "JQIMRoomMemberInformationController.h"
#include "JQIMSetChangeSkinViewController.h"
#include "JQIMSetViewController.h"
#include "kvxSelector.h"

namespace {

// A group screen by name with its group setter ("setRoom:" or "setGroup:").
template <class T>
void registerGroupScreen(const char* name, const char* setter, void (T::*set)(JQIMRoomRef)) {
  kvxRegisterClass(name, "UIViewController", [] { return std::make_shared<T>(); });
  kvxRegisterSelector(name, setter, [set](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) (static_cast<T&>(self).*set)(a[0].objectAs<JQIMRoom>());
    return ns::Value();
  });
}

void registerGroupScreens() {
  registerGroupScreen("JQIMGroupInformationController", "setRoom:", &JQIMGroupInformationController::setRoom);
  kvxRegisterSelector("JQIMGroupInformationController", "setGroupNameModifySuccessBlock:",
                      [](ns::Object& self, const ns::Array& a) {
                        const ns::Value block = a.empty() ? ns::Value() : a[0];
                        static_cast<JQIMGroupInformationController&>(self).setGroupNameModifySuccessBlock(
                            [block](const std::string& name) { kvxCallBlock(block, {ns::Value(name)}); });
                        return ns::Value();
                      });
  registerGroupScreen("JQIMGroupSettingController", "setRoom:", &JQIMGroupSettingController::setRoom);
  registerGroupScreen("JQIMManageGroupController", "setGroup:", &JQIMManageGroupController::setGroup);
  registerGroupScreen("JQIMGroupBanMembersController", "setGroup:", &JQIMGroupBanMembersController::setGroup);
  registerGroupScreen("JQIMGroupNameModifyController", "setRoom:", &JQIMGroupNameModifyController::setRoom);
  registerGroupScreen("JQIMGroupIntroModifyController", "setRoom:", &JQIMGroupIntroModifyController::setRoom);
  registerGroupScreen("JQIMGroupAllUserViewController", "setRoom:", &JQIMGroupAllUserViewController::setRoom);
  kvxRegisterClass("JQIMRoomMemberInformationController", "UIViewController",
                   [] { return std::make_shared<JQIMRoomMemberInformationController>(); });
  kvxRegisterSelector("JQIMRoomMemberInformationController", "setUser:isFriend:",
                      [](ns::Object& self, const ns::Array& a) {
                        static_cast<JQIMRoomMemberInformationController&>(self).setUser(
                            a.empty() ? nullptr : a[0].objectAs<JQIMUser>(), a.size() > 1 && a[1].boolValue());
                        return ns::Value();
                      });
}

}  // namespace

void JQIMRegisterScreens() {
  registerGroupScreens();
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
}
