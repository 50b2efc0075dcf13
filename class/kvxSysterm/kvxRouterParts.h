#pragma once
// The router's own parts, each registering its numbers in the router's table
// (kvxRouterTable.h) from the file that holds its handlers. The screen folders register
// their own numbers (app/kvxMobileApp/kvxScreenRoutes.h).
void kvxRegisterRouterParts();
void kvxRegisterEarlyRoutes();      // KVXUIBaseVCMsg.cpp: payload paths, gates, the menu action
void kvxRegisterHookRoutes();       // kvxUIBaseVCOtherMsg.cpp: the application's hook
void kvxRegisterMenuRoutes();       // KVXUIBaseVCMsgMenu.cpp: home and back
void kvxRegisterTradeRoutes();      // KVXUIBaseVCMsgTrade.cpp: the trade gates, login, logouts and tab;
                                    // it registers the credit account's below first
void kvxRegisterMarginRoutes();     // KVXUIBaseVCMsgTradeKinds.cpp: the credit account's gate, logout
void kvxRegisterOptionRoutes();     // KVXUIBaseVCMsgTradeKinds.cpp: the options' gate, logout
void kvxRegisterTradePageRoutes();  // KVXUIBaseVCMsgTradeKinds.cpp: the connect right, trade pages
void kvxRegisterOwnRoutes();        // KVXUIBaseVCMsgOwn.cpp, with 3230
void kvxRegisterStartRoutes();      // KVXAppObjServices.cpp: the host's start numbers
