#pragma once
// The app's extension of the page value store (kvxHTTPData): the hooks the store, the page
// routes, the script bridge and the navigation controller ask by name. It answers the
// names that depend on this app (trade login sessions, keychain items, settings, saved
// accounts), filters the request fields that the framework adds itself, writes the
// settings that pages send, attaches files named by "kvxfiledata" and steers pushes and
// pops while a side panel is open.
//
// Promises: lookups run on the caller's thread. On the main thread they read the live
// state; on any other thread (a connection queue) they never touch it: the sessions, the
// login mask, the credit rights, the badge and the main settings come from a snapshot,
// guarded by a lock, that the main thread makes after every login change, after the
// changes that pages ask for, and soon after each lookup from elsewhere. The login a hook
// hands out is a private copy. Account deletions and rights changes that pages ask for
// run on the main thread while the caller waits. "kvxfiledata" paths stay inside the
// information channel's page folder.
//
//   kvxHTTPDataExten::registerHooks();           // once, at start-up
//   ns::Dictionary request;
//   kvxHTTPData::replaceValue(request, pageFields, 0);  // "($fund_account)" filled,
//                                                       // "TOKEN" fields dropped
//   auto v = kvxHTTPDataExten::getlocalValueExten("jyloginflag", nullptr);  // "2" or "0"
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "kvxJYLoginInfo.h"
#include "ui/ViewController.h"

class kvxHTTPDataExten {
 public:
  // Registers every hook on "kvxHTTPData", makes the store the navigation controllers'
  // hook target and starts following login changes. Idempotent; main thread.
  static void registerHooks();
  // Tests: the hooks unregistered, the snapshot and the interface-version flag dropped.
  static void resetForTests();

  // The hooks, callable directly.
  static std::shared_ptr<kvxJYLoginInfo> getHTTPJYLoginInfo(int64_t loginType);
  static std::optional<std::string> getlocalValueExten(std::string_view name, const kvxJYLoginInfo* login);
  static std::string isHttpFilterKeyReturnString(const std::optional<std::string>& name);
  static bool isHttpFilterKey(const std::optional<std::string>& name);
  static bool setlocalValueExten(const ns::Dictionary& fields);
  static void kvxReplaceData(ns::Dictionary& request);
  static std::shared_ptr<ui::NavigationController> kvxPopViewControllerAnimated(
      const std::shared_ptr<ui::NavigationController>& nav);
  static std::shared_ptr<ui::NavigationController> kvxPushViewController(
      const ui::ViewControllerPtr& vc, const std::shared_ptr<ui::NavigationController>& nav);

  // Rebuilds the snapshot from the main thread's state; main thread only.
  static void refreshSnapshot();
};
