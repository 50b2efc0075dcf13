/*
 * Builds the tab pages and decides where a screen appears: which navigation controller takes it,
 * whether an existing one is reused and how it is presented or dismissed. Lookups start from a
 * page id or from the open side panel and fall back to the current navigation controller. They
 * share the global list of opened screens and the current navigation controller, which have to
 * stay in step with the stacks changed here. Screens are made by class name and spoken to through
 * selectors, so an unknown class or an unanswered message is an ordinary outcome.
 */
#include "kvxMainViewController.h"

#include <algorithm>
#include <map>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"

#include "KVXAppObj.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIBaseViewController.h"
#include "KVXUIToolBarView.h"
#include "ui/Controls.h"
#include "kvxAppRoutes.h"
#include "kvxFuctionListObj.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxUIBaseVCOtherMsg.h"
#include "kvxUIViewControllerPrivate.h"

namespace {

std::map<int32_t, std::function<ui::ViewControllerPtr()>>& standIns() {
  static std::map<int32_t, std::function<ui::ViewControllerPtr()>> m;
  return m;
}
[[maybe_unused]] const bool kStandInReset = gcd::registerTestReset("kvxMainViewController", [] { standIns().clear(); });

// Gives 0 for null and for a controller of another type, so 0 means no known page.
int32_t pageIdOf(const ui::ViewControllerPtr& vc) {
  auto* nav = dynamic_cast<kvxUINavigationController*>(vc.get());
  return nav ? nav->nPageID() : 0;
}

void removeOpened(const ui::ViewControllerPtr& vc) {
  auto it = std::find(g_ayOpenedVC.begin(), g_ayOpenedVC.end(), vc);
  if (it != g_ayOpenedVC.end()) g_ayOpenedVC.erase(it);
}

// The screen ends up last in the list even when it was not in it before.
void moveToEndOfOpened(const ui::ViewControllerPtr& vc) {
  removeOpened(vc);
  g_ayOpenedVC.push_back(vc);
}

// Hiding the bar loads the controller's view, and the root's with it: done as the view loads.
class kvxTabPageNavigationController : public kvxUINavigationController {
 public:
  void viewDidLoad() override {
    kvxUINavigationController::viewDidLoad();
    setNavigationBarHidden(true, false);
  }
};

// Gives null when the web screen cannot be made, and the caller then picks another root. An empty
// pRev1 falls back to the fixed title.
ui::ViewControllerPtr settingsRoot(const KVXPageInfoItemPtr& item) {
  auto web = kvxMakeScreen("kvxWebViewController");
  if (!web) return nullptr;
  kvxTell(web, "setNHasToolbar:", {ns::Value(0)});
  kvxSetScreenTitle(web, item->pRev1.empty() ? "系统设置" : item->pRev1);
  kvxTell(web, "setLocalWebURL:", {ns::Value(kvxLocalHttpUrl("service/index.htm"))});
  return web;
}

ui::ViewControllerPtr otherMarketsRoot(const std::string& title) {
  auto menu = kvxMakeScreen("kvxMenuViewController_iphone");
  if (!menu) return nullptr;
  kvxSetScreenMsgType(menu, 12002);
  kvxSetScreenTitle(menu, title);
  return menu;
}

}  // namespace

// --- navigation controllers by page id ---

std::shared_ptr<ui::NavigationController> kvxMainViewController::getNavController(int32_t pageID) {
  auto current = kvxCurrentNavController();
  if (pageID == kvxPagePopover || pageID == kvxPageCurrent) return current;
  auto tabs = KVXAppObj::getShareInstance()->rootTabBarController();
  if (!tabs) return current;
  for (const auto& vc : tabs->viewControllers()) {
    int32_t id = pageIdOf(vc);
    // A request for the settings page also accepts the "mine" tab; the first tab that fits wins.
    if (id == pageID || (pageID == kvxPageSettings && id == kvxPageMine))
      return std::dynamic_pointer_cast<ui::NavigationController>(vc);
  }
  // No tab has this page: the current controller answers instead. A caller that needs the exact
  // page must compare the page id of what it gets.
  return current;
}

