#include "JQIMBaseViewController.h"

#include <utility>

void JQIMBaseViewController::loadView() {
  ui::ViewController::loadView();
  // The content does not run under the bars.
  edgesForExtendedLayout = ui::RectEdgeNone;
}

void JQIMBaseViewController::setViewDataInfo(std::optional<ns::Dictionary> info) { viewDataInfo_ = std::move(info); }
