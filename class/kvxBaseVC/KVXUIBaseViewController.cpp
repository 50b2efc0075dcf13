/*
 * Gives screens their shared frame: base view, title, tool bars, theme, dialogs, pop-overs and the
 * way back. Measuring runs in a fixed order: LoadLayoutViewEx sizes the view, the base view takes
 * the view's bounds, and refreshWorkingRects derives kvxBounds_ from the base view. Loading,
 * appearing and a theme change each go through it again. The way back works on two records, the
 * queue of opened screens g_ayOpenedVC and the navigation stack, which have to stay in step.
 * Delayed callbacks lock a weak pointer, so they do nothing once the screen is gone.
 */
#include "KVXUIBaseViewController.h"

#include <algorithm>
#include <cctype>

#include "BDIUtilities.h"
#include "KVXCSystermConfig.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "kvxAccountKind.h"
#include "kvxAppRoutes.h"
#include "kvxHttpStringExt.h"
#include "kvxKeyboardView.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxSocketDataDelegate.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxUIImagePrivate.h"
#include "kvxUINavigationController.h"
#include "kvxUIProgressView.h"
#include "kvxUIViewControllerPrivate.h"
#include "ui/Layer.h"
#include "ui/Pasteboard.h"
#include "ui/TableView.h"
#include "ui/Window.h"
#include "web/WebView.h"

namespace {
// One size for all screens, in whole points: the screen that measured last has set it. It leaves
// out the status bar and, depending on the case, the tool bar.
kvxLayoutSize g_layout;
// Makes the scanner screen for onQRCode; while it is unset, onQRCode sends its event and stops.
KVXUIBaseViewController::ScannerFactory g_scanner;
// Takes over the switch to a theme index in exchangeTheme; while it is unset, the index is set
// directly.
std::function<void(int32_t)> g_themeApplier;
// The variable exists so that the registration runs when the program loads; its value is not read.
[[maybe_unused]] const bool kUIBaseViewControllerReset = gcd::registerTestReset("KVXUIBaseViewController", [] {
  g_layout = {};
  g_scanner = nullptr;
  g_themeApplier = nullptr;
});

bool isPad() { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }
// An unknown (empty) system version counts as a new one, here and in isEightOrLater.
bool isNewSystem() { return dev::systemVersion().empty() || dev::systemVersionNumber() >= 7; }
bool isEightOrLater() { return dev::systemVersion().empty() || dev::systemVersionNumber() >= 8; }
// The status bar's thickness: in landscape its frame stands on its side.
double statusHeight() {
  // A frame of 1024 by 20 and one of 20 by 1024 both give 20.
  const dev::Rect f = dev::statusBarFrame();
  return std::min(f.width, f.height);
}

bool landscape(ui::InterfaceOrientation o) {
  return o == ui::InterfaceOrientation::LandscapeLeft || o == ui::InterfaceOrientation::LandscapeRight;
}

// False for an empty pointer too, so showBarForForeignTop treats a stack without a top screen like
// one with a foreign screen on top.
bool isBase(const ui::ViewControllerPtr& vc) { return dynamic_cast<KVXUIBaseViewController*>(vc.get()) != nullptr; }

std::string lower(std::string s) {
  // The detour over unsigned char is needed because std::tolower is undefined for negative values,
  // which the bytes of UTF-8 text can be.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Removes the last entry of the screen queue equal to vc.
void dropFromQueue(const ui::ViewControllerPtr& vc) {
  // The search runs from the back, and next(it).base() turns the reverse position into the forward
  // one of the same entry. A queue of a, b, a loses its third entry when a is dropped and keeps a,
  // b.
  auto it = std::find(g_ayOpenedVC.rbegin(), g_ayOpenedVC.rend(), vc);
  if (it != g_ayOpenedVC.rend()) g_ayOpenedVC.erase(std::next(it).base());
}

// Framework screens draw their own title, so the navigation bar is hidden for them. When the way
// back ends on any other screen, the bar has to be shown again, or that screen would have no
// title.
void showBarForForeignTop(const std::shared_ptr<ui::NavigationController>& nav) {
  if (!nav || isBase(nav->topViewController())) return;
  nav->setNavigationBarHidden(false);
  kvxSetMenuBarHidden(false, true);
}

// Depth first, and the first view tagged 8995 wins. The caller must pass a pointer that is null at
// the start, since a set one ends the search at once. The starting view itself is not tested.
void findDetailView(ui::View& v, ui::View** out) {
  for (const auto& c : v.subviews()) {
    if (*out) return;
    if (c->tag() == 8995) *out = c.get();
    else findDetailView(*c, out);
  }
}
}  // namespace

kvxLayoutSize kvxGetLayoutSize() { return g_layout; }

void KVXUIBaseViewController::setScannerFactory(ScannerFactory factory) { g_scanner = std::move(factory); }
void KVXUIBaseViewController::setThemeApplier(std::function<void(int32_t)> apply) { g_themeApplier = std::move(apply); }

KVXUIBaseViewController::KVXUIBaseViewController() = default;

namespace {
// Takes in the starting view as well as everything below it. The shared pointers keep the
// receivers alive until the channels have let go of them.
void collectReceivers(const ui::ViewPtr& v, std::vector<std::shared_ptr<kvxSocketDataDelegate>>& out) {
  if (auto r = std::dynamic_pointer_cast<kvxSocketDataDelegate>(v)) out.push_back(std::move(r));
  for (const auto& s : v->subviews()) collectReceivers(s, out);
}
}  // namespace

KVXUIBaseViewController::~KVXUIBaseViewController() {
  // The theme observer captures the bare screen, not a weak pointer, so it must be gone before the
  // object is.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  // The screen's views leave the channels they joined: a channel holds its receivers, so a
  // view left on one would keep the closed screen's page alive and refreshing.
  std::vector<std::shared_ptr<kvxSocketDataDelegate>> receivers;
  if (isViewLoaded()) collectReceivers(view(), receivers);
  // A base view below the screen's view was collected with it already. Only one that stands apart,
  // or whose screen never loaded its view, needs a walk of its own.
  if (kvxBaseView_ && !(isViewLoaded() && kvxBaseView_->isDescendantOfView(view().get())))
    collectReceivers(kvxBaseView_, receivers);
  kvxMoblieStockComm::removeObjFromAll(receivers);
  if (kvxBaseView_) kvxBaseView_->removeFromSuperview();
}

// Works only while a shared pointer owns the screen: called from the constructor or the
// destructor, shared_from_this throws.
std::shared_ptr<KVXUIBaseViewController> KVXUIBaseViewController::selfPtr() {
  return std::static_pointer_cast<KVXUIBaseViewController>(shared_from_this());
}

unsigned KVXUIBaseViewController::supportedInterfaceOrientations() const {
  return isPad() ? ui::InterfaceOrientationMaskLandscape
                 : (ui::InterfaceOrientationMaskPortrait | ui::InterfaceOrientationMaskPortraitUpsideDown);
}

bool KVXUIBaseViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
  return isPad() ? landscape(o) : o == ui::InterfaceOrientation::Portrait;
}

