#pragma once
// One reset for every singleton of the foundation stand-in, for test programs:
//   static bool r = kvx::testing::registerReset("foundation", ns::resetFoundationForTests);
namespace ns {
void resetFoundationForTests();
}
