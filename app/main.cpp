// The program's entry point. The desktop host that shows the app in a phone-sized window
// comes with the user-interface layer; until then the program says what it can do.
#include "foundation/Value.h"

#include <cstdio>

int main() {
  ns::Dictionary info{{"name", "kvxapp"}, {"state", "foundation only"}};
  std::printf("kvxapp: %s\n", ns::Value(info).description().c_str());
  std::printf("kvxapp: the screens and the desktop window are not built yet; nothing to show.\n");
  return 0;
}
