#include "kvxThemeIndex.h"

#include "foundation/NotificationCenter.h"
#include "kvxUIImagePrivate.h"

// One index for the whole process: the image lookup of the view extensions keeps it.
int32_t kvxCurrentThemeIndex() { return kvxThemeIndex(); }

void kvxSetCurrentThemeIndex(int32_t index) { kvxSetThemeIndex(index); }

void kvxChangeTheme(int32_t index) {
  kvxSetCurrentThemeIndex(index);
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_ChangeTheme);
}

bool kvxThemeIsWhite() {
  int32_t i = kvxCurrentThemeIndex();
  return i == 1 || i == 2;
}
