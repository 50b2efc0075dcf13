#include "kvxScreenRoutes.h"

#include "JQIMRoutes.h"
#include "ZRLRoutes.h"
#include "kvxPageRoutes.h"
#include "kvxRouterTable.h"
#include "kvxQuoteRoutes.h"
#include "kvxSettingRoutes.h"
#include "kvxTradeRoutes.h"

void kvxRegisterScreenRoutes() {
  kvxRegisterQuoteScreenRoutes();
  kvxRegisterPageScreenRoutes();
  // The folders beside the router hand their rows over.
  static bool besideRegistered = false;
  if (!besideRegistered) {
    besideRegistered = true;
    kvxRegisterRoutes(JQIMScreenRoutes());
    kvxRegisterRoutes(ZRLScreenRoutes());
  }
  kvxRegisterSettingScreenRoutes();
  kvxRegisterTradeScreenRoutes();
}