// Here the screen size is taken as the upright one, so landscape swaps width and height. For a
// phone of 375 by 667 with a status bar of 20 and a tool bar of 49, upright gives 375 by 598, or
// 375 by 647 when the bottom bar is hidden. On its side it gives 667 by 355, as phones leave no
// room for the tool bar there.
void KVXUIBaseViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o, double) {
  double T = 49;
  // A configured height of 0 counts as not set and leaves the 49.
  if (auto cfg = KVXCSystermConfig::currentShareClass(); cfg && cfg->nToolBarHeight() != 0) T = cfg->nToolBarHeight();
  const auto& f = dev::facts();
  const double SW = f.screenSize.width, SH = f.screenSize.height, S = statusHeight();
  double H = 0, W = 0;
  if (!landscape(o)) {
    H = isPad() ? SH - S - T : (hidesBottomBarWhenPushed ? SH - S : SH - S - T);
    W = SW;
  } else {
    H = isPad() ? SW - S - T : SW - S;
    W = SH;
  }
  g_layout = {static_cast<int64_t>(W), static_cast<int64_t>(H)};
  const cg::Rect r(0, 0, static_cast<double>(g_layout.width), static_cast<double>(g_layout.height));
  view()->setFrame(r);
  view()->setBounds(r);
  // Comes after the frame and the shared size are set, so the screen's own layout works with the
  // new measures.
  LoadLayoutView();
  view()->setNeedsDisplay();
  kvxLogIf(kvxLogBitTrace, "Base will");
}

// --- life cycle ---

void KVXUIBaseViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // A name given before loading is kept. The class name is only a filler, which page statistics do
  // not take for a name of the screen's own.
  if (!getKvxVcTraceName(*this)) setKvxVcTraceName(*this, className());
  view()->setBackgroundColor(kvxThemeBackgroundColorTitle());
  LoadLayoutViewEx();
  edgesForExtendedLayout = ui::RectEdgeNone;
  // A base view that exists before loading is only coloured and sized; it is not added to the
  // screen's view here.
  if (kvxBaseView_) {
    kvxBaseView_->setBackgroundColor(kvxThemeBackgroundColor());
    kvxBaseView_->setFrame(view()->bounds());
  } else {
    kvxBaseView_ = std::make_shared<kvxBaseViewUIView>(view()->bounds());
    kvxBaseView_->setBackgroundColor(kvxThemeBackgroundColor());
    view()->addSubview(kvxBaseView_);
    // Views that were put into the screen's view earlier stay in front of the base view.
    view()->sendSubviewToBack(kvxBaseView_.get());
  }
  // Added before a new title view, so the picture lies beneath it. Without the image there is no
  // such view.
  if (auto img = imageKvxNamed("kvxMainBack.png")) {
    auto back = std::make_shared<ui::ImageView>(img);
    back->setTag(4369);
    back->setFrame(kvxBaseView_->bounds());
    back->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    kvxBaseView_->addSubview(back);
  }
  if (!kvxTitleView_) {
    // The title view is placed by kvxBounds_, which has to be worked out from the base view first.
    refreshWorkingRects();
    kvxTitleView_ = std::make_shared<KVXUIBaseTitleView>();
    kvxTitleView_->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(selfPtr()));
    kvxTitleView_->setFrame(cg::Rect(kvxBounds_.origin.x, kvxBounds_.origin.y, kvxBounds_.size.width, kvxTitleHeight()));
    kvxBaseView_->addSubview(kvxTitleView_);
  }
  // Needed when the title view existed before loading, as the branch above is skipped then.
  refreshWorkingRects();
  // Also gives a title view made just above its background, which was not set there.
  reloadTheme();
  ns::NotificationCenter::defaultCenter().addObserver(this, [this](const ns::Notification&) { OnChangeTheme(); },
                                                      KVXNotifi_ChangeTheme);
  LoadLayoutView();
}

