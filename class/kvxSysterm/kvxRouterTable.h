#pragma once
// The router's registration table: every number the router answers, one number or a range,
// with the account kind it belongs to, the login it needs and its handler, registered by the
// part that handles it. A row covers numbers of one account kind (kvxAccountKind.h, the one
// table of kinds: a registration across kinds is cut into rows at their edges). The router
// looks a number up and walks the entries that cover it in their order: each asks its login
// first (a login page that took the message ends the walk), then runs its handler, which
// answers whether it took the message; one that did not leaves the number to the next entry.
// An entry without a handler is a login gate only.
//
// The host's start numbers (the launch dictionary's "APP") are rows of a table of their own,
// of the start part: each says the router number it opens, and they are never walked for a
// message (3831 started opens 3807; 3831 sent is the router's own row).
//
// The router's own parts (KVXUIBaseVCMsg*.cpp: the gates, logins and its own screens, the
// application hook, the start numbers) register before the first look-up or registration, so
// their rows come first in each part. A screen folder registers its screens' numbers with
// kvxRegisterRoutes from its own folder, once, called by the app's one registration
// (app/kvxMobileApp/kvxScreenRoutes.h) and by the folder's tests; its entries may make its
// screens directly. Main queue only.
//
//   kvxRegisterRoutes({{{3303, 10100}, kvxRouteOrder::Own, kvxRouteLogin::None, "own", "编辑自选",
//                       [](int64_t n, const ns::Value& w, const ns::Value& l) { ...; return true; }}});
//   kvxRegisterRoutes({{kvxRouteNumbersOfKind(kvxAccountKind::Credit), kvxRouteOrder::Trade,
//                       kvxRouteLogin::Margin, "trade", "the credit account's trade login"}});
//   kvxStartRouteFor(3831)->opens;  // 3807
//   kvxRouteOfPart("settings", 5803)->settings.get("view");  // "kvxKLineSetView"
//   for (const kvxRoute& r : kvxRegisteredRoutes())
//     std::cout << r.first << "-" << r.last << " " << kvxAccountKindName(r.account) << " " << r.handler;
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Value.h"
#include "kvxAccountKind.h"
#include "kvxRouteRows.h"

// The numbers of an account kind other than the ordinary one, where the test holds (none
// given: all of them).
kvxRouteNumbers kvxRouteNumbersOfKind(kvxAccountKind kind, const std::function<bool(int64_t)>& holds = nullptr);

// One entry of the table: one range of one registration.
struct kvxRoute {
  int64_t first = 0, last = 0;
  kvxAccountKind account = kvxAccountKind::Ordinary;  // of every number of the row
  kvxRouteOrder order = kvxRouteOrder::Added;
  kvxRouteLogin login = kvxRouteLogin::None;
  std::string part, handler;
  kvxRouteHandler run;
  size_t seq = 0;  // registration order
  int64_t opens = 0;
  ns::Dictionary settings = {};
  std::string where;  // the source file that registered it, from the source tree's top ("class/kvxHQ/...")
  kvxOutsideAccess outside = kvxOutsideAccess::Dropped;
};

// The file of the call is each row's where: what the listing and the count of rows by folder read.
void kvxRegisterRoutes(std::vector<kvxRouteEntry> entries, std::source_location at = std::source_location::current());

// Every entry, in the order the router asks them (by part, then as registered).
const std::vector<kvxRoute>& kvxRegisteredRoutes();
// The entries that cover the number, in that order.
std::vector<const kvxRoute*> kvxRoutesFor(int64_t n);
// Whether a row but the application hook's by-name entry has a handler for the number or
// says what outside callers may do with it.
bool kvxRouteKnows(int64_t n);
// The first entry of the part that covers the number, or nullptr: what a screen opened with
// the number asks of its row. Valid until the next registration.
const kvxRoute* kvxRouteOfPart(const std::string& part, int64_t n);
// The start numbers' rows, ascending by number; the row of one start number or nullptr.
const std::vector<kvxRoute>& kvxRegisteredStartRoutes();
const kvxRoute* kvxStartRouteFor(int64_t start);
// Runs a start number's row (its handler gets the application object as lParam); whether
// there was one.
bool kvxRouteRunStart(int64_t start, const ns::Value& app);
// The number through the entries of one part only (the parts' old entry points); whether
// one took it. Logins are asked as in the walk.
bool kvxRouteRunPart(const std::string& part, int64_t n, const ns::Value& w, const ns::Value& l);
// The whole walk, the hook's entries left to the hook; whether an entry took the number (a
// login page that took it counts).
bool kvxRouteRun(int64_t n, const ns::Value& w, const ns::Value& l);
