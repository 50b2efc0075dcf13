/*
 * Registers the messaging screens by name, so that an opener can create one from a string and hand
 * it its input through selectors, without knowing its C++ type. Each factory runs when a screen is
 * created, and each setter unpacks its ns::Value arguments into the typed call on that screen.
 * JQIMRegisterScreens is the way in: it adds the configured servers once, calls the two helpers
 * for the group and contact card screens and registers the others itself. A selector has to be
 * registered under the same class name as its factory, or the opener's call will not reach it.
 */
#include "JQIMScreens.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JQFriendListSetViewController.h"
#include "JQFriendListViewController.h"
#include "JQIMAccountDeatilViewController.h"
#include "JQIMAccountTableViewController.h"
#include "JQIMBlackListCtrl.h"
#include "JQIMChangeFaceViewController.h"
#include "JQIMFeedBackController.h"
#include "JQIMFriendInfoSettingViewController.h"
#include "JQIMFriendInformationViewController.h"
#include "JQIMGroupCreateController.h"
#include "JQIMGroupInfoController.h"
#include "JQIMGroupInviteFriendController.h"
#include "JQIMGroupListController.h"
#include "JQIMGroupSearchController.h"
#include "JQIMGroupAllUserViewController.h"
#include "JQIMGroupBanMembersController.h"
#include "JQIMGroupInformationController.h"
#include "JQIMGroupIntroModifyController.h"
#include "JQIMGroupNameModifyController.h"
#include "JQIMGroupSettingController.h"
#include "JQIMManageGroupController.h"
#include "JQIMFriendAddViewController.h"
#include "JQIMInviteFriendViewController.h"
#include "JQIMAddContactViewController.h"
#include "JQIMQRScanViewController.h"
#include "JQIMQRViewController.h"
#include "JQIMLoginViewController.h"
#include "JQIMMainViewController.h"
#include "JQIMModifyNameController.h"
#include "JQIMModifyNameMarkController.h"
#include "JQIMNameMarkModifyController.h"
#include "JQIMModifySignatureController.h"
#include "JQIMMoreInformationController.h"
#include "JQIMNotificationViewController.h"
#include "JQIMNotifySetViewController.h"
#include "JQIMRemindListViewCtrl.h"
#include "JQIMOfficalDetailViewController.h"
#include "JQIMRoomListViewController.h"
#include "JQIMPersonalInfomationController.h"
#include "JQIMPersonalLabelController.h"
#include "JQIMRoomMemberInformationController.h"
#include "JQIMOfficalInfoViewController.h"
#include "JQIMOfficalListViewController.h"
#include "JQIMOfficalSearchController.h"
#include "JQIMPacketListController.h"
#include "JQIMPacketManageController.h"
#include "JQIMSetChangeSkinViewController.h"
#include "JQIMSetViewController.h"
#include "JQIMSortGroupController.h"
#include "JQIMSDKConfig.h"
#include "kvxSelector.h"
#include "kvxlocalHTTPServer.h"