// The strip is made once. A later call only places it again, and its session bit is not looked at.
void KVXUIBaseViewController::showLinkDownStrip(int64_t sessionBit) {
  if (!linkDownStrip_) {
    linkDownStrip_ = kvxLinkDownStrip::make(sessionBit);
    std::weak_ptr<KVXUIBaseViewController> weak = selfPtr();
    linkDownStrip_->setOnChange([weak](bool down) {
      if (auto self = weak.lock()) self->linkDownChanged(down);
    });
    // The state at creation is passed on by hand, so linkDownChanged does not have to wait for the
    // first change to learn it.
    linkDownChanged(linkDownStrip_->down());
  }
  placeLinkDownStrip();
}

// Does nothing until both strip and base view exist. A visible title that ends at 44 puts the
// strip at 44; with a hidden or missing title it starts at the top of kvxBounds_.
void KVXUIBaseViewController::placeLinkDownStrip() {
  if (!linkDownStrip_ || !kvxBaseView_) return;
  if (linkDownStrip_->superview().get() != kvxBaseView_.get()) kvxBaseView_->addSubview(linkDownStrip_);
  double top = kvxTitleView_ && !kvxTitleView_->isHidden() ? kvxTitleView_->frame().maxY() : kvxBounds_.origin.y;
  linkDownStrip_->setFrame(cg::Rect(0, top, kvxBaseView_->bounds().size.width, kvxLinkDownStrip::kHeight));
  kvxBaseView_->bringSubviewToFront(linkDownStrip_.get());
}

void KVXUIBaseViewController::viewWillAppear(bool animated) {
  if (isEightOrLater()) ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  ui::ViewController::viewWillAppear(animated);
  // The title may have been shown, hidden or resized since the last placing, and the strip hangs
  // from its lower edge.
  placeLinkDownStrip();
  if (auto host = kvxHostNavController()) host->setNavigationBarHidden(true);
  if (auto nav = kvxCurrentNavController()) nav->setNavigationBarHidden(true);
  static const char* tabTitles[] = {"首页", "行情", "交易", "参考", "个人网厅"};
  // Screens titled like one of the five tabs bring the tab bar back, which a pushed screen may
  // have hidden. The comparison uses nsTitle_ because setTitle leaves the platform's own title
  // empty.
  for (const char* t : tabTitles) {
    if (nsTitle_ == t) {
      if (auto* tab = tabBarController()) tab->tabBar()->setHidden(false);
      break;
    }
  }
}

void KVXUIBaseViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  auto& bdi = BDIUtilities::shareInstance();
  // The tab goes out before the page, and an unchanged index is dropped by the wrapper, so coming
  // back within the same tab reports the page only.
  if (auto* tab = tabBarController()) bdi.tabBarSelectedIndex(static_cast<int64_t>(tab->selectedIndex()));
  bdi.viewBDIAppear(*this, 0);
  LoadLayoutViewEx();
  if (kvxBaseView_) kvxBaseView_->setFrame(view()->bounds());
  if (isPad()) CreateToolBar();
  // Has to come before the working rects: on a tablet they are measured differently for a screen
  // marked as a pop-over, and this call may replace that mark.
  refreshShowKind();
  refreshWorkingRects();
}

void KVXUIBaseViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  BDIUtilities::shareInstance().viewBDIAppear(*this, 1);
  // Taken off its stack, the screen leaves the queue of opened screens, which holds it: a
  // pop that waited for a transition still running (a back tapped while the screen slid in)
  // came back empty-handed, and the navigation controller's own bookkeeping missed it.
  if (isMovingFromParentViewController()) {
    const ui::ViewController* self = this;
    // Removes every entry of this screen, where dropFromQueue takes one. If the way back has
    // already removed it, nothing is left to find.
    std::erase_if(g_ayOpenedVC, [self](const ui::ViewControllerPtr& vc) { return vc.get() == self; });
  }
}

// Corrects the slide of a screen once per request: the flag is cleared first, so a layout pass
// that finds no fitting animation uses the request up too. The start point gets the layer's own
// height, so the slide runs level: from (320, 260) with the layer at 284 it starts at (320, 284).
void KVXUIBaseViewController::viewWillLayoutSubviews() {
  ui::ViewController::viewWillLayoutSubviews();
  if (!isNewSystem() || !shouldFixAnimation) return;
  shouldFixAnimation = false;
  auto host = view()->superview();
  if (!host) return;
  const ui::LayerPtr& layer = host->layer();
  auto basic = std::dynamic_pointer_cast<ui::BasicAnimation>(layer->animationForKey("position"));
  if (!basic || !basic->fromValue || !std::holds_alternative<cg::Point>(*basic->fromValue)) return;
  // A copy is changed and put back under the same key, so that it takes the place of the animation
  // found there.
  auto fixed = std::static_pointer_cast<ui::BasicAnimation>(basic->copy());
  fixed->fromValue = cg::Point(std::get<cg::Point>(*basic->fromValue).x, layer->position().y);
  layer->addAnimation(fixed, "position");
}

void KVXUIBaseViewController::refreshShowKind() {
  auto* nav = dynamic_cast<kvxUINavigationController*>(navigationController());
  if (nav) setVcShowKind(*this, nav->nPageID());
  // A screen in a pop-over belongs to no tab page: it keeps its pop-over mark.
  else if (getVcShowKind(*this) != kvxPagePopover) setVcShowKind(*this, kvxPageHome);
}