void kvxMainViewController::didSelectNavController(int64_t pageID, const ns::Value& options) {
  auto tabs = KVXAppObj::getShareInstance()->rootTabBarController();
  if (!tabs) return;
  // The framework tab bar selects by page type itself; a plain one is selected here.
  if (kvxTell(tabs, "didSelectItemByPageType:options_:", {ns::Value(pageID), options})) return;
  for (const auto& vc : tabs->viewControllers()) {
    if (pageIdOf(vc) != pageID) continue;
    tabs->setSelectedViewController(vc);
    // The current navigation controller is set together with the selected tab; otherwise later
    // pushes would land in the tab that was left. An id without a tab changes neither.
    kvxSetCurrentNavController(std::dynamic_pointer_cast<ui::NavigationController>(vc));
    return;
  }
}

// --- find or create ---

ui::ViewControllerPtr kvxFindOrCreateViewController(std::string_view className, int32_t pageID,
                                                    const std::string& showType, bool* needsPush, bool reuse) {
  bool dummy = true;
  bool& push = needsPush ? *needsPush : dummy;
  push = true;
  // Reuse is considered with the side panels closed; with one open a new screen is made straight
  // away.
  if (kvxSidePanel().open == 0) {
    auto nav = kvxMainViewController::getNavController(pageID);
    if (nav) {
      // The tab is switched even when no screen to reuse turns up, since the caller will push the
      // new one there.
      kvxMainViewController::didSelectNavController(pageIdOf(nav), ns::Value());
      auto stack = nav->viewControllers();
      // A screen made for the current navigation controller, or for a page id that falls to
      // another page (settings to mine), takes that stack's page id once it is shown: it is
      // found under either.
      const bool current = pageID == kvxPagePopover || pageID == kvxPageCurrent || pageIdOf(nav) != pageID;
      // Runs from the top down to index 1, so the root is left out: a stack of three is checked at
      // 2, then 1.
      for (size_t i = stack.size(); i-- > 1;) {
        auto vc = stack[i];
        if (!kvxIsKindOfClass(vc.get(), className)) continue;
        if (!isKindofVcKind(*vc, pageID, showType) && !(current && isKindofVcKind(*vc, pageIdOf(nav), showType)))
          continue;
        stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
        // A reused screen moves to the top: [root, A, B] with A matching becomes [root, B, A], and
        // needsPush turns false because it is already in place. Without reuse A is dropped from
        // the stack and the opened list and a fresh one is made below. The FenShi screen is moved
        // even when reuse is false.
        if (reuse || kvxIsKindOfClass(vc.get(), "kvxUIFenShiViewController_iphone")) {
          stack.push_back(vc);
          push = false;
          nav->setViewControllers(stack, false);
          return vc;
        }
        removeOpened(vc);
        nav->setViewControllers(stack, false);
        break;
      }
    }
  }
  auto vc = kvxMakeScreen(className);
  // needsPush is still true here, so callers have to check the pointer first.
  if (!vc) return nullptr;
  // The page id and show type are what isKindofVcKind compares in the search above; without them a
  // later call would not find this screen.
  setVcShowKind(*vc, pageID);
  setVcShowType(*vc, ns::Value(showType));
  return vc;
}

// --- tab pages ---

std::vector<ui::ViewControllerPtr> kvxMainViewController::makeTabBarViewController() {
  std::vector<ui::ViewControllerPtr> out;
  auto profile = KVXTabBarProfile::currentInstance();
  if (!profile || !profile->HaveTabBarItem()) return out;
  // Items that give no controller are skipped, so a position in the result need not be the item's
  // position in the profile.
  for (const auto& item : profile->ayTabBarItem)
    if (auto nav = GetTabBarViewController(0, item, 1)) out.push_back(nav);
  // The pages not shown first are still made at the start, as their tabs' first opening
  // finds them with their lists asked for (while the server answers, say), but once the tab
  // bar and its first steps are drawn (on a busy machine the first frame and a fresh home's
  // disclaimer took more than a tenth of a second) instead of before; a tab opened sooner
  // makes its own.
  std::vector<std::weak_ptr<ui::ViewController>> pages(out.begin(), out.end());
  gcd::after(gcd::seconds(kTabPagesAfterSeconds), gcd::mainQueue(), [pages] {
    for (const auto& weak : pages)
      if (auto page = weak.lock()) page->view();
  });
  return out;
}

