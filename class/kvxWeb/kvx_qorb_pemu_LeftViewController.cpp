/*
 * Shows a local web page inside a side-menu panel and fits that page into the part of the screen
 * the panel covers. Page keys go through pageAddress to become local server addresses, and
 * LoadWebURL hands these to the web view made in viewDidLoad. A page load, refresh or scroll
 * requested before that is dropped. Pushing a screen sets both side offsets of the shared
 * container to zero, and coming back to the panel's root restores them for the enabled sides. The
 * registration at the end exposes the class and its selectors by name.
 */
#include "kvx_qorb_pemu_LeftViewController.h"

#include "KVXAppObj.h"
#include "KVXUIBaseTabBarViewController.h"
#include "KVXUIBaseView.h"
#include "WZGuideViewController.h"
#include "device/Device.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxWebViewController.h"
#include "kvxlocalHTTPServer.h"
#include "ui/SideMenu.h"

namespace {

// Looks the container up afresh on each call and answers null when there is no app object, so
// callers test the result before using it.
std::shared_ptr<ui::SideMenuContainer> sidePanelMenu() {
  auto app = KVXAppObj::currentShareInstance();
  return app ? app->sideMenuContainer() : nullptr;
}

ui::SideMenuSide sidePanelSide(bool left) { return left ? ui::SideMenuSide::Left : ui::SideMenuSide::Right; }

}  // namespace

kvx_qorb_pemu_LeftViewController::~kvx_qorb_pemu_LeftViewController() {
  // The observer added in viewDidLoad captures a raw this. Without the removal, a later push
  // notification would call into a destroyed panel.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

std::string kvx_qorb_pemu_LeftViewController::pageAddress(const std::string& key) {
  // A missing entry comes back as the key itself, so "kvxurl_x" answering "kvxurl_x" counts as no
  // page, just like an empty path.
  std::string path = kvxAppHttpString(key);
  // The lookup answers the key itself when the table has no such entry.
  if (path.empty() || path == key) return std::string();
  return kvxlocalHTTPServer::getLocalHttpUrl(path);
}

void kvx_qorb_pemu_LeftViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [this](const ns::Notification&) { GetMessage(); }, "kvxGetPushMessage");
  view()->setBackgroundColor(kvxThemeBackgroundColorTitle());
  cg::Rect b = view()->bounds();
  webView = kvxWebView::make(b);
  // The page follows the panel's view when the container sizes it.
  webView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  // shared_from_this needs the panel to be owned by a shared_ptr already, which the registered
  // factory ensures with make_shared. The cast goes across from the base type to the delegate
  // interface.
  webView->setKvxDelegate(std::dynamic_pointer_cast<kvxHTTPWebViewDelegate>(shared_from_this()));
  view()->addSubview(webView);
  // Both sides start on the logged-out page; a later kvxTradeLogIn call switches it.
  const std::string url = pageAddress("kvxurl_left_nologin");
  if (url.empty()) return;  // an empty page over the full bounds
  // The container keeps part of the main screen visible beside the panel.
  const double visible = bLeftView ? KVXUIBaseTabBarViewController::kLeftSideOffset
                                   : KVXUIBaseTabBarViewController::kRightSideOffset;
  // With a 375 point view the left page gets x 0 and width 345, the right page x 270 and width
  // 105. The max keeps the width at zero when the view is narrower than the visible strip.
  webView->setFrame(cg::Rect(bLeftView ? 0 : visible, 0, std::max(0.0, b.width() - visible), b.height()));
  LoadWebURL(url);
}

void kvx_qorb_pemu_LeftViewController::LoadWebURL(const std::string& url) {
  if (webView && !url.empty()) webView->setWebURL(url);
}

void kvx_qorb_pemu_LeftViewController::loadPage(const std::string& key) {
  // A key without an address leaves the current page in place.
  if (std::string url = pageAddress(key); !url.empty()) LoadWebURL(url);
}

void kvx_qorb_pemu_LeftViewController::kvxTradeLogIn() { loadPage("kvxurl_left_login"); }

void kvx_qorb_pemu_LeftViewController::kvxTradeLogOut() {
  // Unwinding has to come before the load: the steps back would otherwise leave the newly loaded
  // page again.
  returnRootWebView();
  loadPage("kvxurl_left_nologin");
}