void KVXUIBaseViewController::refreshWorkingRects() {
  // A tablet pop-over has a size of its own and is measured by its view; other screens are
  // measured by the base view.
  if (isPad() && getVcShowKind(*this) == kvxPagePopover) {
    kvxFrame_ = view()->frame();
    kvxBounds_ = view()->bounds();
  } else if (kvxBaseView_) {
    kvxBounds_ = kvxBaseView_->bounds();
    kvxFrame_ = kvxBaseView_->frame();
  }
  cg::Size c = kvxViewCornerSize();
  // The corner size comes off all four sides: 320 by 460 with a corner of 2 by 2 leaves 316 by 456
  // at (2, 2). If the corners leave nothing, the result is null and the full bounds stand.
  cg::Rect inset = kvxBounds_.insetBy(c.width, c.height);
  if (!inset.isNull()) kvxBounds_ = inset;
}

// Works out the shared size and, except on an upright tablet, sets the view's frame from it. It
// does not touch the base view, so callers set that frame afterwards.
void KVXUIBaseViewController::LoadLayoutViewEx() {
  double T = isPad() ? 56 : 49;
  if (auto cfg = KVXCSystermConfig::currentShareClass()) T = cfg->nToolBarHeight();
  const auto& f = dev::facts();
  bool portrait = !dev::isLandscape(f.interfaceOrientation);
  double SW = f.screenSize.width, SH = f.screenSize.height, S = statusHeight();
  double H = 0, W = 0;
  bool setFrame = true;
  if (isPad() && portrait) {
    H = SH - S - T;
    W = SW;
    setFrame = false;
  } else if (!isPad() && portrait) {
    // A pop-over has no bottom bar beneath it, so it gets the full height like a screen that hides
    // the bar.
    bool full = hidesBottomBarWhenPushed || getVcShowKind(*this) == kvxPagePopover;
    H = full ? SH - S : SH - S - T;
    W = SW;
  } else if (isPad()) {
    // From system 8 on the screen size turns with the device; before, it stayed upright. So 1024
    // by 768 on the new and 768 by 1024 on the old both give 1024 by 692, with a status bar of 20
    // and a tool bar of 56.
    H = isEightOrLater() ? SH - S - T : SW - S - T;
    W = isEightOrLater() ? SW : SH;
  } else {
    H = SW - S;
    W = SH;
  }
  g_layout = {static_cast<int64_t>(W), static_cast<int64_t>(H)};
  if (setFrame) {
    double h = static_cast<double>(g_layout.height), w = static_cast<double>(g_layout.width);
    // From system 7 on a view reaches under the status bar, so its height is added back. A shared
    // height of 598 with a status bar of 20 makes a view 618 high.
    view()->setFrame(cg::Rect(0, 0, w, isNewSystem() ? h + S : h));
  }
}

// Can be called repeatedly: the bar is made once and then only moved. It sits in the last 44
// points of the base view, so a lower edge at 618 puts it at 574. On a tablet it goes below the
// base view's last subview, or exactly over it if that is a tool bar.
void KVXUIBaseViewController::CreateToolBar() {
  if (!kvxBaseView_) return;
  cg::Rect r(0, kvxBaseView_->frame().maxY() - 44, view()->bounds().size.width, 44);
  if (isPad() && !kvxBaseView_->subviews().empty()) {
    const auto& last = kvxBaseView_->subviews().back();
    if (dynamic_cast<ui::Toolbar*>(last.get())) r = last->frame();
    else r = cg::Rect(0, last->frame().maxY(), last->frame().size.width, 44);
  }
  if (toolBar_) {
    toolBar_->setFrame(r);
  } else {
    toolBar_ = std::make_shared<ui::Toolbar>(r);
    toolBar_->barTintColor = cg::Color::black();
    // The bar goes into the screen's view, beside the base view, so the search for the last
    // subview above never comes upon this bar itself.
    view()->addSubview(toolBar_);
  }
  view()->bringSubviewToFront(toolBar_.get());
}

void KVXUIBaseViewController::OnCloseKeybord() {
  // A copy: resigning may change the subviews.
  const auto subviews = view()->subviews();
  // Only direct subviews are asked, not the views inside them.
  for (const auto& v : subviews)
    if (v->isFirstResponder()) v->resignFirstResponder();
}

// --- title ---

void KVXUIBaseViewController::setTitle(const std::string& title) {
  // The platform's title is kept empty and the text lives in nsTitle_ and the title view. Code
  // that needs the screen's title has to read nsTitle_.
  ui::ViewController::setTitle("");
  nsTitle_ = title;
  // A title set before the title view exists is stored only; nothing in viewDidLoad copies it
  // over.
  if (kvxTitleView_) kvxTitleView_->setTitle(title);
}

void KVXUIBaseViewController::onSetKvxTitleView(const std::optional<std::string>& title, int32_t type) {
  if (!kvxBaseView_) return;
  if (!kvxTitleView_) {
    kvxTitleView_ = std::make_shared<KVXUIBaseTitleView>();
    kvxTitleView_->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(selfPtr()));
    kvxBaseView_->addSubview(kvxTitleView_);
  }
  const int64_t m = nMsgType_, w = nWebTitleType_;
  // The first match decides: with w at 2 and m at 3905 the type is 3, unless the account kind is
  // credit, which gives 1. With no match the title view keeps the type it had.
  if (kvxAccountKindOf(m) == kvxAccountKind::Credit || w == 1) kvxTitleView_->setNTradeTitleType(1);
  else if (w == 2 || (m >= 16001 && m <= 16499)) kvxTitleView_->setNTradeTitleType(3);
  else if (w == 4 || (m >= 3901 && m <= 3919) || (m >= 13001 && m <= 13099)) kvxTitleView_->setNTradeTitleType(4);
  kvxTitleView_->setNType(type);
  // Without a title the text shown so far stays, whereas an empty title clears it.
  if (title) kvxTitleView_->setTitle(*title);
  onSetKvxTitleViewFrame();
}

