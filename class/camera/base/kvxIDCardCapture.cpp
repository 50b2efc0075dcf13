/*
 * Drives the ID-card scan screen from appearance to disappearance, with helpers for compressing
 * and reading single pictures. On appearing, the screen prepares the shared IDCardKit, then builds
 * the capture session and overlay on the main queue and starts the session on a serial queue. On
 * disappearing, it stops the session on that same queue and drops its reference back on the main
 * queue. session_ is guarded by sessionMutex_, while visible_ and preparing_ belong to the main
 * thread. positivePic chooses the card side for the texts, the sample picture and the side hook.
 */
#include "kvxIDCardCapture.h"

#include <cmath>
#include <cstdio>

#include "foundation/ScriptLiteral.h"
#include "graphics/Context.h"
#include "kits/IDCardKit.h"
#include "ui/Window.h"

// --- helpers ---

std::string kvxJSStringLiteral(const std::string& text, char quote) { return ns::scriptStringLiteral(text, quote); }

// Stretches the picture to exactly width x height without keeping its proportions. The white fill
// matters because JPEG has no transparency: clear areas come out white. A size that is not
// positive, or a failed drawing, gives an empty vector.
std::vector<uint8_t> kvxCompressImage(const cg::Image& image, double width, double height, double quality) {
  if (width <= 0 || height <= 0) return {};
  cg::BitmapContext ctx(cg::Size(width, height), 1, true);
  ctx.setFillColor(cg::Color::white());
  ctx.fillRect(cg::Rect(0, 0, width, height));
  ctx.drawImage(image, cg::Rect(0, 0, width, height));
  auto drawn = ctx.makeImage();
  return drawn ? drawn->jpegData(quality) : std::vector<uint8_t>();
}

// Reads one still picture by wrapping it as a 1280 x 720 frame, the same size as the rect passed
// to the kit. The result callback writes to a local by reference, so this relies on the kit
// calling it before detectAndRecognize returns. No callback means nullopt.
std::optional<kits::IDCardResult> kvxRecognizeIDCardPicture(const cg::Image& picture) {
  auto frame = kits::PixelBuffer::fromImage(picture, 1280, 720);
  if (!frame) return std::nullopt;
  kits::SampleBuffer sample;
  sample.imageBuffer = frame;
  auto& kit = kits::IDCardKit::shared();
  // Prepared for this read alone unless a capture screen holds the kit.
  const bool own = !kit.isPrepared();
  if (own) kit.prepare(nullptr);
  std::optional<kits::IDCardResult> read;
  kit.detectAndRecognize(sample, cg::Rect(0, 0, 1280, 720), nullptr,
                         [&read](const kits::IDCardResult& r) { read = r; });
  // Released only if prepared here; otherwise a capture screen using the kit would lose its
  // preparation.
  if (own) kit.release();
  return read;
}

// --- the stage ---

kvxIDCardCaptureViewController::~kvxIDCardCaptureViewController() {
  // Covers a screen destroyed before its disappearance cleared session_; after a normal clear-up
  // there is no session left to stop.
  kits::IDCardKit::shared().release();
  if (auto s = sessionForFrames()) s->stopRunning();
}

// One serial queue shared by all these screens, so starts and stops run in the order they were
// queued, and off the main thread.
gcd::QueuePtr kvxIDCardCaptureViewController::sessionQueue() {
  static gcd::QueuePtr q = gcd::createSerialQueue("com.kvx.idcard.session");
  return q;
}

cg::Size kvxIDCardCaptureViewController::screenSize() { return ui::Screen::mainScreen().bounds().size; }

std::string kvxIDCardCaptureViewController::instructionFor(const std::string& side) {
  return kvxIsEmblemSide(side) ? "请将国徽面放入框内，并调整好光线，不要有阴影或反光"
                               : "请将人像面放入框内，并调整好光线，不要有阴影或反光";
}

std::shared_ptr<kits::CaptureSession> kvxIDCardCaptureViewController::captureSession() const { return sessionForFrames(); }

// Returns a copied shared_ptr, so the caller can go on using the session after the lock is gone,
// even if session_ is reset meanwhile.
std::shared_ptr<kits::CaptureSession> kvxIDCardCaptureViewController::sessionForFrames() const {
  std::lock_guard<std::mutex> lock(sessionMutex_);
  return session_;
}

void kvxIDCardCaptureViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle("拍摄身份证");
  view()->setBackgroundColor(cg::Color::black());
}

void kvxIDCardCaptureViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void kvxIDCardCaptureViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void kvxIDCardCaptureViewController::startSessionInBackground() {
  auto session = sessionForFrames();
  if (!session) return;
  // The lambda holds the session itself, not the screen, so the queued start does not depend on
  // the screen's lifetime.
  gcd::async(sessionQueue(), [session] { session->startRunning(); });
}

