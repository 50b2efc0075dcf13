/*
 * Runs the camera behind a drawn scan frame and passes the first code it reads to a block. Loading
 * the view starts the capture session and then draws the overlay; appearing starts the scan line,
 * which restarts itself after each finished run. captureSession_ doubles as the "still reading"
 * flag: whichever of stopReading() and the delegate callback takes it first under mutex_ ends the
 * reading. The navigation controller's swipe-back state is recorded once and put back on leaving
 * or destruction.
 */
#include "PLWAErWeiMaViewController.h"

#include <cmath>

#include "PLWASettings.h"
#include "dispatch/Queue.h"
#include "ui/Gesture.h"

namespace {

cg::Color plwaScanLineColour() { return cg::Color::rgb255(0, 209, 211); }

}  // namespace

PLWAErWeiMaViewController::~PLWAErWeiMaViewController() {
  stopReading();
  restoreSwipeBack();
}

void PLWAErWeiMaViewController::install() {
  KVXUIBaseViewController::setScannerFactory([](std::function<void(const std::string&)> result) {
    auto scanner = std::make_shared<PLWAErWeiMaViewController>();
    scanner->setResultBlocks(std::move(result));
    return std::static_pointer_cast<ui::ViewController>(scanner);
  });
}

void PLWAErWeiMaViewController::setResultBlocks(ResultBlock block) {
  // The delegate callback copies the block on the reading queue, hence the lock.
  std::lock_guard<std::mutex> lock(mutex_);
  resultBlocks_ = std::move(block);
}

cg::Rect PLWAErWeiMaViewController::scanWindow() const {
  const cg::Rect b = kvxBaseView() ? kvxBaseView()->bounds() : cg::Rect();
  // Centred in the base view: bounds of 375 x 667 put the origin at (62.5, 208.5).
  return cg::Rect((b.size.width - kWindowSide) / 2, (b.size.height - kWindowSide) / 2, kWindowSide, kWindowSide);
}

void PLWAErWeiMaViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  view()->setBackgroundColor(cg::Color::black());
  // The scanner draws its own title and back button over the whole screen.
  if (kvxTitleView()) kvxTitleView()->setHidden(true);
  switchSwipeBack(false);
  // Started before the overlay is drawn, so that the preview layer goes into the base view first
  // and the strips, marks and labels lie above it.
  startReading();
  drawOverlay();
}

void PLWAErWeiMaViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  // Loaded before it was pushed: the gesture is reachable only now.
  if (!swipeWasEnabled_) switchSwipeBack(false);
}

void PLWAErWeiMaViewController::viewDidAppear(bool animated) {
  KVXUIBaseViewController::viewDidAppear(animated);
  // The flag keeps a second appearance from starting another chain of runs while one is still
  // going.
  if (!lineRunning_) {
    lineRunning_ = true;
    borderMove();
  }
}

void PLWAErWeiMaViewController::viewWillDisappear(bool animated) {
  KVXUIBaseViewController::viewWillDisappear(animated);
  // Leaving (popped or dismissed): swipe-back as it was before the scanner came.
  if (isMovingFromParentViewController() || isBeingDismissed()) restoreSwipeBack();
}

void PLWAErWeiMaViewController::switchSwipeBack(bool on) {
  auto* nav = navigationController();
  if (!nav) return;
  auto* pop = nav->interactivePopGestureRecognizer();
  if (!pop) return;
  // Tests whether a state was recorded, not whether it was true. Only the first successful call
  // records; a later one would otherwise save the scanner's own "off" as the state to return to.
  if (!swipeWasEnabled_) {
    swipeWasEnabled_ = pop->isEnabled();
    swipeNav_ = std::static_pointer_cast<ui::NavigationController>(nav->shared_from_this());
  }
  pop->setEnabled(on);
}

// Runs from viewWillDisappear() and again from the destructor; the first call that finds a
// recorded state clears it, so the second does nothing. The navigation controller is held weakly
// and may already be gone.
void PLWAErWeiMaViewController::restoreSwipeBack() {
  if (!swipeWasEnabled_) return;
  if (auto nav = swipeNav_.lock())
    if (auto* pop = nav->interactivePopGestureRecognizer()) pop->setEnabled(*swipeWasEnabled_);
  swipeWasEnabled_.reset();
  swipeNav_.reset();
}

