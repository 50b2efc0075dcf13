/*
 * Shows two kinds of full-screen overlay: a paged start guide and a help picture shown once per
 * class name. The guide slides into the key window, plays page animations as pages come to rest,
 * and leaves through pressEnterButton, which asks for consent, starts the hiding and stores the
 * launched version; the completion block runs when the hiding ends. The help overlay keeps a plist
 * of class names already served, tied to the app version, and lives in a window of its own until a
 * touch fades it out. Both are shared objects created on first use under one mutex.
 */
#include "WZGuideViewController.h"
#include "KVXUIMessageBox.h"

#include "kvxUIImagePrivate.h"
#include "kvxUIColorPrivate.h"

#include <cmath>
#include <mutex>

#include "KVXCSystermConfig.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "kvxResourcePath.h"
#include "ui/Window.h"

namespace {

// Guards the three globals below. It is not recursive, so code holding it must not call
// sharedGuide or getShareInstance. The help overlay is constructed while it is held, which puts
// its constructor and versionCheck under the same rule.
std::mutex g_wZGuideViewControllerMutex;
std::shared_ptr<WZGuideViewController> g_guide;
std::shared_ptr<kvxUIHelperImageView> g_helper;
std::function<ui::ViewControllerPtr()> g_topScreen;

// Exists for its side effect: initialising the constant registers the reset of both shared objects
// at program start.
[[maybe_unused]] const bool kWZGuideViewControllerReset = gcd::registerTestReset("WZGuideViewController", [] {
  WZGuideViewController::resetForTests();
  kvxUIHelperImageView::resetForTests();
});

// Empty when there is no main bundle.
std::string wzGuideViewControllerShortVersion() {
  auto main = ns::Bundle::mainBundle();
  return main ? main->shortVersionString() : std::string();
}

const char* const kRecordName = "kvxUIHelperRcord.plist";

// `isNew` reports that no record could be loaded; the result is then an empty dictionary, so
// callers need no null check.
ns::Dictionary loadRecord(bool& isNew) {
  auto r = kvxLoadDictionaryPlist(kRecordName);
  isNew = !r;
  return r ? *r : ns::Dictionary{};
}

// Radians by which the overlay window is turned to match the status bar.
double orientationRotation() {
  switch (ui::Application::shared().statusBarOrientation()) {
    case ui::InterfaceOrientation::PortraitUpsideDown: return M_PI;
    case ui::InterfaceOrientation::LandscapeRight: return M_PI / 2;
    case ui::InterfaceOrientation::LandscapeLeft: return -M_PI / 2;
    default: return 0;
  }
}

// Screen bounds are taken as portrait here, so landscape swaps them: 375 x 667 becomes 667 x 375.
cg::Size orientedSize() {
  cg::Size s = ui::Screen::mainScreen().bounds().size;
  auto o = ui::Application::shared().statusBarOrientation();
  if (o == ui::InterfaceOrientation::LandscapeLeft || o == ui::InterfaceOrientation::LandscapeRight)
    std::swap(s.width, s.height);
  return s;
}

// Picks the picture set by screen size. One branch compares pixels (640 x 1136), the others
// points, and a size matching none of them gets the kvxStartX set. Every set has six names, and
// their order is the page order.
std::vector<std::string> pageNames() {
  cg::Size b = ui::Screen::mainScreen().bounds().size;
  dev::Size px = dev::screenPixelSize();
  const char* names;
  if (b.width == 320 && b.height == 480)
    names = "kvxStart_step1,kvxStart_step2,kvxStart_step3,kvxStart_step4,kvxStart_step5,kvxStart_step6";
  else if (px.width == 640 && px.height == 1136)
    names = "kvxStart_step1-568h,kvxStart_step2-568h,kvxStart_step3-568h,kvxStart_step4-568h,kvxStart_step5-568h,"
            "kvxStart_step6-568h";
  else if (b.width == 375 && b.height == 667)
    names = "kvxStart6_step1,kvxStart6_step2,kvxStart6_step3,kvxStart6_step4,kvxStart6_step5,kvxStart6_step6";
  else if (b.width == 414 && b.height == 736)
    names = "kvxStart6p_step1,kvxStart6p_step2,kvxStart6p_step3,kvxStart6p_step4,kvxStart6p_step5,kvxStart6p_step6";
  else
    names = "kvxStartX_step1,kvxStartX_step2,kvxStartX_step3,kvxStartX_step4,kvxStartX_step5,kvxStartX_step6";
  return ns::componentsSeparatedByString(names, ",");
}

}  // namespace

