#include "JQIMScreens.h"

#include "JQIMLoginViewController.h"
#include "JQIMMainViewController.h"
#include "kvxSelector.h"

void JQIMRegisterScreens() {
  kvxRegisterClass("JQIMMainViewController", "UIViewController", [] { return std::make_shared<JQIMMainViewController>(); });
  kvxRegisterClass("JQIMLoginViewController", "UIViewController",
                   [] { return std::make_shared<JQIMLoginViewController>(); });
}
