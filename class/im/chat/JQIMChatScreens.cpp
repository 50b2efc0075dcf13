/*
 * Makes the chat screens creatable by class name and gives them a common look and a few shared
 * helpers. Registration ties a class name to a factory and, for two of the screens, to selectors
 * that take their arguments as an array, so callers need no screen header. The other functions
 * keep no state of their own: they work on the bar, screen, view or user passed in.
 * JQIMHeadTapScreen goes the opposite way, creating screens by name and passing them the user
 * through selectors; the names it asks for are registered elsewhere.
 */
#include "JQIMChatScreens.h"

#include "JQIMChatViewController.h"
#include "JQIMConverseViewController.h"
#include "JQIMRoomChatViewController.h"
#include "JQIMRootViewController.h"
#include "JQIMSDKHelper.h"
#include "JQIMScoreController.h"
#include "JQIMSMSChatViewController.h"
#include "JQViewTheme.h"
#include "graphics/Font.h"
#include "kvxSelector.h"

void JQIMRegisterChatScreens() {
  kvxRegisterClass("JQIMRootViewController", "UIViewController",
                   [] { return std::make_shared<JQIMRootViewController>(); });
  kvxRegisterClass("JQIMConverseViewController", "UIViewController",
                   [] { return std::make_shared<JQIMConverseViewController>(); });
  kvxRegisterClass("JQIMChatViewController", "UIViewController",
                   [] { return std::make_shared<JQIMChatViewController>(); });
  // What the screens that open a chat by name hand it.
  kvxRegisterSelector("JQIMChatViewController", "setUser:", [](ns::Object& self, const ns::Array& a) {
    // The cast is unchecked, so this handler must stay under the class name whose factory makes a
    // JQIMChatViewController. A call without arguments leaves the screen as it was.
    if (!a.empty()) static_cast<JQIMChatViewController&>(self).setUser(a[0].objectAs<JQIMUser>());
    return ns::Value();
  });
  kvxRegisterSelector("JQIMChatViewController", "setIsKeFu:", [](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) static_cast<JQIMChatViewController&>(self).setIsKeFu(a[0].boolValue());
    return ns::Value();
  });
  kvxRegisterSelector("JQIMChatViewController", "setChannel:", [](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) static_cast<JQIMChatViewController&>(self).setChannel(a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterClass("JQIMScoreController", "UIViewController", [] { return std::make_shared<JQIMScoreController>(); });
  kvxRegisterSelector("JQIMScoreController", "setUser:", [](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) static_cast<JQIMScoreController&>(self).setUser(a[0].objectAs<JQIMUser>());
    return ns::Value();
  });
  kvxRegisterClass("JQIMSMSChatViewController", "UIViewController",
                   [] { return std::make_shared<JQIMSMSChatViewController>(); });
  kvxRegisterClass("JQIMRoomChatViewController", "UIViewController",
                   [] { return std::make_shared<JQIMRoomChatViewController>(); });
}

cg::Color JQIMThemeColor() { return cg::Color::rgb255(0x26, 0x7b, 0xe0); }

// Setting the items again has to follow the colour and font assignments, because it is what
// carries them to items already on the bar. The bar must be owned by a shared_ptr, as
// shared_from_this is called on it.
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
  // The skin's bar: the light skin's values are the colours above.
  addCss(std::static_pointer_cast<ui::View>(bar->shared_from_this()));
  addCssClass(nav.view(), ".IMNavStrip");
}

ui::BarButtonItemPtr JQIMBarItem(const std::string& title, ui::BarButtonItem::Action action,
                                 ui::BarButtonItemStyle style) {
  auto item = ui::BarButtonItem::withTitle(title, std::move(action), style);
  item->tintColor = cg::Color::white();
  return item;
}

void JQIMSetBackItem(ui::ViewController& vc) {
  // The button's action holds the screen by reference, which adds no owner to it but requires the
  // screen to outlive the button. The navigation controller is looked up at the tap, so the item
  // can be set before the screen is pushed; outside a stack the tap does nothing.
  vc.navigationItem()->setLeftBarButtonItem(JQIMBarItem("返回", [&vc](ui::BarButtonItem&) {
    if (auto* nav = vc.navigationController()) nav->popViewControllerAnimated(true);
  }));
}

std::shared_ptr<ui::AlertView> JQIMShowSaySomethingAlert(std::weak_ptr<ui::AlertViewDelegate> delegate) {
  auto alert = std::make_shared<ui::AlertView>("说点啥", "", std::move(delegate), std::string("取消"),
                                               std::vector<std::string>{"确定"});
  // This style gives the alert its text field, so it is set before the field is asked for below.
  alert->alertViewStyle = ui::AlertViewStyle::PlainTextInput;
  alert->show();
  // The typing goes to the box's field (the search bar under it had the keyboard).
  if (ui::TextField* field = alert->textFieldAtIndex(0)) field->becomeFirstResponder();
  return alert;
}

void JQIMSetRightItemEnabled(ui::ViewController& vc, bool enabled) {
  auto item = vc.navigationItem();
  if (auto right = item->rightBarButtonItem()) right->enabled = enabled;
  // Runs even when there is no right item; the callback may be unset, hence the test.
  if (item->changed) item->changed();
}

std::shared_ptr<ui::TextField> JQIMAddRemarkField(ui::View& host) {
  // The width is read once here, so the host should already have its final width.
  auto field = std::make_shared<ui::TextField>(cg::Rect(0, 10, host.bounds().width(), 55));
  field->setBackgroundColor(cg::Color::white());
  field->textColor = cg::Color::black();
  field->setFont(cg::Font::systemFont(17));
  field->setLeftView(std::make_shared<ui::View>(cg::Rect(0, 0, 15, 55)), ui::TextFieldViewMode::Always);
  field->clearButtonMode = ui::TextFieldViewMode::Always;
  host.addSubview(field);
  return field;
}

// A stored text "null" counts as missing, just like an empty one: remark "", nickname "null" and
// user name "name" give "name". The id is returned unchecked, so the result can be empty.
std::string JQIMShowName(const JQIMUser& user) {
  for (const std::string* s : {&user.remark(), &user.nickName(), &user.userName()})
    if (!s->empty() && *s != "null") return *s;
  return user.userID();
}

ui::ViewControllerPtr JQIMHeadTapScreen(const JQIMMessage* msg, const std::shared_ptr<JQIMUser>& partner) {
  // Tested before the partner, so an own message opens the account details even when partner is
  // null. An absent name compares as an empty string on either side.
  if (msg && msg->fromUser().value_or("") == JQIMSDKHelper::getLoginUserName().value_or(""))
    return kvxCreateObjectAs<ui::ViewController>("JQIMAccountDeatilViewController");
  if (!partner) return nullptr;
  const bool service = partner->userType() == 1;
  auto vc = kvxCreateObjectAs<ui::ViewController>(service ? "JQIMOfficalInfoViewController"
                                                          : "JQIMFriendInformationViewController");
  if (!vc) return nullptr;
  // The user is handed over before the screen is returned, so the caller only has to show it.
  kvxperformSelectorWithArguments(vc.get(), "setUser:", {ns::Value(std::static_pointer_cast<ns::Object>(partner))});
  if (service) kvxperformSelectorWithArguments(vc.get(), "setFlag:", {ns::Value(int64_t{1})});
  return vc;
}
