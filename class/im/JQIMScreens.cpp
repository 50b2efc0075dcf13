#include "JQIMScreens.h"

#include "JQFriendListSetViewController.h"
#include "JQIMAccountDeatilViewController.h"
#include "JQIMAccountTableViewController.h"
#include "JQIMChangeFaceViewController.h"
#include "JQIMLoginViewController.h"
#include "JQIMMainViewController.h"
#include "JQIMModifyNameController.h"
#include "JQIMModifySignatureController.h"
#include "JQIMNotifySetViewController.h"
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
  kvxRegisterClass("JQIMLoginViewController", "UIViewController",
                   [] { return std::make_shared<JQIMLoginViewController>(); });
}
