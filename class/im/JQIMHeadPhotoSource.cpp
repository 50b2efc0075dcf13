/*
 * Carries one head-image choice from the sheet to the owner's block. The sheet's button index sets
 * the source and presents the picker, and the picker's delegate calls hand over a picture or
 * nothing and then close it. The source flag must be set before presenting, because the picker
 * reads it once, when it is built.
 */
#include "JQIMHeadPhotoSource.h"

#include "kits/Camera.h"

JQIMHeadPhotoSource::JQIMHeadPhotoSource(std::weak_ptr<ui::ViewController> presenter, Tip tip, Picked picked)
    : presenter_(std::move(presenter)), tip_(std::move(tip)), picked_(std::move(picked)) {}

void JQIMHeadPhotoSource::showSheet(ui::View* in) {
  sheet_ = std::make_shared<ui::ActionSheet>("", weak_from_this(), std::string("取消"), std::nullopt,
                                             std::vector<std::string>{"拍照上传", "相册上传"});
  sheet_->showInView(in);
}

bool JQIMHeadPhotoSource::cameraUsable() {
  const auto status = kits::CaptureDevice::authorizationStatusForMediaType(kits::kMediaTypeVideo);
  if (status == kits::CameraAuthorization::Restricted || status == kits::CameraAuthorization::Denied) return false;
  return ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera);
}

void JQIMHeadPhotoSource::clickedButtonAtIndex(ui::ActionSheet&, int64_t index) {
  if (index == 1) {
    isAlbum_ = true;
    present();
  } else if (index == 0) {
    if (!cameraUsable()) {
      if (tip_) tip_(kNoCameraTip);
      return;
    }
    isAlbum_ = false;
    present();
  }
}

// A picker that already exists is returned as it is, so a changed isAlbum_ takes effect only after
// dismiss() has dropped the old one.
const ui::ImagePickerControllerPtr& JQIMHeadPhotoSource::imagePicker() {
  if (!imagePicker_) {
    imagePicker_ = std::make_shared<ui::ImagePickerController>();
    if (isAlbum_) {
      imagePicker_->sourceType = ui::ImagePickerSourceType::PhotoLibrary;
    } else {
      imagePicker_->sourceType = ui::ImagePickerSourceType::Camera;
      imagePicker_->cameraDevice = ui::ImagePickerCameraDevice::Rear;
    }
    imagePicker_->setDelegate(weak_from_this());
    imagePicker_->allowsEditing = true;
  }
  return imagePicker_;
}

void JQIMHeadPhotoSource::present() {
  if (auto screen = presenter_.lock()) screen->presentViewController(imagePicker(), true);
}

void JQIMHeadPhotoSource::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                                     const ui::ImagePickerMediaInfo& info) {
  // The block may release the owner's last reference to this object; this one keeps it alive until
  // dismiss() has run.
  auto keep = shared_from_this();
  cg::ImagePtr photo = picker.allowsEditing ? info.editedImage : info.originalImage;
  if (photo && picked_) picked_(photo);
  dismiss();
}

void JQIMHeadPhotoSource::imagePickerControllerDidCancel(ui::ImagePickerController&) { dismiss(); }

void JQIMHeadPhotoSource::dismiss() {
  auto screen = presenter_.lock();
  // With the presenter gone there is no dismissal to wait for, so the picker is dropped at once.
  if (!screen) {
    imagePicker_.reset();
    return;
  }
  std::weak_ptr<JQIMHeadPhotoSource> weak = weak_from_this();
  // The picker is released only when the dismissal reports its end, and the weak capture lets this
  // object go sooner.
  screen->dismissViewControllerAnimated(true, [weak] {
    if (auto self = weak.lock()) self->imagePicker_.reset();
  });
}
