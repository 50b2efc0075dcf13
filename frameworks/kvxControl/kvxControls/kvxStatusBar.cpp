/*
 * Shows one shared text banner in a window of its own above the app. The static show calls set the
 * delegate and position on the shared view, then pass the text to showWithStatus, which builds the
 * window, bar, label and close button on demand through their getters. The position has to be set
 * before showing, because the frames and the close button depend on it. Ticks scroll the text and
 * end in dismiss(), and an optional time-out can end it sooner. kvxDismiss fades the label and
 * then drops the window, bar and button, so the next show builds new ones.
 */
#include "kvxStatusBar.h"

#include "kvxUIImagePrivate.h"

#include <cmath>
#include <mutex>

#include "device/Device.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "kvxThemeFont.h"
#include "kvxUtility.h"

namespace {

// Guards the two globals below. The banner's own members are not covered by it and rely on the
// main thread.
std::mutex g_statusBarMutex;
std::shared_ptr<kvxStatusBar> g_statusBarShared;
std::function<ui::View*()> g_screenView;

// The variable exists so that the registration runs during static initialisation; its value is not
// read.
[[maybe_unused]] const bool kStatusBarReset = gcd::registerTestReset("kvxStatusBar", [] { kvxStatusBar::resetForTests(); });

const char* const kOrientationChanged = "UIApplicationDidChangeStatusBarOrientationNotification";

// The banner's window takes only the touches that land on the bar or its close button;
// every other touch goes to the windows below.
class BannerWindow : public ui::Window {
 public:
  using ui::Window::Window;
  ui::View* hitTest(cg::Point p, const ui::Event* e) override {
    ui::View* hit = ui::Window::hitTest(p, e);
    return hit == this ? nullptr : hit;
  }
};

}  // namespace

// --- text view ---

void kvxUITextViewStatusBar::touchesEnded(const ui::TouchSet& touches, const ui::Event& e) {
  // For the banner's label this delegate is the banner itself, which ignores the nullptr and
  // passes its own pointer on to the outside delegate.
  if (auto d = kvxDelegate_.lock()) d->kvxStatusBarClicked(nullptr);
  ui::TextView::touchesEnded(touches, e);
}

// --- banner ---

kvxStatusBar::kvxStatusBar(const cg::Rect& frame) : ui::View(frame) {
  setUserInteractionEnabled(true);
  setBackgroundColor(cg::Color::clear());
  // The view itself stays invisible. The bar and the button are its siblings in the window, not
  // its subviews, so this alpha does not affect them.
  setAlpha(0);
  setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
}

kvxStatusBar::~kvxStatusBar() {
  if (rotationObserver_) ns::NotificationCenter::defaultCenter().removeObserver(rotationObserver_);
}

std::shared_ptr<kvxStatusBar> kvxStatusBar::sharedView() {
  // The lock gives concurrent first calls the same instance. std::mutex is not recursive, so the
  // constructor must not reach code that calls sharedView() again.
  std::lock_guard lock(g_statusBarMutex);
  if (!g_statusBarShared) g_statusBarShared = std::make_shared<kvxStatusBar>(ui::Screen::mainScreen().bounds());
  return g_statusBarShared;
}

void kvxStatusBar::resetForTests() {
  // The pointer is moved out under the lock and taken apart after its release, so teardown code
  // that calls sharedView() cannot deadlock.
  std::shared_ptr<kvxStatusBar> old;
  {
    std::lock_guard lock(g_statusBarMutex);
    old = std::move(g_statusBarShared);
    g_statusBarShared.reset();
    g_screenView = nullptr;
  }
  if (!old) return;
  // The banner sits in its own window, which it holds: break that cycle.
  old->tick_.cancel();
  // A time-out that fired later would call dismiss(), which would create a new shared banner.
  old->timeOut_.cancel();
  old->removeFromSuperview();
  if (old->topBar_) old->topBar_->removeFromSuperview();
  if (old->pBtnClick_) old->pBtnClick_->removeFromSuperview();
  if (old->overlayWindow_) old->overlayWindow_->setHidden(true);
  old->topBar_.reset();
  old->pBtnClick_.reset();
  old->stringLabel_.reset();
  old->overlayWindow_.reset();
}

void kvxStatusBar::setCurrentScreenViewProvider(std::function<ui::View*()> provider) {
  std::lock_guard lock(g_statusBarMutex);
  g_screenView = std::move(provider);
}

double kvxStatusBar::rotation() {
  switch (ui::Application::shared().statusBarOrientation()) {
    case ui::InterfaceOrientation::PortraitUpsideDown: return M_PI;
    case ui::InterfaceOrientation::LandscapeRight: return M_PI / 2;
    case ui::InterfaceOrientation::LandscapeLeft: return -M_PI / 2;
    default: return 0;
  }
}

