#pragma once
// The quote screens' rows of the router's table (kvxRouterTable.h): the market menus and
// report lists of the quotes tab (3201, 12002; the older numbers forward their menu id to
// 12002), the ranking menu, the quote pages, the service telephone, the watch-list detail
// (3300, 12051), the stock search, the historical trend, the watch list's editor and its
// upload, download and merge, the ranking lists (1193046), a page's stock search (10063) and
// market menu item (10075); the quote home (10601, 100001, in the hook's part). The screens are made by class name.
// Registered once, by the app's start (kvxScreenRoutes.h) and by this folder's tests; again: nothing.
void kvxRegisterQuoteScreenRoutes();