// --- guide ---

WZGuideViewController::WZGuideViewController() = default;

std::shared_ptr<WZGuideViewController> WZGuideViewController::sharedGuide() {
  std::lock_guard lock(g_wZGuideViewControllerMutex);
  if (!g_guide) {
    g_guide = std::make_shared<WZGuideViewController>();
  }
  return g_guide;
}

// The guide is moved out under the lock, and its view is taken down after the lock is released.
// The isViewLoaded check keeps view() from building the pages merely to remove them.
void WZGuideViewController::resetForTests() {
  std::shared_ptr<WZGuideViewController> old;
  {
    std::lock_guard lock(g_wZGuideViewControllerMutex);
    old = std::move(g_guide);
    g_guide.reset();
    g_topScreen = nullptr;
  }
  if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
}

void WZGuideViewController::setTopScreenProvider(std::function<ui::ViewControllerPtr()> provider) {
  std::lock_guard lock(g_wZGuideViewControllerMutex);
  g_topScreen = std::move(provider);
}

// The block has to be stored before show. guideHidden does not clear it, so it also runs after
// later hides until another one is set.
void WZGuideViewController::showWithcompletion_(std::function<void()> block) {
  sharedGuide()->setBlockcomple(std::move(block));
  show();
}

void WZGuideViewController::show() {
  auto guide = sharedGuide();
  guide->view();  // builds the pages
  // The same view is reused for each showing, so it is scrolled back to the first page.
  if (guide->pageScroll_) guide->pageScroll_->setContentOffset(cg::Point(0, 0));
  guide->showGuide();
  std::function<ui::ViewControllerPtr()> provider;
  {
    // The provider is copied under the lock and called outside it, because it may itself call back
    // into this class and lock again.
    std::lock_guard lock(g_wZGuideViewControllerMutex);
    provider = g_topScreen;
  }
  if (provider) {
    // The guide is added straight to the window and not presented, so the screen below is told
    // here that it has disappeared.
    if (auto top = provider()) top->viewDidDisappear(false);
  }
}

void WZGuideViewController::hide() { sharedGuide()->hideGuide(); }

cg::Rect WZGuideViewController::onscreenFrame() const { return ui::Screen::mainScreen().bounds(); }

// The screen rectangle moved by one full screen towards the device's bottom edge. In portrait a
// 667-point screen gives y = 667; upside down gives y = -667.
cg::Rect WZGuideViewController::offscreenFrame() const {
  cg::Rect r = onscreenFrame();
  switch (ui::Application::shared().statusBarOrientation()) {
    case ui::InterfaceOrientation::PortraitUpsideDown: r.origin.y -= r.size.height; break;
    case ui::InterfaceOrientation::LandscapeRight: r.origin.x -= r.size.width; break;
    case ui::InterfaceOrientation::LandscapeLeft: r.origin.x += r.size.width; break;
    default: r.origin.y += r.size.height; break;
  }
  return r;
}

// Does nothing while an animation runs or when the guide is already in a window. The key window is
// checked before animating_ is set, so a missing window cannot leave the flag stuck on true.
void WZGuideViewController::showGuide() {
  const ui::ViewPtr& v = view();
  if (animating_ || v->window()) return;
  ui::WindowPtr main = ui::Application::shared().sharedKeyWindow();
  if (!main) return;
  v->setFrame(offscreenFrame());
  main->addSubview(v);
  animating_ = true;
  // The animation lives on the guide's own view: a strong capture would own the guide.
  std::weak_ptr<WZGuideViewController> weak = std::static_pointer_cast<WZGuideViewController>(shared_from_this());
  cg::Rect target = onscreenFrame();
  ui::View::animate(0.15, [v, target] { v->setFrame(target); }, [weak](bool) {
    if (auto self = weak.lock()) self->guideShown();
  });
}

void WZGuideViewController::guideShown() {
  animating_ = false;
  // didAnimationShow ignores pages up to nPreIndex_, so it goes back to -1 for page 0 to play
  // again.
  nPreIndex_ = -1;
  didAnimationShow(0);
}

