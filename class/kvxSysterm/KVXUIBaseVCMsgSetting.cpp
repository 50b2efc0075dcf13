// The settings screens' rows of the router's own table.
#include <optional>
#include <string>

#include "KVXUIBaseVCMsg.h"
#include "kvxAppRoutes.h"
#include "kvxRouterSupport.h"
#include "kvxSettingRoutes.h"
#include "kvxUIViewControllerPrivate.h"

namespace {

// The screen is fully set up before it is pushed. A dictionary is used as it is, while text is
// parsed with decoding on; if neither yields parameters, the screen opens without options.
void settingRoutesOpen(const char* className, int64_t n, const ns::Value& w, const std::optional<std::string>& title) {
  auto vc = kvxMakeScreen(className);
  if (!vc) return;
  if (w.isDictionary()) {
    kvxSetScreenOption(vc, w.dictionary());
  } else if (auto params = GetDictFromParam(kvxTextOf(w), true)) {
    kvxSetScreenOption(vc, *params);
  }
  if (title) kvxSetScreenTitle(vc, *title);
  // The settings host chooses its view and title by the number: its own operation first.
  if (!kvxTell(vc, "setNMsgType:", {ns::Value(n)})) kvxSetScreenMsgType(vc, n);
  // The bottom bar flag has to be set before the push that reads it.
  SetHidesBottomBarWhenPushed(*vc, true);
  if (auto nav = kvxCurrentNavController()) nav->pushViewController(vc, true);
}

}  // namespace

// False tells the caller that the number is not one of these screens. True means the number was
// recognised, even if the screen could not be made.
bool kvxSettingScreensMsg(int64_t n, const ns::Value& w, const ns::Value&) {
  switch (n) {
    case 5802:
    case 5803:
    case 5807:
    case 5810:
    case 5815:
    case 5818:
    case 10311:
    case 10312:
    case 10313:
      settingRoutesOpen("kvxBaseSetViewController", n, w, std::nullopt);
      return true;
    case 5812:
      settingRoutesOpen("kvxUIAddOrDelectServerViewController", n, w, std::nullopt);
      return true;
    case 10413:
      settingRoutesOpen("kvxTZKDSettingViewController", n, w, std::string("推送设置"));
      return true;
    default:
      return false;
  }
}