bool PLWAErWeiMaViewController::startReading() {
  kits::CaptureError error;
  auto input = kits::CaptureDeviceInput::deviceInputWithDevice(
      kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo), &error);
  if (!input) {
    PLWALog(error.description);
    return false;
  }
  auto session = std::make_shared<kits::CaptureSession>();
  session->addInput(input);
  auto output = std::make_shared<kits::CaptureMetadataOutput>();
  session->addOutput(output);
  if (!readingQueue_) readingQueue_ = gcd::createSerialQueue(kQueueLabel);
  // The delegate interface is a separate base class, so a dynamic cast crosses over to it.
  // shared_from_this() needs the scanner to be owned by a shared_ptr already.
  output->setMetadataObjectsDelegate(
      std::dynamic_pointer_cast<kits::CaptureMetadataOutputObjectsDelegate>(shared_from_this()), readingQueue_);
  output->setMetadataObjectTypes({kits::kMetadataObjectTypeQRCode});

  if (videoPreviewLayer_) videoPreviewLayer_->removeFromSuperlayer();
  videoPreviewLayer_ = std::make_shared<kits::CaptureVideoPreviewLayer>(session);
  videoPreviewLayer_->videoGravity = kits::kLayerVideoGravityResizeAspectFill;
  videoPreviewLayer_->setFrame(view()->layer()->bounds());
  kvxBaseView()->layer()->addSublayer(videoPreviewLayer_);
  {
    // Published before startRunning(): a code delivered straight after the start must find the
    // session, or the callback would drop it.
    std::lock_guard<std::mutex> lock(mutex_);
    captureSession_ = session;
  }
  session->startRunning();
  return true;
}

void PLWAErWeiMaViewController::stopReading() {
  std::shared_ptr<kits::CaptureSession> session;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taken out under the lock but stopped after it is released, so a delivery waiting for mutex_
    // is not held up by the stop.
    session = std::move(captureSession_);
    captureSession_.reset();
  }
  if (session) session->stopRunning();
}

bool PLWAErWeiMaViewController::isReading() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return captureSession_ != nullptr;
}

void PLWAErWeiMaViewController::captureOutput_didOutputMetadataObjects(const std::vector<kits::MetadataObject>& objects) {
  // An empty delivery leaves the session in place, and reading goes on.
  if (objects.empty()) return;
  const std::string text = objects.front().stringValue;
  std::shared_ptr<kits::CaptureSession> session;
  ResultBlock block;
  {
    // One code per camera run: a delivery after the stop (or after back) finds no session.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!captureSession_) return;
    session = std::move(captureSession_);
    captureSession_.reset();
    block = resultBlocks_;
  }
  session->stopRunning();
  // Called on a copy and without the lock, since mutex_ is not recursive and the block may call
  // back into the scanner, for instance isReading().
  if (block) block(text);
}