std::shared_ptr<kvxUINavigationController> kvxMainViewController::GetTabBarViewController(
    int64_t msg, const KVXPageInfoItemPtr& item, int64_t flag) {
  if (!item || flag != 1) return nullptr;
  if (auto nav = kvxUIBaseVCOtherMsg::GetTabBarViewController(msg, item, flag)) return nav;
  ui::ViewControllerPtr root;
  const int32_t page = static_cast<int32_t>(item->nPageID);
  if (auto it = standIns().find(page); it != standIns().end() && it->second) root = it->second();
  if (!root) {
    if (item->nPageID == static_cast<uint32_t>(kvxPageSettings)) root = settingsRoot(item);
    else if (item->nPageID == static_cast<uint32_t>(kvxPageQuote))
      root = otherMarketsRoot(item->pRev1.empty() ? "其他市场" : item->pRev1);
  }
  // The more entry is the tool bar's own panel, never a tab page.
  if (!root && item->nPageID != KVXUIToolBarView::kPageMore) {
    auto holder = std::make_shared<kvxMainViewController>();
    holder->pPageInfoItem = item;
    root = holder;
  }
  if (!root) return nullptr;
  setVcShowKind(*root, page);
  setVcShowType(*root, ns::Value("-3"));
  return makeTabPageNavigation(root, item);
}

std::shared_ptr<kvxUINavigationController> kvxMainViewController::makeTabPageNavigation(
    const ui::ViewControllerPtr& root, const KVXPageInfoItemPtr& item) {
  if (!root || !item) return nullptr;
  auto nav = std::make_shared<kvxTabPageNavigationController>();
  nav->initWithRootViewController(root);
  // pageIdOf reads this number, so tab lookups and selection depend on it.
  nav->setNPageID(static_cast<int32_t>(item->nPageID));
  nav->setTabBarItem(item->CreateTabBarItem());
  return nav;
}

void kvxMainViewController::setTabRootStandIn(int32_t pageID, std::function<ui::ViewControllerPtr()> maker) {
  if (maker) standIns()[pageID] = std::move(maker);
  else standIns().erase(pageID);
}

void kvxMainViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(cg::Color::white());
  // The page's own screen is not built yet: its name says which page this is.
  auto label = std::make_shared<ui::Label>(view()->bounds());
  label->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  label->setTextAlignment(cg::TextAlignment::Center);
  label->setTextColor(cg::Color::gray());
  label->setNumberOfLines(2);
  std::string name = pPageInfoItem ? pPageInfoItem->nsPageName : std::string();
  // With a name the text takes two lines, hence the line limit above; without an item or a name
  // the notice stands alone.
  label->setText(name.empty() ? "即将开放" : name + "\n即将开放");
  view()->addSubview(label);
}

void kvxMainViewController::addViewController(const KVXPageInfoItemPtr& item,
                                              const std::shared_ptr<ui::NavigationController>& nav) {
  if (!item || !nav) return;
  // True means the screen has been dealt with there. Otherwise the settings and market pages are
  // pushed here, and another page id leaves the stack unchanged.
  if (kvxUIBaseVCOtherMsg::addViewController(item, nav)) return;
  ui::ViewControllerPtr vc;
  if (item->nPageID == static_cast<uint32_t>(kvxPageSettings)) vc = settingsRoot(item);
  else if (item->nPageID == static_cast<uint32_t>(kvxPageQuote)) vc = otherMarketsRoot(item->nsPageName);
  if (vc) nav->pushViewController(vc, false);
}

// --- open-screen lookups ---

