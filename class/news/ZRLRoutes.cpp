#include "ZRLRoutes.h"

#include <source_location>

#include "foundation/UserDefaults.h"
#include "kvxAppRoutes.h"
#include "kvxLogFile.h"
#include "kvxSelector.h"
#include "kvxUIViewControllerPrivate.h"

namespace {

// The screens are made by name: the app registers them at start-up, and a build without
// them leaves the number to the router.
ui::ViewControllerPtr ZRLMakeScreen(std::string_view name) {
  auto vc = kvxCreateObjectAs<ui::ViewController>(name);
  if (!vc) kvxLogIf(kvxLogBitDump, std::string("router: no screen class ") + std::string(name));
  return vc;
}

bool ZRLPush(const ui::ViewControllerPtr& vc) {
  if (!vc) return false;
  if (auto nav = kvxCurrentNavController()) nav->pushViewController(vc, true);
  return true;
}

// The dragon-tiger list (the home grid's item 10000): its host screen when the app has one,
// else the list home by itself.
bool ZRLOpenWinners() {
  ui::ViewControllerPtr vc;
  if (auto made = kvxperformClassSelector("ZRLWinners", "shareVC"); made && made->isObject())
    vc = std::dynamic_pointer_cast<ui::ViewController>(made->object());
  if (!vc) vc = kvxCreateObjectAs<ui::ViewController>("ZRLWinners");
  if (!vc) {
    // The user id the news screens keep stays as it is.
    const ns::Value uid = ns::UserDefaults::standardUserDefaults()->objectForKey("ZK_SaveUIDKey");
    auto made = kvxperformClassSelector("ZRLWinnersHomeController", "shareVCWithZRLDelegate:UserID:",
                                        {ns::Value(), ns::Value(uid.isText() ? uid.stringValue() : std::string())});
    if (made && made->isObject()) vc = std::dynamic_pointer_cast<ui::ViewController>(made->object());
  }
  if (!vc) return false;
  SetHidesBottomBarWhenPushed(*vc, true);
  return ZRLPush(vc);
}

}  // namespace

std::vector<kvxRouteEntry> ZRLScreenRoutes() {
  const std::string where = kvxRouteSourceFile(std::source_location::current().file_name());
  std::vector<kvxRouteEntry> rows = {
      {{10000},
       kvxRouteOrder::Hook,
       kvxRouteLogin::None,
       kvxRouteHookPart,
       "龙虎榜 (the dragon-tiger list)",
       [](int64_t, const ns::Value&, const ns::Value&) { return ZRLOpenWinners(); }},
      {{10005},
       kvxRouteOrder::Hook,
       kvxRouteLogin::None,
       kvxRouteHookPart,
       "资讯 (the news root)",
       [](int64_t, const ns::Value&, const ns::Value&) { return ZRLPush(ZRLMakeScreen("ZRLNews")); }},
  };
  for (kvxRouteEntry& row : rows) row.where = where;
  return rows;
}
