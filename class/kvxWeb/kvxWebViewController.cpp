/*
 * Runs a screen built round one kvxWebView, with a title bar above it and an optional tool bar
 * below. LoadLayoutView lays all three out and runs again at each appearance, so its steps must
 * stand repetition. nsURL holds what the screen shows, an address or, for nWebType 4, the HTML
 * itself. While pagesReleased_ is set the setters only store, and viewWillAppear brings the pages
 * back from keptPages_ or loads nsURL. CreateWebView copies nWebType and the skin from
 * dictWebParams once, so set them before the view loads.
 */
#include "kvxWebViewController.h"

#include "kvxWebInfoContentViewController.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "BDIUtilities.h"
#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXUIBaseTabBarViewController.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUserInfoDeal.h"
#include "device/Device.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/ScriptLiteral.h"
#include "graphics/Context.h"
#include "kvxAppRoutes.h"
#include "kvxChannelNumber.h"
#include "kvxHttpPrivate.h"
#include "kvxJYLoginInfo.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxThemeIndex.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUIViewPrivate.h"

namespace {
bool g_headlessPages = false;

bool webScreenIsPad() { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }

// The value of "type" among the key=value pairs after the URL's "?".
std::string webReturnKind(const std::string& url) {
  const auto q = url.find('?');
  if (q == std::string::npos) return {};
  std::string query = url.substr(q + 1);
  size_t start = 0;
  // A piece counts only when it begins with "type=": "/a?x=1&type=2" gives "2", while "mytype=3"
  // is passed over. The first match wins. For the last piece end is the query's length, so start
  // lands one past it and the loop stops.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    if (pair.rfind("type=", 0) == 0) return pair.substr(5);
    start = end + 1;
  }
  return {};
}

// The page titles that switch the title bar to its trade title type.
bool isTradeTitle(const std::string& title) {
  static const char* const kTitles[] = {"融资融券", "划转流水", "直接还款", "直接还券", "综合信息", "查询资金", "担保品划转"};
  // The whole title must be equal; a longer title that merely contains one of these does not
  // count.
  for (const char* t : kTitles)
    if (title == t) return true;
  return false;
}
}  // namespace

void kvxWebViewController::setHeadlessPages(bool headless) {
  // There are two flags, this one for the screens and one in the browser class. They are changed
  // together here so that they cannot disagree.
  g_headlessPages = headless;
  kvxHTTPWebView::setHeadlessPages(headless);
}
bool kvxWebViewController::headlessPages() { return g_headlessPages; }

// Both defaults, 4097 (0x1001) and 257 (0x101), have 1 in their low four bits, the part that
// OnContactUS tests.
kvxWebViewController::kvxWebViewController() : nTitleType(webScreenIsPad() ? 4097 : 257) {}

kvxWebViewController::~kvxWebViewController() {
  // The view can outlive the screen, since a channel keeps its receivers. It loses its delegate so
  // that it no longer reports here, and leaves the channels so that it can be freed.
  if (pWebView) {
    pWebView->setKvxDelegate({});
    pWebView->leaveChannels();
  }
}

// Each item is "label|tag", and the tag is what OnToolbarMenuClick later receives. 6818, 6803 and
// 1234 are taken by kvxWebView, the others go on to the base screen. For kinds 3, 5 and 6 the
// tablet lists leave out the first-page and close buttons.
std::vector<std::string> kvxWebViewController::ToolBarItems(int64_t webType, bool pad) {
  switch (webType) {
    case 1:
      return {"常见问题|3314", "全部提问|3307", "我的提问|3308", "客服热线|3309"};
    case 3:
      if (pad) return {"收件箱|3210", "收藏夹|3211"};
      return {"首页|3200", "收件箱|3210", "收藏夹|3211", "关闭|1234"};
    case 5:
    case 6:
      if (pad) return {"快递|3209", "清空|6803"};
      return {"首页|3200", "快递|3209", "清空|6803", "关闭|1234"};
    case 8:
      return {};
    case 10:
      return {"签署|6818", "取消|1234"};
    default:
      return {"首页|3200", "关闭|1234"};
  }
}

void kvxWebViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  LoadLayoutView();
}

void kvxWebViewController::viewDidAppear(bool animated) {
  if (webScreenIsPad()) {
    // The tablet skips the base screen's own handling (its tool bar would cover the page's).
    ui::ViewController::viewDidAppear(animated);
  } else {
    KVXUIBaseViewController::viewDidAppear(animated);
  }
  // The layout at load time does nothing if the screen has no size yet, so it is repeated here,
  // where it also picks up changed bounds.
  LoadLayoutView();
  updateKind8BackButton();
  // On the first appearance the title is usually still unknown, and kvxWebView_withTitle makes the
  // report when it arrives. Later appearances are reported from here.
  if (!webTitle.empty()) {
    setKvxVcTraceName(*this, webTitle);
    BDIUtilities::shareInstance().viewBDIAppear(*this, 0);
  }
}

void kvxWebViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  // Acts only when pages were given up or never loaded; an ordinary return to the screen must not
  // reload its page.
  if (!pagesReleased_ || !pWebView) return;
  pagesReleased_ = false;
  // No kept pages means a first load, a page of text, or an address set while the screen was
  // hidden; all three start from nsURL. The exchange empties keptPages_, so the same pages are not
  // restored twice.
  if (keptPages_.empty()) loadOwnPage();
  else pWebView->restorePages(std::exchange(keptPages_, {}));
}

void kvxWebViewController::loadOwnPage() {
  if (!pWebView || nsURL.empty()) return;
  if (nWebType == 4) pWebView->LoadHtmlData(nsURL);
  else pWebView->setWebURL(nsURL);
}

void kvxWebViewController::viewDidDisappear(bool animated) {
  // Its refresh ticks stop while it is not seen.
  if (pWebView) pWebView->onSetViewRequest(false);
  KVXUIBaseViewController::viewDidDisappear(animated);
  // A tab's page left for another tab holds no page views, nor with them the web engine's
  // process (a few hundred megabytes): the tab makes its pages again as they were when it
  // comes back. Pages pushed over a tab keep theirs (a flow's steps live in them).
  if (pWebView && pWebView->IsHaveWebView() && !nsURL.empty() && isLeftTabPage()) {
    // A page of text has no address to come back to: its text is loaded again.
    if (nWebType == 4) pWebView->closeAllHTTPWebView();
    else keptPages_ = pWebView->releasePages();
    // Set in both cases. For a page of text keptPages_ stays empty, which viewWillAppear takes as
    // the sign to load again.
    pagesReleased_ = true;
  }
}

// Tells whether a load may wait until the screen is shown. Waiting is right only if viewWillAppear
// is still to come, so doubtful cases answer false and load at once.
bool kvxWebViewController::outOfSight() {
  if (isLeftTabPage()) return true;
  if (isViewLoaded() && view()->window()) return false;
  ui::NavigationController* nav = navigationController();
  // A pushed screen, or one without a navigation controller, does not wait. Only the first screen
  // of a navigation controller that is itself not yet placed, presented or in a window is taken as
  // a tab still being built.
  if (!nav || nav->viewControllers().empty() || nav->viewControllers().front().get() != this) return false;
  return !nav->parentViewController() && !nav->presentingViewController() &&
         !(nav->isViewLoaded() && nav->view()->window());
}

bool kvxWebViewController::isLeftTabPage() const {
  ui::TabBarController* tabs = tabBarController();
  if (!tabs) return false;
  const ui::ViewControllerPtr selected = tabs->selectedViewController();
  const ui::ViewController* root = this;
  if (ui::NavigationController* nav = navigationController()) {
    // In a navigation controller only the first screen stands for the tab. The tab bar then lists
    // the navigation controller and not this screen, so the comparison below is made with that.
    if (nav->viewControllers().empty() || nav->viewControllers().front().get() != this) return false;
    root = nav;
  }
  const auto& tabbed = tabs->viewControllers();
  const bool isTab =
      std::any_of(tabbed.begin(), tabbed.end(), [&](const ui::ViewControllerPtr& v) { return v.get() == root; });
  // Being unselected is not enough: a screen that is no tab itself would also differ from the
  // selected one, hence the membership test.
  return isTab && selected.get() != root;
}

