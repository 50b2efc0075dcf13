// The application object's reactions to the outside: network reachability, login-state
// changes, the colour scheme kept per app version, the upgrade prompt and the alerts.
#include "KVXAppObj.h"

#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "KVXUIMessageBox.h"
#include "KVXUIToolBarView.h"
#include "KVXUserInfoDeal.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxAppRoutes.h"
#include "kvxLogFile.h"
#include "kvxMainViewController.h"
#include "kvxMoblieStockComm.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxThemeIndex.h"
#include "kvxUpdate.h"
#include "kvxUserData.h"
#include "net/Reachability.h"
#include "ui/ApplicationDelegate.h"

namespace {

int64_t g_lastStatus = 0;
std::shared_ptr<net::Reachability> g_probe;
[[maybe_unused]] const bool kAppObjEventsReset = gcd::registerTestReset("KVXAppObjEvents", [] {
  g_lastStatus = 0;
  if (g_probe) g_probe->stopNotifier();
  g_probe.reset();
});

constexpr const char* kReachabilityHostDefault = "www.example.com";

// The application hook's optional operations, performed only when it has them.
void offerHook(std::string_view selector, const ns::Value& arg) {
  if (kvxClassRespondsToSelector("kvxUIBaseVCOtherMsg", selector))
    kvxperformClassSelector("kvxUIBaseVCOtherMsg", selector, {arg});
}

bool refreshedOnReconnect(int64_t type) {
  if (type >= 12301 && type <= 20099) return false;
  return type == 3802 || type < 3800 || type > 4800;
}

}  // namespace

void KVXAppObj::startReachability() {
  if (g_probe) return;
  std::string host = KVXCSystermConfig::getStringWithKey("kvxReachabilityHost").value_or("");
  g_probe = net::Reachability::reachabilityWithHostName(host.empty() ? kReachabilityHostDefault : host);
  g_probe->startNotifier();
}

int64_t KVXAppObj::lastReachabilityStatus() { return g_lastStatus; }

void KVXAppObj::reachabilityChanged(int64_t status) {
  if (getInitFlag()) return;
  ns::logIf(kvxLogBitTrace, "----------------KVXAppObj reachabilityChanged");
  const int64_t previous = g_lastStatus;
  if (status == 0 && previous != 0) {
    ns::logIf(kvxLogBitTrace, "KVXNotReachable");
    kvxMoblieStockComm::freeAllInstanceSocket();
  }
  g_lastStatus = status;
  if (status != previous && status != 0) {
    ns::logIf(kvxLogBitTrace, "AllReconnect");
    kvxMoblieStockComm::getAllInstance();
    auto top = getTopViewController();
    if (auto* base = dynamic_cast<KVXUIBaseViewController*>(top.get()); base && refreshedOnReconnect(base->nMsgType()))
      base->viewWillAppear(false);
  }
  offerHook("kvxNetWorkChanged:", ns::Value(status != 0 ? "1" : "0"));
}

void KVXAppObj::kvxLoginStateChanged(const ns::Value& object) {
  const std::string text = object.stringValue();
  if (text.empty()) return;
  auto fields = ns::componentsSeparatedByString(text, "|");
  if (fields.empty()) return;
  offerHook("kvxLoginStateChanged:", object);
  const int64_t mask = ns::textIntegerValue(fields[0]);
  const bool loggedIn = fields.size() < 2 || ns::textIntValue(fields[1]) != 0;
  if (fields.size() >= 2 && (mask & 0x1) && !loggedIn) {
    auto nav = kvxMainViewController::getNavController(kvxPageTrade);
    auto* framework = dynamic_cast<kvxUINavigationController*>(nav.get());
    if (framework && framework->nPageID() == kvxPageTrade) nav->popToRootViewControllerAnimated(false);
  }
  offerHook("kvxNetWorkChanged:", ns::Value(loggedIn ? "1|1|" + std::to_string(mask) : std::string("1")));
}

