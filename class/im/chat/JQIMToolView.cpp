/*
 * Turns a tap on a grid cell into a picker or an event, and a picker's answer into a chat message.
 * awake leads to initData, which stores the root screen and draws the cells; item then chooses the
 * action by position. openAlbum gets its answer through a callback, while both camera actions
 * share presentCamera and come back through the delegate methods. imagePicker_ is held only from
 * the camera's presentation to its answer. holder_ has to be set before a picker opens, because
 * raise falls back on it.
 */
#include "JQIMToolView.h"

#include "JQIMFileHelper.h"
#include "JQIMHelper.h"
#include "JQIMImagePickerViewController.h"
#include "JQIMLayerUtils.h"
#include "JQIMMessage.h"
#include "JQIMRouterEvent.h"
#include "JQIMSourceHelper.h"
#include "dispatch/Queue.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "kits/AssetsLibrary.h"
#include "ui/Window.h"

// The grid's shape has to be in place before awake draws it, so it is set during construction.
JQIMToolView::JQIMToolView(const cg::Rect& frame) : JQIMToolBarBottomBaseView(frame) {
  setRow(2);
  setCloum(4);
}

void JQIMToolView::awake() { initData(); }

void JQIMToolView::initData() {
  // The root screen is looked up here and held weakly. With no key window at this moment
  // rootController() is null, and the album and camera actions return without presenting anything.
  if (auto* w = ui::Application::shared().keyWindow()) rootController_ = ui::rootViewController(w);
  drawView(getConfigDataByKey("tool"));
}

ui::ViewPtr JQIMToolView::getItem(const ns::Dictionary& entry, const cg::Rect& frame) {
  const double w = frame.width(), h = frame.height();
  auto cell = std::make_shared<ui::View>(frame);
  // The icon's side comes from the cell's width alone, so it stays square whatever the height. In
  // a cell 100 wide it is 65 by 65 at x 20 and ends at y 68, which puts the caption's top at 73.
  auto icon = std::make_shared<ui::ImageView>(cg::Rect(0.2 * w, 3, 0.65 * w, 0.65 * w));
  icon->setImage(JQIMSourceHelper::getImage(entry.get("value").stringValue()));
  icon->setBackgroundColor(cg::Color::clear());
  icon->setUserInteractionEnabled(false);
  cell->addSubview(icon);
  auto caption = std::make_shared<ui::Label>(cg::Rect(0, icon->frame().maxY() + 5, w, 0.3 * h));
  caption->setText(entry.get("key").stringValue());
  caption->setFont(cg::Font::systemFont(13));
  caption->setTextColor(cg::Color::gray());
  caption->setTextAlignment(cg::TextAlignment::Center);
  caption->setBackgroundColor(cg::Color::clear());
  cell->addSubview(caption);
  return cell;
}

// The cases follow the order of the "tool" entries, so reordering that list means reordering these
// too.
void JQIMToolView::item(ui::View&, int64_t index) {
  switch (index) {
    case 0: openAlbum(); break;
    case 1: takePhoto(); break;
    case 2: JQIMRouterEvent(*this, "JQIMSendLocationEvent"); break;
    case 3: takeVideo(); break;
    default: break;
  }
}

void JQIMToolView::openAlbum() {
  auto root = rootController();
  if (!root) return;
  holder_ = superview();
  auto picker = std::make_shared<JQIMImagePickerViewController>();
  picker->setMaxAllowSelect(5);
  // The callback holds the panel weakly, so an open picker does not keep it alive; if the panel is
  // gone by then, the chosen pictures are dropped.
  std::weak_ptr<JQIMToolView> weak = std::static_pointer_cast<JQIMToolView>(shared_from_this());
  picker->setImageCallBck([weak](const JQIMPhotoArrayRef& photos) {
    if (auto self = weak.lock()) self->raise("JQIMImageSelectedEvent", ns::Value(photos));
  });
  root->presentViewController(picker, true);
}

void JQIMToolView::takePhoto() { presentCamera(0); }
void JQIMToolView::takeVideo() { presentCamera(1); }

void JQIMToolView::presentCamera(int32_t video) {
  if (!JQIMHelper::AVAuthorizationStatus()) return;
  auto root = rootController();
  if (!root) return;
  // Set only after both checks pass, so a refused camera or a missing root leaves the earlier mode
  // and holder untouched.
  isVideo_ = video;
  holder_ = superview();
  // The mode is fixed when the picker is made. Either delegate answer resets imagePicker_, so
  // takePhoto after a finished takeVideo builds a new picker with the photo settings.
  if (!imagePicker_) {
    imagePicker_ = std::make_shared<ui::ImagePickerController>();
    imagePicker_->sourceType = ui::ImagePickerSourceType::Camera;
    imagePicker_->cameraDevice = ui::ImagePickerCameraDevice::Rear;
    if (isVideo_ == 1) {
      imagePicker_->mediaTypes = {ui::kImagePickerMediaTypeMovie};
      imagePicker_->videoQuality = ui::ImagePickerQualityType::Medium;
      imagePicker_->cameraCaptureMode = ui::ImagePickerCameraCaptureMode::Video;
      imagePicker_->videoMaximumDuration = 20;
    } else {
      imagePicker_->videoQuality = ui::ImagePickerQualityType::Type640x480;
      imagePicker_->cameraCaptureMode = ui::ImagePickerCameraCaptureMode::Photo;
    }
    imagePicker_->setDelegate(std::static_pointer_cast<JQIMToolView>(shared_from_this()));
    imagePicker_->modalPresentationStyle = ui::ModalPresentationStyle::CurrentContext;
  }
  root->presentViewController(imagePicker_, true);
}

