#pragma once
// This application's hook into the framework's page router, login gates and tab pages. The
// framework asks it first, by name: the router its OnMsg (the rows of the hook's part: the
// trade function lists and the logout here; messaging, the news root, the dragon-tiger list,
// the account-opening pages' functions and text messages, the follow-trade chart and the
// watch list's synchronisation behind both logins registered by their folders), the gates
// its login handlers, the tab bar its page builders. It also logs the current account out, supplies
// the message box's style, and follows login-state changes. One shared instance; main
// queue only.
//
//   kvxUIBaseVCOtherMsg::OnMsg(10302, ns::Value(), ns::Value(sender));   // asks, then logs out
//   kvxUIBaseVCOtherMsg::ExitCurrentAccount(std::nullopt);
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "KVXTabBarProfile.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "kvxUINavigationController.h"
#include "ui/ViewController.h"

class KVXUIMessageBox;

class kvxUIBaseVCOtherMsg : public ns::Object {
 public:
  std::string className() const override { return "kvxUIBaseVCOtherMsg"; }
  // Made once on first use; it then follows "JQIMSDK_BACK_ACTION".
  static std::shared_ptr<kvxUIBaseVCOtherMsg> getShareInstance();
  void freeShareInstance();
  ~kvxUIBaseVCOtherMsg() override;

  // Nonzero when the hook handled the number (the router then stops).
  static int64_t OnMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  // Logs the current account out; an account that is not the saved customer account of a
  // logged-in common login only signs out of the push platform and resets the login flag.
  static void ExitCurrentAccount(const std::optional<std::string>& account);
  // Both logins in one call; YES when the message may go on.
  static bool CheckSysAndTradeLogin(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);
  // The numbers of the gate of both logins, the hook's row in the router's table.
  static bool IsNeedJYLogin(int64_t msg);
  // The login type CheckSysAndTradeLogin asks for (1 margin, 8 options, else 0).
  static int64_t SysAndTradeLoginType(int64_t msg);
  // The tab page roots this application builds; nullptr / NO for the framework's own.
  static std::shared_ptr<kvxUINavigationController> GetTabBarViewController(int64_t msg, const KVXPageInfoItemPtr& item,
                                                                           int64_t flag);
  static bool addViewController(const KVXPageInfoItemPtr& item, const std::shared_ptr<ui::NavigationController>& nav);
  // The message box's style, and its title font.
  static ns::Dictionary kvxMsgBoxSetProperties(KVXUIMessageBox& box);
  // The font the box title takes ("HelveticaNeue" at first).
  static std::string& fontName();

  // --- instance operations (also reachable by name) ---
  void popJQIMVC();
  // -1 when it opened its own login page, 1 when the mobile number is in place, 0 when no
  // registration is required.
  int64_t kvxSystermLogin(const ns::Value& p);
  // -1 when it opened its own login page, 1 when the login is in place, 0 to leave it to
  // the framework.
  int64_t kvxTradeLogin(const ns::Value& message);
  void onReturn();
  void kvxLoginStateChanged(const ns::Notification& note);

  // The page-version switch (a local page asked for "kvxajaxversion"); the page layer
  // installs the question.
  static void setPageVersionSwitch(std::function<bool()> isSet);
  // The number last read from the keychain by the login handler.
  static const std::string& registeredNumber();

 private:
  static void showLoginPage(const ui::ViewControllerPtr& vc, bool isNew);
};