void KVXUIBaseViewController::onSetKvxTitleViewFrame() {
  if (!kvxTitleView_) return;
  cg::Rect b = view()->bounds();
  kvxTitleView_->setFrame(cg::Rect(b.origin.x, b.origin.y, b.size.width, kvxTitleHeight()));
}

// --- message number and options ---

void KVXUIBaseViewController::setNMsgType(int64_t m) {
  nMsgType_ = m;
  int32_t k = getVcShowKind(*this);
  auto type = getVcShowType(*this);
  int64_t t = type ? ns::textIntegerValue(*type) : 0;
  // A show type that already reads as a number other than 0 is kept. On the trade page a first
  // message number of 3905 makes the type "3905", and a later 3910 does not change it.
  if (t != 0) return;
  if (k == 0x10000 || k == kvxPageDiscover) setVcShowType(*this, ns::Value("-1"));
  else if (k == kvxPageTrade) setVcShowType(*this, ns::Value(std::to_string(m)));
}

void KVXUIBaseViewController::setDictOption(const ns::Dictionary& options) {
  // The new options replace the old ones as a whole, and every value becomes text. Where decoding
  // fails, the undecoded text is used. A key "title" in any case also sets nsTitle_, but not the
  // title view.
  dictOption_ = ns::Dictionary();
  for (const auto& [key, value] : options) {
    std::string decoded = kvxdecodeURLString(value.description()).value_or(value.description());
    dictOption_.set(key, ns::Value(decoded));
    if (lower(key) == "title") nsTitle_ = decoded;
  }
}

// --- tool bars ---

bool KVXUIBaseViewController::toolBarItemForContainService() {
  auto cfg = KVXCSystermConfig::currentShareClass();
  if (!cfg || !cfg->pDict()) return false;
  const ns::Value* v = cfg->pDict()->find("KVXToolbarContainService");
  if (!v || !v->isArray() || v->array().empty()) return false;
  std::vector<std::string> strings;
  for (const auto& e : v->array()) strings.push_back(e.stringValue());
  // Reached only with entries to show, so a screen without configured ones gets no empty bar and
  // the caller is told false.
  if (!toolBar_) CreateToolBar();
  kvxUIBarButtonItem::GetToolBarItemByArray(strings, std::static_pointer_cast<kvxToolbarMenuTarget>(selfPtr()),
                                            toolBar_.get());
  return true;
}

// The button's tag is the command. The tags listed are handled by the screen itself; all others go
// to the router, with the current stock if there is one.
void KVXUIBaseViewController::OnToolbarMenuClick(ui::Button& button) {
  switch (button.tag()) {
    case 2304:
      onQRCode();
      return;
    case 3310:
      OnMore();
      return;
    case 3315:
      exchangeTheme();
      return;
    case 3599:
      OnReturnBack();
      return;
    case 6807: {
      ui::View* detail = nullptr;
      if (kvxBaseView_) findDetailView(*kvxBaseView_, &detail);
      // Sends only the detail view back, and the screen stays. Without a detail view the cast
      // gives null and the press has no effect.
      if (auto* base = dynamic_cast<KVXUIBaseView*>(detail)) base->OnReturnBack();
      return;
    }
    default:
      kvxRouterOnMsg(button.tag(), pStockInfo_ ? ns::Value(pStockInfo_) : ns::Value(), 0);
  }
}

void KVXUIBaseViewController::OnMore() {
  auto cfg = KVXCSystermConfig::currentShareClass();
  if (!cfg || !cfg->pDict()) return;
  // The button works as a switch: a second press finds the open view by its tag and removes it.
  if (auto* shown = view()->viewWithTag(kvxToolbarMoreView::kTag)) {
    shown->removeFromSuperview();
    return;
  }
  auto more = std::make_shared<kvxToolbarMoreView>(kvxBaseView_ ? kvxBaseView_->frame() : view()->bounds());
  more->nPosition = 1;
  std::vector<std::string> entries;
  if (const ns::Value* v = cfg->pDict()->find("KVXToolbarMoreDefault"); v && v->isArray())
    for (const auto& e : v->array()) entries.push_back(e.stringValue());
  more->SetAyGridCell(entries);
  more->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(selfPtr()));
  view()->addSubview(more);
}

void KVXUIBaseViewController::onSetToolBarBtn(const std::vector<std::string>& entries, bool bDetail) {
  // Old bars go first, otherwise each call would add another set to the base view.
  if (kvxBaseView_) kvxBaseView_->removeAllToolBar();
  std::weak_ptr<KVXUIBaseViewController> weak = selfPtr();
  if (bDetail) {
    if (kvxTitleView_) kvxTitleView_->setNType(0x2111);
    onSetKvxTitleViewFrame();
    kvxUIBarButtonItem::getTradeBottomItemByArray(entries, [weak](ui::Button& b) {
      if (auto self = weak.lock()) self->OnToolbarMenuClick(b);
    }, kvxBaseView_.get());
  } else {
    if (kvxTitleView_) kvxTitleView_->setNType(0x101);
    onSetKvxTitleViewFrame();
    CreateToolBar();
  }
  if (auto cfg = KVXCSystermConfig::currentShareClass(); cfg && cfg->bNSearchFuncJY() && kvxTitleView_ && kvxTitleView_->fourthBtn())
    kvxTitleView_->fourthBtn()->setHidden(true);
}

