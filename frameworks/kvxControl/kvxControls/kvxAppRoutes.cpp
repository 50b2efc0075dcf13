/*
 * Keeps the handlers and references through which this layer reaches the application, and sorts
 * router links from ordinary addresses. Everything lives in one record that setters fill and
 * callers read, with a harmless answer while a slot is empty. A link passes through host
 * recognition, then the split into prefix and payload, then the link handler, or the plain router
 * message if no link handler is set. The host table drives both recognition and splitting, so the
 * two agree on what counts as the router's own spelling.
 */
#include "kvxAppRoutes.h"

#include <cctype>

#include "dispatch/TestReset.h"
#include "foundation/Value.h"
#include "net/LocalHost.h"

namespace {
struct Routes {
  // Held weakly, so the record does not keep a navigation controller alive; once its owner drops
  // it the getters return null. The screens below are strong references and live until the list is
  // refilled or reset.
  std::weak_ptr<ui::NavigationController> current, host;
  std::vector<ui::ViewControllerPtr> screens;
  kvxSelectTabHandler selectTab;
  kvxRouterHandler router;
  kvxLinkHandler link;
  std::function<kvxSidePanelState()> side;
  std::function<ns::ObjectRef()> appDelegate;
  std::function<void(bool, bool)> menuBar;
  int32_t startType = 0;
};
// Built on the first call, so static initialisers in other source files can use it whatever order
// they run in.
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
// Hands out the list itself, not a copy, so a caller's edits are seen by everyone.
std::vector<ui::ViewControllerPtr>& kvxCurrentNavScreens() { return routes().screens; }

void kvxSetSelectTabHandler(kvxSelectTabHandler handler) { routes().selectTab = std::move(handler); }
void kvxSelectTabPage(int32_t pageID, const ns::Value& options) {
  if (routes().selectTab) routes().selectTab(pageID, options);
}

void kvxSetRouterHandler(kvxRouterHandler handler) { routes().router = std::move(handler); }
void kvxSetAppDelegateHandler(std::function<ns::ObjectRef()> handler) { routes().appDelegate = std::move(handler); }
ns::ObjectRef kvxAppDelegate() { return routes().appDelegate ? routes().appDelegate() : nullptr; }
// True means that a handler was called, not that a screen opened, as the handler returns nothing.
bool kvxRouterOnMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam) {
  if (!routes().router) return false;
  routes().router(msg, wParam, lParam);
  return true;
}

namespace {
struct RouterHostName {
  std::string_view name;
  kvxRouterHost host;
  std::string_view prefix;  // the router's own spelling
};
constexpr RouterHostName kRouterHosts[] = {
    {"action", kvxRouterHost::Action, "http://action:"},
    {"tradeaction", kvxRouterHost::TradeAction, "http://tradeaction:"},
    {"stock", kvxRouterHost::Stock, "http://stock:"},
    {"tel", kvxRouterHost::Tel, "http://tel:"},
    {"browseropen", kvxRouterHost::BrowserOpen, "http://browseropen:"},
    {"getphoneimage", kvxRouterHost::GetPhoneImage, "http://getphoneimage/?"},
    {"getphoneimage", kvxRouterHost::GetPhoneImage, "https://getphoneimage/?"},
};

bool startsWithLower(std::string_view text, std::string_view lowerPrefix) {
  // Guards the indexing below; a text shorter than the prefix cannot match.
  if (text.size() < lowerPrefix.size()) return false;
  for (size_t i = 0; i < lowerPrefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != lowerPrefix[i]) return false;
  return true;
}
}  // namespace

kvxRouterHost kvxRouterHostOf(std::string_view url) {
  // The router's own spelling, whatever a browser would make of the rest
  // ("http://action:1@x/" runs as a link and is never loaded).
  for (const auto& h : kRouterHosts)
    if (startsWithLower(url, h.prefix)) return h.host;
  auto origin = net::browserOriginOf(url);
  if (!origin || (origin->rfind("http://", 0) != 0 && origin->rfind("https://", 0) != 0)) return kvxRouterHost::None;
  auto name = net::browserHostOf(url);
  if (!name) return kvxRouterHost::None;
  for (const auto& h : kRouterHosts)
    if (*name == h.name) return h.host;
  return kvxRouterHost::None;
}

std::optional<std::string> kvxRouterLinkRest(std::string_view url, kvxRouterHost host) {
  for (const auto& h : kRouterHosts)
    if (h.host == host && startsWithLower(url, h.prefix)) return std::string(url.substr(h.prefix.size()));
  return std::nullopt;
}

kvxNativeLink kvxParseNativeLink(std::string_view link) {
  kvxNativeLink out;
  const kvxRouterHost host = kvxRouterHostOf(link);
  if (host != kvxRouterHost::Action && host != kvxRouterHost::TradeAction) return out;
  auto rest = kvxRouterLinkRest(link, host);
  if (!rest) {
    out.refused = true;
    return out;
  }
  out.isLink = true;
  out.trade = host == kvxRouterHost::TradeAction;
  out.payload = std::move(*rest);
  out.number = ns::textIntegerValue(out.payload);
  return out;
}

void kvxSetLinkHandler(kvxLinkHandler handler) { routes().link = std::move(handler); }
// Refused is tested before isLink, since a refused link also has isLink false and would otherwise
// be reported as NotALink, which a caller could take for a page address.
kvxLinkOutcome kvxRouterOpenLink(std::string_view link, kvxLinkCaller caller, const ns::Value& sender) {
  const kvxNativeLink parsed = kvxParseNativeLink(link);
  if (parsed.refused) return kvxLinkOutcome::Refused;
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

// Assigns a fresh record in place, so a reference from kvxCurrentNavScreens stays valid but sees
// an empty list.
void kvxResetAppRoutesForTests() { routes() = Routes{}; }