void kvxWebViewController::LoadLayoutView() {
  const cg::Rect b = kvxBounds();
  // With no width or height nothing is made, not even the web view, so pWebView can still be null
  // after viewDidLoad.
  if (b.size.width <= 0 || b.size.height <= 0) return;
  const bool pad = webScreenIsPad();
  if (pad) kvxBaseView()->setFrame(b);
  bool closeButton = false;
  switch (nWebType) {
    case 1:
      closeButton = true;
      nTitleType = 1;
      break;
    case 9:
      nTitleType = 1;
      break;
    case 8:
      if (!pad) nTitleType = 1;
      // Kind 8 has no tool bar. Clearing the count here also gives the page the 44 points that the
      // frame below would set aside.
      nHasToolbar = 0;
      break;
    default:
      if (nMsgType() == 13414) nTitleType = 1281;
      else if (nWebType == 103) nTitleType = 5634;
  }
  if (closeButton || pad) {
    // The close button must be known before the title bar lays itself out.
    onSetKvxTitleView(nsTitle(), nTitleType);
    kvxTitleView()->setBHasCloseBtn(true);
  }
  // The layout that counts. When the close button was asked for above, the first call only made
  // sure there was a title view to carry the flag.
  onSetKvxTitleView(nsTitle(), nTitleType);
  auto title = kvxTitleView();
  if (pad && title) title->bShowSearchBar = false;
  if (title && nMsgType() == 13414 && title->fourthBtn()) {
    auto& fn = *title->fourthBtn();
    // Kept and set again after the image, text and font have changed, so that the button stays
    // where the title bar put it.
    const cg::Rect keep = fn.frame();
    fn.setBackgroundImage(nullptr, ui::ControlStateNormal);
    fn.removeTarget(nullptr);
    fn.removeTarget(title.get());
    fn.setImage(cg::Image::named("navGoBack"), ui::ControlStateNormal);
    fn.setTitle("功能", ui::ControlStateNormal);
    fn.titleLabel()->setFont(cg::Font::named(kvxDefaultFontName, 14));
    fn.setFrame(keep);
    // The button belongs to this screen's own title bar, so its handler holds the screen weakly; a
    // strong pointer would keep the screen alive.
    std::weak_ptr<ns::Object> weak = weak_from_this();
    fn.addTarget(this, [weak](ui::Control& sender, const ui::Event*) {
      if (auto self = std::dynamic_pointer_cast<kvxWebViewController>(weak.lock()))
        self->OnFunction(static_cast<ui::Button&>(sender));
    }, ui::ControlEventTouchUpInside);
  }
  if (title && bHiddenLeftIcon && title->firstBtn()) title->firstBtn()->setHidden(true);

  const double titleHeight = title ? title->frame().size.height : 0;
  // The page fills what the bars leave: in 375 by 667 with a title of 64 and a tool bar it starts
  // at 64 and is 667 - 64 - 44 = 559 high, and without the tool bar 603.
  const cg::Rect frame(b.origin.x, b.origin.y + titleHeight, b.size.width,
                       b.size.height - titleHeight - (nHasToolbar ? 44 : 0));
  if (pWebView) {
    pWebView->setFrame(frame);
  } else {
    CreateWebView();
    pWebView->setFrame(frame);
  }
  CreateToolBar();
}