std::shared_ptr<ui::NavigationController> kvxSidePanelNavController(int32_t side) {
  kvxSidePanelState s = kvxSidePanel();
  // Side 2 is the left panel and 4 the right; another value gives null.
  ui::ViewControllerPtr panel = side == 2 ? s.leftVC : side == 4 ? s.rightVC : nullptr;
  if (!panel) return nullptr;
  // The panel may be a navigation controller itself or sit inside one. The second case yields a
  // raw pointer, so an owning one is taken from the object.
  if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(panel)) return nav;
  auto* nav = panel->navigationController();
  return nav ? std::static_pointer_cast<ui::NavigationController>(nav->sharedSelf()) : nullptr;
}

std::shared_ptr<ui::NavigationController> kvxLookupNavController() {
  int32_t open = kvxSidePanel().open;
  // An open panel's own stack goes first; a panel without a navigation controller falls back to
  // the current one.
  if (open == 2 || open == 4)
    if (auto nav = kvxSidePanelNavController(open)) return nav;
  return kvxCurrentNavController();
}

ui::ViewControllerPtr KVXUIBaseVCMsg::CheckCurrentViewContrllers(std::string_view className) {
  auto nav = kvxLookupNavController();
  if (!nav) return nullptr;
  auto stack = nav->viewControllers();
  // A lone screen is returned where it is, since taking it out would leave the stack empty.
  if (stack.size() <= 1) {
    auto top = nav->topViewController();
    return top && kvxIsKindOfClass(top.get(), className) ? top : nullptr;
  }
  for (size_t i = stack.size(); i-- > 0;) {
    if (!kvxIsKindOfClass(stack[i].get(), className)) continue;
    // Reaching the root means nothing above it matched. It stays in place and counts as not found.
    if (i == 0) return nullptr;
    auto vc = stack[i];
    moveToEndOfOpened(vc);
    if (i + 1 == stack.size()) return vc;
    // A screen below the top is taken out and handed back for the caller to show again: [root, A,
    // B] searched for A leaves [root, B]. One already on top is returned in place.
    stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
    nav->setViewControllers(stack, false);
    return vc;
  }
  return nullptr;
}

void KVXUIBaseVCMsg::CheckWebViewControllers(int64_t webType) {
  auto nav = kvxLookupNavController();
  if (!nav || nav->viewControllers().size() < 2) return;
  auto stack = nav->viewControllers();
  for (size_t i = stack.size(); i-- > 0;) {
    if (!kvxIsKindOfClass(stack[i].get(), "kvxWebViewController")) continue;
    auto type = kvxTell(stack[i], "nWebType");
    // A web screen that does not answer with its type is passed over. The topmost match is
    // removed, and as the stack holds at least two, one screen remains.
    if (!type || type->integerValue() != webType) continue;
    stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
    nav->setViewControllers(stack, false);
    return;
  }
}

ui::ViewControllerPtr KVXUIBaseVCMsg::GetSameClassViewController(std::string_view className) {
  auto nav = kvxCurrentNavController();
  if (!nav || nav->viewControllers().size() < 2) return nullptr;
  const auto& stack = nav->viewControllers();
  // This lookup changes nothing and looks at the current controller rather than an open panel's.
  // The root can match too, but a stack of one gives null above.
  for (size_t i = stack.size(); i-- > 0;)
    if (kvxIsKindOfClass(stack[i].get(), className)) return stack[i];
  return nullptr;
}

// --- showing screens ---

int32_t KVXUIBaseVCMsg::kvxPushViewContrller(const ui::ViewControllerPtr& vc, bool animated, int32_t fullScreen) {
  if (!vc) return 1;
  kvxSidePanelState side = kvxSidePanel();
  auto pushFromLeftPanel = [&] {
    // Set before the push, as the navigation controller reads it while pushing.
    SetHidesBottomBarWhenPushed(*vc, true);
    // An answer means the panel has its own push method and took the screen; pushing again would
    // show it twice.
    if (kvxTell(side.leftVC, "kvxPushViewController:animated:", {ns::Value(vc), ns::Value(animated)})) return;
    // A left panel without its own push: its navigation controller takes the screen.
    if (auto nav = kvxSidePanelNavController(2)) nav->pushViewController(vc, animated);
  };
  if (side.open != 0) {
    pushFromLeftPanel();
    return 1;
  }
  if (fullScreen > 0) {
    SetHidesBottomBarWhenPushed(*vc, true);
  } else if (auto menu = KVXAppObj::getShareInstance()->sideMenuContainer()) {
    menu->closeSide(!animated);
  }
  if (auto nav = kvxCurrentNavController()) nav->pushViewController(vc, true);
  return 1;
}

