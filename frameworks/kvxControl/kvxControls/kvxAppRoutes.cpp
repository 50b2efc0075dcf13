#include "kvxAppRoutes.h"

#include <cctype>

#include "dispatch/TestReset.h"
#include "foundation/Value.h"

namespace {
struct Routes {
  std::weak_ptr<ui::NavigationController> current, host;
  std::vector<ui::ViewControllerPtr> screens;
  kvxSelectTabHandler selectTab;
  kvxRouterHandler router;
  kvxLinkHandler link;
  std::function<kvxSidePanelState()> side;
  std::function<void(bool, bool)> menuBar;
  int32_t startType = 0;
};
Routes& routes() {
  static Routes r;
  return r;
}
[[maybe_unused]] const bool kAppRoutesReset = gcd::registerTestReset("kvxAppRoutes", [] { kvxResetAppRoutesForTests(); });
}  // namespace

std::shared_ptr<ui::NavigationController> kvxCurrentNavController() { return routes().current.lock(); }
void kvxSetCurrentNavController(const std::shared_ptr<ui::NavigationController>& nav) { routes().current = nav; }
std::shared_ptr<ui::NavigationController> kvxHostNavController() { return routes().host.lock(); }
void kvxSetHostNavController(const std::shared_ptr<ui::NavigationController>& nav) { routes().host = nav; }
std::vector<ui::ViewControllerPtr>& kvxCurrentNavScreens() { return routes().screens; }

void kvxSetSelectTabHandler(kvxSelectTabHandler handler) { routes().selectTab = std::move(handler); }
void kvxSelectTabPage(int32_t pageID, const ns::Value& options) {
  if (routes().selectTab) routes().selectTab(pageID, options);
}

void kvxSetRouterHandler(kvxRouterHandler handler) { routes().router = std::move(handler); }
bool kvxRouterOnMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam) {
  if (!routes().router) return false;
  routes().router(msg, wParam, lParam);
  return true;
}

kvxNativeLink kvxParseNativeLink(std::string_view link) {
  kvxNativeLink out;
  auto starts = [&](std::string_view prefix) {
    if (link.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(link[i])) != prefix[i]) return false;
    return true;
  };
  for (std::string_view prefix : {std::string_view("http://action:"), std::string_view("http://tradeaction:")}) {
    if (!starts(prefix)) continue;
    out.isLink = true;
    out.trade = prefix.size() > 14;
    out.payload = std::string(link.substr(prefix.size()));
    out.number = ns::textIntegerValue(out.payload);
  }
  return out;
}

void kvxSetLinkHandler(kvxLinkHandler handler) { routes().link = std::move(handler); }
kvxLinkOutcome kvxRouterOpenLink(std::string_view link, kvxLinkCaller caller, const ns::Value& sender) {
  const kvxNativeLink parsed = kvxParseNativeLink(link);
  if (!parsed.isLink) return kvxLinkOutcome::NotALink;
  if (routes().link) return routes().link(parsed, caller, sender);
  // A router without the link handler (a host of its own, tests): the plain payload message.
  if (!kvxRouterOnMsg(parsed.trade ? 3102 : 3100, ns::Value(parsed.payload), sender)) return kvxLinkOutcome::NotALink;
  return kvxLinkOutcome::Ran;
}

void kvxSetSidePanelHandler(std::function<kvxSidePanelState()> handler) { routes().side = std::move(handler); }
kvxSidePanelState kvxSidePanel() { return routes().side ? routes().side() : kvxSidePanelState{}; }

int32_t kvxStartType() { return routes().startType; }
void kvxSetStartType(int32_t type) { routes().startType = type; }

void kvxSetMenuBarHandler(std::function<void(bool, bool)> handler) { routes().menuBar = std::move(handler); }
void kvxSetMenuBarHidden(bool hidden, bool animated) {
  if (routes().menuBar) routes().menuBar(hidden, animated);
}

void kvxResetAppRoutesForTests() { routes() = Routes{}; }