// Swaps the sides in either landscape orientation: screen bounds of 375 x 667 give 667 x 375.
cg::Size kvxStatusBar::rotatedSize() {
  cg::Size s = ui::Screen::mainScreen().bounds().size;
  auto o = ui::Application::shared().statusBarOrientation();
  if (o == ui::InterfaceOrientation::LandscapeLeft || o == ui::InterfaceOrientation::LandscapeRight)
    std::swap(s.width, s.height);
  return s;
}

void kvxStatusBar::kvxShowMessageInStatus(const std::string& text) {
  auto banner = sharedView();
  banner->setNPosition(0);
  banner->showWithStatus(text, cg::Color::black(), cg::Color::rgb255(191, 191, 191));
}

void kvxStatusBar::kvxShowMessageInStatusBar(const std::string& text, const cg::Color& bgColor,
                                             const cg::Color& txtColor, double fTimeOut,
                                             std::weak_ptr<kvxStatusBarDelegate> delegate) {
  kvxShowMessageInStatusBar(text, bgColor, txtColor, fTimeOut, std::move(delegate), 0);
}

namespace {
// The time-out is unnamed because a free function cannot reach the private timeOut_; the callers
// arm it after this returns. Delegate and position are set first, since showWithStatus lays out by
// position.
void showShared(const ns::Value& text, const cg::Color& bg, const cg::Color& txt, double,
                std::weak_ptr<kvxStatusBarDelegate> delegate, int32_t position) {
  auto banner = kvxStatusBar::sharedView();
  banner->setKvxDelegate(std::move(delegate));
  banner->setNPosition(position);
  banner->showWithStatus(text, bg, txt);
}
}  // namespace

void kvxStatusBar::kvxShowMessageInStatusBar(const std::string& text, const cg::Color& bgColor,
                                             const cg::Color& txtColor, double fTimeOut,
                                             std::weak_ptr<kvxStatusBarDelegate> delegate, int32_t nPosition) {
  showShared(text, bgColor, txtColor, fTimeOut, std::move(delegate), nPosition);
  auto banner = sharedView();
  // Cancelled even when the new message has no time-out, or the previous message's timer would
  // close this one early. With fTimeOut at 0 or below, closing is left to the ticks, a tap or the
  // close button.
  banner->timeOut_.cancel();
  if (fTimeOut > 0)
    banner->timeOut_ = gcd::TimerSource(gcd::mainQueue(), std::chrono::duration<double>(fTimeOut), gcd::kOneShot,
                                        [] { kvxStatusBar::dismiss(); });
}

void kvxStatusBar::kvxShowPushInfoInStatusBar(const ns::Dictionary& userInfo, const cg::Color& bgColor,
                                              const cg::Color& txtColor, double fTimeOut,
                                              std::weak_ptr<kvxStatusBarDelegate> delegate, int32_t nPosition) {
  const ns::Value& alert = userInfo.get("aps")["alert"];
  // Returning here leaves a banner already on screen untouched, its delegate and payload included.
  if (alert.isNull()) return;
  auto banner = sharedView();
  // Stored before the text is shown, so that a delegate told of a tap can read it back through
  // kvxUserInfo().
  banner->setKvxUserInfo(userInfo);
  showShared(alert, bgColor, txtColor, fTimeOut, std::move(delegate), nPosition);
  banner->timeOut_.cancel();
  if (fTimeOut > 0)
    banner->timeOut_ = gcd::TimerSource(gcd::mainQueue(), std::chrono::duration<double>(fTimeOut), gcd::kOneShot,
                                        [] { kvxStatusBar::dismiss(); });
}

// Harmless with nothing on screen: sharedView() may create the banner, but kvxDismiss returns
// early without a window.
void kvxStatusBar::dismiss() { sharedView()->kvxDismiss(); }

ui::WindowPtr kvxStatusBar::overlayWindow() {
  if (overlayWindow_) return overlayWindow_;
  overlayWindow_ = std::make_shared<BannerWindow>(ui::Screen::mainScreen().bounds());
  overlayWindow_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  overlayWindow_->setBackgroundColor(cg::Color::clear());
  overlayWindow_->setOpaque(false);
  overlayWindow_->setUserInteractionEnabled(true);
  overlayWindow_->setWindowLevel(ui::WindowLevelStatusBar);
  overlayWindow_->setTransform(cg::AffineTransform::rotation(rotation()));
  cg::Size s = rotatedSize();
  // Sets bounds rather than frame, because a view's frame is not meaningful while a rotation is
  // applied.
  overlayWindow_->setBounds(cg::Rect(0, 0, s.width, s.height));
  // The window is rebuilt after a dismiss but the observer is kept, so this check prevents a
  // second registration. The weak pointer stops the notification centre from keeping the banner
  // alive.
  if (!rotationObserver_) {
    std::weak_ptr<kvxStatusBar> weak = std::static_pointer_cast<kvxStatusBar>(shared_from_this());
    rotationObserver_ = ns::NotificationCenter::defaultCenter().addObserverForName(
        kOrientationChanged, ns::Value(), nullptr, [weak](const ns::Notification&) {
          if (auto b = weak.lock()) b->handleRoration();
        });
  }
  return overlayWindow_;
}

