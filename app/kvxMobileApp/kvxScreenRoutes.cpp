#include "kvxScreenRoutes.h"

#include "kvxPageRoutes.h"
#include "kvxQuoteRoutes.h"
#include "kvxSettingRoutes.h"
#include "kvxTradeRoutes.h"

void kvxRegisterScreenRoutes() {
  kvxRegisterQuoteScreenRoutes();
  kvxRegisterPageScreenRoutes();
  kvxRegisterSettingScreenRoutes();
  kvxRegisterTradeScreenRoutes();
}