const std::shared_ptr<kvxWebView>& kvxWebViewController::CreateWebView() {
  // A second call returns the view already made. Changes to nWebType, bQianShu or the skin after
  // the first call therefore do not reach it from here.
  if (pWebView) return pWebView;
  pWebView = kvxWebView::make();
  setKvxCornerType(*pWebView, static_cast<uint64_t>(-1));
  const auto* skin = dictWebParams.find("skintype");
  // A skintype of 1 turns the black ground off and any other value turns it on. Without a skintype
  // the theme decides: its colour becomes the background, and the white theme turns black off.
  if (skin && !skin->stringValue().empty()) {
    pWebView->bblackground = skin->integerValue() != 1;
  } else {
    pWebView->clBackground = kvxThemeBackgroundColorJY();
    if (kvxThemeIsWhite()) pWebView->bblackground = false;
  }
  // shared_from_this() needs a screen that a shared_ptr already holds, so the view cannot be made
  // in the constructor.
  pWebView->setKvxDelegate(std::dynamic_pointer_cast<kvxHTTPWebViewDelegate>(shared_from_this()));
  pWebView->setTag(ViewTag);
  pWebView->bQianShu = bQianShu;
  pWebView->nWebType = static_cast<int32_t>(nWebType);
  // A tab's page built with the tab bar loads when its tab first shows.
  if (!nsURL.empty() && outOfSight()) pagesReleased_ = true;
  else loadOwnPage();
  kvxBaseView()->addSubview(pWebView);
  return pWebView;
}

void kvxWebViewController::CreateToolBar() {
  if (!nHasToolbar || nWebType == 8) return;
  const bool pad = webScreenIsPad();
  // On the tablet the items go into the base screen's tool bar, which must exist before
  // layToolBarItems passes it on. The phone lays its buttons straight into the base view.
  if (pad) KVXUIBaseViewController::CreateToolBar();
  layToolBarItems(ToolBarItems(nWebType, pad), pad);
}

void kvxWebViewController::layToolBarItems(const std::vector<std::string>& items, bool pad) {
  if (pad) {
    kvxUIBarButtonItem::GetToolBarItemByArray(items, std::static_pointer_cast<kvxToolbarMenuTarget>(selfPtr()),
                                              toolBar().get());
    return;
  }
  // The buttons sit in this screen's own view, so their handler must not own the screen.
  std::weak_ptr<ns::Object> weak = weak_from_this();
  kvxUIBarButtonItem::getTradeBottomItemByArray(
      items,
      [weak](ui::Button& button) {
        if (auto self = std::dynamic_pointer_cast<kvxWebViewController>(weak.lock())) self->OnToolbarMenuClick(button);
      },
      kvxBaseView().get());
}

void kvxWebViewController::setWebURL(const std::string& url) {
  // An empty address changes nothing here, unlike in kvxWebView::setWebURL, where it loads the
  // stored address again.
  if (url.empty()) return;
  nsURL = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 ? url : "http://" + url;
  // Out of sight, the new address replaces the pages given up and loads when it shows.
  keptPages_.clear();
  // While the pages are given up only nsURL changes, and viewWillAppear loads it. The url is
  // passed as it came, because the view adds a missing scheme itself.
  if (pWebView && !pagesReleased_) pWebView->setWebURL(url);
}

void kvxWebViewController::setLocalWebURL(const std::string& url) {
  nsURL = url;
  keptPages_.clear();
  if (pWebView && !pagesReleased_) pWebView->setLocalWebURL(url);
}

void kvxWebViewController::LoadHtmlData(const std::string& html) {
  // The kind is set along with the text, since loadOwnPage and viewDidDisappear use it to tell
  // HTML in nsURL from an address.
  nWebType = 4;
  // The bare text is the fallback; it stays when the template is missing, unreadable or empty.
  nsURL = html;
  if (auto path = kvxResourcePath(kvxThemeIsWhite() ? "kvxhtmlwhite" : "kvxhtmlblack", "html", "plist")) {
    if (auto form = ns::readFileText(*path); form && !form->empty()) {
      // The template's two placeholders: the title, then the text.
      std::string out;
      const std::string* fill[] = {&nsTitle(), &html};
      size_t n = 0;
      for (size_t i = 0; i < form->size(); ++i) {
        // Only the template is searched, so a "%@" inside the title or the text is left alone.
        // "<b>%@</b>%@" with title "A" and text "B" becomes "<b>A</b>B"; a third "%@" would stay
        // as written.
        if (n < 2 && form->compare(i, 2, "%@") == 0) {
          out += *fill[n++];
          ++i;
        } else {
          out += (*form)[i];
        }
      }
      nsURL = out;
    }
  }
  keptPages_.clear();
  if (pWebView && !pagesReleased_) pWebView->LoadHtmlData(nsURL);
}

