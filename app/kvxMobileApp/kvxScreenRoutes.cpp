#include "kvxScreenRoutes.h"

#include "kvxQuoteRoutes.h"
#include "kvxSettingRoutes.h"
#include "kvxTradeRoutes.h"

void kvxRegisterScreenRoutes() {
  kvxRegisterQuoteScreenRoutes();
  kvxRegisterSettingScreenRoutes();
  kvxRegisterTradeScreenRoutes();
}
