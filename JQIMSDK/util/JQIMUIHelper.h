#pragma once
// The screen in front, for code outside any screen that must present one.
// Example:
//   ui::ViewControllerPtr front = JQIMUIHelper::getCurrentVC();
//   if (front) front->presentViewController(alert, true);
// Main thread only: it walks the window's view controllers.
#include <memory>

#include "ui/ViewController.h"

class JQIMUIHelper {
 public:
  // Main thread only. nullptr when no view controller is found.
  static ui::ViewControllerPtr getCurrentVC();
  // The deepest visible child (itself without children); nullptr when no child is shown.
  static ui::ViewControllerPtr getLoadedCtl(const ui::ViewControllerPtr& controller);
};