cg::Rect kvxStatusBar::barFrame() const {
  double width = rotatedSize().width;
  if (nPosition_ != 1) return cg::Rect(0, 0, width, 20);
  std::function<ui::View*()> provider;
  {
    // The provider is copied under the lock and called outside it, so it may itself call
    // setCurrentScreenViewProvider.
    std::lock_guard lock(g_statusBarMutex);
    provider = g_screenView;
  }
  ui::View* screen = provider ? provider() : nullptr;
  double bottom = screen ? screen->convertRectToView(screen->bounds(), nullptr).maxY()
                         : ui::Screen::mainScreen().bounds().size.height;
  // A screen view ending at 667 puts the 35-point bar at y = 632.
  double y = bottom - 35;
  if (dev::systemVersionNumber() <= 6) y += kvxStatusBarHeight();
  return cg::Rect(0, y, width, 35);
}

// Right-aligned and directly on top of the bar: with a width of 375 and the bar at y = 632 the
// button is at (340, 597).
cg::Rect kvxStatusBar::closeFrame() const {
  cg::Rect bar = barFrame();
  return cg::Rect(rotatedSize().width - 35, bar.origin.y - 35, 35, 35);
}

ui::ViewPtr kvxStatusBar::topBar() {
  if (topBar_) return topBar_;
  topBar_ = std::make_shared<ui::View>(barFrame());
  overlayWindow()->addSubview(topBar_);
  return topBar_;
}

std::shared_ptr<kvxUITextViewStatusBar> kvxStatusBar::stringLabel() {
  if (!stringLabel_) {
    stringLabel_ = std::make_shared<kvxUITextViewStatusBar>();
    // The label reports to the banner, not to the outside delegate, so a tap both notifies and
    // closes.
    stringLabel_->setKvxDelegate(std::static_pointer_cast<kvxStatusBar>(shared_from_this()));
    stringLabel_->editable = false;
    stringLabel_->selectable = false;
    stringLabel_->textColor = cg::Color::rgb255(191, 191, 191);
    stringLabel_->setBackgroundColor(cg::Color::clear());
    stringLabel_->textAlignment = cg::TextAlignment::Left;
    stringLabel_->setFont(cg::Font(kvxDefaultFontName, nPosition_ == 1 ? 15 : 14));
  }
  // kvxDismiss detaches the label but keeps it, so the next show has to attach it to the newly
  // made bar.
  if (!stringLabel_->superview()) topBar()->addSubview(stringLabel_);
  return stringLabel_;
}

std::shared_ptr<ui::Button> kvxStatusBar::pBtnClick() {
  // Returns nullptr here even if pBtnClick_ still exists from a bottom bar; showWithStatus checks
  // the member itself to hide that one.
  if (nPosition_ != 1) return nullptr;
  if (pBtnClick_) return pBtnClick_;
  pBtnClick_ = std::make_shared<ui::Button>(closeFrame());
  if (auto img = imageKvxNamed("kvxPushCloseBtn.png")) pBtnClick_->setBackgroundImage(img, ui::ControlStateNormal);
  pBtnClick_->showsTouchWhenHighlighted = true;
  // The banner owns the button, so a strong capture would form a cycle.
  std::weak_ptr<kvxStatusBar> weak = std::static_pointer_cast<kvxStatusBar>(shared_from_this());
  pBtnClick_->addTarget(this, [weak](ui::Control&, const ui::Event*) {
    if (auto b = weak.lock()) b->kvxDismiss();
  }, ui::ControlEventTouchUpInside);
  overlayWindow()->addSubview(pBtnClick_);
  return pBtnClick_;
}