// The counterpart of showGuide: it needs the guide in a window and no animation running. The view
// itself does not move; the button changes its picture, and guideHidden takes the view away when
// the half second is over.
void WZGuideViewController::hideGuide() {
  const ui::ViewPtr& v = view();
  if (animating_ || !v->window()) return;
  animating_ = true;
  std::weak_ptr<WZGuideViewController> weak = std::static_pointer_cast<WZGuideViewController>(shared_from_this());
  ui::View::animate(
      0.5,
      [this] {  // runs inside animate()
        if (auto img = imageKvxNamed("kvxStartBtn_animation"); img && enterButton_)
          enterButton_->setBackgroundImage(img, ui::ControlStateNormal);
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->guideHidden();
      });
}

void WZGuideViewController::guideHidden() {
  if (blockcomple_) {
    // The copy keeps the function alive while it runs, even if it sets another block. animating_
    // is still true here, so a show or hide called from inside the block does nothing to the view.
    auto block = blockcomple_;
    block();
  }
  // Leaves the button with its final picture; if the picture is missing, the current one stays.
  if (auto img = imageKvxNamed("kvxStartBtn_end"); img && enterButton_)
    enterButton_->setBackgroundImage(img, ui::ControlStateNormal);
  animating_ = false;
  // Leaves the window, so the guide can be shown again later.
  if (isViewLoaded()) view()->removeFromSuperview();
}

// Without a check box there is nothing to refuse, so the answer is yes.
bool WZGuideViewController::consented() const { return !checkButton_ || checkButton_->isSelected(); }

void WZGuideViewController::pressEnterButton(ui::Button*) {
  // The last page's box is the user's consent to the service agreement: without it the
  // guide stays.
  if (!consented()) {
    kvxShowMessage(kConsentMissingText);
    return;
  }
  // Hiding only starts here. The launch flag and version are stored at once and do not wait for
  // the animation or the completion block.
  hideGuide();
  auto defaults = ns::UserDefaults::standardUserDefaults();
  defaults->setBool(false, "firstLaunch");
  defaults->setObject(wzGuideViewControllerShortVersion(), "lanuchedVersion");
  defaults->synchronize();
}

void WZGuideViewController::pressCheckButton(ui::Button* button) {
  if (button) button->setSelected(!button->isSelected());
}

// Cuts towards zero: at width 375 an offset of 750 is page 2, while 700 is still page 1. A view
// without width counts as page 0, which avoids a division by zero.
int64_t WZGuideViewController::currentPage(const ui::ScrollView& scrollView) const {
  double w = scrollView.bounds().size.width;
  if (w <= 0) return 0;
  return static_cast<int64_t>(std::fabs(scrollView.contentOffset().x) / w);
}

void WZGuideViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
  // Brings back the dots that scrollViewDidEndDecelerating hides on the last page.
  if (pagecontroll_) pagecontroll_->setHidden(false);
}

void WZGuideViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  int64_t page = currentPage(scrollView);
  if (pagecontroll_) {
    pagecontroll_->setCurrentPage(page);
    pagecontroll_->setHidden(page == static_cast<int64_t>(imageNameArray_.size()) - 1);
  }
  didAnimationShow(page);
}

// Pulling past the last page acts like the enter button, consent check included. With six pages of
// 375 points the offset must exceed 5 * 375 = 1875, and nPreIndex_ must show that the last page
// was already reached.
void WZGuideViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
  int64_t last = static_cast<int64_t>(imageNameArray_.size()) - 1;
  if (nPreIndex_ == last && scrollView.contentOffset().x > scrollView.bounds().size.width * static_cast<double>(last))
    pressEnterButton(enterButton_.get());
}

// nPreIndex_ is the highest page reached in this showing, so going back and forth does not start
// an animation twice. Names that do not end in ".gif", and files with a single frame, stay as
// still pictures.
void WZGuideViewController::didAnimationShow(int64_t page) {
  if (page <= nPreIndex_) return;
  nPreIndex_ = page;
  if (page < 0 || page >= static_cast<int64_t>(imageNameArray_.size())) return;
  std::string name = imageNameArray_[static_cast<size_t>(page)];
  auto dot = name.rfind('.');
  if (dot == std::string::npos || !ns::equalsIgnoreCase(name.substr(dot + 1), "gif")) return;
  auto path = kvxResourcePath(name.substr(0, dot), "gif", "image");
  if (!path) return;
  auto bytes = ns::FileManager::contentsAtPath(*path);
  if (!bytes) return;
  auto gif = cg::Image::fromData(*bytes);
  if (!gif || gif->frames().size() <= 1) return;
  auto* imageView = dynamic_cast<ui::ImageView*>(view()->viewWithTag(kPageTagBase + page));
  if (!imageView) return;
  // The queued frames hold the image view weakly, so they do not keep it alive and do nothing once
  // it is gone.
  std::weak_ptr<ui::ImageView> target = std::static_pointer_cast<ui::ImageView>(imageView->shared_from_this());
  double at = 0;
  const auto& delays = gif->frameDelays();
  for (size_t k = 0; k < gif->frames().size(); ++k) {
    // `at` is the running sum of delays, and dividing by 3 plays the frames at three times the
    // speed: delays of 0.3 s put them at 0.1, 0.2 and 0.3 s. A frame without a delay falls on the
    // same moment as the one before.
    at += k < delays.size() ? delays[k] : 0;
    cg::ImagePtr frame = gif->frames()[k];
    gcd::after(std::chrono::duration<double>(at / 3), gcd::mainQueue(), [target, frame] {
      if (auto iv = target.lock()) iv->setImage(frame);
    });
  }
}

