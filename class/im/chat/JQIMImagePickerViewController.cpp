/*
 * Runs the photo picker as a navigation stack rooted at the album list. Its setters store each
 * option on the picker and copy it to the shared settings. loadView subscribes to the close event,
 * and close prepares the chosen photos on a background queue, then returns to the main queue to
 * call back and dismiss.
 */
#include "JQIMImagePickerViewController.h"

#include "JQIMAlbumGroupViewController.h"
#include "dispatch/Queue.h"

namespace {
constexpr const char* kCloseEvent = "JQIMImagePickerCloseEvent";
}  // namespace

JQIMImagePickerViewController::JQIMImagePickerViewController() {
  // A new picker overwrites the shared limit and selection mode left by the previous one. The
  // album list flag and the callback are not touched here.
  setMaxAllowSelect(1);
  setAllowsMultipleSelection(true);
}

JQIMImagePickerViewController::~JQIMImagePickerViewController() {
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void JQIMImagePickerViewController::setShowAblumList(bool s) {
  showAblumList_ = s;
  JQIMImagePickerSet::shareInstance()->setShowAblumList(s);
}

void JQIMImagePickerViewController::setAllowsMultipleSelection(bool a) {
  allowsMultipleSelection_ = a;
  auto set = JQIMImagePickerSet::shareInstance();
  set->setAllowsMultipleSelection(a);
  if (!a) set->setMaxAllowSelect(1);
}

void JQIMImagePickerViewController::setMaxAllowSelect(int64_t m) {
  maxAllowSelect_ = m;
  // While multiple selection is off the shared limit stays 1: a call with 9 stores 9 on the picker
  // and 1 in the settings. Turning the mode on later does not copy the 9, so set the mode first
  // and the limit after it.
  JQIMImagePickerSet::shareInstance()->setMaxAllowSelect(allowsMultipleSelection_ ? m : 1);
}

void JQIMImagePickerViewController::setImageCallBck(JQIMImagePickerSet::ImageCallBck c) {
  // Copied before the move below, which may leave c empty.
  imageCallBck_ = c;
  JQIMImagePickerSet::shareInstance()->setImageCallBck(std::move(c));
}

const std::shared_ptr<JQIMImageLayerUtil>& JQIMImagePickerViewController::layerUtil() {
  if (!layerUtil_) layerUtil_ = JQIMImageLayerUtil::shareInstance();
  return layerUtil_;
}

void JQIMImagePickerViewController::loadView() {
  ui::NavigationController::loadView();
  // The bar's look (the bar exists from here on).
  auto* bar = navigationBar();
  bar->barTintColor = cg::Color(0.16, 0.17, 0.21, 1);
  bar->setTintColor(cg::Color::white());
  bar->titleFont = cg::Font::boldSystemFont(18);
  bar->titleColor = cg::Color::white();
  bar->translucent = false;
  // The strip under the status bar in the bar's colour.
  view()->setBackgroundColor(bar->barTintColor);
  setViewControllers({std::make_shared<JQIMAlbumGroupViewController>()}, false);
  auto& center = ns::NotificationCenter::defaultCenter();
  // Removed first, so that loading the view again does not leave two observers.
  center.removeObserver(this, kCloseEvent);
  // A strong reference here would let the notification centre keep the picker alive, and its
  // destructor would not run.
  std::weak_ptr<JQIMImagePickerViewController> weak =
      std::static_pointer_cast<JQIMImagePickerViewController>(shared_from_this());
  center.addObserver(
      this,
      [weak](const ns::Notification& n) {
        if (auto self = weak.lock()) self->close(n);
      },
      kCloseEvent);
}

void JQIMImagePickerViewController::viewDidDisappear(bool animated) {
  ui::NavigationController::viewDidDisappear(animated);
  ns::NotificationCenter::defaultCenter().removeObserver(this, kCloseEvent);
}

void JQIMImagePickerViewController::close(const ns::Notification& n) {
  // One hand-over per picker, however often the list is confirmed.
  if (closing_) return;
  closing_ = true;
  auto photos = JQIMPhotoArray::from(n.object);
  // A notification without a photo list becomes an empty one, so the callback is still called and
  // the picker still closes.
  if (!photos) photos = std::make_shared<JQIMPhotoArray>();
  layerUtil()->showLoading("图片处理中", view());
  auto self = std::static_pointer_cast<JQIMImagePickerViewController>(shared_from_this());
  // The worker walks its own copy of the list, so a change to the shared array meanwhile does not
  // disturb the loop.
  const auto chosen = photos->items;
  // The strong self keeps the picker alive until the hand-over is done, even if its presenter lets
  // go of it earlier.
  gcd::async(gcd::globalQueue(), [self, photos, chosen] {
    // The result is dropped; the call is made here so that its work happens off the main thread
    // while the overlay is up.
    for (const auto& p : chosen) (void)p->originImage();
    gcd::async(gcd::mainQueue(), [self, photos] {
      // Back on the main queue, the overlay goes first, then the callback gets the photos, and the
      // dismissal starts once it has returned.
      self->layerUtil()->hideLoading();
      if (self->imageCallBck_) self->imageCallBck_(photos);
      self->dismissViewControllerAnimated(true);
    });
  });
}
