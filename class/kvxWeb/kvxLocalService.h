#pragma once
// The native action service: a page's action (a function number with "key=value" pairs
// joined by "&&") turned into a local effect or a router message. Shared by the script
// bridge and the local server's "/reqaction" route, which reaches it by name (the class
// operation "kvxMessageManagerCenter:andMessageInfo:" of "kvxLocalService").
//
// Promises: the call returns at once; the work runs later on the main queue. What reaches
// the router goes out as the page's request (origin Page), so the router's allow-list for
// pages applies whichever way the page asked. The page view is the one of the web page
// screen on top of the current navigation controller, or none.
//
//   kvxRegisterLocalService();                           // once, at start-up
//   kvxMessageManagerCenter("12301", "a=1");            // later: router 3102, "12301/?a=1"
//   kvxMessageManagerCenter("3413", "content=x&&title=t");  // a box; its OK sends 3413
#include <string>

#include "foundation/Value.h"

void kvxMessageManagerCenter(const std::string& action, const std::string& params);
// Registers the service under its name. Idempotent.
void kvxRegisterLocalService();
// The page view of the web page screen on top (its "pWebView"), or null.
ns::Value kvxLocalServicePageView();
