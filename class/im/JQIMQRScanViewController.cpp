/*
 * Builds a camera session on a global queue each time the screen appears, then hands it to the
 * main queue and turns the first code read into a friend request. viewDidAppear starts the build,
 * didBuildSession puts up the preview, the dimming and the sweeping line and starts the camera,
 * and each report of codes stops it until the result is dealt with. visible_ ties these together:
 * it keeps a session that arrives late, or a failed read, from starting the camera after the
 * screen has gone.
 */
#include "JQIMQRScanViewController.h"

#include <algorithm>

#include "chat/JQIMChatScreens.h"
#include "JQIMFriendRequest.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMSourceHelper.h"
#include "dispatch/Queue.h"
#include "ui/Layer.h"

JQIMQRScanViewController::JQIMQRScanViewController() {
  navigationItem()->title = "二维码扫描";
  JQIMSetBackItem(*this);
}

void JQIMQRScanViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  const cg::Rect f = view()->frame();
  // The height is cut by 64 but never below zero: 667 gives 603, 50 gives 0.
  view()->setFrame(cg::Rect(f.x(), f.y(), f.width(), std::max(0.0, f.height() - 64)));
  view()->setBackgroundColor(cg::Color::black());
}

cg::Rect JQIMQRScanViewController::scanRect() const {
  const cg::Rect b = const_cast<JQIMQRScanViewController*>(this)->view()->bounds();
  // Bounds, not frame, because the result places subviews in the view's own coordinates. In a view
  // of 375 x 603 the area starts at (62.5, 176.5).
  return cg::Rect(b.width() / 2 - kScanSide / 2, b.height() / 2 - kScanSide / 2, kScanSide, kScanSide);
}

cg::Rect JQIMQRScanViewController::rectOfInterestByScanViewRect(const cg::Rect& r, const cg::Size& v) {
  // A view without a size would mean dividing by zero, so the whole picture is searched.
  if (v.width <= 0 || v.height <= 0) return cg::Rect(0, 0, 1, 1);
  const double W = v.width, H = v.height;
  // Only the size of r is used; its position is taken to be centred. For 250 x 250 in 375 x 603: x
  // = 176.5 / 603 = 0.293, y = 62.5 / 375 = 0.167, width 0.415, height 0.667.
  return cg::Rect((H - r.height()) / 2 / H, (W - r.width()) / 2 / W, r.height() / H, r.width() / W);
}

std::vector<cg::Rect> JQIMQRScanViewController::overRects(const cg::Rect& r, const cg::Size& v) {
  const double W = v.width, H = v.height, x = r.x(), y = r.y(), w = r.width(), h = r.height();
  // Left and right span only the area's height, so no two strips overlap and the half-transparent
  // grey is equally dark everywhere. In 375 x 603, the upper and lower strips are 176.5 high, the
  // side ones 62.5 wide.
  return {cg::Rect(0, 0, W, y), cg::Rect(0, y, x, h), cg::Rect(0, y + h, W, H - y - h),
          cg::Rect(x + w, y, W - x - w, h)};
}

const std::shared_ptr<ui::ImageView>& JQIMQRScanViewController::scanView() {
  if (!scanView_) {
    scanView_ = std::make_shared<ui::ImageView>(scanRect());
    scanView_->setImage(JQIMSourceHelper::getImage("im_bg_scan"));
  }
  return scanView_;
}

void JQIMQRScanViewController::creatView(const cg::Rect& rect) {
  auto v = std::make_shared<ui::View>(rect);
  v->setBackgroundColor(cg::Color::gray());
  v->setAlpha(0.5);
  view()->addSubview(v);
  overViews_.push_back(v);
}

void JQIMQRScanViewController::setOverView() {
  // This runs again with each new session; strips left from the last time would add up and darken
  // the picture.
  for (auto& v : overViews_) v->removeFromSuperview();
  overViews_.clear();
  const cg::Rect b = view()->bounds();
  for (const auto& r : overRects(scanRect(), cg::Size(b.width(), b.height()))) creatView(r);
}

void JQIMQRScanViewController::loopDrawLine() {
  const cg::Rect area = scanRect();
  if (!lineView_) {
    lineView_ = std::make_shared<ui::ImageView>(cg::Rect(area.x(), area.y(), area.width(), 2));
    lineView_->setImage(JQIMSourceHelper::getImage("im_bg_scanLine"));
    view()->addSubview(lineView_);
  } else {
    lineView_->setFrame(cg::Rect(area.x(), area.y(), area.width(), 2));
  }
  auto line = lineView_;
  // The loop renews itself, so a strong reference here would keep the controller alive for as long
  // as the line sweeps.
  std::weak_ptr<JQIMQRScanViewController> weak = std::static_pointer_cast<JQIMQRScanViewController>(sharedSelf());
  // The line stops its own height of 2 short of the bottom edge: from y 176.5 to 424.5 for an area
  // starting at 176.5.
  ui::View::animate(
      kSweepSeconds,
      [line, area] { line->setFrame(cg::Rect(area.x(), area.y() + area.height() - 2, area.width(), 2)); },
      [weak](bool finished) {
        // The next sweep is posted, not nested; an interrupted one ends the loop.
        if (!finished) return;
        gcd::async(gcd::mainQueue(), [weak] {
          if (auto s = weak.lock()) s->loopDrawLine();
        });
      });
}

void JQIMQRScanViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  visible_ = true;
  JQIMLayerUtils::instance()->showLoading(true, std::string("正在加载"));
  const cg::Rect b = view()->bounds();
  // Worked out here and passed by value, so the block on the global queue touches no view.
  const cg::Rect interest = rectOfInterestByScanViewRect(scanRect(), cg::Size(b.width(), b.height()));
  std::weak_ptr<JQIMQRScanViewController> weak = std::static_pointer_cast<JQIMQRScanViewController>(sharedSelf());
  gcd::async(gcd::globalQueue(), [weak, interest] {
    auto device = kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo);
    if (device && device->hasFlash() && device->hasTorch() && device->lockForConfiguration(nullptr)) {
      device->setFlashMode(kits::CaptureFlashMode::Auto);
      device->setTorchMode(kits::CaptureTorchMode::Auto);
      device->unlockForConfiguration();
    }
    kits::CaptureError error;
    auto input = kits::CaptureDeviceInput::deviceInputWithDevice(device, &error);
    auto output = std::make_shared<kits::CaptureMetadataOutput>();
    // Reports are asked for on the main queue, so they run in turn with the other methods and
    // session_ and visible_ need no lock.
    if (auto s = weak.lock())
      output->setMetadataObjectsDelegate(std::dynamic_pointer_cast<kits::CaptureMetadataOutputObjectsDelegate>(s),
                                         gcd::mainQueue());
    output->setRectOfInterest(interest);
    auto session = std::make_shared<kits::CaptureSession>();
    session->setSessionPreset(kits::kSessionPresetHigh);
    if (input && session->canAddInput(input)) session->addInput(input);
    if (session->canAddOutput(output)) {
      // The output joins the session first, since the types it offers depend on the session's
      // input. AVFoundation treats a type not on offer as an error, so the four wanted ones are
      // filtered.
      session->addOutput(output);
      const auto offered = output->availableMetadataObjectTypes();
      std::vector<std::string> types;
      for (const char* t : {kits::kMetadataObjectTypeQRCode, kits::kMetadataObjectTypeEAN13Code,
                            kits::kMetadataObjectTypeEAN8Code, kits::kMetadataObjectTypeCode128Code})
        if (std::find(offered.begin(), offered.end(), t) != offered.end()) types.push_back(t);
      output->setMetadataObjectTypes(types);
    }
    // The indicator is hidden before the controller is looked up, so it goes even if the
    // controller no longer exists.
    gcd::async(gcd::mainQueue(), [weak, session, output] {
      JQIMLayerUtils::instance()->showLoading(false);
      if (auto s = weak.lock()) s->didBuildSession(session, output);
    });
  });
}

void JQIMQRScanViewController::didBuildSession(std::shared_ptr<kits::CaptureSession> session,
                                               std::shared_ptr<kits::CaptureMetadataOutput> output) {
  if (session_) session_->stopRunning();
  session_ = std::move(session);
  output_ = std::move(output);
  // Gone again before the camera was ready: nothing starts.
  if (!visible_) return;
  view()->addSubview(scanView());
  // A preview layer belongs to one session, so a new session needs a new layer in place of the
  // old.
  if (preview_) preview_->removeFromSuperlayer();
  preview_ = std::make_shared<kits::CaptureVideoPreviewLayer>(session_);
  preview_->videoGravity = kits::kLayerVideoGravityResizeAspectFill;
  preview_->setFrame(view()->layer()->bounds());
  // Index 0 puts the camera picture beneath the frame, the strips and the line.
  view()->layer()->insertSublayer(preview_, 0);
  view()->bringSubviewToFront(scanView_.get());
  setOverView();
  loopDrawLine();
  session_->startRunning();
}

void JQIMQRScanViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  visible_ = false;
  if (session_) session_->stopRunning();
}

void JQIMQRScanViewController::noCode() {
  JQIMLayerUtils::instance()->showTip("无法识别图片中的二维码");
  // The report handler stopped the camera; it resumes only on screen, since session_ stays set
  // after leaving.
  if (session_ && visible_) session_->startRunning();
}

void JQIMQRScanViewController::captureOutput_didOutputMetadataObjects(
    const std::vector<kits::MetadataObject>& objects) {
  // One report at a time: the camera waits until this one is answered.
  if (session_) session_->stopRunning();
  if (objects.empty()) return noCode();
  auto account = JQIMAccountOfScannedText(objects.front().stringValue);
  if (!account) return noCode();
  // Sent leaves the camera stopped because the screen is popped; the other two results let it scan
  // again.
  switch (JQIMSendFriendRequest(*account, std::nullopt)) {
    case JQIMFriendRequestResult::Sent:
      JQIMLayerUtils::instance()->showTip("好友请求已发送");
      if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
      return;
    case JQIMFriendRequestResult::NotConnected:
      JQIMLayerUtils::instance()->showTip(kJQIMNotConnectedTip);
      if (session_ && visible_) session_->startRunning();
      return;
    case JQIMFriendRequestResult::Refused:
      return noCode();
  }
}
