#pragma once
// What the screen frame needs of the application object and the page router, which sit
// above this layer: the current tab's navigation controller and its screen list, the host
// navigation controller, tab selection by page id, opening a message number, the side
// panels and the start page. The application installs the handlers; until then each
// answers "nothing there" and does nothing.
// Main thread only: the handlers are installed at start-up, and each one opens or reads
// screens.
//
//   // the application, at start-up
//   kvxSetRouterHandler([](int64_t msg, const ns::Value& w, const ns::Value& l) { /* open the screen */ });
//   // a view of this layer
//   if (!kvxRouterOnMsg(msg, wParam, lParam)) return;  // no router installed: nothing opened
//   kvxRouterOpenLink(card->url, kvxLinkCaller::Message, ns::Value());  // a card's native link
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"
#include "ui/ViewController.h"

// The navigation controller of the visible tab; set on every tab switch.
std::shared_ptr<ui::NavigationController> kvxCurrentNavController();
void kvxSetCurrentNavController(const std::shared_ptr<ui::NavigationController>& nav);
// The host application's navigation controller, when the framework runs inside a host.
std::shared_ptr<ui::NavigationController> kvxHostNavController();
void kvxSetHostNavController(const std::shared_ptr<ui::NavigationController>& nav);
// The shared list of the current tab's screens; the bottom tool bar refills it on a tap.
std::vector<ui::ViewControllerPtr>& kvxCurrentNavScreens();

// Selects the tab page with that page id on the root tab bar.
using kvxSelectTabHandler = std::function<void(int32_t pageID, const ns::Value& options)>;
void kvxSetSelectTabHandler(kvxSelectTabHandler handler);
void kvxSelectTabPage(int32_t pageID, const ns::Value& options = ns::Value());

// Opens a message number through the page router (OnMsg:wParam:lParam:). lParam is, as a
// rule, the sender (a screen or page view); for a few numbers an integer or a dictionary.
using kvxRouterHandler = std::function<void(int64_t msg, const ns::Value& wParam, const ns::Value& lParam)>;
void kvxSetRouterHandler(kvxRouterHandler handler);
// False when no router is installed.
bool kvxRouterOnMsg(int64_t msg, const ns::Value& wParam, const ns::Value& lParam);

// The hosts of the router's link forms ("http://action:N/?...", "http://tradeaction:N/?...",
// "http://stock:CODE", "http://tel:NUMBER", "http://browseropen:URL", "http://getphoneimage/?"):
// they name no machine. The host is read as a browser reads it (net::browserHostOf: any
// case, trailing dots, user info, escapes, with or without a port), so every spelling a
// page or a message can write is caught here: an address with a router host is never
// looked up or loaded as a page. Only the router's own spelling (kvxRouterLinkRest) runs;
// the others are refused.
enum class kvxRouterHost { None, Action, TradeAction, Stock, Tel, BrowserOpen, GetPhoneImage };
kvxRouterHost kvxRouterHostOf(std::string_view url);
// The text after the router's own spelling of the host's prefix ("http://action:", any
// case; "http://getphoneimage/?" with "https" too), as written; nullopt when the address
// does not begin so (another host, or a router host spelt otherwise).
std::optional<std::string> kvxRouterLinkRest(std::string_view url, kvxRouterHost host);
// What the user is told of an address the app does not open (the page screens' box, a
// chat's tip).
inline constexpr const char* kvxAddressNotOpenedText = "该地址不能在应用内打开";

// A native link ("http://action:N/?..." or "http://tradeaction:N/?...", any case) opened
// through the router as the link payload of its caller, whose allow-list decides: a page
// the web views trust, or a chat message (its card or text, which may open screens only).
// What it came to: no such link (or no router), run (or waiting for the user's confirmation),
// refused by the allow-list, or a number no part of the router takes. Without the link
// handler the payload goes to the router handler as its plain message (3100 or 3102). An
// action host spelt otherwise is Refused, never run or loaded.
enum class kvxLinkCaller { Page, Message };
enum class kvxLinkOutcome { NotALink, Ran, Refused, Unknown };
// The link's message number (0 for none) and whether the text is a native link at all.
struct kvxNativeLink {
  bool isLink = false;
  bool refused = false;  // an action host spelt otherwise ("http://action/x", "http://action.:1/"): runs nothing
  bool trade = false;    // "http://tradeaction:"
  std::string payload;   // the text after the prefix, as written
  int64_t number = 0;
};
kvxNativeLink kvxParseNativeLink(std::string_view link);
using kvxLinkHandler =
    std::function<kvxLinkOutcome(const kvxNativeLink& link, kvxLinkCaller caller, const ns::Value& sender)>;
void kvxSetLinkHandler(kvxLinkHandler handler);
kvxLinkOutcome kvxRouterOpenLink(std::string_view link, kvxLinkCaller caller, const ns::Value& sender);

// The open side panel of the root tab bar: 0 none, 2 left, 4 right (others: busy), with
// the screens of the panels.
struct kvxSidePanelState {
  int32_t open = 0;
  ui::ViewControllerPtr leftVC, rightVC;
};
void kvxSetSidePanelHandler(std::function<kvxSidePanelState()> handler);
kvxSidePanelState kvxSidePanel();

// The application's delegate object, which keeps the messaging root ("contr", "setContr:");
// nullptr until the application installs it.
void kvxSetAppDelegateHandler(std::function<ns::ObjectRef()> handler);
ns::ObjectRef kvxAppDelegate();

// The page id the application starts on (the application object's nStartType).
int32_t kvxStartType();
void kvxSetStartType(int32_t type);

// Shows a navigation controller's bar again when a foreign screen ends on top; the app
// object's setMenuBarHidden:animated: joins in through this hook.
void kvxSetMenuBarHandler(std::function<void(bool hidden, bool animated)> handler);
void kvxSetMenuBarHidden(bool hidden, bool animated);

// Tests: every handler and reference dropped.
void kvxResetAppRoutesForTests();