// Scales a height drawn for a 667-point screen and rounds down. 120 stays 120 at 667 and becomes
// 146 at 812. Screens of 568 points or less all use the factor for 568, which gives 102.
double WZGuideViewController::UmeHeightWithHeight(double h) {
  double H = view()->frame().size.height;
  if (H <= 568) return std::floor(h * 568 / 667);
  return std::floor(H * h / 667);
}

// Builds the scroll view, the dots and the pages once, from the screen size at that moment. It
// uses shared_from_this, so the guide must already be held by a shared pointer, as sharedGuide
// ensures.
void WZGuideViewController::viewDidLoad() {
  view()->setBackgroundColor(cg::Color::white());
  imageNameArray_ = pageNames();
  const ui::ViewPtr& root = view();
  root->setFrame(ui::Screen::mainScreen().bounds());
  const double W = root->bounds().size.width, H = root->bounds().size.height;
  root->setBackgroundColor(cg::Color::black());
  const size_t pages = imageNameArray_.size();

  pageScroll_ = std::make_shared<ui::ScrollView>(root->bounds());
  pageScroll_->pagingEnabled = true;
  pageScroll_->setBackgroundColor(cg::Color::black());
  pageScroll_->showsHorizontalScrollIndicator = false;
  // One screen width for each page: six pages of 375 points make 2250.
  pageScroll_->setContentSize(cg::Size(W * static_cast<double>(pages), H));
  pageScroll_->setDelegate(std::static_pointer_cast<WZGuideViewController>(shared_from_this()));
  root->addSubview(pageScroll_);

  auto hidden = KVXCSystermConfig::getStringWithKey("kvxHiddenGuiPageControl");
  // A setting of 1 or more leaves pagecontroll_ null, which is why the scroll callbacks test it
  // before use.
  if (!(hidden && ns::textIntValue(*hidden) >= 1)) {
    double offset = KVXCSystermConfig::getFloatWithKey("kvxStartPageControlOffset");
    pagecontroll_ = std::make_shared<ui::PageControl>(cg::Rect((W - 80) / 2, H - 30 + offset, 80, 10));
    pagecontroll_->setBackgroundColor(cg::Color::clear());
    pagecontroll_->setNumberOfPages(static_cast<int64_t>(pages));
    pagecontroll_->setCurrentPage(0);
    // The dots are display only; with interaction off, they do not take touches meant for the
    // pages.
    pagecontroll_->setUserInteractionEnabled(false);
    auto dot = KVXCSystermConfig::getStringWithKey("kvxGuidePageIndicatorColor");
    pagecontroll_->pageIndicatorTintColor =
        dot && !dot->empty() ? colorWithKvxRGBStr(*dot) : cg::Color::gray();
    auto current = KVXCSystermConfig::getStringWithKey("kvxGuidePageCurrentIndicatorColor");
    pagecontroll_->currentPageIndicatorTintColor =
        current && !current->empty() ? colorWithKvxRGBStr(*current) : cg::Color::black();
    root->addSubview(pagecontroll_);
  }

  auto self = std::static_pointer_cast<WZGuideViewController>(shared_from_this());
  // The buttons end up owned by the guide's view, so a strong pointer in their handlers would keep
  // the guide alive for good.
  std::weak_ptr<WZGuideViewController> weak = self;
  for (size_t i = 0; i < pages; ++i) {
    auto page = std::make_shared<ui::ImageView>(cg::Rect(W * static_cast<double>(i), 0, W, H));
    page->setImage(imageKvxNamed(imageNameArray_[i]));
    // didAnimationShow finds the page's image view again through this tag.
    page->setTag(kPageTagBase + static_cast<int64_t>(i));
    page->setUserInteractionEnabled(true);
    pageScroll_->addSubview(page);
    // The consent box and the enter button belong to the last page alone.
    if (i + 1 != pages) continue;
    auto check = std::make_shared<ui::Button>(cg::Rect(80, 355, 15, 15));
    check->setImage(imageKvxNamed("checkBox_blankCheck"), ui::ControlStateNormal);
    check->setImage(imageKvxNamed("checkBox_selectCheck"), ui::ControlStateSelected);
    // The box starts ticked, so consent counts as given until the user clears it.
    check->setSelected(true);
    check->addTarget(this, [weak](ui::Control& c, const ui::Event*) {
      if (auto g = weak.lock()) g->pressCheckButton(dynamic_cast<ui::Button*>(&c));
    }, ui::ControlEventTouchUpInside);
    page->addSubview(check);
    checkButton_ = check;
    if (!enterButton_) {
      auto img = imageKvxNamed("plwaGuideStart");
      double bw = img ? img->size().width : W, bh = img ? img->size().height : 0;
      enterButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
      // Centred, with its lower edge a scaled 120 points above the bottom: on a 667-point screen a
      // 40-point picture gets y = 667 - 40 - 120 = 507.
      enterButton_->setFrame(cg::Rect((W - bw) / 2, H - bh - UmeHeightWithHeight(120), bw, bh));
      enterButton_->setBackgroundImage(img, ui::ControlStateNormal);
      if (img) enterButton_->setBackgroundImage(img, ui::ControlStateHighlighted);
      else enterButton_->showsTouchWhenHighlighted = true;
      enterButton_->setTag(kEnterButtonTag);
      enterButton_->setBackgroundColor(cg::Color::clear());
      enterButton_->addTarget(this, [weak](ui::Control& c, const ui::Event*) {
        if (auto g = weak.lock()) g->pressEnterButton(dynamic_cast<ui::Button*>(&c));
      }, ui::ControlEventTouchUpInside);
      page->addSubview(enterButton_);
    }
  }
}