namespace {

std::mutex& idCardSideHookMutex() {
  static std::mutex m;
  return m;
}
std::function<void(bool)>& idCardSideHook() {
  static std::function<void(bool)> hook;
  return hook;
}

}  // namespace

void kvxSetIDCardSideHook(std::function<void(bool emblemSide)> hook) {
  std::lock_guard<std::mutex> lock(idCardSideHookMutex());
  idCardSideHook() = std::move(hook);
}

void kvxIDCardCaptureViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // Set before prepare is called, since its completion gives up when the screen is not visible.
  visible_ = true;
  std::function<void(bool)> hook;
  {
    std::lock_guard<std::mutex> lock(idCardSideHookMutex());
    // Copied under the lock and called outside it: a hook that calls kvxSetIDCardSideHook would
    // otherwise deadlock on the non-recursive mutex.
    hook = idCardSideHook();
  }
  if (hook) hook(kvxIsEmblemSide(positivePic()));
  // A session still present means the screen returned before the clear-up ran, or was never
  // cleared, so session and overlay are reused.
  if (sessionForFrames()) {
    restartOnAppear();
    startSessionInBackground();
  } else if (!preparing_) {
    // Keeps a second appearance from preparing the kit again while the first request is pending.
    preparing_ = true;
    std::weak_ptr<kvxIDCardCaptureViewController> weak =
        std::static_pointer_cast<kvxIDCardCaptureViewController>(shared_from_this());
    kits::IDCardKit::shared().prepare([weak] {
      // The set-up touches views, so it hops to the main queue whichever thread the kit calls back
      // on.
      gcd::async(gcd::mainQueue(), [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->preparing_ = false;
        // Gone again before the kit was ready: the next appearance prepares anew.
        if (!self->visible_) return;
        // The order matters: setupAVCapture removes the old overlay and creates previewLayer,
        // setupBorderView hangs the guide on that layer and sets sRect, and changeOrientation
        // places the sample picture from sRect.
        self->setupAVCapture();
        self->setupBorderView();
        self->setupOtherThings();
        self->focus();
        self->changeOrientation(self->positivePic());
        auto session = self->sessionForFrames();
        if (session && !session->isRunning()) self->startSessionInBackground();
      });
    });
  }
  // On a first appearance the picture and label do not exist yet, so this changes nothing visible;
  // on a return it refreshes them for the current side.
  changeOrientation(positivePic());
}

void kvxIDCardCaptureViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  visible_ = false;
  auto session = sessionForFrames();
  if (!session) return;
  std::weak_ptr<kvxIDCardCaptureViewController> weak =
      std::static_pointer_cast<kvxIDCardCaptureViewController>(shared_from_this());
  // The session is held strongly so that the stop still runs if the screen is destroyed first.
  gcd::async(sessionQueue(), [session, weak] {
    session->stopRunning();
    // The reference is the main queue's: cleared there, after the stop, unless the screen
    // came back meanwhile (its start is queued behind this stop).
    gcd::async(gcd::mainQueue(), [session, weak] {
      auto self = weak.lock();
      if (!self || self->visible_) return;
      std::lock_guard<std::mutex> lock(self->sessionMutex_);
      // Compared with the session that was stopped, so a newer one set up in between is not
      // dropped.
      if (self->session_ == session) self->session_.reset();
    });
  });
}

// Needed because the overlay outlives a disappearance while session_ does not: the next appearance
// sets everything up again, and without this the views, layers and tap recogniser would pile up.
// Whatever set-up adds to the screen must be recorded in overlayViews_ or overlayLayers_ to be
// removed here.
void kvxIDCardCaptureViewController::teardownOverlay() {
  for (auto& v : overlayViews_) v->removeFromSuperview();
  for (auto& l : overlayLayers_) l->removeFromSuperlayer();
  overlayViews_.clear();
  overlayLayers_.clear();
  if (tap_ && view()) view()->removeGestureRecognizer(tap_.get());
  tap_.reset();
  borderView.reset();
  maskWithHole.reset();
  IDCardImage.reset();
  tipTitle.reset();
  backButton.reset();
  previewLayer.reset();
}