void JQIMToolView::imagePickerControllerDidFinishPickingMedia(ui::ImagePickerController&,
                                                             const ui::ImagePickerMediaInfo& info) {
  // Keeps the panel alive to the end of the method, even if an event handler or the dismissal
  // drops the last other reference.
  auto keep = shared_from_this();
  if (info.mediaType == ui::kImagePickerMediaTypeImage) {
    photoStep(info);
  } else if (info.mediaType == ui::kImagePickerMediaTypeMovie) {
    videoStep(info);
  } else {
    dismissPicker();
  }
  // Released last, because photoStep still reads allowsEditing from it.
  imagePicker_.reset();
}

void JQIMToolView::photoStep(const ui::ImagePickerMediaInfo& info) {
  // The edited picture is taken only if the picker allowed editing. A null picture raises no event
  // and saves nothing, but the picker is still dismissed.
  cg::ImagePtr image = imagePicker_ && imagePicker_->allowsEditing ? info.editedImage : info.originalImage;
  if (image) {
    auto msg = std::make_shared<JQIMImageMessage>();
    msg->setOriginImage(image);
    msg->setThumbImage(image);
    msg->setIsSender(true);
    raise("JQIMSendPhotoEvent", ns::Value(msg));
    // Encoding runs off the main thread and the album write returns to it. The closures hold just
    // the image, so saving does not depend on the panel's life.
    gcd::async(gcd::globalQueue(), [image] {
      // The album keeps the photo as the phone stores it: re-encoded as JPEG.
      auto jpeg = cg::Image::fromData(image->jpegData(0.5));
      gcd::async(gcd::mainQueue(), [jpeg] {
        if (jpeg) kits::writeImageToSavedPhotosAlbum(jpeg, nullptr);
      });
    });
  }
  dismissPicker();
}

void JQIMToolView::videoStep(const ui::ImagePickerMediaInfo& info) {
  auto msg = std::make_shared<JQIMVideoMessage>();
  msg->setIsEncoding(true);
  msg->setIsSender(true);
  auto layer = JQIMLayerUtils::instance();
  layer->showLoading(true, std::string("视频编码中"));
  std::weak_ptr<JQIMToolView> weak = std::static_pointer_cast<JQIMToolView>(shared_from_this());
  // Success and failure both end here, so the loading sign and the picker go before the result is
  // looked at. If the panel is gone, the converted file is still moved but no event is raised.
  auto finish = [weak, msg, layer, recorded = info.mediaURL](std::optional<std::string> converted) {
    layer->showLoading(false);
    auto self = weak.lock();
    if (self) self->dismissPicker();
    if (!converted) return;
    // The recording is deleted only once a converted file exists, so a failed conversion leaves it
    // in place. A failed delete is logged and the message still goes on.
    if (recorded && ns::FileManager::fileExists(*recorded) && !ns::FileManager::removeItem(*recorded))
      ns::logLine("移动文件失败, error:" + *recorded + ".");
    auto moved = JQIMFileHelper::moveFile(*converted, msg->fileName().value_or(""));
    if (!moved) {
      // A message without its file would send nothing.
      ns::logLine("视频文件未能放入缓存：" + *converted);
      return;
    }
    msg->setLocalUrl(moved);
    if (self) self->raise("JQIMVideoSelectedEvent", ns::Value(msg));
  };
  if (!info.mediaURL) {
    finish(std::nullopt);
    return;
  }
  JQIMFileHelper::convert2Mp4(*info.mediaURL, finish);
}

bool JQIMToolView::raise(const std::string& name, const ns::Value& info) {
  // The input bar puts its panel away while a picker covers the chat; what was picked
  // then climbs from the bar that held the panel.
  if (!superviewPtr())
    if (auto holder = holder_.lock()) return JQIMRouterEvent(*holder, name, info);
  return JQIMRouterEvent(*this, name, info);
}

void JQIMToolView::imagePickerControllerDidCancel(ui::ImagePickerController&) {
  auto keep = shared_from_this();
  ns::logLine("取消");
  dismissPicker();
  imagePicker_.reset();
}

void JQIMToolView::dismissPicker() {
  if (auto root = rootController(); root && root->presentedViewController()) root->dismissViewControllerAnimated(true);
}