namespace {

// A screen that takes the user it shows or edits through "setUser:".
template <class T>
void registerUserScreen(const std::string& name, std::function<std::shared_ptr<T>()> make) {
  // make is copied into the factory and runs once for each screen created. The caller supplies it
  // because some of these screens need a constructor argument, such as a table style.
  kvxRegisterClass(name, "UIViewController", [make] { return make(); });
  kvxRegisterSelector(name, "setUser:", [](ns::Object& self, const ns::Array& a) {
    // The cast is checked, so an object of another type is left alone. The test for an empty list
    // has to come before a[0] is read; a call without arguments keeps the user set before.
    if (auto* screen = dynamic_cast<T*>(&self); screen && !a.empty()) screen->setUser(a[0].objectAs<JQIMUser>());
    // A handler must return a value; a setter has none to give, so it returns an empty one. A
    // getter such as the delegate's "contr" returns its object the same way.
    return ns::Value();
  });
}

// A group screen by name with its group setter ("setRoom:" or "setGroup:").
template <class T>
void registerGroupScreen(const char* name, const char* setter, void (T::*set)(JQIMRoomRef)) {
  // T is deduced from the setter's type, not from the name. If a screen only inherited its setter,
  // &Screen::setRoom would have the base class's member type and the factory would create the base
  // class; such a screen needs T written out.
  kvxRegisterClass(name, "UIViewController", [] { return std::make_shared<T>(); });
  kvxRegisterSelector(name, setter, [set](ns::Object& self, const ns::Array& a) {
    // set is a pointer to a member, so one handler serves both setRoom and setGroup. The cast is
    // unchecked and relies on the factory above making a T for this name.
    if (!a.empty()) (static_cast<T&>(self).*set)(a[0].objectAs<JQIMRoom>());
    return ns::Value();
  });
}

// Registers the screens that open from a contact's card. They take a JQIMUser through "setUser:",
// except the label screen, which takes a JQIMFriend through "setFriend:". A screen that needs more
// than its user gets further selectors after its own registration.
void registerContactCardScreens() {
  registerUserScreen<JQIMPersonalInfomationController>(
      "JQIMPersonalInfomationController", [] { return std::make_shared<JQIMPersonalInfomationController>(); });
  // Goes with "setUser:" as a separate call, so the opener sends both. Without an argument the
  // flag keeps its value.
  kvxRegisterSelector("JQIMPersonalInfomationController", "setIsSelf:", [](ns::Object& self, const ns::Array& a) {
    if (auto* screen = dynamic_cast<JQIMPersonalInfomationController*>(&self); screen && !a.empty())
      screen->setIsSelf(a[0].boolValue());
    return ns::Value();
  });
  registerUserScreen<JQIMMoreInfoAdvisorController>("JQIMMoreInfoAdvisorController",
                                                    [] { return std::make_shared<JQIMMoreInfoAdvisorController>(); });
  registerUserScreen<JQIMMoreInformationController>("JQIMMoreInformationController",
                                                    [] { return std::make_shared<JQIMMoreInformationController>(); });
  registerUserScreen<JQIMSortGroupController>("JQIMSortGroupController",
                                              [] { return std::make_shared<JQIMSortGroupController>(); });
  // Unlike the setters that ignore a call without arguments, this one always sets the list: no
  // argument, or one that is not an array, gives an empty list and so clears the ids set before.
  kvxRegisterSelector("JQIMSortGroupController", "setGroupIDs:", [](ns::Object& self, const ns::Array& a) {
    auto* screen = dynamic_cast<JQIMSortGroupController*>(&self);
    if (!screen) return ns::Value();
    std::vector<std::string> ids;
    // array() is read only after isArray() has agreed. Every element is turned into text, so the
    // ids keep the array's order and number.
    if (!a.empty() && a[0].isArray())
      for (const auto& v : a[0].array()) ids.push_back(v.stringValue());
    screen->setGroupIDs(std::move(ids));
    return ns::Value();
  });
  kvxRegisterClass("JQIMPersonalLabelController", "UIViewController",
                   [] { return std::make_shared<JQIMPersonalLabelController>(); });
  // Takes a JQIMFriend where its neighbours take a JQIMUser, so registerUserScreen does not fit
  // and the class and its setter are registered by hand.
  kvxRegisterSelector("JQIMPersonalLabelController", "setFriend:", [](ns::Object& self, const ns::Array& a) {
    if (auto* screen = dynamic_cast<JQIMPersonalLabelController*>(&self); screen && !a.empty())
      screen->setFriend(a[0].objectAs<JQIMFriend>());
    return ns::Value();
  });
}

// Registers the screens that work on one group, and the card of a group's member. Both "setRoom:"
// and "setGroup:" carry a JQIMRoom; which of them a screen answers to follows its own method, so
// an opener must use the one given here. JQIMManageGroupController, for example, has "setGroup:"
// and no "setRoom:".
void registerGroupScreens() {
  registerGroupScreen("JQIMGroupInformationController", "setRoom:", &JQIMGroupInformationController::setRoom);
  kvxRegisterSelector("JQIMGroupInformationController", "setGroupNameModifySuccessBlock:",
                      [](ns::Object& self, const ns::Array& a) {
                        // Copied out of the arguments because the name changes long after this
                        // call has returned; a reference into the array could be dead by then. The
                        // lambda below keeps its own copy and passes the new name on as the
                        // block's single argument.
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
  // Both values travel in one selector because the screen builds its button from the flag the
  // first time its table is made, and setUser itself makes the table. A flag sent in a later call
  // would come too late for the button.
  kvxRegisterSelector("JQIMRoomMemberInformationController", "setUser:isFriend:",
                      [](ns::Object& self, const ns::Array& a) {
                        // A missing user is passed on as null, which setUser replaces with an
                        // empty record. A missing flag counts as false: [user] alone gives the
                        // add-friend button, [user, true] the message button. The size is tested
                        // first so that a[1] is read only when it exists.
                        static_cast<JQIMRoomMemberInformationController&>(self).setUser(
                            a.empty() ? nullptr : a[0].objectAs<JQIMUser>(), a.size() > 1 && a[1].boolValue());
                        return ns::Value();
                      });
}

}  // namespace

// Run this before any screen here is created by name. A repeated call goes through all the class
// and selector registrations again, but adds the server source only the first time.
void JQIMRegisterScreens() {
  // The messaging servers' pages (a service account's menu links) open in its views.
  static bool sourceAdded = false;
  if (!sourceAdded) {
    sourceAdded = true;
    // A function is handed over rather than a finished list, so the addresses are read from the
    // configuration whenever the source is asked and follow changes made after this call.
    kvxAddConfiguredServerSource([] {
      std::vector<std::string> out;
      auto config = JQIMSDKConfig::shareInstance();
      // A key without a value is skipped, so the list holds between none and five addresses, in
      // this order. With only "generalUrl" and "httpPushUrl" configured it has two.
      for (const char* key : {"generalUrl", "fileUpDownUrl", "sj1generalUrl", "ofHttpUrl", "httpPushUrl"})
        if (auto v = config->getConfigByKey(key)) out.push_back(*v);
      return out;
    });
  }
  registerGroupScreens();
  // The string is the key that openers look up, and the compiler does not compare it with the type
  // beside it. Changing one letter still builds, but creating the screen by its old name then
  // fails at run time. This goes for every name below, unusual spellings included.
  kvxRegisterClass("JQIMMainViewController", "UIViewController", [] { return std::make_shared<JQIMMainViewController>(); });
  kvxRegisterClass("JQIMAccountTableViewController", "UIViewController",
                   [] { return std::make_shared<JQIMAccountTableViewController>(); });
  // Creating by name passes no constructor arguments, so a screen that wants a table style has it
  // fixed in its factory.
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
  // The return type is written out because plain deduction would drop the reference and try to
  // return a copy of the screen. The lambda captures nothing, so the handlers below can each hold
  // it by value. Its cast is unchecked: use it only in selectors registered for this class.
  auto detail = [](ns::Object& self) -> JQIMOfficalDetailViewController& {
    return static_cast<JQIMOfficalDetailViewController&>(self);
  };
  // Like the other setters of this screen, it does nothing without an argument, so an opener can
  // send just the ones it needs and the rest keep the screen's defaults.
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
  // The selector is spelled with a small t, as the method is; an opener has to use the same
  // spelling.
  kvxRegisterSelector("JQIMOfficalDetailViewController", "setNavtitle:", [detail](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) detail(self).setNavtitle(a[0].stringValue());
    return ns::Value();
  });
  kvxRegisterClass("JQIMOfficalInfoViewController", "UIViewController",
                   [] { return std::make_shared<JQIMOfficalInfoViewController>(); });
  auto info = [](ns::Object& self) -> JQIMOfficalInfoViewController& {
    return static_cast<JQIMOfficalInfoViewController&>(self);
  };
  // Does for this screen what registerUserScreen does for others, but through the unchecked cast,
  // so it must stay under this class name.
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
  // The same kind of helper as detail above, for the selectors of this one screen.
  auto remind = [](ns::Object& self) -> JQIMRemindListViewCtrl& { return static_cast<JQIMRemindListViewCtrl&>(self); };
  kvxRegisterSelector("JQIMRemindListViewCtrl", "setGroup:", [remind](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) remind(self).setGroup(a[0].objectAs<JQIMRoom>());
    return ns::Value();
  });
  // The argument is the text view object itself, not its text, so the screen works on the very
  // view the opener passed.
  kvxRegisterSelector("JQIMRemindListViewCtrl", "setInput:", [remind](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) remind(self).setInput(a[0].objectAs<ui::RichTextView>());
    return ns::Value();
  });
  // Turns the opener's block into the C++ callback the screen expects. The block is copied, since
  // it is called after this handler has returned. A call without arguments leaves the callback set
  // before in place.
  kvxRegisterSelector("JQIMRemindListViewCtrl", "setCallBack:", [remind](ns::Object& self, const ns::Array& a) {
    if (a.empty()) return ns::Value();
    const ns::Value block = a[0];
    remind(self).setCallBack([block](const JQIMUserRef& user) {
      // The user is cast to its ns::Object base so that it is wrapped as an object, the form in
      // which a block takes its arguments.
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
  kvxRegisterClass("JQFriendListViewController", "UIViewController",
                   [] { return std::make_shared<JQFriendListViewController>(); });
  // The cast is checked and the argument tested, so a wrong receiver or an empty call changes
  // nothing. The value has to be set before the list appears if its first load is to follow it.
  kvxRegisterSelector("JQFriendListViewController", "setFetchesFriendsFromServer:",
                      [](ns::Object& self, const ns::Array& a) {
                        if (auto* list = dynamic_cast<JQFriendListViewController*>(&self); list && !a.empty())
                          list->setFetchesFriendsFromServer(a[0].boolValue());
                        return ns::Value();
                      });
  kvxRegisterClass("JQIMPacketListController", "UIViewController",
                   [] { return std::make_shared<JQIMPacketListController>(); });
  kvxRegisterClass("JQIMPacketManageController", "UIViewController",
                   [] { return std::make_shared<JQIMPacketManageController>(); });
  kvxRegisterClass("JQIMBlackListCtrl", "UIViewController", [] { return std::make_shared<JQIMBlackListCtrl>(); });
  kvxRegisterClass("JQIMNotificationViewController", "UIViewController",
                   [] { return std::make_shared<JQIMNotificationViewController>(); });
  registerUserScreen<JQIMFriendInformationViewController>(
      "JQIMFriendInformationViewController", [] { return std::make_shared<JQIMFriendInformationViewController>(); });
  // The reason registerUserScreen takes a maker: this screen needs the Grouped style, which a
  // plain make_shared of the type would not give it.
  registerUserScreen<JQIMFriendInfoSettingViewController>("JQIMFriendInfoSettingViewController", [] {
    return std::make_shared<JQIMFriendInfoSettingViewController>(ui::TableViewStyle::Grouped);
  });
  registerUserScreen<JQIMModifyNameMarkController>("JQIMModifyNameMarkController",
                                                   [] { return std::make_shared<JQIMModifyNameMarkController>(); });
  registerUserScreen<JQIMNameMarkModifyController>("JQIMNameMarkModifyController",
                                                   [] { return std::make_shared<JQIMNameMarkModifyController>(); });
  // Groups and chat rooms.
  kvxRegisterClass("JQIMGroupListController", "UIViewController", [] { return std::make_shared<JQIMGroupListController>(); });
  kvxRegisterClass("JQIMGroupSearchController", "UIViewController",
                   [] { return std::make_shared<JQIMGroupSearchController>(); });
  kvxRegisterClass("JQIMGroupInfoController", "UIViewController", [] { return std::make_shared<JQIMGroupInfoController>(); });
  // Written out by hand, with the same effect as the setter that registerGroupScreen makes:
  // without an argument the group stays as it was.
  kvxRegisterSelector("JQIMGroupInfoController", "setRoom:", [](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) static_cast<JQIMGroupInfoController&>(self).setRoom(a[0].objectAs<JQIMRoom>());
    return ns::Value();
  });
  kvxRegisterClass("JQIMGroupCreateController", "UIViewController",
                   [] { return std::make_shared<JQIMGroupCreateController>(); });
  // No selector goes with this one: the screen takes nothing from its opener and asks the server
  // for its rooms when it appears. Its style falls back to the constructor's default, Plain.
  kvxRegisterClass("JQIMRoomListViewController", "UIViewController",
                   [] { return std::make_shared<JQIMRoomListViewController>(); });
  kvxRegisterClass("JQIMGroupInviteFriendController", "UIViewController",
                   [] { return std::make_shared<JQIMGroupInviteFriendController>(); });
  // The opener gives the members' user ids (texts), then the group.
  kvxRegisterSelector("JQIMGroupInviteFriendController", "setGroupMembers:", [](ns::Object& self, const ns::Array& a) {
    // Only text elements are kept, and anything else is dropped rather than converted: of "u1", a
    // number and "u2", the ids "u1" and "u2" remain. Without an argument an empty list is set,
    // which replaces the earlier one.
    std::vector<std::string> ids;
    if (!a.empty())
      for (const ns::Value& v : a[0].array())
        if (v.ifText()) ids.push_back(*v.ifText());
    static_cast<JQIMGroupInviteFriendController&>(self).setGroupMembers(std::move(ids));
    return ns::Value();
  });
  // Sent after "setGroupMembers:", so the member ids are already in the screen when its group
  // arrives. Keep the two as separate selectors, since openers call them in that order.
  kvxRegisterSelector("JQIMGroupInviteFriendController", "setRoom:", [](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) static_cast<JQIMGroupInviteFriendController&>(self).setRoom(a[0].objectAs<JQIMRoom>());
    return ns::Value();
  });
  // Registers its own set of names, so nothing in this function repeats them.
  registerContactCardScreens();
  kvxRegisterClass("JQIMFriendAddViewController", "UIViewController",
                   [] { return std::make_shared<JQIMFriendAddViewController>(); });
  kvxRegisterClass("JQIMQRScanViewController", "UIViewController",
                   [] { return std::make_shared<JQIMQRScanViewController>(); });
  kvxRegisterClass("JQIMAddContactViewController", "UIViewController",
                   [] { return std::make_shared<JQIMAddContactViewController>(); });
  kvxRegisterClass("JQIMQRViewController", "UIViewController", [] { return std::make_shared<JQIMQRViewController>(); });
  kvxRegisterClass("JQIMInviteFriendViewController", "UIViewController",
                   [] { return std::make_shared<JQIMInviteFriendViewController>(ui::TableViewStyle::Plain); });
  // The group that the invitation is for comes in through this selector; a call without an
  // argument leaves the screen's group as it is.
  kvxRegisterSelector("JQIMInviteFriendViewController", "setRoom:", [](ns::Object& self, const ns::Array& a) {
    if (!a.empty()) static_cast<JQIMInviteFriendViewController&>(self).setRoom(a[0].objectAs<JQIMRoom>());
    return ns::Value();
  });
}