void kvxWebViewController::setTitle(const std::string& title) {
  // An empty title leaves the screen itself untitled while the bar shows the application's main
  // title. OnReturnBack can arrive here this way when the page it went back to has no title.
  if (title.empty()) {
    ui::ViewController::setTitle("");
    if (kvxTitleView()) kvxTitleView()->setTitle(KVXCSystermConfig::getShareClass()->strMainTitle());
    return;
  }
  KVXUIBaseViewController::setTitle(title);
}

std::string kvxWebViewController::getTitleText(const std::string& text) {
  // Without "kvxlogintype" the text comes back as it is and the title bar is not touched. With
  // one, the bar is blanked first, even if no user can be added afterwards.
  const auto* type = dictWebParams.find("kvxlogintype");
  if (!type) return text;
  if (kvxTitleView()) kvxTitleView()->setTitle("");
  const int64_t kind = type->integerValue();
  if (kind != 0 && kind != 1) return text;
  // Kind 0 asks for trade login 1 and account type 0; kind 1 asks for login 8 and account type 1.
  // The two calls number their types differently, so the values must not be swapped.
  if (!KVXUserInfoDeal::IsHaveTradeLogin(kind == 0 ? 1 : 8)) return text;
  const auto user = kvxJYLoginInfo::GetUserNameAndAccount(kind == 0 ? 0 : 1);
  if (!user || user->empty()) return text;
  // The page's title line shows the user below the text: the break stays escaped.
  return text + "\\r\\n" + *user;
}

void kvxWebViewController::CleanWebURL() {
  if (!pWebView) return;
  const cg::Rect frame = pWebView->frame();
  // The old view is cut off in the same way as in the destructor: no delegate, no channels, then
  // out of the view tree. A channel that still held it would keep it alive after the replacement.
  pWebView->setKvxDelegate({});
  pWebView->leaveChannels();
  pWebView->removeFromSuperview();
  // The new view takes over the frame and the kind but is given no address, so it stays without a
  // page until one is set.
  pWebView = kvxWebView::make(frame);
  pWebView->nWebType = static_cast<int32_t>(nWebType);
  pWebView->setKvxDelegate(std::dynamic_pointer_cast<kvxHTTPWebViewDelegate>(shared_from_this()));
  kvxBaseView()->addSubview(pWebView);
}

std::optional<std::string> kvxWebViewController::kvxStringByEvaluatingJavaScriptFromString(const std::string& script) {
  // No value means there was nothing to run or nowhere to run it. The selector of the same name
  // turns that into an empty string.
  if (script.empty() || !pWebView) return std::nullopt;
  return pWebView->kvxStringByEvaluatingJavaScriptFromString(script);
}

void kvxWebViewController::runPageScript(const std::string& script) {
  // Not URL-decoded: an escape in a pasted text stays inside its literal.
  if (pWebView) pWebView->kvxStringByEvaluatingJavaScriptFromString(script, false);
}

void kvxWebViewController::OnToolbarMenuClick(ui::Button& button) {
  // The page view is asked first, and a button it takes does not reach the base screen. Otherwise
  // one tap on close could be handled twice.
  if (pWebView && pWebView->OnToolbarMenuClick(button)) return;
  KVXUIBaseViewController::OnToolbarMenuClick(button);
}

void kvxWebViewController::OnContactUS(ui::Button&) {
  if (auto app = KVXAppObj::currentShareInstance()) {
    auto tabs = std::dynamic_pointer_cast<KVXUIBaseTabBarViewController>(app->rootTabBarController());
    // A tab bar with a left screen opens that one and stops here. Only without it does the title
    // type decide what the button does.
    if (tabs && tabs->leftVC) {
      tabs->ShowLeftVC();
      return;
    }
  }
  // Only the low four bits count: 5634 is 0x1602 and has 2 there, so it sends the message, while
  // 1281 (0x501) has 1 and goes back.
  if ((nTitleType & 0xF) == 2) kvxRouterOnMsg(5813, ns::Value(), ns::Value());
  else OnReturnBack();
}