// --- help overlay ---

kvxUIHelperImageView::kvxUIHelperImageView(const cg::Rect& frame) : ui::View(frame) {
  setUserInteractionEnabled(true);
  setBackgroundColor(cg::Color::clear());
  setAlpha(0.8);
  versionCheck();
}

// A record written under another version is emptied, so the help pictures come up again after an
// update. A record without a version entry is left as it is.
void kvxUIHelperImageView::versionCheck() {
  bool isNew = false;
  ns::Dictionary record = loadRecord(isNew);
  const ns::Value* v = record.find("kvxVersion");
  if (v && !ns::equalsIgnoreCase(v->stringValue(), wzGuideViewControllerShortVersion())) {
    record.clear();
    kvxSaveDictionaryPlist(record, kRecordName);
  }
}

std::shared_ptr<kvxUIHelperImageView> kvxUIHelperImageView::getShareInstance() {
  std::lock_guard lock(g_wZGuideViewControllerMutex);
  if (!g_helper) g_helper = std::make_shared<kvxUIHelperImageView>(ui::Screen::mainScreen().bounds());
  return g_helper;
}

void kvxUIHelperImageView::resetForTests() {
  std::shared_ptr<kvxUIHelperImageView> old;
  {
    std::lock_guard lock(g_wZGuideViewControllerMutex);
    old = std::move(g_helper);
    g_helper.reset();
  }
  if (!old) return;
  // The overlay sits in its own window, which it holds: break that cycle.
  old->removeFromSuperview();
  if (old->pImageView_) old->pImageView_->removeFromSuperview();
  if (old->overlaywindow_) old->overlaywindow_->setHidden(true);
  old->pImageView_.reset();
  old->overlaywindow_.reset();
}

// Shows a help picture at most once per class name and app version. The mark is saved before the
// picture comes up, so a second call returns early even while the first picture is still visible.
void kvxUIHelperImageView::kvxShowHelperView(const std::string& imageName, const std::string& className) {
  if (imageName.empty() || className.empty()) return;
  // The version check runs before the record is read, so a record of an older version
  // cannot drop the key marked here.
  auto overlay = getShareInstance();
  bool isNew = false;
  ns::Dictionary record = loadRecord(isNew);
  // A missing record, or one just emptied by versionCheck, gets the current version stamped next
  // to its first class name.
  if (isNew || record.empty()) record.set("kvxVersion", wzGuideViewControllerShortVersion());
  if (record.contains(className)) return;
  record.set(className, "1");
  kvxSaveDictionaryPlist(record, kRecordName);
  overlay->kvxShowHelperViewOnOverlay(imageName, className);
}