std::vector<ui::ViewPtr> KVXUIBaseViewController::GetAyToolBar() {
  return kvxBaseView_ ? kvxBaseView_->GetAyToolBar() : std::vector<ui::ViewPtr>{};
}

void KVXUIBaseViewController::kvxNineGridView_clickCellData(kvxUINineGridView*, const kvxNineCellDataPtr& data) {
  if (!data) return;
  kvxRouterOnMsg(data->cmdid, pStockInfo_ ? ns::Value(pStockInfo_) : ns::Value(), 0);
}

void KVXUIBaseViewController::OnIpadSearchStock(ui::SearchBar& field) {
  // The stock search gets the field it was opened from.
  ns::ObjectRef object = field.weak_from_this().lock();
  kvxRouterOnMsg(KVXUIBaseTitleViewOld::kTagSearch, object ? ns::Value(object) : ns::Value(), 0);
}

void KVXUIBaseViewController::onQRCode() {
  BDIUtilities::shareInstance().sendBDIEvent(
      "MEvent", ns::Dictionary{{"id", "button_click"}, {"params", ns::Dictionary{{"name", "扫一扫"}, {"channel", "发现"}}}});
  // The event above goes out first, so the press is counted even where no scanner can be opened.
  if (!g_scanner || !navigationController()) return;
  std::weak_ptr<KVXUIBaseViewController> weak = selfPtr();
  scanner_ = g_scanner([weak](const std::string& text) {
    // The rest waits for the main queue, because it changes screens and releases the scanner,
    // which must not be destroyed while its own callback is still running.
    gcd::async(gcd::mainQueue(), [weak, text] {
      auto self = weak.lock();
      if (!self) return;
      if (auto* nav = self->navigationController()) nav->popViewControllerAnimated(false);
      // The scanned text is outside input: it enters the page only as a string literal.
      auto literal = ns::toJson(ns::Value(text));
      // If the text cannot be written as JSON the page is not called, but the scanner has been
      // closed and is released all the same.
      if (literal) self->kvxStringByEvaluatingJavaScriptFromString("qrCode(" + *literal.text + ");");
      self->scanner_.reset();
    });
  });
  if (!scanner_) return;
  // Has to be set before the push, which is when the navigation controller looks at it.
  scanner_->hidesBottomBarWhenPushed = true;
  navigationController()->pushViewController(scanner_, false);
}

// --- theme ---

void KVXUIBaseViewController::exchangeTheme() {
  auto defaults = ns::UserDefaults::standardUserDefaults();
  int64_t now = defaults->integerForKey("g_nThemeColor");
  // A stored 1 becomes "0" and a stored 0, or no entry at all, becomes "1". Any other number gives
  // an empty choice and theme 0.
  std::string choice = now == 1 ? "0" : now == 0 ? "1" : "";
  int32_t theme = choice == "1" ? 1 : 0;
  defaults->setObject(ns::Value(choice), "g_nThemeColor");
  if (g_themeApplier) g_themeApplier(theme);
  else kvxSetCurrentThemeIndex(theme);
  // Posted last: the observers repaint in OnChangeTheme, so the new theme has to be stored and in
  // force by then.
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_ChangeTheme, ns::Value(choice));
}

void KVXUIBaseViewController::OnChangeTheme() {
  // Measures in the same order as viewDidAppear, so the views are refreshed at their final size.
  LoadLayoutViewEx();
  if (kvxBaseView_) kvxBaseView_->setFrame(view()->bounds());
  if (isPad()) CreateToolBar();
  refreshShowKind();
  refreshWorkingRects();
  kvxUIProgressView::showWithMsg("正在切换主题...");
  std::weak_ptr<KVXUIBaseViewController> weak = selfPtr();
  // The animation step gives up if the screen has closed meanwhile. The closing step needs no
  // screen, so the progress message is taken down either way.
  ui::View::animate(0.5, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->reloadTheme();
    if (const auto& base = self->kvxBaseView_) {
      // A refresh may add or drop views: the count is read again each step.
      for (size_t i = 0; i < base->subviews().size(); ++i) ChangeSubView(*base->subviews()[i]);
    }
  }, [](bool) { kvxUIProgressView::hidden(); });
}

void KVXUIBaseViewController::reloadTheme() {
  view()->setBackgroundColor(kvxThemeBackgroundColorTitle());
  if (kvxBaseView_) kvxBaseView_->setBackgroundColor(kvxThemeBackgroundColor());
  if (kvxTitleView_) kvxTitleView_->setBackgroundColor(kvxThemeBackgroundColorTitle());
}

// Refreshes a whole branch, children before their parent: tables read their data again and web
// pages load again, while other views are only laid out and drawn anew.
void KVXUIBaseViewController::ChangeSubView(ui::View& v) {
  if (auto* table = dynamic_cast<ui::TableView*>(&v)) table->reloadData();
  else if (auto* web = dynamic_cast<web::WebView*>(&v)) web->reload();
  for (size_t i = 0; i < v.subviews().size(); ++i) {
    // The copied pointer keeps the child alive even if its refresh takes it out of the parent.
    ui::ViewPtr c = v.subviews()[i];
    c->setNeedsLayout();
    c->setNeedsDisplay();
    ChangeSubView(*c);
  }
  v.setNeedsLayout();
  v.setNeedsDisplay();
}

