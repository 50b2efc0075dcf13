/*
 * Drives the preview around one current photo, which follows the pager's page callback and which
 * the tick box acts on. Unticking changes the photo's own flag at once but only records the photo
 * in disSelectArray_. The selection list keeps its length while the user pages, so page numbers,
 * title and pager stay in step. The recorded photos leave the list on confirming or when the
 * screen disappears.
 */
#include "JQIMMulImageBrowserViewController.h"

#include "JQIMImagePickerSet.h"
#include "JQIMImageSelectCell.h"
#include "foundation/NotificationCenter.h"
#include "ui/Window.h"

namespace {
constexpr double kBarAlpha = 0.8;
}  // namespace

// The selection list must be set before the view loads, since title, first photo and pages are all
// taken from it here; without one an empty list stands in.
void JQIMMulImageBrowserViewController::loadView() {
  ui::ViewController::loadView();
  disSelectArray_ = std::make_shared<JQIMPhotoArray>();
  if (!selectedArray_) selectedArray_ = std::make_shared<JQIMPhotoArray>();
  view()->setBackgroundColor(cg::Color::black());
  if (auto* nav = navigationController()) {
    nav->navigationBar()->translucent = true;
    nav->navigationBar()->setAlpha(kBarAlpha);
  }
  setTitle("1/" + std::to_string(count()));
  auto self = std::static_pointer_cast<JQIMMulImageBrowserViewController>(shared_from_this());
  // The tick box is owned by this controller, so a strong capture in its handler would form a
  // cycle and keep the screen alive.
  std::weak_ptr<JQIMMulImageBrowserViewController> weak = self;
  if (JQIMImagePickerSet::shareInstance()->allowsMultipleSelection()) {
    checkBox_ = JQIMPickerCheckBox();
    checkBox_->addTarget(
        checkBox_.get(),
        [weak](ui::Control&, const ui::Event*) {
          if (auto s = weak.lock()) s->doCheck();
        },
        ui::ControlEventTouchUpInside);
    navigationItem()->rightBarButtonItems = {ui::BarButtonItem::fixedSpace(-10), ui::BarButtonItem::withCustomView(checkBox_)};
    // The items above are assigned straight to the field, so the change callback is called by
    // hand, if one is set.
    if (navigationItem()->changed) navigationItem()->changed();
  } else {
    auto cancel = ui::BarButtonItem::withTitle("取消", [weak](ui::BarButtonItem&) {
      if (auto s = weak.lock()) s->close();
    });
    cancel->tintColor = cg::Color::white();  // on the picker's dark bar
    navigationItem()->setRightBarButtonItem(cancel);
  }
  // The pager reports pages only on scrolling, so the state for page 1 is set up here. With an
  // empty list there is no current photo and the box stays unticked.
  currentModel_ = selectedArray_->items.empty() ? nullptr : selectedArray_->items.front();
  if (checkBox_) checkBox_->setSelected(currentModel_ && currentModel_->isSelected());
  browserView_ = JQIMMulImageBrowserView::create(view()->bounds());
  browserView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  browserView_->setDelegate(weak);
  view()->addSubview(browserView_);
  browserView_->reloadData(selectedArray_->items);
  automaticallyAdjustsScrollViewInsets = false;
}

// The navigation bar and status bar are shared with other screens, so the changes made by this one
// are undone here. Both lists are tested because disSelectArray_ doesn't exist until loadView has
// run.
void JQIMMulImageBrowserViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (auto* nav = navigationController()) {
    nav->navigationBar()->translucent = false;
    nav->navigationBar()->setAlpha(1);
    nav->setNavigationBarHidden(false, false);
  }
  ui::Application::shared().setStatusBarHidden(false);
  if (selectedArray_ && disSelectArray_) selectedArray_->removeObjectsInArray(*disSelectArray_);
}

void JQIMMulImageBrowserViewController::close() {
  // The picker is the presented controller that holds this screen.
  ui::ViewController* picker = navigationController();
  if (!picker) picker = this;
  picker->dismissViewControllerAnimated(true);
}

void JQIMMulImageBrowserViewController::didScrollToPage(int64_t page) {
  setTitle(std::to_string(page) + "/" + std::to_string(count()));
  // Page 3 of 5 shows "3/5" and picks index 2. A page past the end leaves no current photo, which
  // unticks the box and makes doCheck do nothing; a missing list counts as 0, so it is never
  // dereferenced.
  const size_t i = page >= 1 ? static_cast<size_t>(page - 1) : 0;
  currentModel_ = i < count() ? selectedArray_->items[i] : nullptr;
  if (checkBox_) checkBox_->setSelected(currentModel_ && currentModel_->isSelected());
}

// Keeps the photo's flag and disSelectArray_ in agreement: unticking adds the photo once, ticking
// it again takes it out, so a photo unticked and re-ticked stays in the selection.
void JQIMMulImageBrowserViewController::doCheck() {
  if (!currentModel_) return;
  const bool selected = !currentModel_->isSelected();
  currentModel_->setIsSelected(selected);
  if (checkBox_) checkBox_->setSelected(selected);
  if (selected)
    disSelectArray_->remove(currentModel_);
  else if (!disSelectArray_->contains(currentModel_))
    disSelectArray_->items.push_back(currentModel_);
}

bool JQIMMulImageBrowserViewController::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMImageBrowersHideNavBarEvent") {
    // The boolean is the footer's new hidden state, sent on by the pager, so the bars follow the
    // footer instead of keeping a toggle of their own.
    const bool hidden = userInfo.boolValue();
    if (auto* nav = navigationController()) {
      nav->setNavigationBarHidden(hidden, false);
      nav->navigationBar()->setAlpha(kBarAlpha);
    }
    ui::Application::shared().setStatusBarHidden(hidden);
    return true;
  }
  if (name == "JQIMImageConfirmEvent") {
    // Must come before the post, so that observers receive the list without the unticked photos.
    selectedArray_->removeObjectsInArray(*disSelectArray_);
    ns::NotificationCenter::defaultCenter().postNotificationName("JQIMImagePickerCloseEvent", ns::Value(selectedArray_));
    return true;
  }
  return ::routerEventWithName(*this, name, userInfo);
}