void kvxIDCardCaptureViewController::setupAVCapture() {
  teardownOverlay();
  willSetUp();
  auto session = std::make_shared<kits::CaptureSession>();
  kits::CaptureError error;
  auto input = kits::CaptureDeviceInput::deviceInputWithDevice(
      kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo), &error);
  // No camera: nothing is added, the preview stays black and nothing is reported.
  if (input && session->canAddInput(input)) session->addInput(input);
  addOutputs(*session);
  session->setSessionPreset(kits::kSessionPreset1280x720);
  {
    std::lock_guard<std::mutex> lock(sessionMutex_);
    // Published only once its input, outputs and preset are in place, so sessionForFrames does not
    // hand out a half-configured session.
    session_ = session;
  }
  const cg::Size S = screenSize();
  previewLayer = std::make_shared<kits::CaptureVideoPreviewLayer>(session);
  previewLayer->setBackgroundColor(cg::Color::black());
  previewLayer->videoGravity = kits::kLayerVideoGravityResizeAspect;
  view()->layer()->setMasksToBounds(true);
  // The layer is as wide as the screen and 16:9 in height. A width of 375 gives about 667; on a
  // screen 812 high that is multiplied by 1.2, giving 800.
  double h = S.width * 1280 / 720;
  if (S.height == 812) h *= 1.2;
  previewLayer->setFrame(cg::Rect(0, 0, S.width, h));
  view()->layer()->addSublayer(previewLayer);
  overlayLayers_.push_back(previewLayer);
}

void kvxIDCardCaptureViewController::setupBorderView() {
  const cg::Size S = screenSize();
  // Must come first: the dimming mask, tip label, back button and sample picture are all
  // positioned from sRect.
  sRect = guideFrame(S.width, S.height);
  borderView = std::make_shared<ui::View>(sRect);
  borderView->setBackgroundColor(cg::Color::clear());
  setupScanView();
  // The guide is attached as a layer of the preview, not as a subview, so it is recorded with the
  // layers for removal.
  if (previewLayer) previewLayer->addSublayer(borderView->layer());
  overlayLayers_.push_back(borderView->layer());
  drawShapeLayer();
  setupTipTitle();
  backButton = std::make_shared<ui::Button>(cg::Rect(sRect.minX() - 15, 30, 40, 40));
  backButton->setImage(cg::Image::named("navback"), ui::ControlStateNormal);
  // Weak because the screen owns the button; a strong capture would form a cycle and keep the
  // screen alive.
  std::weak_ptr<kvxIDCardCaptureViewController> weak =
      std::static_pointer_cast<kvxIDCardCaptureViewController>(shared_from_this());
  backButton->addTarget(this, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->goBack();
  }, ui::ControlEventTouchUpInside);
  view()->addSubview(backButton);
  overlayViews_.push_back(backButton);
  afterBackButton();
  // Created without frame or picture; changeOrientation supplies both.
  IDCardImage = std::make_shared<ui::ImageView>();
  IDCardImage->setUserInteractionEnabled(false);
  view()->addSubview(IDCardImage);
  overlayViews_.push_back(IDCardImage);
}

// Puts a 16 x 16 mark in each corner, in the guide's own coordinates. For a guide of 200 x 300,
// the far marks start at x = 184 and y = 284.
void kvxIDCardCaptureViewController::setupScanView() {
  if (!borderView) return;
  const cg::Rect g = borderView->bounds();
  const struct {
    const char* name;
    double x, y;
  } marks[] = {{"scan_1", 0, 0}, {"scan_2", g.width() - 16, 0}, {"scan_3", 0, g.height() - 16},
               {"scan_4", g.width() - 16, g.height() - 16}};
  for (const auto& m : marks) {
    auto mark = std::make_shared<ui::ImageView>(cg::Rect(m.x, m.y, 16, 16));
    mark->setImage(cg::Image::named(m.name));
    borderView->addSubview(mark);
  }
  afterScanMarks();
}

// Dims the screen around the guide. The path holds the full bounds and the guide rect, and the
// even-odd rule leaves the area inside both unfilled. The negative inset enlarges the hole: with
// grow at 0.5, a guide 240 wide gets a hole 241 wide.
void kvxIDCardCaptureViewController::drawShapeLayer() {
  const cg::Rect b = view()->bounds();
  const double grow = ui::Screen::mainScreen().scale() >= 2 ? 0.5 : 1;
  cg::Path path = cg::Path::rect(b);
  path.addRect(sRect.insetBy(-grow, -grow));
  maskWithHole = ui::ShapeLayer::layer();
  maskWithHole->setFrame(b);
  maskWithHole->path = path;
  maskWithHole->evenOddFill = true;
  maskWithHole->fillColor = cg::Color::black().withAlpha(0.5);
  view()->layer()->addSublayer(maskWithHole);
  overlayLayers_.push_back(maskWithHole);
}

