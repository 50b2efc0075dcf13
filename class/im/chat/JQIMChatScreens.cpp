#include "JQIMChatScreens.h"

#include "JQIMChatViewController.h"
#include "JQIMConverseViewController.h"
#include "JQIMRootViewController.h"
#include "JQIMSMSChatViewController.h"
#include "kvxSelector.h"

void JQIMRegisterChatScreens() {
  kvxRegisterClass("JQIMRootViewController", "UIViewController",
                   [] { return std::make_shared<JQIMRootViewController>(); });
  kvxRegisterClass("JQIMConverseViewController", "UIViewController",
                   [] { return std::make_shared<JQIMConverseViewController>(); });
  kvxRegisterClass("JQIMChatViewController", "UIViewController",
                   [] { return std::make_shared<JQIMChatViewController>(); });
  kvxRegisterClass("JQIMSMSChatViewController", "UIViewController",
                   [] { return std::make_shared<JQIMSMSChatViewController>(); });
}

cg::Color JQIMThemeColor() { return cg::Color::rgb255(0x26, 0x7b, 0xe0); }

void JQIMSetNavStyle(ui::NavigationController& nav) {
  auto* bar = nav.navigationBar();
  bar->translucent = false;
  bar->barTintColor = JQIMThemeColor();
  bar->setTintColor(cg::Color::white());
  bar->titleFont = cg::Font::boldSystemFont(18);
  bar->titleColor = cg::Color::white();
  // The strip under the status bar takes the bar's colour; the items shown so far take the look.
  nav.view()->setBackgroundColor(JQIMThemeColor());
  bar->setItems(bar->items());
}

ui::BarButtonItemPtr JQIMBarItem(const std::string& title, ui::BarButtonItem::Action action) {
  auto item = ui::BarButtonItem::withTitle(title, std::move(action));
  item->tintColor = cg::Color::white();
  return item;
}

void JQIMSetBackItem(ui::ViewController& vc) {
  vc.navigationItem()->setLeftBarButtonItem(JQIMBarItem("返回", [&vc](ui::BarButtonItem&) {
    if (auto* nav = vc.navigationController()) nav->popViewControllerAnimated(true);
  }));
}

std::string JQIMShowName(const JQIMUser& user) {
  for (const std::string* s : {&user.remark(), &user.nickName(), &user.userName()})
    if (!s->empty() && *s != "null") return *s;
  return user.userID();
}
