#pragma once
// The app's table of function numbers, read by the demo server as text: a header without
// dependencies, so the server installs its trade functions by the numbers the app's forms
// and its page bridge use, and links nothing of the app.
#include "../../kvxbase/Classes/kvxSocket/kvxTradeFunctions.h"
