#pragma once
// The router's own parts, each registering its numbers in the router's table
// (kvxRouterTable.h) from the file that holds its handlers.
void kvxRegisterRouterParts();
void kvxRegisterEarlyRoutes();      // KVXUIBaseVCMsg.cpp: payload paths, gates, the menu action
void kvxRegisterHookRoutes();       // kvxUIBaseVCOtherMsg.cpp: the application's hook
void kvxRegisterMenuRoutes();       // KVXUIBaseVCMsgMenu.cpp: home, back, online service
void kvxRegisterQuoteRoutes();      // KVXUIBaseVCMsgHQ.cpp
void kvxRegisterTradeRoutes();      // KVXUIBaseVCMsgTrade.cpp: the trade step, funds; it registers
                                    // the two below in their place
void kvxRegisterMarginRoutes();     // KVXUIBaseVCMsgTradeKinds.cpp: the credit account
void kvxRegisterTradeKindRoutes();  // KVXUIBaseVCMsgTradeKinds.cpp: transfer system, ETF, Hong Kong,
                                    // pledge and quoted repo, block trades
void kvxRegisterOptionRoutes();     // KVXUIBaseVCMsgTradeKinds.cpp: stock options
void kvxRegisterOwnRoutes();        // KVXUIBaseVCMsgOwn.cpp, with 3230
void kvxRegisterStartRoutes();      // KVXAppObjServices.cpp: the host's start numbers