void PLWAErWeiMaViewController::drawOverlay() {
  auto base = kvxBaseView();
  if (!base) return;
  const cg::Rect b = base->bounds();
  const double W = b.size.width;
  const cg::Rect win = scanWindow();
  const double X0 = win.origin.x, Y0 = win.origin.y, S = kWindowSide;
  auto add = [&](const cg::Rect& r, const cg::Color& c) {
    auto v = std::make_shared<ui::View>(r);
    v->setBackgroundColor(c);
    v->setUserInteractionEnabled(false);
    base->addSubview(v);
    return v;
  };
  const cg::Color dim = cg::Color::black().withAlpha(kDimAlpha);
  // The four strips surround the window without overlapping, so the dimming is not doubled
  // anywhere. The lower strip can reuse the height Y0 because the window is centred: 208.5 + 250 +
  // 208.5 = 667. The right one is W wide and simply runs past the edge.
  add(cg::Rect(0, 0, W, Y0), dim);
  add(cg::Rect(0, Y0 + S, W, Y0), dim);
  add(cg::Rect(0, Y0, X0, S), dim);
  add(cg::Rect(X0 + S, Y0, W, S), dim);

  const cg::Color line = plwaScanLineColour();
  // Corner marks, 10 points outside the window: an upright and a flat bar at each corner.
  const cg::Rect marks[] = {
      {X0 - 10, Y0 - 10, 2, 17},  {X0 - 10, Y0 - 10, 17, 2},  {X0 + 260, Y0 - 10, 2, 17}, {X0 + 243, Y0 - 10, 17, 2},
      {X0 - 10, Y0 + 243, 2, 17}, {X0 - 10, Y0 + 260, 17, 2}, {X0 + 260, Y0 + 243, 2, 17}, {X0 + 245, Y0 + 260, 17, 2},
  };
  // The bars of a corner meet without a gap: at the top right the flat one ends at X0 + 260, where
  // the upright begins; at the bottom right the upright ends at Y0 + 260, where the flat one
  // begins.
  for (const auto& m : marks) add(m, line);
  lineView_ = add(cg::Rect(X0, Y0, S, 2), line);

  auto title = std::make_shared<ui::Label>(cg::Rect(X0, 22, S, 30));
  title->setText("扫一扫");
  title->setFont(cg::Font::systemFont(20));
  title->setTextColor(cg::Color::white());
  title->setTextAlignment(cg::TextAlignment::Center);
  title->setBackgroundColor(cg::Color::clear());
  base->addSubview(title);

  auto hint = std::make_shared<ui::Label>(cg::Rect(X0, Y0 + 263, S, 30));
  hint->setText("将二维码放入框内，即可自动扫描");
  hint->setFont(cg::Font::systemFont(16));
  hint->setTextColor(cg::Color::white());
  hint->setTextAlignment(cg::TextAlignment::Center);
  hint->setBackgroundColor(cg::Color::clear());
  base->addSubview(hint);

  auto backBtn = std::make_shared<ui::Button>(cg::Rect(10, 22, 40, 35));
  backBtn->setImage(cg::Image::named("ErWeiMaBack"), ui::ControlStateNormal);
  backBtn->setImage(cg::Image::named("ErWeiMaBack"), ui::ControlStateHighlighted);
  // Weak, because the scanner owns the view, the view the button and the button this closure; a
  // strong pointer would close the circle and the scanner would never be destroyed.
  std::weak_ptr<PLWAErWeiMaViewController> weak =
      std::static_pointer_cast<PLWAErWeiMaViewController>(shared_from_this());
  backBtn->addTarget(this, [weak](ui::Control& sender, const ui::Event*) {
    if (auto self = weak.lock()) self->back(static_cast<ui::Button&>(sender));
  }, ui::ControlEventTouchUpInside);
  base->addSubview(backBtn);
}

void PLWAErWeiMaViewController::borderMove() {
  if (!lineView_) return;
  const cg::Rect win = scanWindow();
  std::weak_ptr<PLWAErWeiMaViewController> weak =
      std::static_pointer_cast<PLWAErWeiMaViewController>(shared_from_this());
  // Two seconds of movement after a delay of 0.3, so a new run begins every 2.3 seconds. With the
  // window at 208.5 the line goes down to 458.5 and is then set back to 208, the floor of the top
  // edge, where later runs start. An unfinished run clears lineRunning_, which lets the next
  // viewDidAppear() start the line again.
  ui::View::animate(2, 0.3, 1, [this, win] {
    cg::Rect f = lineView_->frame();
    f.origin.y = win.origin.y + kWindowSide;
    lineView_->setFrame(f);
  }, [weak, win](bool finished) {
    auto self = weak.lock();
    if (!self || !self->lineView_) return;
    cg::Rect f = self->lineView_->frame();
    f.origin.y = std::floor(win.origin.y);
    self->lineView_->setFrame(f);
    // The next run follows as long as runs finish.
    if (finished && self->lineRunning_) self->borderMove();
    else self->lineRunning_ = false;
  });
}

void PLWAErWeiMaViewController::back(ui::Button&) {
  // The session goes first, so a delivery that has not yet claimed it finds none and returns
  // without calling the block. Clearing lineRunning_ then keeps the running animation's completion
  // from starting another run during the pop.
  stopReading();
  lineRunning_ = false;
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
