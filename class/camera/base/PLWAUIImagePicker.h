#pragma once
// A picture from the camera or the photo album, handed back as Base64 text of a JPEG whose
// quality depends on its size. No screen of its own: the two sources in a sheet (the old
// action sheet below system 8, an alert controller from 8 on), then the platform's picker
// (editing allowed). The page router uses it for its message 100 and keeps it alive until
// the result has arrived.
//
// Promises: main queue only; the block runs before the picker is dismissed, at most once a
// picking; a cancel (in the sheet or in the picker) calls nothing.
//
//   auto picker = std::make_shared<PLWAUIImagePicker>();
//   picker->setImageBase64([](const std::string& base64) { ... });
//   picker->openPhontoFuntionWithPresentVC(nav);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Image.h"
#include "ui/Alert.h"
#include "ui/ImagePickerController.h"
#include "ui/ViewController.h"

class PLWAUIImagePicker : public ns::Object,
                          public ui::ImagePickerControllerDelegate,
                          public ui::ActionSheetDelegate {
 public:
  std::string className() const override { return "PLWAUIImagePicker"; }
  using Base64Block = std::function<void(const std::string&)>;

  void setImageBase64(Base64Block b) { imageBase64_ = std::move(b); }
  const Base64Block& imageBase64() const { return imageBase64_; }
  const ui::ImagePickerControllerPtr& imagePicker();
  std::shared_ptr<ui::ViewController> presenVC() const { return presenVC_.lock(); }

  void openPhontoFuntionWithPresentVC(const std::shared_ptr<ui::ViewController>& vc);
  void openCameraWithPresentVC(const std::shared_ptr<ui::ViewController>& vc);
  void openPhotoLibraryWithPresentVC(const std::shared_ptr<ui::ViewController>& vc);
  std::vector<uint8_t> uploadImageChangeDataWithImage(const cg::Image& image);
  // The size ladder over an encoder of the picture at a quality: 1.0 up to 204,800 bytes,
  // else 0.9 up to 524,288, 0.5 up to 1,048,576, 0.1 above.
  static std::vector<uint8_t> jpegLadder(const std::function<std::vector<uint8_t>(double quality)>& encode);

  void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                  const ui::ImagePickerMediaInfo& info) override;
  void clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;

  // The old-style sheet shown below system 8 (tests).
  const ui::ActionSheetPtr& oldSheet() const { return oldSheet_; }

 private:
  Base64Block imageBase64_;
  ui::ImagePickerControllerPtr imagePicker_;
  std::weak_ptr<ui::ViewController> presenVC_;
  ui::ActionSheetPtr oldSheet_;
};
