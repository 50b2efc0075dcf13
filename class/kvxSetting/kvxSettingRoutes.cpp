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

// Makes the screen by class name, gives it its options, title and number, hides the bottom bar and
// pushes it last, so the screen has all of these before it is shown. Without a navigation
// controller the finished screen is simply dropped.
void settingRoutesOpen(const char* className, int64_t n, const ns::Value& w, const std::optional<std::string>& title) {
  auto vc = kvxMakeScreen(className);
  if (!vc) return;
  // A dictionary is used as it stands, while any other value is read as text and parsed. If
  // neither gives a dictionary, the screen still opens, just without options.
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
  // The flag outlives the call, so a second call returns before it can add the same rows again.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // The handler copies the title but keeps only the pointer to the class name, so `cls` must be a
  // string literal or live as long as the handler. It returns true even when no screen could be
  // made.
  auto open = [](const char* cls, std::optional<std::string> title) -> kvxRouteHandler {
    return [cls, title](int64_t n, const ns::Value& w, const ns::Value&) {
      settingRoutesOpen(cls, n, w, title);
      return true;
    };
  };
  // Every settings screen may be opened from outside.
  auto row = [](kvxRouteNumbers numbers, const char* what, kvxRouteHandler run) {
    return kvxRouteOpenTo(kvxRouteEntry{std::move(numbers), kvxRouteOrder::Settings, kvxRouteLogin::None, "settings",
                                        what, std::move(run)},
                          kvxOutsideAccess::Screen);
  };
  // The settings host's numbers: each row names the view the host shows and its title.
  auto host = [&](kvxRouteNumbers numbers, const char* what, const char* view, const char* title) {
    // No title is passed here, so the open step does not set one over the host's own choice.
    kvxRouteEntry e = row(std::move(numbers), what, open("kvxBaseSetViewController", std::nullopt));
    e.settings = ns::Dictionary{{"view", ns::Value(view)}, {"title", ns::Value(title)}};
    return e;
  };
  kvxRegisterRoutes({
      host({5802}, "设置 (行情设置, the quote settings)", "kvxHQSetView", "行情设置"),
      host({5803}, "设置 (K线设置, the K-line settings)", "kvxKLineSetView", "K线设置"),
      host({5807}, "设置 (好友推荐, recommend to a friend)", "kvxSendToFriendView", "好友推荐"),
      host({5810, 10311}, "设置 (服务器设置, the server list)", "kvxServerSettingView", "服务器设置"),
      host({5815, 10312}, "设置 (服务器测速, the server speed test)", "kvxCheckServerListView", "服务器测速"),
      host({5818, 10313}, "设置 (行情设置, the system settings)", "kvxSystemSettingView", "行情设置"),
      row({5812}, "服务器地址 (the server address editor)", open("kvxUIAddOrDelectServerViewController", std::nullopt)),
      row({10413}, "推送设置 (the push-time window)", open("kvxTZKDSettingViewController", std::string("推送设置"))),
  });
}
