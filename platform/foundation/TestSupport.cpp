/*
 * Clears state shared between tests by calling, one after the other, the reset functions of the
 * foundation's singletons and modules.
 */
#include "foundation/TestSupport.h"

#include "foundation/Bundle.h"
#include "foundation/Date.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"

namespace ns {

void resetFoundationForTests() {
  NotificationCenter::resetForTests();
  UserDefaults::resetForTests();
  Bundle::resetForTests();
  resetDatesForTests();
  resetLogForTests();
}

}  // namespace ns
