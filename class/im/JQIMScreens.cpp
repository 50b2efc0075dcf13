#include "JQIMScreens.h"

#include "JQFriendListSetViewController.h"
#include "JQIMAccountDeatilViewController.h"
#include "JQIMAccountTableViewController.h"
#include "JQIMBlackListCtrl.h"
#include "JQIMChangeFaceViewController.h"
#include "JQIMFeedBackController.h"
#include "JQIMLoginViewController.h"
#include "JQIMMainViewController.h"
#include "JQIMModifyNameController.h"
#include "JQIMModifySignatureController.h"
#include "JQIMMoreInformationController.h"
#include "JQIMNotifySetViewController.h"
#include "JQIMOfficalDetailViewController.h"
#include "JQIMPersonalInfomationController.h"
#include "JQIMPersonalLabelController.h"
#include "JQIMSetChangeSkinViewController.h"
#include "JQIMSetViewController.h"
#include "JQIMSortGroupController.h"
#include "kvxSelector.h"

namespace {

// "setUser:" of a contact screen.
template <class Screen>
void registerWithUser(const char* name) {
  kvxRegisterClass(name, "UIViewController", [] { return std::make_shared<Screen>(); });
  kvxRegisterSelector(name, "setUser:", [](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) static_cast<Screen&>(self).setUser(a[0].objectAs<JQIMUser>());
    return ns::Value();
  });
}

void registerContactCardScreens() {
  registerWithUser<JQIMPersonalInfomationController>("JQIMPersonalInfomationController");
  kvxRegisterSelector("JQIMPersonalInfomationController", "setIsSelf:", [](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) static_cast<JQIMPersonalInfomationController&>(self).setIsSelf(a[0].boolValue());
    return ns::Value();
  });
  registerWithUser<JQIMMoreInfoAdvisorController>("JQIMMoreInfoAdvisorController");
  registerWithUser<JQIMMoreInformationController>("JQIMMoreInformationController");
  registerWithUser<JQIMSortGroupController>("JQIMSortGroupController");
  kvxRegisterSelector("JQIMSortGroupController", "setGroupIDs:", [](ns::Object& self, const ns::Array& a) {
    std::vector<std::string> ids;
    if (!a.empty() && a[0].isArray())
      for (const auto& v : a[0].array()) ids.push_back(v.stringValue());
    static_cast<JQIMSortGroupController&>(self).setGroupIDs(std::move(ids));
    return ns::Value();
  });
  kvxRegisterClass("JQIMPersonalLabelController", "UIViewController",
                   [] { return std::make_shared<JQIMPersonalLabelController>(); });
  kvxRegisterSelector("JQIMPersonalLabelController", "setFriend:", [](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) static_cast<JQIMPersonalLabelController&>(self).setFriend(a[0].objectAs<JQIMFriend>());
    return ns::Value();
  });
}

}  // namespace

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
  registerContactCardScreens();
}
