#pragma once
// The head-image photo source of the account screens: the sheet "拍照上传" / "相册上传" /
// "取消", the camera check (authorisation neither restricted nor denied, and a camera
// there), and the platform's picker (album, or the rear camera; editing allowed), made when
// first needed after each dismissal, so that each choice gets a picker of the source then
// chosen. The edited picture (else the original) goes to the screen's block; nothing goes
// when the picker returned none. The screen that presents is held weakly. Main thread.
//
//   source_ = std::make_shared<JQIMHeadPhotoSource>(sharedSelf(), [this](const std::string& t) { tip(t); },
//                                                   [this](const cg::ImagePtr& photo) { upload(photo); });
//   source_->showSheet(view().get());
#include <functional>
#include <memory>
#include <string>

#include "graphics/Image.h"
#include "ui/Alert.h"
#include "ui/ImagePickerController.h"
#include "ui/ViewController.h"

class JQIMHeadPhotoSource : public std::enable_shared_from_this<JQIMHeadPhotoSource>,
                            public ui::ActionSheetDelegate,
                            public ui::ImagePickerControllerDelegate {
 public:
  using Tip = std::function<void(const std::string&)>;
  using Picked = std::function<void(const cg::ImagePtr& photo)>;
  static constexpr const char* kNoCameraTip = "没有调用相机的权限，请到设置中打开";

  JQIMHeadPhotoSource(std::weak_ptr<ui::ViewController> presenter, Tip tip, Picked picked);

  void showSheet(ui::View* in);
  // The picker, made on first use with the current source.
  const ui::ImagePickerControllerPtr& imagePicker();
  const ui::ImagePickerControllerPtr& currentPicker() const { return imagePicker_; }
  bool isAlbum() const { return isAlbum_; }
  const ui::ActionSheetPtr& sheet() const { return sheet_; }
  // Authorisation not restricted or denied, and a camera source exists.
  static bool cameraUsable();

  void clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;
  void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                  const ui::ImagePickerMediaInfo& info) override;
  void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

 private:
  void present();
  void dismiss();
  std::weak_ptr<ui::ViewController> presenter_;
  Tip tip_;
  Picked picked_;
  ui::ImagePickerControllerPtr imagePicker_;
  ui::ActionSheetPtr sheet_;
  bool isAlbum_ = false;
};
