#pragma once
// The screen folders' rows of the router's table (kvxRouterTable.h), each folder registering
// the numbers of its own screens: what the app's start calls and what the tests of the whole
// table call. The router's own rows (gates, logins, its own screens) need no call. Once;
// again: nothing. Main queue only.
//
//   kvxRegisterScreenRoutes();
//   kvxRoutesFor(12310);  // the gates, then the trade folder's order form
//
// A new folder with numbers of its own adds its registration here.
void kvxRegisterScreenRoutes();
