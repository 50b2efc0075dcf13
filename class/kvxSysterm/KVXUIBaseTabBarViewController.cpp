/*
 * Decides which tab may open, lays the tool bar over the platform tab bar, and shows the more
 * panel and the two side panels. Selections made by code go through the tool bar just as taps do,
 * so both end in didSelectItemAtIndex, where a refusal leaves the selected tab alone. Methods that
 * select a tab first make the tool bar if no layout pass has done so yet. Opening a side panel
 * switches off touches on the main screen and closing it switches them on again, so the two side
 * menu callbacks have to stay a pair. The last function makes the class and some of its methods
 * callable by name.
 */
#include "KVXUIBaseTabBarViewController.h"

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXTabBarProfile.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUserInfoDeal.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxLogFile.h"
#include "kvxMainViewController.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxToolbarMoreView.h"
#include "kvxUINavigationController.h"
#include "kvxUIViewControllerPrivate.h"

namespace {

// Login bits that signSatisfied combines into masks. Ordinary and margin together give 1 | 8 = 9.
constexpr uint64_t kOrdinaryBit = 1, kMarginBit = 8, kBit64 = 64;

bool isPad() { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }

bool kindOf(const ui::ViewControllerPtr& vc, std::string_view name) {
  // A gate whose class the application does not have is skipped.
  return vc && kvxClassIsRegistered(name) && kvxIsKindOfClass(vc.get(), name);
}

// The logged-in bits a trade-login sign needs, as a test on the mask.
bool signSatisfied(int32_t sign) {
  // A tab without a screen is given sign 0 by the caller, so it passes here.
  if (sign <= 0) return true;
  // The sign is a code and not itself a mask: 2 asks for bit 8, 9 for bit 64 and 17 for the mask
  // 9. Any other positive sign, such as 1 or 5, falls back to the ordinary bit.
  switch (sign) {
    case 2: return KVXUserInfoDeal::IsHaveTradeLogin(kMarginBit);
    case 9: return KVXUserInfoDeal::IsHaveTradeLogin(kBit64);
    case 17: return KVXUserInfoDeal::IsHaveTradeLogin(kOrdinaryBit | kMarginBit);
    default: return KVXUserInfoDeal::IsHaveTradeLogin(kOrdinaryBit);
  }
}

void send(int64_t msg, const ns::Value& w = ns::Value(), const ns::Value& l = ns::Value()) {
  KVXUIBaseVCMsg::OnMsg(msg, w, l);
}

}  // namespace

// Only a positive configured index replaces the default of 0; a missing configuration leaves it as
// it is.
KVXUIBaseTabBarViewController::KVXUIBaseTabBarViewController() {
  if (auto cfg = KVXCSystermConfig::currentShareClass(); cfg && cfg->nDefaultIndex() > 0)
    nDefaultIndex = cfg->nDefaultIndex();
}

// Makes the tool bar once and does nothing on later calls. It uses shared_from_this, so the
// controller must already be held by a shared_ptr and the constructor cannot call it.
void KVXUIBaseTabBarViewController::ensureToolBar() {
  if (toolBar_) return;
  ui::TabBar* bar = tabBar();
  // Without a tab bar the view starts with an empty frame and no parent; LayoutTabBarItem attaches
  // and sizes it once there is one.
  toolBar_ = std::make_shared<KVXUIToolBarView>(bar ? bar->bounds() : cg::Rect());
  toolBar_->setBackgroundColor(cg::Color::clear());
  toolBar_->setToolDelegate(std::dynamic_pointer_cast<KVXUIToolBarViewDelegate>(shared_from_this()));
  toolBar_->setNSelected(nDefaultIndex);
  if (bar) bar->addSubview(toolBar_);
  KVXUIToolBarView::setShareToolBar(toolBar_);
}

// Can be run repeatedly: it clears the platform bar's own look, then makes the tool bar or puts
// the existing one back into the bar at its current bounds.
void KVXUIBaseTabBarViewController::LayoutTabBarItem() {
  ui::TabBar* bar = tabBar();
  if (bar) {
    bar->backgroundImage = nullptr;
    bar->shadowImage = nullptr;
    bar->barTintColor = cg::Color::clear();
  }
  if (!toolBar_) {
    ensureToolBar();
  } else if (bar) {
    if (toolBar_->superview().get() != bar) bar->addSubview(toolBar_);
    toolBar_->setFrame(bar->bounds());
  }
  // The tool bar has to lie above the bar's other subviews, or they could cover it and take its
  // taps.
  if (bar) bar->bringSubviewToFront(toolBar_.get());
}

