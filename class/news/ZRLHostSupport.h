#pragma once
// What the news module's three host screens (ZRLNews, ZRLSubscribe, ZRLWinners) share: the
// user id they hand the module's screens, and their one answer to the module's host
// protocol. A stock the module names (type 1) opens the app's stock detail screen through
// the page router (message 12051); a topic or news detail (type 2) is answered
// {"pushType": "1"}, so the module opens its own detail screen; any other type gets {}.
//
// The user id is the lower-case hex SHA-1 of the lower-case hex MD5 of "<mobile>+<app id>":
// the stored mobile number (kvxUserData) and the banner service's app id (the setting
// "PLWABannerAppId" of the bundle's "PLWASettings.plist", "QZ57-2941" when it has none),
// the suffix every place that derives this id uses. Without a stored mobile number there
// is no id (""): the module then sends no subscription request, instead of every such
// user sharing the id of "(null)+...".
//
// Main thread (the router runs there).
//
//   auto uid = ZRLHostUserID();
//   auto page = ZRLMyNewsController::shareVCWithViewFrame(frame, host, uid);
//   ns::Dictionary answer = ZRLHostOperate(type, info);   // in ZRLDelegate_OperateType
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "ui/ViewController.h"

// The id of the stored mobile number; "" without one.
std::string ZRLHostUserID();
// The id of a number and a suffix (no check of the number).
std::string ZRLHostUserID(std::string_view mobile, std::string_view appId);
// The suffix in force.
std::string ZRLHostAppID();

// The host operation: type 1 opens the stock, type 2 answers {"pushType": "1"}.
ns::Dictionary ZRLHostOperate(int32_t type, const ns::Dictionary& info);
// Opens the stock detail screen for an entry {"Code", "Name", "StockType"} or a list
// {"stockData": [entries], "index": n} (an index outside the list opens nothing).
void ZRLHostGoToHQDetail(const ns::Dictionary& info);
// "SZ" → "4609", "SH" → "4353", anything else "".
std::string ZRLHostMarketCode(std::string_view market);

// A page whose screen is not in the app yet: white, its name over "即将开放".
ui::ViewControllerPtr ZRLPlaceholderScreen(const std::string& name);

// The stock entry the module's lists hand a host (type 1) for a row's stock: "Name" (""
// when absent), "Code" the market code without its last 3 characters (".SH") and
// "StockType" its last 2, a code of 3 characters or fewer whole in both ("" when absent).
ns::Dictionary ZRLStockEntry(const std::optional<std::string>& name, const std::optional<std::string>& code);
