/*
 * Resets the shared network state, then the dispatch and foundation state, between test cases, and
 * registers that reset under "net" during static initialisation.
 */
#include "TestSupport.h"

#include "HttpClient.h"
#include "ProxySettings.h"
#include "Reachability.h"
#include "Telephony.h"
#include "dispatch/Queue.h"
#include "foundation/TestSupport.h"

namespace net::testing {

void resetAll() {
  Reachability::resetForTesting();
  HttpClient::resetForTesting();
  resetSystemProxySettingsForTesting();
  resetTelephonyForTesting();
  gcd::resetForTests();
  ns::resetFoundationForTests();
}

namespace {
const bool kTestSupportReset = kvx::testing::registerReset("net", resetAll);
}

}  // namespace net::testing
