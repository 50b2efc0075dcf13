// The share rows of the router's table.
#include "kvxShareRoutes.h"

#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxRouterTable.h"
#include "kvxSelector.h"
#include "ui/Window.h"

namespace {

void shareRoutesShare(const ns::Value& w) {
  auto d = GetDictFromParam(kvxTextOf(w), true).value_or(ns::Dictionary());
  std::string crcKey;
  // The key is only noted here and removed after the loop, because removing an entry while
  // iterating could invalidate the iteration. The first match ends the search.
  for (const auto& [k, v] : d) {
    if (ns::equalsIgnoreCase(k, "KVXREQUESTCRC") || ns::equalsIgnoreCase(k, "&KVXREQUESTCRC")) {
      crcKey = k;
      break;
    }
  }
  if (!crcKey.empty()) d.remove(crcKey);
  // Tested after the removal, so a parameter holding nothing but the CRC entry also gets the
  // defaults. With any other entry left, the dictionary is passed on unchanged and no missing
  // title or url is filled in.
  if (d.empty()) {
    auto config = KVXCSystermConfig::getShareClass();
    // The default address is a setting; "lumivest" when it is not configured.
    const ns::Value* configured = config->pDict() ? config->pDict()->find("kvxDefaultShareURL") : nullptr;
    std::string url = configured ? configured->stringValue() : std::string();
    d.set("url", ns::Value(url.empty() ? std::string("lumivest") : url));
    d.set("title", ns::Value(config->strMainTitle()));
    d.set("message", ns::Value(config->strMainTitle()));
  }
  auto nav = kvxCurrentNavController();
  // Without a key window or a top view controller, an empty value takes that position, so the
  // argument order stays fixed.
  auto* key = ui::Application::shared().keyWindow();
  // By name, as every caller of the panel: a test or another application may stand in for it.
  kvxperformClassSelector(
      "KVXShareObject", "addShareViewin:withDelegate:andInfo:",
      {key ? ns::Value(key->shared_from_this()) : ns::Value(),
       nav && nav->topViewController() ? ns::Value(nav->topViewController()) : ns::Value(), ns::Value(d)});
}

// Adapts a handler that needs only the middle one of the route's three arguments.
kvxRouteEntry shareRoutesRow(kvxRouteNumbers numbers, const char* what, void (*fn)(const ns::Value&)) {
  return kvxRouteOpenTo(kvxRouteEntry{std::move(numbers), kvxRouteOrder::Own, kvxRouteLogin::None, "own", what,
                                      kvxRouteTaking([fn](int64_t, const ns::Value& w, const ns::Value&) { fn(w); })},
                        kvxOutsideAccess::PageFunction);
}

}  // namespace

void kvxRegisterShareScreenRoutes() {
  // Repeated calls return early, so the row enters the router's table once.
  static bool registered = false;
  if (registered) return;
  registered = true;
  kvxRegisterRoutes({
      shareRoutesRow({10055}, "分享 (share)", shareRoutesShare),
  });
}
