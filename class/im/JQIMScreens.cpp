#include "JQIMScreens.h"

#include "JQIMMainViewController.h"
#include "kvxSelector.h"

void JQIMRegisterScreens() {
  kvxRegisterClass("JQIMMainViewController", "UIViewController", [] { return std::make_shared<JQIMMainViewController>(); });
}
