/*
 * Turns an action number and its parameter text into a native effect, a router message, or both.
 * kvxMessageManagerCenter queues the work on the main queue, where localServiceRun handles a few
 * numbers itself and passes the rest, and some of its own, to localServiceToRouter. Callers that
 * know the service only by name come in through the class operation that kvxRegisterLocalService
 * sets up.
 */
#include "kvxLocalService.h"

#include <atomic>

#include "KVXUIMessageBox.h"
#include "dispatch/Queue.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxHttpPrivate.h"
#include "kvxHttpStringExt.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxRouterAllowList.h"
#include "kvxSelector.h"

namespace {

std::atomic<bool> g_localServiceRegistered{false};

ns::Dictionary localServiceParams(const std::string& params) {
  std::string sep = kvxTableString("kvxapphttp", "kvxapp_httpsep", "&&");
  if (sep.empty()) sep = "&&";
  return kvxNSMutableDictionarySeparatedByString(params, sep, true);
}

// The router hand-over, as the page's own request.
void localServiceToRouter(int64_t msg, const ns::Value& wParam, const ns::Value& pageView) {
  // The scope lasts until this function returns, so it covers the router call. It is opened here
  // and not in localServiceRun because the message box calls back after that run is over.
  kvxMsgOriginScope scope(kvxMsgOrigin::Page);
  if (!kvxRouterOnMsg(msg, wParam, pageView)) kvxLogIf(kvxLogBitTrace, "local service: no router for " + std::to_string(msg));
}

void localServiceRun(const std::string& action, const std::string& params) {
  ns::Value pageView = kvxLocalServicePageView();
  int64_t n = ns::textIntValue(action);
  // A case that ends in break still goes to the router below: 1901 is saved, announced and then
  // sent as 3100. A case that returns does not.
  switch (n) {
    case 1901: {
      ns::Dictionary state = localServiceParams(params);
      std::string file = kvxHttpfilePathSite("kvxTabbarStatusFile");
      ns::FileManager::createDirectory(ns::deletingLastPathComponent(file), true);
      if (!ns::writePlistFile(file, ns::Value(state), ns::PlistFormat::Xml, true))
        kvxLogIf(kvxLogBitTrace, "local service: tab bar state not written");
      // Posted even when the write failed, and with the raw text, not the parsed dictionary.
      ns::NotificationCenter::defaultCenter().postNotificationName("KVXNotifi_ChangeTabBarStatus", ns::Value(params));
      break;
    }
    case 1964:
      if (!pageView.isNull()) kvxperformSelector(pageView.object(), ns::Value("closeCurHTTPWebView"));
      break;
    case 3413: {
      ns::Dictionary fields = localServiceParams(params);
      std::string content = kvxStringForKey(fields, "content");
      // Without content there is no box and the action goes to the router at once. With one, only
      // index 0 sends 3413, using the page view found before the box opened.
      if (!content.empty()) {
        kvxShowMessageBoxAnimated(content, kvxStringForKey(fields, "title"), {}, 3,
                                  [pageView](int64_t index) {
                                    if (index == 0) localServiceToRouter(3413, ns::Value(0), pageView);
                                  },
                                  true);
        return;
      }
      break;
    }
    case 10077: {
      auto receiver = pageView.isObject() ? std::dynamic_pointer_cast<kvxSocketDataDelegate>(pageView.object()) : nullptr;
      if (receiver) kvxMoblieStockComm::getSharehqInstance()->addObj(receiver);
      return;
    }
    default:
      break;
  }
  // Both ends count: 12300 and 20100 give 3102, while 10061 and 20101 give 3100.
  int64_t msg = (n >= 12300 && n <= 20100) ? 3102 : 3100;
  localServiceToRouter(msg, ns::Value(action + "/?" + params), pageView);
}

}  // namespace

ns::Value kvxLocalServicePageView() {
  auto nav = kvxCurrentNavController();
  auto top = nav ? nav->topViewController() : nullptr;
  if (!top || !kvxIsKindOfClass(top.get(), "kvxWebViewController")) return ns::Value();
  auto view = kvxperformSelector(top.get(), ns::Value("pWebView"));
  return view && view->isObject() ? *view : ns::Value();
}

void kvxMessageManagerCenter(const std::string& action, const std::string& params) {
  gcd::async(gcd::mainQueue(), [action, params] { localServiceRun(action, params); });
}

void kvxRegisterLocalService() {
  // Returns early only if the flag was already set and the name still answers; if the selector is
  // gone, it is registered again.
  if (g_localServiceRegistered.exchange(true) &&
      kvxClassRespondsToSelector("kvxLocalService", "kvxMessageManagerCenter:andMessageInfo:"))
    return;
  kvxRegisterClassSelector("kvxLocalService", "kvxMessageManagerCenter:andMessageInfo:", [](const ns::Array& a) {
    kvxMessageManagerCenter(a.size() > 0 ? a[0].stringValue() : std::string(),
                            a.size() > 1 ? a[1].stringValue() : std::string());
    return ns::Value(true);
  });
}