void KVXUIBaseTabBarViewController::viewDidAppear(bool animated) {
  ui::TabBarController::viewDidAppear(animated);
  LayoutTabBarItem();
}

void KVXUIBaseTabBarViewController::viewDidLayoutSubviews() {
  ui::TabBarController::viewDidLayoutSubviews();
  // Only a bar that moved or grew lays the tool bar out again: its layout marks the selected
  // tab as the one open, which would forget the open tab while the more panel is shown.
  ui::TabBar* bar = tabBar();
  if (!toolBar_ || !bar || toolBar_->superview().get() != bar || toolBar_->frame() != bar->bounds()) LayoutTabBarItem();
}

// Runs the gates in a fixed order: screen class, trade-login sign, further class checks, then
// button pages. The first one that refuses returns false before the selection or the current
// navigation controller has changed. Selecting the tab already open goes through the same gates
// again.
std::optional<bool> KVXUIBaseTabBarViewController::didSelectItemAtIndex(int64_t i, const ns::Value& options) {
  const auto& tabs = viewControllers();
  // The negative test must come before the cast, which would turn -1 into a huge index.
  // didSelectItemByPageType uses -1 for a page it did not find.
  if (i < 0 || static_cast<size_t>(i) >= tabs.size() || !tabs[static_cast<size_t>(i)]) return false;
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs[static_cast<size_t>(i)]);
  // A lambda rather than a stored value, because the top of the stack can change when the
  // placeholder is replaced below.
  auto tabScreen = [&]() -> ui::ViewControllerPtr { return nav ? nav->topViewController() : tabs[static_cast<size_t>(i)]; };

  // The placeholder's first tap brings the tab's first real screen, before the gates.
  if (!isPad() && nav)
    if (auto* holder = dynamic_cast<kvxMainViewController*>(nav->topViewController().get()))
      kvxMainViewController::addViewController(holder->pPageInfoItem, nav);

  ui::ViewControllerPtr screen = tabScreen();
  if (kindOf(screen, "kvxYuJingWebViewController") && KVXUIBaseVCMsg::SystermLogin(3701, ns::Value(), ns::Value()))
    return false;
  auto cfg = KVXCSystermConfig::currentShareClass();
  // The two calls have opposite senses: true from SystermLogin refuses the tab, while
  // kvxTradeLogin refuses it with false. The trade login is not asked at all once the first call
  // has refused.
  if (cfg && cfg->bSelectJYTabbar() && kindOf(screen, "kvxUIFuctionListViewController")) {
    if (KVXUIBaseVCMsg::SystermLogin(3818, ns::Value(), ns::Value()) ||
        !KVXUIBaseVCMsg::kvxTradeLogin(3818, ns::Value(0), ns::Value(0), 0))
      return false;
  }
  const int32_t sign = screen ? getKvxTradeLoginSign(*screen) : 0;
  if (!signSatisfied(sign)) {
    const ns::Dictionary* opts = options.ifDictionary();
    // A caller can name the message to send in place of the general one through "JYType".
    if (const ns::Value* jy = opts ? opts->find("JYType") : nullptr) {
      // An empty "JYType" blocks the tab and sends nothing.
      if (!jy->stringValue().empty()) send(jy->integerValue(), ns::Value(0), ns::Value(0));
    } else {
      // Both values travel as text, the sign lowered by one: sign 2 on tab 3 sends "1" and "3".
      send(4799, ns::Value(std::to_string(sign - 1)), ns::Value(std::to_string(i)));
    }
    return false;
  }
  if ((kindOf(screen, "kvxUIOnLineServiceCenterViewController") || kindOf(screen, "KVXZXKFViewController_iPad")) &&
      KVXUIBaseVCMsg::SystermLogin(0x80000, ns::Value(), ns::Value()))
    return false;
  // Looks at the margin bit whatever the screen's sign says, so a screen of this class with sign 0
  // is still held back.
  if (kindOf(screen, "kvxUIRZRQTradeViewController_iPad") && !KVXUserInfoDeal::IsHaveTradeLogin(kMarginBit)) {
    send(4797);
    return false;
  }
  if (kindOf(screen, "kvxUITQViewController") && !KVXUserInfoDeal::IsHaveTradeLogin(kOrdinaryBit)) {
    send(4798);
    return false;
  }

  // Some profile pages act as buttons: they send a message and the tab is never selected. This
  // comes after the gates, so a button tab whose screen needs a login is refused before its
  // message goes out. Page 0x1002 sends 3223, while 0x1005 sends its own number, 4101.
  if (auto profile = KVXTabBarProfile::currentInstance(); profile && static_cast<size_t>(i) < profile->ayTabBarItem.size()) {
    const auto& item = profile->ayTabBarItem[static_cast<size_t>(i)];
    const uint32_t page = item ? item->nPageID : 0;
    int64_t button = 0;
    switch (page) {
      case 0x1002: button = 3223; break;
      case 0x1005: case 0x1006: case 0x1007: button = page; break;
      case 0x10008: button = 3209; break;
      case 0x10013: button = 3224; break;
      default: break;
    }
    // Zero marks an ordinary tab, which goes on to be selected.
    if (button) {
      send(button, ns::Value(0), ns::Value(0));
      return false;
    }
  }

  // Another tab closes the more panel (the tool bar marks the new tab after this).
  if (auto* more = dynamic_cast<kvxToolbarMoreView*>(shownMorePanel())) more->hideMoreBar();
  // A tab that is not a navigation controller leaves the current one unchanged.
  if (nav) kvxSetCurrentNavController(nav);
  if (static_cast<size_t>(i) != selectedIndex()) setSelectedIndex(static_cast<size_t>(i));
  CurrentVC = tabScreen();
  // When the tab's stack is empty, the top of the platform's more stack is used, if there is one.
  if (!CurrentVC)
    if (auto* more = moreNavigationController()) CurrentVC = more->topViewController();
  ns::logIf(kvxLogBitTrace, "didSelectViewController");
  // The class is reached by name and asked first, so an application without it skips the call.
  if (kvxClassRespondsToSelector("kvxUIBaseVCOtherMsg", "kvxNSLocationStop"))
    kvxperformClassSelector("kvxUIBaseVCOtherMsg", "kvxNSLocationStop", {});
  return true;
}