void kvxWebViewController::OnSetButton(ui::Button&) { kvxRouterOnMsg(3227, ns::Value(), ns::Value()); }
void kvxWebViewController::OnFunction(ui::Button&) { kvxRouterOnMsg(13401, ns::Value(), ns::Value()); }

void kvxWebViewController::OnReturnBack() {
  if (pWebView && pWebView->OnReturnBack()) {
    setTitle(pWebView->getWebTitle());
    // For these two message types a step back inside the page does not end the matter, and the
    // screen is left as well. All others stay on the screen with the earlier page's title.
    if (nMsgType() != 3221 && nMsgType() != 10048) {
      updateKind8BackButton();
      return;
    }
  }
  // A parent that is still alive closes this screen itself; the base screen's way back is used
  // only without one.
  if (auto parent = pParentVC.lock()) {
    KVXUIBaseVCMsg::IPadPopViewController(parent);
    return;
  }
  KVXUIBaseViewController::OnReturnBack();
}

void kvxWebViewController::onBack() {
  if (presentingViewController()) dismissViewControllerAnimated(true);
}

std::optional<uint64_t> kvxWebViewController::kvxWebViewIsRoot(kvxHTTPWebView&) {
  return ns::textIntValue(getVcShowType(*this).value_or("")) == -3 ? 1 : 0;
}

void kvxWebViewController::updateKind8BackButton() {
  if (nWebType != 8 || !pWebView || !kvxTitleView() || !kvxTitleView()->firstBtn()) return;
  // The button shows only while there is something to go back to. As the history changes with each
  // page, this runs after an appearance, a new title, a finished load and a step back.
  kvxTitleView()->firstBtn()->setHidden(!pWebView->canReturnBack());
}

void kvxWebViewController::kvxWebView_withTitle(kvxHTTPWebView& view, const std::string& title) {
  // A view that CleanWebURL has replaced may still report; its title must not overwrite the
  // current page's.
  if (&view != pWebView.get()) return;
  if (!title.empty()) {
    KVXUIBaseViewController::setTitle(title);
    // webTitle keeps the first title that is not empty and is reported once at that moment. Later
    // titles change only what the bar shows.
    if (webTitle.empty()) {
      webTitle = title;
      setKvxVcTraceName(*this, webTitle);
      BDIUtilities::shareInstance().viewBDIAppear(*this, 0);
    }
  }
  updateKind8BackButton();
}

void kvxWebViewController::kvxWebViewDidFinishLoad_fail(kvxHTTPWebView& view, bool failed) {
  if (&view != pWebView.get()) return;
  // The page's history has its new entry only now.
  updateKind8BackButton();
  if (failed) return;
  auto page = pWebView->getCurWebView();
  if (!page) return;
  const std::string title = page->title();
  if (title.empty()) return;
  KVXUIBaseViewController::setTitle(title);
  if (!kvxTitleView()) return;
  // A trade title switches the bar to its trade form instead of being written to it directly.
  if (isTradeTitle(title)) kvxTitleView()->setNTradeTitleType(1);
  else kvxTitleView()->setTitle(title);
}

// Passes the question on to this screen's own delegate. No value means that nobody was there to
// answer, which differs from an answer of false. DoSendFXCP and setRiskSign below work the same
// way.
std::optional<bool> kvxWebViewController::DealToolClick(kvxHTTPWebView& view) {
  if (auto d = std::dynamic_pointer_cast<kvxHTTPWebViewDelegate>(kvxDelegate.lock())) return d->DealToolClick(view);
  return std::nullopt;
}
std::optional<bool> kvxWebViewController::DoSendFXCP(int64_t score) {
  if (auto d = std::dynamic_pointer_cast<kvxHTTPWebViewDelegate>(kvxDelegate.lock())) return d->DoSendFXCP(score);
  return std::nullopt;
}
std::optional<bool> kvxWebViewController::setRiskSign(const std::string& params) {
  if (auto d = std::dynamic_pointer_cast<kvxHTTPWebViewDelegate>(kvxDelegate.lock())) return d->setRiskSign(params);
  return std::nullopt;
}

