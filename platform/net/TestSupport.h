#pragma once
// Shared pieces of the network tests: resets of every singleton the tests touch.
#include "kvx_testing.h"

namespace net::testing {
void resetAll();
}
