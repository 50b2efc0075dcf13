#pragma once
// The messaging screens' rows of the router's table (kvxRouteRows.h): 5813, the messaging
// root, in the application hook's part. The messaging screens stand beside the router, so the
// app's one registration (app/kvxMobileApp/kvxScreenRoutes.h) registers these rows; a new
// messaging screen's number is added here.
#include <vector>

#include "kvxRouteRows.h"

std::vector<kvxRouteEntry> JQIMScreenRoutes();
