/*
 * Hosts the grid for one album and ends the path of its two named events. The album must be set
 * before the view loads, since loadView reads it for the title and for fetching the photos. The
 * photos come through a callback that hands them to the grid; preview and confirm then climb up
 * from the grid with the selection list as user info.
 */
#include "JQIMImageSelectViewController.h"

#include "JQIMMulImageBrowserViewController.h"
#include "foundation/NotificationCenter.h"

void JQIMImageSelectViewController::loadView() {
  ui::ViewController::loadView();
  setTitle(model_ ? model_->albumName() : std::string());
  // The screen's own navigation item holds the cancel button, so a strong capture there would keep
  // the screen alive for ever.
  std::weak_ptr<JQIMImageSelectViewController> weak =
      std::static_pointer_cast<JQIMImageSelectViewController>(shared_from_this());
  auto cancel = ui::BarButtonItem::withTitle("取消", [weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->dismissViewControllerAnimated(true);
  });
  cancel->tintColor = cg::Color::white();  // on the picker's dark bar
  navigationItem()->setRightBarButtonItem(cancel);
  view()->setBackgroundColor(cg::Color::black());
  const cg::Rect b = view()->bounds();
  imageSelectView_ = JQIMImageSelectView::create(cg::Rect(0, 0, b.width(), b.height() - 64));
  view()->addSubview(imageSelectView_);
  phtoHelper_.getAllPhotos(model_, [weak](const std::vector<JQIMPhotoModelRef>& photos) {
    auto self = weak.lock();
    if (!self) return;
    self->dataSource_ = photos;
    self->imageSelectView_->reloadData(photos);
  });
}

void JQIMImageSelectViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // This also runs on the first appearance, when the list may still be empty.
  if (imageSelectView_) imageSelectView_->reloadView();
}

bool JQIMImageSelectViewController::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMImagePreviewEvent") {
    auto preview = std::make_shared<JQIMMulImageBrowserViewController>();
    preview->setSelectedArray(JQIMPhotoArray::from(userInfo));
    preview->setModel(model_);
    if (auto* nav = navigationController()) nav->pushViewController(preview, true);
    return true;
  }
  if (name == "JQIMImageConfirmEvent") {
    ns::NotificationCenter::defaultCenter().postNotificationName("JQIMImagePickerCloseEvent", userInfo);
    return true;
  }
  return ::routerEventWithName(*this, name, userInfo);
}
