#pragma once
// The screen kvxapp shows until the application object exists: a navigation controller
// whose root lists quotes in a table.
#include <memory>

#include "ui/ViewController.h"

namespace kvxapp {

std::shared_ptr<ui::NavigationController> makeDemoRoot();

}  // namespace kvxapp
