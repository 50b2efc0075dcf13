/*
 * Turns certain words typed in a text field into developer commands: log flags, messages showing
 * device or app values, a switch of server mode, a pushed screen. Once installed, an observer
 * passes the field of a text change notification to kvxTextFieldDidChangeEx, which compares the
 * whole text, in lower case, with the known words. Nothing is matched unless the developer switch
 * is on and the field is not a secure one.
 */
#include "kvxTextFieldEx.h"

#include <cstdlib>

#include "KVXCSystermConfig.h"
#include "KVXServerListDeal.h"
#include "KVXUIMessageBox.h"
#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxGCDDataSocket.h"
#include "kvxKeyChain.h"
#include "kvxLogFile.h"
#include "kvxNSLocation.h"
#include "kvxPushDataObj.h"
#include "kvxRouterSupport.h"
#include "kvxUIViewControllerPrivate.h"
#include "ui/TextInput.h"

namespace {

bool g_installed = false;
// Only its address matters: it identifies the observer when it is added and removed.
const int kTextFieldCommandsOwner = 0;

void devShow(const std::string& text) {
  if (!text.empty()) kvxShowMessage(text);
}

}  // namespace

bool kvxDeveloperCommandsEnabled() {
  // Only the exact value "1" decides here; any other value, "0" included, falls through to the
  // configuration rather than switching the commands off.
  if (const char* env = std::getenv("KVX_DEVELOPER_COMMANDS"); env && std::string(env) == "1") return true;
  auto config = KVXCSystermConfig::currentShareClass();
  if (!config || !config->pDict()) return false;
  const ns::Value* v = config->pDict()->find("kvxDeveloperCommands");
  return v && ns::textIntValue(v->stringValue()) == 1;
}

bool kvxTextFieldDidChangeEx(ui::TextField& field) {
  // Secure entry holds passwords: never read as a command.
  if (field.secureTextEntry || !kvxDeveloperCommandsEnabled()) return false;
  const std::string word = ns::lowercaseString(field.text());
  auto emptied = [&field] { field.setText(""); };
  if (word == ".kavor") return emptied(), setKvxLogFlags(0x6F), true;
  if (word == ".nupti") return emptied(), setKvxLogFlags(0x01), true;
  if (word == ".grefo") {
    emptied();
    std::string mobile = kvxKeyChain::load("com.kvx.logmobile").stringValue();
    if (mobile.empty()) mobile = kvxKeyChain::loadEx("com.kvx.logmobile", false).stringValue();
    // A stored text shorter than 11 UTF-16 units is not shown, yet the word still counts as
    // handled.
    if (ns::utf16Length(mobile) >= 11) devShow(mobile);
    return true;
  }
  if (word == ".wisma") return emptied(), devShow(kvxPushDataObj::deviceTokenText()), true;
  if (word == ".lurde") return emptied(), devShow("2"), true;
  if (word == ".pomex") return emptied(), devShow(kvxKeyChain::loadEx("com.kvx.uniqueid", false).stringValue()), true;
  if (word == ".hybas") return emptied(), devShow("iphone"), true;
  if (word == ".voltq") {
    emptied();
    devShow(KVXCSystermConfig::getShareClass()->strSysFrom());
    return true;
  }
  if (word == ".rizep" || word == ".quank") {
    emptied();
    auto bundle = ns::Bundle::mainBundle();
    if (bundle) devShow(word == ".rizep" ? bundle->bundleIdentifier() : bundle->shortVersionString());
    return true;
  }
  if (word == ".dostu") return emptied(), devShow("20161208[001]"), true;
  if (word == "..hewm" || word == "..hewn") {
    auto location = kvxNSLocation::initShareClass();
    if (location->bGetOk()) devShow(word == "..hewm" ? location->strGpsX() : location->strGpsY());
    return true;
  }
  if (word == ".bralo") {
    // Flips the mode: from false it becomes true, SetTestServerOK runs and a message is shown; the
    // next time it goes back to false without a message.
    const bool on = !g_bTestServerMode.load();
    g_bTestServerMode = on;
    if (on) {
      KVXServerListDeal::getShareClass()->SetTestServerOK(62);
      devShow("当前使用测试模式");
    } else {
      KVXServerListDeal::getShareClass()->SetServerOK();
    }
    return true;
  }
  if (word == "..yurt") {
    auto screen = kvxMakeScreen("kvxFuctionViewController");
    auto nav = kvxCurrentNavController();
    // The word was recognised, so the answer is true even with no screen to push or no controller
    // to push it.
    if (!screen || !nav) return true;
    SetHidesBottomBarWhenPushed(*screen, true);
    nav->pushViewController(screen, true);
    return true;
  }
  return false;
}

void kvxInstallTextFieldCommands() {
  // A second observer would run a command twice, and ".bralo" would then switch on and straight
  // off again.
  if (g_installed) return;
  g_installed = true;
  ns::NotificationCenter::defaultCenter().addObserver(
      &kTextFieldCommandsOwner,
      [](const ns::Notification& n) {
        if (auto field = n.object.objectAs<ui::TextField>()) kvxTextFieldDidChangeEx(*field);
      },
      ui::TextFieldTextDidChangeNotification);
}

void kvxResetTextFieldCommandsForTests() {
  // Removed before the flag is cleared, so a later install adds the one observer afresh.
  ns::NotificationCenter::defaultCenter().removeObserver(&kTextFieldCommandsOwner);
  g_installed = false;
}