void kvx_qorb_pemu_LeftViewController::returnRootWebView() {
  if (!webView) return;
  webView->returnRootWebView();
  // The root page back to its own first page too; the bound guards a page that refuses.
  auto page = webView->getCurWebView();
  // At most 64 steps are taken, so a page with a longer history stops short of its first entry.
  for (int guard = 0; page && page->canGoBack() && guard < 64; ++guard) page->goBack();
}

void kvx_qorb_pemu_LeftViewController::GetMessage() {
  if (!webView) return;
  // The script goes to every page view held, not just the top one. The completion captures
  // nothing, so a late answer does not depend on the panel still existing; a missing result is
  // logged as empty text.
  for (const auto& page : webView->GetAyWebViews())
    page->evaluateJavaScript("getMessage();", [](const std::optional<ns::Value>& result, const std::optional<std::string>&) {
      ns::logLine("getMessage: " + (result ? result->stringValue() : std::string()));
    });
}

void kvx_qorb_pemu_LeftViewController::RefreshWebView(int64_t n) {
  if (webView) webView->RefreshWebView(static_cast<int32_t>(n));
}

void kvx_qorb_pemu_LeftViewController::kvxScrollToTop() {
  if (webView) webView->scrollToTop();
}

void kvx_qorb_pemu_LeftViewController::kvxPushViewController(const ui::ViewControllerPtr& vc, bool animated) {
  auto menu = sidePanelMenu();
  if (!vc || !menu || !(menu->isClosed() || menu->ignoresTouches())) return;
  auto nav = navigationController();
  // Checked before the offsets change, so a panel without navigation is not left widened with
  // nothing pushed.
  if (!nav) return;
  // Zero leaves no strip of the main screen visible. Both sides are set, and restoreOffsets later
  // puts back each enabled one.
  menu->setSideOffset(ui::SideMenuSide::Left, 0, animated);
  menu->setSideOffset(ui::SideMenuSide::Right, 0, animated);
  nav->pushViewController(vc, animated);
}

void kvx_qorb_pemu_LeftViewController::restoreOffsets(bool animated) {
  auto menu = sidePanelMenu();
  auto app = KVXAppObj::currentShareInstance();
  if (!menu || !app) return;
  // A disabled side is skipped, so it keeps whatever offset it has.
  if (app->bLeftPanelEnabled)
    menu->setSideOffset(ui::SideMenuSide::Left, KVXUIBaseTabBarViewController::kLeftSideOffset, animated);
  if (app->bRightPanelEnabled)
    menu->setSideOffset(ui::SideMenuSide::Right, KVXUIBaseTabBarViewController::kRightSideOffset, animated);
}

void kvx_qorb_pemu_LeftViewController::OnReturnBack(bool animated) {
  auto nav = navigationController();
  if (!nav) return;
  nav->popViewControllerAnimated(animated);
  // The count is read after the pop: going from two screens to one restores the strips, while
  // going from three to two keeps the panel at full width.
  if (nav->viewControllers().size() <= 1) restoreOffsets(animated);
}

void kvx_qorb_pemu_LeftViewController::OnWebReturnBack() {
  // The title changes only when the web view answers true to the return; otherwise the old one
  // stays.
  if (!webView || !webView->OnReturnBack()) return;
  setTitle(webView->getWebTitle());
}

void kvx_qorb_pemu_LeftViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  auto nav = navigationController();
  auto menu = sidePanelMenu();
  auto app = KVXAppObj::currentShareInstance();
  // The strip is put back only at the root of the navigation, with the container open on this
  // panel's own side and that side enabled. With a second screen on the stack the offset stays as
  // the push left it.
  if (nav && nav->viewControllers().size() < 2 && menu && app &&
      menu->openSideState() == sidePanelSide(bLeftView) &&
      (bLeftView ? app->bLeftPanelEnabled : app->bRightPanelEnabled)) {
    menu->setSideOffset(sidePanelSide(bLeftView),
                        bLeftView ? KVXUIBaseTabBarViewController::kLeftSideOffset
                                  : KVXUIBaseTabBarViewController::kRightSideOffset,
                        true);
  }
  // Outside the condition above, so each appearance asks the pages again, also with a screen
  // pushed.
  GetMessage();
}

