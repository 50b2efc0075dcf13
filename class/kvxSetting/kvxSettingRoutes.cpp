// The settings screens' rows of the router's table.
#include <optional>
#include <string>

#include "KVXUIBaseVCMsg.h"
#include "kvxAppRoutes.h"
#include "kvxRouterSupport.h"
#include "kvxRouterTable.h"
#include "kvxSettingRoutes.h"
#include "kvxUIViewControllerPrivate.h"

namespace {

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
  SetHidesBottomBarWhenPushed(*vc, true);
  if (auto nav = kvxCurrentNavController()) nav->pushViewController(vc, true);
}

}  // namespace

void kvxRegisterSettingScreenRoutes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  auto open = [](const char* cls, std::optional<std::string> title) -> kvxRouteHandler {
    return [cls, title](int64_t n, const ns::Value& w, const ns::Value&) {
      settingRoutesOpen(cls, n, w, title);
      return true;
    };
  };
  auto row = [](kvxRouteNumbers numbers, const char* what, kvxRouteHandler run) {
    return kvxRouteEntry{std::move(numbers), kvxRouteOrder::Settings, kvxRouteLogin::None, "settings", what,
                         std::move(run)};
  };
  kvxRegisterRoutes({
      row({5802, 5803, 5807, 5810, 5815, 5818, 10311, 10312, 10313}, "设置 (the settings host, by the number)",
          open("kvxBaseSetViewController", std::nullopt)),
      row({5812}, "服务器地址 (the server address editor)", open("kvxUIAddOrDelectServerViewController", std::nullopt)),
      row({10413}, "推送设置 (the push-time window)", open("kvxTZKDSettingViewController", std::string("推送设置"))),
  });
}