void kvxIDCardCaptureViewController::setupTipTitle() {
  const cg::Rect g = sRect;
  // Laid out flat, then turned a quarter about its centre, so its width of g.height() runs down
  // the guide. With maxX 280, minY 100 and height 380, the frame starts at (105, 290) and its
  // centre is (295, 305); once turned it covers x 280 to 310 and y 115 to 495, just right of the
  // guide.
  tipTitle = std::make_shared<ui::Label>(cg::Rect(g.maxX() - g.height() / 2 + 15, g.minY() + g.height() / 2, g.height(), 30));
  tipTitle->setNumberOfLines(0);
  tipTitle->setFont(cg::Font::systemFont(14));
  tipTitle->setTextAlignment(cg::TextAlignment::Center);
  tipTitle->setTextColor(cg::Color::rgb255(235, 89, 76));
  tipTitle->setBackgroundColor(cg::Color::clear());
  view()->addSubview(tipTitle);
  tipTitle->setTransform(cg::AffineTransform::rotation(M_PI / 2));
  overlayViews_.push_back(tipTitle);
  updateTitleLabel();
}

void kvxIDCardCaptureViewController::updateTitleLabel() {
  if (tipTitle) tipTitle->setText(instructionFor(positivePic()));
}

// Turns the picture through its orientation tag to match the sideways tip text. Null passes
// through as null.
cg::ImagePtr kvxIDCardCaptureViewController::fixOrientation90(const cg::ImagePtr& image) {
  return image ? image->withOrientation(cg::ImageOrientation::Right, 1) : nullptr;
}

// Places the sample picture inside the guide and updates the tip for the given side. It may run
// before the overlay exists, in which case both parts are skipped.
void kvxIDCardCaptureViewController::changeOrientation(const std::string& side) {
  if (IDCardImage) {
    const cg::Size S = screenSize();
    const double W = S.width, H = S.height;
    const cg::Rect G = sRect;
    // A reference to the member, so the scale written in the 480-high portrait case persists into
    // later calls.
    double& s = scale1;
    cg::Rect f;
    // The emblem sample sits near the guide's top right. With scale1 at 1, a 568-high screen gives
    // a 70 x 70 picture at maxX - 100, minY + 20.
    if (kvxIsEmblemSide(side)) {
      if (H == 480)
        f = cg::Rect(G.maxX() - 100, G.minY() + 40, 70, 70);
      else if (H == 568)
        f = cg::Rect(G.maxX() - 70 * s - 30, G.minY() + 20, 70 * s, 70 * s);
      else
        f = cg::Rect(G.maxX() - 70 * s - 50, G.minY() + 60, 70 * s, 70 * s);
    } else {
      // The portrait sample sits near the bottom right. On a 320 x 480 screen s is 1, giving 110 x
      // 110 at maxX - 180, maxY - 130.
      if (H == 480) {
        s = W / 320;
        f = cg::Rect(G.maxX() - 160 * s - 20, G.maxY() - 110 * s - 20, 110 * s, 110 * s);
      } else if (H == 568) {
        f = cg::Rect(G.maxX() - 160 * s - 40, G.maxY() - 110 * s - 60, 110 * s + 30, 110 * s + 30);
      } else {
        f = cg::Rect(G.maxX() - 160 * s - 40, G.maxY() - 110 * s - 80, 110 * s + 40, 110 * s + 40);
      }
    }
    IDCardImage->setFrame(f);
    IDCardImage->setImage(fixOrientation90(cg::Image::named(kvxIsEmblemSide(side) ? "IDCardImageB.png" : "IDCardImageF.png")));
  }
  updateTitleLabel();
}

// Makes a tap refocus the camera. The recogniser is kept in tap_ so that teardownOverlay can
// remove it before the next set-up adds another.
void kvxIDCardCaptureViewController::setupOtherThings() {
  std::weak_ptr<kvxIDCardCaptureViewController> weak =
      std::static_pointer_cast<kvxIDCardCaptureViewController>(shared_from_this());
  tap_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (g.state() != ui::GestureRecognized) return;
    if (auto self = weak.lock()) self->focus();
  });
  view()->addGestureRecognizer(tap_);
}

// Asks for continuous autofocus at the centre of the picture, wherever the tap landed. Without a
// camera, or with one lacking either feature, it does nothing.
void kvxIDCardCaptureViewController::focus() {
  auto device = kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo);
  if (!device || !device->isFocusPointOfInterestSupported() ||
      !device->isFocusModeSupported(kits::CaptureFocusMode::ContinuousAutoFocus))
    return;
  // The device may be configured only while locked, so a failed lock ends here, and the unlock
  // below must stay paired with it.
  if (!device->lockForConfiguration(nullptr)) return;
  device->setFocusPointOfInterest({0.5, 0.5});
  // Set after the point, since choosing the mode is what makes the new point take effect.
  device->setFocusMode(kits::CaptureFocusMode::ContinuousAutoFocus);
  device->unlockForConfiguration();
}

// Does nothing outside a navigation stack. The session is not stopped here; that is left to
// viewDidDisappear.
void kvxIDCardCaptureViewController::goBack() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
