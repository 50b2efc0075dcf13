#pragma once
// The chat's photo picker: a modal navigation stack of the album list, an album's grid and
// the preview. Its settings go to the shared JQIMImagePickerSet (so every screen of the
// picker reads them, and they stay for the next picker): made with a maximum of 1 and
// multiple selection on; without multiple selection the maximum is always 1. When the user
// confirms ("JQIMImagePickerCloseEvent", observed from loadView until the picker
// disappears), it shows "图片处理中", reads each chosen photo's full-screen picture off the
// main thread, then hides the overlay, calls the result callback with the list (an empty one
// when every photo was unticked in the preview) and dismisses itself. "取消" calls nothing.
// Main thread.
//
//   auto picker = std::make_shared<JQIMImagePickerViewController>();
//   picker->setMaxAllowSelect(5);
//   picker->setImageCallBck([weakTools](const JQIMPhotoArrayRef& photos) { ... });
//   rootController->presentViewController(picker, true);
#include <cstdint>
#include <memory>
#include <string>

#include "JQIMImageLayerUtil.h"
#include "JQIMImagePickerSet.h"
#include "foundation/NotificationCenter.h"
#include "ui/ViewController.h"

class JQIMImagePickerViewController : public ui::NavigationController {
 public:
  JQIMImagePickerViewController();
  ~JQIMImagePickerViewController() override;
  std::string className() const override { return "JQIMImagePickerViewController"; }

  bool showAblumList() const { return showAblumList_; }
  void setShowAblumList(bool s);
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool a);
  int64_t maxAllowSelect() const { return maxAllowSelect_; }
  void setMaxAllowSelect(int64_t m);
  const JQIMImagePickerSet::ImageCallBck& imageCallBck() const { return imageCallBck_; }
  void setImageCallBck(JQIMImagePickerSet::ImageCallBck c);
  const std::shared_ptr<JQIMImageLayerUtil>& layerUtil();

  void loadView() override;
  void viewDidDisappear(bool animated) override;
  void close(const ns::Notification& n);

 private:
  bool showAblumList_ = false;
  bool allowsMultipleSelection_ = false;
  int64_t maxAllowSelect_ = 0;
  JQIMImagePickerSet::ImageCallBck imageCallBck_;
  std::shared_ptr<JQIMImageLayerUtil> layerUtil_;
  bool closing_ = false;
};
