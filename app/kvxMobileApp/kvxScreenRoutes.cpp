/*
 * Fills the router's table from each folder in turn; the order of the calls matters, since rows of
 * equal part order are walked as registered.
 */
#include "kvxScreenRoutes.h"

#include "JQIMRoutes.h"
#include "PLWABrokerageRoutes.h"
#include "ZRLRoutes.h"
#include "kvxPageRoutes.h"
#include "kvxRouterTable.h"
#include "kvxQuoteRoutes.h"
#include "kvxSettingRoutes.h"
#include "kvxShareRoutes.h"
#include "kvxTradeRoutes.h"

void kvxRegisterScreenRoutes() {
  kvxRegisterQuoteScreenRoutes();
  kvxRegisterPageScreenRoutes();
  kvxRegisterBrokerageScreenRoutes();
  // The folders beside the router hand their rows over.
  static bool besideRegistered = false;
  // Guards only the two lists added directly here; the other registration functions are called
  // again every time.
  if (!besideRegistered) {
    besideRegistered = true;
    kvxRegisterRoutes(JQIMScreenRoutes());
    kvxRegisterRoutes(ZRLScreenRoutes());
  }
  kvxRegisterSettingScreenRoutes();
  kvxRegisterShareScreenRoutes();
  kvxRegisterTradeScreenRoutes();
}
