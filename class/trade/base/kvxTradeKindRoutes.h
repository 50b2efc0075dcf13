#pragma once
// The rows of the trade kinds other than the ordinary account, registered by
// kvxRegisterTradeScreenRoutes in their place among the trade rows.
void kvxRegisterMarginScreenRoutes();     // the credit account's screens
void kvxRegisterTradeKindScreenRoutes();  // transfer system, ETF, Hong Kong, pledge and quoted repo, block trades
void kvxRegisterOptionScreenRoutes();     // stock options