void kvxStatusBar::showWithStatus(const ns::Value& text, const cg::Color& barColor, const cg::Color&) {
  if (text.isNull()) return;
  auto window = overlayWindow();
  auto self = std::static_pointer_cast<kvxStatusBar>(shared_from_this());
  if (!superview()) window->addSubview(self);
  window->setHidden(false);
  auto bar = topBar();
  // The bar may be left from a message still showing, in the other position or orientation, so its
  // frame is set again.
  bar->setFrame(barFrame());
  bar->setHidden(false);
  bar->setBackgroundColor(barColor);
  if (auto close = pBtnClick()) {
    close->setFrame(closeFrame());
    close->setHidden(false);
  } else if (pBtnClick_) {
    pBtnClick_->setHidden(true);
  }
  // A payload's alert need not be text; other kinds are shown by their description.
  std::string s = text.isText() ? text.text() : text.description();
  auto label = stringLabel();
  double lineHeight = label->font().lineHeight();
  // One line high and centred, so a single line is visible at a time. An 18-point line in a
  // 35-point bar starts at y = 8.5.
  label->setFrame(cg::Rect(0, (bar->bounds().size.height - lineHeight) / 2, bar->bounds().size.width, lineHeight));
  label->setContentInset(cg::EdgeInsets{-8, 0, 0, 0});
  // Starts the new text at its first line even if the previous one had scrolled.
  label->setContentOffset(cg::Point(0, 0));
  label->setOpaque(true);
  label->setHidden(false);
  label->textColor = cg::Color::white();
  label->setText(s);
  label->layer()->removeAllAnimations();
  scheduleTick();
  std::weak_ptr<kvxUITextViewStatusBar> weakLabel = label;
  ui::View::animate(0.4, [weakLabel] {
    if (auto l = weakLabel.lock()) l->setAlpha(1);
  });
  setNeedsDisplay();
}

// Uses a one-shot timer that onTick arms again, so the chain ends by itself once onTick dismisses.
void kvxStatusBar::scheduleTick() {
  std::weak_ptr<kvxStatusBar> weak = std::static_pointer_cast<kvxStatusBar>(shared_from_this());
  // A new text cancels the ticks of the one before.
  tick_ = gcd::TimerSource(gcd::mainQueue(), std::chrono::seconds(5), gcd::kOneShot, [weak] {
    if (auto b = weak.lock()) b->onTick();
  });
}

void kvxStatusBar::onTick() {
  if (!stringLabel_) return;
  double h = std::trunc(stringLabel_->font().lineHeight());
  double y = h + stringLabel_->contentOffset().y;
  // The content above the negative top inset is never shown.
  double contentHeight = stringLabel_->textHeight() + stringLabel_->contentInset().top;
  // Closes when less than a full line would remain. With h = 17 and a content height of 79, ticks
  // scroll to 17, 34 and 51; at 68 only 11 points are left, so the fourth tick dismisses.
  if (std::fabs(y) >= contentHeight || std::fabs(std::fabs(y) - contentHeight) < h) {
    dismiss();
    return;
  }
  stringLabel_->setContentOffset(cg::Point(0, y), true);
  scheduleTick();
}

void kvxStatusBar::kvxDismiss() {
  // Cleared before the fade, so a second tap during it reports nothing to the delegate.
  kvxDelegate_.reset();
  tick_.cancel();
  timeOut_.cancel();
  if (!overlayWindow_) return;
  std::weak_ptr<kvxStatusBar> weak = std::static_pointer_cast<kvxStatusBar>(shared_from_this());
  auto label = stringLabel_;
  ui::View::animate(
      0.4, [label] {
        if (label) label->setAlpha(0);
      },
      [weak](bool) {
        // This strong reference keeps the banner alive while removeFromSuperview makes the window
        // let go of it.
        auto b = weak.lock();
        if (!b) return;
        if (b->topBar_) b->topBar_->removeFromSuperview();
        if (b->pBtnClick_) b->pBtnClick_->removeFromSuperview();
        if (b->overlayWindow_) {
          b->removeFromSuperview();
          b->overlayWindow_->setHidden(true);
          b->overlayWindow_->removeFromSuperview();
        }
        if (b->stringLabel_) b->stringLabel_->removeFromSuperview();
        b->topBar_.reset();
        b->pBtnClick_.reset();
        // The window holds the banner as a subview and the banner holds the window; this ends that
        // cycle. Until it runs, overlayWindowIfMade() still returns the window.
        b->overlayWindow_.reset();
        b->kvxDelegate_.reset();
      });
}

void kvxStatusBar::kvxStatusBarClicked(kvxStatusBar*) {
  // Must come before kvxDismiss, which clears kvxDelegate_.
  if (auto d = kvxDelegate_.lock()) d->kvxStatusBarClicked(this);
  kvxDismiss();
}

void kvxStatusBar::handleRoration() {
  if (!overlayWindow_) return;
  ui::View::animate(0.3, [this] {
    overlayWindow_->setTransform(cg::AffineTransform::rotation(rotation()));
    cg::Size s = rotatedSize();
    overlayWindow_->setBounds(cg::Rect(0, 0, s.width, s.height));
    // Both frames derive from rotatedSize(), so they are recomputed for the new orientation.
    // Either view may be absent.
    if (topBar_) topBar_->setFrame(barFrame());
    if (pBtnClick_) pBtnClick_->setFrame(closeFrame());
  });
}