void kvxWebViewController::photoFinished(const std::string& storePath, const std::string& returnURL,
                                         const std::shared_ptr<cg::Image>& picture,
                                         const ui::ViewControllerPtr& photoScreen) {
  // The path comes from the page: it stays inside the site folder or nothing is written.
  const auto file = kvxHttpSitePath(storePath, kvxSessionKey(4));
  if (!file || storePath.empty() || storePath.front() == '/') {
    ns::logLine("kvxWebViewController: photo path refused: " + storePath);
    // OnEditImage writes to strParam and gives up when it is empty. Clearing it keeps a later call
    // from writing to the path of an earlier photo.
    strParam.clear();
    if (photoScreen) photoScreen->dismissViewControllerAnimated(true);
    return;
  }
  strParam = *file;
  backURL = returnURL;
  const std::string kind = webReturnKind(backURL);
  // The file is written before the page script runs, since the page is then asked to show a
  // preview of it.
  OnEditImage(picture, kind);
  std::weak_ptr<ns::Object> weak = weak_from_this();
  auto preview = [weak, kind] {
    if (auto self = std::dynamic_pointer_cast<kvxWebViewController>(weak.lock()))
      self->runPageScript("getImgPriview(" + ns::scriptStringLiteral(kind, '"') + ")");
  };
  // With the photo screen still presented, the script waits until the dismissal is done; otherwise
  // it runs at once. The callback holds this screen weakly because it may be gone by then.
  if (photoScreen && photoScreen->presentingViewController())
    photoScreen->presentingViewController()->dismissViewControllerAnimated(true, preview);
  else preview();
}

bool kvxWebViewController::OnEditImage(const std::shared_ptr<cg::Image>& picture, const std::string&) {
  if (!picture || strParam.empty()) return false;
  const cg::Size s = picture->size();
  // Written as "not greater than zero" so that NaN is turned down as well; the width is a divisor
  // in the next step.
  if (!(s.width > 0) || !(s.height > 0)) return false;
  // The width becomes 640 whatever the picture's size, and the height follows the ratio: 1280 by
  // 960 gives 640 by 480, 1000 by 333 gives 640 by 213. Smaller pictures are enlarged.
  const auto data = DealImage(*picture, cg::Size(640, std::round(s.height * 640 / s.width)));
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(strParam).parent_path(), ec);
  // The old file goes first, so a failed write does not leave the previous photo there looking
  // like the new one.
  std::filesystem::remove(strParam, ec);
  if (data.empty() || !ns::writeFile(strParam, ns::Data(data.begin(), data.end()), true)) {
    ns::logLine("kvxWebViewController: photo not written: " + strParam);
    return false;
  }
  return true;
}

std::vector<uint8_t> kvxWebViewController::DealImage(const cg::Image& picture, cg::Size size) {
  cg::BitmapContext ctx(size, 1, true);
  ctx.drawImage(picture, cg::Rect(0, 0, size.width, size.height));
  // Compressed at half quality to keep the file small. An empty result makes OnEditImage log the
  // failure and return false.
  return ctx.jpegData(0.5);
}

void kvxWebViewController::jqChatDelegateResult(const std::string& scanText, const ui::ViewControllerPtr& scanner) {
  // Only the first "|" divides the text: "a|b|c" gives "a" and "b|c".
  const auto bar = scanText.find('|');
  const std::string first = bar == std::string::npos ? scanText : scanText.substr(0, bar);
  // Without a "|" the second value is empty.
  const std::string second = bar == std::string::npos ? std::string() : scanText.substr(bar + 1);
  // Scanned text may hold quotes or backslashes, so both values are written as script literals;
  // put in bare, they would break the call.
  runPageScript("kvxqrcodescanresult(" + ns::scriptStringLiteral(first, '"') + "," +
                ns::scriptStringLiteral(second, '"') + ")");
  if (scanner && scanner->presentingViewController()) scanner->presentingViewController()->dismissViewControllerAnimated(true);
}

