#pragma once
// What messages from outside may do. A page, an app link, a pushed detail or a chat
// message's card or link names the number it wants as text, so the router checks every such
// number against its rows in the router's table before it runs: app links, pushed details and chat messages may
// open screens only; pages may also run the page
// functions made for them, a few of which (clearing files, logging the mobile number out,
// registering again, changing the tab bar, opening other applications, logging out of
// trading before a page) run only after the user confirms; every other number is dropped
// and logged. An app link, a push or a chat message also never loads a web address
// ("http://", "https://") into a web screen that carries the page bridge.
//
// The origin of the message being handled lives in a scope on the main queue: messages
// sent on by handlers inside it keep that origin, so a page link that reaches another link
// ("http://action:...") is checked again.
//
//   kvxMsgOriginScope scope(kvxMsgOrigin::AppLink);
//   if (!kvxOutsideMayRun(kvxCurrentMsgOrigin(), number)) return;   // logged
//   if (!kvxRouterMayLoad(address)) return;                          // a web address: logged
#include <cstdint>
#include <string>
#include <string_view>

#include "kvxRouteRows.h"

// Message: what a chat partner or a service account sent (a card's or a text's link).
enum class kvxMsgOrigin : int32_t { Internal = 0, Page = 1, AppLink = 2, Push = 3, Message = 4 };

// What the number's rows in the router's table say (kvxRouteEntry::outside: the first row in
// the walk's order that says anything; translated page numbers take their target's). A number
// no row opens is dropped.
kvxOutsideAccess kvxOutsideAccessOf(int64_t number);
// Whether a message of that origin may run the number (Confirm counts as allowed: the
// caller asks first). Internal messages always may. A refusal is logged.
bool kvxOutsideMayRun(kvxMsgOrigin origin, int64_t number);
// Whether the number, with its parameters, needs the user's confirmation from a page.
bool kvxOutsideNeedsConfirm(int64_t number, const std::string& params);
// The text of that confirmation box.
std::string kvxOutsideConfirmText(int64_t number);

// The origin of the message being handled (Internal outside any scope).
kvxMsgOrigin kvxCurrentMsgOrigin();
class kvxMsgOriginScope {
 public:
  explicit kvxMsgOriginScope(kvxMsgOrigin origin);
  ~kvxMsgOriginScope();
  kvxMsgOriginScope(const kvxMsgOriginScope&) = delete;
  kvxMsgOriginScope& operator=(const kvxMsgOriginScope&) = delete;

 private:
  kvxMsgOrigin previous_;
};

// "http://" or "https://" at the start, ignoring case.
bool kvxIsWebAddress(std::string_view address);
// False (logged) for a web address while an app link, a pushed detail or a chat message's
// link is handled.
bool kvxRouterMayLoad(std::string_view address);
const char* kvxMsgOriginName(kvxMsgOrigin origin);
// The origins whose links may not name web addresses: app links, pushes, chat messages.
bool kvxOriginLoadsNoWebAddress(kvxMsgOrigin origin);
