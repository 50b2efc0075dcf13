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
#include "JQIMNotifySetViewController.h"
#include "JQIMRemindListViewCtrl.h"
#include "JQIMOfficalDetailViewController.h"
#include "JQIMOfficalInfoViewController.h"
#include "JQIMOfficalListViewController.h"
#include "JQIMOfficalSearchController.h"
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
  kvxRegisterClass("JQIMOfficalInfoViewController", "UIViewController",
                   [] { return std::make_shared<JQIMOfficalInfoViewController>(); });
  auto info = [](ns::Object& self) -> JQIMOfficalInfoViewController& {
    return static_cast<JQIMOfficalInfoViewController&>(self);
  };
  kvxRegisterSelector("JQIMOfficalInfoViewController", "setUser:", [info](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) info(self).setUser(a[0].objectAs<JQIMUser>());
    return ns::Value();
  });
  kvxRegisterSelector("JQIMOfficalInfoViewController", "setFlag:", [info](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) info(self).setFlag(a[0].boolValue());
    return ns::Value();
  });
  kvxRegisterClass("JQIMOfficalSearchController", "UIViewController",
                   [] { return std::make_shared<JQIMOfficalSearchController>(); });
  kvxRegisterClass("JQIMOfficalListViewController", "UIViewController",
                   [] { return std::make_shared<JQIMOfficalListViewController>(); });
  kvxRegisterClass("JQIMRemindListViewCtrl", "UIViewController", [] { return std::make_shared<JQIMRemindListViewCtrl>(); });
  auto remind = [](ns::Object& self) -> JQIMRemindListViewCtrl& { return static_cast<JQIMRemindListViewCtrl&>(self); };
  kvxRegisterSelector("JQIMRemindListViewCtrl", "setGroup:", [remind](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) remind(self).setGroup(a[0].objectAs<JQIMRoom>());
    return ns::Value();
  });
  kvxRegisterSelector("JQIMRemindListViewCtrl", "setInput:", [remind](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) remind(self).setInput(a[0].objectAs<ui::RichTextView>());
    return ns::Value();
  });
  kvxRegisterSelector("JQIMRemindListViewCtrl", "setCallBack:", [remind](ns::Object& self, const ns::Array& a) {
    if (a.empty()) return ns::Value();
    const ns::Value block = a[0];
    remind(self).setCallBack([block](const JQIMUserRef& user) {
      kvxCallBlock(block, {ns::Value(std::static_pointer_cast<ns::Object>(user))});
    });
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
