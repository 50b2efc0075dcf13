#pragma once
// The more-tools panel under the chat input bar: the "tool" entries of "JQIMToolBar.plist"
// on a 2 x 4 grid (icon and caption), acting by position: 0 the album (the chat's photo
// picker, at most 5 pictures: "JQIMImageSelectedEvent" with the chosen list), 1 a camera
// photo ("JQIMSendPhotoEvent" with a new image message; the photo also goes to the saved
// photos album as a JPEG at quality 0.5), 2 the location ("JQIMSendLocationEvent"), 3 a
// camera video (converted to MP4 under "视频编码中", the recording removed,
// "JQIMVideoSelectedEvent" with a new video message whose localUrl is the converted file in
// the user's cache); other positions do nothing. The camera is used only when the camera
// check passes (JQIMHelper::AVAuthorizationStatus, whose alert is all a refusal shows). The
// pickers are presented from the key window's root screen at the panel's creation. Events go
// up the responder chain from the panel, or from the bar that held it when a picker opened
// (the bar puts the panel away meanwhile). Main thread.
//
//   auto tools = JQIMToolBarBottomBaseView::create<JQIMToolView>(cg::Rect(0, 50, w, w / 2 + 30));
//   chatView->addSubview(tools);   // the chat screen answers the four events
#include <cstdint>
#include <memory>
#include <string>

#include "JQIMToolBarBottomBaseView.h"
#include "ui/ImagePickerController.h"
#include "ui/ViewController.h"

class JQIMToolView : public JQIMToolBarBottomBaseView, public ui::ImagePickerControllerDelegate {
 public:
  explicit JQIMToolView(const cg::Rect& frame);
  std::string className() const override { return "JQIMToolView"; }

  void initData() override;
  ui::ViewPtr getItem(const ns::Dictionary& entry, const cg::Rect& frame) override;
  void item(ui::View& cell, int64_t index) override;

  void openAlbum();
  void takePhoto();
  void takeVideo();
  int32_t isVideo() const { return isVideo_; }
  // The camera picker between its presentation and its answer.
  const std::shared_ptr<ui::ImagePickerController>& imagePicker() const { return imagePicker_; }
  ui::ViewControllerPtr rootController() const { return rootController_.lock(); }
  const ns::Array& dataArray() const { return entries(); }

  void imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController& picker,
                                                  const ui::ImagePickerMediaInfo& info) override;
  void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

 protected:
  void awake() override;

 private:
  void presentCamera(int32_t video);
  void photoStep(const ui::ImagePickerMediaInfo& info);
  void videoStep(const ui::ImagePickerMediaInfo& info);
  void dismissPicker();
  bool raise(const std::string& name, const ns::Value& info);
  int32_t isVideo_ = 0;
  std::weak_ptr<ui::View> holder_;  // the bar the panel was in when a picker opened
  std::shared_ptr<ui::ImagePickerController> imagePicker_;
  std::weak_ptr<ui::ViewController> rootController_;
};