// --- dialogs ---

std::shared_ptr<KVXUIMessageBox> KVXUIBaseViewController::showMessageBox(
    const std::string& text, int32_t boxType, int64_t tag, std::weak_ptr<KVXUIMessageBoxDelegate> delegate,
    const std::optional<std::string>& title, const std::optional<std::string>& ok,
    const std::optional<std::string>& cancel) {
  auto box = KVXUIMessageBox::initWithFrame(ui::Screen::mainScreen().bounds(), boxType, std::move(delegate));
  box->setTag(tag);
  box->setM_nsContent(text);
  box->setButtonText(ok.value_or("确定"), cancel.value_or("取消"));
  box->setM_nsTitle(title.value_or(ui::ViewController::title()));
  ui::View* host = view().get();
  // The box goes over the screen on top of the current stack, which need not be this one. This
  // screen's view serves only when there is no such screen.
  if (auto nav = kvxCurrentNavController(); nav && nav->topViewController()) host = nav->topViewController()->view().get();
  box->showForView(host);
  return box;
}

void KVXUIBaseViewController::OnShowPhoneList(const std::string& number) {
  std::string shown = number;
  // An empty number stands for the service number of the settings.
  if (shown.empty()) shown = KVXCSystermConfig::getStringWithKey(kServicePhoneKey).value_or("");
  auto sheet = std::make_shared<ui::ActionSheet>("拨打电话", std::static_pointer_cast<ui::ActionSheetDelegate>(selfPtr()),
                                                 "取消", std::nullopt, std::vector<std::string>{shown});
  auto key = ui::Application::shared().sharedKeyWindow();
  sheet->showInView(key ? key.get() : view().get());
}

void KVXUIBaseViewController::clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
  // Index 0 is the phone number, the one entry handed to the sheet besides cancel; any other index
  // makes no call.
  if (index == 0) OnMakePhoneCall(sheet.buttonTitleAtIndex(0));
}

void KVXUIBaseViewController::OnMakePhoneCall(const std::string& number) {
  // Every reserved character is escaped: the number cannot change what the URL does.
  ui::URLOpener::shared().openURL("tel:" + kvxencodeURLStringEx(number));
}

void KVXUIBaseViewController::messageComposeViewControllerDidFinishWithResult(int64_t result) {
  // The composer is closed before the message is shown, so the message does not depend on a screen
  // that is going away.
  dismissViewControllerAnimated(true);
  kvxShowMessage(result == 0 ? "发送短信已取消" : result == 1 ? "发送成功" : result == 2 ? "发送短信失败" : "");
}

// --- the way back ---

void KVXUIBaseViewController::OnReturnBack() {
  // The cases are tried in order and the first that applies ends the call: tablet, open detail
  // view, open side panel, then the queue of opened screens, and at last the navigation stack
  // alone. Network indicator and keyboard are cleared in all of them.
  auto& app = ui::Application::shared();
  app.setNetworkActivityIndicatorVisible(false);
  if (auto key = app.sharedKeyWindow()) {
    if (auto* keyboard = key->viewWithTag(39305)) {
      // The page it typed into is being left: it must not call back into it.
      if (auto* k = dynamic_cast<kvxKeyboardView*>(keyboard)) {
        k->setKvxDelegate({});
        k->setNsInputID("");
        k->setNsCallBack("");
      }
      keyboard->removeFromSuperview();
    }
  }
  auto nav = kvxCurrentNavController();
  if (isPad()) {
    ui::ViewControllerPtr popped = nav ? nav->popViewControllerAnimated(true) : nullptr;
    // Nothing popped means that this is the first screen of its stack, as in a pop-over; then the
    // screen that opened the pop-over has to close it.
    if (!popped) {
      if (auto parent = std::dynamic_pointer_cast<KVXUIBaseViewController>(pParentVC.lock()))
        parent->PopViewControllerDismiss();
    }
    return;
  }
  ui::View* detail = nullptr;
  if (kvxBaseView_) findDetailView(*kvxBaseView_, &detail);
  // An open detail view takes the step back for itself, and the screen below it stays.
  if (auto* base = dynamic_cast<KVXUIBaseView*>(detail)) {
    base->OnReturnBack();
    return;
  }
  kvxSidePanelState side = kvxSidePanel();
  // With 4 the right panel is open, with 2 the left one, and the step goes to that panel's screen.
  // Any other state but 0 uses the step up without effect.
  if (side.open == 4 || side.open == 2) {
    auto panel = std::dynamic_pointer_cast<KVXUIBaseViewController>(side.open == 4 ? side.rightVC : side.leftVC);
    if (panel) panel->OnReturnBack();
    return;
  }
  if (side.open != 0) return;

  // The framework's navigation controller keeps the queue itself when it pops. Under any other
  // controller the entry has to be dropped by hand, or the next step back would meet a screen
  // already gone.
  const bool framework = dynamic_cast<kvxUINavigationController*>(nav.get()) != nullptr;
  ui::ViewControllerPtr e = g_ayOpenedVC.empty() ? nullptr : g_ayOpenedVC.back();
  if (e && isBase(e)) {
    const size_t navCount = nav ? nav->viewControllers().size() : 0;
    if (g_ayOpenedVC.size() < 2) {
      // The first screen of a stack cannot be popped, so it only leaves the queue.
      if (navCount < 2) {
        dropFromQueue(e);
        if (getVcShowKind(*this) == kvxStartType() && !g_ayOpenedVC.empty()) OnReturnBack();
      } else {
        nav->popViewControllerAnimated(true);
        if (!framework) dropFromQueue(e);
        showBarForForeignTop(nav);
      }
      return;
    }
    if (navCount < 2) {
      dropFromQueue(e);
    } else {
      nav->popViewControllerAnimated(true);
      if (!framework) dropFromQueue(e);
    }
    // Read after the removal, this is the screen to return to. With a, b in the queue, b has just
    // gone and a is found here.
    ui::ViewControllerPtr g = g_ayOpenedVC.empty() ? nullptr : g_ayOpenedVC.back();
    if (!g) {
      kvxLogIf(kvxLogBitDump, "back handling failed: the screen queue emptied after one removal");
      kvxSelectTabPage(kvxPageHome);
      return;
    }
    if (isBase(g)) {
      auto* gnav = dynamic_cast<kvxUINavigationController*>(g->navigationController());
      auto* cur = dynamic_cast<kvxUINavigationController*>(nav.get());
      // The screen before may live on another tab's stack. Removing the last one then does not
      // bring it into view, and its tab has to be selected as well.
      if (gnav && (!cur || gnav->nPageID() != cur->nPageID())) kvxSelectTabPage(gnav->nPageID());
    } else {
      kvxLogIf(kvxLogBitDump, "a foreign screen on the way back: " + g->className());
    }
    // The current controller is asked for again, because selecting a tab may have changed it since
    // nav was read.
    showBarForForeignTop(kvxCurrentNavController());
    return;
  }
  // Reached when the queue is empty or its last entry is not a framework screen; only the stack
  // can tell the way then.
  if (nav && nav->viewControllers().size() > 1) {
    ui::ViewControllerPtr top = nav->topViewController();
    // A pop-over hangs on the top screen and has to close before that screen leaves.
    if (auto* t = dynamic_cast<KVXUIBaseViewController*>(top.get())) t->PopViewControllerDismiss();
    app.setNetworkActivityIndicatorVisible(false);
    nav->popViewControllerAnimated(true);
    showBarForForeignTop(nav);
  } else {
    // Nothing is left to pop, so the step ends on the quote tab and the last queue entry is given
    // up.
    if (!g_ayOpenedVC.empty()) g_ayOpenedVC.pop_back();
    kvxSelectTabPage(kvxPageQuote);
    showBarForForeignTop(kvxHostNavController());
  }
}