// Turns a page number into the index of the first matching tab in the profile and hands it to the
// tool bar, so the usual gates apply.
void KVXUIBaseTabBarViewController::didSelectItemByPageType(int64_t pageType, const ns::Value& options) {
  ensureToolBar();
  int64_t index = -1;
  if (auto profile = KVXTabBarProfile::currentInstance()) {
    for (size_t k = 0; k < profile->ayTabBarItem.size(); ++k) {
      const auto& item = profile->ayTabBarItem[k];
      if (!item) continue;
      const int64_t id = item->nPageID;
      // A request for settings also accepts the kvxPageMine tab, but not the other way round. If
      // the profile holds both, the earlier one wins.
      if (id == pageType || (pageType == kvxPageSettings && id == kvxPageMine)) {
        index = static_cast<int64_t>(k);
        break;
      }
    }
  }
  toolBar_->OnDealToolBarAtIndex(index, options);
  // setMainTouches may have switched the bar off for an open side panel; a selection by code makes
  // it respond again.
  if (ui::TabBar* bar = tabBar()) bar->setUserInteractionEnabled(true);
}

// Unlike the selection by page type, this stops before the tool bar is asked when the profile is
// missing or has no items.
void KVXUIBaseTabBarViewController::didSelectItemByIndex(int64_t index, const ns::Value& options) {
  ensureToolBar();
  auto profile = KVXTabBarProfile::currentInstance();
  if (!profile || !profile->HaveTabBarItem()) return;
  toolBar_->OnDealToolBarAtIndex(index, options);
  if (ui::TabBar* bar = tabBar()) bar->setUserInteractionEnabled(true);
}

// Takes the first tab, not nDefaultIndex, and does not look at the profile.
void KVXUIBaseTabBarViewController::OnSelectDefault() {
  ensureToolBar();
  toolBar_->OnDealToolBarAtIndex(0, ns::Value());
}

ui::View* KVXUIBaseTabBarViewController::shownMorePanel() {
  // Asking for the view could load it, so an unloaded view is simply taken to have no panel.
  if (!isViewLoaded()) return nullptr;
  for (const auto& v : view()->subviews())
    if (v->tag() == kvxToolbarMoreView::kTag && dynamic_cast<kvxToolbarMoreView*>(v.get())) return v.get();
  return nullptr;
}