void KVXAppObj::InitThemeColor(int64_t index, bool force) {
  auto saved = kvxLoadDictionaryPlist("BackgroundColorSet");
  const std::string b = saved ? saved->get("BgColorIndex").stringValue() : std::string();
  const ns::Value* v = saved ? saved->find("SoftVersion") : nullptr;
  const std::string a = ns::Bundle::mainBundle()->shortVersionString();
  if (index < 0 || index > 1) index = 0;
  if (!v || !ns::equalsIgnoreCase(v->stringValue(), a) || force)
    kvxSaveDictionaryPlist(ns::Dictionary{{"BgColorIndex", std::to_string(index)}, {"SoftVersion", a}},
                           "BackgroundColorSet");
  if (b.empty()) {
    auto cfg = KVXCSystermConfig::getShareClass();
    cfg->setThemeColor(std::to_string(index));
    if (!cfg->themeColor().empty())
      kvxSaveDictionaryPlist(ns::Dictionary{{"BgColorIndex", cfg->themeColor()}, {"SoftVersion", a}},
                             "BackgroundColorSet");
  }
  auto now = kvxLoadDictionaryPlist("BackgroundColorSet");
  const int32_t applied = now ? ns::textIntValue(now->get("BgColorIndex").stringValue()) : -1;
  if (applied != 0 && applied != 1) return;
  kvxSetCurrentThemeIndex(applied);
  ns::UserDefaults::standardUserDefaults()->setInteger(applied, "g_nThemeColor");
}

void KVXAppObj::kvxUpdateVersion(const ns::Dictionary& info) {
  nUpdateSign = ns::textIntValue(info.get("kvxUpdateSign").stringValue());
  const std::string url = info.get("kvxUpdateURL").stringValue();
  if (nUpdateSign < 1 || url.empty()) return;
  nsUpdateURL = url;
  std::string tips = info.get("kvxUpdateTips").stringValue();
  const bool optional = nUpdateSign == 1;
  if (tips.empty())
    tips = optional ? "软件有更新，建议升级!按“确定“升级，按“取消”继续使用!" : "软件有更新，需要强制升级! 请按”确定“升级!";
  std::vector<std::string> buttons{"确定"};
  if (optional) buttons.push_back("取消");
  auto alert = std::make_shared<ui::AlertView>(
      "版本升级", tips,
      std::static_pointer_cast<ui::AlertViewDelegate>(std::static_pointer_cast<KVXAppObj>(shared_from_this())),
      std::nullopt, buttons);
  alert->setTag(optional ? kvxUpdateOptionalAlertTag : kvxUpdateForcedAlertTag);
  alert->show();
}

void KVXAppObj::clickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
  switch (alert.tag()) {
    case kvxDisclaimerAlertTag:
      if (index == 0) {
        kvxUserData::getShareClass()->setNMZTKFlag(1);
        KVXUserInfoDeal::SaveAndLoadLogin(false, 0);
      }
      break;
    case kvxUpdateOptionalAlertTag:
    case kvxUpdateForcedAlertTag:
      if (index == 1) break;
      // Only an address of a host the updates come from is handed to the system.
      if (kvxUpdate::isAllowedUpdateURL(nsUpdateURL)) ui::AppEvents::shared().openURLWithSystem(nsUpdateURL);
      else ns::logIf(kvxLogBitDump, "update address refused: " + nsUpdateURL);
      if (nUpdateSign == 2)
        gcd::after(gcd::seconds(3), gcd::mainQueue(), [] { kvxUpdate::getShareInstance()->CheckUpdate(); });
      break;
    case kvxLogoutConfirmAlertTag: {
      // The trade log-out, then the first tab; the other button goes on to the tab of page 256.
      KVXUIBaseVCMsg::OnMsg(3802, ns::Value(), ns::Value());
      auto bar = KVXUIToolBarView::shareToolBar();
      if (bar) bar->OnDealToolBarAtIndex(0, ns::Value());
      if (index == 0) {
        kvxShowMessage("账号退出成功!");
      } else if (bar) {
        const int64_t other = bar->GetTabItemIndexByID(256);
        if (other >= 0) bar->OnDealToolBarAtIndex(other, ns::Value());
      }
      break;
    }
    default:
      break;
  }
}

void KVXAppObj::KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) {
  if (box.tag() == kvxLogoutConfirmAlertTag) OnLogoutConfirm(index);
}

void KVXAppObj::OnLogoutConfirm(int64_t index) {
  if (index == 0) {
    kvxTradeLogOut();
    kvxShowMessage("账号退出成功!");
    return;
  }
  // Not confirmed: the logins stay; the hook only checks they are in place.
  kvxperformClassSelector("kvxUIBaseVCOtherMsg",
                          "CheckSysAndTradeLogin:wParam:lParam:", {ns::Value(0), ns::Value(), ns::Value()});
}