// The name is a parameter so that other screen classes can register the same selectors. Their
// objects must derive from kvxWebViewController, or the cast below throws std::bad_cast.
void kvxRegisterWebScreenSelectors(const std::string& name) {
  auto as = [](ns::Object& o) -> kvxWebViewController& { return dynamic_cast<kvxWebViewController&>(o); };
  // A missing argument reads as an empty text or as 0, so "setWebURL:" without one leaves the
  // screen unchanged.
  auto text = [](const ns::Array& a) { return a.empty() ? std::string() : a[0].stringValue(); };
  auto integer = [](const ns::Array& a) { return a.empty() ? int64_t{0} : a[0].integerValue(); };
  kvxRegisterSelector(name, "setWebURL:", [=](ns::Object& o, const ns::Array& a) {
    as(o).setWebURL(text(a));
    return ns::Value();
  });
  kvxRegisterSelector(name, "setLocalWebURL:", [=](ns::Object& o, const ns::Array& a) {
    as(o).setLocalWebURL(text(a));
    return ns::Value();
  });
  kvxRegisterSelector(name, "LoadHtmlData:", [=](ns::Object& o, const ns::Array& a) {
    as(o).LoadHtmlData(text(a));
    return ns::Value();
  });
  kvxRegisterSelector(name, "setNHasToolbar:", [=](ns::Object& o, const ns::Array& a) {
    as(o).nHasToolbar = integer(a);
    return ns::Value();
  });
  // Stores the kind only. The layout reads it on its next run, but a web view that already exists
  // keeps the kind it was made with.
  kvxRegisterSelector(name, "setNWebType:", [=](ns::Object& o, const ns::Array& a) {
    as(o).nWebType = integer(a);
    return ns::Value();
  });
  kvxRegisterSelector(name, "setNTitleType:", [=](ns::Object& o, const ns::Array& a) {
    as(o).nTitleType = static_cast<int32_t>(integer(a));
    return ns::Value();
  });
  kvxRegisterSelector(name, "setViewTag:", [=](ns::Object& o, const ns::Array& a) {
    as(o).ViewTag = integer(a);
    return ns::Value();
  });
  kvxRegisterSelector(name, "setBQianShu:", [=](ns::Object& o, const ns::Array& a) {
    as(o).bQianShu = integer(a) != 0;
    return ns::Value();
  });
  kvxRegisterSelector(name, "setDictWebParams:", [=](ns::Object& o, const ns::Array& a) {
    // An argument that is no dictionary is ignored, and the earlier parameters stay.
    if (!a.empty() && a[0].isDictionary()) as(o).dictWebParams = a[0].dictionary();
    return ns::Value();
  });
  kvxRegisterSelector(name, "getTitleText:", [=](ns::Object& o, const ns::Array& a) {
    return ns::Value(as(o).getTitleText(text(a)));
  });
  kvxRegisterSelector(name, "IsHaveWebView", [=](ns::Object& o, const ns::Array&) {
    return ns::Value(int64_t{as(o).IsHaveWebView() ? 1 : 0});
  });
  kvxRegisterSelector(name, "CleanWebURL", [=](ns::Object& o, const ns::Array&) {
    as(o).CleanWebURL();
    return ns::Value();
  });
  kvxRegisterSelector(name, "kvxStringByEvaluatingJavaScriptFromString:", [=](ns::Object& o, const ns::Array& a) {
    return ns::Value(as(o).kvxStringByEvaluatingJavaScriptFromString(text(a)).value_or(""));
  });
}

void kvxRegisterWebViewController() {
  kvxRegisterClass("kvxWebViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxWebViewController>(); });
  kvxRegisterWebScreenSelectors("kvxWebViewController");
  kvxRegisterWebInfoScreens();
}