// Works as a toggle: a panel already on screen is closed and no second one is made.
void KVXUIBaseTabBarViewController::didSelectMoreView() {
  if (auto* shown = dynamic_cast<kvxToolbarMoreView*>(shownMorePanel())) {
    shown->hideMoreBar();
    return;
  }
  std::vector<std::string> entries;
  // A missing configuration, a missing key or a value that is not an array all leave the list
  // empty.
  if (auto cfg = KVXCSystermConfig::currentShareClass(); cfg && cfg->pDict())
    if (const ns::Value* v = cfg->pDict()->find("KVXToolbarMoreDefault"); v && v->isArray())
      for (const auto& e : v->array()) entries.push_back(e.stringValue());
  if (entries.empty()) {
    // Nothing to offer: the tool bar marks the tab that was open again.
    ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_HiddenMoreView, ns::Value());
    return;
  }
  const ui::ViewPtr& host = view();
  ui::TabBar* bar = tabBar();
  // The panel ends where the tab bar begins: with the bar at y = 729 it is 729 points high. With a
  // hidden or missing bar it fills the host's whole height.
  double bottom = bar && !bar->isHidden() ? bar->frame().origin.y : host->bounds().size.height;
  auto more = std::make_shared<kvxToolbarMoreView>(cg::Rect(0, 0, host->bounds().size.width, bottom));
  more->setTag(kvxToolbarMoreView::kTag);
  more->nPosition = 1;  // on the tab bar
  more->nsTitle = "更多";
  more->bgColor = cg::Color::white();  // the grid writes its titles in black
  more->SetAyGridCell(entries);
  more->setPDelegate(std::dynamic_pointer_cast<KVXUIBaseViewDelegate>(shared_from_this()));
  // Placed below the bar so that the tabs stay visible and can still be tapped while the panel is
  // open.
  if (bar) host->insertSubviewBelow(more, bar);
  else host->addSubview(more);
}

void KVXUIBaseTabBarViewController::kvxNineGridView_clickCellData(kvxUINineGridView*, const kvxNineCellDataPtr& data) {
  // Cells without a positive function number do nothing.
  if (data && data->cmdid > 0) send(data->cmdid, ns::Value(0), ns::Value(0));
}

// On a tablet the selected tab's stack decides, with CurrentVC as the fallback. Elsewhere an open
// side panel comes before the current navigation controller, and the result may be null.
ui::ViewControllerPtr KVXUIBaseTabBarViewController::GetTopViewController() const {
  if (isPad()) {
    auto sel = std::dynamic_pointer_cast<ui::NavigationController>(selectedViewController());
    if (sel && sel->topViewController()) return sel->topViewController();
    return CurrentVC;
  }
  kvxSidePanelState side = kvxSidePanel();
  if (side.open == 4 || side.open == 2)
    if (auto nav = kvxSidePanelNavController(side.open)) return nav->topViewController();
  auto nav = kvxCurrentNavController();
  return nav ? nav->topViewController() : nullptr;
}

// Each side is made at most once. If the panel class cannot be created, its pointer stays null, so
// a later call tries again and ShowLeftVC or ShowRightVC does nothing meanwhile.
void KVXUIBaseTabBarViewController::initSideViewController(bool leftEnabled, bool rightEnabled) {
  auto make = [](bool left, ui::ViewControllerPtr& panel, std::shared_ptr<ui::NavigationController>& nav) {
    panel = kvxCreateObjectAs<ui::ViewController>("kvx_qorb_pemu_LeftViewController");
    if (!panel) return;
    // Both sides use the same class, so the panel is told which side it is on before its view is
    // loaded.
    kvxTell(panel, "setBLeftView:", {ns::Value(left)});
    nav = kvxUINavigationController::make(panel);
    nav->setNavigationBarHidden(true, false);
    // Preloaded a moment later, so the first slide shows a page already under way.
    std::weak_ptr<ui::ViewController> weak = panel;
    // The weak pointer keeps the timer from holding on to a panel that was released in the
    // meantime.
    gcd::after(gcd::seconds(0.3), gcd::mainQueue(), [weak] {
      if (auto p = weak.lock()) p->view();
    });
  };
  if (leftEnabled && !leftVC) make(true, leftVC, pLeftNav);
  if (rightEnabled && !rightVC) make(false, rightVC, pRightNav);
}