void kvxUIHelperImageView::kvxHelperViewDismiss() { getShareInstance()->kvxDismiss(); }

double kvxUIHelperImageView::rotation() { return orientationRotation(); }
cg::Size kvxUIHelperImageView::rotatedSize() { return orientedSize(); }

// Created on demand. kvxDismiss lets go of it, so the next showing builds a window for the
// orientation of that time. The bounds are set after the rotation because a frame is not
// meaningful on a transformed view.
ui::WindowPtr kvxUIHelperImageView::overlaywindow() {
  if (overlaywindow_) return overlaywindow_;
  overlaywindow_ = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
  overlaywindow_->setBackgroundColor(cg::Color::clear());
  overlaywindow_->setOpaque(false);
  overlaywindow_->setUserInteractionEnabled(true);
  overlaywindow_->setWindowLevel(ui::WindowLevelAlert);
  overlaywindow_->setTransform(cg::AffineTransform::rotation(rotation()));
  cg::Size s = rotatedSize();
  overlaywindow_->setBounds(cg::Rect(0, 0, s.width, s.height));
  return overlaywindow_;
}

std::shared_ptr<ui::ImageView> kvxUIHelperImageView::pImageView() {
  if (pImageView_) return pImageView_;
  pImageView_ = std::make_shared<ui::ImageView>(ui::Screen::mainScreen().bounds());
  auto window = overlaywindow();
  // Inserting above needs the overlay to be in the window already, which is why
  // kvxShowHelperViewOnOverlay adds it before asking for the picture.
  if (superview()) window->insertSubviewAbove(pImageView_, this);
  else window->addSubview(pImageView_);
  return pImageView_;
}

void kvxUIHelperImageView::kvxShowHelperViewOnOverlay(const std::string& imageName, const std::string& className) {
  nsImageName_ = imageName;
  nsClassName_ = className;
  auto image = imageKvxNamed(imageName);
  // Returns before a window is made, so an unknown picture name leaves the screen as it was.
  if (!image) return;
  auto window = overlaywindow();
  auto self = std::static_pointer_cast<kvxUIHelperImageView>(shared_from_this());
  if (!superview()) window->addSubview(self);
  auto picture = pImageView();
  window->setHidden(false);
  picture->setHidden(false);
  cg::Rect screen = ui::Screen::mainScreen().bounds();
  // A picture as wide as the screen brings its own background. A narrower one is centred over
  // black at 60 percent.
  if (image->size().width == screen.size.width) {
    window->setBackgroundColor(cg::Color::clear());
  } else {
    window->setBackgroundColor(cg::Color(0, 0, 0, 0.6));
    picture->setFrame(cg::Rect(0, 0, screen.size.width, screen.size.height));
    picture->setCenter(cg::Point(window->bounds().size.width / 2, window->bounds().size.height / 2));
  }
  picture->setImage(image);
  picture->setAlpha(0);
  ui::View::animate(0.4, [picture] { picture->setAlpha(1); });
}

void kvxUIHelperImageView::touchesEnded(const ui::TouchSet&, const ui::Event&) { kvxDismiss(); }

// Fades out and then takes everything apart; without a window there is nothing to do. Removing the
// overlay and dropping the window pointer breaks the cycle in which each holds the other.
void kvxUIHelperImageView::kvxDismiss() {
  if (!overlaywindow_) return;
  auto picture = pImageView_;
  auto window = overlaywindow_;
  std::weak_ptr<kvxUIHelperImageView> weak = std::static_pointer_cast<kvxUIHelperImageView>(shared_from_this());
  ui::View::animate(
      0.4,
      [picture, window] {
        if (picture) picture->setAlpha(0);
        window->setBackgroundColor(cg::Color::clear());
      },
      [weak, picture, window](bool) {
        if (picture) picture->removeFromSuperview();
        window->setHidden(true);
        if (auto self = weak.lock()) {
          self->removeFromSuperview();
          // The members are cleared only if they still hold the objects this fade started with, so
          // a newer window or picture is not dropped.
          if (self->overlaywindow_ == window) self->overlaywindow_.reset();
          if (self->pImageView_ == picture) self->pImageView_.reset();
        }
      });
}
