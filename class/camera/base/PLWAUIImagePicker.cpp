/*
 * Leads from a choice of source to the Base64 text of the picked picture. The opening call keeps
 * the presenting controller weakly and shows a sheet; a choice there ends in one of two source
 * methods, which set up and present the same picker. The picker reports to this object, which
 * encodes the picture, calls the block and then dismisses. The object must be owned by a
 * shared_ptr, because shared_from_this() supplies the delegates.
 */
#include "PLWAUIImagePicker.h"

#include "device/Device.h"
#include "kvxBase64.h"

const ui::ImagePickerControllerPtr& PLWAUIImagePicker::imagePicker() {
  if (!imagePicker_) {
    imagePicker_ = std::make_shared<ui::ImagePickerController>();
    imagePicker_->setDelegate(std::static_pointer_cast<ui::ImagePickerControllerDelegate>(
        std::static_pointer_cast<PLWAUIImagePicker>(shared_from_this())));
    imagePicker_->allowsEditing = true;
  }
  return imagePicker_;
}

void PLWAUIImagePicker::openPhontoFuntionWithPresentVC(const std::shared_ptr<ui::ViewController>& vc) {
  presenVC_ = vc;
  if (!vc) return;
  auto self = std::static_pointer_cast<PLWAUIImagePicker>(shared_from_this());
  if (static_cast<int64_t>(dev::systemVersionNumber()) < 8) {
    oldSheet_ = std::make_shared<ui::ActionSheet>("", std::static_pointer_cast<ui::ActionSheetDelegate>(self), "",
                                                  std::nullopt, std::vector<std::string>{"打开相机", "打开相册"});
    oldSheet_->showInView(vc->view().get());
    return;
  }
  // The actions hold this object weakly: if its owner lets it go while the sheet is open, a choice
  // does nothing.
  std::weak_ptr<PLWAUIImagePicker> weak = self;
  auto sheet = ui::AlertController::alertControllerWithTitle("", "", ui::AlertControllerStyle::ActionSheet);
  sheet->addAction(ui::AlertAction::actionWithTitle("打开相机", ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
    if (auto s = weak.lock())
      if (auto p = s->presenVC()) s->openCameraWithPresentVC(p);
  }));
  sheet->addAction(ui::AlertAction::actionWithTitle("打开相册", ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
    if (auto s = weak.lock())
      if (auto p = s->presenVC()) s->openPhotoLibraryWithPresentVC(p);
  }));
  sheet->addAction(ui::AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel));
  vc->presentViewController(sheet, true);
}

void PLWAUIImagePicker::clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
  auto p = presenVC();
  if (!p || index == sheet.cancelButtonIndex()) return;
  // The other buttons in their order, wherever the sheet puts its cancel button.
  int64_t other = index - (sheet.cancelButtonIndex() >= 0 && sheet.cancelButtonIndex() < index ? 1 : 0);
  // With the cancel button at 0, a tap on index 2 gives 2 - 1 = 1, the album. With no cancel
  // button (-1), index 1 stays 1.
  if (other == 0) openCameraWithPresentVC(p);
  else if (other == 1) openPhotoLibraryWithPresentVC(p);
}

void PLWAUIImagePicker::openCameraWithPresentVC(const std::shared_ptr<ui::ViewController>& vc) {
  if (!vc) return;
  // Set at each opening, since the one picker serves both sources and still has the settings of
  // its last use.
  imagePicker()->sourceType = ui::ImagePickerSourceType::Camera;
  imagePicker()->modalTransitionStyle = ui::ModalTransitionStyle::FlipHorizontal;
  vc->presentViewController(imagePicker(), true);
}

void PLWAUIImagePicker::openPhotoLibraryWithPresentVC(const std::shared_ptr<ui::ViewController>& vc) {
  if (!vc) return;
  imagePicker()->sourceType = ui::ImagePickerSourceType::PhotoLibrary;
  imagePicker()->modalTransitionStyle = ui::ModalTransitionStyle::CoverVertical;
  vc->presentViewController(imagePicker(), true);
}

std::vector<uint8_t> PLWAUIImagePicker::jpegLadder(const std::function<std::vector<uint8_t>(double)>& encode) {
  std::vector<uint8_t> data = encode(1.0);
  // The size at full quality alone picks the step; the smaller result is not measured again. A
  // picture of 600,000 bytes is above 524,288 and so is encoded at 0.5.
  const size_t n = data.size();
  if (n <= 204800) return data;
  if (n <= 524288) return encode(0.9);
  if (n <= 1048576) return encode(0.5);
  return encode(0.1);
}

std::vector<uint8_t> PLWAUIImagePicker::uploadImageChangeDataWithImage(const cg::Image& image) {
  return jpegLadder([&image](double q) { return image.jpegData(q); });
}

void PLWAUIImagePicker::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                                   const ui::ImagePickerMediaInfo& info) {
  // The user's edited picture wins over the original. With neither, the block still runs and gets
  // an empty text.
  cg::ImagePtr image = info.editedImage ? info.editedImage : info.originalImage;
  std::string base64 = image ? kvxbase64EncodedString(uploadImageChangeDataWithImage(*image)) : "";
  // The block may let this object go: keep it until the dismissal is asked for.
  auto keep = shared_from_this();
  if (imageBase64_) imageBase64_(base64);
  if (auto p = presenVC()) p->dismissViewControllerAnimated(true);
  else if (auto by = picker.presentingViewController()) by->dismissViewControllerAnimated(true);
}