void KVXUIBaseTabBarViewController::ShowLeftVC() {
  // The container's shield takes the taps on the main screen while the panel is open.
  auto app = KVXAppObj::currentShareInstance();
  if (auto menu = app ? app->sideMenuContainer() : nullptr; menu && leftVC) menu->openSide(ui::SideMenuSide::Left, true);
}

void KVXUIBaseTabBarViewController::ShowRightVC() {
  auto app = KVXAppObj::currentShareInstance();
  if (auto menu = app ? app->sideMenuContainer() : nullptr; menu && rightVC) menu->openSide(ui::SideMenuSide::Right, true);
}

// Accepts a null screen, and leaves a screen alone if its view is not loaded yet, so that
// switching touches never loads one.
void KVXUIBaseTabBarViewController::setMainTouches(bool on, const ui::ViewControllerPtr& top) {
  if (ui::TabBar* bar = tabBar()) bar->setUserInteractionEnabled(on);
  if (toolBar_) toolBar_->setUserInteractionEnabled(on);
  if (top && top->isViewLoaded()) top->view()->setUserInteractionEnabled(on);
}

void KVXUIBaseTabBarViewController::sideMenuWillOpenSide(ui::SideMenuSide) {
  auto nav = kvxCurrentNavController();
  ui::ViewControllerPtr top = nav ? nav->topViewController() : nullptr;
  // Remembered weakly, so a screen popped while the panel is open can still be destroyed.
  screenAside_ = top;
  setMainTouches(false, top);
  // The screen stays on its stack behind the panel, so it is told by hand that it has gone;
  // sideMenuDidReturnToCenter sends the matching viewWillAppear.
  if (top) top->viewDidDisappear(false);
  if (leftVC) kvxTell(leftVC, "kvxScrollToTop");
}

void KVXUIBaseTabBarViewController::sideMenuDidReturnToCenter() {
  // The screen switched off at the opening gets its touches back even when another
  // screen came on top meanwhile.
  if (auto aside = screenAside_.lock()) setMainTouches(true, aside);
  screenAside_.reset();
  auto nav = kvxCurrentNavController();
  ui::ViewControllerPtr top = nav ? nav->topViewController() : nullptr;
  setMainTouches(true, top);
  // Goes to whichever screen is on top now, which may not be the one that was told it had
  // disappeared.
  if (top) top->viewWillAppear(false);
}

void KVXUIBaseTabBarViewController::LoadWebURL_bLeft_(const std::string& url, bool left) {
  if (auto panel = left ? leftVC : rightVC) kvxTell(panel, "LoadWebURL:", {ns::Value(url)});
}

void kvxRegisterTabBarController() {
  kvxRegisterClass("KVXUIBaseTabBarViewController", "UITabBarController",
                   [] { return std::make_shared<KVXUIBaseTabBarViewController>(); });
  // Missing arguments become page 0 and empty options, whereas LoadWebURL below ignores a call
  // with fewer than two.
  kvxRegisterSelector("KVXUIBaseTabBarViewController", "didSelectItemByPageType:options_:",
                      [](ns::Object& self, const ns::Array& a) {
                        static_cast<KVXUIBaseTabBarViewController&>(self).didSelectItemByPageType(
                            a.empty() ? 0 : a[0].integerValue(), a.size() > 1 ? a[1] : ns::Value());
                        return ns::Value();
                      });
  kvxRegisterSelector("KVXUIBaseTabBarViewController", "ShowLeftVC", [](ns::Object& o, const ns::Array&) {
    dynamic_cast<KVXUIBaseTabBarViewController&>(o).ShowLeftVC();
    return ns::Value();
  });
  kvxRegisterSelector("KVXUIBaseTabBarViewController", "ShowRightVC", [](ns::Object& o, const ns::Array&) {
    dynamic_cast<KVXUIBaseTabBarViewController&>(o).ShowRightVC();
    return ns::Value();
  });
  kvxRegisterSelector("KVXUIBaseTabBarViewController", "LoadWebURL:bLeft_:", [](ns::Object& o, const ns::Array& a) {
    if (a.size() >= 2) dynamic_cast<KVXUIBaseTabBarViewController&>(o).LoadWebURL_bLeft_(a[0].stringValue(), a[1].boolValue());
    return ns::Value();
  });
}
