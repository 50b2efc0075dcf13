#pragma once
// The news screens' rows of the router's table (kvxRouteRows.h): 10005, the news root, and
// 10000, the dragon-tiger list, in the application hook's part. The news module stands beside
// the router, so the app's one registration (app/kvxMobileApp/kvxScreenRoutes.h) registers
// these rows; a new news screen's number is added here.
#include <vector>

#include "kvxRouteRows.h"

std::vector<kvxRouteEntry> ZRLScreenRoutes();