void KVXUIBaseVCMsg::IPadPushViewController(const ui::ViewControllerPtr& p, const ui::ViewControllerPtr& q) {
  auto app = KVXAppObj::getShareInstance();
  if (app->bLeftPanelEnabled || app->bRightPanelEnabled)
    if (auto menu = app->sideMenuContainer(); menu && !menu->isClosed() && !menu->ignoresTouches()) return;
  if (!q) return;
  // Both styles are set before presenting, because the presentation picks them up as it starts.
  q->modalPresentationStyle = ui::ModalPresentationStyle::FormSheet;
  q->modalTransitionStyle = ui::ModalTransitionStyle::CoverVertical;
  if (!p) return;
  auto* base = dynamic_cast<KVXUIBaseViewController*>(q.get());
  if (auto* nav = dynamic_cast<ui::NavigationController*>(p.get())) {
    auto top = nav->topViewController();
    ui::ViewControllerPtr from = p;
    ui::ViewControllerPtr parent = top;
    // What the top screen already presents would swallow the presentation: it is made from
    // the end of that chain instead.
    if (kvxSystemMajorVersion() >= 5 && top && kvxPresentedBy(top)) {
      from = kvxEndOfPresentedChain(top);
      parent = from;
    }
    // The parent is stored before the presentation, so the screen already knows it when its view
    // loads. It is the top screen, or the end of the presented chain when there is one.
    if (base) base->pParentVC = parent;
    from->presentViewController(q, true);
    return;
  }
  p->presentViewController(q, true);
}

void KVXUIBaseVCMsg::IPadPopViewControllerEx(const ui::ViewControllerPtr& given, bool animated,
                                             std::function<void()> completion) {
  ui::ViewControllerPtr p = given ? given : kvxCurrentNavController();
  if (!p) {
    // The completion runs even with nothing to dismiss, so a caller waiting for it can go on.
    if (completion) completion();
    return;
  }
  auto* nav = dynamic_cast<ui::NavigationController*>(p.get());
  ui::ViewControllerPtr dismiss = p;
  if (nav && kvxSystemMajorVersion() >= 5) {
    auto top = nav->topViewController();
    // The dismissal is aimed at the last screen of the presented chain, mirroring how
    // IPadPushViewController chose where to present from.
    if (top && kvxPresentedBy(top)) dismiss = kvxEndOfPresentedChain(top);
  }
  if (nav) {
    ui::ViewControllerPtr top = nav->topViewController();
    if (!top) top = KVXAppObj::getShareInstance()->getTopViewController();
    // The screen is told before the dismissal begins, while it is still in place.
    if (auto* b = dynamic_cast<KVXUIBaseViewController*>(top.get())) b->PopViewControllerDismiss();
  } else if (p->className() == "KVXUIBaseViewController") {
    if (auto* b = dynamic_cast<KVXUIBaseViewController*>(p.get())) b->PopViewControllerDismiss();
  }
  if (auto cur = kvxCurrentNavController()) {
    auto top = cur->topViewController();
    // A top screen of another kind gets the navigation bar and the menu bar set to visible here.
    if (top && !dynamic_cast<KVXUIBaseViewController*>(top.get())) {
      cur->setNavigationBarHidden(false);
      KVXAppObj::getShareInstance()->setMenuBarHidden(false, true);
    }
  }
  // This comes last, and the completion is moved into it; the early return above is the other path
  // that uses it, so it is passed on once.
  dismiss->dismissViewControllerAnimated(animated, std::move(completion));
}