std::string kvx_qorb_pemu_LeftViewController::helperPictureName() {
  const dev::Size px = dev::screenPixelSize();
  // Pixels are compared, not points: 320x568 at scale 2 gives 640x1136 and takes the tall picture,
  // while the same points at scale 3 give 960x1704 and take the other.
  return px.width == 640 && px.height == 1136 ? "kvx_Personal-568h@2x.png" : "kvx_Personal@2x.png";
}

void kvx_qorb_pemu_LeftViewController::viewDidAppear(bool animated) {
  KVXUIBaseViewController::viewDidAppear(animated);
  bShowed = true;
  // The help is offered while the container shows the left side, whichever panel appears.
  auto menu = sidePanelMenu();
  if (menu && menu->openSideState() == ui::SideMenuSide::Left)
    kvxUIHelperImageView::kvxShowHelperView(helperPictureName(), "kvxPersonal-left");
}

void kvx_qorb_pemu_LeftViewController::viewDidDisappear(bool animated) {
  KVXUIBaseViewController::viewDidDisappear(animated);
  bShowed = false;
}

// Has to run before the panel is looked up by class name. Selector arguments arrive as an array,
// and the handlers that read them cope with an empty one, either by a default or by doing nothing.
void kvxRegisterSidePanelViewController() {
  const char* name = "kvx_qorb_pemu_LeftViewController";
  kvxRegisterClass(name, "KVXUIBaseViewController", [] { return std::make_shared<kvx_qorb_pemu_LeftViewController>(); });
  auto as = [](ns::Object& o) -> kvx_qorb_pemu_LeftViewController& {
    // The reference cast throws std::bad_cast if a selector is sent to an object of another class.
    return dynamic_cast<kvx_qorb_pemu_LeftViewController&>(o);
  };
  kvxRegisterSelector(name, "setBLeftView:", [as](ns::Object& o, const ns::Array& a) {
    // No argument means the left side. The side has to be set before the view loads, because
    // viewDidLoad reads it once to place the page.
    as(o).bLeftView = a.empty() || a[0].boolValue();
    return ns::Value();
  });
  kvxRegisterSelector(name, "LoadWebURL:", [as](ns::Object& o, const ns::Array& a) {
    if (!a.empty()) as(o).LoadWebURL(a[0].stringValue());
    return ns::Value();
  });
  kvxRegisterSelector(name, "kvxTradeLogIn", [as](ns::Object& o, const ns::Array&) {
    as(o).kvxTradeLogIn();
    return ns::Value();
  });
  kvxRegisterSelector(name, "kvxTradeLogOut", [as](ns::Object& o, const ns::Array&) {
    as(o).kvxTradeLogOut();
    return ns::Value();
  });
  kvxRegisterSelector(name, "GetMessage:", [as](ns::Object& o, const ns::Array&) {
    as(o).GetMessage();
    return ns::Value();
  });
  kvxRegisterSelector(name, "RefreshWebView:", [as](ns::Object& o, const ns::Array& a) {
    as(o).RefreshWebView(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterSelector(name, "kvxScrollToTop", [as](ns::Object& o, const ns::Array&) {
    as(o).kvxScrollToTop();
    return ns::Value();
  });
  kvxRegisterSelector(name, "kvxWebViewIsRoot:", [as](ns::Object& o, const ns::Array&) {
    // Without a web view the answer is 1, the same as the delegate method gives for an existing
    // one.
    return ns::Value(static_cast<int64_t>(as(o).webView ? as(o).kvxWebViewIsRoot(*as(o).webView).value_or(0) : 1));
  });
  kvxRegisterSelector(name, "kvxPushViewController:animated:", [as](ns::Object& o, const ns::Array& a) {
    // A missing second argument means an animated push; without a controller argument nothing
    // happens.
    if (!a.empty()) as(o).kvxPushViewController(a[0].objectAs<ui::ViewController>(), a.size() < 2 || a[1].boolValue());
    return ns::Value();
  });
  kvxRegisterSelector(name, "OnReturnBack:", [as](ns::Object& o, const ns::Array& a) {
    as(o).OnReturnBack(a.empty() || a[0].boolValue());
    return ns::Value();
  });
  kvxRegisterSelector(name, "OnWebReturnBack", [as](ns::Object& o, const ns::Array&) {
    as(o).OnWebReturnBack();
    return ns::Value();
  });
}
