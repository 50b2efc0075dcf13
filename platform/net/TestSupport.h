#pragma once
// Shared pieces of the network tests: resets of every singleton the tests touch.
//
// On the test thread, between cases.
//
//   void TearDown() override { net::testing::resetAll(); }
#include "kvx_testing.h"

namespace net::testing {
void resetAll();
}
