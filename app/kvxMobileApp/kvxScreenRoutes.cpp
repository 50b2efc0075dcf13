#include "kvxScreenRoutes.h"

#include "kvxSettingRoutes.h"

void kvxRegisterScreenRoutes() { kvxRegisterSettingScreenRoutes(); }
