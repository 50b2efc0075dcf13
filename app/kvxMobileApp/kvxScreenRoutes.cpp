#include "kvxScreenRoutes.h"

#include "kvxSettingRoutes.h"
#include "kvxTradeRoutes.h"

void kvxRegisterScreenRoutes() {
  kvxRegisterSettingScreenRoutes();
  kvxRegisterTradeScreenRoutes();
}
