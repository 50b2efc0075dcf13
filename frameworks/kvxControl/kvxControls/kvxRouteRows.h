#pragma once
// The rows of the router's table as a screen folder writes them: the numbers, the router's
// part and place in its walk, the login asked first, the handler and what the number's screen
// is set up with. The router's table (class/kvxSysterm/kvxRouterTable.h) registers them; a
// folder beside the router or below it (the messaging screens) hands its rows to the app's
// one registration, naming its own file as the rows' where.
//
//   kvxRouteEntry e{{5813}, kvxRouteOrder::Hook, kvxRouteLogin::None, "hook", "消息 (the messaging root)",
//                   kvxRouteTaking([](int64_t, const ns::Value&, const ns::Value&) { ... })};
//   e.where = kvxRouteSourceFile(std::source_location::current().file_name());
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

// The router's parts in the order it asks them. Entries of one part keep the order they were
// registered in.
enum class kvxRouteOrder : int32_t {
  Early = 0,        // the payload paths and the menu's own action
  HookGate = 10,    // the application's two logins before its hook
  Hook = 20,        // the application's hook
  MobileGate = 30,  // the mobile-number login
  MenuAction = 40,  // the menu-action block
  Option = 50,      // stock options
  Menu = 60,        // going home and back
  Online = 70,      // the online customer service
  Quote = 80,       // the quote side
  Trade = 90,       // the trade step and the account kinds
  Settings = 100,   // the settings screens
  Own = 110,        // the router's own table
  Added = 200,      // parts a higher layer registered at start-up
  Start = 300,      // the start numbers: a table of their own, never walked
};

// The login an entry asks before its handler runs.
enum class kvxRouteLogin : int32_t {
  None,    // nothing
  Mobile,  // the mobile-number login (KVXUIBaseVCMsg::SystermLogin)
  Both,    // the mobile number and the trade login of the number's account kind (the hook's check)
  Trade,   // the ordinary account's trade login (type 0)
  Margin,  // the credit account's (type 1)
  Option,  // the options account's (type 8)
  Own,     // the handler asks the login its parameters name
};
const char* kvxRouteLoginName(kvxRouteLogin login);

// What a message from outside the app may do with a row's numbers (kvxRouterAllowList.h asks
// the rows): app links, pushed details and chat messages open screens only; pages may also
// run the functions made for them, some only after the user confirms.
enum class kvxOutsideAccess : int32_t {
  Dropped = 0,       // not for outside callers (what a row says unless it says otherwise)
  Screen = 1,        // opens a screen: any origin
  PageFunction = 2,  // a function pages may ask for
  Confirm = 3,       // a page function that runs after the user confirms (the row's "confirm" setting: the box's text)
};
const char* kvxOutsideAccessName(kvxOutsideAccess access);

using kvxRouteHandler = std::function<bool(int64_t n, const ns::Value& wParam, const ns::Value& lParam)>;
// A handler that runs fn and takes every number it is given.
kvxRouteHandler kvxRouteTaking(std::function<void(int64_t n, const ns::Value& wParam, const ns::Value& lParam)> fn);

// Numbers as closed ranges; {n} is the single number n.
struct kvxRouteRange {
  int64_t first = 0, last = 0;
  kvxRouteRange(int64_t n) : first(n), last(n) {}  // NOLINT: a number is a range of one
  kvxRouteRange(int64_t a, int64_t b) : first(a), last(b) {}
};
using kvxRouteNumbers = std::vector<kvxRouteRange>;
// The numbers of [first, last] the test holds for, as ranges.
kvxRouteNumbers kvxRouteNumbersWhere(int64_t first, int64_t last, const std::function<bool(int64_t)>& holds);
// The application hook's part. The router asks the hook by name (so an application may put
// its own in its place); the hook's entries are walked by the hook, not by the router.
inline constexpr const char* kvxRouteHookPart = "hook";
// The start numbers' part (registered with kvxRouteOrder::Start).
inline constexpr const char* kvxRouteStartPart = "start";

// One registration: numbers with one handler.
struct kvxRouteEntry {
  kvxRouteNumbers numbers;
  kvxRouteOrder order = kvxRouteOrder::Added;
  kvxRouteLogin login = kvxRouteLogin::None;
  std::string part;     // who registered it: "own", "trade", "quote" ...
  std::string handler;  // what it does, for the listing
  kvxRouteHandler run;  // empty: a login gate only
  int64_t opens = 0;    // a start number's: the router number it opens (0: a service of its own)
  // What the number's screen is set up with, for the screen to ask (its view, title ...).
  ns::Dictionary settings = {};
  // The file that wrote the row, when another registers it; empty: the registering call's.
  std::string where = {};
  // Whether a page, an app link, a push or a chat message may ask for the numbers.
  kvxOutsideAccess outside = kvxOutsideAccess::Dropped;
};
// The entry with what outside callers may do with its numbers; confirm: the text of the box a
// page's request asks first (the "confirm" setting).
kvxRouteEntry kvxRouteOpenTo(kvxRouteEntry entry, kvxOutsideAccess access, std::string_view confirm = {});

// A source file's path from the source tree's top ("class/im/JQIMRoutes.cpp").
std::string kvxRouteSourceFile(std::string_view path);
