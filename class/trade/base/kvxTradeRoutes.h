#pragma once
// The trade folder's numbers in the router's table (kvxRouterTable.h): every trade screen's
// row, each number with the screen it opens, made by class name; the router asks the
// number's gate (the trade login of its account kind) first. Registered once, by the app's
// start (kvxScreenRoutes.h) and by the tests of these screens; again: nothing.
//
// A new trade screen's number is a row here (kvxTradeRoutes.cpp for the ordinary account,
// kvxTradeKindRoutes.cpp for the credit account, the other trade kinds and the options).
void kvxRegisterTradeScreenRoutes();
