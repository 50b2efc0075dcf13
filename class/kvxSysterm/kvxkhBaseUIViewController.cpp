/*
 * Sets up a 44-point title bar on load with this screen as its delegate, and holds one pop-over at
 * a time. layoutstatusbar runs ahead of the base class on layout and appearance, but after it on
 * load.
 */
#include "kvxkhBaseUIViewController.h"

#include "kvxSelector.h"

namespace {
const bool kKvxkhBaseUIViewControllerRegistered = kvxRegisterClass("kvxkhBaseUIViewController", "UIViewController",
                                          [] { return std::make_shared<kvxkhBaseUIViewController>(); });
}  // namespace

void kvxkhBaseUIViewController::viewDidLoad() {
  (void)kKvxkhBaseUIViewControllerRegistered;
  ui::ViewController::viewDidLoad();
  layoutstatusbar();
  if (!titleView_) {
    titleView_ = std::make_shared<kvxkhTitleView>();
    // The bar keeps this pointer weakly, so screen and bar form no ownership cycle.
    titleView_->setKvxdelegate(std::dynamic_pointer_cast<kvxkhTitleViewdelegate>(sharedSelf()));
    view()->addSubview(titleView_);
  }
  // The bar makes its label and buttons during this call, so a title set on it earlier would be
  // dropped.
  titleView_->setFrame(cg::Rect(0, 0, view()->bounds().size.width, 44));
}

void kvxkhBaseUIViewController::viewWillLayoutSubviews() {
  layoutstatusbar();
  ui::ViewController::viewWillLayoutSubviews();
}

void kvxkhBaseUIViewController::viewWillAppear(bool animated) {
  layoutstatusbar();
  ui::ViewController::viewWillAppear(animated);
}

void kvxkhBaseUIViewController::PopViewController(const ui::ViewControllerPtr& vc, const cg::Rect& rect) {
  // Runs ahead of the null check, so a null vc just closes what is shown.
  if (popoverVC_) {
    popoverVC_->dismissPopoverAnimated(false);
    popoverVC_.reset();
  }
  if (!vc) return;
  popoverVC_ = std::make_shared<ui::PopoverController>(vc);
  popoverVC_->setDelegate(std::dynamic_pointer_cast<ui::PopoverControllerDelegate>(sharedSelf()));
  popoverVC_->presentPopoverFromRect(rect, view().get(), 0, true);
}

void kvxkhBaseUIViewController::PopViewControllerDismiss() {
  if (!popoverVC_) return;
  popoverVC_->dismissPopoverAnimated(true);
  popoverVC_.reset();
}

void kvxkhBaseUIViewController::popoverControllerDidDismissPopover(ui::PopoverController& popover) {
  // A notice about a pop-over that was already replaced must not drop the current one.
  if (popoverVC_.get() == &popover) popoverVC_.reset();
}