void KVXUIBaseViewController::OnBtnClose() {
  auto nav = kvxCurrentNavController();
  ui::ViewControllerPtr t = nav ? nav->topViewController() : nullptr;
  // A pop-over still open on the top screen is closed first and the screen stays; the next press
  // then takes the screen. The queue is not touched here: viewDidDisappear removes the entry of a
  // screen that leaves its stack.
  if (auto* base = dynamic_cast<KVXUIBaseViewController*>(t.get()); base && base->PopViewController()) {
    base->PopViewControllerDismiss();
    return;
  }
  if (nav) nav->popViewControllerAnimated(true);
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  showBarForForeignTop(nav);
}

// --- tablet pop-over ---

void KVXUIBaseViewController::PopViewController(const ui::ViewControllerPtr& vc, const cg::Rect& rect) {
  presentPopover(vc, rect, ui::PopoverArrowDirectionAny);
}

void KVXUIBaseViewController::PopViewControllerWithoutArrow(const ui::ViewControllerPtr& vc, const cg::Rect& rect) {
  presentPopover(vc, rect, 0);
}

// The rectangle serves two purposes: its origin is the point the pop-over hangs from and its size
// is that of the content. (100, 50) with 320 by 480 anchors at (100, 50) and opens 320 by 480. An
// arrow mask of 0 means no arrow.
void KVXUIBaseViewController::presentPopover(const ui::ViewControllerPtr& vc, const cg::Rect& rect, unsigned arrows) {
  if (!vc) return;
  // One pop-over at a time: the old one goes without animation, so it is not still closing while
  // the new one opens.
  if (popoverVC_) {
    popoverVC_->dismissPopoverAnimated(false);
    popoverVC_.reset();
  }
  // Marked before it is shown, since the screen's measuring while it loads and appears depends on
  // the mark.
  setVcShowKind(*vc, kvxPagePopover);
  vc->preferredContentSize = rect.size;
  auto popover = std::make_shared<ui::PopoverController>(vc);
  popover->setDelegate(std::static_pointer_cast<ui::PopoverControllerDelegate>(selfPtr()));
  popover->popoverContentSize = rect.size;
  popoverVC_ = popover;
  popoverAnchor_ = cg::Rect(rect.origin, cg::Size());
  popover->presentPopoverFromRect(popoverAnchor_, kvxBaseView_ ? kvxBaseView_.get() : view().get(), arrows, true);
}

void KVXUIBaseViewController::PopViewControllerDismiss() {
  if (!popoverVC_) return;
  popoverVC_->dismissPopoverAnimated(true);
  popoverVC_.reset();
}

void KVXUIBaseViewController::popoverControllerDidDismissPopover(ui::PopoverController& popover) {
  // Compared by identity, so a late message from a pop-over already replaced does not release the
  // new one.
  if (popoverVC_.get() == &popover) popoverVC_.reset();
}
