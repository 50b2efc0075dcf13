#include "JQIMScreens.h"

#include "JQFriendListSetViewController.h"
#include "JQIMAccountDeatilViewController.h"
#include "JQIMAccountTableViewController.h"
#include "JQIMBlackListCtrl.h"
#include "JQIMChangeFaceViewController.h"
#include "JQIMFeedBackController.h"
#include "JQIMFriendAddViewController.h"
#include "JQIMInviteFriendViewController.h"
#include "JQIMAddContactViewController.h"
#include "JQIMQRScanViewController.h"
#include "JQIMQRViewController.h"
#include "JQIMLoginViewController.h"
#include "JQIMMainViewController.h"
#include "JQIMModifyNameController.h"
#include "JQIMModifySignatureController.h"
#include "JQIMNotifySetViewController.h"
#include "JQIMOfficalDetailViewController.h"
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
  kvxRegisterClass("JQIMFriendAddViewController", "UIViewController",
                   [] { return std::make_shared<JQIMFriendAddViewController>(); });
  kvxRegisterClass("JQIMQRScanViewController", "UIViewController",
                   [] { return std::make_shared<JQIMQRScanViewController>(); });
  kvxRegisterClass("JQIMAddContactViewController", "UIViewController",
                   [] { return std::make_shared<JQIMAddContactViewController>(); });
  kvxRegisterClass("JQIMQRViewController", "UIViewController", [] { return std::make_shared<JQIMQRViewController>(); });
  kvxRegisterClass("JQIMInviteFriendViewController", "UIViewController",
                   [] { return std::make_shared<JQIMInviteFriendViewController>(ui::TableViewStyle::Plain); });
  kvxRegisterSelector("JQIMInviteFriendViewController", "setRoom:", [](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) static_cast<JQIMInviteFriendViewController&>(self).setRoom(a[0].objectAs<JQIMRoom>());
    return ns::Value();
  });
}
