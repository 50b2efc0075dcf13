#pragma once
// The screen kvxapp starts on: the watch list in the report grid under the themed title
// bar, with the bottom tabs of the tab bar profile, inside the framework's navigation
// controller.
#include <memory>

#include "kvxUINavigationController.h"

namespace kvxapp {

std::shared_ptr<kvxUINavigationController> makeStartRoot();

}  // namespace kvxapp
